#pragma once
// The module's short date format, "dd/mm/yyyy": every date the module
// formats or parses as text without an explicit format uses it.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace rastro {

// In Qt's notation.
inline constexpr const char *FormatoDataCurta = "dd/MM/yyyy";

QString DataParaTexto(const QDate &data);
// "dd/mm/yyyy" (also d/m/yyyy); an invalid or unreadable text gives an
// invalid date.
QDate TextoParaData(const QString &texto);

} // namespace rastro
