/*
 * Converts a serial port's settings to and from INI key/value text, and reads or rewrites one
 * section of an INI file. lerLinhas splits the file into lines, and each line keeps its raw bytes
 * next to its decoded text. LerSecaoIni collects the pairs of the first section whose name
 * matches, and ConfiguracaoPortaDeChaves maps them onto a ConfiguracaoPortaSerial. For writing,
 * ChavesConfiguracaoPorta builds the pairs, and GravarSecaoIni edits the line list and saves the
 * whole file through QSaveFile. Section and key names are matched without regard to case
 * throughout.
 */
#include "arquivo_port_ini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace rastro {

namespace {

// Rates in this list are written as plain numbers; any other rate is written as BaudRate=Custom
// with the number in CustomBaudRate. The list is built once, on the first call.
const QList<qint32> &velocidadesNomeadas()
{
    static const QList<qint32> v = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                    19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return v;
}

const char *const FimLinha = "\r\n";

// Anything other than OneStop or OneAndHalfStop is written as "2", TwoStop included.
QString textoBitsParada(QSerialPort::StopBits b)
{
    switch (b) {
    case QSerialPort::OneStop:
        return QStringLiteral("1");
    case QSerialPort::OneAndHalfStop:
        return QStringLiteral("1.5");
    default:
        return QStringLiteral("2");
    }
}

// NoParity, and any value not listed, is written as "None".
QString textoParidade(QSerialPort::Parity p)
{
    switch (p) {
    case QSerialPort::OddParity:
        return QStringLiteral("Odd");
    case QSerialPort::EvenParity:
        return QStringLiteral("Even");
    case QSerialPort::MarkParity:
        return QStringLiteral("Mark");
    case QSerialPort::SpaceParity:
        return QStringLiteral("Space");
    default:
        return QStringLiteral("None");
    }
}

// Any value other than Hardware or Software, Nenhum included, is written as "None".
QString textoFluxo(FluxoPorta f)
{
    switch (f) {
    case FluxoPorta::Hardware:
        return QStringLiteral("Hardware");
    case FluxoPorta::Software:
        return QStringLiteral("Software");
    default:
        return QStringLiteral("None");
    }
}

// Returns the first pair whose key matches, ignoring case, so with duplicate keys the earlier one
// wins. *achou tells a found empty value apart from a missing key, and the pointer must not be
// null.
QString valorChave(const ChavesIni &chaves, const QString &chave, bool *achou)
{
    for (const auto &kv : chaves) {
        if (kv.first.compare(chave, Qt::CaseInsensitive) == 0) {
            *achou = true;
            return kv.second;
        }
    }
    *achou = false;
    return {};
}

// A header is a trimmed line that starts with '[' and ends with ']'. The name inside is trimmed
// too, so "  [ ComPort ]  " gives "ComPort" and "[]" gives an empty name.
bool ehSecao(const QString &linha, QString *nome)
{
    const QString t = linha.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *nome = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Empty for a line with no '=', or with '=' as its first character, and for a line starting with
// ';' after trimming. Otherwise it is the trimmed text before the first '='. For example, " Port
// =COM1" gives "Port" and "; Port=COM1" gives nothing.
QString chaveDaLinha(const QString &linha)
{
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    if (igual <= 0)
        return {};
    const QString t = linha.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return {};
    return linha.left(igual).trimmed();
}

// One line of the file: its bytes as they are on disk, and its text for parsing.
// Lines the writer does not change go back byte for byte, so a section written by
// another program in its own 8-bit code page survives a rewrite.
struct LinhaIni {
    QByteArray bruto;
    QString texto;
};

// Strict UTF-8 is tried first. If the bytes are not valid UTF-8, each byte is taken as its Latin-1
// character, so decoding cannot fail. The raw bytes are kept unchanged either way.
LinhaIni linhaDeBytes(const QByteArray &bruto)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(bruto);
    if (utf8.hasError())
        texto = QString::fromLatin1(bruto);
    return {bruto, texto};
}

// Lines built by this code are stored as UTF-8, the encoding the reader tries first.
LinhaIni linhaDeTexto(const QString &texto) { return {texto.toUtf8(), texto}; }

// A missing file counts as success with no lines, so writing can create it. A file that exists but
// will not open sets *ok to false.
QList<LinhaIni> lerLinhas(const QString &arquivo, bool *ok)
{
    QFile f(arquivo);
    if (!f.exists()) {
        *ok = true;
        return {};
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    *ok = true;
    QByteArray conteudo = f.readAll();
    // CR LF and a lone LF both end a line; a lone CR stays inside the line's bytes.
    conteudo.replace("\r\n", "\n");
    QList<QByteArray> partes = conteudo.split('\n');
    // A final line break leaves an empty last part, and dropping it keeps each rewrite from adding
    // a blank line. For example, "a\r\nb\r\n" gives "a" and "b", not "a", "b" and "".
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    QList<LinhaIni> linhas;
    linhas.reserve(partes.size());
    for (const QByteArray &b : partes)
        linhas.append(linhaDeBytes(b));
    return linhas;
}

} // namespace

// Keys come out in a fixed order: Port, BaudRate, an optional CustomBaudRate, StopBits, DataBits,
// Parity, FlowControl. For example, 9600 gives BaudRate=9600, while 250000 gives BaudRate=Custom
// and CustomBaudRate=250000.
ChavesIni ChavesConfiguracaoPorta(const ConfiguracaoPortaSerial &c)
{
    ChavesIni k;
    k.append({QStringLiteral("Port"), c.porta});
    if (velocidadesNomeadas().contains(c.velocidade)) {
        k.append({QStringLiteral("BaudRate"), QString::number(c.velocidade)});
    } else {
        k.append({QStringLiteral("BaudRate"), QStringLiteral("Custom")});
        k.append({QStringLiteral("CustomBaudRate"), QString::number(c.velocidade)});
    }
    k.append({QStringLiteral("StopBits"), textoBitsParada(c.bitsParada)});
    // The enum's integer is written; for QSerialPort's data-bit values that is the bit count
    // itself (Data8 is 8).
    k.append({QStringLiteral("DataBits"), QString::number(int(c.bitsDados))});
    k.append({QStringLiteral("Parity"), textoParidade(c.paridade)});
    k.append({QStringLiteral("FlowControl"), textoFluxo(c.fluxo)});
    return k;
}

// Each key is applied on its own. algum turns true as soon as a key is present, even when its
// value is not understood, so the result means the section had port keys, not that they were
// valid.
bool ConfiguracaoPortaDeChaves(const ChavesIni &chaves, ConfiguracaoPortaSerial &c)
{
    bool algum = false;
    bool achou = false;

    QString v = valorChave(chaves, QStringLiteral("Port"), &achou);
    if (achou) {
        c.porta = v;
        algum = true;
    }
    v = valorChave(chaves, QStringLiteral("BaudRate"), &achou);
    if (achou) {
        algum = true;
        bool numero = false;
        // With BaudRate=Custom the number comes from CustomBaudRate. If that key is missing, v is
        // empty, toInt fails and the rate stays unchanged. Non-numeric and non-positive rates are
        // ignored too.
        if (v.compare(QStringLiteral("Custom"), Qt::CaseInsensitive) == 0)
            v = valorChave(chaves, QStringLiteral("CustomBaudRate"), &achou);
        const qint32 velocidade = v.toInt(&numero);
        if (numero && velocidade > 0)
            c.velocidade = velocidade;
    }
    v = valorChave(chaves, QStringLiteral("StopBits"), &achou);
    if (achou) {
        algum = true;
        // Exact comparison; any other text keeps the current stop bits.
        if (v == QStringLiteral("1"))
            c.bitsParada = QSerialPort::OneStop;
        else if (v == QStringLiteral("1.5"))
            c.bitsParada = QSerialPort::OneAndHalfStop;
        else if (v == QStringLiteral("2"))
            c.bitsParada = QSerialPort::TwoStop;
    }
    v = valorChave(chaves, QStringLiteral("DataBits"), &achou);
    if (achou) {
        algum = true;
        // toInt gives 0 on failure, and the 5 to 8 check rejects that along with any out-of-range
        // count.
        const int bits = v.toInt();
        if (bits >= 5 && bits <= 8)
            c.bitsDados = QSerialPort::DataBits(bits);
    }
    v = valorChave(chaves, QStringLiteral("Parity"), &achou);
    if (achou) {
        algum = true;
        static const QList<QPair<QString, QSerialPort::Parity>> paridades = {
            {QStringLiteral("None"), QSerialPort::NoParity},   {QStringLiteral("Odd"), QSerialPort::OddParity},
            {QStringLiteral("Even"), QSerialPort::EvenParity}, {QStringLiteral("Mark"), QSerialPort::MarkParity},
            {QStringLiteral("Space"), QSerialPort::SpaceParity}};
        // Entries have distinct names, so at most one entry can match.
        for (const auto &p : paridades)
            if (v.compare(p.first, Qt::CaseInsensitive) == 0)
                c.paridade = p.second;
    }
    v = valorChave(chaves, QStringLiteral("FlowControl"), &achou);
    if (achou) {
        algum = true;
        if (v.compare(QStringLiteral("Hardware"), Qt::CaseInsensitive) == 0)
            c.fluxo = FluxoPorta::Hardware;
        else if (v.compare(QStringLiteral("Software"), Qt::CaseInsensitive) == 0)
            c.fluxo = FluxoPorta::Software;
        else if (v.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0)
            c.fluxo = FluxoPorta::Nenhum;
    }
    return algum;
}

// Reads the whole file, edits its line list in memory and writes everything back. If the read
// fails, the file is left untouched.
bool GravarSecaoIni(const QString &arquivo, const QString &secao, const ChavesIni &chaves,
                    const QStringList &remover)
{
    bool ok = false;
    QList<LinhaIni> linhas = lerLinhas(arquivo, &ok);
    if (!ok)
        return false;

    // Locate the section: its header line and the end of its body.
    qsizetype cabecalho = -1;
    qsizetype fimSecao = linhas.size();
    // The scan takes the first section whose name matches. fimSecao is the next header after it,
    // or the end of the file. Lines before the first header belong to no section.
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString nome;
        if (!ehSecao(linhas[i].texto, &nome))
            continue;
        if (cabecalho >= 0) {
            fimSecao = i;
            break;
        }
        if (nome.compare(secao, Qt::CaseInsensitive) == 0)
            cabecalho = i;
    }

    if (cabecalho < 0) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends in a blank line. Here remover has nothing to remove.
        if (!linhas.isEmpty() && !linhas.last().texto.trimmed().isEmpty())
            linhas.append(linhaDeTexto(QString()));
        linhas.append(linhaDeTexto(QLatin1Char('[') + secao + QLatin1Char(']')));
        for (const auto &kv : chaves)
            linhas.append(linhaDeTexto(kv.first + QLatin1Char('=') + kv.second));
    } else {
        // The section's own copies of these keys go; the new values are
        // written in order right under the header, other keys stay after them.
        QStringList substituir = remover;
        // Every key being written is also removed first, so a key that appeared twice in the
        // section ends with a single copy.
        for (const auto &kv : chaves)
            substituir.append(kv.first);
        // Walking backwards keeps the lower indexes valid while lines are removed, and the loop
        // stops at the header. Only lines whose key matches are removed, so comments and blank
        // lines stay.
        for (qsizetype i = fimSecao - 1; i > cabecalho; --i) {
            if (substituir.contains(chaveDaLinha(linhas[i].texto), Qt::CaseInsensitive))
                linhas.removeAt(i);
        }
        qsizetype pos = cabecalho;
        // pos advances with each insert, so the keys follow the header in the order of chaves.
        for (const auto &kv : chaves)
            linhas.insert(++pos, linhaDeTexto(kv.first + QLatin1Char('=') + kv.second));
    }

    QByteArray saida;
    // Every line, the last included, ends in CR LF. Lines that were not changed keep their
    // original bytes.
    for (const LinhaIni &l : linhas) {
        saida += l.bruto;
        saida += FimLinha;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an early
    // return leaves the old file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(saida) != saida.size())
        return false;
    return f.commit();
}

// ok is not checked, so a file that cannot be read yields no keys, just like a missing one. Each
// value is the trimmed text after the first '='. Keys keep file order, duplicates included.
ChavesIni LerSecaoIni(const QString &arquivo, const QString &secao)
{
    bool ok = false;
    const QList<LinhaIni> linhas = lerLinhas(arquivo, &ok);
    ChavesIni chaves;
    bool dentro = false;
    for (const LinhaIni &linha : linhas) {
        const QString &l = linha.texto;
        QString nome;
        if (ehSecao(l, &nome)) {
            if (dentro)
                break;
            dentro = nome.compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!dentro)
            continue;
        const QString chave = chaveDaLinha(l);
        if (chave.isEmpty())
            continue;
        chaves.append({chave, l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed()});
    }
    return chaves;
}

// False when the section is missing or has none of the port keys; settings whose keys are missing
// keep their values in c.
bool LerConfiguracaoPorta(const QString &arquivo, const QString &secao, ConfiguracaoPortaSerial &c)
{
    return ConfiguracaoPortaDeChaves(LerSecaoIni(arquivo, secao), c);
}

} // namespace rastro
