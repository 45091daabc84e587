/*
 * Decides whether Qt could start a windowing platform, without creating a QApplication, by running
 * the same checks Qt's start-up would. TelaGraficaDisponivel builds the candidate list the way Qt
 * does and passes each name to plataformaDisponivel. That function requires the plugin file to
 * exist and, for xcb and wayland, requires the display server to accept a real connection. The
 * first candidate that passes ends the search with true. Otherwise the first candidate's failure
 * reason is reported. libxcb is loaded with dlopen only for the probe, so the program does not
 * link against it.
 */
#include "tela_grafica.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace rastro {

namespace {

// The platform plugin's file is present (Qt tries the next candidate when
// it is not).
bool pluginPlataforma(const QString &nome)
{
    // Qt's plugin directory for this installation, plus its platforms subfolder.
    const QDir pasta(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // The glob accepts any suffix after the name: for "xcb" the pattern is "libqxcb*.so".
    return !pasta.entryList({QStringLiteral("libq%1*.so").arg(nome)}, QDir::Files).isEmpty();
}

// An X server connection through libxcb, the library Qt's xcb platform
// uses: it also checks the authorisation, as Qt's start-up will.
bool conectaX11(const QByteArray &display, QString *motivo)
{
    // RTLD_LOCAL keeps libxcb's symbols private to this handle, and the handle is closed again
    // before returning.
    void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) {
        *motivo = QStringLiteral("a biblioteca libxcb não está instalada");
        return false;
    }
    using Conectar = void *(*)(const char *, int *);
    using TemErro = int (*)(void *);
    using Desconectar = void (*)(void *);
    auto conectar = reinterpret_cast<Conectar>(dlsym(xcb, "xcb_connect"));
    auto temErro = reinterpret_cast<TemErro>(dlsym(xcb, "xcb_connection_has_error"));
    auto desconectar = reinterpret_cast<Desconectar>(dlsym(xcb, "xcb_disconnect"));
    bool ok = false;
    if (conectar && temErro && desconectar) {
        // The display string goes to libxcb as it stands; the null pointer means the screen number
        // is not asked for.
        void *c = conectar(display.constData(), nullptr);
        // libxcb signals a failed connect through the error flag rather than a null pointer, so
        // both are checked.
        ok = c && temErro(c) == 0;
        // An errored connection is still disconnected so that its memory is released.
        if (c)
            desconectar(c);
    }
    dlclose(xcb);
    if (!ok)
        *motivo = QStringLiteral("não foi possível conectar à tela %1 (DISPLAY)").arg(QString::fromLocal8Bit(display));
    return ok;
}

bool conectaWayland(QString *motivo)
{
    // An unset WAYLAND_DISPLAY falls back to "wayland-0".
    QByteArray nome = qgetenv("WAYLAND_DISPLAY");
    if (nome.isEmpty())
        nome = "wayland-0";
    QByteArray caminho = nome;
    // An absolute name is the socket path itself. Otherwise it is joined to the runtime directory:
    // with XDG_RUNTIME_DIR=/run/user/1000 and no WAYLAND_DISPLAY, the path is
    // /run/user/1000/wayland-0.
    if (!nome.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            *motivo = QStringLiteral("XDG_RUNTIME_DIR não definido para a tela Wayland");
            return false;
        }
        caminho = runtime + '/' + nome;
    }
    sockaddr_un endereco {};
    endereco.sun_family = AF_UNIX;
    // The path must be shorter than sun_path because the zero-initialised address must keep a
    // terminating NUL after the memcpy.
    if (size_t(caminho.size()) >= sizeof endereco.sun_path) {
        *motivo = QStringLiteral("caminho da tela Wayland longo demais");
        return false;
    }
    std::memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
    // SOCK_CLOEXEC keeps this short-lived probe socket from passing to any child process started
    // before it is closed.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect only shows that something is listening there; the socket is closed at
    // once.
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0;
    if (s >= 0)
        ::close(s);
    if (!ok)
        *motivo = QStringLiteral("não foi possível conectar à tela Wayland %1").arg(QString::fromLocal8Bit(caminho));
    return ok;
}

// One candidate platform, as Qt names it ("xcb", "wayland", "offscreen"...;
// arguments after ':' do not matter here).
bool plataformaDisponivel(const QString &nome, QString *motivo)
{
    if (nome == QLatin1String("xcb")) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty()) {
            *motivo = QStringLiteral("nenhuma tela disponível (a variável DISPLAY não está definida)");
            return false;
        }
        if (!pluginPlataforma(nome)) {
            *motivo = QStringLiteral("o plugin de plataforma xcb do Qt não está instalado");
            return false;
        }
        return conectaX11(display, motivo);
    }
    // Names such as "wayland-egl" also match, but only the plain wayland plugin file is checked.
    if (nome.startsWith(QLatin1String("wayland"))) {
        if (!pluginPlataforma(QStringLiteral("wayland"))) {
            *motivo = QStringLiteral("o plugin de plataforma wayland do Qt não está instalado");
            return false;
        }
        return conectaWayland(motivo);
    }
    // offscreen, minimal, vnc, linuxfb, eglfs...: no display server to
    // reach; the plugin must exist.
    if (!pluginPlataforma(nome)) {
        *motivo = QStringLiteral("o plugin de plataforma %1 do Qt não está instalado").arg(nome);
        return false;
    }
    return true;
}

} // namespace

bool TelaGraficaDisponivel(QString *motivo)
{
    QString local;
    // `m` refers to the caller's string when one is given and to a local otherwise, so later
    // writes need no null checks.
    QString &m = motivo ? *motivo : local;
    m.clear();
    // Qt's own order: QT_QPA_PLATFORM (a ';'-separated list), else the
    // session type's platform before the build's default.
    QStringList candidatos;
    const QString pedido = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!pedido.isEmpty()) {
        // Empty entries are dropped: "xcb;;offscreen" gives two candidates.
        candidatos = pedido.split(u';', Qt::SkipEmptyParts);
    } else {
        const QString sessao = qEnvironmentVariable("XDG_SESSION_TYPE");
        if (sessao == QLatin1String("wayland"))
            candidatos << QStringLiteral("wayland");
        candidatos << QStringLiteral("xcb");
    }
    QString primeiroMotivo;
    for (const QString &c : candidatos) {
        QString porque;
        // Only the name before ':' counts, trimmed: "xcb:foo" is checked as "xcb".
        if (plataformaDisponivel(c.section(u':', 0, 0).trimmed(), &porque))
            return true;
        // The first candidate is the one Qt prefers, so its reason is the one kept.
        if (primeiroMotivo.isEmpty())
            primeiroMotivo = porque;
    }
    // A list with no entries at all, such as QT_QPA_PLATFORM=";", ends with the generic message.
    m = primeiroMotivo.isEmpty() ? QStringLiteral("nenhuma tela disponível") : primeiroMotivo;
    return false;
}

} // namespace rastro
