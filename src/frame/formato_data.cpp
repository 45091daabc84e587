/*
 * Formats and parses dates as text in the module's fixed day/month/year pattern.
 */
#include "formato_data.h"

#include <QRegularExpression>

namespace rastro {

QString DataParaTexto(const QDate &data)
{
    // An invalid date gives an empty string.
    return data.toString(QLatin1String(FormatoDataCurta));
}

QDate TextoParaData(const QString &texto)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    // Impossible dates such as "31/02/2024" pass the pattern but still produce an invalid QDate.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

} // namespace rastro
