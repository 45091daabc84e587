#pragma once
// TJanelaPesquisaLote: the lot picker TF_PontoControlePesquisaLote on screen
// ("Pesquisa Lote"): the read-only grid gridLotes over Q_PesquisaLote, the
// buttons "<F12> &Ok" (B_Ok) and "<F11> &Cancela" (B_Sair). Keys, clicks and
// the grid's double click go to the picker's handlers, which decide how the
// window closes; the grid's current row is the query's current row.
#include "forms/base_forms.h"

class QTableWidget;
class QToolButton;

namespace rastro {

class TF_PontoControlePesquisaLote;

class TJanelaPesquisaLote : public TCF_Single_Form7 {
    Q_OBJECT
public:
    TJanelaPesquisaLote(TF_PontoControlePesquisaLote &picker, QWidget *parent = nullptr);

    QToolButton *B_Ok = nullptr;
    QTableWidget *gridLotes = nullptr;

    bool FormKeyDown(QKeyEvent *e) override;
    void B_SairClick() override;

private:
    void B_OkClick();
    // Closes the window once the picker has decided.
    void fecharConformePicker();

    TF_PontoControlePesquisaLote &m_picker;
};

} // namespace rastro
