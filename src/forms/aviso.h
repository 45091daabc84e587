#pragma once
// The warning dialog TF_Aviso and MostrarAviso: a large, centred warning
// text with an OK button (Sim and Não for questions) that can play the
// error sound.
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace rastro {

class TF_Aviso : public QDialog {
    Q_OBJECT
public:
    explicit TF_Aviso(QWidget *parent = nullptr);

    // The button that closed the dialog: 1 OK, 6 Sim, 7 Não (0 before).
    int resposta = 0;
    bool DisparaSomErro = false;

    QFrame *pnlAviso = nullptr;
    QLabel *lblAviso = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnSim = nullptr;
    QPushButton *btnNao = nullptr;

    void btnOkClick();
    void btnSimClick();
    void btnNaoClick();

    // The error sound's file (PlayerErro): RASTRO_SOM_ERRO, else
    // "C:\Work\Erro.wav".
    static QString ArquivoSomErro();

protected:
    void showEvent(QShowEvent *e) override;
    // TF_Aviso.FormShow: the sound (or the beep), then paint at once.
    void FormShow();
};

// Shows `texto` (trimmed) at the given size in points with an OK button,
// modally; plays the error sound when asked.
void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro, QWidget *parent = nullptr);

// Plays a sound file; false when it could not be started. Replaceable for
// tests.
void DefinirTocadorSom(std::function<bool(const QString &arquivo)> tocar);

} // namespace rastro
