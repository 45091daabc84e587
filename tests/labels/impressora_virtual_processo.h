#pragma once
// The virtual label printer tool (rastro-label-printer) run as a child
// process on a free local port, for tests that need a real network printer.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ImpressoraVirtualProcesso {
public:
    ~ImpressoraVirtualProcesso();
    // Starts the tool on a free port, keeping labels in `pasta` (a temporary
    // folder when empty). False, with the reason, when it does not start.
    // `opcoesRunScript`: the option names the run script passes (--port, --out).
    bool iniciar(QString *motivo, const QString &pasta = QString(), bool opcoesRunScript = false);
    void parar();
    quint16 porta() const { return m_porta; }
    QString endereco() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_porta); }
    QString pasta() const { return m_pasta; }
    QStringList etiquetas() const; // label files, in arrival order
    // Waits (up to a generous limit) until `quantidade` labels were kept.
    bool aguardarEtiquetas(int quantidade) const;
    static QByteArray ler(const QString &arquivo);

private:
    QTemporaryDir m_dir;
    QProcess m_processo;
    QString m_pasta;
    quint16 m_porta = 0;
};
