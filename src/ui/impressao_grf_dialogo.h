#pragma once
// TJanelaImpressaoGrf: the printer-graphics sender TF_ImpressaoGRF7
// ("Impressão Etiquetas GRF") on screen. Toolbar: btnConfirmar ("&Enviar"),
// btnPorta ("&Porta"), B_Sair; tabs "Pacotes" (gridPacotes: the check box
// SELECIONADO, "Código Pacote", "Descrição Pacote", and the three selection
// buttons) and "Layouts Utilizados" (gridLayouts: "Código", "Descrição",
// read-only); the popup menu's "&Sair" on Esc. The behaviour is the
// presenter's (labels/impressao_grf.h); the window renders it after every
// event and shows its boxes.
#include "forms/base_forms.h"
#include "labels/impressao_grf.h"

class QTabWidget;
class QTableWidget;
class QToolButton;

namespace rastro {

class Conexao;

class TJanelaImpressaoGrf : public TCF_Single_Form7, public TelaImpressaoGrf {
    Q_OBJECT
public:
    explicit TJanelaImpressaoGrf(Conexao &conexao, QWidget *parent = nullptr);

    TF_ImpressaoGRF7 &formulario() { return m_form; }

    QToolButton *btnConfirmar = nullptr;
    QToolButton *btnPorta = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsPacotes = nullptr;
    QWidget *tsLayouts = nullptr;
    QTableWidget *gridPacotes = nullptr;
    QTableWidget *gridLayouts = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;

    void B_SairClick() override;

    // TelaImpressaoGrf
    bool perguntar(const QString &texto) override;
    void mostrarErro(const QString &texto) override;
    void mostrarAdvertencia(const QString &texto) override;
    void mostrarInformacao(const QString &texto) override;
    void exibirPortaImpressao() override;
    void fechar() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Runs one event of the presenter at the window's boundary, then renders.
    void executar(void (TF_ImpressaoGRF7::*evento)());
    void renderizar();
    void marcaAlterada(int linha);

    TF_ImpressaoGRF7 m_form;
    bool m_mostrado = false;
    bool m_renderizando = false;
};

} // namespace rastro
