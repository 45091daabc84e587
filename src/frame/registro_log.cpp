/*
 * Appends every Qt message that passes the logging rules to a file, one timestamped line each, and
 * hands only critical and fatal messages on to the handler that was active before.
 * instalarArquivoLog opens the file, swaps in manipulador and keeps the old handler;
 * removerArquivoLog puts that handler back and closes the file. The file, the previous handler and
 * the installed flag are shared state guarded by one mutex, so messages from any thread can be
 * written while the other two run. The flag makes repeated installs or removals do nothing.
 */
#include "registro_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <memory>

namespace rastro {

namespace {

QMutex g_mutex;
QFile *g_arquivo = nullptr;
QtMessageHandler g_anterior = nullptr;
bool g_instalado = false;

const char *nomeNivel(QtMsgType tipo)
{
    switch (tipo) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?";
}

void manipulador(QtMsgType tipo, const QMessageLogContext &ctx, const QString &mensagem)
{
    // The previous handler is copied under the lock but called only after the lock is released, so
    // a previous handler that logs again cannot re-enter manipulador and block on the
    // non-recursive mutex.
    QtMessageHandler anterior = nullptr;
    {
        QMutexLocker trava(&g_mutex);
        anterior = g_anterior;
        if (g_arquivo) {
            const QByteArray linha = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' '
                                     + nomeNivel(tipo) + ' ' + (ctx.category ? ctx.category : "default") + ": "
                                     + mensagem.toUtf8() + '\n';
            g_arquivo->write(linha);
            // Flushing after each line keeps everything written so far in the file even if the
            // host process ends abruptly.
            g_arquivo->flush();
        }
    }
    // The file gets everything the logging rules let through; the host's
    // handler (its console) only critical messages, since the host shows
    // an entry point's failure itself.
    if (anterior && (tipo == QtCriticalMsg || tipo == QtFatalMsg))
        anterior(tipo, ctx, mensagem);
}

} // namespace

QString caminhoArquivoLog()
{
    const QString explicito = qEnvironmentVariable("RASTRO_LOG_FILE");
    if (!explicito.isEmpty())
        return explicito;
    QString estado = qEnvironmentVariable("XDG_STATE_HOME");
    if (estado.isEmpty() || !QDir::isAbsolutePath(estado))
        estado = QDir::homePath() + QStringLiteral("/.local/state");
    return estado + QStringLiteral("/rastro/rastro.log");
}

void instalarArquivoLog()
{
    // The handler swap calls no handler, so the lock can be held across it.
    QMutexLocker trava(&g_mutex);
    if (g_instalado)
        return;
    const QString caminho = caminhoArquivoLog();
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    auto arquivo = std::make_unique<QFile>(caminho);
    // On failure the unique_ptr frees the QFile and g_instalado stays false, so a later entry
    // point tries to open the file again.
    if (!arquivo->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    g_arquivo = arquivo.release();
    g_anterior = qInstallMessageHandler(manipulador);
    g_instalado = true;
}

void removerArquivoLog()
{
    QMutexLocker trava(&g_mutex);
    if (!g_instalado)
        return;
    // The previous handler is restored before the file is deleted; both happen under the lock, so
    // no message can reach a deleted file.
    qInstallMessageHandler(g_anterior);
    delete g_arquivo;
    g_arquivo = nullptr;
    g_anterior = nullptr;
    g_instalado = false;
}

} // namespace rastro
