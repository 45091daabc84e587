#pragma once
// A throw-away CUPS scheduler for the spooler tests: cupsd started from a
// temporary folder, listening on a local socket only, with a raw queue whose
// backend writes each job to a file (job-<id>.prn) in a folder.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ServidorCups {
public:
    ServidorCups();
    ~ServidorCups();

    // Starts cupsd and points this process's CUPS client at it. False, with
    // the reason, when the machine cannot run one.
    bool iniciar(QString *motivo);
    // Adds the raw queue and makes it the default destination.
    bool criarFilaPadrao(const QString &nome, QString *motivo);

    QString pastaSaida() const;
    // The job files written so far, in job order.
    QStringList trabalhos() const;
    // Waits (up to a generous limit) until `quantidade` jobs were written.
    bool aguardarTrabalhos(int quantidade) const;

private:
    bool lpadmin(const QStringList &args, QString *motivo);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    QString m_socket;
};
