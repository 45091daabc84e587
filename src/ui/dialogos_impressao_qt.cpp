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

namespace {

// A printer target that hands on what was written once it was closed: the
// printer holds a graphics file from then on.
class AlvoRegistrado : public AlvoImpressao {
public:
    AlvoRegistrado(std::unique_ptr<AlvoImpressao> alvo, std::function<void(const QByteArray &)> aoEntregar)
        : m_alvo(std::move(alvo)), m_aoEntregar(std::move(aoEntregar))
    {
    }
    void abrir() override { m_alvo->abrir(); }
    void escrever(const QByteArray &dados) override
    {
        m_alvo->escrever(dados);
        m_escritos += dados;
    }
    void fechar() override
    {
        m_alvo->fechar();
        if (m_aoEntregar && !m_escritos.isEmpty())
            m_aoEntregar(m_escritos);
    }
    bool ehSpooler() const override { return m_alvo->ehSpooler(); }

private:
    std::unique_ptr<AlvoImpressao> m_alvo;
    std::function<void(const QByteArray &)> m_aoEntregar;
    QByteArray m_escritos;
};

} // namespace

void DialogosQt::ExibirImpressaoGrf(Conexao &conexao)
{
    TJanelaImpressaoGrf janela(conexao, m_janela);
    if (aoEnviarGrafico) {
        janela.formulario().setFabricaAlvo([aviso = aoEnviarGrafico](const QString &porta) -> std::unique_ptr<AlvoImpressao> {
            return std::make_unique<AlvoRegistrado>(CriarAlvoImpressao(porta), aviso);
        });
    }
    janela.exec();
}

} // namespace rastro
