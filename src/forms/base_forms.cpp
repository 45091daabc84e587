/*
 * Implements the module's base windows. TCF_Global_Form7 lays out a white toolbar panel, a bevel
 * line and a client area in a fixed-size dialog, and centres it on its screen. It also installs an
 * application-wide event filter that previews key presses aimed at its own widgets: FormKeyDown
 * runs first, then FormKeyPress for text keys and Enter. Only when neither swallows the key is it
 * re-sent to its original target, marked so that the filter lets it through. TCF_Single_Form7 adds
 * the Sair tool button and a context menu whose Sair1 action clicks that button, and it hides the
 * search actions at construction.
 */
#include "forms/base_forms.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace rastro {

// ---- TCF_Global_Form7 ---------------------------------------------------------------

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(QStringLiteral("MS Sans Serif"), 8);
    f.setStyleHint(QFont::SansSerif);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette branco = Panel_ToolBar->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(branco);
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setGeometry(0, 0, 0, 5);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setPalette(branco);

    Template_Separator1 = new QFrame(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, 30);
    Template_Separator1->hide();
    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 0, 1, 30);
    Panel_Separator_1->hide();

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setLineWidth(AlturaBevelPanel);

    AreaCliente = new QWidget(this);
    AreaCliente->setObjectName(QStringLiteral("AreaCliente"));

    DefinirTamanho(400, 300);
    // Filtering at application level lets the form see keys sent straight to its child widgets.
    // The destructor removes the filter.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7()
{
    qApp->removeEventFilter(this);
}

void TCF_Global_Form7::DefinirTamanho(int largura, int altura)
{
    // Example: DefinirTamanho(400, 300) puts the bevel at y 37, 3 pixels high, and the client area
    // at y 40 with height 260. Any height below 40 gives a zero-height client area.
    setFixedSize(largura, altura);
    Panel_ToolBar->setGeometry(0, 0, largura, AlturaPanelToolBar);
    Panel_TopToolBar->setGeometry(0, 0, largura, 5);
    ToolBar1->setGeometry(0, 5, largura, 30);
    Bevel_Panel->setGeometry(0, AlturaPanelToolBar, largura, AlturaBevelPanel);
    const int topo = AlturaPanelToolBar + AlturaBevelPanel;
    AreaCliente->setGeometry(0, topo, largura, qMax(0, altura - topo));
}

void TCF_Global_Form7::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (QScreen *tela = screen()) {
        const QRect r = tela->availableGeometry();
        // Centres the window on the available geometry of its current screen each time it is
        // shown, replacing any position set before.
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Accepting without calling the base keeps QDialog from rejecting the dialog on Escape.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TCF_Global_Form7::pertence(QObject *obj) const
{
    auto *w = qobject_cast<QWidget *>(obj);
    // The window check leaves out widgets of a separate window parented inside this form, such as
    // a child dialog, since their window() is not this form.
    return w && (w == this || isAncestorOf(w)) && w->window() == this;
}

bool TCF_Global_Form7::eventFilter(QObject *obj, QEvent *e)
{
    // A key press is previewed once, at its original receiver; the form then
    // delivers it itself (to the receiver, and to its parents when the
    // receiver ignores it), so no propagation of it is previewed again.
    if (KeyPreview && e->type() == QEvent::KeyPress && !teclaEmEntrega(e) && pertence(obj) && ehDestinoOriginal(obj)) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The handlers may open dialogs or delete the target. The QPointer turns that into a
        // dropped key instead of a send to a deleted object.
        QPointer<QObject> destino(obj);
        bool engolida = FormKeyDown(k);
        // FormKeyPress sees only keys that produce text, plus Return and Enter, after FormKeyDown
        // has declined them.
        if (!engolida && (!k->text().isEmpty() || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            engolida = FormKeyPress(k);
        if (!engolida && destino)
            repassarTecla(destino, k);
        // Returning true stops Qt's own delivery, so the key reaches its target only through
        // repassarTecla, or not at all.
        k->accept();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

void TCF_Global_Form7::repassarTecla(QObject *destino, QKeyEvent *k)
{
    // The previous marker is saved and restored so that a delivery nested inside this send does
    // not unmark the outer key. The key is accepted first because Qt passes it on to the parents
    // only when the receiver ignores it.
    QEvent *anterior = m_teclaRepassada;
    m_teclaRepassada = k;
    k->accept();
    QCoreApplication::sendEvent(destino, k);
    m_teclaRepassada = anterior;
}

bool TCF_Global_Form7::ehDestinoOriginal(QObject *obj) const
{
    // The window's own focus child: Qt may not count the window as active
    // (no window manager, right after a dialog closed) while the keyboard
    // still types into it, and then the application has no focus widget.
    QWidget *foco = QApplication::focusWidget();
    // When the application's focus widget is null or belongs to another window, the form's own
    // focus child is used instead. With no focus child at all, only the form itself counts as the
    // original target.
    if (!foco || foco->window() != this)
        foco = focusWidget();
    return foco ? obj == foco : obj == this;
}

bool TCF_Global_Form7::FormKeyDown(QKeyEvent *)
{
    return false;
}

bool TCF_Global_Form7::FormKeyPress(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget *foco = QApplication::focusWidget();
    // In a grid the column moves and false is returned, so the grid still receives the Enter.
    // Elsewhere the focus moves and the key is swallowed.
    if (auto *grade = qobject_cast<QAbstractItemView *>(foco)) {
        AvancarColunaGrade(grade);
        return false;
    }
    focusNextChild();
    return true;
}

void TCF_Global_Form7::AvancarColunaGrade(QAbstractItemView *grade)
{
    if (!grade || !grade->model())
        return;
    const int colunas = grade->model()->columnCount();
    if (colunas <= 0)
        return;
    QModelIndex atual = grade->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    // Example: with 5 columns, column 4 wraps to 0 on the same row. With no current index the grid
    // goes to row 0, column 0.
    const int coluna = atual.isValid() ? (atual.column() + 1) % colunas : 0;
    grade->setCurrentIndex(grade->model()->index(linha, coluna));
}

// ---- TCF_Single_Form7 --------------------------------------------------------------

TCF_Single_Form7::TCF_Single_Form7(QWidget *parent) : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("<coloque um título aqui>"));

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setAutoRaise(true);
    // The icon beside the text: under it, a 26-pixel button draws the icon over the text.
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setIconSize(QSize(10, 10));
    QFont f = B_Sair->font();
    f.setBold(true);
    B_Sair->setFont(f);
    QPalette p = B_Sair->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(p);
    B_Sair->setGeometry(0, 2, 65, 26);
    // NoFocus keeps the button out of the tab order, so Enter-as-Tab never lands on it, and
    // clicking it leaves the focus where it was.
    B_Sair->setFocusPolicy(Qt::NoFocus);
    connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = Main_PopupMenu->addAction(QStringLiteral("Localizar"));
    Localizar->setObjectName(QStringLiteral("Localizar"));
    Localizar->setShortcut(QKeySequence(Qt::Key_F9));
    LimparFiltro = Main_PopupMenu->addAction(QStringLiteral("Limpar Filtro"));
    LimparFiltro->setObjectName(QStringLiteral("LimparFiltro"));
    LimparFiltro->setShortcut(QKeySequence(Qt::Key_F10));
    N2 = Main_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = Main_PopupMenu->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the form makes Ctrl+F4 work while the menu is closed. The window
    // context limits the shortcut to this window.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });

    // FormCreate of the base.
    LocalizaFiltro();
}

void TCF_Single_Form7::LocalizaFiltro()
{
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);
}

void TCF_Single_Form7::B_SairClick()
{
    close();
}

void TCF_Single_Form7::Sair1Click()
{
    // Going through the button's click means a subclass's override of the virtual B_SairClick also
    // handles the menu item and Ctrl+F4.
    B_Sair->click();
}

void TCF_Single_Form7::contextMenuEvent(QContextMenuEvent *e)
{
    // Opens the menu at the cursor for any context-menu request that no child widget consumed.
    Main_PopupMenu->popup(e->globalPos());
}

} // namespace rastro
