#pragma once
// The last label printed, as a small image beside the "Sequências Geradas"
// grid, so the operator sees that the label matches the animal before the
// carcass moves on. The label is drawn on a worker thread after the event
// that printed it was handled, never inside the confirmation.
#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QRect>

namespace rastro {

class TControle;

class PreviaUltimaEtiqueta : public QLabel {
    Q_OBJECT
public:
    explicit PreviaUltimaEtiqueta(QWidget *parent = nullptr);
    ~PreviaUltimaEtiqueta() override;

    // Starts drawing `zpl` when `numero` (the station's count of labels
    // sent) changed since the last call; returns at once.
    void atualizar(const QByteArray &zpl, quint64 numero);

    // A printer graphics file (~DG) the printer now holds ("Carregar GRF"):
    // labels drawn from now on recall it (^XG) as the printer prints them.
    // The label on screen stays as it was printed.
    void graficoCarregado(const QByteArray &grafico);

    // Takes the bottom of the grid's area for the image (the grid keeps the
    // rest); hides the image when `exibir` is false or the grid is hidden.
    void reservarEspaco(QHash<const TControle *, QRect> &geometria, const TControle &grade, bool exibir);

    // The label drawn last (null before the first); for tests.
    QImage imagem() const { return m_imagem; }
    quint64 numeroExibido() const { return m_numeroExibido; }

signals:
    // A label's image is on screen.
    void imagemAtualizada();

private:
    void desenhar();
    void concluir();

    QFutureWatcher<QImage> m_observador;
    QByteArray m_zpl;
    QList<QByteArray> m_graficos; // what the printer holds, in the order it was sent
    quint64 m_numero = 0;         // label asked for
    quint64 m_numeroDesenhando = 0;
    quint64 m_numeroExibido = 0;
    bool m_pendente = false;      // a newer label arrived while one was drawn
    QImage m_imagem;
};

} // namespace rastro
