/*
 * Wires the pure rules of num_edit_regras into a QLineEdit. Key presses are turned into an
 * EstadoNumEdit snapshot, filtered by FiltrarTeclaNumEdit, applied by AplicarCaracterNumEdit and
 * written back. Focus changes switch between two views: the plain editable text while focused, and
 * a formatted text painted by paintEvent otherwise. Leaving the box runs the range check and may
 * take the focus back. Value is always re-read from the text, so the text is the only stored form
 * of the number.
 */
#include "forms/num_edit.h"

#include "forms/bipe.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace rastro {

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent), m_separadores(SeparadoresRegionais())
{
    // The stored FAlignment keeps only the horizontal part; vertical centring is added each time
    // it reaches the base class.
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    // Starts the box as zero with the default decimals, so the text is never empty after
    // construction.
    setValue(0);
}

double TNumEdit::Value() const
{
    return LerValorNumEdit(text(), objectName(), m_separadores);
}

// Rounds through TextoValorNumEdit, so setValue(1.5) with 3 decimals leaves the text "1,500" (with
// a comma separator).
void TNumEdit::setValue(double v)
{
    setText(TextoValorNumEdit(v, FDecimals, m_separadores));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int d)
{
    // Reads the value before FDecimals changes, so the old text is rewritten with the new digit
    // count: "1,5" becomes "1,500" for 3 decimals.
    const double v = Value();
    // Clamped to 0..255, so negative counts become 0.
    FDecimals = qBound(0, d, 255);
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    FAlignment = a;
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool s)
{
    FShowSeparator = s;
    update();
}

// Without the focus the text is reformatted from Value, so stray characters in the edit text never
// reach the screen.
QString TNumEdit::textoExibido() const
{
    if (hasFocus())
        return text();
    return TextoExibicaoNumEdit(Value(), FDecimals, FShowSeparator, m_separadores);
}

void TNumEdit::keyPressEvent(QKeyEvent *e)
{
    // Maps the clipboard shortcuts and backspace to the same control codes FiltrarTeclaNumEdit
    // checks; other printable keys pass as their first character.
    QChar c;
    if (e->matches(QKeySequence::Copy))
        c = QChar(0x03);
    else if (e->matches(QKeySequence::Paste))
        c = QChar(0x16);
    else if (e->matches(QKeySequence::Cut))
        c = QChar(0x18);
    else if (e->key() == Qt::Key_Backspace)
        c = QChar(0x08);
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        c = e->text().at(0);
    // A null character means a key the filter has no rule for.
    if (c.isNull()) {
        // Navigation and the other editing keys behave as in any edit box.
        QLineEdit::keyPressEvent(e);
        return;
    }
    EstadoNumEdit antes;
    antes.texto = text();
    antes.cursor = cursorPosition();
    // Without a selection the selection start is the caret, which is what EstadoNumEdit expects.
    antes.inicioSelecao = hasSelectedText() ? selectionStart() : cursorPosition();
    antes.tamanhoSelecao = hasSelectedText() ? int(selectedText().size()) : 0;
    const ResultadoTeclaNumEdit r = FiltrarTeclaNumEdit(antes, c, FDecimals, objectName(), m_separadores);
    if (r.bipe)
        Bipe();
    // For clipboard and backspace keys the filter's verdict only decides the beep; the base edit
    // box performs the edit itself.
    if (c == QChar(0x03) || c == QChar(0x16) || c == QChar(0x18) || c == QChar(0x08)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Applies the filter's own edits (sign toggle, truncation, chopped digit) plus the character
    // it still lets through.
    const EstadoNumEdit depois = AplicarCaracterNumEdit(r.estado, r.caracter);
    // setText only when the text changed, since setText clears the undo history and the selection.
    if (depois.texto != text())
        setText(depois.texto);
    setCursorPosition(depois.cursor);
    e->accept();
}

void TNumEdit::focusInEvent(QFocusEvent *e)
{
    // Rewrites the text from its own value, so something like "12-3" becomes "123,00" before
    // editing resumes.
    setText(TextoValorNumEdit(Value(), FDecimals, m_separadores));
    QLineEdit::focusInEvent(e);
    selectAll();
    // A mouse click that gave the focus would place the caret and undo the selection; the flag
    // lets the next press select all once.
    m_selecionarNoClique = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent *e)
{
    // The base handler runs first and moves the caret; selectAll then overrides it.
    QLineEdit::mousePressEvent(e);
    if (m_selecionarNoClique) {
        selectAll();
        m_selecionarNoClique = false;
    }
}

void TNumEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The range check only runs when leaving; typing never enforces it.
    if (ForaDaFaixaNumEdit(Value(), FMinValue, FMaxValue)) {
        if (OnOutOfRange)
            OnOutOfRange(this);
        else
            Bipe();
        selectAll();
        // The focus stays: it is taken back once the change is done.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    update();
}

void TNumEdit::paintEvent(QPaintEvent *e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    // Text is inset two pixels on each side inside the style's content rectangle.
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).adjusted(2, 0, -2, 0);
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    p.drawText(r, int(FAlignment | Qt::AlignVCenter), textoExibido());
}

} // namespace rastro
