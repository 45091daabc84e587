#include "fmx_utils.h"

namespace rastro {

namespace {
// Gives -1 for anything that is not a hex digit in either case; callers stop decoding, or keep the
// escape, when they see it.
int valorHex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
} // namespace

QString TFMXUtils::StringToHex(const QString &texto)
{
    QString r;
    // A field width of 2 pads but never truncates: "ã" gives "E3" and U+20AC gives "20AC", so the
    // output is not a fixed width per character.
    for (const QChar c : texto)
        r += QStringLiteral("%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
    return r;
}

QString TFMXUtils::HexToString(const QString &hex)
{
    QString r;
    // Reads two digits at a time; a trailing odd digit is ignored, and the first pair with a
    // non-hex digit ends decoding.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int a = valorHex(hex.at(i));
        const int b = valorHex(hex.at(i + 1));
        if (a < 0 || b < 0)
            break;
        r += QChar(char16_t(a * 16 + b));
    }
    // Drops the first decoded character: "00E3" decodes to U+0000 and then "ã", and "ã" is
    // returned.
    return r.mid(1);
}

QString TFMXUtils::ReplaceHexToString(const QString &texto)
{
    // The code unit is decoded whole: splitting the four digits into two
    // bytes and keeping the second would turn any character above U+00FF
    // (the euro sign, for instance) into a different one.
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A final lone backslash is copied as it is.
        if (c != u'\\' || i + 1 >= texto.size()) {
            r += c;
            continue;
        }
        const QChar seguinte = texto.at(i + 1);
        if (seguinte == u'u' && i + 5 < texto.size()) {
            int codigo = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                const int v = valorHex(texto.at(i + k));
                if (v < 0) {
                    ok = false;
                    break;
                }
                codigo = codigo * 16 + v;
            }
            if (ok && codigo >= 0x20 && codigo != u'"' && codigo != u'\\') {
                r += QChar(char16_t(codigo));
                i += 5;
                continue;
            }
        }
        // Any other escape (including an escaped backslash) is copied whole.
        r += c;
        r += seguinte;
        ++i;
    }
    return r;
}

QString TFMXUtils::ReplaceCommaText(const QString &texto)
{
    QString r = texto;
    r.remove(QLatin1Char('"'));
    return r;
}

QString TFMXUtils::RemoveAcento(const QString &texto)
{
    // Compatibility decomposition splits "ç" into "c" plus a combining mark, which is dropped
    // below; "ß" has no decomposition and becomes "?".
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString r;
    for (const QChar c : decomposto) {
        if (c.unicode() < 0x80)
            r += c;
        else if (c.category() == QChar::Mark_NonSpacing)
            continue;
        else
            r += QLatin1Char('?');
    }
    return r;
}

} // namespace rastro
