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
// "X" is also a letter the operator types (the pseudo-tag "SB-EX", a badge,
// a list search). A reader types a whole code at machine speed, each key
// less than IntervaloMaximoLeituraMs after the one before; a person does
// not. So a capture whose next key comes later than that, a capture that
// Enter ends right after the "X" (no code), and a capture that a key no
// reader types interrupts (a function key, an arrow...) were typed by a
// person: their keys are handed back (ResultadoTeclaLeitor::devolvidas,
// abandonar) for the focused control, as typed, before the key that showed
// it.
#include <QChar>
#include <QString>
#include <optional>

namespace rastro {

struct ResultadoTeclaLeitor {
    bool engolida = false;          // the key must not reach the focused control
    std::optional<QString> codigo;  // a completed capture, for ProcessarCodigoLido
    QString devolvidas;             // keys typed by a person, for the focused control before this key
};

class CapturaLeitorTeclado {
public:
    // The longest pause between two keys of one read. Readers type a key
    // every few milliseconds (30 ms for the slowest setting in use); a
    // person typing takes longer between keys.
    static constexpr qint64 IntervaloMaximoLeituraMs = 100;

    // One key of the form's key-press handler; instanteMs is the key's time
    // stamp in milliseconds (the window system's, or a monotonic clock).
    ResultadoTeclaLeitor processarTecla(QChar tecla, qint64 instanteMs);

    // vCodigoBarraUSB: empty when idle, "x"/"X" plus the keys so far while
    // capturing.
    const QString &buffer() const { return m_buffer; }
    bool capturando() const { return !m_buffer.isEmpty(); }
    // A key at instanteMs would come too late for the capture in progress.
    bool parada(qint64 instanteMs) const;
    // Ends the capture in progress and returns its keys (the "x" first), to
    // be handed to the focused control as typed; empty when idle.
    QString abandonar();
    // Empties the buffer (start-up).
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
