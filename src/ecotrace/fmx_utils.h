#pragma once
// Small text routines of the ECOTRACE client.
#include <QString>

namespace rastro {

class TFMXUtils {
public:
    // Each character as (at least two) upper-case hexadecimal digits.
    static QString StringToHex(const QString &texto);
    // Each pair of hexadecimal digits becomes one character; the first
    // character of the result is dropped ("00E3" gives "ã").
    static QString HexToString(const QString &hex);
    // Every JSON escape \uXXXX in the text becomes its character, except
    // where the character must stay escaped for the text to remain valid
    // JSON (control characters, quotation mark, backslash) and where the
    // backslash is itself escaped.
    static QString ReplaceHexToString(const QString &texto);
    // Removes every double quotation mark.
    static QString ReplaceCommaText(const QString &texto);
    // Accented letters to their plain forms; other non-ASCII characters
    // become "?".
    static QString RemoveAcento(const QString &texto);
};

} // namespace rastro
