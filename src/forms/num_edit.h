#pragma once
// TNumEdit: an edit box holding a floating-point value. It accepts only the
// characters of a number, keeps the number of decimals, shows the value with
// thousands separators while it has no focus, and can enforce a range on
// leaving. The rules are in num_edit_regras.h.
#include "forms/num_edit_regras.h"

#include <QLineEdit>
#include <functional>

namespace rastro {

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget *parent = nullptr);

    double Value() const;
    void setValue(double v);
    int Decimals() const { return FDecimals; }
    void setDecimals(int d);
    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment a);
    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool s);
    double MaxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double MinValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }
    // Called when the focus leaves with a value out of range (the beep
    // sounds when it is not set).
    std::function<void(TNumEdit *)> OnOutOfRange;

    SeparadoresNumero separadores() const { return m_separadores; }
    void setSeparadores(const SeparadoresNumero &s) { m_separadores = s; }
    // What the control paints without the focus.
    QString textoExibido() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    int FDecimals = 2;
    Qt::Alignment FAlignment = Qt::AlignRight;
    bool FShowSeparator = true;
    double FMaxValue = 0;
    double FMinValue = 0;
    SeparadoresNumero m_separadores;
    bool m_selecionarNoClique = false;
};

} // namespace rastro
