#pragma once
// A network label printer of the tests, on a loopback port and a thread of
// its own (the printing code blocks the test's thread): it keeps what it
// receives, and can misbehave as real printers do — close the connection as
// soon as it has the label, take the bytes very slowly, or take none at all.
//
// `limiteMs` is the tests' hang guard: when it runs out the printer drops
// the connection, so code that would have waited forever gets its error and
// the test can tell that it took too long.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

class ImpressoraRedeTeste {
public:
    enum class Modo {
        Recebe,         // reads everything until the sender closes
        FechaAoReceber, // reads `bytesEsperados` bytes, then closes in order
        Gotejante,      // reads 2 KB every 100 ms
        Parada,         // accepts the connection and never reads
    };

    ImpressoraRedeTeste() = default;
    ~ImpressoraRedeTeste();
    ImpressoraRedeTeste(const ImpressoraRedeTeste &) = delete;
    ImpressoraRedeTeste &operator=(const ImpressoraRedeTeste &) = delete;

    bool iniciar(Modo modo, qint64 bytesEsperados = 0, int limiteMs = 30000);
    quint16 porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_porta); }

    // Stops the printer (after its connection ended, or at once with
    // `interromper`) and returns what it received.
    QByteArray recebido(bool interromper = false);

private:
    void executar();

    Modo m_modo = Modo::Recebe;
    qint64 m_esperados = 0;
    int m_limiteMs = 30000;
    int m_escuta = -1;
    quint16 m_porta = 0;
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::mutex m_mutex;
    QByteArray m_recebido;
};
