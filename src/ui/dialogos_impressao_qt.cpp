// DialogosQt: the printer chooser and the printer-graphics sender.
#include "ui/dialogos_qt.h"

#include "ui/impressao_grf_dialogo.h"
#include "ui/impressora_dialogo.h"

namespace rastro {

std::optional<QString> DialogosQt::ExibirImpressora(const QString &portaAtual)
{
    TJanelaImpressora janela(portaAtual, m_janela);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.portaEscolhida();
}

void DialogosQt::ExibirImpressaoGrf(Conexao &conexao)
{
    TJanelaImpressaoGrf janela(conexao, m_janela);
    janela.exec();
}

} // namespace rastro
