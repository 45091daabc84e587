#pragma once
// The two port choices of the label printer, without widgets:
//
// - TF_Impressora ("Configurações de Impressão"): the station's label port,
//   picked from a closed list and kept in memory by the station window;
// - TF_PortaImpressao7 ("Porta Impressão"): the port of the printer-graphics
//   sender, typed or picked, kept in ".\PORT.INI" in the process's current
//   folder as the single line "[PORTA] " + port, written without a line end.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rastro {

// ---- TF_Impressora -------------------------------------------------------------------

// The items of cbPortaImpressao: PRN, TSPRN, LPT1-LPT3, COM1-COM3.
QStringList PortasImpressora();
// The item equal to `porta` (same spelling), or -1 when the port is not listed.
int IndicePortaImpressora(const QString &porta);
// The port the chooser confirms: the text of item `indice`, empty when no
// item is selected (-1 or outside the list).
QString PortaImpressoraSelecionada(int indice);

// ---- TF_PortaImpressao7 and ".\PORT.INI" -------------------------------------------

constexpr const char *kMensagemPortaNaoSelecionada = "A porta de impressão não foi selecionada!";

// The items of ComboBox1: PRN, TSPRN, LPT1-LPT4, COM1-COM4.
QStringList PortasImpressaoGrf();

// ".\PORT.INI": the file PORT.INI in the process's current folder.
QString ArquivoPortaImpressao();

// The port kept in the file: its first line from the eighth character on,
// trimmed (a short line gives an empty port); nullopt when the file does not
// exist. A file that exists but cannot be read raises Erro with the
// platform's reason. The bytes are read in the locale's encoding.
std::optional<QString> LerPortaImpressao(const QString &arquivo);

// Deletes the file when it exists, creates it and writes "[PORTA] " + porta
// with no line end, in the locale's encoding. The file is closed in every
// case; a failure of any step raises Erro with the platform's reason.
void GravarPortaImpressao(const QString &arquivo, const QString &porta);

// TF_PortaImpressao7 without its window: the combo's items and text, FormShow
// and B_OKClick.
class TF_PortaImpressao7 {
public:
    explicit TF_PortaImpressao7(QString arquivo = ArquivoPortaImpressao());

    QStringList itens = PortasImpressaoGrf(); // ComboBox1's list
    QString texto;                            // ComboBox1's text

    const QString &arquivo() const { return m_arquivo; }

    // The port kept in the file, when the file exists, becomes the text.
    void FormShow();
    // An empty text (nothing but blanks counts as empty): the error box
    // "A porta de impressão não foi selecionada!" through `mostrarErro` and
    // a silent abort, so the dialog stays open. Otherwise the file is written
    // and the call returns: the dialog closes.
    void B_OKClick(const std::function<void(const QString &)> &mostrarErro);

private:
    QString m_arquivo;
};

} // namespace rastro
