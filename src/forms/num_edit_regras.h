#pragma once
// The rules of the numeric edit TNumEdit as plain functions over its text,
// caret and selection: reading and writing the value, the display without
// focus, the range check and the key filter. The widget (num_edit.h) only
// applies them.
#include <QChar>
#include <QString>

namespace rastro {

struct SeparadoresNumero {
    QChar decimal = QLatin1Char(',');
    QChar milhar = QLatin1Char('.');
};

// The workstation's regional separators (the application's default locale).
SeparadoresNumero SeparadoresRegionais();

// Reading Value: a text equal to the component's name gives 0; otherwise the
// digits and the first decimal separator, in order, after a leading "0",
// converted; negative when that number text is not just "0" and the text
// begins with "-". "-1.234,5" reads -1234.5, "12-3" reads 123, "" reads 0.
double LerValorNumEdit(const QString &texto, const QString &nomeComponente, const SeparadoresNumero &s);

// Writing Value: fixed notation, `decimais` digits, no thousands separators
// (1234.5 with 2 decimals: "1234,50").
QString TextoValorNumEdit(double valor, int decimais, const SeparadoresNumero &s);

// What the control paints without the focus: with thousands separators when
// `comSeparador` ("1.234.567,50"), else as TextoValorNumEdit.
QString TextoExibicaoNumEdit(double valor, int decimais, bool comSeparador, const SeparadoresNumero &s);

// The range is enforced only when minimo and maximo are not both 0; the
// bounds are inclusive.
bool ForaDaFaixaNumEdit(double valor, double minimo, double maximo);

// The edit state the key filter works on. Positions count characters;
// the selection is [inicioSelecao, inicioSelecao + tamanhoSelecao).
struct EstadoNumEdit {
    QString texto;
    int cursor = 0;
    int inicioSelecao = 0;
    int tamanhoSelecao = 0;

    bool tudoSelecionado() const { return !texto.isEmpty() && inicioSelecao == 0 && tamanhoSelecao == texto.size(); }
    bool algoSelecionado() const { return tamanhoSelecao > 0; }
};

// The outcome of one typed character: the state after the filter's own
// edits, the character the edit box should still insert (null: nothing),
// and whether the system beep sounds.
struct ResultadoTeclaNumEdit {
    EstadoNumEdit estado;
    QChar caracter;
    bool bipe = false;
};

// The four steps of the key filter, run on a typed character.
ResultadoTeclaNumEdit FiltrarTeclaNumEdit(const EstadoNumEdit &antes, QChar tecla, int decimais,
                                          const QString &nomeComponente, const SeparadoresNumero &s);

// Applies an accepted character the way an edit box does: it replaces the
// selection, or is inserted at the caret; backspace deletes the selection or
// the character before the caret. Clipboard keys leave the state as it is.
EstadoNumEdit AplicarCaracterNumEdit(const EstadoNumEdit &estado, QChar caracter);

} // namespace rastro
