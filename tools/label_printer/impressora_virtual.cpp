/*
 * A TCP print server that saves each connection's bytes as one label file in a folder, and can
 * have the labels drawn as images on a separate thread. Each socket's bytes collect in m_recebido
 * until it disconnects. The bytes are then written to the next numbered .prn file, and a copy is
 * queued to the drawer if m_gravarImagens is set. The drawer writes one PNG per label found.
 * iniciar must succeed before connections arrive, since it sets the folder, the starting number
 * and the listening socket.
 */
#include "impressora_virtual.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>

namespace rastro {

ImpressoraVirtual::ImpressoraVirtual(const QString &pasta, QObject *parent) : QObject(parent), m_pasta(pasta)
{
    connect(&m_servidor, &QTcpServer::newConnection, this, &ImpressoraVirtual::aceitar);
    // The drawer has no parent so it can be moved to the thread; the thread's finished signal
    // deletes it there.
    m_desenhista = new DesenhistaEtiquetas(203);
    m_desenhista->moveToThread(&m_threadDesenho);
    connect(&m_threadDesenho, &QThread::finished, m_desenhista, &QObject::deleteLater);
    connect(m_desenhista, &DesenhistaEtiquetas::imagemGravada, this, &ImpressoraVirtual::imagemGravada);
    connect(m_desenhista, &DesenhistaEtiquetas::avisoEtiqueta, this, &ImpressoraVirtual::avisoEtiqueta);
    connect(m_desenhista, &DesenhistaEtiquetas::falha, this, &ImpressoraVirtual::falha);
    m_threadDesenho.setObjectName(QStringLiteral("desenho-etiquetas"));
    m_threadDesenho.start();
}

ImpressoraVirtual::~ImpressoraVirtual()
{
    // Queued after the labels still to draw: the thread ends once they are.
    QThread *t = &m_threadDesenho;
    QMetaObject::invokeMethod(m_desenhista, [t] { t->quit(); }, Qt::QueuedConnection);
    m_threadDesenho.wait();
}

void ImpressoraVirtual::setDpi(int dpi)
{
    // Queued, so trocarDpi runs on the drawing thread after labels already queued, which are still
    // drawn with the previous setting.
    QMetaObject::invokeMethod(m_desenhista, [d = m_desenhista, dpi] { d->trocarDpi(dpi); }, Qt::QueuedConnection);
}

bool ImpressoraVirtual::iniciar(const QHostAddress &endereco, quint16 porta, QString *erro)
{
    if (!m_pasta.exists() && !QDir().mkpath(m_pasta.absolutePath())) {
        if (erro)
            *erro = QStringLiteral("não foi possível criar a pasta %1").arg(m_pasta.absolutePath());
        return false;
    }
    // Numbering goes on after the labels already in the folder.
    m_numero = proximoNumero();
    if (!m_servidor.listen(endereco, porta)) {
        if (erro)
            *erro = m_servidor.errorString();
        return false;
    }
    return true;
}

quint16 ImpressoraVirtual::porta() const
{
    return m_servidor.serverPort();
}

// For example, etiqueta-000007.prn and etiqueta-000012.prn give 13, and an empty folder gives 1.
// Names such as etiqueta-x.prn fit the glob but fail the pattern and are ignored.
int ImpressoraVirtual::proximoNumero() const
{
    static const QRegularExpression re(QStringLiteral("^etiqueta-(\\d+)\\.prn$"));
    int maior = 0;
    for (const QString &nome : m_pasta.entryList({QStringLiteral("etiqueta-*.prn")}, QDir::Files)) {
        const auto m = re.match(nome);
        if (m.hasMatch())
            maior = std::max(maior, m.captured(1).toInt());
    }
    return maior + 1;
}

void ImpressoraVirtual::aceitar()
{
    // Drains every pending connection, because one newConnection signal can cover several.
    while (QTcpSocket *s = m_servidor.nextPendingConnection()) {
        // Being in m_recebido marks a socket as live. ler and concluir do nothing for sockets
        // missing from it, such as one already dropped for size.
        m_recebido.insert(s, QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { ler(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { concluir(s); });
        // Data that arrived with the connection itself.
        ler(s);
    }
}

void ImpressoraVirtual::ler(QTcpSocket *s)
{
    auto it = m_recebido.find(s);
    if (it == m_recebido.end())
        return;
    it->append(s->readAll());
    // The limit applies to the whole buffered total, checked after each append.
    if (it->size() > m_tamanhoMaximo) {
        emit falha(QStringLiteral("conexão de %1 enviou mais de %2 bytes; descartada")
                       .arg(s->peerAddress().toString())
                       .arg(m_tamanhoMaximo));
        m_recebido.erase(it);
        s->abort();
        s->deleteLater();
    }
}

void ImpressoraVirtual::concluir(QTcpSocket *s)
{
    auto it = m_recebido.find(s);
    if (it == m_recebido.end())
        return;
    // Bytes still unread at disconnect would otherwise be lost.
    it->append(s->readAll());
    // Copied before erase, because the iterator's value goes away with it.
    const QByteArray dados = *it;
    m_recebido.erase(it);
    s->deleteLater();
    if (dados.isEmpty())
        return; // a connection check, not a label

    // For example, m_numero 7 gives etiqueta-000007.prn. The counter advances even if the write
    // below fails.
    const QString caminho = m_pasta.filePath(QStringLiteral("etiqueta-%1.prn").arg(m_numero++, 6, 10, QLatin1Char('0')));
    // Written whole and then renamed, so a reader never sees half a label.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        emit falha(QStringLiteral("não foi possível gravar %1: %2").arg(caminho, f.errorString()));
        return;
    }
    emit etiquetaRecebida(caminho, dados.size());
    if (m_gravarImagens)
        QMetaObject::invokeMethod(m_desenhista, [d = m_desenhista, caminho, dados] { d->desenhar(caminho, dados); },
                                  Qt::QueuedConnection);
}

void DesenhistaEtiquetas::desenhar(const QString &caminhoPrn, const QByteArray &dados)
{
    const ResultadoRenderizacaoZpl r = m_renderizador.Renderizar(dados);
    for (const QString &a : r.avisos)
        emit avisoEtiqueta(caminhoPrn, a);
    const QFileInfo info(caminhoPrn);
    for (size_t i = 0; i < r.etiquetas.size(); ++i) {
        // With base etiqueta-000007, the first label gives etiqueta-000007.png and the second
        // gives etiqueta-000007-2.png.
        const QString nome = i == 0 ? info.completeBaseName() + QStringLiteral(".png")
                                    : QStringLiteral("%1-%2.png").arg(info.completeBaseName()).arg(i + 1);
        const QString caminho = info.dir().filePath(nome);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QSaveFile f(caminho);
        // The PNG is encoded in memory first, so a failed encode never opens the file. A failure
        // skips only this image and goes on to the rest.
        if (!r.etiquetas[i].imagem.save(&buf, "PNG") || !f.open(QIODevice::WriteOnly) || f.write(png) != png.size() ||
            !f.commit()) {
            emit falha(QStringLiteral("não foi possível gravar %1: %2").arg(caminho, f.errorString()));
            continue;
        }
        emit imagemGravada(caminho);
    }
}

} // namespace rastro
