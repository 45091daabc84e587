/*
 * Keeps the two fixed lists of printer port names, converts between a port and its list position,
 * and reads and writes the one-line port file. TF_PortaImpressao7 ties that file to a text value:
 * FormShow loads the file into the text and B_OKClick writes it back. Every file failure goes
 * through falhaArquivo, which raises Erro with the action, the native path and the QFile's error
 * text.
 */
#include "porta_impressao.h"

#include "db/erro.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace rastro {

namespace {

// Reading skips the first seven characters and trims, which also drops this prefix's trailing
// blank.
const QString kPrefixoPorta = QStringLiteral("[PORTA] ");

// Never returns, so callers rely on the throw to leave the function.
[[noreturn]] void falhaArquivo(const char *acao, const QFile &f)
{
    throw Erro(QStringLiteral("Erro de E/S ao %1 \"%2\": %3")
                   .arg(QString::fromLatin1(acao), QDir::toNativeSeparators(f.fileName()), f.errorString()));
}

} // namespace

QStringList PortasImpressora()
{
    return {QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
            QStringLiteral("LPT3"), QStringLiteral("COM1"),  QStringLiteral("COM2"), QStringLiteral("COM3")};
}

int IndicePortaImpressora(const QString &porta)
{
    // Exact, case-sensitive match: "lpt1" gives -1.
    return int(PortasImpressora().indexOf(porta));
}

QString PortaImpressoraSelecionada(int indice)
{
    const QStringList portas = PortasImpressora();
    // Any index outside the list, including -1 for no selection, gives an empty string rather than
    // an error.
    if (indice < 0 || indice >= portas.size())
        return QString();
    return portas.at(indice);
}

QStringList PortasImpressaoGrf()
{
    return {QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
            QStringLiteral("LPT3"), QStringLiteral("LPT4"),  QStringLiteral("COM1"), QStringLiteral("COM2"),
            QStringLiteral("COM3"), QStringLiteral("COM4")};
}

QString ArquivoPortaImpressao()
{
    return QDir::current().filePath(QStringLiteral("PORT.INI"));
}

std::optional<QString> LerPortaImpressao(const QString &arquivo)
{
    QFile f(arquivo);
    // A missing file is not an error: nullopt lets FormShow keep the current text.
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        falhaArquivo("ler", f);
    const QByteArray bytes = f.readAll();
    // Checked after readAll so that a failed read raises instead of yielding a truncated port.
    if (f.error() != QFileDevice::NoError)
        falhaArquivo("ler", f);
    f.close();
    // The first line ends at CR, LF or CR LF.
    qsizetype fim = bytes.size();
    // With no line end the whole content is the line. Example: "[PORTA] LPT1\r\n" gives fim = 12.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
            fim = i;
            break;
        }
    QStringDecoder decodificador(QStringConverter::System);
    const QString linha = decodificador.decode(bytes.left(fim));
    // Example: "[PORTA] LPT1" gives "LPT1".
    return linha.mid(7).trimmed();
}

void GravarPortaImpressao(const QString &arquivo, const QString &porta)
{
    QFile f(arquivo);
    // The old file is removed first so that the NewOnly open below does not fail because the file
    // exists.
    if (f.exists() && !f.remove())
        falhaArquivo("apagar", f);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        falhaArquivo("criar", f);
    QStringEncoder codificador(QStringConverter::System);
    const QByteArray bytes = codificador.encode(kPrefixoPorta + porta);
    const bool escrito = f.write(bytes) == bytes.size();
    // Captured before close, which may replace the error state.
    const QString motivoEscrita = f.errorString();
    f.close();
    if (!escrito)
        throw Erro(QStringLiteral("Erro de E/S ao gravar \"%1\": %2")
                       .arg(QDir::toNativeSeparators(arquivo), motivoEscrita));
    // Reached only when the write succeeded; a failure while flushing at close still raises.
    if (f.error() != QFileDevice::NoError)
        falhaArquivo("fechar", f);
}

TF_PortaImpressao7::TF_PortaImpressao7(QString arquivo) : m_arquivo(std::move(arquivo)) {}

void TF_PortaImpressao7::FormShow()
{
    // Otherwise texto keeps whatever it held.
    if (const std::optional<QString> porta = LerPortaImpressao(m_arquivo))
        texto = *porta;
}

void TF_PortaImpressao7::B_OKClick(const std::function<void(const QString &)> &mostrarErro)
{
    // The message is shown before the throw, because the throw ends the OK path.
    if (texto.trimmed().isEmpty()) {
        mostrarErro(QString::fromUtf8(kMensagemPortaNaoSelecionada));
        throw AbortoSilencioso();
    }
    // texto is written untrimmed; reading trims it back.
    GravarPortaImpressao(m_arquivo, texto);
}

} // namespace rastro
