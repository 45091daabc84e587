#pragma once
// A virtual network label printer: listens on a TCP port as a label printer's
// raw port does and keeps everything one connection sends as one file
// (etiqueta-000001.prn, etiqueta-000002.prn, ...) in a folder.
#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QHash>

class QTcpSocket;

namespace rastro {

class ImpressoraVirtual : public QObject {
    Q_OBJECT
public:
    explicit ImpressoraVirtual(const QString &pasta, QObject *parent = nullptr);

    // Starts listening; porta 0 takes any free port (see porta()).
    bool iniciar(const QHostAddress &endereco, quint16 porta, QString *erro);
    quint16 porta() const;

    // A connection that sends more than this is cut and its data dropped.
    void setTamanhoMaximo(qint64 bytes) { m_tamanhoMaximo = bytes; }

signals:
    // A label was kept: the file's path and its size.
    void etiquetaRecebida(const QString &arquivo, qint64 bytes);
    void falha(const QString &mensagem);

private:
    void aceitar();
    void ler(QTcpSocket *s);
    void concluir(QTcpSocket *s);
    int proximoNumero() const;

    QTcpServer m_servidor;
    QDir m_pasta;
    QHash<QTcpSocket *, QByteArray> m_recebido;
    qint64 m_tamanhoMaximo = 16 * 1024 * 1024;
    int m_numero = 0;
};

} // namespace rastro
