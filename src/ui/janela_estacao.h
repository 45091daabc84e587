#pragma once
// TJanelaEstacao: the Qt window of the station. It builds one widget per
// control of the screen model, renders the model after every event and
// forwards keys, focus changes, clicks, list choices and timer ticks to the
// station (TF_PontoControleRastreabilidade1). It holds no rule of its own.
#include "forms/base_forms.h"
#include "station/ponto_controle.h"
#include "ui/dialogos_qt.h"

#include <QHash>
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

class QKeyEvent;
class QTimer;

namespace rastro {

class Conexao;
class PreviaUltimaEtiqueta;

class TJanelaEstacao : public TCF_Single_Form7 {
    Q_OBJECT
public:
    // Creates the station over the connection and runs its FormCreate.
    explicit TJanelaEstacao(Conexao &conexao, QWidget *parent = nullptr);
    // With dialogs of the caller's (tests script them).
    TJanelaEstacao(Conexao &conexao, TDialogos &dialogos, QWidget *parent = nullptr);
    ~TJanelaEstacao() override;

    TF_PontoControleRastreabilidade1 &estacao() { return *m_estacao; }

    // The station's FormShow runs when the window first shows. A test of
    // the rendering alone may switch it off and drive the steps itself.
    bool executarFormShow = true;

    // The widget of a model control (by the control's name, which is also
    // the widget's object name).
    QWidget *widget(const TControle &c) const;
    QWidget *widget(const QString &nome) const;

    // The station's FormShow (once) and the first rendering. ExibirEstacao
    // calls it before showing the window, so a failure reaches its caller;
    // a window shown otherwise runs it when it first shows.
    void PrepararExibicao();

    // Draws the screen model onto the widgets (sizes, places, colours,
    // texts, lists, focus). The window does it once after each handled event.
    void Renderizar();
    // How many times the window has rendered the model.
    int renderizacoes() const { return m_renderizacoes; }

    // Geometry of every visible control of the model inside its parent, for
    // a window of the model's size (top-level controls in the area below the
    // toolbar). The dock rules of TAlinhamento.
    static QHash<const TControle *, QRect> CalcularGeometria(const TTela &tela, int alturaBarra);

    // Allowance for a window manager's frame when fitting the window to the
    // screen's free area.
    static constexpr int MargemMolduraLargura = 12;
    static constexpr int MargemMolduraAltura = 36;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void B_SairClick() override;

private:
    void construir();
    void AjustarAoMonitor();
    QWidget *criarWidget(TControle &c, QWidget *pai);
    void renderizarControle(TControle &c, QWidget *w);
    void tratarFoco(QWidget *antigo, QWidget *novo);
    TControle *controleDoWidget(QWidget *w) const;
    // The list whose open popup `obj` is the focused part of; null otherwise.
    TControle *listaDoPopup(QObject *obj) const;
    // An event for the station: held during a registration commit,
    // rendered once after its handler.
    void evento(std::function<void()> f);
    // A value changed in a widget (no handler): taken at once, or held
    // during a registration commit.
    void alteracao(std::function<void()> f);
    // A key at its original receiver: the station's key-down and key-press
    // handling, then the key (or the character the handlers replaced it
    // with) delivered to the focused widget.
    void processarTecla(QObject *alvo, QKeyEvent *k);
    void entregarTecla(const QPointer<QObject> &destino, QKeyEvent *k);

    std::unique_ptr<DialogosQt> m_dialogosProprios;
    std::unique_ptr<TF_PontoControleRastreabilidade1> m_estacao;
    QHash<const TControle *, QWidget *> m_widgets;
    QHash<QWidget *, TControle *> m_controles;
    QTimer *m_timerLimpaMensagem = nullptr;
    QTimer *m_timerLeitorUSB = nullptr;
    bool m_renderizando = false;
    bool m_mostrado = false;
    bool m_fechado = false;
    // Set by the destructor: the base window hides its children after the
    // station is gone, and a closing list must not reach it then.
    bool m_destruindo = false;
    PreviaUltimaEtiqueta *m_previaEtiqueta = nullptr; // the last label printed, beside the grid
    // The key being delivered to its widget (the filter lets it pass).
    QEvent *m_teclaEntregue = nullptr;
    // A close held during a registration commit is being replayed.
    bool m_fechamentoLiberado = false;
    int m_renderizacoes = 0;
};

} // namespace rastro
