#include "ui/janela_estacao.h"

#include "db/erro.h"
#include "forms/num_edit.h"
#include "station/modelo.h"
#include "ui/previa_ultima_etiqueta.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rastro {

namespace {

QColor cor(TCor c)
{
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// A panel: its colour, a raised bevel and its caption centred.
class PainelWidget : public QWidget {
public:
    using QWidget::QWidget;
    QString caption;
    QColor fundo;
    QColor texto;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), fundo);
        p.setPen(fundo.lighter(130));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(fundo.darker(150));
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        if (!caption.isEmpty()) {
            p.setPen(isEnabled() ? texto : texto.lighter(160));
            p.setFont(font());
            p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, caption);
        }
    }
};

// A serial port's connection lamp.
class LampadaWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool aceso = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int d = qMin(width(), height()) - 4;
        p.setPen(Qt::darkGray);
        p.setBrush(aceso ? QColor(0, 200, 0) : QColor(0, 70, 0));
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }
};

// A lookup combo that reports its drop-down opening and closing.
class ComboLookup : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> aoAbrir;
    std::function<void()> aoFechar;
    void showPopup() override
    {
        if (aoAbrir)
            aoAbrir();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (aoFechar)
            aoFechar();
    }
    // The width the closed box has for its text (without the arrow).
    int larguraTexto() const
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() - 4;
    }
};

// The check-list drop-down: checkable items; the closed box shows the
// model's text.
class ComboMarcavel : public ComboLookup {
public:
    using ComboLookup::ComboLookup;
    QString textoExibido;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText = textoExibido;
        style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
        style()->drawControl(QStyle::CE_ComboBoxLabel, &opt, &p, this);
    }
};

// An entry field: its text is selected whenever it takes the focus, so
// that what the operator types replaces it (no leftover "?").
class CampoTexto : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        QLineEdit::focusInEvent(e);
        selectAll();
    }
};

// Virtual-key code of a Qt key, as the station's handlers expect it.
int codigoTecla(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return Tecla::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Tecla::Enter;
    case Qt::Key_Escape: return Tecla::Escape;
    case Qt::Key_Backspace: return Tecla::Backspace;
    case Qt::Key_Left: return Tecla::Esquerda;
    case Qt::Key_Up: return Tecla::Acima;
    case Qt::Key_Right: return Tecla::Direita;
    case Qt::Key_Down: return Tecla::Abaixo;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k;
    return 0;
}

TShiftState modificadores(const QKeyEvent *e)
{
    TShiftState s;
    s.shift = e->modifiers() & Qt::ShiftModifier;
    s.ctrl = e->modifiers() & Qt::ControlModifier;
    s.alt = e->modifiers() & Qt::AltModifier;
    return s;
}

void aplicarCores(QWidget *w, QPalette::ColorRole fundo, TCor corFundo, TCor corFonte)
{
    QPalette p = w->palette();
    p.setColor(fundo, cor(corFundo));
    p.setColor(QPalette::WindowText, cor(corFonte));
    p.setColor(QPalette::Text, cor(corFonte));
    p.setColor(QPalette::ButtonText, cor(corFonte));
    if (w->palette() != p)
        w->setPalette(p);
}

void aplicarFonte(QWidget *w, const TControle &c)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPointSize(c.tamanhoFonte);
    f.setBold(c.negrito);
    if (w->font() != f)
        w->setFont(f);
}

// The control's font at the largest size, from its own down to `minimo`,
// at which `texto` fits `area`: on one line, or word-wrapped when `quebra`.
// A message or a value the operator must read is never cut.
QFont fonteQueCabe(QFont f, int tamanho, const QString &texto, const QSize &area, bool quebra, int minimo)
{
    int s = tamanho;
    for (; s > minimo; --s) {
        f.setPointSize(s);
        const QFontMetrics fm(f);
        const bool cabe = quebra ? fm.boundingRect(QRect(0, 0, area.width(), 1 << 20), Qt::TextWordWrap, texto).height()
                                       <= area.height()
                                 : fm.horizontalAdvance(texto) <= area.width();
        if (cabe)
            break;
    }
    f.setPointSize(s);
    return f;
}

QFont fonteDoControle(const QWidget *w, const TControle &c)
{
    QFont f = w->font();
    f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setPointSize(c.tamanhoFonte);
    f.setBold(c.negrito);
    return f;
}

// A font set only when it changed (a font change relays the widget out).
void definirFonte(QWidget *w, const QFont &f)
{
    if (w->font() != f)
        w->setFont(f);
}

// A list's closed box shows its value whole ("CRUZAMENTO INDUSTRIA"), and
// its open list every row whole: the size shrinks when the text needs it.
void ajustarFonteLista(ComboLookup *cb, const TControle &c, const QStringList &itens,
                       const QString &exibido = QString())
{
    const QFont base = fonteDoControle(cb, c);
    const int minimo = qMin(c.tamanhoFonte, 11);
    const QString texto = exibido.isNull() ? cb->currentText() : exibido;
    definirFonte(cb, fonteQueCabe(base, c.tamanhoFonte, texto, QSize(cb->larguraTexto(), cb->height()), false, minimo));
    const QFontMetrics fm(base);
    QString maior;
    for (const QString &item : itens)
        if (fm.horizontalAdvance(item) > fm.horizontalAdvance(maior))
            maior = item;
    // The open list: its frame, a check box and a scroll bar beside the text.
    const int larguraLista = cb->width() - 48;
    definirFonte(cb->view(), fonteQueCabe(base, c.tamanhoFonte, maior, QSize(larguraLista, 1 << 20), false, minimo));
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------

TJanelaEstacao::TJanelaEstacao(Conexao &conexao, QWidget *parent)
    : TCF_Single_Form7(parent), m_dialogosProprios(std::make_unique<DialogosQt>(this))
{
    m_estacao = std::make_unique<TF_PontoControleRastreabilidade1>(conexao, *m_dialogosProprios);
    construir();
}

TJanelaEstacao::TJanelaEstacao(Conexao &conexao, TDialogos &dialogos, QWidget *parent) : TCF_Single_Form7(parent)
{
    m_estacao = std::make_unique<TF_PontoControleRastreabilidade1>(conexao, dialogos);
    construir();
}

TJanelaEstacao::~TJanelaEstacao()
{
    m_destruindo = true;
    // No application signal or key may reach a window being destroyed.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    if (m_mostrado && !m_fechado) {
        m_fechado = true;
        try {
            m_estacao->FormClose();
        } catch (...) {
        }
    }
    m_estacao->processarMensagens = nullptr;
    m_estacao->eventoConcluido = nullptr;
    m_estacao->fecharJanela = nullptr;
    m_estacao->entregarTexto = nullptr;
    // The base class destroys the widgets next; a list closing or a signal
    // sent on the way must no longer call back into this window.
    for (ComboLookup *cb : findChildren<ComboLookup *>()) {
        cb->aoAbrir = nullptr;
        cb->aoFechar = nullptr;
    }
    for (QObject *o : findChildren<QObject *>())
        QObject::disconnect(o, nullptr, this, nullptr);
}

void TJanelaEstacao::construir()
{
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
    TTela &t = m_estacao->tela;

    // The base window's toolbar stands for the model's ToolBar1 and B_Sair.
    m_widgets.insert(&t.ToolBar1, ToolBar1);
    m_controles.insert(ToolBar1, &t.ToolBar1);
    m_widgets.insert(&t.B_Sair, B_Sair);
    m_controles.insert(B_Sair, &t.B_Sair);
    // No toolbar button takes the keyboard focus (Space would press "Sair").
    B_Sair->setFocusPolicy(Qt::NoFocus);

    for (TControle *c : t.controles()) {
        if (m_widgets.contains(c))
            continue;
        QWidget *pai = c->pai ? m_widgets.value(c->pai) : AreaCliente;
        QWidget *w = criarWidget(*c, pai);
        w->setObjectName(c->nome);
        m_widgets.insert(c, w);
        m_controles.insert(w, c);
    }

    m_previaEtiqueta = new PreviaUltimaEtiqueta(m_widgets.value(&t.pnlSequenciaGerada, AreaCliente));
    // The graphics "Carregar GRF" sends stay in the printer: the labels drawn
    // afterwards show them as printed.
    if (m_dialogosProprios)
        m_dialogosProprios->aoEnviarGrafico = [previa = QPointer<PreviaUltimaEtiqueta>(m_previaEtiqueta)](
                                                  const QByteArray &grafico) {
            if (previa)
                previa->graficoCarregado(grafico);
        };
    CarregarTraducoesQt();

    m_timerLimpaMensagem = new QTimer(this);
    m_timerLeitorUSB = new QTimer(this);
    connect(m_timerLimpaMensagem, &QTimer::timeout, this,
            [this] { evento([this] { m_estacao->TimerDisparado(m_estacao->tela.TimerLimpaMensagem); }); });
    connect(m_timerLeitorUSB, &QTimer::timeout, this,
            [this] { evento([this] { m_estacao->TimerDisparado(m_estacao->tela.TimerLeitorUSB); }); });

    // One rendering per handled event, after its handler; the handlers'
    // "process pending messages" only lets queued events run.
    m_estacao->processarMensagens = [] { QCoreApplication::processEvents(); };
    m_estacao->eventoConcluido = [this] {
        if (m_fechado || m_destruindo)
            return;
        m_estacao->ExecutarTratado([this] { m_estacao->FinalizarEvento(); });
        Renderizar();
        // A label printed by this event is drawn now, after the handler (and
        // its commit) returned, on a worker thread.
        if (m_previaEtiqueta)
            m_previaEtiqueta->atualizar(m_estacao->ultimaEtiquetaImpressa, m_estacao->etiquetasImpressas);
    };
    m_estacao->fecharJanela = [this] { close(); };
    // Keys a wedge capture gave back: typed into the control that has the
    // focus (an open list's popup included), as the operator typed them.
    m_estacao->entregarTexto = [this](const QString &texto) {
        // The widgets first show what the handler has done so far (the field
        // it just enabled and focused).
        Renderizar();
        QWidget *destino = QApplication::focusWidget();
        if (!destino || !controleDoWidget(destino))
            destino = m_estacao->tela.foco ? m_widgets.value(m_estacao->tela.foco) : nullptr;
        if (!destino)
            return;
        QKeyEvent digitado(QEvent::KeyPress, 0, Qt::NoModifier, texto);
        entregarTecla(QPointer<QObject>(destino), &digitado);
    };
    // The working state shows at once (wait cursor, the confirm button's
    // caption) without handling any pending input and without a rendering of
    // the whole screen, which comes once after the event.
    m_estacao->tela.aoMudarOcupado = [this] {
        if (m_estacao->tela.ocupado)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        TControle &botao = m_estacao->tela.btnConfirma;
        if (QWidget *w = m_widgets.value(&botao)) {
            renderizarControle(botao, w);
            w->repaint();
        }
    };
    connect(qApp, &QApplication::focusChanged, this, &TJanelaEstacao::tratarFoco);

    m_estacao->FormCreate();
    AjustarAoMonitor();
    Renderizar();
}

void TJanelaEstacao::AjustarAoMonitor()
{
    // The screen's free area less the window frame a window manager adds
    // (title bar and borders); without one the frame is 0 and the allowance
    // only leaves a margin.
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect r = s->availableGeometry();
    m_estacao->tela.AjustarAoEspaco(r.width() - MargemMolduraLargura, r.height() - MargemMolduraAltura);
}

QWidget *TJanelaEstacao::criarWidget(TControle &c, QWidget *pai)
{
    TF_PontoControleRastreabilidade1 *e = m_estacao.get();
    switch (c.tipo) {
    case TTipoControle::Painel:
        return new PainelWidget(pai);
    case TTipoControle::Rotulo: {
        auto *l = new QLabel(pai);
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    }
    case TTipoControle::Edit: {
        auto *l = new CampoTexto(pai);
        auto *edit = static_cast<TEdit *>(&c);
        connect(l, &QLineEdit::textEdited, this, [this, e, edit](const QString &texto) {
            const QString t = edit->maiusculas ? texto.toUpper() : texto;
            evento([e, edit, t] { e->TextoDigitado(*edit, t); });
        });
        return l;
    }
    case TTipoControle::Lookup:
    case TTipoControle::ListaMarcavel: {
        ComboLookup *cb = c.tipo == TTipoControle::Lookup ? new ComboLookup(pai) : new ComboMarcavel(pai);
        TControle *ctl = &c;
        cb->aoAbrir = [this, ctl] {
            if (m_renderizando)
                return;
            if (ctl->tipo == TTipoControle::Lookup)
                static_cast<TLookup *>(ctl)->abrirLista();
            else
                static_cast<TListaMarcavel *>(ctl)->listaAberta = true;
        };
        cb->aoFechar = [this, e, ctl] {
            if (m_renderizando)
                return;
            evento([e, ctl] { e->ListaFechada(*ctl); });
        };
        if (c.tipo == TTipoControle::Lookup) {
            auto *lk = static_cast<TLookup *>(&c);
            connect(cb, &QComboBox::highlighted, this, [this, e, lk](int i) {
                if (!m_renderizando)
                    alteracao([e, lk, i] { e->LinhaDestacada(*lk, i); });
            });
            connect(cb, &QComboBox::activated, this, [this, e, lk](int i) {
                if (!m_renderizando)
                    alteracao([e, lk, i] { e->LinhaDestacada(*lk, i); });
            });
        } else {
            auto *lista = static_cast<TListaMarcavel *>(&c);
            auto *modelo = new QStandardItemModel(cb);
            cb->setModel(modelo);
            connect(modelo, &QStandardItemModel::itemChanged, this, [this, e, lista](QStandardItem *item) {
                if (!m_renderizando) {
                    const int linha = item->row();
                    const bool marcado = item->checkState() == Qt::Checked;
                    alteracao([e, lista, linha, marcado] { e->ItemMarcado(*lista, linha, marcado); });
                }
            });
        }
        return cb;
    }
    case TTipoControle::Botao: {
        QAbstractButton *b;
        if (c.pai == &m_estacao->tela.ToolBar1) {
            auto *tb = new QToolButton(pai);
            tb->setAutoRaise(true);
            tb->setFocusPolicy(Qt::NoFocus);
            b = tb;
        } else {
            // F12 is the keyboard's way to confirm: the button never takes
            // the focus (the function keys would stop reaching the form) and
            // is no dialog default (Enter must not press it).
            auto *pb = new QPushButton(pai);
            pb->setFocusPolicy(Qt::NoFocus);
            pb->setAutoDefault(false);
            pb->setDefault(false);
            b = pb;
        }
        TControle *ctl = &c;
        connect(b, &QAbstractButton::clicked, this, [this, e, ctl] { evento([e, ctl] { e->BotaoClicado(*ctl); }); });
        return b;
    }
    case TTipoControle::Grade: {
        auto *caixa = new QWidget(pai);
        auto *v = new QVBoxLayout(caixa);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto *banda = new QLabel(caixa);
        banda->setObjectName(c.nome + QStringLiteral("_banda"));
        banda->setAlignment(Qt::AlignCenter);
        banda->setFrameShape(QFrame::Panel);
        banda->setFrameShadow(QFrame::Raised);
        auto *grade = new QTableWidget(caixa);
        grade->setObjectName(c.nome + QStringLiteral("_tabela"));
        // Ear tags share their first digits: a cut one shows its last ones.
        grade->setTextElideMode(Qt::ElideLeft);
        grade->verticalHeader()->setDefaultSectionSize(26);
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->verticalHeader()->hide();
        grade->setFocusPolicy(Qt::NoFocus);
        v->addWidget(banda);
        v->addWidget(grade, 1);
        return caixa;
    }
    case TTipoControle::Memo: {
        auto *m = new QPlainTextEdit(pai);
        m->setReadOnly(true);
        m->setFocusPolicy(Qt::NoFocus);
        return m;
    }
    case TTipoControle::DataEdit: {
        // Shown only: the slaughter date is entered through Ctrl+Shift+D,
        // never by stray keys or a stray click.
        auto *d = new QDateEdit(pai);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setFocusPolicy(Qt::NoFocus);
        d->setReadOnly(true);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        d->setCalendarPopup(false);
        connect(d, &QDateEdit::dateChanged, this, [this, e](const QDate &data) {
            if (!m_renderizando)
                alteracao([e, data] { e->DataAlterada(data); });
        });
        return d;
    }
    case TTipoControle::NumEdit: {
        auto *n = new TNumEdit(pai);
        n->setDecimals(static_cast<TNumEditTela &>(c).decimais);
        connect(n, &QLineEdit::textChanged, this, [this, e, n] {
            if (!m_renderizando) {
                const QString texto = n->text();
                const double valor = n->Value();
                alteracao([e, texto, valor] { e->SequenciaSegundaViaAlterada(texto, valor); });
            }
        });
        return n;
    }
    case TTipoControle::Indicador:
        return new LampadaWidget(pai);
    }
    return new QWidget(pai);
}

// ---- Geometry --------------------------------------------------------------------------------

QHash<const TControle *, QRect> TJanelaEstacao::CalcularGeometria(const TTela &tela, int alturaBarra)
{
    QHash<const TControle *, QRect> r;
    std::function<void(const TControle *, QRect)> dispor = [&](const TControle *pai, QRect area) {
        const std::vector<TControle *> filhos = tela.filhos(pai);
        QRect livre(0, 0, area.width(), area.height());
        const TAlinhamento ordem[] = {TAlinhamento::Topo, TAlinhamento::Base, TAlinhamento::Esquerda,
                                      TAlinhamento::Direita, TAlinhamento::Cliente, TAlinhamento::Nenhum};
        for (TAlinhamento a : ordem) {
            for (const TControle *c : filhos) {
                if (c->alinhamento != a || (!c->visivel && a != TAlinhamento::Nenhum))
                    continue;
                if (!pai && c == &tela.ToolBar1)
                    continue; // the base window's toolbar
                QRect g;
                switch (a) {
                case TAlinhamento::Topo:
                    g = QRect(livre.left(), livre.top(), livre.width(), c->altura);
                    livre.setTop(livre.top() + c->altura);
                    break;
                case TAlinhamento::Base:
                    g = QRect(livre.left(), livre.bottom() + 1 - c->altura, livre.width(), c->altura);
                    livre.setBottom(livre.bottom() - c->altura);
                    break;
                case TAlinhamento::Esquerda:
                    g = QRect(livre.left(), livre.top(), c->largura, livre.height());
                    livre.setLeft(livre.left() + c->largura);
                    break;
                case TAlinhamento::Direita:
                    g = QRect(livre.right() + 1 - c->largura, livre.top(), c->largura, livre.height());
                    livre.setRight(livre.right() - c->largura);
                    break;
                case TAlinhamento::Cliente:
                    g = livre;
                    break;
                case TAlinhamento::Nenhum:
                    g = QRect(c->esquerda, c->topo, c->largura, c->altura);
                    if (pai == &tela.ToolBar1)
                        g.moveTop((30 - c->altura) / 2);
                    break;
                }
                r.insert(c, g);
                dispor(c, g);
            }
        }
    };
    dispor(nullptr, QRect(0, 0, tela.largura, tela.altura - alturaBarra));
    // The toolbar's buttons sit in the base window's ToolBar1.
    dispor(&tela.ToolBar1, QRect(0, 0, tela.largura, 30));
    return r;
}

// ---- Rendering -------------------------------------------------------------------------------

QWidget *TJanelaEstacao::widget(const TControle &c) const
{
    return m_widgets.value(&c);
}

QWidget *TJanelaEstacao::widget(const QString &nome) const
{
    const TControle *c = m_estacao->tela.controle(nome);
    return c ? widget(*c) : nullptr;
}

TControle *TJanelaEstacao::controleDoWidget(QWidget *w) const
{
    for (QWidget *x = w; x && x != this; x = x->parentWidget())
        if (TControle *c = m_controles.value(x))
            return c;
    return nullptr;
}

void TJanelaEstacao::Renderizar()
{
    if (m_renderizando)
        return;
    m_renderizando = true;
    ++m_renderizacoes;
    TTela &t = m_estacao->tela;
    setWindowTitle(t.caption);
    if (width() != t.largura || height() != t.altura)
        DefinirTamanho(t.largura, t.altura);

    auto geometria = CalcularGeometria(t, AlturaPanelToolBar + AlturaBevelPanel);
    // The last label printed takes the foot of the generated-sequences grid
    // when this station prints labels.
    m_previaEtiqueta->reservarEspaco(geometria, t.grdSequenciaGerada,
                                     m_estacao->etiquetasImpressas > 0 ||
                                         valorIgual(m_estacao->Parametros.metodoIdentificaAnimalAbate, QStringLiteral("E")));
    for (TControle *c : t.controles()) {
        QWidget *w = m_widgets.value(c);
        if (!w)
            continue;
        if (c != &t.ToolBar1) {
            const auto it = geometria.find(c);
            if (it != geometria.end() && w->geometry() != *it)
                w->setGeometry(*it);
        }
        renderizarControle(*c, w);
    }

    // Timers.
    for (auto [modelo, timer] : {std::pair{&t.TimerLimpaMensagem, m_timerLimpaMensagem},
                                 std::pair{&t.TimerLeitorUSB, m_timerLeitorUSB}}) {
        if (modelo->habilitado && (!timer->isActive() || timer->interval() != modelo->intervalo))
            timer->start(modelo->intervalo);
        else if (!modelo->habilitado && timer->isActive())
            timer->stop();
    }

    // Focus as the station set it.
    if (t.foco) {
        if (QWidget *w = m_widgets.value(t.foco); w && !w->hasFocus() && w->isVisible() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    }
    m_renderizando = false;
}

void TJanelaEstacao::renderizarControle(TControle &c, QWidget *w)
{
    if (c.tipo != TTipoControle::Botao || &c != &m_estacao->tela.B_Sair) {
        if (w->isVisibleTo(w->parentWidget()) != c.visivel && !(c.visivel && !w->parentWidget()))
            w->setVisible(c.visivel);
    }
    if (w->isEnabled() != c.habilitado && w != ToolBar1)
        w->setEnabled(c.habilitado);
    if (w->toolTip() != c.hint)
        w->setToolTip(c.hint);
    // Messages and list values take their size below, fitted to their text.
    const bool fonteAjustada = c.tipo == TTipoControle::Rotulo || c.tipo == TTipoControle::Lookup
                               || c.tipo == TTipoControle::ListaMarcavel;
    if (w != ToolBar1 && !fonteAjustada)
        aplicarFonte(w, c);

    switch (c.tipo) {
    case TTipoControle::Painel: {
        if (w == ToolBar1)
            break;
        auto *p = static_cast<PainelWidget *>(w);
        const QColor fundo = cor(c.cor), texto = cor(c.corFonte);
        if (p->caption != c.caption || p->fundo != fundo || p->texto != texto) {
            p->caption = c.caption;
            p->fundo = fundo;
            p->texto = texto;
            p->update();
        }
        break;
    }
    case TTipoControle::Rotulo: {
        auto *l = static_cast<QLabel *>(w);
        const auto &r = static_cast<const TRotulo &>(c);
        if (l->text() != c.caption)
            l->setText(c.caption);
        // A message of two lines, a long lot number: never clipped, the size
        // shrinks until the text fits.
        definirFonte(l, fonteQueCabe(fonteDoControle(l, c), c.tamanhoFonte, c.caption, l->contentsRect().size(),
                                     r.quebraLinha, qMin(c.tamanhoFonte, 9)));
        l->setWordWrap(r.quebraLinha);
        l->setAlignment(r.centralizado ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        aplicarCores(l, QPalette::Window, c.cor, c.corFonte);
        break;
    }
    case TTipoControle::Edit: {
        auto *l = static_cast<QLineEdit *>(w);
        auto &e = static_cast<TEdit &>(c);
        // Only real changes: QLineEdit::setMaxLength sets the text again and
        // so drops the selection on every rendering.
        if (l->isReadOnly() != e.somenteLeitura)
            l->setReadOnly(e.somenteLeitura);
        if (const int maximo = e.tamanhoMaximo > 0 ? e.tamanhoMaximo : 32767; l->maxLength() != maximo)
            l->setMaxLength(maximo);
        if (l->text() != e.texto()) {
            l->setText(e.texto());
            if (l->hasFocus())
                l->selectAll(); // a text the station wrote is replaced by typing
        }
        aplicarCores(l, QPalette::Base, c.cor, c.corFonte);
        if (e.selecaoPendente) {
            l->selectAll();
            e.selecaoPendente = false;
        }
        break;
    }
    case TTipoControle::Lookup: {
        auto *cb = static_cast<ComboLookup *>(w);
        auto &lk = static_cast<TLookup &>(c);
        QStringList itens;
        if (lk.lista && lk.lista->ativa() && lk.lista->possuiCampo(lk.campoTexto))
            for (int i = 0; i < lk.lista->quantidade(); ++i)
                itens << lk.lista->valor(i, lk.campoTexto).comoTexto();
        QStringList atuais;
        for (int i = 0; i < cb->count(); ++i)
            atuais << cb->itemText(i);
        if (atuais != itens) {
            cb->clear();
            cb->addItems(itens);
        }
        int indice = -1;
        if (lk.lista && !lk.chave.isNull() && lk.lista->ativa() && lk.lista->possuiCampo(lk.campoChave))
            indice = lk.lista->procurar(lk.campoChave, lk.chave);
        if (cb->currentIndex() != indice)
            cb->setCurrentIndex(indice);
        ajustarFonteLista(cb, c, itens);
        aplicarCores(cb, QPalette::Base, c.cor, c.corFonte);
        aplicarCores(cb, QPalette::Button, c.cor, c.corFonte);
        if (lk.listaAberta && !cb->view()->isVisible() && cb->isVisible())
            cb->showPopup();
        else if (!lk.listaAberta && cb->view()->isVisible())
            cb->hidePopup();
        break;
    }
    case TTipoControle::ListaMarcavel: {
        auto *cb = static_cast<ComboMarcavel *>(w);
        auto &lista = static_cast<TListaMarcavel &>(c);
        auto *modelo = static_cast<QStandardItemModel *>(cb->model());
        bool igual = modelo->rowCount() == int(lista.itens.size());
        for (int i = 0; igual && i < modelo->rowCount(); ++i) {
            const QStandardItem *it = modelo->item(i);
            igual = it->text() == lista.itens[size_t(i)].texto
                    && (it->checkState() == Qt::Checked) == lista.itens[size_t(i)].marcado;
        }
        if (!igual) {
            modelo->clear();
            for (const auto &item : lista.itens) {
                auto *it = new QStandardItem(item.texto);
                it->setCheckable(true);
                it->setCheckState(item.marcado ? Qt::Checked : Qt::Unchecked);
                modelo->appendRow(it);
            }
        }
        cb->textoExibido = lista.textoExibido();
        {
            QStringList itens;
            for (const auto &item : lista.itens)
                itens << item.texto;
            ajustarFonteLista(cb, c, itens, cb->textoExibido);
        }
        aplicarCores(cb, QPalette::Button, c.cor, c.corFonte);
        cb->update();
        if (lista.listaAberta && !cb->view()->isVisible() && cb->isVisible())
            cb->showPopup();
        else if (!lista.listaAberta && cb->view()->isVisible())
            cb->hidePopup();
        break;
    }
    case TTipoControle::Botao: {
        auto *b = static_cast<QAbstractButton *>(w);
        if (w != B_Sair && b->text() != c.caption)
            b->setText(c.caption);
        break;
    }
    case TTipoControle::Grade: {
        auto &g = static_cast<TGrade &>(c);
        auto *banda = w->findChild<QLabel *>(c.nome + QStringLiteral("_banda"));
        auto *tabela = w->findChild<QTableWidget *>(c.nome + QStringLiteral("_tabela"));
        banda->setText(g.banda);
        if (tabela->columnCount() != int(g.colunas.size())) {
            tabela->setColumnCount(int(g.colunas.size()));
            // Titles whole: on two lines where one does not fit the column,
            // and the column no narrower than its title.
            QFont fonteTitulo = tabela->font();
            fonteTitulo.setPointSize(qMax(8, c.tamanhoFonte - 2));
            tabela->horizontalHeader()->setFont(fonteTitulo);
            const QFontMetrics fm(fonteTitulo);
            const auto largura = [&](const QString &texto) {
                int maior = 0;
                for (const QString &linha : texto.split(QLatin1Char('\n')))
                    maior = qMax(maior, fm.horizontalAdvance(linha));
                return maior + 12;
            };
            QStringList titulos;
            for (size_t i = 0; i < g.colunas.size(); ++i) {
                const auto &coluna = g.colunas[i];
                QString titulo = coluna.titulo;
                if (largura(titulo) > coluna.largura && !coluna.tituloDuasLinhas.isEmpty())
                    titulo = coluna.tituloDuasLinhas;
                titulos << titulo;
                tabela->setColumnWidth(int(i), qMax(coluna.largura, largura(titulo)));
            }
            tabela->setHorizontalHeaderLabels(titulos);
            // The ear tag takes whatever width the other columns leave.
            for (size_t i = 0; i < g.colunas.size(); ++i)
                if (g.colunas[i].campo == QLatin1String("NUMERO_BRINCO"))
                    tabela->horizontalHeader()->setSectionResizeMode(int(i), QHeaderView::Stretch);
        }
        const int linhas = g.dados.ativa() ? g.dados.quantidade() : 0;
        tabela->setRowCount(linhas);
        for (int r = 0; r < linhas; ++r)
            for (int col = 0; col < int(g.colunas.size()); ++col) {
                const QString texto = g.dados.possuiCampo(g.colunas[size_t(col)].campo)
                                          ? g.dados.valor(r, g.colunas[size_t(col)].campo).comoTexto()
                                          : QString();
                QTableWidgetItem *it = tabela->item(r, col);
                if (!it)
                    tabela->setItem(r, col, new QTableWidgetItem(texto));
                else if (it->text() != texto)
                    it->setText(texto);
            }
        break;
    }
    case TTipoControle::Memo: {
        auto *m = static_cast<QPlainTextEdit *>(w);
        const QString texto = static_cast<TMemo &>(c).linhas.join(QLatin1Char('\n'));
        if (m->toPlainText() != texto)
            m->setPlainText(texto);
        aplicarCores(m, QPalette::Base, c.cor, c.corFonte);
        break;
    }
    case TTipoControle::DataEdit: {
        auto *d = static_cast<QDateEdit *>(w);
        const QDate data = static_cast<TDataEdit &>(c).data;
        if (data.isValid() && d->date() != data)
            d->setDate(data);
        break;
    }
    case TTipoControle::NumEdit: {
        auto *n = static_cast<TNumEdit *>(w);
        auto &ne = static_cast<TNumEditTela &>(c);
        if (!n->hasFocus() && n->text() != ne.texto)
            n->setText(ne.texto);
        aplicarCores(n, QPalette::Base, Cor::Branco, c.corFonte);
        break;
    }
    case TTipoControle::Indicador: {
        auto *l = static_cast<LampadaWidget *>(w);
        const bool aceso = static_cast<TIndicador &>(c).aceso;
        if (l->aceso != aceso) {
            l->aceso = aceso;
            l->update();
        }
        break;
    }
    }
}

// ---- Events ------------------------------------------------------------------------------------

void TJanelaEstacao::evento(std::function<void()> f)
{
    if (m_destruindo)
        return;
    // What the widget does with a key being delivered to it (an edit's text
    // change, a button pressed with Space) belongs to that key's handling:
    // it runs now, also when later events are still held behind the key.
    if (m_teclaEntregue) {
        m_estacao->ExecutarEvento(f);
        return;
    }
    // Held while a registration is being committed; rendered once afterwards.
    m_estacao->ReceberEvento(std::move(f));
}

void TJanelaEstacao::alteracao(std::function<void()> f)
{
    if (m_destruindo)
        return;
    // A value the operator changed takes effect at once (no handler runs),
    // except during a registration commit, which must not see it change.
    if (m_estacao->RetendoEventos() && !m_teclaEntregue)
        m_estacao->ReceberEvento(std::move(f));
    else
        f();
}

void TJanelaEstacao::PrepararExibicao()
{
    if (m_mostrado)
        return;
    m_mostrado = true;
    if (executarFormShow)
        m_estacao->FormShow();
    Renderizar();
}

void TJanelaEstacao::showEvent(QShowEvent *e)
{
    TCF_Single_Form7::showEvent(e);
    if (!m_mostrado)
        evento([this] { PrepararExibicao(); });
}

void TJanelaEstacao::closeEvent(QCloseEvent *e)
{
    if (!m_fechado && m_mostrado && m_estacao->RetendoEventos() && !m_fechamentoLiberado) {
        // Asked during a registration commit: the window closes after it.
        e->ignore();
        m_estacao->eventosRetidos.adicionar([janela = QPointer<TJanelaEstacao>(this)] {
            if (!janela)
                return;
            janela->m_fechamentoLiberado = true;
            janela->close();
            if (janela)
                janela->m_fechamentoLiberado = false;
        });
        return;
    }
    if (!m_fechado && m_mostrado) {
        m_fechado = true;
        if (!m_destruindo)
            m_estacao->ExecutarEvento([this] { m_estacao->FormClose(); });
    }
    TCF_Single_Form7::closeEvent(e);
}

void TJanelaEstacao::B_SairClick()
{
    evento([this] { m_estacao->B_SairClick(); });
}

void TJanelaEstacao::tratarFoco(QWidget *, QWidget *novo)
{
    if (m_renderizando || !novo || novo->window() != this)
        return;
    TControle *c = controleDoWidget(novo);
    if (!c || !c->podeFocar || m_estacao->tela.foco == c)
        return;
    evento([this, c] { m_estacao->FocoAlterado(c); });
}

TControle *TJanelaEstacao::listaDoPopup(QObject *obj) const
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        return nullptr;
    QWidget *popup = w->window();
    if (!popup || popup == this || popup->windowType() != Qt::Popup || !popup->parentWidget()
        || !pertence(popup->parentWidget()))
        return nullptr;
    // Its own delivery, not a propagation to the popup's frame.
    if (w != (popup->focusWidget() ? popup->focusWidget() : popup))
        return nullptr;
    TControle *c = controleDoWidget(popup->parentWidget());
    return c && (c->tipo == TTipoControle::Lookup || c->tipo == TTipoControle::ListaMarcavel) ? c : nullptr;
}

bool TJanelaEstacao::eventFilter(QObject *obj, QEvent *e)
{
    // A key in an open list (its popup is a window of its own): a keyboard-
    // wedge read goes to the station's capture, every other key to the list.
    if (e->type() == QEvent::KeyPress && !m_fechado && !m_destruindo && e != m_teclaEntregue
        && !m_estacao->RetendoEventos()) {
        if (TControle *lista = listaDoPopup(obj)) {
            auto *k = static_cast<QKeyEvent *>(e);
            QChar c;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                c = QChar(Tecla::Enter);
            else if (k->text().size() == 1)
                c = k->text().at(0);
            const int vk = codigoTecla(k);
            bool engolida = false;
            m_estacao->ExecutarEvento([&] {
                const qint64 instanteAnterior = m_estacao->instanteTeclaMs;
                m_estacao->instanteTeclaMs = qint64(k->timestamp());
                m_estacao->ExecutarTratado([&] { engolida = m_estacao->TeclaNaListaAberta(*lista, vk, c); });
                m_estacao->instanteTeclaMs = instanteAnterior;
            });
            if (!engolida && !m_fechado && !m_destruindo)
                entregarTecla(QPointer<QObject>(obj), k);
            k->accept();
            return true;
        }
    }
    if (e->type() != QEvent::KeyPress || m_fechado || m_destruindo || e == m_teclaEntregue || !pertence(obj)
        || !ehDestinoOriginal(obj))
        return QDialog::eventFilter(obj, e);
    auto *k = static_cast<QKeyEvent *>(e);
    // The station has the key: it reaches the widget only through
    // processarTecla, never again through the filter of a parent.
    k->accept();
    if (m_estacao->RetendoEventos()) {
        // A registration is being committed: the key waits for it, then is
        // handled (and reaches the focused widget) as if pressed then.
        std::shared_ptr<QKeyEvent> copia(static_cast<QKeyEvent *>(k->clone()));
        m_estacao->eventosRetidos.adicionar([janela = QPointer<TJanelaEstacao>(this), alvo = QPointer<QObject>(obj), copia] {
            if (janela && !janela->m_fechado && !janela->m_destruindo)
                janela->processarTecla(alvo, copia.get());
        });
        return true;
    }
    processarTecla(obj, k);
    // Whatever the widget did with it, the key ends here.
    k->accept();
    return true;
}

void TJanelaEstacao::processarTecla(QObject *alvo, QKeyEvent *k)
{
    if (m_estacao->EventoEmAndamento()) {
        // A key that arrives while a handler lets pending messages run: the
        // widgets first show what that handler has done so far.
        Renderizar();
    }
    // The key goes to the control focused when the station handles it.
    if (QWidget *foco = QApplication::focusWidget(); foco && pertence(foco))
        alvo = foco;
    if (!alvo)
        alvo = this;
    TControle *foco = controleDoWidget(qobject_cast<QWidget *>(alvo));
    if (foco && !foco->podeFocar)
        foco = nullptr;

    QChar c;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        c = QChar(Tecla::Enter);
    else if (k->text().size() == 1)
        c = k->text().at(0);
    const int vk = codigoTecla(k);
    const TShiftState shift = modificadores(k);

    // One handled event: the key-down and the key-press handlers, then one
    // rendering.
    bool engolida = false;
    QChar resultado = c;
    m_estacao->ExecutarEvento([&] {
        // The key's own time stamp tells a reader's keys from a person's.
        const qint64 instanteAnterior = m_estacao->instanteTeclaMs;
        m_estacao->instanteTeclaMs = qint64(k->timestamp());
        if (vk)
            m_estacao->ExecutarTratado([&] { engolida = m_estacao->TeclaPressionada(foco, vk, shift); });
        if (engolida || c.isNull())
            return;
        m_estacao->ExecutarTratado([&] { resultado = m_estacao->CaracterDigitado(foco, c); });
        m_estacao->instanteTeclaMs = instanteAnterior;
    });
    if (engolida || m_fechado || m_destruindo)
        return;
    QPointer<QObject> destino(alvo);
    if (c.isNull()) {
        entregarTecla(destino, k);
        return;
    }
    if (resultado.isNull() || resultado == QChar(Tecla::Enter))
        return; // swallowed, or an Enter the edit box has no use for
    if (resultado != c) {
        QKeyEvent trocada(QEvent::KeyPress, 0, k->modifiers(), QString(resultado));
        entregarTecla(destino, &trocada);
        return;
    }
    entregarTecla(destino, k);
}

void TJanelaEstacao::entregarTecla(const QPointer<QObject> &destino, QKeyEvent *k)
{
    if (!destino)
        return;
    // Delivered to the widget (and, when it ignores the key, to its parents)
    // without passing through the station again.
    QEvent *anterior = m_teclaEntregue;
    m_teclaEntregue = k;
    k->accept();
    QCoreApplication::sendEvent(destino, k);
    m_teclaEntregue = anterior;
}

} // namespace rastro
