#pragma once
// Logging categories of the module, one per subsystem. Statements are
// logged at debug level with their parameter values; secrets never are.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
Q_DECLARE_LOGGING_CATEGORY(lcStation)
Q_DECLARE_LOGGING_CATEGORY(lcLabels)
Q_DECLARE_LOGGING_CATEGORY(lcPeripherals)
Q_DECLARE_LOGGING_CATEGORY(lcEcotrace)
