#include "ui/previa_ultima_etiqueta.h"

#include "labels/renderizador_zpl.h"

#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

namespace rastro {

PreviaUltimaEtiqueta::PreviaUltimaEtiqueta(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("imgUltimaEtiqueta"));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::darkGray);
    setPalette(p);
    setText(QStringLiteral("Última etiqueta: nenhuma impressa"));
    setWordWrap(true);
    setToolTip(QStringLiteral("Última etiqueta impressa"));
    connect(&m_observador, &QFutureWatcher<QImage>::finished, this, &PreviaUltimaEtiqueta::concluir);
    hide();
}

PreviaUltimaEtiqueta::~PreviaUltimaEtiqueta()
{
    // A drawing still running finishes on its own; its result is dropped.
    disconnect(&m_observador, nullptr, this, nullptr);
}

void PreviaUltimaEtiqueta::atualizar(const QByteArray &zpl, quint64 numero)
{
    if (numero == m_numero)
        return;
    m_numero = numero;
    m_zpl = zpl;
    if (m_observador.isRunning()) {
        m_pendente = true; // drawn when the current one ends
        return;
    }
    desenhar();
}

void PreviaUltimaEtiqueta::graficoCarregado(const QByteArray &grafico)
{
    if (!grafico.trimmed().isEmpty())
        m_graficos.append(grafico);
}

void PreviaUltimaEtiqueta::desenhar()
{
    m_pendente = false;
    m_numeroDesenhando = m_numero;
    const QByteArray zpl = m_zpl;
    const QList<QByteArray> graficos = m_graficos;
    // Drawn at 203 dpi (the label's dots as the template gives them) by a
    // printer that holds the graphics sent to it; the box scales the image.
    m_observador.setFuture(QtConcurrent::run([zpl, graficos] {
        RenderizadorZpl impressora(203);
        for (const QByteArray &g : graficos)
            impressora.Renderizar(g);
        const ResultadoRenderizacaoZpl r = impressora.Renderizar(zpl);
        if (r.etiquetas.empty())
            return QImage();
        return r.etiquetas.front().imagem.convertToFormat(QImage::Format_RGB32);
    }));
}

void PreviaUltimaEtiqueta::concluir()
{
    m_imagem = m_observador.result();
    m_numeroExibido = m_numeroDesenhando;
    if (m_imagem.isNull()) {
        setPixmap(QPixmap());
        setText(QStringLiteral("Última etiqueta: sem imagem (não é uma etiqueta ZPL)"));
    } else {
        const QSize caixa = contentsRect().size();
        setPixmap(QPixmap::fromImage(m_imagem.scaled(caixa.isValid() && !caixa.isEmpty() ? caixa : QSize(300, 150),
                                                     Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    emit imagemAtualizada();
    if (m_pendente)
        desenhar();
}

void PreviaUltimaEtiqueta::reservarEspaco(QHash<const TControle *, QRect> &geometria, const TControle &grade, bool exibir)
{
    const auto it = geometria.find(&grade);
    if (!exibir || it == geometria.end() || it->width() < 40 || it->height() < 120) {
        if (!isHidden())
            hide();
        return;
    }
    QRect &g = *it;
    // A label is about twice as wide as tall: half the grid's width, at most a third of its height.
    const int altura = std::min(g.width() / 2 + 4, g.height() / 3);
    const QRect area(g.left(), g.bottom() - altura + 1, g.width(), altura);
    g.setBottom(g.bottom() - altura);
    if (geometry() != area) {
        setGeometry(area);
        if (!m_imagem.isNull())
            setPixmap(QPixmap::fromImage(
                m_imagem.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    if (isHidden())
        show();
}

} // namespace rastro
