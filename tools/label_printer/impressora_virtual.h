#pragma once
// A virtual network label printer: listens on a TCP port as a label printer's
// raw port does and keeps everything one connection sends as one file
// (etiqueta-000001.prn, etiqueta-000002.prn, ...) in a folder, with the image
// of the label it holds beside it (etiqueta-000001.png; a second label in the
// same file becomes etiqueta-000001-2.png, ...). Graphics sent with ~DG stay
// in the printer's memory for the labels that follow, as on a real printer.
#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QHash>

#include "renderizador_zpl.h"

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

    // The printer's resolution (dots per inch) for the label images;
    // replaces the printer (its graphics memory is emptied).
    void setDpi(int dpi) { m_renderizador = RenderizadorZpl(dpi); }
    // Writes no images when false.
    void setGravarImagens(bool gravar) { m_gravarImagens = gravar; }

signals:
    // A label was kept: the file's path and its size.
    void etiquetaRecebida(const QString &arquivo, qint64 bytes);
    void falha(const QString &mensagem);
    // The image of a label was written beside its file.
    void imagemGravada(const QString &arquivo);
    // What the renderer had to say about a label (unknown commands, ...).
    void avisoEtiqueta(const QString &arquivo, const QString &aviso);

private:
    void aceitar();
    void ler(QTcpSocket *s);
    void concluir(QTcpSocket *s);
    int proximoNumero() const;
    void gravarImagens(const QString &caminhoPrn, const QByteArray &dados);

    QTcpServer m_servidor;
    QDir m_pasta;
    QHash<QTcpSocket *, QByteArray> m_recebido;
    qint64 m_tamanhoMaximo = 16 * 1024 * 1024;
    int m_numero = 0;
    RenderizadorZpl m_renderizador;
    bool m_gravarImagens = true;
};

} // namespace rastro
