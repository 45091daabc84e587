// Label printing and the printer and printer-graphics buttons.
// The label print itself is src/labels (ImpressaoEtiquetaEstacao); these
// methods hand it the window. The printer chooser and the graphics sender
// are dialogs (TDialogos) over src/labels (porta_impressao.h, impressao_grf.h).
#include "station/ponto_controle.h"

#include "db/erro.h"
#include "frame/rotinas.h"
#include "labels/impressao_estacao.h"
#include "labels/impressao_grf.h"

#include <QVariant>

namespace rastro {

namespace {

// What the label print (src/labels) needs from this window.
class TelaEtiquetaEstacao : public TelaImpressaoEtiqueta {
public:
    explicit TelaEtiquetaEstacao(TF_PontoControleRastreabilidade1 &f) : m_f(f) {}
    QDate dataAbate() const override { return m_f.tela.edtDataAbate.data; }
    double sequenciaSegundaVia() const override { return m_f.tela.edtSequenciaAbate.valor; }
    void limparSequenciaSegundaVia() override { m_f.tela.edtSequenciaAbate.limpar(); }
    void exibirPainelSequencia(bool visivel) override { m_f.tela.PanelSequenciaAbate.visivel = visivel; }
    void prepararSequenciaSegundaVia() override
    {
        m_f.tela.edtSequenciaAbate.corFonte = Cor::Azul;
        m_f.DefinirFoco(m_f.tela.edtSequenciaAbate);
    }
    void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro) override
    {
        m_f.dialogos().MostrarAviso(texto, tamanhoFonte, disparaSomErro);
    }
    void mostrarInformacao(const QString &texto) override
    {
        m_f.dialogos().CaixaMensagem(QString(), texto, TIconeMensagem::Informacao, TBotoesMensagem::Ok);
    }

private:
    TF_PontoControleRastreabilidade1 &m_f;
};

DadosEtiquetaEstacao dadosEtiqueta(const TF_PontoControleRastreabilidade1 &f)
{
    DadosEtiquetaEstacao d;
    d.metodoIdentificaAnimalAbate = f.Parametros.metodoIdentificaAnimalAbate;
    d.idLayoutEtqIdentificaAbate = f.Parametros.idLayoutEtqIdentificaAbate;
    d.layout_etiqueta_ativo = f.Parametros.layout_etiqueta_ativo;
    d.novo_layout = f.Parametros.novo_layout;
    d.defaultCompany = f.Parametros.defaultCompany;
    d.portaImpressora = f.Parametros.portaImpressora;
    d.idRegistroAbate = f.RegistroAbate.idRegistroAbate;
    d.numeroCracha = f.RegistroAbate.numeroCracha;
    return d;
}

} // namespace

void TF_PontoControleRastreabilidade1::ImprimirEtiqueta()
{
    TelaEtiquetaEstacao t(*this);
    ImpressaoEtiquetaEstacao(conexao(), t, segundaVia, ultimaEtiqueta).ImprimirEtiqueta(dadosEtiqueta(*this));
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick()
{
    TelaEtiquetaEstacao t(*this);
    ImpressaoEtiquetaEstacao(conexao(), t, segundaVia, ultimaEtiqueta).B_UltimaEtiquetaClick(dadosEtiqueta(*this));
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick()
{
    TelaEtiquetaEstacao t(*this);
    ImpressaoEtiquetaEstacao(conexao(), t, segundaVia, ultimaEtiqueta).B_SegundaViaClick(dadosEtiqueta(*this));
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick()
{
    // The chosen port holds until the window closes; nothing is stored.
    if (const std::optional<QString> porta = dialogos().ExibirImpressora(Parametros.portaImpressora))
        Parametros.portaImpressora = *porta;
}

void TF_PontoControleRastreabilidade1::B_CarregarGRFClick()
{
    LimparClausulaIn(conexao(), kChaveLayoutsGrf);
    InserirClausulaIn(conexao(), kChaveLayoutsGrf, QVariant(Layout_EXP_GRF()));
    dialogos().ExibirImpressaoGrf(conexao());
}

} // namespace rastro
