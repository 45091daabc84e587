#pragma once
// The printer dialogs on screen:
//
// TJanelaImpressora: the printer chooser TF_Impressora ("Configurações de
// Impressão"): label "Porta", the drop-down list cbPortaImpressao (no free
// text) and btnOk ("&OK"). OK accepts the dialog; "&Sair" rejects it.
//
// TJanelaPortaImpressao: the graphics sender's port dialog TF_PortaImpressao7
// ("Porta Impressão"): group "Porta" with the editable ComboBox1 and the
// toolbar button B_OK ("&OK"), over ".\PORT.INI".
#include "forms/base_forms.h"
#include "labels/porta_impressao.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace rastro {

class TJanelaImpressora : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TJanelaImpressora(const QString &portaAtual, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QComboBox *cbPortaImpressao = nullptr;
    QPushButton *btnOk = nullptr;

    // The port the dialog confirms: the list's selection, empty when none.
    QString portaEscolhida() const;

    void btnOkClick();
    void B_SairClick() override;

protected:
    void showEvent(QShowEvent *e) override;
};

class TJanelaPortaImpressao : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TJanelaPortaImpressao(const QString &arquivo = ArquivoPortaImpressao(), QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QToolButton *B_OK = nullptr;

    void B_OKClick();
    void B_SairClick() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TF_PortaImpressao7 m_porta;
};

// The boundary of a dialog's event: runs it; a silent abort shows nothing,
// any other error goes to the toolkit's error box over `janela`.
void ExecutarNoDialogo(QWidget *janela, const std::function<void()> &evento);

} // namespace rastro
