// Printer targets: a file, a device named through the port settings file,
// a network label printer (the virtual printer tool on a local port) and the
// spooler (a real cupsd started here), with every failure text.
#include "impressora.h"

#include "impressora_virtual_processo.h"
#include "servidor_cups.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// "<missing>" makes a file that was never written fail the comparison with a readable value,
// instead of passing for an empty expected result.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Catches only Erro; any other exception type leaves this function and fails the test.
QString mensagemDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Erro &e) {
        return e.mensagem();
    }
    return QStringLiteral("<no error>");
}

// A port on which nobody listens.
quint16 portaLivre()
{
    // s closes when the function returns, so the returned port has no listener.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The port settings file of one test, through RASTRO_PRINTER_PORTS.
class ArquivoPortas {
public:
    // The file lives in this object's temporary folder. The destructor unsets the variable, so
    // later tests fall back to the default settings.
    explicit ArquivoPortas(const QByteArray &conteudo)
    {
        m_caminho = m_dir.filePath(QStringLiteral("printer-ports.ini"));
        QFile f(m_caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        f.close();
        qputenv("RASTRO_PRINTER_PORTS", m_caminho.toUtf8());
    }
    ~ArquivoPortas() { qunsetenv("RASTRO_PRINTER_PORTS"); }
    QString pasta() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_caminho;
};

// Each send truncates the file first: after "B" the earlier label is gone.
TEST(LabelsAlvoArquivo, WritesUtf8WithCrLfAndEmptiesTheFileEachTime)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("etiqueta.prn"));
    // A label that selects UTF-8 (^CI28) is UTF-8 on every target.
    EnviarImpressora(QStringLiteral("^XA^CI28\n^FDAçúcar^FS\r\n^XZ"), arquivo);
    // Only a final CR LF is added; the inner \n and \r\n stay as they were. ç is C3 A7 and ú is C3
    // BA. The literal is split after \xba so that "ca" is not read as more hex digits.
    EXPECT_EQ(lerArquivo(arquivo), QByteArray("^XA^CI28\n^FDA\xc3\xa7\xc3\xba" "car^FS\r\n^XZ\r\n"));

    EnviarImpressora(QStringLiteral("B"), arquivo);
    EXPECT_EQ(lerArquivo(arquivo), QByteArray("B\r\n"));
}

TEST(LabelsAlvoArquivo, BlankTextSendsNothing)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nada.prn"));
    // Whitespace-only text creates no file at all.
    EnviarImpressora(QStringLiteral(" \r\n\t "), arquivo);
    EXPECT_FALSE(QFile::exists(arquivo));
    // Not even an unusable port is looked at.
    EXPECT_NO_THROW(EnviarImpressora(QString(), QString()));
}

TEST(LabelsConfiguracaoPortas, ReadsPortsWithoutRegardToCaseAndTheTimeOuts)
{
    ArquivoPortas portas("; printers of the slaughter line\n"
                         "[portas]\n"
                         "lpt1 = /dev/usb/lp7\n"
                         "Zebra=tcp://10.0.0.5:9100\n"
                         "[rede]\n"
                         "tempoConexaoMs=1500\n"
                         "tempoEscritaMs=abc\n");
    const auto cfg = ConfiguracaoPortasImpressora::carregar();
    // The ; line is a comment, and each of the two ports is reachable under its upper-case name,
    // as LPT1 from "lpt1".
    ASSERT_EQ(cfg.portas.size(), 2u);
    EXPECT_EQ(cfg.portas.at(QStringLiteral("LPT1")), QStringLiteral("/dev/usb/lp7"));
    EXPECT_EQ(cfg.portas.at(QStringLiteral("ZEBRA")), QStringLiteral("tcp://10.0.0.5:9100"));
    EXPECT_EQ(cfg.tempoConexaoMs, 1500);
    EXPECT_EQ(cfg.tempoEscritaMs, 10000); // an unreadable value keeps the default
}

TEST(LabelsConfiguracaoPortas, DefaultDevicesOfTheChooserNames)
{
    // LPT1 to LPT4 give /dev/usb/lp0 to lp3, and PRN gives the same device as LPT1; COM1 and COM4
    // give ttyS0 and ttyS3. LPT5, COM0, TSPRN and a file name get no default device.
    const std::vector<std::pair<const char *, const char *>> casos = {
        {"PRN", "/dev/usb/lp0"},  {"LPT1", "/dev/usb/lp0"}, {"LPT3", "/dev/usb/lp2"}, {"LPT4", "/dev/usb/lp3"},
        {"COM1", "/dev/ttyS0"},   {"COM4", "/dev/ttyS3"},   {"LPT5", ""},             {"COM0", ""},
        {"TSPRN", ""},            {"etiqueta.txt", ""},
    };
    for (const auto &[porta, esperado] : casos)
        EXPECT_EQ(ConfiguracaoPortasImpressora::dispositivoPadrao(QString::fromLatin1(porta)),
                  QString::fromLatin1(esperado))
            << porta;
}

TEST(LabelsAlvoArquivo, MappedPortWritesToItsPath)
{
    QTemporaryDir saida;
    const QString destino = saida.filePath(QStringLiteral("lpt1.out"));
    ArquivoPortas portas("[portas]\nLPT1=" + destino.toUtf8() + "\n");
    // The lower-case name finds the upper-case key written above.
    EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("lpt1"));
    EXPECT_EQ(lerArquivo(destino), QByteArray("^XA^XZ\r\n"));
}

struct CasoFalha {
    const char *descricao;
    QByteArray arquivoPortas; // contents of the port settings file
    // Replaced by the number from portaLivre before sending.
    QString porta;            // "%PORT%" = a free local port
    // Replaced by the port text after that first replacement.
    const char *esperado;     // "%PORTA%" = the port name as given
};

// Lets gtest print the description instead of the struct's bytes.
void PrintTo(const CasoFalha &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsFalhaEnvio : public ::testing::TestWithParam<CasoFalha> {};

TEST_P(LabelsFalhaEnvio, ReportsTheOperatorText)
{
    const CasoFalha &c = GetParam();
    ArquivoPortas portas(c.arquivoPortas);
    QString porta = c.porta;
    porta.replace(QStringLiteral("%PORT%"), QString::number(portaLivre()));
    QString esperado = QString::fromUtf8(c.esperado);
    esperado.replace(QStringLiteral("%PORTA%"), porta);
    EXPECT_EQ(mensagemDe([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), porta); }), esperado);
}

// The wording tells the stages apart. "abrir conexão" is for a port that names no usable target,
// "abrir a porta" for a target that cannot be opened, and "enviar dados" for a failed write, as on
// /dev/full. An empty port leaves two spaces in the text.
INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsFalhaEnvio,
    ::testing::Values(
        CasoFalha{"empty port", "", QString(), "Problemas ao abrir conexão com a porta  da impressora !"},
        CasoFalha{"blank port", "", QStringLiteral("  "), "Problemas ao abrir conexão com a porta %PORTA% da impressora !"},
        CasoFalha{"control character", "", QStringLiteral("LPT1\x01"),
                  "Problemas ao abrir conexão com a porta %PORTA% da impressora !"},
        CasoFalha{"network address without host", "", QStringLiteral("tcp://:9100"),
                  "Problemas ao abrir conexão com a porta %PORTA% da impressora !"},
        CasoFalha{"network port out of range", "", QStringLiteral("tcp://127.0.0.1:70000"),
                  "Problemas ao abrir conexão com a porta %PORTA% da impressora !"},
        CasoFalha{"mapped to nothing", "[portas]\nLPT2=\n", QStringLiteral("LPT2"),
                  "Problemas ao abrir conexão com a porta %PORTA% da impressora !"},
        CasoFalha{"folder that does not exist", "", QStringLiteral("/nonexistent-rastro/etiqueta.prn"),
                  "Problemas ao abrir a porta %PORTA% da impressora !"},
        CasoFalha{"device that is not there", "[portas]\nCOM2=/dev/rastro-no-such-device\n", QStringLiteral("COM2"),
                  "Problemas ao abrir a porta %PORTA% da impressora !"},
        CasoFalha{"nobody listening", "", QStringLiteral("tcp://127.0.0.1:%PORT%"),
                  "Problemas ao abrir a porta %PORTA% da impressora !"},
        CasoFalha{"device that is full", "[portas]\nLPT3=/dev/full\n", QStringLiteral("LPT3"),
                  "Problemas ao enviar dados para a impressora !"}),
    [](const ::testing::TestParamInfo<CasoFalha> &i) { return teste::nomeCaso(i.param.descricao); });

// A target whose closing fails, as a device whose last buffer cannot be
// flushed does.
class AlvoFechamentoFalha : public AlvoImpressao {
public:
    explicit AlvoFechamentoFalha(QByteArray &recebido) : m_recebido(recebido) {}
    void abrir() override {}
    void escrever(const QByteArray &d) override { m_recebido += d; }
    // Fails only at the end, after escrever has already received the data.
    void fechar() override { throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento, QStringLiteral("EIO")); }

private:
    QByteArray &m_recebido;
};

TEST(LabelsFalhaEnvio, ClosingFailure)
{
    QByteArray recebido;
    // Ignores the port name and gives a new target on each call, all writing into recebido.
    const FabricaAlvoImpressao fabrica = [&](const QString &) {
        return std::unique_ptr<AlvoImpressao>(new AlvoFechamentoFalha(recebido));
    };
    EXPECT_EQ(mensagemDe([&] { EnviarImpressora(QStringLiteral("X"), QStringLiteral("LPT1"), fabrica); }),
              QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
    // The whole label, with its CR LF, was written before closing failed.
    EXPECT_EQ(recebido, QByteArray("X\r\n"));
}

TEST(LabelsAlvoRede, EachLabelIsOneConnectionToTheVirtualPrinter)
{
    ImpressoraVirtualProcesso impressora;
    QString motivo;
    ASSERT_TRUE(impressora.iniciar(&motivo)) << motivo.toStdString();

    // Each send is its own connection, and the tool keeps one file per connection.
    EnviarImpressora(QStringLiteral("^XA^FDum^FS^XZ"), impressora.endereco());
    EnviarImpressora(QStringLiteral("^XA^CI28\n^FDdois ç^FS\n^XZ"), impressora.endereco());
    ASSERT_TRUE(impressora.aguardarEtiquetas(2));
    const QStringList e = impressora.etiquetas();
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(e[0]), QByteArray("^XA^FDum^FS^XZ\r\n"));
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(e[1]), QByteArray("^XA^CI28\n^FDdois \xc3\xa7^FS\n^XZ\r\n"));
}

TEST(LabelsAlvoRede, PortMappedToTheNetworkAndNumberingGoesOnAfterARestart)
{
    // Both tool processes write into this same folder, which outlives them.
    QTemporaryDir pasta;
    const QString etiquetas = pasta.filePath(QStringLiteral("etiquetas"));
    QString motivo;
    {
        ImpressoraVirtualProcesso impressora;
        ASSERT_TRUE(impressora.iniciar(&motivo, etiquetas)) << motivo.toStdString();
        ArquivoPortas portas("[portas]\nLPT1=" + impressora.endereco().toUtf8() + "\n");
        EnviarImpressora(QStringLiteral("primeira"), QStringLiteral("LPT1"));
        ASSERT_TRUE(impressora.aguardarEtiquetas(1));
    }
    ImpressoraVirtualProcesso impressora;
    ASSERT_TRUE(impressora.iniciar(&motivo, etiquetas)) << motivo.toStdString();
    EnviarImpressora(QStringLiteral("segunda"), impressora.endereco());
    ASSERT_TRUE(impressora.aguardarEtiquetas(2));
    const QStringList e = impressora.etiquetas();
    ASSERT_EQ(e.size(), 2);
    // The restarted tool numbers its label 2, after the file the first one left.
    EXPECT_TRUE(e[0].endsWith(QStringLiteral("etiqueta-000001.prn")));
    EXPECT_TRUE(e[1].endsWith(QStringLiteral("etiqueta-000002.prn")));
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(e[0]), QByteArray("primeira\r\n"));
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(e[1]), QByteArray("segunda\r\n"));
}

TEST(LabelsAlvoRede, DemoPortsFileSendsEveryChooserPortToTheVirtualPrinter)
{
    // RASTRO_SOURCE_DIR points at the source tree, where the demo settings file lives.
    const QString arquivo = QString::fromLocal8Bit(qgetenv("RASTRO_SOURCE_DIR"))
                            + QStringLiteral("/tools/label_printer/demo-printer-ports.ini");
    const auto cfg = ConfiguracaoPortasImpressora::carregar(arquivo);
    for (const char *porta : {"TSPRN", "PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}) {
        const auto it = cfg.portas.find(QString::fromLatin1(porta));
        ASSERT_NE(it, cfg.portas.end()) << porta;
        EXPECT_EQ(it->second, QStringLiteral("tcp://127.0.0.1:9100")) << porta;
    }

    // The virtual printer started as the run script starts it, TSPRN mapped to it.
    ImpressoraVirtualProcesso impressora;
    QString motivo;
    // true starts the tool with --port and --out.
    ASSERT_TRUE(impressora.iniciar(&motivo, QString(), true)) << motivo.toStdString();
    ArquivoPortas portas("[portas]\nTSPRN=" + impressora.endereco().toUtf8() + "\n");
    EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN"));
    ASSERT_TRUE(impressora.aguardarEtiquetas(1));
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(impressora.etiquetas().value(0)), QByteArray("^XA^XZ\r\n"));
}

TEST(LabelsAlvoRede, PrinterGoneAfterConnectingIsASendOrCloseFailure)
{
    // A listener that accepts and closes at once: the label cannot arrive.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    // Built directly, without going through EnviarImpressora, with 3000 ms limits.
    auto alvo = CriarAlvoRede(QStringLiteral("127.0.0.1"), servidor.serverPort(), 3000, 3000);
    alvo->abrir();
    ASSERT_TRUE(servidor.waitForNewConnection(5000));
    QTcpSocket *s = servidor.nextPendingConnection();
    // abort drops the connection at once and discards any pending data.
    s->abort();
    delete s;
    bool falhou = false;
    try {
        // Enough data for the reset to surface during the write or the close.
        const QByteArray bloco(1 << 20, 'x');
        for (int i = 0; i < 8; ++i)
            alvo->escrever(bloco);
        alvo->fechar();
    } catch (const ErroEntradaSaida &e) {
        // A failure at any other stage leaves falhou false, and an error that is not
        // ErroEntradaSaida leaves the test.
        falhou = e.etapa() == ErroEntradaSaida::Etapa::Escrita || e.etapa() == ErroEntradaSaida::Etapa::Fechamento;
    }
    EXPECT_TRUE(falhou);
}

class LabelsSpooler : public ::testing::Test {
protected:
    // Each test gets its own ServidorCups, so cupsd is started and stopped once per test.
    void SetUp() override
    {
        if (!spoolerDisponivel())
            GTEST_SKIP() << "this build has no libcups";
        QString motivo;
        if (!m_cups.iniciar(&motivo))
            GTEST_SKIP() << "cupsd cannot run on this machine: " << motivo.toStdString();
    }
    ServidorCups m_cups;
};

TEST_F(LabelsSpooler, EachLabelIsOneRawJobOnTheDefaultDestination)
{
    QString motivo;
    ASSERT_TRUE(m_cups.criarFilaPadrao(QStringLiteral("zebra_teste"), &motivo)) << motivo.toStdString();

    EnviarImpressora(QStringLiteral("^XA^FDboi 1^FS^XZ"), QStringLiteral("TSPRN"));
    // The lower-case name reaches the spooler too.
    EnviarImpressora(QStringLiteral("^XA\n^FDboi 2 ç^FS\n^XZ"), QStringLiteral("tsprn"));
    ASSERT_TRUE(m_cups.aguardarTrabalhos(2)) << "jobs written: " << m_cups.trabalhos().size();
    const QStringList t = m_cups.trabalhos();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(lerArquivo(t[0]), QByteArray("^XA^FDboi 1^FS^XZ\r\n"));
    // Through the spooler the text is in the workstation's code page (Windows-1252).
    EXPECT_EQ(lerArquivo(t[1]), QByteArray("^XA\n^FDboi 2 \xe7^FS\n^XZ\r\n"));
}

TEST_F(LabelsSpooler, NoDefaultDestinationIsAnOpeningFailure)
{
    // The reason reaches the operator, not only the log.
    EXPECT_EQ(mensagemDe([] { EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN")); }),
              QStringLiteral("Problemas ao abrir a porta TSPRN da impressora ! Não há impressora padrão no spooler de "
                             "impressão."));
    // No job file is written when there is no default destination.
    EXPECT_TRUE(m_cups.trabalhos().isEmpty());
}

// The scheduler is not there at all: the operator is told so, and the
// scheduler's own reason is logged under the labels' category.
TEST(LabelsSpoolerFora, TheOperatorIsToldAndTheLogHasTheCategory)
{
    if (!spoolerDisponivel())
        GTEST_SKIP() << "this build has no libcups";
    QTemporaryDir dir;
    // The previous value is restored after the call, so later tests find CUPS_SERVER as it was.
    const QByteArray servidorAnterior = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("ninguem.sock")).toUtf8());
    // The handler must be a plain function pointer, so its lambda cannot capture; the list is
    // static instead.
    static QStringList categorias;
    categorias.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &ctx, const QString &) { categorias << QString::fromLatin1(ctx.category); });
    const QString m = mensagemDe([] { EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN")); });
    // The old handler comes back right after the call, so only the messages from EnviarImpressora
    // are collected.
    qInstallMessageHandler(anterior);
    if (servidorAnterior.isEmpty())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", servidorAnterior);
    EXPECT_EQ(m, QStringLiteral("Problemas ao abrir a porta TSPRN da impressora ! O spooler de impressão não está "
                                "respondendo."));
    // Exactly one message was logged, and it was under rastro.labels.
    EXPECT_EQ(categorias, QStringList{QStringLiteral("rastro.labels")});
}

} // namespace
