/*
 * Holds the numeric edit's behaviour as free functions over plain strings and caret positions, so
 * it can be tested without a widget. LerValorNumEdit is the single reader: the writer, the display
 * formatter and the key filter all use it to learn the current number. FiltrarTeclaNumEdit
 * decides, in four ordered steps, whether a key is rejected, what it edits first and which
 * character remains. AplicarCaracterNumEdit then inserts that character.
 */
#include "forms/num_edit_regras.h"

#include <QLocale>
#include <cmath>

namespace rastro {

namespace {
constexpr QChar CtrlC(0x03);
constexpr QChar CtrlV(0x16);
constexpr QChar CtrlX(0x18);
constexpr QChar Backspace(0x08);

// Only the ASCII digits: other scripts' digits ("٥", "５") would be shown but read as 0.
bool digitoAscii(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Both ',' and '.' are accepted here regardless of locale, because the filter maps either to the
// regional decimal separator.
bool teclaPermitida(QChar c, const SeparadoresNumero &s)
{
    return c == CtrlC || c == Backspace || c == CtrlV || c == CtrlX || c == QLatin1Char(',')
           || c == QLatin1Char('-') || c == QLatin1Char('.') || c == s.decimal || digitoAscii(c);
}
} // namespace

SeparadoresNumero SeparadoresRegionais()
{
    const QLocale l;
    SeparadoresNumero s;
    // Qt 6 returns these as strings; only the first character is used, with '.' and ',' as
    // fallbacks for an empty one.
    s.decimal = l.decimalPoint().isEmpty() ? QLatin1Char('.') : l.decimalPoint().at(0);
    s.milhar = l.groupSeparator().isEmpty() ? QLatin1Char(',') : l.groupSeparator().at(0);
    return s;
}

double LerValorNumEdit(const QString &texto, const QString &nomeComponente, const SeparadoresNumero &s)
{
    // A text equal to the widget's object name reads as 0.
    if (!nomeComponente.isEmpty() && texto == nomeComponente)
        return 0;
    QString numero = QStringLiteral("0");
    bool separador = false;
    // Every non-digit is skipped and only the first decimal separator counts: "1,2,3" builds
    // "01.23" and reads 1.23.
    for (const QChar c : texto) {
        if (digitoAscii(c))
            numero.append(c);
        else if (c == s.decimal && !separador) {
            numero.append(QLatin1Char('.'));
            separador = true;
        }
    }
    double v = numero.toDouble();
    // The sign test is on the built string, not on the value, so "-" alone reads 0 and is not
    // negated.
    if (numero != QStringLiteral("0") && texto.startsWith(QLatin1Char('-')))
        v = -v;
    return v;
}

QString TextoValorNumEdit(double valor, int decimais, const SeparadoresNumero &s)
{
    QString t = QString::number(valor, 'f', decimais);
    // The text is read back with '.' because QString::number always uses '.'; for example -0.001
    // with 2 decimals gives "-0.00", which reads 0, so the sign is dropped.
    if (t.startsWith(QLatin1Char('-')) && LerValorNumEdit(t, QString(), {QLatin1Char('.'), QLatin1Char(',')}) == 0)
        t.remove(0, 1); // no "-0,00"
    return t.replace(QLatin1Char('.'), s.decimal);
}

QString TextoExibicaoNumEdit(double valor, int decimais, bool comSeparador, const SeparadoresNumero &s)
{
    const QString fixo = TextoValorNumEdit(valor, decimais, s);
    if (!comSeparador)
        return fixo;
    QString sinal;
    QString inteiro = fixo;
    QString fracao;
    if (inteiro.startsWith(QLatin1Char('-'))) {
        sinal = QStringLiteral("-");
        inteiro.remove(0, 1);
    }
    const int p = inteiro.indexOf(s.decimal);
    if (p >= 0) {
        fracao = inteiro.mid(p);
        inteiro.truncate(p);
    }
    QString agrupado;
    // A group separator goes before each position whose remaining digit count is a multiple of
    // three: "12345" becomes "12.345" (with a '.' group separator).
    for (int i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado.append(s.milhar);
        agrupado.append(inteiro.at(i));
    }
    return sinal + agrupado + fracao;
}

bool ForaDaFaixaNumEdit(double valor, double minimo, double maximo)
{
    // Both bounds 0 disable the check, so a range of exactly [0, 0] cannot be enforced.
    if (minimo == 0 && maximo == 0)
        return false;
    return valor < minimo || valor > maximo;
}

EstadoNumEdit AplicarCaracterNumEdit(const EstadoNumEdit &estado, QChar caracter)
{
    EstadoNumEdit e = estado;
    if (caracter.isNull() || caracter == CtrlC || caracter == CtrlV || caracter == CtrlX)
        return e;
    // A typed character first deletes the selection and moves the caret to its start; backspace
    // stops there.
    if (e.algoSelecionado()) {
        e.texto.remove(e.inicioSelecao, e.tamanhoSelecao);
        e.cursor = e.inicioSelecao;
        e.tamanhoSelecao = 0;
        if (caracter == Backspace)
            return e;
    } else if (caracter == Backspace) {
        // Backspace at position 0 with no selection changes nothing.
        if (e.cursor > 0) {
            e.texto.remove(e.cursor - 1, 1);
            --e.cursor;
        }
        e.inicioSelecao = e.cursor;
        return e;
    }
    // Example: "12,50" with the caret at 2 and '3' gives "123,50" with the caret at 3.
    e.texto.insert(e.cursor, caracter);
    ++e.cursor;
    e.inicioSelecao = e.cursor;
    return e;
}

ResultadoTeclaNumEdit FiltrarTeclaNumEdit(const EstadoNumEdit &antes, QChar tecla, int decimais,
                                          const QString &nomeComponente, const SeparadoresNumero &s)
{
    ResultadoTeclaNumEdit r;
    r.estado = antes;
    EstadoNumEdit &e = r.estado;
    // Returns a copy of r with no character to insert and a beep.
    const auto rejeitar = [&r] {
        r.caracter = QChar();
        r.bipe = true;
        return r;
    };

    // 1. Only the characters of a number (and the editing keys) pass.
    if (tecla == QLatin1Char(',') || tecla == QLatin1Char('.'))
        tecla = s.decimal;
    // Uses the current text, before this key.
    const bool negativo = LerValorNumEdit(e.texto, nomeComponente, s) < 0;
    bool aceita = teclaPermitida(tecla, s);
    // While the number is negative, only '-' is accepted with the caret at 0 and no selection, so
    // nothing can be typed in front of the sign.
    if (aceita && negativo)
        aceita = e.cursor > 0 || e.algoSelecionado() || tecla == QLatin1Char('-');
    if (aceita && tecla == s.decimal && decimais == 0)
        aceita = false;
    if (!aceita)
        return rejeitar();

    // 2. "-" toggles the sign, keeping the caret beside the same digit.
    if (tecla == QLatin1Char('-')) {
        // With everything selected, '-' simply replaces the text.
        if (e.tudoSelecionado()) {
            r.caracter = tecla;
            return r;
        }
        const double valor = LerValorNumEdit(e.texto, nomeComponente, s);
        const int tamanhoAntes = e.texto.size();
        // A zero value leaves the text as it is, so zero never carries a sign.
        if (valor > 0)
            e.texto.prepend(QLatin1Char('-'));
        else if (valor < 0)
            e.texto.remove(0, 1);
        const int deslocamento = e.texto.size() - tamanhoAntes;
        // Example: "12,5" with the caret at 2 becomes "-12,5" with the caret at 3.
        e.cursor = qBound(0, e.cursor + deslocamento, int(e.texto.size()));
        e.inicioSelecao = e.cursor;
        e.tamanhoSelecao = 0;
        r.caracter = QChar();
        return r;
    }

    // 3. The decimal separator: one only, and never more decimals than allowed.
    if (tecla == s.decimal) {
        const int existente = e.texto.indexOf(s.decimal);
        if (!e.tudoSelecionado()) {
            // A second separator is not inserted; the caret jumps just past the existing one, e.g.
            // from 0 to 3 in "12,50".
            if (existente >= 0) {
                e.cursor = existente + 1;
                e.inicioSelecao = e.cursor;
                e.tamanhoSelecao = 0;
                r.caracter = QChar();
                return r;
            }
            // Example: "12345", caret 2, 2 decimals: truncated to "1234", then the separator goes
            // in at 2, giving "12,34".
            if (e.texto.size() - e.cursor > decimais) {
                // The text is set anew: the caret stays, a selection is gone.
                e.texto.truncate(e.cursor + decimais);
                e.inicioSelecao = e.cursor;
                e.tamanhoSelecao = 0;
            }
        }
        r.caracter = tecla;
        return r;
    }

    // 4. A digit after a full decimal part.
    if (digitoAscii(tecla) && !e.algoSelecionado()) {
        const int sep = e.texto.indexOf(s.decimal);
        // The digit falls in a decimal part that is already full. If the caret is not at the end,
        // the last digit is dropped to make room: "1,25", caret 2, '7' gives "1,72". At the end
        // the digit is rejected.
        if (sep >= 0 && e.cursor > sep && e.texto.size() - sep - 1 >= decimais) {
            if (e.cursor < e.texto.size())
                e.texto.chop(1);
            else
                return rejeitar();
        }
    }
    r.caracter = tecla;
    return r;
}

} // namespace rastro
