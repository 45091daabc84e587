#pragma once
// A virtual network label printer: listens on a TCP port as a label printer's
// raw port does and keeps everything one connection sends as one file
// (etiqueta-000001.prn, etiqueta-000002.prn, ...) in a folder, with the image
// of the label it holds beside it (etiqueta-000001.png; a second label in the
// same file becomes etiqueta-000001-2.png, ...). Graphics sent with ~DG stay
// in the printer's memory for the labels that follow, as on a real printer.
// The images are drawn on a thread of their own, one label after the other
// in the order they arrived: a label that is slow to draw never holds up the
// files of the labels behind it.
#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QThread>
#include <QHash>

#include "renderizador_zpl.h"

class QTcpSocket;

namespace rastro {

// Draws the images of the labels kept, on the printer's drawing thread.
class DesenhistaEtiquetas : public QObject {
    Q_OBJECT
public:
    explicit DesenhistaEtiquetas(int dpi) : m_renderizador(dpi) {}

public slots:
    void desenhar(const QString &caminhoPrn, const QByteArray &dados);
    void trocarDpi(int dpi) { m_renderizador = RenderizadorZpl(dpi); }

signals:
    void imagemGravada(const QString &arquivo);
    void avisoEtiqueta(const QString &arquivo, const QString &aviso);
    void falha(const QString &mensagem);

private:
    RenderizadorZpl m_renderizador;
};

class ImpressoraVirtual : public QObject {
    Q_OBJECT
public:
    explicit ImpressoraVirtual(const QString &pasta, QObject *parent = nullptr);
    // Images still to draw are drawn before the printer goes.
    ~ImpressoraVirtual() override;

    // Starts listening; porta 0 takes any free port (see porta()).
    bool iniciar(const QHostAddress &endereco, quint16 porta, QString *erro);
    quint16 porta() const;

    // A connection that sends more than this is cut and its data dropped.
    void setTamanhoMaximo(qint64 bytes) { m_tamanhoMaximo = bytes; }

    // The printer's resolution (dots per inch) for the label images;
    // replaces the printer (its graphics memory is emptied) for the labels
    // that arrive from now on.
    void setDpi(int dpi);
    // Writes no images when false.
    void setGravarImagens(bool gravar) { m_gravarImagens = gravar; }

signals:
    // A label was kept: the file's path and its size.
    void etiquetaRecebida(const QString &arquivo, qint64 bytes);
    void falha(const QString &mensagem);
    // The image of a label was written beside its file (signalled on the
    // printer's own thread, after the drawing thread wrote it).
    void imagemGravada(const QString &arquivo);
    // What the renderer had to say about a label (unknown commands, ...).
    void avisoEtiqueta(const QString &arquivo, const QString &aviso);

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
    QThread m_threadDesenho;
    DesenhistaEtiquetas *m_desenhista = nullptr; // lives on m_threadDesenho
    bool m_gravarImagens = true;
};

} // namespace rastro
