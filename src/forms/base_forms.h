#pragma once
// The base windows every window of the module derives from.
//
// TCF_Global_Form7: fixed-size window centred on the screen with key preview
// (the form sees keys before its controls), the white toolbar panel with
// ToolBar1, and Enter as Tab (FormKeyPress).
// TCF_Single_Form7: adds the "&Sair" button B_Sair and the popup menu
// Main_PopupMenu (Localizar, LimparFiltro, N2, Sair1).
#include <QDialog>

class QAbstractItemView;
class QAction;
class QFrame;
class QMenu;
class QToolButton;

namespace rastro {

class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    bool KeyPreview = true;

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QFrame *Template_Separator1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    // Everything below the toolbar panel.
    QWidget *AreaCliente = nullptr;

    static constexpr int AlturaPanelToolBar = 37;
    static constexpr int AlturaBevelPanel = 3;

    // The form's key handlers while KeyPreview is on; true swallows the key.
    virtual bool FormKeyDown(QKeyEvent *e);
    // Enter as Tab: in a grid the current column moves right (from the last
    // back to the first) and the key goes on; elsewhere the key is swallowed
    // and the focus moves to the next control in tab order.
    virtual bool FormKeyPress(QKeyEvent *e);

    // Moves a grid's current column one to the right, wrapping.
    static void AvancarColunaGrade(QAbstractItemView *grade);

    // The client size: width and height below the toolbar are laid out by
    // the descendants; this sets the whole window's fixed size.
    void DefinirTamanho(int largura, int altura);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // Escape does not close a window of the module by itself.
    void keyPressEvent(QKeyEvent *e) override;
    // Whether an event target lies inside this window.
    bool pertence(QObject *obj) const;
    // Whether a key event's target is the widget it was sent to (the focus
    // widget), not a parent it propagated to.
    bool ehDestinoOriginal(QObject *obj) const;
    // Whether this key press is the one the form is delivering itself: the
    // filter handles a key press once, at its original receiver, and then
    // delivers it (to the receiver and, when ignored, to its parents)
    // marked as handled, so that no later delivery of that same event
    // (after a dialog the key opened moved the focus, say) reaches the
    // form's handlers again. Every new key press is handled, however close
    // in time to the last one: a keyboard-wedge reader types a doubled
    // digit as two presses of one key in the same millisecond.
    bool teclaEmEntrega(const QEvent *e) const { return e == m_teclaRepassada; }
    // Sends the key to `destino` marked as handled (see teclaEmEntrega).
    void repassarTecla(QObject *destino, QKeyEvent *k);

private:
    QEvent *m_teclaRepassada = nullptr;
};

class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget *parent = nullptr);

    QToolButton *B_Sair = nullptr;
    QMenu *Main_PopupMenu = nullptr;
    QAction *Localizar = nullptr;
    QAction *LimparFiltro = nullptr;
    QAction *N2 = nullptr;
    QAction *Sair1 = nullptr;

    // Hides Localizar and LimparFiltro: no window of the module holds a
    // searchable grid.
    void LocalizaFiltro();
    virtual void B_SairClick();
    void Sair1Click();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
};

} // namespace rastro
