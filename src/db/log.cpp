/*
 * Defines the module's logging categories, one per subsystem, each showing messages from info
 * level upward by default.
 */
#include "log.h"

Q_LOGGING_CATEGORY(lcDb, "rastro.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFrame, "rastro.frame", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStation, "rastro.station", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLabels, "rastro.labels", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPeripherals, "rastro.peripherals", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEcotrace, "rastro.ecotrace", QtInfoMsg)
