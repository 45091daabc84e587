/*
 * Builds and runs a private cupsd for the spooler tests. iniciar checks that cupsd and the system
 * CUPS helpers are present, lays out a server root in a temporary folder, writes a shell backend
 * and two configuration files, starts cupsd in the foreground and waits for its socket. It then
 * points this process's CUPS client at that socket through the environment and cupsSetServer.
 * criarFilaPadrao needs iniciar first, because lpadmin uses m_socket. trabalhos and
 * aguardarTrabalhos read the job files that the backend leaves in pastaSaida. The destructor stops
 * cupsd and resets the client's choice of server.
 */
#include "servidor_cups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>
#include <cstdlib>

namespace {

// Fails when the file cannot be opened or when fewer bytes than conteudo were written. Permissions
// are set after close, and the result of setPermissions is what the caller gets.
bool gravar(const QString &caminho, const QByteArray &conteudo, QFileDevice::Permissions perm)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        return false;
    f.close();
    return f.setPermissions(perm);
}

// Owner may read and write, everyone else may only read; used for the configuration files.
const QFileDevice::Permissions kLeitura = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther;
// kLeitura plus execute for everyone, for the backend script that cupsd runs.
const QFileDevice::Permissions kExecucao = kLeitura | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                           | QFileDevice::ExeOther;
// A folder that anyone can enter and list but only the owner can write. The output and spool
// folders add write access for group and others.
const QFileDevice::Permissions kPastaAberta = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther;

} // namespace

// QTemporaryDir replaces XXXXXX with random characters, so each instance gets its own server root
// under the system temp path.
ServidorCups::ServidorCups() : m_dir(QDir::tempPath() + QStringLiteral("/rastro-cups-XXXXXX")) {}

ServidorCups::~ServidorCups()
{
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
    // Passing nullptr returns the CUPS client to its default server choice, so later code in this
    // process no longer aims at the removed socket.
    cupsSetServer(nullptr);
}

QString ServidorCups::pastaSaida() const
{
    return m_dir.filePath(QStringLiteral("saida"));
}

bool ServidorCups::iniciar(QString *motivo)
{
    // With a list of paths, findExecutable searches only those folders and not PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (cupsd.isEmpty()) {
        *motivo = QStringLiteral("cupsd is not installed (package cups)");
        return false;
    }
    // The helper folders linked below come from here; without them cupsd has no filters or daemon
    // programs.
    if (!QFileInfo::exists(QStringLiteral("/usr/lib/cups/daemon"))) {
        *motivo = QStringLiteral("/usr/lib/cups is missing");
        return false;
    }
    if (!m_dir.isValid()) {
        *motivo = QStringLiteral("no temporary folder");
        return false;
    }
    const QString raiz = m_dir.path();
    // The backend runs as the scheduler's unprivileged user: it must reach
    // its own script and the output folder.
    QFile::setPermissions(raiz, kPastaAberta);
    // bin/backend is a real folder, not a link, so the gravar backend can be written into it next
    // to the linked helpers.
    for (const char *sub : {"spool", "cache", "state", "log", "bin", "bin/backend", "saida"})
        QDir(raiz).mkpath(QString::fromLatin1(sub));
    // The backend runs as another user and creates job files here, so group and others need write
    // access; spool gets the same.
    QFile::setPermissions(pastaSaida(), kPastaAberta | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    QFile::setPermissions(raiz + QStringLiteral("/spool"),
                          kPastaAberta | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    // ServerBin is raiz/bin, so each system helper folder is linked under it. A link that already
    // exists or fails is not checked.
    for (const char *sub : {"filter", "daemon", "cgi-bin", "driver", "monitor", "notifier"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub),
                    raiz + QStringLiteral("/bin/") + QString::fromLatin1(sub));

    // With no arguments cupsd is asking for devices, and the script reports one direct device.
    // Otherwise the folder is the device URI without its gravar: prefix, and argument 1 is the job
    // id padded to six digits, so job 7 becomes job-000007.prn. Argument 6 is the file to copy;
    // without it stdin is copied. Writing to .tmp and then moving the file means a job file
    // appears only when complete.
    const QByteArray backend =
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then echo 'direct gravar \"Unknown\" \"Rastro test file writer\"'; exit 0; fi\n"
        "dir=\"${DEVICE_URI#gravar:}\"\n"
        "out=\"$dir/job-$(printf %06d \"$1\").prn\"\n"
        "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi && mv \"$out.tmp\" \"$out\"\n";
    // This one path is used for Listen, for the readiness check, for lpadmin -h and for
    // CUPS_SERVER.
    m_socket = raiz + QStringLiteral("/cups.sock");
    // cupsd listens on the socket path only, allows every location and operation and uses no
    // authentication, so lpadmin and print jobs from this user need no credentials.
    const QByteArray conf = "Listen " + m_socket.toUtf8() +
                            "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
    // Every path cupsd writes is placed under the temporary root; only DataDir stays the system's.
    const QByteArray arquivos = "ServerRoot " + raiz.toUtf8() + "\nRequestRoot " + raiz.toUtf8() + "/spool\nTempDir " +
                                raiz.toUtf8() + "/spool\nCacheDir " + raiz.toUtf8() + "/cache\nStateDir " +
                                raiz.toUtf8() + "/state\nErrorLog " + raiz.toUtf8() + "/log/error_log\nAccessLog " +
                                raiz.toUtf8() + "/log/access_log\nPageLog " + raiz.toUtf8() +
                                "/log/page_log\nServerBin " + raiz.toUtf8() +
                                "/bin\nDataDir /usr/share/cups\nSystemGroup root\n";
    if (!gravar(raiz + QStringLiteral("/bin/backend/gravar"), backend, kExecucao)
        || !gravar(raiz + QStringLiteral("/cupsd.conf"), conf, kLeitura)
        || !gravar(raiz + QStringLiteral("/cups-files.conf"), arquivos, kLeitura)) {
        *motivo = QStringLiteral("could not write the scheduler's files");
        return false;
    }

    m_cupsd = std::make_unique<QProcess>();
    // Merged channels let a single readAll collect everything cupsd printed when it fails.
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd->setWorkingDirectory(raiz);
    // -f keeps cupsd in the foreground, so this QProcess owns it and can stop it. -c and -s name
    // the two files written above.
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), raiz + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), raiz + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd->waitForStarted(10000)) {
        *motivo = QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
        return false;
    }
    const QDeadlineTimer limite(20000);
    // The socket file appears once cupsd listens. It is polled every 50 ms for up to 20 s, and an
    // early exit of cupsd ends the wait.
    while (!QFileInfo::exists(m_socket)) {
        if (m_cupsd->state() == QProcess::NotRunning || limite.hasExpired()) {
            // The last 800 bytes of the error log are added to the reason. If the log was never
            // created, open fails and nothing is added.
            QFile log(raiz + QStringLiteral("/log/error_log"));
            log.open(QIODevice::ReadOnly);
            *motivo = QStringLiteral("cupsd could not run here: ") + QString::fromUtf8(m_cupsd->readAll())
                      + QString::fromUtf8(log.readAll().right(800));
            return false;
        }
        QThread::msleep(50);
    }

    // This process's CUPS client talks to the scheduler above only.
    qputenv("CUPS_SERVER", m_socket.toUtf8());
    // The client can also take its default destination from these variables; unsetting them leaves
    // the choice to the scheduler's default queue.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    qputenv("HOME", raiz.toUtf8()); // no user lpoptions
    // This sets the server in the library directly, whenever the library reads CUPS_SERVER.
    cupsSetServer(m_socket.toUtf8().constData());
    return true;
}

// Runs lpadmin against m_socket, both with -h and through CUPS_SERVER in the child's environment.
// A run longer than 20 s, a crash or a nonzero exit all fail, with lpadmin's output as the reason.
bool ServidorCups::lpadmin(const QStringList &args, QString *motivo)
{
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    if (lpadmin.isEmpty()) {
        *motivo = QStringLiteral("lpadmin is not installed (package cups-client)");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(lpadmin, QStringList{QStringLiteral("-h"), m_socket} + args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *motivo = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

bool ServidorCups::criarFilaPadrao(const QString &nome, QString *motivo)
{
    // -p creates the queue, -E enables it and -v sets the gravar: URI whose folder the backend
    // extracts. No model is given, so the queue is raw. The second call, -d, makes it the default,
    // and && skips that call when the first one fails, keeping the first reason.
    return lpadmin({QStringLiteral("-p"), nome, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("gravar:") + pastaSaida()},
                   motivo)
           && lpadmin({QStringLiteral("-d"), nome}, motivo);
}

QStringList ServidorCups::trabalhos() const
{
    QDir d(pastaSaida());
    QStringList r;
    // The names are zero-padded, so name order is job order. A .tmp file still being written does
    // not match job-*.prn.
    for (const QString &n : d.entryList({QStringLiteral("job-*.prn")}, QDir::Files, QDir::Name))
        r << d.filePath(n);
    return r;
}

bool ServidorCups::aguardarTrabalhos(int quantidade) const
{
    const QDeadlineTimer limite(30000);
    // Polls every 50 ms for up to 30 s.
    while (trabalhos().size() < quantidade) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}
