/*
 * Writes JSON text by hand: string escaping in a strict form and a minimal form, two-decimal
 * number formatting, an object builder that appends members in call order, an array joiner, and a
 * reader that flattens a QJsonValue to text. ObjetoJson keeps each member already serialized, so
 * json() only joins them, and each member's value goes in exactly as given.
 */
#include "json_escrita.h"

#include <QJsonValue>
#include <cmath>

namespace rastro {

namespace {

bool semEscape(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'!': case u'$': case u'\'': case u'(': case u')':
    case u'*': case u'-': case u'.': case u'_': case u'@':
        return true;
    default:
        return false;
    }
}

QString escapeUnicode(char16_t u)
{
    // Four upper-case digits per UTF-16 unit, so a character outside the BMP becomes two escapes,
    // one per surrogate.
    return QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString escaparTextoJson(const QString &texto)
{
    QString r;
    r.reserve(texto.size() * 2);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        switch (c.unicode()) {
        case u'"': r += QStringLiteral("\\\""); continue;
        case u'\\': r += QStringLiteral("\\\\"); continue;
        case u'\b': r += QStringLiteral("\\b"); continue;
        case u'\t': r += QStringLiteral("\\t"); continue;
        case u'\n': r += QStringLiteral("\\n"); continue;
        case u'\f': r += QStringLiteral("\\f"); continue;
        case u'\r': r += QStringLiteral("\\r"); continue;
        // A slash is escaped only after "<", so "</" comes out as "<\/".
        case u'/':
            if (i > 0 && texto.at(i - 1) == u'<') {
                r += QStringLiteral("\\/");
                continue;
            }
            break;
        default:
            break;
        }
        if (semEscape(c))
            r += c;
        else
            r += escapeUnicode(c.unicode());
    }
    return r;
}

// Escapes only what JSON requires, namely quote, backslash and control characters; everything
// else, accents included, is kept.
QString escaparTextoJsonMinimo(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'"')
            r += QStringLiteral("\\\"");
        else if (u == u'\\')
            r += QStringLiteral("\\\\");
        else if (u == u'\n')
            r += QStringLiteral("\\n");
        else if (u == u'\r')
            r += QStringLiteral("\\r");
        else if (u == u'\t')
            r += QStringLiteral("\\t");
        else if (u < 0x20)
            r += escapeUnicode(u);
        else
            r += c;
    }
    return r;
}

QString formatarDecimalJson(double valor)
{
    // Halves round away from zero, as the format pattern does.
    const double centavos = std::round(valor * 100.0);
    QString t = QString::number(centavos / 100.0, 'f', 2);
    if (t == QLatin1String("-0.00"))
        t = QStringLiteral("0.00");
    return t;
}

ObjetoJson &ObjetoJson::membro(const QString &nome, const QString &valorJson)
{
    // There is no check for duplicate names, so a name added twice appears twice.
    m_membros.append(QLatin1Char('"') + escaparTextoJson(nome) + QStringLiteral("\":") + valorJson);
    return *this;
}

ObjetoJson &ObjetoJson::texto(const QString &nome, const QString &valor)
{
    return membro(nome, QLatin1Char('"') + escaparTextoJson(valor) + QLatin1Char('"'));
}

ObjetoJson &ObjetoJson::inteiro(const QString &nome, qint64 valor)
{
    return membro(nome, QString::number(valor));
}

ObjetoJson &ObjetoJson::decimal(const QString &nome, double valor)
{
    // Decimals are written as JSON strings, for example "12.50" in quotes, not as numbers.
    return membro(nome, QLatin1Char('"') + formatarDecimalJson(valor) + QLatin1Char('"'));
}

ObjetoJson &ObjetoJson::booleano(const QString &nome, bool valor)
{
    return membro(nome, valor ? QStringLiteral("true") : QStringLiteral("false"));
}

ObjetoJson &ObjetoJson::nulo(const QString &nome)
{
    return membro(nome, QStringLiteral("null"));
}

ObjetoJson &ObjetoJson::bruto(const QString &nome, const QString &json)
{
    // The text is inserted unchecked, so the caller must pass valid JSON.
    return membro(nome, json);
}

QString ObjetoJson::json() const
{
    return QLatin1Char('{') + m_membros.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString montarArrayJson(const QStringList &itens)
{
    return QLatin1Char('[') + itens.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString textoSemAspas(const QJsonValue &v)
{
    // A missing member reads as the text null, so callers cannot tell it apart from the string
    // "null".
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Objects and arrays fall through to here and read as 0. Numbers use up to 17 significant
    // digits, so 3 gives "3" and 0.1 gives "0.10000000000000001".
    return QString::number(v.toDouble(), 'g', 17);
}

} // namespace rastro
