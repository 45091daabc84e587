/*
 * Runs the virtual label printer tool as a child process and lets tests look at the label files it
 * writes. iniciar starts the tool on port 0 with an output folder. It then reads standard output
 * up to the first complete line and takes the port from its "ouvindo em host:port" text, so porta
 * and endereco mean something only after iniciar returned true. etiquetas lists the etiqueta-*.prn
 * files and aguardarEtiquetas polls that list. parar, which the destructor also calls, asks the
 * process to end before killing it.
 */
#include "impressora_virtual_processo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

ImpressoraVirtualProcesso::~ImpressoraVirtualProcesso()
{
    parar();
}

void ImpressoraVirtualProcesso::parar()
{
    // terminate asks for an orderly exit, and kill is used only if that has not ended the process
    // within 5 s.
    if (m_processo.state() != QProcess::NotRunning) {
        m_processo.terminate();
        if (!m_processo.waitForFinished(5000)) {
            m_processo.kill();
            m_processo.waitForFinished(5000);
        }
    }
}

bool ImpressoraVirtualProcesso::iniciar(QString *motivo, const QString &pasta, bool opcoesRunScript)
{
    // An empty pasta means the etiquetas folder inside m_dir, which QTemporaryDir removes together
    // with this object.
    m_pasta = pasta.isEmpty() ? m_dir.filePath(QStringLiteral("etiquetas")) : pasta;
    m_processo.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the tool pick a free port. The two spellings name the same two settings, one set
    // as the run script passes them and the other as the tool's own.
    m_processo.start(QStringLiteral(RASTRO_LABEL_PRINTER_BIN),
                     {opcoesRunScript ? QStringLiteral("--port") : QStringLiteral("--porta"), QStringLiteral("0"),
                      opcoesRunScript ? QStringLiteral("--out") : QStringLiteral("--pasta"), m_pasta});
    if (!m_processo.waitForStarted(10000)) {
        *motivo = m_processo.errorString();
        return false;
    }
    static const QRegularExpression re(QStringLiteral("ouvindo em [^:]+:(\\d+)"));
    QByteArray saida;
    const QDeadlineTimer limite(15000);
    // Output arrives in pieces, so it is appended until a newline shows that the whole first line
    // is there for the regex.
    while (!saida.contains('\n')) {
        if (limite.hasExpired() || m_processo.state() == QProcess::NotRunning) {
            *motivo = QStringLiteral("the virtual printer did not report its port: ")
                      + QString::fromUtf8(saida + m_processo.readAllStandardError());
            return false;
        }
        // Each wait lasts at most 200 ms, so the 15 s limit and an exited process are checked
        // often.
        m_processo.waitForReadyRead(200);
        saida += m_processo.readAllStandardOutput();
    }
    const auto m = re.match(QString::fromUtf8(saida));
    if (!m.hasMatch()) {
        *motivo = QStringLiteral("unexpected first line: ") + QString::fromUtf8(saida);
        return false;
    }
    m_porta = quint16(m.captured(1).toUInt());
    return true;
}

QStringList ImpressoraVirtualProcesso::etiquetas() const
{
    QDir d(m_pasta);
    QStringList r;
    // Sorting by name gives arrival order because the numbers are zero-padded, as in
    // etiqueta-000001.prn before etiqueta-000002.prn.
    for (const QString &n : d.entryList({QStringLiteral("etiqueta-*.prn")}, QDir::Files, QDir::Name))
        r << d.filePath(n);
    return r;
}

bool ImpressoraVirtualProcesso::aguardarEtiquetas(int quantidade) const
{
    const QDeadlineTimer limite(15000);
    while (etiquetas().size() < quantidade) {
        if (limite.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QByteArray ImpressoraVirtualProcesso::ler(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
