#pragma once
// Small helpers of the peripherals tests: the application object, a real
// pseudo-terminal pair standing for a reader line, waiting on the event loop
// with an upper bound, and a private temporary folder for "PORT.INI".
#include <QCoreApplication>
#include <QString>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <termios.h>
#include <unistd.h>

namespace rastro::teste {

inline void garantirApp()
{
    static int argc = 1;
    static char nome[] = "rastro_peripherals_tests";
    static char *argv[] = {nome, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The source and build trees (the environment of the test run, else the
// paths this test was built with).
inline QString diretorioFonte()
{
    const QString d = qEnvironmentVariable("RASTRO_SOURCE_DIR");
    return d.isEmpty() ? QStringLiteral(RASTRO_PERIFERICOS_FONTE) : d;
}
inline QString diretorioBinario()
{
    const QString d = qEnvironmentVariable("RASTRO_BINARY_DIR");
    return d.isEmpty() ? QStringLiteral(RASTRO_PERIFERICOS_BINARIO) : d;
}

// Runs the event loop until the condition holds or the bound passes.
inline bool esperarAte(const std::function<bool()> &condicao, int limiteMs = 5000)
{
    QDeadlineTimer prazo(limiteMs);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Lets the event loop run for a while (to show that nothing arrives).
inline void rodarEventos(int ms)
{
    esperarAte([] { return false; }, ms);
}

// A pseudo-terminal pair: the slave is the reader's device, the master is
// the reader's end of the line.
class ParPty {
public:
    ParPty()
    {
        m_mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_mestre >= 0 && ::grantpt(m_mestre) == 0 && ::unlockpt(m_mestre) == 0) {
            m_escravo = QString::fromLocal8Bit(::ptsname(m_mestre));
            termios t {};
            if (::tcgetattr(m_mestre, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(m_mestre, TCSANOW, &t);
            }
        }
    }
    ~ParPty() { fecharMestre(); }
    ParPty(const ParPty &) = delete;
    ParPty &operator=(const ParPty &) = delete;

    bool valido() const { return m_mestre >= 0 && !m_escravo.isEmpty(); }
    const QString &escravo() const { return m_escravo; }

    bool enviar(const QByteArray &bytes)
    {
        return ::write(m_mestre, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }
    // The reader is unplugged.
    void fecharMestre()
    {
        if (m_mestre >= 0)
            ::close(m_mestre);
        m_mestre = -1;
    }

private:
    int m_mestre = -1;
    QString m_escravo;
};

// Points the user's temporary folder at a private folder for one test.
class PastaTemporariaUsuario {
public:
    PastaTemporariaUsuario()
    {
        m_antiga = qgetenv("TMPDIR");
        m_tinha = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    ~PastaTemporariaUsuario()
    {
        if (m_tinha)
            qputenv("TMPDIR", m_antiga);
        else
            qunsetenv("TMPDIR");
    }
    QString caminho() const { return m_dir.path(); }
    QString portIni() const { return m_dir.path() + QStringLiteral("/KORVEL/PORT.INI"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_antiga;
    bool m_tinha = false;
};

} // namespace rastro::teste
