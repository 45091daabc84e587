/*
 * Turns a label's text and a port name into bytes delivered to a device or file, a network
 * printer's raw port, or the spooler target. A port name is looked up first in the settings file's
 * port map, then among the built-in names; the chosen AlvoImpressao is then driven through abrir,
 * escrever and fechar by EnviarImpressora. Every wait is bounded by the connect and write time
 * limits from the same settings. Text is encoded according to the label's own ^CI declaration or
 * the configured code page. Target failures raise ErroEntradaSaida; EnviarImpressora logs the full
 * message and rethrows a shorter Erro for the operator.
 */
#include "impressora.h"

#include "configuracao.h"
#include "db/log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTextStream>
#include <QUrl>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace rastro {

namespace {

// Name of the spooler target, accepted either as the port name itself or as a port's mapped
// destination, in both cases without regard to case.
const QString kSpooler = QStringLiteral("TSPRN");

QString erroSistema(int numero)
{
    return QString::fromLocal8Bit(std::strerror(numero));
}

// An expired deadline gives 0, so poll returns at once and the caller's loop reports the time-out
// instead of waiting again.
int restanteMs(const QDeadlineTimer &prazo)
{
    return int(qMax<qint64>(0, prazo.remainingTime()));
}

// The complements are operator-facing texts; falhaOperador appends them to the short message the
// operator sees.
QString complementoEscrita(int ms)
{
    return QStringLiteral("A impressora não recebeu a etiqueta em %1 ms (tempo esgotado).").arg(ms);
}

QString complementoFechamento(int ms)
{
    return QStringLiteral("A impressora não concluiu o recebimento em %1 ms (tempo esgotado).").arg(ms);
}

// A device or a file, written without ever blocking: the descriptor is
// non-blocking and every wait is a poll bounded by the print's time limit, so
// a printer that stops taking data (paper out, flow control held, a device
// that never drains) fails the print instead of holding the station.
class AlvoArquivo : public AlvoImpressao {
public:
    // Nothing is opened here; abrir does it. With somenteExistente the path must already exist and
    // is neither created nor emptied.
    AlvoArquivo(const QString &caminho, bool somenteExistente, int tempoEscritaMs)
        : m_caminho(caminho), m_somenteExistente(somenteExistente), m_tempoEscritaMs(tempoEscritaMs)
    {
    }

    // Reached with an open descriptor only when fechar never ran, for example after a failed
    // write. Queued serial output is discarded so the close does not wait on a stopped line.
    ~AlvoArquivo() override
    {
        if (m_fd >= 0) {
            if (isatty(m_fd))
                tcflush(m_fd, TCOFLUSH);
            ::close(m_fd);
        }
    }

    // The write deadline starts when the target opens, so the writes and the close's drain wait
    // share one budget of m_tempoEscritaMs.
    void abrir() override
    {
        // A device is written as it is; only a plain file is created or emptied.
        int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
        if (!m_somenteExistente)
            flags |= O_CREAT | O_TRUNC;
        const QByteArray nome = QFile::encodeName(m_caminho);
        // A signal interrupting open is not a failure; the open is simply retried.
        do {
            m_fd = ::open(nome.constData(), flags, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                                   QStringLiteral("Erro de E/S ao abrir \"%1\": %2").arg(m_caminho, erroSistema(errno)));
        m_prazo = QDeadlineTimer(m_tempoEscritaMs, Qt::PreciseTimer);
    }

    // Partial writes are normal on a non-blocking descriptor. For example, with 1000 bytes and 600
    // accepted, p advances by 600 and the loop retries the remaining 400. EAGAIN waits for POLLOUT
    // within the deadline, and any other error throws.
    void escrever(const QByteArray &dados) override
    {
        const char *p = dados.constData();
        qsizetype falta = dados.size();
        while (falta > 0) {
            const ssize_t n = ::write(m_fd, p, size_t(falta));
            if (n > 0) {
                p += n;
                falta -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN and EWOULDBLOCK fall through to the wait below; only other errors are real
            // failures.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                falha(ErroEntradaSaida::Etapa::Escrita, QStringLiteral("gravar em"), erroSistema(errno));
            aguardar(POLLOUT, ErroEntradaSaida::Etapa::Escrita);
        }
    }

    void fechar() override
    {
        // The descriptor is forgotten before anything can throw, so a second fechar, or the
        // destructor, never closes it twice.
        const int fd = m_fd;
        m_fd = -1;
        if (fd < 0)
            return;
        if (isatty(fd)) {
            // A serial line keeps what it has not sent yet: wait for it to
            // drain within the time limit; closing would otherwise wait for
            // as long as the line stays stopped.
            for (;;) {
                // TIOCOUTQ reports the bytes still queued on the line. An ioctl failure, or an
                // empty queue, ends the wait; the poll with no descriptors serves only as a sleep
                // of at most 10 ms per round.
                int pendente = 0;
                if (ioctl(fd, TIOCOUTQ, &pendente) != 0 || pendente <= 0)
                    break;
                // On time-out the queued bytes are flushed before the close, because otherwise
                // close itself would block until the line drains.
                if (m_prazo.hasExpired()) {
                    tcflush(fd, TCOFLUSH);
                    ::close(fd);
                    throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento,
                                           QStringLiteral("Erro de E/S ao fechar \"%1\": tempo esgotado (%2 ms)")
                                               .arg(m_caminho)
                                               .arg(m_tempoEscritaMs),
                                           complementoFechamento(m_tempoEscritaMs));
                }
                ::poll(nullptr, 0, qMin(10, restanteMs(m_prazo) + 1));
            }
        }
        // An interrupted close is treated as done; retrying could close a descriptor that has
        // since been reused.
        if (::close(fd) != 0 && errno != EINTR)
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento,
                                   QStringLiteral("Erro de E/S ao fechar \"%1\": %2").arg(m_caminho, erroSistema(errno)));
    }

private:
    // poll's timeout is the deadline's remaining time, so r == 0 means time ran out; the check at
    // the top of the loop then throws the time-out error.
    void aguardar(short evento, ErroEntradaSaida::Etapa etapa)
    {
        for (;;) {
            if (m_prazo.hasExpired())
                throw ErroEntradaSaida(etapa,
                                       QStringLiteral("Erro de E/S ao gravar em \"%1\": tempo esgotado (%2 ms)")
                                           .arg(m_caminho)
                                           .arg(m_tempoEscritaMs),
                                       complementoEscrita(m_tempoEscritaMs));
            pollfd pfd{m_fd, evento, 0};
            const int r = ::poll(&pfd, 1, restanteMs(m_prazo));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                falha(etapa, QStringLiteral("gravar em"), erroSistema(errno));
            if (r == 0)
                continue; // the time-out is reported above
            // POLLHUP is not handled here; the following write returns the actual error.
            if (pfd.revents & (POLLERR | POLLNVAL))
                falha(etapa, QStringLiteral("gravar em"), QStringLiteral("o dispositivo informou um erro"));
            return; // writable (or hung up: the next write says why)
        }
    }

    // The descriptor stays open after the throw; the destructor closes it.
    [[noreturn]] void falha(ErroEntradaSaida::Etapa etapa, const QString &acao, const QString &motivo)
    {
        throw ErroEntradaSaida(etapa, QStringLiteral("Erro de E/S ao %1 \"%2\": %3").arg(acao, m_caminho, motivo));
    }

    QString m_caminho;
    bool m_somenteExistente;
    int m_tempoEscritaMs;
    // -1 while closed; abrir sets it, and fechar clears it.
    int m_fd = -1;
    QDeadlineTimer m_prazo;
};

// ---- name lookup on a thread of its own, waited for with a time limit

std::mutex g_mutexResolvedor;
// Empty means the default QHostInfo lookup; it is guarded by g_mutexResolvedor because
// DefinirResolvedorNomesImpressora may replace it at any time.
ResolvedorNomesImpressora g_resolvedor;

// A copy is taken under the lock, so a replacement made during a lookup does not change the lookup
// already running.
ResolvedorNomesImpressora resolvedorAtual()
{
    std::lock_guard<std::mutex> trava(g_mutexResolvedor);
    if (g_resolvedor)
        return g_resolvedor;
    return [](const QString &host) { return QHostInfo::fromName(host).addresses(); };
}

// Shared through a shared_ptr between the caller and the lookup thread. A thread that outlives the
// caller's wait therefore still writes into live memory.
struct Busca {
    std::mutex mutex;
    std::condition_variable pronta;
    bool terminou = false;
    QList<QHostAddress> enderecos;
};

// The addresses of a name; false when the time limit ran out first (the
// lookup is left to finish on its own).
bool resolverComPrazo(const QString &host, int ms, QList<QHostAddress> *enderecos)
{
    auto busca = std::make_shared<Busca>();
    // An exception from the resolver is swallowed and leaves an empty list, which abrir reports as
    // an unknown name.
    std::thread([busca, host, resolvedor = resolvedorAtual()] {
        QList<QHostAddress> r;
        try {
            r = resolvedor(host);
        } catch (...) {
        }
        std::lock_guard<std::mutex> trava(busca->mutex);
        busca->enderecos = r;
        busca->terminou = true;
        busca->pronta.notify_all();
    }).detach();
    std::unique_lock<std::mutex> trava(busca->mutex);
    // The predicate guards against spurious wake-ups. A false result means the time limit passed
    // while the detached thread was still running.
    if (!busca->pronta.wait_for(trava, std::chrono::milliseconds(ms), [&] { return busca->terminou; }))
        return false;
    *enderecos = busca->enderecos;
    return true;
}

// A network label printer's raw port, on a non-blocking socket of its own.
// Finding the printer (name lookup and connect) is bounded by the connect
// time-out; writing the label and closing the connection by the print's
// time limit, however slowly the printer takes the bytes.
//
// One label, one connection: once a printer accepted a connection no other
// address is tried, even when that connection is lost at once. A label
// counts as received only when the printer ends the connection in order:
// after the label the sending side is closed (half-close) and the printer's
// own end is waited for; a reset or a broken pipe before the close completes
// (a printer that dropped the connection, or closed it with part of the label
// unread) is a failure.
class AlvoRede : public AlvoImpressao {
public:
    AlvoRede(const QString &host, quint16 porta, int tempoConexaoMs, int tempoEscritaMs)
        : m_host(host), m_porta(porta), m_tempoConexaoMs(tempoConexaoMs), m_tempoEscritaMs(tempoEscritaMs)
    {
    }

    // Closes the socket at once, without the orderly shutdown that fechar performs.
    ~AlvoRede() override { liberar(); }

    // A literal address skips the lookup. The connect deadline starts before the lookup, so for
    // example with 3000 ms and a lookup taking 1000 ms, every connect attempt together gets the
    // remaining 2000 ms.
    void abrir() override
    {
        const QDeadlineTimer prazo(m_tempoConexaoMs, Qt::PreciseTimer);
        QList<QHostAddress> enderecos;
        QHostAddress literal;
        if (literal.setAddress(m_host)) {
            enderecos << literal;
        } else {
            if (!resolverComPrazo(m_host, m_tempoConexaoMs, &enderecos))
                throw ErroEntradaSaida(
                    ErroEntradaSaida::Etapa::Abertura,
                    QStringLiteral("Erro de E/S ao localizar %1: tempo esgotado (%2 ms)").arg(m_host).arg(m_tempoConexaoMs),
                    QStringLiteral("A impressora \"%1\" não foi localizada na rede em %2 ms (tempo esgotado).")
                        .arg(m_host)
                        .arg(m_tempoConexaoMs));
            if (enderecos.isEmpty())
                throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                                       QStringLiteral("Erro de E/S ao localizar %1: nome desconhecido").arg(m_host),
                                       QStringLiteral("A impressora \"%1\" não foi encontrada na rede.").arg(m_host));
        }
        QString motivo;
        bool esgotado = false;
        // Addresses are tried in the order the lookup returned them.
        for (const QHostAddress &endereco : enderecos) {
            if (prazo.hasExpired()) {
                esgotado = true;
                break;
            }
            const Conexao r = conectar(endereco, prazo, &motivo);
            if (r == Conexao::Estabelecida) {
                // The write deadline starts once the connection stands and covers both escrever
                // and fechar.
                m_prazo = QDeadlineTimer(m_tempoEscritaMs, Qt::PreciseTimer);
                return;
            }
            if (r == Conexao::Perdida)
                // The printer took this label's connection: no second one.
                throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                                       QStringLiteral("Erro de E/S ao conectar em %1:%2: %3").arg(m_host).arg(m_porta).arg(motivo),
                                       kComplementoPerdida);
            if (r == Conexao::TempoEsgotado) {
                esgotado = true;
                break;
            }
            // Refused or unreachable: nothing was opened there; the next address.
        }
        // An empty motivo means no attempt got as far as an error of its own (time ran out first),
        // so the failure is reported as a time-out.
        if (esgotado || prazo.hasExpired() || motivo.isEmpty())
            throw ErroEntradaSaida(
                ErroEntradaSaida::Etapa::Abertura,
                QStringLiteral("Erro de E/S ao conectar em %1:%2: tempo esgotado (%3 ms)").arg(m_host).arg(m_porta).arg(m_tempoConexaoMs),
                QStringLiteral("A impressora não aceitou a conexão em %1 ms (tempo esgotado).").arg(m_tempoConexaoMs));
        // Every address refused; the platform reason shown is the one from the last address tried.
        throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                               QStringLiteral("Erro de E/S ao conectar em %1:%2: %3").arg(m_host).arg(m_porta).arg(motivo));
    }

    // MSG_NOSIGNAL turns a printer that has closed the connection into EPIPE, which is reported as
    // a lost connection instead of raising SIGPIPE.
    void escrever(const QByteArray &dados) override
    {
        if (m_fd < 0)
            falha(ErroEntradaSaida::Etapa::Escrita, QStringLiteral("a conexão não está aberta"));
        const char *p = dados.constData();
        qsizetype falta = dados.size();
        while (falta > 0) {
            const ssize_t n = ::send(m_fd, p, size_t(falta), MSG_NOSIGNAL);
            if (n > 0) {
                p += n;
                falta -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                falhaErrno(ErroEntradaSaida::Etapa::Escrita, errno);
            aguardar(POLLOUT, ErroEntradaSaida::Etapa::Escrita);
        }
    }

    // A label counts as delivered only after all three steps. Any failure throws through falha,
    // which closes the socket first.
    void fechar() override
    {
        if (m_fd < 0)
            return;
        const ErroEntradaSaida::Etapa etapa = ErroEntradaSaida::Etapa::Fechamento;
        // 1. The label is complete: the sending side is closed.
        if (::shutdown(m_fd, SHUT_WR) != 0)
            falhaErrno(etapa, erroPendente(errno));
        // 2. The printer's end: whatever it still sends (a status) is read
        // and dropped until it closes its side.
        char descarte[4096];
        for (;;) {
            // recv returning 0 is the printer's own close, which ends this step. EAGAIN waits for
            // POLLIN within the write deadline.
            const ssize_t n = ::recv(m_fd, descarte, sizeof descarte, 0);
            if (n > 0)
                continue;
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                falhaErrno(etapa, errno);
            aguardar(POLLIN, etapa);
        }
        // 3. The close completes (our end acknowledged), unless a reset
        // comes first: the printer closed with part of the label unread.
        for (;;) {
            // A pending SO_ERROR such as a reset arriving during the close is a failure, even
            // after the printer's orderly close.
            const int erro = erroPendente(0);
            if (erro != 0)
                falhaErrno(etapa, erro);
            tcp_info info{};
            socklen_t n = sizeof info;
            if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &n) != 0)
                falhaErrno(etapa, errno);
            // Polled about every 2 ms until the kernel reports TCP_CLOSE or TCP_TIME_WAIT, or
            // until the write deadline expires.
            if (info.tcpi_state == TCP_CLOSE || info.tcpi_state == TCP_TIME_WAIT)
                break;
            if (m_prazo.hasExpired())
                tempoEsgotado(etapa);
            ::poll(nullptr, 0, qMin(2, restanteMs(m_prazo) + 1));
        }
        liberar();
    }

private:
    // How abrir uses each value: Recusada moves on to the next address, Perdida aborts the print,
    // and TempoEsgotado stops the address loop.
    enum class Conexao { Estabelecida, Recusada, Perdida, TempoEsgotado };

    static inline const QString kComplementoPerdida =
        QStringLiteral("A impressora encerrou a conexão sem receber a etiqueta (conexão reiniciada pela impressora).");

    // Any socket from an earlier address is released first, so at most one socket is ever open. On
    // every result other than Estabelecida the socket is closed again.
    Conexao conectar(const QHostAddress &endereco, const QDeadlineTimer &prazo, QString *motivo)
    {
        liberar();
        sockaddr_storage destino{};
        socklen_t tamanho = 0;
        if (endereco.protocol() == QAbstractSocket::IPv6Protocol) {
            auto *a = reinterpret_cast<sockaddr_in6 *>(&destino);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(m_porta);
            const Q_IPV6ADDR ip = endereco.toIPv6Address();
            std::memcpy(&a->sin6_addr, &ip, sizeof ip);
            bool ok = false;
            // A link-local IPv6 address needs its numeric scope; a scope that is not numeric falls
            // back to 0.
            const uint escopo = endereco.scopeId().toUInt(&ok);
            a->sin6_scope_id = ok ? escopo : 0;
            tamanho = sizeof(sockaddr_in6);
        } else {
            auto *a = reinterpret_cast<sockaddr_in *>(&destino);
            a->sin_family = AF_INET;
            a->sin_port = htons(m_porta);
            a->sin_addr.s_addr = htonl(endereco.toIPv4Address());
            tamanho = sizeof(sockaddr_in);
        }
        m_fd = ::socket(destino.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            *motivo = erroSistema(errno);
            return Conexao::Recusada;
        }
        int r;
        do {
            r = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&destino), tamanho);
        } while (r != 0 && errno == EINTR);
        // A non-blocking connect normally reports EINPROGRESS, and its outcome becomes known only
        // once the socket turns writable.
        int erro = r == 0 ? 0 : errno;
        if (erro == EINPROGRESS) {
            for (;;) {
                pollfd pfd{m_fd, POLLOUT, 0};
                // Waits for the shared connect deadline and not a fresh one, so several addresses
                // cannot each take the full time.
                const int p = ::poll(&pfd, 1, restanteMs(prazo));
                if (p < 0 && errno == EINTR)
                    continue;
                if (p == 0) {
                    liberar();
                    return Conexao::TempoEsgotado;
                }
                break;
            }
            // After the socket turns writable, SO_ERROR holds the connect's result, with 0 meaning
            // the connection stands.
            erro = erroPendente(0);
        }
        if (erro == 0)
            return Conexao::Estabelecida;
        *motivo = erroSistema(erro);
        liberar();
        // Refusal and routing or permission errors mean nothing was opened at that address. Any
        // other error is taken as a connection that was accepted and then lost.
        switch (erro) {
        case ECONNREFUSED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT:
        case EACCES:
        case EPERM:
            return Conexao::Recusada;
        case ETIMEDOUT:
            return Conexao::TempoEsgotado;
        default:
            // The connection was made and lost at once (reset after accept).
            return Conexao::Perdida;
        }
    }

    // The socket's pending error (SO_ERROR), or `seNenhum` when it has none.
    int erroPendente(int seNenhum) const
    {
        // A closed socket, or a failed getsockopt, also yields seNenhum.
        int erro = 0;
        socklen_t n = sizeof erro;
        if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &erro, &n) != 0)
            return seNenhum;
        return erro != 0 ? erro : seNenhum;
    }

    // Unlike the file target, POLLERR is not checked here; the next send or recv returns the
    // socket's error.
    void aguardar(short evento, ErroEntradaSaida::Etapa etapa)
    {
        for (;;) {
            if (m_prazo.hasExpired())
                tempoEsgotado(etapa);
            pollfd pfd{m_fd, evento, 0};
            const int r = ::poll(&pfd, 1, restanteMs(m_prazo));
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                falhaErrno(etapa, errno);
            if (r == 0)
                continue; // the time-out is reported above
            return; // ready, or an error the next call reports
        }
    }

    void liberar()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // The socket is closed before the throw. The verb in the message follows the stage: "fechar"
    // for the close and "enviar para" otherwise.
    [[noreturn]] void falha(ErroEntradaSaida::Etapa etapa, const QString &motivo, const QString &complemento = {})
    {
        liberar();
        const QString acao = etapa == ErroEntradaSaida::Etapa::Fechamento ? QStringLiteral("fechar")
                                                                          : QStringLiteral("enviar para");
        throw ErroEntradaSaida(etapa,
                               QStringLiteral("Erro de E/S ao %1 %2:%3: %4").arg(acao, m_host).arg(m_porta).arg(motivo),
                               complemento);
    }

    // These errors carry the lost-connection complement; any other error carries only the platform
    // reason.
    [[noreturn]] void falhaErrno(ErroEntradaSaida::Etapa etapa, int erro)
    {
        // A reset or a broken pipe: the printer dropped the connection
        // before it had the whole label.
        const bool perdida = erro == ECONNRESET || erro == EPIPE || erro == ENOTCONN || erro == ECONNABORTED;
        falha(etapa, erroSistema(erro), perdida ? kComplementoPerdida : QString());
    }

    // The complement depends on the stage: a write time-out and a close time-out tell the operator
    // different things.
    [[noreturn]] void tempoEsgotado(ErroEntradaSaida::Etapa etapa)
    {
        falha(etapa, QStringLiteral("tempo esgotado (%1 ms)").arg(m_tempoEscritaMs),
              etapa == ErroEntradaSaida::Etapa::Fechamento ? complementoFechamento(m_tempoEscritaMs)
                                                            : complementoEscrita(m_tempoEscritaMs));
    }

    QString m_host;
    quint16 m_porta;
    int m_tempoConexaoMs;
    int m_tempoEscritaMs;
    int m_fd = -1;
    QDeadlineTimer m_prazo;
};

// Rejects C0 control characters and DEL; a tab or a newline in a port name, for example, makes it
// invalid.
bool possuiCaractereControle(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

[[noreturn]] void nomeInvalido(const QString &porta, const QString &motivo)
{
    throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Nome,
                           QStringLiteral("Porta de impressão \"%1\" inválida: %2").arg(porta, motivo));
}

// "tcp://host:port" -> host and port; the port defaults to 9100, the raw port
// of network label printers.
std::unique_ptr<AlvoImpressao> alvoRedePorEndereco(const QString &porta, const QString &endereco,
                                                   const ConfiguracaoPortasImpressora &cfg)
{
    const QUrl url(endereco, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QStringLiteral("tcp"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == QStringLiteral("/"))
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        nomeInvalido(porta, QStringLiteral("endereço de rede malformado (use tcp://host:porta)"));
    const int numero = url.port(9100);
    if (numero <= 0 || numero > 65535)
        nomeInvalido(porta, QStringLiteral("porta de rede fora do intervalo"));
    return CriarAlvoRede(url.host(), quint16(numero), cfg.tempoConexaoMs, cfg.tempoEscritaMs);
}

bool ehEnderecoRede(const QString &s)
{
    return s.startsWith(QStringLiteral("tcp://"), Qt::CaseInsensitive);
}

// Windows-1252 at 0x80..0x9F; 0 marks the five unassigned positions.
constexpr char16_t kWindows1252Alto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF map to the byte of the same value. Any other code
// point is looked up in the table, where position i gives byte 0x80 + i and zero slots never
// match. A code point found nowhere becomes '?'.
char byteWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kWindows1252Alto[i] != 0 && kWindows1252Alto[i] == c)
            return char(0x80 + i);
    return '?';
}

// Normalises a code-page name for comparison only. For example, " UTF_8 " becomes "utf8" and
// matches the UTF-8 case below.
QString nomePagina(const QString &pagina)
{
    QString n = pagina.trimmed().toLower();
    n.remove(u'_');
    return n;
}

} // namespace

// toUcs4 joins surrogate pairs, so each character yields exactly one byte; the reserve is sized
// for one byte per UTF-16 unit.
QByteArray CodificarWindows1252(const QString &texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (const char32_t c : texto.toUcs4())
        r.append(byteWindows1252(c));
    return r;
}

// Windows-1252 goes through this file's own table and UTF-8 through Qt. Any other name is handed
// to QStringEncoder, trimmed but otherwise unchanged, and an unknown name throws Erro instead of
// ErroEntradaSaida.
QByteArray CodificarPaginaCodigo(const QString &texto, const QString &pagina)
{
    const QString n = nomePagina(pagina);
    if (n == QLatin1String("windows-1252") || n == QLatin1String("cp1252") || n == QLatin1String("1252"))
        return CodificarWindows1252(texto);
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return texto.toUtf8();
    QStringEncoder codificador(pagina.trimmed().toLatin1().constData());
    if (!codificador.isValid())
        throw Erro(QStringLiteral("Página de código da impressora desconhecida: \"%1\" (paginaCodigo do arquivo de "
                                  "portas de impressão)")
                       .arg(pagina));
    return codificador.encode(texto);
}

// Reads the settings file again on every call.
QString PaginaCodigoImpressora()
{
    return ConfiguracaoPortasImpressora::carregar().paginaCodigo;
}

void DefinirResolvedorNomesImpressora(ResolvedorNomesImpressora resolvedor)
{
    std::lock_guard<std::mutex> trava(g_mutexResolvedor);
    g_resolvedor = std::move(resolvedor);
}

// Lookup order: RASTRO_PRINTER_PORTS, then XDG_CONFIG_HOME, then ~/.config, each followed by
// rastro/printer-ports.ini in the last two cases.
QString ConfiguracaoPortasImpressora::caminhoPadrao()
{
    const QByteArray env = qgetenv("RASTRO_PRINTER_PORTS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rastro/printer-ports.ini");
}

ConfiguracaoPortasImpressora ConfiguracaoPortasImpressora::carregar()
{
    return carregar(caminhoPadrao());
}

// A small reader of our own: port names are matched without regard to case,
// which QSettings does not do on this platform.
ConfiguracaoPortasImpressora ConfiguracaoPortasImpressora::carregar(const QString &arquivo)
{
    // Starts from the type's defaults; anything missing or rejected below leaves a default in
    // place.
    ConfiguracaoPortasImpressora cfg;
    lerArquivoIni(arquivo, [&](const QString &secao, const QString &chave, const QString &lido) {
        QString valor = lido;
        if (secao == QStringLiteral("portas")) {
            // Keys are stored in upper case, matching the upper-case lookup in CriarAlvoImpressao.
            // A repeated key overwrites the earlier one.
            cfg.portas[chave.toUpper()] = valor;
        } else if (secao == QStringLiteral("tempos") || secao == QStringLiteral("rede")) {
            bool ok = false;
            const int ms = valor.toInt(&ok);
            // A value that is not numeric, or is zero or negative, is ignored. "0" for
            // tempoEscritaMs, for example, keeps the default.
            if (!ok || ms <= 0)
                return;
            if (chave.compare(QStringLiteral("tempoConexaoMs"), Qt::CaseInsensitive) == 0)
                cfg.tempoConexaoMs = ms;
            else if (chave.compare(QStringLiteral("tempoEscritaMs"), Qt::CaseInsensitive) == 0)
                cfg.tempoEscritaMs = ms;
        } else if (secao == QStringLiteral("impressao")
                   && chave.compare(QStringLiteral("paginaCodigo"), Qt::CaseInsensitive) == 0) {
            // A trailing ";" comment is removed only from paginaCodigo. For example, "cp850 ;
            // etiquetas" becomes "cp850".
            const int comentario = valor.indexOf(u';');
            if (comentario >= 0)
                valor = valor.left(comentario).trimmed();
            if (!valor.isEmpty())
                cfg.paginaCodigo = valor;
        }
    });
    return cfg;
}

// Expects an upper-case name. For example, "PRN" gives /dev/usb/lp0, "LPT2" gives /dev/usb/lp1 and
// "COM1" gives /dev/ttyS0, while "LPT5" does not match and gives an empty string.
QString ConfiguracaoPortasImpressora::dispositivoPadrao(const QString &p)
{
    static const QRegularExpression re(QStringLiteral("^(PRN|LPT([1-4])|COM([1-4]))$"));
    const auto m = re.match(p);
    if (!m.hasMatch())
        return {};
    if (m.captured(1) == QStringLiteral("PRN"))
        return QStringLiteral("/dev/usb/lp0");
    if (!m.captured(2).isEmpty())
        return QStringLiteral("/dev/usb/lp%1").arg(m.captured(2).toInt() - 1);
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(3).toInt() - 1);
}

std::unique_ptr<AlvoImpressao> CriarAlvoArquivo(const QString &caminho, bool somenteExistente, int tempoEscritaMs)
{
    return std::make_unique<AlvoArquivo>(caminho, somenteExistente, tempoEscritaMs);
}

std::unique_ptr<AlvoImpressao> CriarAlvoRede(const QString &host, quint16 porta, int tempoConexaoMs,
                                             int tempoEscritaMs)
{
    return std::make_unique<AlvoRede>(host, porta, tempoConexaoMs, tempoEscritaMs);
}

// Loads the settings file on every call, so an edited file applies to the next print.
std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta)
{
    return CriarAlvoImpressao(porta, ConfiguracaoPortasImpressora::carregar());
}

std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta, const ConfiguracaoPortasImpressora &cfg)
{
    const QString nome = porta.trimmed();
    if (nome.isEmpty())
        nomeInvalido(porta, QStringLiteral("nenhuma porta escolhida"));
    if (possuiCaractereControle(nome))
        nomeInvalido(porta, QStringLiteral("caracteres de controle no nome"));

    const QString chave = nome.toUpper();
    const auto mapeada = cfg.portas.find(chave);
    if (mapeada != cfg.portas.end()) {
        const QString destino = mapeada->second;
        // A mapped destination is checked the same way the port name itself was checked.
        if (destino.isEmpty() || possuiCaractereControle(destino))
            nomeInvalido(porta, QStringLiteral("destino vazio ou inválido no arquivo de portas"));
        if (ehEnderecoRede(destino))
            return alvoRedePorEndereco(porta, destino, cfg);
        if (destino.compare(kSpooler, Qt::CaseInsensitive) == 0)
            return CriarAlvoSpooler(cfg.tempoConexaoMs, cfg.tempoEscritaMs);
        // Destinations under /dev/ are only written to, never created; any other path is created
        // or emptied.
        return CriarAlvoArquivo(destino, destino.startsWith(QStringLiteral("/dev/")), cfg.tempoEscritaMs);
    }
    if (chave == kSpooler)
        return CriarAlvoSpooler(cfg.tempoConexaoMs, cfg.tempoEscritaMs);
    if (ehEnderecoRede(nome))
        return alvoRedePorEndereco(porta, nome, cfg);
    // Standard device names always use an existing device, so a missing device fails at abrir
    // instead of creating a file.
    const QString dispositivo = ConfiguracaoPortasImpressora::dispositivoPadrao(chave);
    if (!dispositivo.isEmpty())
        return CriarAlvoArquivo(dispositivo, true, cfg.tempoEscritaMs);
    // For example, "/tmp/etiqueta.prn" is created or emptied on each print.
    return CriarAlvoArquivo(nome, nome.startsWith(QStringLiteral("/dev/")), cfg.tempoEscritaMs);
}

// For example, "^CI27 ... ^CI28" returns true and "^CI28 ... ^CI0" returns false; a label with no
// ^CI at all returns false.
bool EtiquetaDeclaraUtf8(const QString &texto)
{
    // The last ^CI wins: a label may switch character sets on its way.
    static const QRegularExpression re(QStringLiteral("\\^CI\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    int ultimo = -1;
    for (auto it = re.globalMatch(texto); it.hasNext();)
        ultimo = it.next().captured(1).toInt();
    return ultimo == 28;
}

QByteArray BytesEtiqueta(const QString &texto, const QString &paginaCodigo)
{
    // CR LF is appended before encoding, so it is encoded along with the label in whatever
    // encoding applies.
    const QString comFim = texto + QStringLiteral("\r\n");
    if (EtiquetaDeclaraUtf8(texto))
        return comFim.toUtf8();
    return CodificarPaginaCodigo(comFim, paginaCodigo);
}

// When the label declares UTF-8, the settings file is never read, so an unknown configured code
// page cannot fail such a print.
QByteArray BytesEtiqueta(const QString &texto)
{
    if (EtiquetaDeclaraUtf8(texto))
        return (texto + QStringLiteral("\r\n")).toUtf8();
    return BytesEtiqueta(texto, PaginaCodigoImpressora());
}

void EnviarImpressora(const QString &texto, const QString &porta)
{
    EnviarImpressora(texto, porta, [](const QString &p) { return CriarAlvoImpressao(p); });
}

namespace {

// The full technical message goes to the log, while the operator gets the given text plus the
// target's complement when it has one.
[[noreturn]] void falhaOperador(const ErroEntradaSaida &e, const QString &texto)
{
    qCWarning(lcLabels).noquote() << e.mensagem();
    if (e.complemento().isEmpty())
        throw Erro(texto);
    throw Erro(texto + u' ' + e.complemento());
}

} // namespace

void EnviarImpressora(const QString &texto, const QString &porta, const FabricaAlvoImpressao &fabrica)
{
    // A blank label sends nothing and does not even create a target.
    if (texto.trimmed().isEmpty())
        return;

    std::unique_ptr<AlvoImpressao> alvo;
    try {
        // Errors from the factory, such as an invalid port name, reach the operator as an opening
        // problem.
        alvo = fabrica(porta);
    } catch (const ErroEntradaSaida &e) {
        falhaOperador(e, QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
    }
    // The bytes before the target opens: a code page that is not known
    // leaves no half-made job behind.
    const QByteArray bytes = BytesEtiqueta(texto);

    try {
        // The label's bytes are already encoded at this point, so only port problems can fail
        // here.
        alvo->abrir();
    } catch (const ErroEntradaSaida &e) {
        falhaOperador(e, QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta));
    }

    try {
        alvo->escrever(bytes);
    } catch (const ErroEntradaSaida &e) {
        // Release the target; the write failure is what the operator is told.
        try {
            // A close error here is swallowed, so the write error is the one reported.
            alvo->fechar();
        } catch (const ErroEntradaSaida &) {
        }
        falhaOperador(e, QStringLiteral("Problemas ao enviar dados para a impressora !"));
    }

    try {
        // For a network printer, a failure here can still mean the label was not fully received.
        alvo->fechar();
    } catch (const ErroEntradaSaida &e) {
        falhaOperador(e, QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
    }
}

} // namespace rastro
