/*
 * Stands in for a network printer on loopback TCP. iniciar binds a listening socket on a port the
 * kernel picks, stores it in `m_porta` and starts a thread running executar. That thread accepts
 * one connection and reads it at the pace its mode sets. Received bytes go into `m_recebido` under
 * `m_mutex`, and `m_parar` lets another thread stop the loop. recebido joins the thread before
 * returning the bytes, so the sender must connect after iniciar and read the result only through
 * recebido.
 */
#include "impressora_rede_teste.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ImpressoraRedeTeste::~ImpressoraRedeTeste()
{
    // Stops and joins the thread before closing the listening socket, because the thread may still
    // be polling that socket.
    recebido(true);
    if (m_escuta >= 0)
        ::close(m_escuta);
}

bool ImpressoraRedeTeste::iniciar(Modo modo, qint64 bytesEsperados, int limiteMs)
{
    m_modo = modo;
    m_esperados = bytesEsperados;
    m_limiteMs = limiteMs;
    m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_escuta < 0)
        return false;
    const int um = 1;
    ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    // Set on the listening socket before listen(), so the accepted connection inherits the small
    // buffer.
    if (modo == Modo::Gotejante || modo == Modo::Parada) {
        // A small receive buffer: the sender feels the printer's pace.
        const int pequeno = 4096;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into `m_porta`.
    a.sin_port = 0;
    if (::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_escuta, 4) != 0)
        return false;
    socklen_t n = sizeof a;
    ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n);
    m_porta = ntohs(a.sin_port);
    m_thread = std::thread([this] { executar(); });
    return true;
}

// With `interromper` false, this blocks until executar ends on its own: the peer closes, the
// FechaAoReceber count is reached, or `m_limiteMs` passes.
QByteArray ImpressoraRedeTeste::recebido(bool interromper)
{
    if (interromper)
        m_parar = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> trava(m_mutex);
    return m_recebido;
}

void ImpressoraRedeTeste::executar()
{
    QElapsedTimer relogio;
    relogio.start();
    // Checked on every turn of both loops. The 50 ms poll timeouts bound how late a stop or the
    // time limit is noticed.
    const auto esgotado = [&] { return m_parar.load() || relogio.elapsed() > m_limiteMs; };

    int conexao = -1;
    while (conexao < 0 && !esgotado()) {
        pollfd p{m_escuta, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0)
            conexao = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (conexao < 0)
        return;

    char buffer[65536];
    qint64 total = 0;
    bool fim = false;
    while (!fim && !esgotado()) {
        // Parada never reads: the connection stays open and the sender stalls once the buffers
        // fill, until the stop flag or the time limit.
        if (m_modo == Modo::Parada) {
            ::poll(nullptr, 0, 50);
            continue;
        }
        // Waiting 100 ms before each read of at most 2048 bytes caps the intake at about 2048 × 10
        // = 20480 bytes a second.
        if (m_modo == Modo::Gotejante)
            ::poll(nullptr, 0, 100);
        pollfd p{conexao, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        qint64 quanto = m_modo == Modo::Gotejante ? 2048 : qint64(sizeof buffer);
        // Never reads past the expected count. With `m_esperados` at 100000, the first read takes
        // 65536 bytes and the second is capped at 34464, after which the connection closes with
        // any later bytes left unread.
        if (m_modo == Modo::FechaAoReceber)
            quanto = qMin(quanto, m_esperados - total);
        const ssize_t lidos = ::read(conexao, buffer, size_t(quanto));
        // A read of 0 means the peer closed, and a negative read is an error; either one ends the
        // loop.
        if (lidos <= 0)
            break;
        total += lidos;
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_recebido.append(buffer, lidos);
        }
        if (m_modo == Modo::FechaAoReceber && total >= m_esperados)
            fim = true;
    }
    ::close(conexao);
}
