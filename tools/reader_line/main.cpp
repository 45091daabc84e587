// rastro-reader-line: a simulated barcode or RFID reader line. It opens a
// pseudo-terminal pair (or an existing serial device) and sends codes framed
// by a start and an end string, at a chosen interval, so the station can be
// fed exactly as a reader on a serial port feeds it.
#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Stop flag set by the signal handler and checked by every waiting or sending loop; the loops stop
// within one of their sleep steps, which are 5 to 50 ms.
volatile std::sig_atomic_t g_parar = 0;

// The handler only raises the flag. Any partial send or wait ends at the next check.
void aoSinal(int) { g_parar = 1; }

// Decodes \r \n \t \\ \xHH in a command-line text.
QByteArray decodificarEscapes(const QString &texto)
{
    // Works on Latin-1 bytes, so each character is one byte and an \xHH escape yields exactly one
    // byte.
    const QByteArray in = texto.toLatin1();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as is, so "ab\" stays
        // "ab\".
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char c = in[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x':
            // Two characters must follow the 'x'. For "\x41", i is 1 at the 'x', 3 < 4 holds,
            // mid(2,2) is "41", giving 'A', and i moves to 3.
            if (i + 2 < in.size()) {
                bool ok = false;
                const int v = in.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    out += char(v);
                    i += 2;
                    break;
                }
            }
            // A malformed \x, such as "\x4" or "\xZZ", is kept literally, and the characters after
            // it are handled as ordinary input.
            out += "\\x";
            break;
        // Unknown escapes keep their backslash, so "\q" stays "\q".
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

// The line the codes go out on.
class Linha {
public:
    virtual ~Linha() = default;
    // Blocks until a reader can receive (the pseudo-terminal's slave side is
    // open); false when asked to stop.
    virtual bool aguardarLeitor() = 0;
    virtual bool enviar(const QByteArray &bytes) = 0;
};

// Owns the master side of a pseudo-terminal; the reader under test opens the slave path that abrir
// returns.
class LinhaPty : public Linha {
public:
    // On failure the strerror text goes into erro. A master opened before grantpt or unlockpt
    // failed is still closed by the destructor.
    bool abrir(QString *escravo, QString *erro)
    {
        m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_mestre < 0 || ::grantpt(m_mestre) != 0 || ::unlockpt(m_mestre) != 0) {
            *erro = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        *escravo = QString::fromLocal8Bit(::ptsname(m_mestre));
        m_escravo = *escravo;
        // The master reports a hang-up only once the slave side has been
        // opened and closed again; do that once so that "no reader yet" looks
        // like "reader gone".
        const int s = ::open(::ptsname(m_mestre), O_RDWR | O_NOCTTY);
        if (s >= 0)
            ::close(s);
        // Raw line, so the bytes reach any reader unchanged.
        termios t {};
        if (::tcgetattr(m_mestre, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_mestre, TCSANOW, &t);
        }
        ::fcntl(m_mestre, F_SETFL, ::fcntl(m_mestre, F_GETFL) | O_NONBLOCK);
        return true;
    }
    ~LinhaPty() override
    {
        if (m_mestre >= 0)
            ::close(m_mestre);
    }

    const QString &escravo() const { return m_escravo; }

    // A reader that opens the line checks it first (opens and closes it) and
    // empties its buffers after the real open; codes go out only once the
    // line has stayed open for a moment, so none is sent into that window.
    bool aguardarLeitor() override
    {
        // Limits the "waiting" message to one per call, even when the reader opens and closes the
        // line several times.
        bool avisou = false;
        while (!g_parar) {
            // Whatever the reader writes back is read and thrown away on each pass.
            descartarRecebidos();
            pollfd p {m_mestre, POLLIN, 0};
            ::poll(&p, 1, 0);
            // With no process holding the slave side open the master reports
            // a hang-up.
            if (p.revents & POLLHUP) {
                // A hang-up resets the stability timer, so the 300 ms count starts over at the
                // next open.
                m_abertaDesde.invalidate();
                if (!avisou) {
                    std::fprintf(stderr, "Aguardando o leitor abrir a porta...\n");
                    avisou = true;
                }
            } else if (!m_abertaDesde.isValid()) {
                // First pass without a hang-up, for example at t=0. The method returns on the
                // first later pass at or after 300 ms, provided no hang-up comes in between.
                m_abertaDesde.start();
            } else if (m_abertaDesde.elapsed() >= EstabilizacaoMs) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    // Loops over partial writes. EAGAIN, EINTR or a zero-byte write sleep 5 ms and retry; any
    // other error returns false. A stop during the loop returns false when only part was sent.
    bool enviar(const QByteArray &bytes) override
    {
        qsizetype enviado = 0;
        while (enviado < bytes.size() && !g_parar) {
            const ssize_t n = ::write(m_mestre, bytes.constData() + enviado, size_t(bytes.size() - enviado));
            if (n > 0) {
                enviado += n;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                QThread::msleep(5);
            }
        }
        return enviado == bytes.size();
    }

private:
    // Reads until read returns 0, or -1 with EAGAIN on the non-blocking master.
    void descartarRecebidos()
    {
        char lixo[256];
        while (::read(m_mestre, lixo, sizeof lixo) > 0) {
        }
    }

    static constexpr int EstabilizacaoMs = 300;
    int m_mestre = -1;
    QString m_escravo;
    // Invalid while the master reports a hang-up; started at the first pass without one.
    QElapsedTimer m_abertaDesde;
};

// Sends on an existing serial device through QSerialPort. Nothing here tells whether a reader is
// listening, so aguardarLeitor only checks the stop flag.
class LinhaSerial : public Linha {
public:
    bool abrir(const QString &caminho, qint32 velocidade, QString *erro)
    {
        m_porta.setPortName(caminho);
        m_porta.setBaudRate(velocidade);
        if (!m_porta.open(QIODevice::ReadWrite)) {
            *erro = m_porta.errorString();
            return false;
        }
        return true;
    }
    bool aguardarLeitor() override { return !g_parar; }
    // write only queues the bytes. The loop then drains them in 100 ms waits, and returns true
    // even when a stop cuts the drain short.
    bool enviar(const QByteArray &bytes) override
    {
        if (m_porta.write(bytes) != bytes.size())
            return false;
        while (m_porta.bytesToWrite() > 0 && !g_parar)
            m_porta.waitForBytesWritten(100);
        return true;
    }

private:
    QSerialPort m_porta;
};

// Sleeps in 20 ms steps so a stop is noticed quickly; 50 ms becomes 20, 20 and 10. Zero or
// negative returns at once. The result is false when stopped.
bool esperar(int ms)
{
    for (int passado = 0; passado < ms && !g_parar; passado += 20)
        QThread::msleep(std::min(20, ms - passado));
    return !g_parar;
}

struct ReaderRow {
    QByteArray inicio;
    QByteArray fim;
};

// Points the terminal's reader in an embedded database at this line: the
// reader's port becomes the line's device and its type "S" (with CR as its
// end string when the row has none); the row's start and end strings are
// returned so the codes go out framed as the station expects them.
bool configurarTerminal(const QString &banco, const QString &estacao, int empresa, int leitor,
                        const QString &dispositivo, ReaderRow *linha, QString *erro)
{
    // Errors from the connection or the queries arrive as rastro::Erro and become the returned
    // message.
    try {
        rastro::Conexao c;
        rastro::ParametrosConexao p;
        p.driver = rastro::Driver::Sqlite;
        p.banco = banco;
        p.usuario = QStringLiteral("rastro");
        c.abrir(p);

        // Reader 2 reads and writes the "_2" columns; any other value uses the first reader's
        // columns.
        const QString sufixo = leitor == 2 ? QStringLiteral("_2") : QString();
        rastro::Consulta q(c);
        // Both %1 take the same suffix, so the start and end strings come from the same reader.
        q.setSql(QStringLiteral("select string_inicio_leitor%1 inicio, string_fim_leitor%1 fim "
                                "from orbis_pcp.parametro_balanca "
                                "where estacao = :estacao and codigo_empresa = :empresa")
                     .arg(sufixo));
        q.setTexto(QStringLiteral("estacao"), estacao);
        q.setInteiro(QStringLiteral("empresa"), empresa);
        q.abrir();
        if (q.vazia()) {
            *erro = QStringLiteral("no row in ORBIS_PCP.PARAMETRO_BALANCA for station %1, company %2")
                        .arg(estacao)
                        .arg(empresa);
            return false;
        }
        linha->inicio = q.campo(QStringLiteral("INICIO")).comoTexto().toLatin1();
        linha->fim = q.campo(QStringLiteral("FIM")).comoTexto().toLatin1();
        // A serial reader ends every code (CR, as barcode readers do by
        // default): without an end string, codes sent back to back could not
        // be told apart.
        if (linha->fim.isEmpty())
            linha->fim = "\r";

        rastro::Consulta u(c);
        // For reader 2 the update also sets ativa_leitor_2 to 1; for reader 1 it sets
        // terminal_sem_porta_serial to 0. Both write back the end string, which is CR when the row
        // had none.
        u.setSql(leitor == 2 ? QStringLiteral("update orbis_pcp.parametro_balanca set porta_leitor_2 = :porta, "
                                              "tipo_leitor_2 = 'S', ativa_leitor_2 = 1, string_fim_leitor_2 = :fim "
                                              "where estacao = :estacao and codigo_empresa = :empresa")
                             : QStringLiteral("update orbis_pcp.parametro_balanca set porta_leitor = :porta, "
                                              "tipo_leitor = 'S', terminal_sem_porta_serial = 0, string_fim_leitor = :fim "
                                              "where estacao = :estacao and codigo_empresa = :empresa"));
        u.setTexto(QStringLiteral("porta"), dispositivo);
        u.setTexto(QStringLiteral("fim"), QString::fromLatin1(linha->fim));
        u.setTexto(QStringLiteral("estacao"), estacao);
        u.setInteiro(QStringLiteral("empresa"), empresa);
        u.executar();
        return true;
    } catch (const rastro::Erro &e) {
        *erro = e.mensagem();
        return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-reader-line"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Simulated reader line: sends codes framed by a start and an end string on a pseudo-terminal\n"
        "(whose slave path it prints) or on an existing serial device. Codes come from the arguments,\n"
        "from --arquivo, or, when neither is given, from standard input (one per line, sent as typed).\n"
        "Escapes \\r \\n \\t \\\\ \\xHH are decoded in --inicio and --fim."));
    cli.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    cli.addVersionOption();
    cli.addPositionalArgument(QStringLiteral("codigos"), QStringLiteral("Codes to send, in order."));
    QCommandLineOption optPorta(QStringLiteral("porta"), QStringLiteral("Send on this existing serial device."),
                                QStringLiteral("caminho"));
    QCommandLineOption optVelocidade(QStringLiteral("velocidade"), QStringLiteral("Baud rate for --porta."),
                                     QStringLiteral("bps"), QStringLiteral("9600"));
    QCommandLineOption optLink(QStringLiteral("link"),
                               QStringLiteral("Create a symbolic link with this path to the pseudo-terminal."),
                               QStringLiteral("caminho"));
    QCommandLineOption optInicio(QStringLiteral("inicio"), QStringLiteral("Start string."), QStringLiteral("texto"),
                                 QString());
    QCommandLineOption optFim(QStringLiteral("fim"), QStringLiteral("End string (default \\r\\n)."),
                              QStringLiteral("texto"), QStringLiteral("\\r\\n"));
    QCommandLineOption optIntervalo(QStringLiteral("intervalo"), QStringLiteral("Pause between codes in ms."),
                                    QStringLiteral("ms"), QStringLiteral("500"));
    QCommandLineOption optArquivo(QStringLiteral("arquivo"), QStringLiteral("File with one code per line."),
                                  QStringLiteral("arquivo"));
    QCommandLineOption optRepetir(QStringLiteral("repetir"),
                                  QStringLiteral("Send the list this many times (0 = until stopped)."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption optSair(QStringLiteral("sair"),
                               QStringLiteral("Exit after the last code instead of keeping the line open."));
    QCommandLineOption optBanco(QStringLiteral("banco"),
                                QStringLiteral("Embedded database (.db) whose terminal row is pointed at this line."),
                                QStringLiteral("arquivo"));
    QCommandLineOption optEstacao(QStringLiteral("estacao"), QStringLiteral("Station name of the row (--banco)."),
                                  QStringLiteral("nome"));
    QCommandLineOption optEmpresa(QStringLiteral("empresa"), QStringLiteral("Company code of the row (--banco)."),
                                  QStringLiteral("codigo"), QStringLiteral("1"));
    QCommandLineOption optLeitor(QStringLiteral("leitor"),
                                 QStringLiteral("Reader of the row: 1 (barcode) or 2 (RFID) (--banco)."),
                                 QStringLiteral("n"), QStringLiteral("1"));
    cli.addOptions({optPorta, optVelocidade, optLink, optInicio, optFim, optIntervalo, optArquivo, optRepetir,
                    optSair, optBanco, optEstacao, optEmpresa, optLeitor});
    cli.process(app);

    // Installed after parsing, so --help and --version exit without them. With SIGPIPE ignored, a
    // write to a closed line comes back as an error and does not kill the process.
    std::signal(SIGINT, aoSinal);
    std::signal(SIGTERM, aoSinal);
    std::signal(SIGPIPE, SIG_IGN);

    QByteArray inicio = decodificarEscapes(cli.value(optInicio));
    QByteArray fim = decodificarEscapes(cli.value(optFim));
    // Negative or non-numeric values become 0. For --repetir, 0 means repeat until stopped.
    const int intervalo = std::max(0, cli.value(optIntervalo).toInt());
    const int repeticoes = std::max(0, cli.value(optRepetir).toInt());

    QStringList codigos = cli.positionalArguments();
    if (cli.isSet(optArquivo)) {
        QFile f(cli.value(optArquivo));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "Não foi possível ler %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
            return 2;
        }
        // Codes from the file follow the positional ones. Each line is trimmed, and empty or blank
        // lines are skipped.
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &l : linhas)
            if (!l.trimmed().isEmpty())
                codigos.append(l.trimmed());
    }

    std::unique_ptr<Linha> linha;
    QString erro;
    if (cli.isSet(optPorta)) {
        auto serial = std::make_unique<LinhaSerial>();
        // A non-numeric --velocidade converts to 0.
        if (!serial->abrir(cli.value(optPorta), cli.value(optVelocidade).toInt(), &erro)) {
            std::fprintf(stderr, "Não foi possível abrir %s: %s\n", qPrintable(cli.value(optPorta)), qPrintable(erro));
            return 2;
        }
        std::printf("Leitor simulado em %s\n", qPrintable(cli.value(optPorta)));
        linha = std::move(serial);
    } else {
        auto pty = std::make_unique<LinhaPty>();
        QString escravo;
        if (!pty->abrir(&escravo, &erro)) {
            std::fprintf(stderr, "Não foi possível criar o pseudo-terminal: %s\n", qPrintable(erro));
            return 2;
        }
        if (cli.isSet(optLink)) {
            const QString link = cli.value(optLink);
            // Any existing file at the link path is removed first, so QFile::link can create the
            // link again.
            QFile::remove(link);
            if (!QFile::link(escravo, link)) {
                std::fprintf(stderr, "Não foi possível criar o link %s\n", qPrintable(link));
                return 2;
            }
        }
        std::printf("Leitor simulado em %s\n", qPrintable(escravo));
        linha = std::move(pty);
    }

    if (cli.isSet(optBanco)) {
        // The path written to the row is --porta, else --link, else the slave path. The slave path
        // is only needed when both are absent.
        const QString dispositivo = cli.isSet(optPorta) ? cli.value(optPorta)
                                    : cli.isSet(optLink) ? cli.value(optLink)
                                                         : QString();
        QString caminho = dispositivo;
        if (caminho.isEmpty()) {
            // The pseudo-terminal's slave, printed above.
            caminho = static_cast<LinhaPty *>(linha.get())->escravo();
        }
        ReaderRow row;
        const int leitor = cli.value(optLeitor) == QLatin1String("2") ? 2 : 1;
        if (!configurarTerminal(cli.value(optBanco), cli.value(optEstacao), cli.value(optEmpresa).toInt(), leitor,
                                caminho, &row, &erro)) {
            std::fprintf(stderr, "Não foi possível configurar o terminal: %s\n", qPrintable(erro));
            return 2;
        }
        // --inicio and --fim given on the command line win over the row's strings; otherwise the
        // row's strings are used.
        if (!cli.isSet(optInicio))
            inicio = row.inicio;
        if (!cli.isSet(optFim))
            fim = row.fim;
        std::printf("Terminal %s (empresa %s), leitor %d: porta %s\n", qPrintable(cli.value(optEstacao)),
                    qPrintable(cli.value(optEmpresa)), leitor, qPrintable(caminho));
    }
    std::fflush(stdout);

    // Waits for the reader before every code, so if the reader closes the line, sending pauses
    // until it is reopened. The frame is inicio + code + fim; with no start string and the default
    // end, "123" goes out as "123\r\n".
    auto enviarCodigo = [&](const QString &codigo) {
        if (!linha->aguardarLeitor())
            return false;
        if (!linha->enviar(inicio + codigo.toLatin1() + fim)) {
            std::fprintf(stderr, "Falha ao enviar o código %s\n", qPrintable(codigo));
            return false;
        }
        std::printf("enviado: %s\n", qPrintable(codigo));
        std::fflush(stdout);
        return true;
    };

    int resultado = 0;
    // Standard-input mode. Lines are sent untrimmed, empty lines are skipped, and the loop ends on
    // end of input, a stop or the first failed send.
    if (codigos.isEmpty()) {
        // Whoever writes the codes learns when the reader has the line open:
        // codes written before then wait for it (see aguardarLeitor).
        if (!linha->aguardarLeitor())
            return 0;
        std::printf("Leitor conectado: a porta está aberta.\n");
        std::fflush(stdout);
        QTextStream entrada(stdin);
        QString l;
        while (!g_parar && entrada.readLineInto(&l)) {
            if (!l.isEmpty() && !enviarCodigo(l)) {
                resultado = 1;
                break;
            }
        }
    } else {
        // No pause comes before the very first code, but one does between passes. Two codes sent
        // twice at 500 ms give three pauses. A stop during a pause ends the inner loop, and the
        // outer loop's g_parar check ends the rest.
        bool primeiro = true;
        for (int volta = 0; (repeticoes == 0 || volta < repeticoes) && !g_parar && resultado == 0; ++volta) {
            for (const QString &c : codigos) {
                if (!primeiro && !esperar(intervalo))
                    break;
                primeiro = false;
                if (!enviarCodigo(c)) {
                    resultado = 1;
                    break;
                }
            }
        }
    }

    // After the codes, the line stays open until a signal arrives, unless --sair is given.
    if (!cli.isSet(optSair)) {
        // Keep the line open, as a reader stays connected, until stopped.
        while (!g_parar)
            QThread::msleep(50);
    } else {
        // Leaves 200 ms before returning, which also closes the line.
        esperar(200);
    }
    // The link created with --link is removed on this normal way out.
    if (cli.isSet(optLink))
        QFile::remove(cli.value(optLink));
    return resultado;
}
