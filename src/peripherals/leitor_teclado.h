#pragma once
// The keyboard-wedge ("USB") barcode reader and the manual code entry.
//
// A wedge reader types "X" (or "x"), the code and Enter. The form's
// key-press handler hands every key to CapturaLeitorTeclado after the base
// form's handling (which turns Enter into the null key): an "x" starts a
// capture, the keys after it are collected and swallowed, and Enter (or the
// null key) ends the capture with the code, upper-cased, for the read-code
// processing.
//
// A capture whose keys stop coming is abandoned: a reader types a whole code
// in a few milliseconds, so a key that arrives more than TempoLimiteCapturaMs
// after the previous captured key means that the "x" was typed by a person;
// the partial capture is dropped and that key is handled as an ordinary key.
#include <QChar>
#include <QString>
#include <optional>

namespace rastro {

struct ResultadoTeclaLeitor {
    bool engolida = false;          // the key must not reach the focused control
    std::optional<QString> codigo;  // a completed capture, for ProcessarCodigoLido
};

class CapturaLeitorTeclado {
public:
    static constexpr qint64 TempoLimiteCapturaMs = 5000;

    // One key of the form's key-press handler; instanteMs is a monotonic
    // clock reading in milliseconds.
    ResultadoTeclaLeitor processarTecla(QChar tecla, qint64 instanteMs);

    // vCodigoBarraUSB: empty when idle, "x"/"X" plus the keys so far while
    // capturing.
    const QString &buffer() const { return m_buffer; }
    bool capturando() const { return !m_buffer.isEmpty(); }
    // Empties the buffer (start-up, the TimerLeitorUSB tick).
    void limpar() { m_buffer.clear(); }

private:
    QString m_buffer;
    qint64 m_ultimaTecla = 0;
};

// Manual code entry (Ctrl+Shift+B): the input box's caption and prompt.
QString TituloEntradaManual();  // "Código de Barras - MANUAL"
QString PromptEntradaManual();  // "Código de Barras:"

// True for Shift+Ctrl with the key code 66 (B) or 98.
bool TeclaEntradaManual(int codigoTecla, bool shift, bool ctrl);

// The code the manual entry hands on for an answer of the input box: the
// answer upper-cased, not trimmed; nothing for an answer that is blank
// after trimming.
std::optional<QString> CodigoEntradaManual(const QString &resposta);

} // namespace rastro
