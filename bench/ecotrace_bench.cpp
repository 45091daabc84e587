// The ECOTRACE client against a service that answers far too much: what one
// request costs in memory and time. The peer is a plain socket on a thread of
// this process that makes its answer up as it writes it (64 KiB at a time),
// so the memory the process gains is the client's.
//
//   /0  200 with a 50 MB body announced by Content-Length
//   /1  200 with a 50 MB body and no length (read until the peer closes)
//   /2  500 with a 5 MB HTML page, chunked
//
// Counters: rss_pico_mb (peak resident set during the request, from
// VmHWM, reset before each request through /proc/self/clear_refs),
// rss_crescimento_mb (that peak over the resident set before the request),
// bytes_escritos_peer_kb (what the peer managed to write before the client gave
// up). Every request must fail with the size limit's text.
#include "ecotrace/cliente_http.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void garantirAplicacao()
{
    static int argc = 1;
    static char nome[] = "rastro_bench";
    static char *argv[] = {nome, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives until the process ends
}

// A field of /proc/self/status, in kB.
long statusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray chave = QByteArray(campo) + ':';
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(chave))
            return linha.mid(chave.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

void zerarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// One connection: reads the request's head, then writes the answer of the
// case, generated on the fly, until done or the client goes away.
class PeerGrande {
public:
    explicit PeerGrande(int caso) : m_caso(caso)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_escuta, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_escuta, 1);
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr *>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_fio = std::thread([this] { servir(); });
    }
    ~PeerGrande()
    {
        terminar();
        ::close(m_escuta);
    }
    // Waits for the peer's thread (it ends once the client is gone).
    void terminar()
    {
        if (m_fio.joinable())
            m_fio.join();
    }
    quint16 porta() const { return m_porta; }
    qint64 escritos() const { return m_escritos; }

private:
    bool escrever(int c, const QByteArray &b)
    {
        qsizetype feito = 0;
        while (feito < b.size()) {
            const ssize_t n = ::send(c, b.constData() + feito, size_t(b.size() - feito), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            feito += n;
            m_escritos += n;
        }
        return true;
    }

    void servir()
    {
        const int c = ::accept(m_escuta, nullptr, nullptr);
        if (c < 0)
            return;
        QByteArray pedido;
        char buf[4096];
        while (!pedido.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pedido.append(buf, n);
        }
        // The rest of the request (its body) is left unread: it is small.
        const qint64 total = m_caso == 2 ? 5LL * 1024 * 1024 : 50LL * 1024 * 1024;
        QByteArray cabeca;
        if (m_caso == 0)
            cabeca = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(total)
                     + "\r\n\r\n";
        else if (m_caso == 1)
            cabeca = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
        else
            cabeca = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
        bool ok = escrever(c, cabeca);
        const QByteArray bloco(64 * 1024, 'x');
        for (qint64 feito = 0; ok && feito < total; feito += bloco.size()) {
            if (m_caso == 2)
                ok = escrever(c, QByteArray::number(bloco.size(), 16) + "\r\n" + bloco + "\r\n");
            else
                ok = escrever(c, bloco);
        }
        if (ok && m_caso == 2)
            escrever(c, "0\r\n\r\n");
        ::close(c);
    }

    int m_caso;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::atomic<qint64> m_escritos{0};
    std::thread m_fio;
};

void BM_RespostaGrandeEcotrace(benchmark::State &state)
{
    garantirAplicacao();
    const int caso = int(state.range(0));
    const int statusEsperado = caso == 2 ? 500 : 200;
    double pico = 0;
    double crescimento = 0;
    double lidos = 0;
    for (auto _ : state) {
        PeerGrande peer(caso);
        rastro::ClienteHttp cliente(rastro::ConfiguracaoEcotrace{});
        const long antes = statusKb("VmRSS");
        zerarPico();
        QString erro;
        try {
            cliente.requisitar("POST", QUrl(QStringLiteral("http://127.0.0.1:%1/Ecotrace/EnviaCorrelacionamentoAbate")
                                                .arg(peer.porta())),
                               "{\"nr_sequencial\":17}");
        } catch (const rastro::ErroHttp &e) {
            erro = e.mensagem();
        }
        const long depois = statusKb("VmHWM");
        if (erro != rastro::ClienteHttp::textoRespostaGrande(statusEsperado)) {
            state.SkipWithError(("expected the size limit's text, got: " + erro.toStdString()).c_str());
            break;
        }
        pico = qMax(pico, depois / 1024.0);
        crescimento = qMax(crescimento, (depois - antes) / 1024.0);
        state.PauseTiming();
        peer.terminar();
        lidos = double(peer.escritos()) / 1024.0;
        state.ResumeTiming();
    }
    state.counters["rss_pico_mb"] = pico;
    state.counters["rss_crescimento_mb"] = crescimento;
    state.counters["bytes_escritos_peer_kb"] = lidos;
}

} // namespace

BENCHMARK(BM_RespostaGrandeEcotrace)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
