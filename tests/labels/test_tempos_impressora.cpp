// Every wait of a label's output is bounded: a device that stops taking
// data (a serial line held by flow control), a network printer that takes
// the bytes too slowly or not at all, a printer name the network does not
// know or whose lookup never ends, and a spooler that never answers; each
// ends with its operator text within its limit. A network printer that closes
// the connection once it has the label is not a failure.
#include "impressora.h"

#include "impressora_rede_teste.h"
#include "servidor_cups.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <arpa/inet.h>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace rastro;

namespace {

// The port settings file of one test, through RASTRO_PRINTER_PORTS.
class ArquivoPortas {
public:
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

private:
    QTemporaryDir m_dir;
    QString m_caminho;
};

QString mensagemDe(const std::function<void()> &f, qint64 *ms)
{
    QElapsedTimer relogio;
    relogio.start();
    QString r = QStringLiteral("<no error>");
    try {
        f();
    } catch (const Erro &e) {
        r = e.mensagem();
    }
    *ms = relogio.elapsed();
    return r;
}

// A label as big as one with a stored logo: a stalled printer's buffers
// cannot swallow it.
QString etiquetaGrande()
{
    return QStringLiteral("^XA^FO10,10^GFA,8000000,8000000,100,") + QString(8000000, u'F') + QStringLiteral("^FS^XZ");
}

const char kTempos[] = "[tempos]\ntempoConexaoMs=1000\ntempoEscritaMs=1500\n";

// ---------------------------------------------------------------- network printers

TEST(LabelsTempoRede, SlowPrinterEndsWithinTheWriteLimit)
{
    ArquivoPortas portas(kTempos);
    ImpressoraRedeTeste impressora;
    ASSERT_TRUE(impressora.iniciar(ImpressoraRedeTeste::Modo::Gotejante));
    qint64 ms = 0;
    EXPECT_EQ(mensagemDe([&] { EnviarImpressora(etiquetaGrande(), impressora.endereco()); }, &ms),
              QStringLiteral("Problemas ao enviar dados para a impressora ! A impressora não recebeu a etiqueta em "
                             "1500 ms (tempo esgotado)."));
    // Hang guard: the printer itself gives up after 30 s.
    EXPECT_LT(ms, 20000);
}

TEST(LabelsTempoRede, StalledPrinterEndsWithinTheWriteLimit)
{
    ArquivoPortas portas(kTempos);
    ImpressoraRedeTeste impressora;
    ASSERT_TRUE(impressora.iniciar(ImpressoraRedeTeste::Modo::Parada));
    qint64 ms = 0;
    EXPECT_EQ(mensagemDe([&] { EnviarImpressora(etiquetaGrande(), impressora.endereco()); }, &ms),
              QStringLiteral("Problemas ao enviar dados para a impressora ! A impressora não recebeu a etiqueta em "
                             "1500 ms (tempo esgotado)."));
    EXPECT_LT(ms, 20000);
}

TEST(LabelsTempoRede, PrinterClosingOnceItHasTheLabelIsNotAFailure)
{
    const QString etiqueta = QStringLiteral("^XA^FO20,20^FDAÇÃO 0007^FS^XZ");
    const QByteArray bytes = BytesEtiqueta(etiqueta);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ImpressoraRedeTeste impressora;
        ASSERT_TRUE(impressora.iniciar(ImpressoraRedeTeste::Modo::FechaAoReceber, bytes.size()));
        qint64 ms = 0;
        EXPECT_EQ(mensagemDe([&] { EnviarImpressora(etiqueta, impressora.endereco()); }, &ms),
                  QStringLiteral("<no error>"));
        EXPECT_EQ(impressora.recebido(), bytes);
    }
}

TEST(LabelsTempoRede, PrinterNameTheNetworkDoesNotKnow)
{
    ArquivoPortas portas("[tempos]\ntempoConexaoMs=3000\n");
    const QString porta = QStringLiteral("tcp://impressora-inexistente.invalid:9100");
    qint64 ms = 0;
    const QString m = mensagemDe([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), porta); }, &ms);
    // Where no name server answers, the lookup runs out of time instead.
    const QString prefixo = QStringLiteral("Problemas ao abrir a porta %1 da impressora ! ").arg(porta);
    EXPECT_TRUE(m == prefixo + QStringLiteral("A impressora \"impressora-inexistente.invalid\" não foi encontrada na rede.")
                || m == prefixo + QStringLiteral("A impressora \"impressora-inexistente.invalid\" não foi localizada na "
                                                 "rede em 3000 ms (tempo esgotado)."))
        << m.toStdString();
    EXPECT_LT(ms, 20000);
}

TEST(LabelsTempoRede, NameLookupThatNeverEndsCostsOnlyTheConnectLimit)
{
    ArquivoPortas portas(kTempos);
    auto liberar = std::make_shared<std::atomic<bool>>(false);
    DefinirResolvedorNomesImpressora([liberar](const QString &) {
        while (!*liberar)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return QList<QHostAddress>{};
    });
    qint64 ms = 0;
    const QString m = mensagemDe([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("tcp://zebra-linha-1:9100")); }, &ms);
    *liberar = true;
    DefinirResolvedorNomesImpressora({});
    EXPECT_EQ(m, QStringLiteral("Problemas ao abrir a porta tcp://zebra-linha-1:9100 da impressora ! A impressora "
                                "\"zebra-linha-1\" não foi localizada na rede em 1000 ms (tempo esgotado)."));
    EXPECT_LT(ms, 20000);
}

TEST(LabelsTempoRede, NameLookupThatAnswersConnectsToTheAddress)
{
    ImpressoraRedeTeste impressora;
    ASSERT_TRUE(impressora.iniciar(ImpressoraRedeTeste::Modo::Recebe));
    DefinirResolvedorNomesImpressora([](const QString &host) {
        return host == QLatin1String("zebra-linha-1") ? QList<QHostAddress>{QHostAddress::LocalHost}
                                                      : QList<QHostAddress>{};
    });
    EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("tcp://zebra-linha-1:%1").arg(impressora.porta()));
    DefinirResolvedorNomesImpressora({});
    EXPECT_EQ(impressora.recebido(), QByteArray("^XA^XZ\r\n"));
}

// ---------------------------------------------------------------- how a network printer ends the connection

// A raw-port printer on a thread of its own that takes every connection
// (counting them) and ends each one its own way.
class ImpressoraQueEncerra {
public:
    enum class Fim {
        RecebeEFecha,      // reads until the sender's end, then closes in order
        ReiniciaAoAceitar, // resets the connection right after accepting it
        FechaSemLer,       // closes right after accepting, nothing read
        LeParteEReinicia,  // reads a few bytes, then resets
        NaoFecha,          // reads everything and keeps the connection open
    };

    explicit ImpressoraQueEncerra(Fim fim) : m_fim(fim)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int um = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_escuta, 8) != 0)
            return;
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { executar(); });
    }
    ~ImpressoraQueEncerra()
    {
        m_parar = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_escuta);
    }
    quint16 porta() const { return m_porta; }
    int conexoes() const { return m_conexoes; }
    QByteArray recebido()
    {
        std::lock_guard<std::mutex> trava(m_mutex);
        return m_recebido;
    }

private:
    static void reiniciar(int fd)
    {
        const linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
    }

    void executar()
    {
        while (!m_parar) {
            pollfd p{m_escuta, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            ++m_conexoes;
            switch (m_fim) {
            case Fim::ReiniciaAoAceitar:
                reiniciar(c);
                continue;
            case Fim::FechaSemLer:
                ::close(c);
                continue;
            default:
                break;
            }
            char buffer[4096];
            qint64 total = 0;
            for (;;) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) {
                    if (m_parar)
                        break;
                    continue;
                }
                const ssize_t n = ::read(c, buffer, m_fim == Fim::LeParteEReinicia ? 4 : sizeof buffer);
                if (n <= 0)
                    break;
                total += n;
                {
                    std::lock_guard<std::mutex> trava(m_mutex);
                    m_recebido.append(buffer, n);
                }
                if (m_fim == Fim::LeParteEReinicia && total >= 4)
                    break;
            }
            if (m_fim == Fim::LeParteEReinicia) {
                reiniciar(c);
                continue;
            }
            while (m_fim == Fim::NaoFecha && !m_parar)
                ::poll(nullptr, 0, 20);
            ::close(c);
        }
    }

    Fim m_fim;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_conexoes{0};
    std::mutex m_mutex;
    QByteArray m_recebido;
};

struct CasoFimConexao {
    const char *nome;
    ImpressoraQueEncerra::Fim fim;
    QString mensagem; // "<no error>" when the label counts as printed
    int vezes = 15;
};

void PrintTo(const CasoFimConexao &c, std::ostream *os) { *os << c.nome; }

class LabelsFimConexaoRede : public ::testing::TestWithParam<CasoFimConexao> {};

const QString kPerdida =
    QStringLiteral("A impressora encerrou a conexão sem receber a etiqueta (conexão reiniciada pela impressora).");

// The printer's name stands for two addresses (as "localhost" does): once a
// connection was made, the label never goes to the other one. Repeated,
// since when a reset arrives decides which step sees it.
TEST_P(LabelsFimConexaoRede, UmaConexaoPorEtiquetaEFalhaDitaAoOperador)
{
    const CasoFimConexao &c = GetParam();
    ArquivoPortas portas(kTempos);
    DefinirResolvedorNomesImpressora([](const QString &) {
        return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHost)};
    });
    const QString etiqueta = QStringLiteral("^XA^FO20,20^FDAÇÃO 0007^FS^XZ");
    for (int i = 0; i < c.vezes; ++i) {
        SCOPED_TRACE(i);
        ImpressoraQueEncerra impressora(c.fim);
        ASSERT_NE(impressora.porta(), 0);
        qint64 ms = 0;
        const QString m = mensagemDe(
            [&] { EnviarImpressora(etiqueta, QStringLiteral("tcp://zebra-linha-1:%1").arg(impressora.porta())); }, &ms);
        if (c.mensagem == QLatin1String("<no error>")) {
            EXPECT_EQ(m, c.mensagem);
            EXPECT_EQ(impressora.recebido(), BytesEtiqueta(etiqueta));
        } else {
            // Which step meets the reset depends on when it arrives; what
            // the operator is told does not.
            EXPECT_TRUE(m.startsWith(QStringLiteral("Problemas ao ")) && m.endsWith(c.mensagem)) << m.toStdString();
        }
        EXPECT_EQ(impressora.conexoes(), 1);
        EXPECT_LT(ms, 20000);
    }
    DefinirResolvedorNomesImpressora({});
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, LabelsFimConexaoRede,
    ::testing::Values(CasoFimConexao{"recebeEFecha", ImpressoraQueEncerra::Fim::RecebeEFecha, QStringLiteral("<no error>")},
                      CasoFimConexao{"reiniciaAoAceitar", ImpressoraQueEncerra::Fim::ReiniciaAoAceitar, kPerdida},
                      CasoFimConexao{"fechaSemLer", ImpressoraQueEncerra::Fim::FechaSemLer, kPerdida},
                      CasoFimConexao{"leParteEReinicia", ImpressoraQueEncerra::Fim::LeParteEReinicia, kPerdida},
                      CasoFimConexao{"naoFecha", ImpressoraQueEncerra::Fim::NaoFecha,
                                     QStringLiteral("A impressora não concluiu o recebimento em 1500 ms (tempo "
                                                    "esgotado)."),
                                     1}),
    [](const ::testing::TestParamInfo<CasoFimConexao> &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------- a device held by flow control

// A pseudo-terminal as a serial printer: the test holds the line with XOFF,
// so the device takes no more data, as a printer out of paper does.
class TerminalParado {
public:
    bool abrir()
    {
        m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_mestre < 0 || ::grantpt(m_mestre) != 0 || ::unlockpt(m_mestre) != 0)
            return false;
        m_caminho = QString::fromLocal8Bit(::ptsname(m_mestre));
        m_escravo = ::open(::ptsname(m_mestre), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_escravo < 0)
            return false;
        termios t{};
        ::tcgetattr(m_escravo, &t);
        ::cfmakeraw(&t);
        t.c_iflag |= IXON; // the line obeys XON/XOFF
        ::tcsetattr(m_escravo, TCSANOW, &t);
        const char xoff = 0x13;
        if (::write(m_mestre, &xoff, 1) != 1)
            return false;
        ::usleep(200 * 1000); // the line discipline takes the XOFF
        return true;
    }
    // Lets the line go again (the hang guard of code that would block).
    void liberar()
    {
        const char xon = 0x11;
        [[maybe_unused]] auto n = ::write(m_mestre, &xon, 1);
    }
    ~TerminalParado()
    {
        if (m_escravo >= 0)
            ::close(m_escravo);
        if (m_mestre >= 0)
            ::close(m_mestre);
    }
    const QString &caminho() const { return m_caminho; }

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
};

TEST(LabelsTempoDispositivo, DeviceThatTakesNoMoreDataEndsWithinTheWriteLimit)
{
    TerminalParado terminal;
    ASSERT_TRUE(terminal.abrir());
    ArquivoPortas portas(QByteArray(kTempos) + "[portas]\nCOM1=" + terminal.caminho().toUtf8() + "\n");
    std::atomic<bool> fim{false};
    std::thread guarda([&] {
        for (int i = 0; i < 300 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        terminal.liberar();
    });
    qint64 ms = 0;
    const QString m = mensagemDe([&] { EnviarImpressora(QStringLiteral("^XA^FDAÇÃO^FS^XZ"), QStringLiteral("COM1")); }, &ms);
    fim = true;
    guarda.join();
    EXPECT_EQ(m, QStringLiteral("Problemas ao enviar dados para a impressora ! A impressora não recebeu a etiqueta em "
                                "1500 ms (tempo esgotado)."));
    EXPECT_LT(ms, 20000);
}

// ---------------------------------------------------------------- a spooler that never answers

TEST(LabelsTempoSpooler, SchedulerThatNeverAnswersEndsWithinTheConnectLimit)
{
    if (!spoolerDisponivel())
        GTEST_SKIP() << "this build has no libcups";
    ArquivoPortas portas(kTempos);
    ImpressoraRedeTeste mudo;
    ASSERT_TRUE(mudo.iniciar(ImpressoraRedeTeste::Modo::Parada));
    const QByteArray servidor = "127.0.0.1:" + QByteArray::number(mudo.porta());
    qputenv("CUPS_SERVER", servidor);
    cupsSetServer(servidor.constData());
    qint64 ms = 0;
    const QString m = mensagemDe([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN")); }, &ms);
    cupsSetServer(nullptr);
    qunsetenv("CUPS_SERVER");
    EXPECT_EQ(m, QStringLiteral("Problemas ao abrir a porta TSPRN da impressora ! O spooler de impressão não "
                                "respondeu em 1000 ms (tempo esgotado)."));
    EXPECT_LT(ms, 20000);
}

} // namespace
