/*
 * Renders ZPL printer input into one-bit label images. separarComandos splits the bytes into
 * prefixed commands. ExecucaoZpl then walks them once, keeping format state that is reset at ^XA
 * and field state that is reset at ^FS, and turns each finished field into a Desenho with bounds
 * and a painter. At ^XZ, or when input ends inside a format, fecharFormato sizes the image, paints
 * the queued Desenhos within the work limits and appends the label. RenderizadorZpl holds what
 * outlives one input, namely the dpi, the ^CI encoding and the graphics stored by ~DG, so a later
 * Renderizar can recall graphics downloaded earlier. Every size and count is bounded by
 * LimitesRenderizacaoZpl, and exceeding a bound produces a warning, not an error.
 */
#include "renderizador_zpl.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <QTransform>

#include <zint.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace rastro {

// Any code other than 1, 2 or 3, including blank, gives 0, which RenderizadorZpl's constructor
// turns into 203.
int DpiDaResolucao(const QString &codigoResolucao)
{
    // Surrounding blanks are ignored: " 2 " gives 300.
    const QString c = codigoResolucao.trimmed();
    if (c == QLatin1String("1"))
        return 203;
    if (c == QLatin1String("2"))
        return 300;
    if (c == QLatin1String("3"))
        return 600;
    return 0;
}

namespace {

// ------------------------------------------------------------------ code pages

// Upper half of code page 850, the 8-bit default character set (^CI0).
const char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// 0x80 to 0x9F of Windows code page 1252 (^CI27); the rest is Latin-1.
const char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Field data bytes as text under the ^CI in force.
QString DecodificarTextoZpl(const QByteArray &b, int ci)
{
    // ^CI28 is UTF-8; 29 and 30 are big- and little-endian UTF-16.
    if (ci == 28)
        return QString::fromUtf8(b);
    if (ci == 29 || ci == 30) {
        QStringDecoder d(ci == 29 ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        return d.decode(b);
    }
    // Every other value decodes byte by byte. ASCII passes through. Under ^CI27, bytes 0x80-0x9F
    // go through the table and 0xA0-0xFF are Latin-1. Every remaining value, supported or not,
    // uses the code page 850 table for the upper half.
    QString s;
    s.reserve(b.size());
    for (const char ch : b) {
        const uchar c = uchar(ch);
        if (c < 0x80)
            s += QChar(c);
        else if (ci == 27)
            s += c < 0xA0 ? QChar(kCp1252[c - 0x80]) : QChar(c);
        else
            s += QChar(kCp850[c - 0x80]);
    }
    return s;
}

namespace {

// ------------------------------------------------------------------ commands

struct Comando {
    // Stored normalized: after ^CC changes the format prefix, commands written with the new
    // character are still stored with '^'.
    char prefixo = '^'; // '^' format command, '~' control command
    // Stored upper case; "A" is the only code read with one letter.
    QByteArray codigo;  // "FO", "A", "BC", ...
    // The raw text up to the next prefix, with CR and LF removed; split on commas only when a
    // command is run.
    QByteArray parametros;
};

// '@' is accepted so that ^A@ keeps its font character, which the ^A handler then draws with the
// scalable font.
bool ehLetraOuDigito(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@';
}

// Splits the input into commands. Line breaks between and inside commands
// are ignored, as the printer ignores them. ^CC / ~CC and ^CT / ~CT change
// the prefix characters from there on.
std::vector<Comando> separarComandos(const QByteArray &zpl)
{
    std::vector<Comando> out;
    // The prefix characters in force; ^CC and ^CT change them from the next command on.
    char circunflexo = '^';
    char til = '~';
    const qsizetype n = zpl.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = zpl[i];
        // Bytes between commands are skipped.
        if (c != circunflexo && c != til) {
            ++i;
            continue;
        }
        Comando cmd;
        // Normalized so that the rest of the code compares against '^' and '~' whatever characters
        // are active.
        cmd.prefixo = c == circunflexo ? '^' : '~';
        ++i;
        // The command code: "A" takes its font as first parameter; others have two characters.
        QByteArray codigo;
        // At most two code characters. Line breaks inside the code are skipped, and a
        // non-alphanumeric character ends the code early, leaving it shorter or even empty.
        while (i < n && codigo.size() < 2) {
            const char k = zpl[i];
            if (k == '\r' || k == '\n') {
                ++i;
                continue;
            }
            if (!ehLetraOuDigito(k))
                break;
            codigo += char(std::toupper(uchar(k)));
            ++i;
            // Example: "^A0N,30" gives code "A" and parameters "0N,30".
            if (codigo == "A")
                break;
        }
        cmd.codigo = codigo;
        // Field data ends only at the next format prefix; everything else at either prefix.
        const bool dadosCampo = cmd.prefixo == '^' && (codigo == "FD" || codigo == "FV" || codigo == "FX");
        qsizetype fim = i;
        while (fim < n && zpl[fim] != circunflexo && (dadosCampo || zpl[fim] != til))
            ++fim;
        QByteArray par = zpl.mid(i, fim - i);
        // Line breaks are dropped, so field text never contains CR or LF.
        par.replace('\r', QByteArray()).replace('\n', QByteArray());
        cmd.parametros = par;
        i = fim;
        // The new prefix takes effect from fim on, that is, from the next command. Example: after
        // "^CC!", "!XA" opens a format.
        if (codigo == "CC" && !par.isEmpty()) {
            if (cmd.prefixo == '^' || cmd.prefixo == '~')
                circunflexo = par[0];
        } else if (codigo == "CT" && !par.isEmpty()) {
            til = par[0];
        }
        out.push_back(std::move(cmd));
    }
    return out;
}

QList<QByteArray> separarParametros(const QByteArray &p)
{
    // Empty fields are kept, so positions stay aligned: "a,,b" gives three parameters with the
    // middle one empty.
    return p.split(',');
}

QByteArray param(const QList<QByteArray> &ps, int i)
{
    // A missing position reads as empty, which each reader maps to its default.
    return i < ps.size() ? ps[i].trimmed() : QByteArray();
}

// A number parameter: the default when absent or not a number; bounded.
double numero(const QList<QByteArray> &ps, int i, double padrao, double minimo, double maximo)
{
    // Example: with padrao 0 and range 0..32000, "-5" gives 0, "abc" gives 0 and "40000" gives
    // 32000.
    const QByteArray t = param(ps, i);
    if (t.isEmpty())
        return padrao;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return padrao;
    return std::clamp(v, minimo, maximo);
}

int inteiro(const QList<QByteArray> &ps, int i, int padrao, int minimo, int maximo)
{
    // Rounds half away from zero after clamping: "2.5" gives 3.
    return int(std::lround(numero(ps, i, padrao, minimo, maximo)));
}

char letra(const QList<QByteArray> &ps, int i, char padrao, const char *validas)
{
    const QByteArray t = param(ps, i);
    if (t.isEmpty())
        return padrao;
    // Only the first character counts, upper-cased: "yes" reads as 'Y'.
    const char c = char(std::toupper(uchar(t[0])));
    // A character outside validas falls back to the default; the '\0' test keeps strchr from
    // matching the string terminator.
    return c != '\0' && std::strchr(validas, c) ? c : padrao;
}

bool simNao(const QList<QByteArray> &ps, int i, bool padrao)
{
    // Anything but Y or N keeps the default.
    const char c = letra(ps, i, padrao ? 'Y' : 'N', "YN");
    return c == 'Y';
}

int anguloOrientacao(char o)
{
    // Degrees as QTransform::rotate takes them; unknown letters count as N.
    switch (o) {
    case 'R':
        return 90;
    case 'I':
        return 180;
    case 'B':
        return 270;
    default:
        return 0;
    }
}

// A graphic name as the printer memory keys it: "D:NAME.EXT", upper case;
// device R: and extension .GRF when absent.
QString nomeGrafico(const QByteArray &bruto, bool *comDispositivo = nullptr)
{
    // Example: "logo" becomes "R:LOGO.GRF", and "e:logo.png" becomes "E:LOGO.PNG" with
    // comDispositivo set.
    QString nome = QString::fromLatin1(bruto).trimmed().toUpper();
    // A device is any single character followed by ':' at position 1.
    const bool dispositivo = nome.size() >= 2 && nome[1] == QLatin1Char(':');
    if (comDispositivo)
        *comDispositivo = dispositivo;
    if (!dispositivo)
        nome.prepend(QStringLiteral("R:"));
    // The first two characters are skipped, so only a '.' in the name part counts as an extension.
    if (!nome.mid(2).contains(QLatin1Char('.')))
        nome += QStringLiteral(".GRF");
    return nome;
}

int valorHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Graphic data in ASCII hex with the printer's compression: G-Y repeat the
// next digit 1-19 times, g-z 20-400 times (counts add up); ',' fills the rest
// of the row with 0, '!' with 1; ':' repeats the previous row. Returns
// `linhas` rows of `bytesPorLinha` bytes (missing data is blank).
QByteArray decodificarHexGrafico(const QByteArray &dados, int bytesPorLinha, int linhas)
{
    // Zero-filled, so rows the data never reaches stay blank.
    const qsizetype total = qsizetype(bytesPorLinha) * linhas;
    QByteArray out(total, '\0');
    const qsizetype nibblesLinha = qsizetype(bytesPorLinha) * 2;
    qsizetype linha = 0;
    // Writing a row's last nibble resets nib and advances linha.
    qsizetype nib = 0; // nibble within the row
    // Count letters add up here until a hex digit consumes them; delimiters reset it.
    int repeticao = 0;
    // Writes the high half of a byte first; once all rows are full, further nibbles are dropped.
    auto poeNibble = [&](int v) {
        if (linha >= linhas)
            return;
        const qsizetype pos = linha * bytesPorLinha + nib / 2;
        if (nib % 2 == 0)
            out[pos] = char((uchar(out[pos]) & 0x0F) | (v << 4));
        else
            out[pos] = char((uchar(out[pos]) & 0xF0) | v);
        if (++nib == nibblesLinha) {
            nib = 0;
            ++linha;
        }
    };
    // With v = 0 at a row start it only advances a row, since that row is already zero; otherwise
    // it pads the rest of the row with v.
    auto completarLinha = [&](int v) {
        if (linha >= linhas)
            return;
        if (nib == 0 && v == 0) { // an empty row of zeros
            ++linha;
            return;
        }
        while (nib != 0 || v != 0) {
            poeNibble(v);
            if (nib == 0)
                break;
        }
    };
    for (const char c : dados) {
        if (linha >= linhas)
            break;
        if (c >= 'G' && c <= 'Y') {
            // Example: "IF" is three F nibbles, and "gJF" is 20 + 4 = 24.
            repeticao += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            repeticao += (c - 'g' + 1) * 20;
        } else if (const int v = valorHex(c); v >= 0) {
            // A digit without a count is written once.
            const int vezes = std::max(1, repeticao);
            repeticao = 0;
            for (int k = 0; k < vezes && linha < linhas; ++k)
                poeNibble(v);
        } else if (c == ',') {
            repeticao = 0;
            // At a row start ',' skips one whole zero row; mid-row it pads the row with zeros.
            if (nib == 0)
                ++linha; // a whole row of zeros
            else
                while (nib != 0)
                    poeNibble(0);
        } else if (c == '!') {
            repeticao = 0;
            completarLinha(0xF);
        } else if (c == ':') {
            repeticao = 0;
            // A partial row is first completed with zeros, so the row repeated is that completed
            // one. At row 0 there is nothing to copy, but the row still advances.
            if (nib != 0)
                while (nib != 0)
                    poeNibble(0);
            if (linha > 0 && linha < linhas)
                std::copy_n(out.constData() + (linha - 1) * bytesPorLinha, bytesPorLinha,
                            out.data() + linha * bytesPorLinha);
            if (linha < linhas)
                ++linha;
        }
        // anything else (blanks) is ignored
    }
    return out;
}

// Graphic data in base 64 as label-design programs write it: ":B64:" the
// bytes, ":Z64:" the bytes compressed by zlib, then ":" and a check of four
// hex digits (not verified). Returns `linhas` rows of `bytesPorLinha` bytes
// (missing data is blank); decompression stops at that size, so a small
// input never grows past the graphic it describes.
QByteArray decodificarBase64Grafico(const QByteArray &dados, int bytesPorLinha, int linhas, QString *erro)
{
    const qsizetype total = qsizetype(bytesPorLinha) * linhas;
    const bool comprimido = dados.startsWith(":Z64:");
    // Skips the five-character header; everything from the next ':' (the check) is dropped.
    QByteArray texto = dados.mid(5);
    if (const qsizetype fim = texto.indexOf(':'); fim >= 0)
        texto.truncate(fim);
    // Any invalid character fails the whole graphic rather than being skipped.
    const auto base64 = QByteArray::fromBase64Encoding(texto.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!base64) {
        *erro = QStringLiteral("base 64 inválida");
        return {};
    }
    QByteArray out(total, '\0');
    if (!comprimido) {
        // Shorter data leaves the rest blank; longer data is cut at total.
        std::copy_n(base64.decoded.constData(), std::min(total, base64.decoded.size()), out.data());
        return out;
    }
    // Zero-initialized, so zalloc, zfree and opaque are null and zlib uses its default allocation.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *erro = QStringLiteral("zlib não iniciou");
        return {};
    }
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(base64.decoded.constData()));
    z.avail_in = uInt(base64.decoded.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    // The output buffer is exactly the graphic's size, so inflate cannot write past it.
    z.avail_out = uInt(total);
    const int rc = inflate(&z, Z_FINISH);
    // Ended before rc is examined, so the stream's memory is released on every path.
    inflateEnd(&z);
    // Z_BUF_ERROR with the output full: more data than the graphic holds (dropped).
    if (rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
        *erro = QStringLiteral("dados comprimidos inválidos");
        return {};
    }
    return out;
}

// ------------------------------------------------------------------ barcodes

struct ModulosCodigo {
    int linhas = 0;
    int colunas = 0;
    std::vector<uchar> modulos; // linhas x colunas, 1 = bar / dark module
    QString texto;              // the encoder's interpretation line
    // Non-empty when encoding failed; linhas is then 0 and modulos empty.
    QString erro;
    // No bounds check: callers keep l below linhas and c below colunas.
    bool modulo(int l, int c) const { return modulos[size_t(l) * size_t(colunas) + size_t(c)] != 0; }
};

ModulosCodigo codificar(int simbologia, const QByteArray &dados, int opcao1, int opcao2, int opcao3 = 0)
{
    ModulosCodigo r;
    // ZBarcode_Delete is the deleter, so the symbol is freed on every return.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s) {
        r.erro = QStringLiteral("sem memória para o código de barras");
        return r;
    }
    s->symbology = simbologia;
    // DATA_MODE encodes the bytes as given, without character set conversion.
    s->input_mode = DATA_MODE;
    s->option_1 = opcao1;
    s->option_2 = opcao2;
    s->option_3 = opcao3;
    // Requests the human-readable text that becomes texto.
    s->show_hrt = 1;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size()));
    // Codes from ZINT_ERROR up mean the data was refused; lower non-zero codes are warnings and
    // the symbol is kept.
    if (rc >= ZINT_ERROR) {
        r.erro = QString::fromLatin1(s->errtxt);
        return r;
    }
    r.linhas = s->rows;
    r.colunas = s->width;
    r.modulos.assign(size_t(r.linhas) * size_t(r.colunas), 0);
    // Module c of a row is bit (c & 7) of byte (c >> 3), counting from the least significant bit.
    // Example: column 10 is bit 2 of byte 1.
    for (int l = 0; l < r.linhas; ++l)
        for (int c = 0; c < r.colunas; ++c)
            r.modulos[size_t(l) * size_t(r.colunas) + size_t(c)] = (s->encoded_data[l][c >> 3] >> (c & 7)) & 1;
    r.texto = QString::fromUtf8(reinterpret_cast<const char *>(s->text));
    return r;
}

// Code 128 as the printer encodes ^BC field data. Each symbol value is
// three bars and three spaces (11 modules); the stop is 13 modules.
const char *const kPadroesCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
const char *const kParadaCode128 = "2331112";

enum : int {
    // In subsets A and B, 96-102 are function and switch characters; in subset C, values up to 99
    // are digit pairs, so 99 acts as CODE C only from A or B.
    kC128Fnc3 = 96,
    kC128Fnc2 = 97,
    kC128Shift = 98,
    kC128CodeC = 99,
    kC128CodeB = 100, // FNC4 in subset B
    kC128CodeA = 101, // FNC4 in subset A
    kC128Fnc1 = 102,
    kC128StartA = 103,
    kC128StartB = 104,
    kC128StartC = 105,
};

// Symbol values (start first, no check) and the interpretation line.
struct SimbolosCode128 {
    // Starts with the start symbol; the check and the stop are added by modulosCode128.
    std::vector<int> valores;
    QString texto;
    int ignorados = 0; // data the subset in force cannot hold
};

// Value of a byte in subset A or B, -1 when the subset has none.
int valorCode128(char subconjunto, uchar c)
{
    // Subset A maps 32-95 to 0-63 and control codes 0-31 to 64-95; subset B maps 32-127 to 0-95.
    // Example: 'a' (97) is 65 in B and has no value in A.
    if (subconjunto == 'A') {
        if (c >= 32 && c <= 95)
            return c - 32;
        if (c < 32)
            return c + 64;
        return -1;
    }
    // Bytes above 127 have no value in either subset.
    return c >= 32 && c <= 127 ? c - 32 : -1;
}

bool ehDigito(char c) { return c >= '0' && c <= '9'; }

// No mode (^BC m = N): the data starts in subset B unless it begins with a
// start invocation (>9 A, >: B, >; C); ">" and a character invoke a
// subset change or a function, as on the printer:
//   >< '^'   >0 '>'   >= '~'   >1 DEL (B) / US (A)   >2 FNC3   >3 FNC2
//   >4 SHIFT   >5 CODE C   >6 CODE B (FNC4 in B)   >7 CODE A (FNC4 in A)   >8 FNC1
// Subset C takes digits in pairs; anything else there moves to subset B.
SimbolosCode128 code128SemModo(const QByteArray &d)
{
    SimbolosCode128 r;
    char sub = 'B';
    qsizetype i = 0;
    // A leading start invocation is consumed and picks the start symbol.
    if (d.size() >= 2 && d[0] == '>' && (d[1] == '9' || d[1] == ':' || d[1] == ';')) {
        sub = d[1] == '9' ? 'A' : d[1] == ':' ? 'B' : 'C';
        i = 2;
    }
    r.valores.push_back(sub == 'A' ? kC128StartA : sub == 'B' ? kC128StartB : kC128StartC);
    // A CODE symbol is emitted only when the subset actually changes.
    auto mudar = [&](char novo) {
        if (novo == sub)
            return;
        r.valores.push_back(novo == 'A' ? kC128CodeA : novo == 'B' ? kC128CodeB : kC128CodeC);
        sub = novo;
    };
    bool shift = false;
    // After SHIFT exactly one character uses the other of A and B. A character the subset cannot
    // hold emits nothing and only counts in ignorados.
    auto caractere = [&](uchar c) {
        const char em = shift ? (sub == 'A' ? 'B' : 'A') : sub;
        shift = false;
        const int v = valorCode128(em, c);
        if (v < 0) {
            ++r.ignorados;
            return;
        }
        r.valores.push_back(v);
        r.texto += QChar(c);
    };
    while (i < d.size()) {
        const char c = d[i];
        if (c == '>' && i + 1 < d.size()) {
            const char k = d[i + 1];
            i += 2;
            // In subset C, every invocation except a subset change drops to B first, because what
            // it emits is not a digit pair.
            if (sub == 'C' && !std::strchr("5678:;9", k)) {
                mudar('B');
            }
            switch (k) {
            case '<': caractere('^'); break;
            case '0': caractere('>'); break;
            // Value 94 is '~' only in subset B, so only there does it appear on the text line.
            case '=':
                if (sub == 'B') {
                    r.valores.push_back(94);
                    r.texto += QLatin1Char('~');
                } else {
                    r.valores.push_back(94);
                }
                break;
            // Value 95: DEL in subset B, US in subset A; nothing is added to the text line.
            case '1': r.valores.push_back(95); break;
            case '2': r.valores.push_back(kC128Fnc3); break;
            case '3': r.valores.push_back(kC128Fnc2); break;
            // The SHIFT symbol is emitted here, and the flag makes the next character use the
            // other subset.
            case '4': r.valores.push_back(kC128Shift); shift = true; break;
            case '5': mudar('C'); break;
            case '6':
                if (sub == 'B')
                    r.valores.push_back(kC128CodeB); // FNC4
                else
                    mudar('B');
                break;
            case '7':
                if (sub == 'A')
                    r.valores.push_back(kC128CodeA); // FNC4
                else
                    mudar('A');
                break;
            case '8': r.valores.push_back(kC128Fnc1); break;
            case '9': mudar('A'); break;
            case ':': mudar('B'); break;
            case ';': mudar('C'); break;
            default: // not an invocation: both characters are data
                caractere('>');
                caractere(uchar(k));
                break;
            }
            continue;
        }
        if (sub == 'C') {
            // Two digits per symbol: "1234" gives values 12 and 34. A lone digit or a non-digit
            // moves to B and is encoded there.
            if (ehDigito(c) && i + 1 < d.size() && ehDigito(d[i + 1])) {
                r.valores.push_back((c - '0') * 10 + (d[i + 1] - '0'));
                r.texto += QChar(c);
                r.texto += QChar(d[i + 1]);
                i += 2;
                continue;
            }
            mudar('B');
        }
        caractere(uchar(c));
        ++i;
    }
    return r;
}

// Automatic subsets (^BC m = A, and the UCC/EAN modes): subset C for runs
// of digits long enough to save symbols (four at the start or the end, six
// in the middle), A for control characters, B otherwise. `fnc1` puts FNC1
// after the start (GS1-128); ">8" in the data is FNC1 too.
SimbolosCode128 code128Automatico(const QByteArray &d, bool fnc1)
{
    SimbolosCode128 r;
    // The data as bytes and FNC1 marks (-1).
    std::vector<int> dados;
    // FNC1 marks become -1. Bytes of 128 and above fit no subset, so they are only counted in
    // ignorados.
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (d[i] == '>' && i + 1 < d.size() && d[i + 1] == '8') {
            dados.push_back(-1);
            ++i;
        } else if (uchar(d[i]) < 128) {
            dados.push_back(uchar(d[i]));
        } else {
            ++r.ignorados;
        }
    }
    const size_t n = dados.size();
    // FNC1 marks end a digit run, since -1 is not a digit.
    auto digitosDesde = [&](size_t i) {
        size_t k = i;
        while (k < n && dados[k] >= '0' && dados[k] <= '9')
            ++k;
        return k - i;
    };
    // The first control character or the first byte of 96 or more decides. Example: "AB\tx" picks
    // A, and "abc\t" picks B.
    auto subconjuntoTexto = [&](size_t i) {
        // A when a control character comes before any lower case letter.
        for (size_t k = i; k < n; ++k) {
            if (dados[k] >= 0 && dados[k] < 32)
                return 'A';
            if (dados[k] >= 96)
                return 'B';
        }
        return 'B';
    };
    // 0 means no start symbol has been emitted yet.
    char sub = 0;
    size_t i = 0;
    while (i < n) {
        const size_t digitos = digitosDesde(i);
        const bool ateOFim = i + digitos == n;
        // Examples: "12345678" starts in C. "AB1234CD" stays in B, since four digits in the middle
        // are not enough. "AB123456CD" and "AB1234" switch to C. Once in C, any run of two digits
        // keeps it, and two-digit data alone, like "42", starts in C.
        const bool paraC = sub == 'C' ? digitos >= 2
                                      : (digitos >= 4 && (i == 0 || ateOFim)) || digitos >= 6 || (n == 2 && digitos == 2);
        // Otherwise a new text subset is picked when there is no start yet, when leaving C, or
        // when the current subset cannot hold the byte; an FNC1 mark at the very start begins in
        // B.
        char novo = sub;
        if (paraC)
            novo = 'C';
        else if (dados[i] >= 0 && (sub == 0 || sub == 'C' || valorCode128(sub, uchar(dados[i])) < 0))
            novo = subconjuntoTexto(i);
        else if (sub == 0)
            novo = 'B';
        // The first decision emits the start symbol, followed by FNC1 when fnc1 is set.
        if (sub == 0) {
            r.valores.push_back(novo == 'A' ? kC128StartA : novo == 'B' ? kC128StartB : kC128StartC);
            if (fnc1)
                r.valores.push_back(kC128Fnc1);
        } else if (novo != sub) {
            r.valores.push_back(novo == 'A' ? kC128CodeA : novo == 'B' ? kC128CodeB : kC128CodeC);
        }
        sub = novo;
        // A data FNC1 is emitted in whichever subset is current.
        if (dados[i] < 0) {
            r.valores.push_back(kC128Fnc1);
            ++i;
            continue;
        }
        if (sub == 'C') {
            // Pairs while two digits remain; an odd one goes on in A or B.
            const size_t k = digitos; // an odd last digit goes on in A or B
            for (size_t p = 0; p + 1 < k; p += 2) {
                r.valores.push_back((dados[i + p] - '0') * 10 + (dados[i + p + 1] - '0'));
                r.texto += QChar(dados[i + p]);
                r.texto += QChar(dados[i + p + 1]);
            }
            i += k - k % 2;
            continue;
        }
        r.valores.push_back(valorCode128(sub, uchar(dados[i])));
        r.texto += QChar(dados[i]);
        ++i;
    }
    // Empty data, or data made only of bytes above 127, still gets start B, plus FNC1 when asked.
    if (sub == 0) {
        r.valores.push_back(kC128StartB);
        if (fnc1)
            r.valores.push_back(kC128Fnc1);
    }
    return r;
}

// The modules of a Code 128 symbol: the values, the check (start plus
// each value times its position, modulo 103) and the stop.
ModulosCodigo modulosCode128(const SimbolosCode128 &s)
{
    ModulosCodigo m;
    std::vector<int> v = s.valores;
    // The start has weight 1 and each later value its position. Example: start B, "A", "B" gives
    // values 104, 33 and 34, so 104 + 33 + 2*34 = 205 and the check is 205 % 103 = 102.
    int soma = v.empty() ? 0 : v[0];
    for (size_t i = 1; i < v.size(); ++i)
        soma += int(i) * v[i];
    v.push_back(soma % 103);
    std::string larguras;
    // Six widths per value and seven for the stop, alternating dark and light, starting dark.
    for (int x : v)
        larguras += kPadroesCode128[x];
    larguras += kParadaCode128;
    bool escuro = true;
    for (const char w : larguras) {
        for (int k = 0; k < w - '0'; ++k)
            m.modulos.push_back(escuro ? 1 : 0);
        escuro = !escuro;
    }
    m.linhas = 1;
    m.colunas = int(m.modulos.size());
    m.texto = s.texto;
    return m;
}

// Dots between a ^FO origin and the top of a QR Code, as printers place it.
constexpr int kMargemQrCode = 10;

// ------------------------------------------------------------------ fonts

struct FonteZpl {
    // '0' and any name without a bitmap cell are drawn with the scalable font.
    char nome = 'A';
    int altura = 9;
    int largura = 5;
    int espaco = 1; // bitmap fonts: the blank between two characters, in dots
};

// Cell of the printer's bitmap fonts at 203 dpi: height, width and the
// blank between characters (a character advances its width plus the blank).
bool celulaFonteBitmap(char nome, int &h, int &w, int *espaco = nullptr)
{
    // For a name without a cell it returns false and leaves h, w and espaco untouched.
    int g = 0;
    switch (nome) {
    case 'A': h = 9; w = 5; g = 1; break;
    case 'B': h = 11; w = 7; g = 2; break;
    case 'C':
    case 'D': h = 18; w = 10; g = 2; break;
    case 'E': h = 28; w = 15; g = 5; break;
    case 'F': h = 26; w = 13; g = 3; break;
    case 'G': h = 60; w = 40; g = 8; break;
    case 'H': h = 21; w = 13; g = 6; break;
    default: return false;
    }
    if (espaco)
        *espaco = g;
    return true;
}

// A font with its size resolved: bitmap fonts take whole multiples of their
// cell (and of its blank); the scalable font takes the width of the height
// when none is given.
FonteZpl resolverFonte(char nome, int h, int w, int alturaMaxima)
{
    FonteZpl f;
    f.nome = nome;
    int ch = 0, cw = 0, cg = 0;
    if (celulaFonteBitmap(nome, ch, cw, &cg)) {
        // Sizes snap to whole multiples of the cell. Example: font D (18 x 10) asked at h = 40
        // gives mh = round(2.22) = 2, a height of 36. A size of 0 gives 0 multiples, filled in
        // below.
        int mh = h > 0 ? std::max(1, int(std::lround(double(h) / ch))) : 0;
        int mw = w > 0 ? std::max(1, int(std::lround(double(w) / cw))) : 0;
        // If neither size is given the cell is used at 1x; if only one is given, the other axis
        // takes the same multiple, so the cell keeps its proportion.
        if (mh == 0 && mw == 0)
            mh = mw = 1;
        else if (mh == 0)
            mh = mw;
        else if (mw == 0)
            mw = mh;
        f.altura = ch * mh;
        f.largura = cw * mw;
        // The blank grows with the width multiple: font E at 2x width gives 10 dots.
        f.espaco = cg * mw;
    } else {
        // Scalable: the height falls back to the width, then to 15 dots; the width falls back to
        // the height.
        f.altura = h > 0 ? h : (w > 0 ? w : 15);
        f.largura = w > 0 ? w : f.altura;
        f.espaco = 0;
    }
    // Each size is kept between 1 dot and alturaMaxima; the blank may be 0.
    f.altura = std::clamp(f.altura, 1, alturaMaxima);
    f.largura = std::clamp(f.largura, 1, alturaMaxima);
    f.espaco = std::clamp(f.espaco, 0, alturaMaxima);
    return f;
}

// Capitals of the scalable font (^A0) stand this share of the field's
// height, as the printer's font does (^A0N,40: 30 dots).
constexpr qreal kCapitularFonteEscalavel = 0.76;

// What a ZPL font becomes on screen: a Qt font, its horizontal scale, and
// its ascent in dots (the text's top to its baseline).
struct FonteDesenho {
    QFont fonte;
    qreal escalaX = 1;
    qreal ascendente = 0;
    qreal altura = 0;
};

FonteDesenho fonteDesenho(const FonteZpl &f)
{
    // Only whether a bitmap cell exists matters here; f already holds the resolved sizes.
    const bool bitmap = [&] {
        int h, w;
        return celulaFonteBitmap(f.nome, h, w);
    }();
    FonteDesenho d;
    QFont q(bitmap ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    q.setBold(true);
    q.setKerning(false);
    q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    q.setHintingPreference(QFont::PreferFullHinting);
    // Metrics are read at a large reference size so the ratios stay precise before the real size,
    // which is a whole number of pixels, is set.
    static const qreal kReferencia = 200;
    q.setPixelSize(int(kReferencia));
    const QFontMetricsF ref(q);
    // The font's full height (ascent plus descent) per pixel of size.
    const qreal celula = (ref.ascent() + ref.descent()) / kReferencia;
    // A bitmap font's cell is ascent plus descent; the scalable font is
    // sized by its capitals, its baseline where the cell's ascent ends.
    const qreal px = bitmap ? f.altura / celula : kCapitularFonteEscalavel * f.altura / (ref.capHeight() / kReferencia);
    // Bitmap: ascent plus descent spans f.altura. Scalable: capitals span 76% of it, so ^A0N,40
    // gets capitals of about 30 dots.
    q.setPixelSize(std::max(1, int(std::lround(px))));
    const QFontMetricsF fm(q);
    // The reference glyph's advance, at least 1 so the scale never divides by zero.
    const qreal avanco = std::max<qreal>(1, fm.horizontalAdvance(QLatin1Char('0')));
    // The scalable font is condensed: a digit takes about half the width
    // parameter; a bitmap font's character advances its cell and the blank.
    const qreal alvo = bitmap ? f.largura + f.espaco : 0.5 * f.largura;
    d.fonte = q;
    // A separate horizontal scale makes one digit advance alvo dots whatever the height. Example:
    // bitmap font A at 1x advances 5 + 1 = 6 dots.
    d.escalaX = alvo / avanco;
    // The scalable font's baseline uses the reference ratio rather than the rounded font's ascent,
    // so the baseline follows f.altura exactly.
    d.ascendente = bitmap ? fm.ascent() : f.altura * ref.ascent() / (ref.ascent() + ref.descent());
    d.altura = f.altura;
    return d;
}

// Widths of text in a field's font, in dots. Each character is measured
// once; the font draws without kerning, so a text is as wide as its
// characters added up. Every character added up counts in `contador` (the
// work of placing and breaking texts, linear in their length).
class MedidaTexto {
public:
    // contador is held by reference; each field passes trabalho.caracteresMedidos, so one run's
    // measuring adds up there.
    MedidaTexto(const FonteDesenho &fd, qint64 &contador) : m_fm(fd.fonte), m_escala(fd.escalaX), m_contador(contador) {}

    // The width of the character at `i`; the second half of a surrogate
    // pair is measured with the first and weighs nothing.
    qreal caractere(QStringView s, qsizetype i)
    {
        ++m_contador;
        const QChar c = s[i];
        if (c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate())
            return 0;
        char32_t codigo = c.unicode();
        qsizetype n = 1;
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            codigo = QChar::surrogateToUcs4(c, s[i + 1]);
            n = 2;
        }
        // The cache is per instance, that is, per field's font, keyed by code point.
        const auto it = m_larguras.constFind(codigo);
        if (it != m_larguras.constEnd())
            return *it;
        // Measured unscaled, then multiplied by the same escalaX that drawing applies.
        const qreal l = m_fm.horizontalAdvance(s.mid(i, n).toString()) * m_escala;
        m_larguras.insert(codigo, l);
        return l;
    }

    // Every character counts in contador, cached or not, so the count follows the work done.
    qreal largura(QStringView s)
    {
        qreal l = 0;
        for (qsizetype i = 0; i < s.size(); ++i)
            l += caractere(s, i);
        return l;
    }

private:
    QFontMetricsF m_fm;
    qreal m_escala;
    qint64 &m_contador;
    QHash<char32_t, qreal> m_larguras;
};

// ------------------------------------------------------------------ fields on a label

struct Desenho {
    // Either pintar or pontos is set, and fecharFormato uses pontos when it is. The bounds decide
    // whether the field is drawn at all and how much of the paint budget it uses.
    QRectF limites;                         // in label dots
    std::function<void(QPainter &)> pintar; // paints in label dots
    std::function<void(QImage &)> pontos;   // or sets the dots itself (graphics)
};

// With antialiasing off every edge is pure black or white before the one-bit conversion; the same
// hints are reapplied each time fecharFormato restarts the painter.
void prepararPintor(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace

// The run of one input over a printer's state.
class ExecucaoZpl {
public:
    // The run keeps references only; the renderer and the result must outlive it, which Renderizar
    // ensures by using a temporary.
    ExecucaoZpl(RenderizadorZpl &r, ResultadoRenderizacaoZpl &res) : m_r(r), m_res(res), m_lim(r.m_limites)
    {
        // Fonts exist only under a QGuiApplication. Without one, texts are skipped with a warning
        // and barcodes lose their text line.
        m_temGui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    }

    void executar(const QByteArray &entrada)
    {
        QByteArray zpl = entrada;
        // Truncated before splitting, so a command cut at the limit is parsed from what remains.
        if (zpl.size() > m_lim.bytesEntrada) {
            aviso(QStringLiteral("Entrada de %1 bytes: só os primeiros %2 foram lidos.")
                      .arg(zpl.size())
                      .arg(m_lim.bytesEntrada));
            zpl.truncate(m_lim.bytesEntrada);
        }
        const std::vector<Comando> cmds = separarComandos(zpl);
        for (const Comando &c : cmds)
            comando(c);
        // A format left open at the end of input still yields a label.
        if (m_emFormato) {
            aviso(QStringLiteral("Etiqueta sem ^XZ no fim: desenhada assim mesmo."));
            fecharFormato();
        }
        // Unknown commands, once each with their count, in order of appearance.
        for (const QString &cod : m_ordemDesconhecidos) {
            const int n = m_desconhecidos.value(cod);
            m_res.avisos << (n > 1 ? QStringLiteral("Comando ZPL não reconhecido: %1 (%2 vezes)").arg(cod).arg(n)
                                   : QStringLiteral("Comando ZPL não reconhecido: %1").arg(cod));
        }
    }

private:
    void aviso(const QString &t)
    {
        // An identical warning is kept once; past 200 warnings, new ones are dropped.
        if (!m_res.avisos.contains(t) && m_res.avisos.size() < 200)
            m_res.avisos << t;
    }

    void desconhecido(const Comando &c)
    {
        // The key includes the prefix, so ^XY and ~XY are counted separately.
        const QString cod = QLatin1Char(c.prefixo) + QString::fromLatin1(c.codigo);
        if (!m_desconhecidos.contains(cod))
            m_ordemDesconhecidos << cod;
        m_desconhecidos[cod] += 1;
    }

    // ---- the format's state
    void abrirFormato()
    {
        // Each ^XA resets everything a format sets: label size, home, inversion, defaults and
        // counters. ^CI and downloaded graphics live in RenderizadorZpl and are kept.
        m_emFormato = true;
        m_desenhos.clear();
        m_larguraEtiqueta = 0;
        m_comprimentoEtiqueta = 0;
        m_casaX = m_casaY = 0;
        m_invertida = false;
        m_reversaGeral = false;
        m_orientacaoPadrao = 'N';
        m_fontePadrao = FonteZpl{};
        m_larguraModulo = 2;
        m_razao = 3.0;
        m_alturaCodigo = 10;
        m_campos = 0;
        m_avisoCampos = false;
        m_pontosGraficos = 0;
        novoCampo();
    }

    void novoCampo()
    {
        // After every ^FS the origin, font override, block, reverse, hex, barcode type and data
        // are cleared; the font orientation returns to the ^FW default.
        m_origemX = m_origemY = 0;
        m_tipografico = false;
        m_temFonteCampo = false;
        m_orientacaoFonte = m_orientacaoPadrao;
        m_bloco = false;
        m_reversa = false;
        m_hex = false;
        m_indicadorHex = '_';
        m_tipoCodigo.clear();
        m_paramsCodigo.clear();
        m_dados.clear();
        m_temDados = false;
    }

    void fecharFormato()
    {
        m_emFormato = false;
        // Past the label limit the format is dropped with a warning; its queued fields are cleared
        // at the next ^XA.
        if (int(m_res.etiquetas.size()) >= m_lim.etiquetasMaximas) {
            aviso(QStringLiteral("Mais de %1 etiquetas na entrada: as demais não foram desenhadas.").arg(m_lim.etiquetasMaximas));
            return;
        }
        const int dpi = m_r.m_dpi;
        // Without ^PW the width is 4.1 inches at the renderer's dpi: 832 dots at 203 dpi.
        int largura = m_larguraEtiqueta > 0 ? m_larguraEtiqueta : int(std::lround(dpi * 4.1));
        int comprimento = m_comprimentoEtiqueta;
        if (comprimento <= 0) {
            // No ^LL: as long as the fields reach.
            qreal fundo = 0;
            for (const Desenho &d : m_desenhos)
                fundo = std::max(fundo, d.limites.bottom());
            // Example: a lowest field bottom of 300.4 gives a length of 301 + 10 = 311; with no
            // fields the label is one inch long.
            comprimento = fundo > 0 ? int(std::ceil(fundo)) + 10 : dpi;
        }
        const int lado = m_lim.ladoMaximo;
        // Each side is capped separately at ladoMaximo.
        if (largura > lado || comprimento > lado) {
            aviso(QStringLiteral("Etiqueta de %1 x %2 pontos limitada a %3 pontos por lado.").arg(largura).arg(comprimento).arg(lado));
            largura = std::min(largura, lado);
            comprimento = std::min(comprimento, lado);
        }
        if (qint64(largura) * comprimento > m_lim.areaMaxima) {
            // Over the area limit the width is kept and the length cut to fit, at least 1.
            comprimento = int(std::max<qint64>(1, m_lim.areaMaxima / largura));
            aviso(QStringLiteral("Etiqueta grande demais: cortada em %1 x %2 pontos.").arg(largura).arg(comprimento));
        }
        QImage img(largura, comprimento, QImage::Format_RGB32);
        // A null image means the allocation failed, so this label is skipped.
        if (img.isNull()) {
            aviso(QStringLiteral("Sem memória para uma etiqueta de %1 x %2 pontos.").arg(largura).arg(comprimento));
            return;
        }
        img.fill(Qt::white);
        {
            QPainter p(&img);
            prepararPintor(p);
            const QRectF area(0, 0, largura, comprimento);
            // The work of a label is bounded by the dots its fields cover (a
            // reverse field costs its whole box, however little it shows).
            qint64 pintados = 0;
            for (const Desenho &d : m_desenhos) {
                // Fields entirely off the label cost nothing and are not drawn.
                if (!d.limites.intersects(area))
                    continue;
                const QRectF caixa = d.limites.intersected(area);
                const qint64 pontos = qint64(std::ceil(caixa.width())) * qint64(std::ceil(caixa.height()));
                // The budget counts bounding boxes clipped to the label; the first field that
                // would exceed it stops this label's painting, including every later field.
                if (pintados + pontos > m_lim.pontosPintadosMaximos) {
                    aviso(QStringLiteral("Etiqueta com mais de %1 pontos a pintar: os demais campos não foram desenhados.")
                              .arg(m_lim.pontosPintadosMaximos));
                    break;
                }
                pintados += pontos;
                m_res.trabalho.pontosPintados += pontos;
                if (d.pontos) {
                    // pontos writes pixels directly, so the painter is ended first and begun again
                    // after, with its hints reapplied.
                    p.end();
                    d.pontos(img);
                    p.begin(&img);
                    prepararPintor(p);
                    continue;
                }
                // save and restore keep one field's transform, composition mode and brush from
                // leaking into the next.
                p.save();
                d.pintar(p);
                p.restore();
            }
        }
        // ^POI turns the finished label by 180 degrees, after all fields are drawn.
        if (m_invertida)
            img = img.transformed(QTransform().rotate(180));
        EtiquetaRenderizada e;
        // A threshold with no dithering makes each pixel plain black or white, with no dither
        // pattern.
        e.imagem = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
        e.dpi = dpi;
        m_res.etiquetas.push_back(std::move(e));
        // Cleared so that closing again without a new ^XA draws nothing twice.
        m_desenhos.clear();
    }

    // ---- placement
    // The transformation from a field's own coordinates (width x height,
    // unrotated, top-left at 0,0) to the label: ^FO puts the rotated field's
    // top-left corner on the origin; ^FT puts `ancora` (the text's baseline
    // start, a barcode's or graphic's bottom-left) on it.
    QTransform transformacao(const QSizeF &tamanho, const QPointF &ancora, char orientacao) const
    {
        // Example: ^FO100,50 with orientation R and a 200 x 30 field. The rotated box spans x
        // -30..0 and y 0..200, so the shift is (130, 50) and the field covers x 100..130, y
        // 50..250.
        QTransform rot;
        rot.rotate(anguloOrientacao(orientacao));
        const QPointF origem(m_origemX, m_origemY);
        QPointF deslocamento;
        if (m_tipografico) {
            // For ^FT, the rotated anchor lands exactly on the origin.
            deslocamento = origem - rot.map(ancora);
        } else {
            const QRectF r = rot.mapRect(QRectF(QPointF(0, 0), tamanho));
            deslocamento = origem - r.topLeft();
        }
        QTransform t;
        t.translate(deslocamento.x(), deslocamento.y());
        // With QTransform, the rotate added last applies to points first, and the translation
        // after it.
        t.rotate(anguloOrientacao(orientacao));
        return t;
    }

    // ^LRY makes every field of the format reverse.
    bool reversa() const { return m_reversa || m_reversaGeral; }

    void adicionar(const QTransform &t, const QSizeF &tamanho, std::function<void(QPainter &)> pintarLocal)
    {
        // Past the field limit one warning is given, and every later field of this label is
        // dropped.
        if (m_campos >= m_lim.camposMaximos) {
            if (!m_avisoCampos)
                aviso(QStringLiteral("Mais de %1 campos na etiqueta: os demais não foram desenhados.").arg(m_lim.camposMaximos));
            m_avisoCampos = true;
            return;
        }
        ++m_campos;
        // Read now because novoCampo clears ^FR before the label is painted.
        const bool rev = reversa();
        Desenho d;
        // The box is grown by 2 dots on each side; fecharFormato uses these bounds for the
        // off-label test and the paint budget.
        d.limites = t.mapRect(QRectF(QPointF(0, 0), tamanho)).adjusted(-2, -2, 2, 2);
        d.pintar = [t, rev, pintarLocal = std::move(pintarLocal)](QPainter &p) {
            p.setTransform(t);
            // Reverse fields flip what lies below them (white on black).
            if (rev)
                p.setCompositionMode(QPainter::CompositionMode_Difference);
            // With Difference mode a white brush turns black below into white and white into
            // black; otherwise fields paint black.
            const QColor tinta = rev ? Qt::white : Qt::black;
            p.setPen(Qt::NoPen);
            p.setBrush(tinta);
            pintarLocal(p);
        };
        m_desenhos.push_back(std::move(d));
    }

    // ---- commands
    void comando(const Comando &c)
    {
        const QByteArray &k = c.codigo;
        // Split for every command, even the ones that read the raw parameters.
        const QList<QByteArray> ps = separarParametros(c.parametros);
        if (c.prefixo == '~') {
            // Control commands are handled before the format check, so ~DG works inside or outside
            // a format.
            if (k == "DG")
                baixarGrafico(c.parametros);
            else if (k == "CC" || k == "CT")
                ; // handled while splitting
            else if (k == "SD" || k == "JA" || k == "HS" || k == "HI" || k == "JR" || k == "TA" || k == "JC" || k == "HM")
                ; // printer settings and status
            else
                desconhecido(c);
            return;
        }
        if (k == "XA") {
            // ^XA inside an open format closes it first, so a missing ^XZ still yields a label.
            if (m_emFormato)
                fecharFormato();
            abrirFormato();
            return;
        }
        if (k == "CC" || k == "CT")
            return;
        if (k == "CI") {
            // Acts outside formats too and lasts for the renderer's lifetime. Example: ^CI28 makes
            // later fields UTF-8.
            m_r.m_codificacao = inteiro(ps, 0, 0, 0, 36);
            // Values 0-13, 27 and 28-30 pass without a warning; every value outside 27-30 decodes
            // with the code page 850 table.
            if (!(m_r.m_codificacao <= 13 || m_r.m_codificacao == 27 || (m_r.m_codificacao >= 28 && m_r.m_codificacao <= 30)))
                aviso(QStringLiteral("^CI%1 não suportado: textos lidos como a página de código 850.").arg(m_r.m_codificacao));
            return;
        }
        if (!m_emFormato) {
            // Outside ^XA ... ^XZ only downloads mean anything.
            if (k == "XZ")
                return;
            if (k == "FX")
                return;
            desconhecido(c);
            return;
        }
        if (k == "XZ") {
            fecharFormato();
        } else if (k == "FO" || k == "FT") {
            // ^LH's home is added, so it counts only if it comes before the ^FO or ^FT.
            m_origemX = m_casaX + numero(ps, 0, 0, 0, 32000);
            m_origemY = m_casaY + numero(ps, 1, 0, 0, 32000);
            // Chooses the anchor rule that transformacao applies.
            m_tipografico = k == "FT";
        } else if (k == "LH") {
            m_casaX = numero(ps, 0, 0, 0, 32000);
            m_casaY = numero(ps, 1, 0, 0, 32000);
        } else if (k == "PW") {
            m_larguraEtiqueta = inteiro(ps, 0, 0, 0, 32000);
        } else if (k == "LL") {
            m_comprimentoEtiqueta = inteiro(ps, 0, 0, 0, 32000);
        } else if (k == "PO") {
            m_invertida = letra(ps, 0, 'N', "NI") == 'I';
        } else if (k == "LR") {
            m_reversaGeral = simNao(ps, 0, false);
        } else if (k == "FW") {
            m_orientacaoPadrao = letra(ps, 0, m_orientacaoPadrao, "NRIB");
            // Also changes the current field's font orientation.
            m_orientacaoFonte = m_orientacaoPadrao;
        } else if (k == "A") {
            // ^Afo,h,w: the font's name is the first character.
            QByteArray p = c.parametros;
            // Example: in "^A0N,30,20" the font is '0' and the rest is orientation, height and
            // width.
            char nome = p.isEmpty() ? '0' : char(std::toupper(uchar(p[0])));
            if (!ehLetraOuDigito(nome))
                nome = '0';
            if (nome == '@')
                nome = '0'; // a font called by name: drawn with the scalable font
            const QList<QByteArray> r = separarParametros(p.mid(1));
            // A missing orientation falls back to the ^FW default.
            m_orientacaoFonte = letra(r, 0, m_orientacaoPadrao, "NRIB");
            const int h = inteiro(r, 1, 0, 0, 32000);
            const int w = inteiro(r, 2, 0, 0, 32000);
            // Without a size the field takes the default font's (^CF).
            m_fonteCampo = h > 0 || w > 0 ? resolverFonte(nome, h, w, m_lim.alturaFonteMaxima)
                                          : resolverFonte(nome, m_fontePadrao.altura, m_fontePadrao.largura, m_lim.alturaFonteMaxima);
            m_temFonteCampo = true;
        } else if (k == "CF") {
            // With no name, the current default's name is kept.
            char nome = ps.isEmpty() || ps[0].isEmpty() ? m_fontePadrao.nome : char(std::toupper(uchar(ps[0][0])));
            if (!ehLetraOuDigito(nome) || nome == '@')
                nome = '0';
            const int h = inteiro(ps, 1, 0, 0, 32000);
            const int w = inteiro(ps, 2, 0, 0, 32000);
            // Without sizes, the old size is kept only if the name is unchanged; a new name starts
            // from its own default, its bitmap cell or 15 dots.
            if (h == 0 && w == 0)
                m_fontePadrao = resolverFonte(nome, nome == m_fontePadrao.nome ? m_fontePadrao.altura : 0,
                                              nome == m_fontePadrao.nome ? m_fontePadrao.largura : 0, m_lim.alturaFonteMaxima);
            else
                m_fontePadrao = resolverFonte(nome, h, w, m_lim.alturaFonteMaxima);
        } else if (k == "FB") {
            m_bloco = true;
            // A width of 0 means no wrapping; there is always at least one line.
            m_blocoLargura = inteiro(ps, 0, 0, 0, 32000);
            m_blocoLinhas = inteiro(ps, 1, 1, 1, 9999);
            // May be negative, pulling the lines together.
            m_blocoEspaco = inteiro(ps, 2, 0, -9999, 9999);
            m_blocoJustificacao = letra(ps, 3, 'L', "LCRJ");
            m_blocoRecuo = inteiro(ps, 4, 0, 0, 9999);
        } else if (k == "FR") {
            m_reversa = true;
        } else if (k == "FH") {
            m_hex = true;
            // The indicator is the first raw character; with none it is '_'.
            m_indicadorHex = c.parametros.isEmpty() ? '_' : c.parametros[0];
        } else if (k == "FD" || k == "FV") {
            QByteArray d = c.parametros;
            // Capped before storing, so the hex and encoding steps never see more.
            if (d.size() > m_lim.bytesCampoMaximos) {
                aviso(QStringLiteral("Dados de campo com %1 bytes: cortados em %2.").arg(d.size()).arg(m_lim.bytesCampoMaximos));
                d.truncate(m_lim.bytesCampoMaximos);
            }
            // A second ^FD in the same field replaces the first.
            m_dados = d;
            m_temDados = true;
        } else if (k == "FS") {
            // ^FS draws the field and then resets it for the next one.
            concluirCampo();
            novoCampo();
        } else if (k == "BY") {
            // ^BY values last for the format; a missing parameter keeps the current value.
            m_larguraModulo = inteiro(ps, 0, m_larguraModulo, 1, 10);
            m_razao = numero(ps, 1, m_razao, 2.0, 3.0);
            m_alturaCodigo = inteiro(ps, 2, m_alturaCodigo, 1, 32000);
        } else if (k == "BC" || k == "B3" || k == "BE" || k == "B2" || k == "BQ" || k == "BX") {
            // Only remembered here; the parameters are read when ^FS finishes the field.
            m_tipoCodigo = k;
            m_paramsCodigo = ps;
        } else if (k == "GB") {
            caixa(ps);
        } else if (k == "GC") {
            // ^GCd,t,c: a circle d dots across, its line t thick.
            const int d = inteiro(ps, 0, 3, 3, 4095);
            // The diameter is at least 3 dots and the line at least 1 dot thick.
            elipse(d, d, inteiro(ps, 1, 1, 1, 4095), letra(ps, 2, 'B', "BW") == 'W');
        } else if (k == "GE") {
            // ^GEw,h,t,c: an ellipse w x h dots, its line t thick.
            const int t = inteiro(ps, 2, 1, 1, 4095);
            // Each side is at least 3 dots and never thinner than the line.
            elipse(std::max(inteiro(ps, 0, t, 3, 4095), t), std::max(inteiro(ps, 1, t, 3, 4095), t), t,
                   letra(ps, 3, 'B', "BW") == 'W');
        } else if (k == "XG" || k == "IM") {
            const QByteArray nome = param(ps, 0);
            // ^XG takes a magnification of 1-10 per axis; ^IM always draws at 1:1.
            const int mx = k == "XG" ? inteiro(ps, 1, 1, 1, 10) : 1;
            const int my = k == "XG" ? inteiro(ps, 2, 1, 1, 10) : 1;
            recuperarGrafico(nome, mx, my);
        } else if (k == "GF") {
            // Raw parameters, because the graphic data may contain commas.
            campoGrafico(c.parametros);
        } else if (k == "FX") {
            // comment
        } else if (k == "PQ" || k == "PR" || k == "MD" || k == "MM" || k == "MN" || k == "MT" || k == "MU" || k == "JM" ||
                   k == "JU" || k == "JZ" || k == "JS" || k == "PM" || k == "LT" || k == "LS" || k == "PF" || k == "PP" ||
                   k == "SZ" || k == "ID" || k == "FN" || k == "MF" || k == "ML" || k == "PA") {
            // printer settings that do not change what is drawn
        } else {
            desconhecido(c);
        }
    }

    QByteArray dadosCampo() const
    {
        // Example with indicator '_': "A_41B" gives "AAB"; "_4" at the end, or "_ZZ", stays
        // literal.
        if (!m_hex)
            return m_dados;
        QByteArray out;
        const QByteArray &d = m_dados;
        for (qsizetype i = 0; i < d.size(); ++i) {
            if (d[i] == m_indicadorHex && i + 2 < d.size() + 0 && valorHex(d[i + 1]) >= 0 && valorHex(d[i + 2]) >= 0) {
                out += char(valorHex(d[i + 1]) * 16 + valorHex(d[i + 2]));
                i += 2;
            } else {
                out += d[i];
            }
        }
        return out;
    }

    void concluirCampo()
    {
        // A field without ^FD or ^FV draws nothing here; boxes, shapes and graphics have already
        // drawn at their own command.
        if (!m_temDados)
            return;
        const QByteArray bytes = dadosCampo();
        // A barcode type in the field turns the data into a barcode; otherwise it is text in the
        // ^CI encoding.
        if (!m_tipoCodigo.isEmpty())
            codigoBarras(bytes);
        else
            texto(DecodificarTextoZpl(bytes, m_r.m_codificacao));
    }

    // ---- text
    void texto(const QString &t)
    {
        if (!m_temGui) {
            aviso(QStringLiteral("Textos não desenhados: o programa não tem fontes (sem QGuiApplication)."));
            return;
        }
        // A ^A in the field wins over the ^CF default.
        const FonteZpl fz = m_temFonteCampo ? m_fonteCampo : m_fontePadrao;
        const FonteDesenho fd = fonteDesenho(fz);
        MedidaTexto medida(fd, m_res.trabalho.caracteresMedidos);
        auto largura = [&](const QString &s) { return medida.largura(s); };
        const char orient = m_orientacaoFonte;

        struct Linha {
            QString texto;
            qreal x = 0;
            qreal y = 0; // baseline
            qreal folgaPalavra = 0; // justified: extra space between words
        };
        std::vector<Linha> linhas;
        QSizeF tamanho;
        QPointF ancora;
        // One line: the field is as wide as the text and as tall as the font, with the ^FT anchor
        // at the baseline start.
        if (!m_bloco) {
            Linha l;
            l.texto = t;
            l.y = fd.ascendente;
            linhas.push_back(l);
            tamanho = QSizeF(largura(t), fz.altura);
            ancora = QPointF(0, fd.ascendente);
        } else {
            const qreal w = m_blocoLargura;
            // The distance between baselines is the font height plus the ^FB spacing.
            const qreal passo = fz.altura + m_blocoEspaco;
            const QStringList quebradas = quebrarBloco(t, w, medida);
            const int maxLinhas = m_blocoLinhas;
            for (int i = 0; i < quebradas.size(); ++i) {
                Linha l;
                l.texto = quebradas[i];
                // Lines beyond the block's last overprint the last one, as on the printer.
                const int pos = std::min(i, maxLinhas - 1);
                // The hanging indent applies from the second line on.
                const qreal recuo = i == 0 ? 0 : m_blocoRecuo;
                const qreal lw = largura(l.texto);
                // Negative for lines wider than the block, so C and R then start such a line left
                // of the indent.
                const qreal livre = w - recuo - lw;
                switch (m_blocoJustificacao) {
                case 'C': l.x = recuo + livre / 2; break;
                case 'R': l.x = recuo + livre; break;
                case 'J':
                    l.x = recuo;
                    // Stretched only when the line has spaces and room; the last line stays
                    // left-aligned.
                    if (i + 1 < quebradas.size() && livre > 0) {
                        const qsizetype espacos = l.texto.count(QLatin1Char(' '));
                        if (espacos > 0)
                            l.folgaPalavra = livre / qreal(espacos);
                    }
                    break;
                default: l.x = recuo; break;
                }
                l.y = pos * passo + fd.ascendente;
                linhas.push_back(l);
                // Capped because lines past the block overprint its last line anyway.
                if (int(linhas.size()) > maxLinhas + 200)
                    break; // overprinting further changes nothing one can read
            }
            const int usadas = std::min<int>(maxLinhas, int(quebradas.size()));
            // Example: 3 lines of a 20-dot font with spacing 4 give 3 * 24 - 4 = 68 dots, never
            // less than the font height.
            tamanho = QSizeF(std::max<qreal>(w, 1), std::max<qreal>(usadas * passo - m_blocoEspaco, fz.altura));
            // For ^FT the anchor is the baseline of the block's last allowed line, whether or not
            // the text reaches it.
            ancora = QPointF(0, (maxLinhas - 1) * passo + fd.ascendente);
        }
        const QTransform tr = transformacao(tamanho, ancora, orient);
        const QFont fonte = fd.fonte;
        const qreal sx = fd.escalaX;
        // Everything needed is captured by value, because painting happens later, in
        // fecharFormato.
        adicionar(tr, tamanho, [linhas, fonte, sx](QPainter &p) {
            p.setFont(fonte);
            // The pen takes the brush color, so reverse fields draw white text.
            p.setPen(p.brush().color());
            const QTransform base = p.transform();
            const QFontMetricsF fm(fonte);
            for (const Linha &l : linhas) {
                // Word by word: each step adds the word plus one space at the font's own width,
                // then the extra space.
                if (l.folgaPalavra > 0) {
                    qreal x = l.x;
                    const QStringList palavras = l.texto.split(QLatin1Char(' '));
                    for (const QString &pal : palavras) {
                        QTransform t = base;
                        t.translate(x, l.y);
                        // Scaled after the translation, so only the glyphs stretch and their
                        // position does not.
                        t.scale(sx, 1);
                        p.setTransform(t);
                        p.drawText(QPointF(0, 0), pal);
                        x += (fm.horizontalAdvance(pal + QLatin1Char(' '))) * sx + l.folgaPalavra;
                    }
                } else {
                    QTransform t = base;
                    t.translate(l.x, l.y);
                    t.scale(sx, 1);
                    p.setTransform(t);
                    p.drawText(QPointF(0, 0), l.texto);
                }
            }
        });
    }

    // A ^FB text broken into lines: paragraphs at "\&", words wrapped to
    // the block's width (the lines after the first start at the hanging
    // indent), and a word wider than the block cut where it no longer fits.
    // Each character is added up a bounded number of times, so the work is
    // linear in the text's length however long its words.
    QStringList quebrarBloco(const QString &t, qreal w, MedidaTexto &medida)
    {
        QStringList quebradas;
        const int maximo = m_lim.linhasBlocoMaximas;
        bool cortado = false;
        // The line being built, with its characters' widths.
        QString atual;
        std::vector<qreal> larguras;
        qreal larguraAtual = 0;
        // The indent applies once a line has been closed.
        auto recuo = [&] { return quebradas.isEmpty() ? qreal(0) : qreal(m_blocoRecuo); };
        auto fechar = [&](const QString &linha) {
            // Past the limit everything is dropped, and cortado stops both loops.
            if (quebradas.size() >= maximo) {
                cortado = true;
                return;
            }
            quebradas << linha;
        };
        // The two characters "\&" split paragraphs; an empty paragraph gives an empty line.
        const QStringList paragrafos = t.split(QStringLiteral("\\&"));
        for (const QString &par : paragrafos) {
            if (cortado)
                break;
            atual.clear();
            larguras.clear();
            larguraAtual = 0;
            // Runs of blanks collapse, and words are joined by one space.
            const QStringList palavras = par.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &pal : palavras) {
                if (cortado)
                    break;
                std::vector<qreal> lp(size_t(pal.size()));
                qreal larguraPalavra = 0;
                for (qsizetype i = 0; i < pal.size(); ++i)
                    larguraPalavra += lp[size_t(i)] = medida.caractere(pal, i);
                // The space counts only when the line already has text.
                const qreal espaco = atual.isEmpty() ? 0 : medida.caractere(u" ", 0);
                // The word joins the current line when the block has no width, the line is empty,
                // or line, space, word and indent fit; otherwise the line is closed first.
                if (!(w <= 0 || atual.isEmpty() || larguraAtual + espaco + larguraPalavra + recuo() <= w)) {
                    fechar(atual);
                    atual.clear();
                    larguras.clear();
                    larguraAtual = 0;
                }
                if (!atual.isEmpty()) {
                    atual += QLatin1Char(' ');
                    larguras.push_back(espaco);
                    larguraAtual += espaco;
                }
                atual += pal;
                larguras.insert(larguras.end(), lp.begin(), lp.end());
                larguraAtual += larguraPalavra;
                // A line wider than the block (one long word): cut where it no
                // longer fits, at least one character a line.
                qsizetype inicio = 0;
                // Cuts continue while the rest plus the indent is too wide and more than one
                // character remains.
                while (w > 0 && larguraAtual + recuo() > w && atual.size() - inicio > 1 && !cortado) {
                    const qreal r = recuo();
                    qsizetype corte = 0;
                    qreal soma = 0;
                    // Takes the leading characters that fit but never the line's last one.
                    // Example: w = 50, 12 dots a character, no indent: four fit (48) and corte =
                    // 4.
                    while (inicio + corte < atual.size() - 1 && soma + larguras[size_t(inicio + corte)] + r <= w)
                        soma += larguras[size_t(inicio + corte++)];
                    // The scan reads stored widths, so its work is added to the counter directly.
                    m_res.trabalho.caracteresMedidos += corte + 1;
                    // At least one character per line, even when none fits.
                    corte = std::max<qsizetype>(corte, 1);
                    if (atual[inicio + corte].isLowSurrogate() && atual[inicio + corte - 1].isHighSurrogate())
                        corte += corte > 1 ? -1 : 1; // never between the halves of one character
                    // A cut that would take the whole rest ends the loop, and the line stays as it
                    // is.
                    if (inicio + corte >= atual.size())
                        break;
                    qreal cortada = 0;
                    for (qsizetype k = 0; k < corte; ++k)
                        cortada += larguras[size_t(inicio + k)];
                    fechar(atual.mid(inicio, corte));
                    inicio += corte;
                    larguraAtual -= cortada;
                }
                // The cut pieces leave atual and larguras together, so their indices stay paired.
                if (inicio > 0) {
                    atual = atual.mid(inicio);
                    larguras.erase(larguras.begin(), larguras.begin() + inicio);
                }
            }
            // Every paragraph's last line is closed, even an empty one.
            fechar(atual);
        }
        if (cortado)
            aviso(QStringLiteral("Texto de bloco (^FB) com mais de %1 linhas: as demais não foram desenhadas.").arg(maximo));
        return quebradas;
    }

    // ---- boxes
    void caixa(const QList<QByteArray> &ps)
    {
        // ^GBw,h,t,c,r: sides never smaller than the line. Example: ^GB100,1,3 gives a 100 x 3
        // bar.
        const int espessura = inteiro(ps, 2, 1, 1, 32000);
        const int w = std::max(inteiro(ps, 0, espessura, 1, 32000), espessura);
        const int h = std::max(inteiro(ps, 1, espessura, 1, 32000), espessura);
        const bool branca = letra(ps, 3, 'B', "BW") == 'W';
        const int arredondamento = inteiro(ps, 4, 0, 0, 8);
        const QSizeF tamanho(w, h);
        // Always unrotated; the ^FT anchor is the bottom-left corner.
        const QTransform tr = transformacao(tamanho, QPointF(0, h), 'N');
        const bool rev = reversa();
        adicionar(tr, tamanho, [w, h, espessura, branca, arredondamento, rev](QPainter &p) {
            // White erases in a normal field; in a reverse field the brush stays as adicionar set
            // it and flips what lies below.
            if (branca && !rev)
                p.setBrush(Qt::white);
            QPainterPath caminho;
            // Odd-even filling makes the inner shape a hole, leaving a frame as thick as the line.
            caminho.setFillRule(Qt::OddEvenFill);
            const QRectF fora(0, 0, w, h);
            // The radius scales with the shorter side: rounding 8 on a 100 x 40 box gives 8 * 40 /
            // 16 = 20.
            const qreal raio = arredondamento * std::min(w, h) / 16.0;
            if (raio > 0)
                caminho.addRoundedRect(fora, raio, raio);
            else
                caminho.addRect(fora);
            // When the line reaches half of a side there is no hole, and the box is solid.
            if (2 * espessura < w && 2 * espessura < h) {
                const QRectF dentro = fora.adjusted(espessura, espessura, -espessura, -espessura);
                const qreal raioDentro = std::max<qreal>(0, raio - espessura);
                if (raioDentro > 0)
                    caminho.addRoundedRect(dentro, raioDentro, raioDentro);
                else
                    caminho.addRect(dentro);
            }
            p.drawPath(caminho);
        });
        // Any ^FD in this field is then ignored by concluirCampo.
        m_temDados = false; // a box needs no data
    }

    // A circle or an ellipse w x h from the field origin, its line t dots
    // thick (filled when the line reaches the middle); white erases.
    void elipse(int w, int h, int espessura, bool branca)
    {
        const QSizeF tamanho(w, h);
        const QTransform tr = transformacao(tamanho, QPointF(0, h), 'N');
        const bool rev = reversa();
        adicionar(tr, tamanho, [w, h, espessura, branca, rev](QPainter &p) {
            if (branca && !rev)
                p.setBrush(Qt::white);
            QPainterPath caminho;
            caminho.setFillRule(Qt::OddEvenFill);
            caminho.addEllipse(QRectF(0, 0, w, h));
            // As with boxes, a line reaching half of a side fills the whole ellipse.
            if (2 * espessura < w && 2 * espessura < h)
                caminho.addEllipse(QRectF(espessura, espessura, w - 2 * espessura, h - 2 * espessura));
            p.drawPath(caminho);
        });
        m_temDados = false; // a shape needs no data
    }

    // ---- graphics
    void baixarGrafico(const QByteArray &parametros)
    {
        // ~DGd:o.x,t,w,data
        const QList<QByteArray> ps = separarParametros(parametros);
        // Needs the name, the total bytes and the bytes per row.
        if (ps.size() < 3) {
            aviso(QStringLiteral("~DG incompleto: gráfico ignorado."));
            return;
        }
        const QString nome = nomeGrafico(ps[0]);
        bool okT = false, okW = false;
        const qint64 total = ps[1].trimmed().toLongLong(&okT);
        const int porLinha = ps[2].trimmed().toInt(&okW);
        if (!okT || !okW || porLinha <= 0 || total < porLinha) {
            aviso(QStringLiteral("~DG %1 com tamanho inválido: gráfico ignorado.").arg(nome));
            return;
        }
        // The remainder is dropped. Example: total 8000 at 20 bytes a row gives 400 rows of 160
        // dots.
        const qint64 linhas = total / porLinha;
        // The width, height and area in dots are checked against the limits before any decoding.
        if (qint64(porLinha) * 8 > m_lim.ladoMaximo || linhas > m_lim.ladoMaximo ||
            qint64(porLinha) * 8 * linhas > m_lim.areaMaxima) {
            aviso(QStringLiteral("~DG %1 maior que %2 pontos por lado: gráfico ignorado.").arg(nome).arg(m_lim.ladoMaximo));
            return;
        }
        auto existente = m_r.m_graficos.find(nome);
        // Replacing a graphic of the same name first frees its old bytes from the budget.
        const qint64 jaUsado = existente != m_r.m_graficos.end() ? existente->second.bits.size() : 0;
        if (m_r.m_bytesGraficos - jaUsado + porLinha * linhas > m_lim.bytesGraficosMaximos) {
            aviso(QStringLiteral("Memória de gráficos cheia: %1 ignorado.").arg(nome));
            return;
        }
        // The data: everything after the third comma.
        qsizetype pos = -1;
        // Taken from the raw text rather than the split list, because ',' is also a compression
        // code inside the data.
        for (int v = 0; v < 3; ++v) {
            pos = parametros.indexOf(',', pos + 1);
            if (pos < 0)
                break;
        }
        const QByteArray dados = pos >= 0 ? parametros.mid(pos + 1) : QByteArray();
        RenderizadorZpl::GraficoMemoria g;
        g.bytesPorLinha = porLinha;
        g.linhas = int(linhas);
        g.bits = decodificarHexGrafico(dados, porLinha, int(linhas));
        // The budget changes by the difference, so a replacement is not counted twice.
        m_r.m_bytesGraficos += g.bits.size() - jaUsado;
        m_r.m_graficos[nome] = std::move(g);
    }

    // A graphic's dots are set straight into the label (a dot of the
    // graphic is mx x my dots; reverse fields flip the dots below), so a
    // graphic costs no image of its own, however often it is recalled.
    void desenharGrafico(const QByteArray &bits, int bytesPorLinha, int linhas, int mx, int my)
    {
        // A graphic draws at its own command, so any ^FD is then ignored.
        m_temDados = false;
        const qint64 pontosFonte = qint64(bytesPorLinha) * 8 * linhas;
        // Per label, the graphic dots before magnification are capped at four times the area
        // limit.
        if (m_pontosGraficos + pontosFonte > 4 * m_lim.areaMaxima) {
            aviso(QStringLiteral("Gráficos demais na etiqueta: os demais não foram desenhados."));
            return;
        }
        m_pontosGraficos += pontosFonte;
        const QSizeF tamanho(bytesPorLinha * 8.0 * mx, linhas * qreal(my));
        const QTransform tr = transformacao(tamanho, QPointF(0, tamanho.height()), 'N');
        // Graphics are drawn axis-aligned from this whole-dot corner, so orientation never applies
        // to them.
        const QPoint canto = tr.map(QPointF(0, 0)).toPoint();
        const bool rev = reversa();
        // Past the field limit, the empty painter only triggers adicionar's warning.
        if (m_campos >= m_lim.camposMaximos) {
            adicionar(tr, tamanho, [](QPainter &) {}); // reports the limit
            return;
        }
        ++m_campos;
        Desenho d;
        // Exact bounds, with no extra margin.
        d.limites = QRectF(canto, tamanho);
        d.pontos = [bits, bytesPorLinha, linhas, mx, my, canto, rev](QImage &img) {
            const int larguraFonte = bytesPorLinha * 8;
            const uchar *b = reinterpret_cast<const uchar *>(bits.constData());
            for (int y = 0; y < linhas; ++y) {
                const int y0 = canto.y() + y * my;
                if (y0 >= img.height())
                    break;
                if (y0 + my <= 0)
                    continue;
                for (int x = 0; x < larguraFonte; ++x) {
                    // Most significant bit first: dot 0 is bit 0x80 of the row's first byte.
                    if (!(b[qsizetype(y) * bytesPorLinha + (x >> 3)] & (0x80 >> (x & 7))))
                        continue;
                    const int x0 = canto.x() + x * mx;
                    // Dots beyond the right edge end the row; rows below the bottom end the
                    // graphic.
                    if (x0 >= img.width())
                        break;
                    for (int yy = std::max(0, y0); yy < std::min(img.height(), y0 + my); ++yy) {
                        QRgb *linha = reinterpret_cast<QRgb *>(img.scanLine(yy));
                        // A reverse field flips each covered pixel by its grey level; otherwise
                        // the pixel turns black. Unset bits never change the label.
                        for (int xx = std::max(0, x0); xx < std::min(img.width(), x0 + mx); ++xx)
                            linha[xx] = rev ? (qGray(linha[xx]) < 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) : qRgb(0, 0, 0);
                    }
                }
            }
        };
        m_desenhos.push_back(std::move(d));
    }

    void recuperarGrafico(const QByteArray &nomeBruto, int mx, int my)
    {
        const QString nome = nomeGrafico(nomeBruto);
        // Looked up by the raw name, so a name without a device can match any device; nome only
        // labels the warning.
        const RenderizadorZpl::GraficoMemoria *g = m_r.buscarGrafico(QString::fromLatin1(nomeBruto));
        if (!g) {
            aviso(QStringLiteral("Gráfico %1 não está na memória da impressora (envie-o com \"Carregar GRF\").").arg(nome));
            return;
        }
        desenharGrafico(g->bits, g->bytesPorLinha, g->linhas, mx, my);
    }

    void campoGrafico(const QByteArray &parametros)
    {
        // ^GFa,b,c,d,data
        const QList<QByteArray> ps = separarParametros(parametros);
        // Only format A (ASCII) is drawn; B and C give a warning.
        const char formato = letra(ps, 0, 'A', "ABC");
        bool okC = false, okD = false;
        const qint64 total = param(ps, 2).toLongLong(&okC);
        const int porLinha = param(ps, 3).toInt(&okD);
        if (formato != 'A') {
            aviso(QStringLiteral("^GF em formato %1 não suportado: só hexadecimal (A).").arg(QLatin1Char(formato)));
            return;
        }
        // Checks the width and height against ladoMaximo before any decoding.
        if (!okC || !okD || porLinha <= 0 || total < porLinha || qint64(porLinha) * 8 > m_lim.ladoMaximo ||
            total / porLinha > m_lim.ladoMaximo) {
            aviso(QStringLiteral("^GF com tamanho inválido: ignorado."));
            return;
        }
        qsizetype pos = -1;
        // The data starts after the fourth comma, taken raw as in baixarGrafico.
        for (int v = 0; v < 4; ++v) {
            pos = parametros.indexOf(',', pos + 1);
            if (pos < 0)
                break;
        }
        const QByteArray dados = pos >= 0 ? parametros.mid(pos + 1) : QByteArray();
        const int linhas = int(total / porLinha);
        // This budget covers every ^GF in the input and is not reset by ^XA.
        if (m_bytesCamposGraficos + qint64(porLinha) * linhas > m_lim.bytesGraficosMaximos) {
            aviso(QStringLiteral("^GF além de %1 bytes de gráficos: ignorado.").arg(m_lim.bytesGraficosMaximos));
            return;
        }
        m_bytesCamposGraficos += qint64(porLinha) * linhas;
        // The ":Z64:" and ":B64:" prefixes select base 64; anything else is compressed hex.
        if (dados.startsWith(":Z64:") || dados.startsWith(":B64:")) {
            QString erro;
            const QByteArray bits = decodificarBase64Grafico(dados, porLinha, linhas, &erro);
            if (!erro.isEmpty()) {
                aviso(QStringLiteral("^GF com dados %1 inválidos (%2): ignorado.").arg(QString::fromLatin1(dados.left(5)), erro));
                return;
            }
            desenharGrafico(bits, porLinha, linhas, 1, 1);
            return;
        }
        desenharGrafico(decodificarHexGrafico(dados, porLinha, linhas), porLinha, linhas, 1, 1);
    }

    // ---- barcodes
    void codigoBarras(const QByteArray &dadosBrutos)
    {
        const QList<QByteArray> &ps = m_paramsCodigo;
        const QByteArray tipo = m_tipoCodigo;
        if (tipo == "BQ") {
            qrCode(dadosBrutos);
            return;
        }
        if (tipo == "BX") {
            dataMatrix(dadosBrutos);
            return;
        }
        // Parameter 0 is the orientation in every linear barcode command.
        char orient = letra(ps, 0, m_orientacaoPadrao, "NRIB");
        int altura = m_alturaCodigo;
        bool linhaInterpretacao = true;
        bool interpretacaoAcima = false;
        bool razaoLarga = false; // two widths (narrow and wide) set by ^BY's ratio
        int simbologia = 0;
        int opcao2 = 0;
        QByteArray dados = dadosBrutos;
        ModulosCodigo code128;
        if (tipo == "BC") {
            altura = inteiro(ps, 1, m_alturaCodigo, 1, 32000);
            linhaInterpretacao = simNao(ps, 2, true);
            interpretacaoAcima = simNao(ps, 3, false);
            // The mode is ^BC's sixth parameter, N when absent.
            const char modo = letra(ps, 5, 'N', "NUAD");
            SimbolosCode128 simbolos;
            if (modo == 'A') {
                simbolos = code128Automatico(dadosBrutos, false);
            } else if (modo == 'D') {
                // UCC/EAN: FNC1 first; parentheses and blanks are for the eye only.
                QByteArray d = dadosBrutos;
                d.replace('(', QByteArray()).replace(')', QByteArray()).replace(' ', QByteArray());
                // The text line keeps the data as written, parentheses included.
                simbolos = code128Automatico(d, true);
                simbolos.texto = QString::fromLatin1(dadosBrutos);
            } else if (modo == 'U') {
                // UCC case: 19 digits (cut or padded with zeros in front) and a
                // modulo 10 check digit, in subset C after FNC1.
                QByteArray digitos;
                for (const char c : dadosBrutos)
                    if (ehDigito(c))
                        digitos += c;
                // Example: "123" becomes sixteen zeros followed by 123; longer data keeps its
                // first 19 digits.
                digitos = digitos.left(19);
                while (digitos.size() < 19)
                    digitos.prepend('0');
                int soma = 0;
                // Weights alternate 3 and 1 starting from the rightmost digit; the check brings
                // the sum to a multiple of 10.
                for (int k = 0; k < 19; ++k)
                    soma += (digitos[18 - k] - '0') * (k % 2 == 0 ? 3 : 1);
                digitos += char('0' + (10 - soma % 10) % 10);
                // ">;>8" starts in subset C and adds FNC1, then the 20 digits go in as ten pairs.
                simbolos = code128SemModo(">;>8" + digitos);
            } else {
                simbolos = code128SemModo(dadosBrutos);
            }
            if (simbolos.ignorados > 0)
                aviso(QStringLiteral("Código de barras ^BC com dados \"%1\": %2 caractere(s) fora do subconjunto não codificado(s).")
                          .arg(QString::fromLatin1(dadosBrutos.left(40)))
                          .arg(simbolos.ignorados));
            code128 = modulosCode128(simbolos);
        } else if (tipo == "B3") {
            // Parameter 1 (Y/N) is passed as the encoder's option 2.
            opcao2 = simNao(ps, 1, false) ? 1 : 0;
            altura = inteiro(ps, 2, m_alturaCodigo, 1, 32000);
            linhaInterpretacao = simNao(ps, 3, true);
            interpretacaoAcima = simNao(ps, 4, false);
            simbologia = BARCODE_CODE39;
            razaoLarga = true;
        } else if (tipo == "BE") {
            altura = inteiro(ps, 1, m_alturaCodigo, 1, 32000);
            linhaInterpretacao = simNao(ps, 2, true);
            interpretacaoAcima = simNao(ps, 3, false);
            simbologia = BARCODE_EANX;
            // Twelve digits: shorter data is padded with leading zeros; the
            // check digit is always computed.
            QByteArray digitos = dadosBrutos.trimmed();
            // Example: "123" gives "000000000123"; longer data keeps its first 12 characters.
            if (digitos.size() > 12)
                digitos.truncate(12);
            while (digitos.size() < 12)
                digitos.prepend('0');
            dados = digitos;
        } else if (tipo == "B2") {
            altura = inteiro(ps, 1, m_alturaCodigo, 1, 32000);
            linhaInterpretacao = simNao(ps, 2, true);
            interpretacaoAcima = simNao(ps, 3, false);
            opcao2 = simNao(ps, 4, false) ? 1 : 0;
            simbologia = BARCODE_C25INTER;
            razaoLarga = true;
        }
        // Code 128 uses its own modules; the other types go to zint with opcao2.
        const ModulosCodigo m = tipo == "BC" ? code128 : codificar(simbologia, dados, 0, opcao2);
        if (!m.erro.isEmpty() || m.linhas < 1) {
            aviso(QStringLiteral("Código de barras ^%1 com dados \"%2\" recusado: %3")
                      .arg(QString::fromLatin1(tipo), QString::fromLatin1(dadosBrutos.left(40)), m.erro));
            return;
        }
        // Bars as runs of modules; in two-width codes a run of one module is
        // narrow and a longer one wide.
        struct Barra {
            qreal x, largura;
        };
        std::vector<Barra> barras;
        const int w = m_larguraModulo;
        // Rounded, but at least one dot wider than narrow. Example: w = 2 and ratio 2.2 give 4; w
        // = 1 and ratio 2 give 2.
        const qreal larga = std::max<qreal>(w + 1, std::round(w * m_razao));
        qreal x = 0;
        int c = 0;
        // Each run of equal modules becomes one bar or space.
        while (c < m.colunas) {
            const bool escuro = m.modulo(0, c);
            int n = 1;
            while (c + n < m.colunas && m.modulo(0, c + n) == escuro)
                ++n;
            // Example: a run of 3 modules with w = 2 gives a 6-dot bar in Code 128, and a wide bar
            // in Code 39.
            const qreal lw = razaoLarga ? (n > 1 ? larga : w) : qreal(n * w);
            if (escuro)
                barras.push_back({x, lw});
            x += lw;
            c += n;
        }
        const qreal larguraTotal = x;
        const bool comTexto = linhaInterpretacao && m_temGui && !m.texto.isEmpty();
        // Sized from the module width and never below 10 dots: w = 2 gives a 20 x 20 font.
        const FonteZpl fz = resolverFonte('0', std::max(10, 9 * w + 2), std::max(10, 9 * w + 2), m_lim.alturaFonteMaxima);
        // Includes 2 dots between the bars and the text.
        const qreal alturaTexto = comTexto ? fz.altura + 2 : 0;
        const qreal topoBarras = interpretacaoAcima ? alturaTexto : 0;
        const QSizeF tamanho(larguraTotal, altura + alturaTexto);
        // The ^FT anchor is the bottom of the bars, not of the text.
        const QTransform tr = transformacao(tamanho, QPointF(0, topoBarras + altura), orient);
        FonteDesenho fd;
        if (comTexto)
            fd = fonteDesenho(fz);
        const QString textoLinha = m.texto;
        const qreal alt = altura;
        adicionar(tr, tamanho, [barras, alt, topoBarras, comTexto, fd, textoLinha, interpretacaoAcima, larguraTotal](QPainter &p) {
            for (const Barra &b : barras)
                p.drawRect(QRectF(b.x, topoBarras, b.largura, alt));
            if (comTexto) {
                p.setFont(fd.fonte);
                p.setPen(p.brush().color());
                const QFontMetricsF fm(fd.fonte);
                const qreal lw = fm.horizontalAdvance(textoLinha) * fd.escalaX;
                // Text above has its baseline one ascent below the top; text below starts 2 dots
                // under the bars.
                const qreal y = interpretacaoAcima ? fd.ascendente : topoBarras + alt + 2 + fd.ascendente;
                QTransform t = p.transform();
                // Centered on the full bar width.
                t.translate((larguraTotal - lw) / 2, y);
                t.scale(fd.escalaX, 1);
                p.setTransform(t);
                p.drawText(QPointF(0, 0), textoLinha);
            }
        });
    }

    // ^BXo,h,s,c,r,f,g,a: Data Matrix. h is a module's side in dots (by
    // default the ^BY height divided among the rows), c x r a symbol size
    // (chosen by the data when absent), g the escape character of the field
    // data ("_d065" is the byte 65, "__" the character itself), a = 2 allows
    // rectangular symbols. Drawn in ECC 200, the quality printers draw.
    void dataMatrix(const QByteArray &bruto)
    {
        const QList<QByteArray> &ps = m_paramsCodigo;
        const char orient = letra(ps, 0, m_orientacaoPadrao, "NRIB");
        const int alturaModulo = inteiro(ps, 1, 0, 0, 4000);
        const int qualidade = inteiro(ps, 2, 0, 0, 200);
        const int colunas = inteiro(ps, 3, 0, 0, 144);
        const int linhas = inteiro(ps, 4, 0, 0, 144);
        const QByteArray escape = param(ps, 6);
        // '~' when the parameter is absent.
        const char caractereEscape = escape.isEmpty() ? '~' : escape[0];
        // Only a = 2 allows rectangles; any other value passes DM_SQUARE.
        const bool retangular = inteiro(ps, 7, 1, 1, 2) == 2;
        if (qualidade != 200)
            aviso(QStringLiteral("^BX com qualidade %1: desenhado em ECC 200.").arg(qualidade));
        QByteArray dados;
        for (qsizetype i = 0; i < bruto.size(); ++i) {
            const char c = bruto[i];
            // Example: "~~" gives '~' and "~d065" the byte 65; a value above 255, or fewer than
            // three digits, stays literal.
            if (c == caractereEscape && i + 1 < bruto.size()) {
                if (bruto[i + 1] == caractereEscape) {
                    dados += c;
                    ++i;
                    continue;
                }
                if (std::tolower(uchar(bruto[i + 1])) == 'd' && i + 4 < bruto.size() && ehDigito(bruto[i + 2]) &&
                    ehDigito(bruto[i + 3]) && ehDigito(bruto[i + 4])) {
                    const int v = (bruto[i + 2] - '0') * 100 + (bruto[i + 3] - '0') * 10 + (bruto[i + 4] - '0');
                    if (v <= 255) {
                        dados += char(v);
                        i += 4;
                        continue;
                    }
                }
            }
            dados += c;
        }
        // The size asked for (columns x rows), when it is one of ECC 200's.
        int tamanho = 0;
        if (colunas > 0 || linhas > 0) {
            static const int quadrados[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40,
                                            44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
            static const int retangulos[][2] = {{18, 8}, {32, 8}, {26, 12}, {36, 12}, {36, 16}, {48, 16}}; // columns, rows
            // If only one dimension is given the other copies it, so only a square can match.
            const int c = colunas > 0 ? colunas : linhas;
            const int r = linhas > 0 ? linhas : colunas;
            // A square's position plus 1, or 25 to 30 for the rectangles, becomes the encoder's
            // option 2.
            for (int k = 0; k < 24; ++k)
                if (c == r && quadrados[k] == c)
                    tamanho = k + 1;
            for (int k = 0; k < 6; ++k)
                if (retangulos[k][0] == c && retangulos[k][1] == r)
                    tamanho = 25 + k;
            if (tamanho == 0)
                aviso(QStringLiteral("^BX com %1 colunas e %2 linhas: tamanho escolhido pelos dados.").arg(c).arg(r));
        }
        ModulosCodigo m = codificar(BARCODE_DATAMATRIX, dados, 0, tamanho, retangular ? 0 : DM_SQUARE);
        // When the requested size cannot hold the data, the symbol is encoded again at the size
        // the data picks.
        if ((!m.erro.isEmpty() || m.linhas < 1) && tamanho > 0) {
            aviso(QStringLiteral("^BX: os dados não cabem em %1 x %2: tamanho escolhido pelos dados.").arg(colunas).arg(linhas));
            m = codificar(BARCODE_DATAMATRIX, dados, 0, 0, retangular ? 0 : DM_SQUARE);
        }
        if (!m.erro.isEmpty() || m.linhas < 1) {
            aviso(QStringLiteral("Data Matrix com dados \"%1\" recusado: %2").arg(QString::fromLatin1(bruto.left(40)), m.erro));
            return;
        }
        // The side is h, or the ^BY height divided by the rows and rounded, at least 1. Example:
        // height 10 with 12 rows gives round(0.83) = 1.
        const int lado = alturaModulo > 0 ? alturaModulo : std::max(1, int(std::lround(double(m_alturaCodigo) / m.linhas)));
        std::vector<QRect> modulos;
        for (int l = 0; l < m.linhas; ++l)
            for (int c = 0; c < m.colunas; ++c)
                if (m.modulo(l, c))
                    modulos.emplace_back(c * lado, l * lado, lado, lado);
        const QSizeF tamanhoCampo(m.colunas * lado, m.linhas * lado);
        const QTransform tr = transformacao(tamanhoCampo, QPointF(0, tamanhoCampo.height()), orient);
        adicionar(tr, tamanhoCampo, [modulos](QPainter &p) {
            for (const QRect &r : modulos)
                p.drawRect(r);
        });
    }

    void qrCode(const QByteArray &bruto)
    {
        const QList<QByteArray> &ps = m_paramsCodigo;
        const int dpi = m_r.m_dpi;
        // The default magnification by dpi: 203 gives 3, and 600 gives 6.
        const int ampliacaoPadrao = dpi <= 150 ? 1 : dpi <= 200 ? 2 : dpi <= 300 ? 3 : 6;
        const int ampliacao = inteiro(ps, 2, ampliacaoPadrao, 1, 10);
        // Parameter 3 is the correction level, Q when absent; the field data may override it.
        char correcao = letra(ps, 3, 'Q', "HQML");
        // Field data: correction level, input mode, comma, data ("QA,text").
        QByteArray dados = bruto;
        // The form "QA,text": a level, A or M, then a comma. In manual mode the mode character is
        // dropped too, five characters for 'B' and one for N, A or K.
        if (dados.size() >= 3 && std::strchr("HQML", std::toupper(uchar(dados[0]))) && dados[2] == ',' &&
            std::strchr("AM", std::toupper(uchar(dados[1])))) {
            correcao = char(std::toupper(uchar(dados[0])));
            const bool manual = std::toupper(uchar(dados[1])) == 'M';
            dados = dados.mid(3);
            if (manual && !dados.isEmpty()) {
                const char modo = char(std::toupper(uchar(dados[0])));
                if (modo == 'B' && dados.size() >= 5)
                    dados = dados.mid(5);
                else if (std::strchr("NAK", modo))
                    dados = dados.mid(1);
            }
        } else if (dados.size() >= 2 && std::strchr("HQML", std::toupper(uchar(dados[0]))) && dados[1] == ',') {
            // The short form "Q,text" gives only the level.
            correcao = char(std::toupper(uchar(dados[0])));
            dados = dados.mid(2);
        }
        // L, M, Q and H become 1 to 4 for the encoder's option 1.
        const int nivel = correcao == 'L' ? 1 : correcao == 'M' ? 2 : correcao == 'Q' ? 3 : 4;
        const ModulosCodigo m = codificar(BARCODE_QRCODE, dados, nivel, 0);
        if (!m.erro.isEmpty() || m.linhas < 1) {
            aviso(QStringLiteral("QR Code com dados \"%1\" recusado: %2").arg(QString::fromLatin1(bruto.left(40)), m.erro));
            return;
        }
        // From ^FO the printer starts the symbol 10 dots below the origin.
        const int margem = m_tipografico ? 0 : kMargemQrCode;
        std::vector<QRect> modulos;
        for (int l = 0; l < m.linhas; ++l)
            for (int c = 0; c < m.colunas; ++c)
                if (m.modulo(l, c))
                    modulos.emplace_back(c * ampliacao, margem + l * ampliacao, ampliacao, ampliacao);
        // The height includes the margin, so ^FT anchors the symbol's bottom-left corner.
        const QSizeF tamanho(m.colunas * ampliacao, margem + m.linhas * ampliacao);
        // Always drawn unrotated: no orientation parameter is read.
        const QTransform tr = transformacao(tamanho, QPointF(0, tamanho.height()), 'N');
        adicionar(tr, tamanho, [modulos](QPainter &p) {
            for (const QRect &r : modulos)
                p.drawRect(r);
        });
    }

    RenderizadorZpl &m_r;
    ResultadoRenderizacaoZpl &m_res;
    const LimitesRenderizacaoZpl &m_lim;
    bool m_temGui = false;
    // Occurrences per unknown code, reported at the end of the run.
    QHash<QString, int> m_desconhecidos;
    // Codes in the order first seen, so the report follows the input.
    QStringList m_ordemDesconhecidos;

    // format
    bool m_emFormato = false;
    // The open format's fields, painted in order, so later fields cover earlier ones.
    std::vector<Desenho> m_desenhos;
    int m_larguraEtiqueta = 0;
    int m_comprimentoEtiqueta = 0;
    // ^LH's home, added to every later ^FO and ^FT.
    qreal m_casaX = 0, m_casaY = 0;
    bool m_invertida = false;
    bool m_reversaGeral = false;
    char m_orientacaoPadrao = 'N';
    FonteZpl m_fontePadrao;
    int m_larguraModulo = 2;
    double m_razao = 3.0;
    int m_alturaCodigo = 10;
    // Fields queued on this label, counted against camposMaximos.
    int m_campos = 0;
    bool m_avisoCampos = false;
    qint64 m_pontosGraficos = 0;      // graphic dots drawn on this label
    qint64 m_bytesCamposGraficos = 0; // ^GF data decoded in this input

    // field
    qreal m_origemX = 0, m_origemY = 0;
    bool m_tipografico = false;
    // Meaningful only while m_temFonteCampo is set.
    FonteZpl m_fonteCampo;
    bool m_temFonteCampo = false;
    char m_orientacaoFonte = 'N';
    bool m_bloco = false;
    int m_blocoLargura = 0;
    int m_blocoLinhas = 1;
    int m_blocoEspaco = 0;
    char m_blocoJustificacao = 'L';
    int m_blocoRecuo = 0;
    bool m_reversa = false;
    bool m_hex = false;
    char m_indicadorHex = '_';
    // Empty means the field's data is text.
    QByteArray m_tipoCodigo;
    QList<QByteArray> m_paramsCodigo;
    QByteArray m_dados;
    bool m_temDados = false;
};

// A dpi of 0 or less gives 203; any other value is clamped to 72-1200, so 2400 gives 1200.
RenderizadorZpl::RenderizadorZpl(int dpi, LimitesRenderizacaoZpl limites)
    : m_dpi(dpi > 0 ? std::clamp(dpi, 72, 1200) : 203), m_limites(limites)
{
}

ResultadoRenderizacaoZpl RenderizadorZpl::Renderizar(const QByteArray &zpl)
{
    ResultadoRenderizacaoZpl r;
    // A fresh run on each call: format and field state never carry over, while ^CI and the
    // graphics held here do.
    ExecucaoZpl(*this, r).executar(zpl);
    return r;
}

const RenderizadorZpl::GraficoMemoria *RenderizadorZpl::buscarGrafico(const QString &nomeBruto) const
{
    bool comDispositivo = false;
    // The same naming as when storing; comDispositivo decides whether the lookup may search across
    // devices.
    const QString nome = nomeGrafico(nomeBruto.toLatin1(), &comDispositivo);
    if (auto it = m_graficos.find(nome); it != m_graficos.end())
        return &it->second;
    if (!comDispositivo) {
        // No device named: any device holding the name.
        const QString semDispositivo = nome.mid(2);
        // Returns the first graphic found whose name part matches.
        for (const auto &[n, g] : m_graficos)
            if (n.mid(2) == semDispositivo)
                return &g;
    }
    return nullptr;
}

QStringList RenderizadorZpl::Graficos() const
{
    QStringList l;
    for (const auto &[n, g] : m_graficos)
        l << n;
    return l;
}

QImage RenderizadorZpl::Grafico(const QString &nome) const
{
    const GraficoMemoria *g = buscarGrafico(nome);
    if (!g)
        return QImage();
    // One-bit image with 0 white and 1 black; rows are copied byte for byte, in the same
    // most-significant-first bit order as the stored data.
    QImage img(g->bytesPorLinha * 8, g->linhas, QImage::Format_Mono);
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < g->linhas; ++y)
        std::copy_n(g->bits.constData() + qsizetype(y) * g->bytesPorLinha, g->bytesPorLinha,
                    reinterpret_cast<char *>(img.scanLine(y)));
    return img;
}

void RenderizadorZpl::LimparGraficos()
{
    m_graficos.clear();
    // The byte budget is released along with the graphics.
    m_bytesGraficos = 0;
}

ResultadoRenderizacaoZpl RenderizarEtiquetaZpl(const QByteArray &zpl, int dpi)
{
    // A new renderer, so no graphics downloaded in earlier calls are available.
    RenderizadorZpl r(dpi);
    return r.Renderizar(zpl);
}

QImage MiniaturaEtiquetaZpl(const QByteArray &zpl, int largura, int altura, int dpi, QStringList *avisos)
{
    const ResultadoRenderizacaoZpl r = RenderizarEtiquetaZpl(zpl, dpi);
    if (avisos)
        *avisos = r.avisos;
    // Only the first label, scaled to fit largura x altura with its aspect ratio kept.
    if (r.etiquetas.empty() || largura <= 0 || altura <= 0)
        return QImage();
    // Converted from one bit to RGB32 so smooth scaling can blend dots into greys.
    const QImage img = r.etiquetas.front().imagem.convertToFormat(QImage::Format_RGB32);
    return img.scaled(largura, altura, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace rastro
