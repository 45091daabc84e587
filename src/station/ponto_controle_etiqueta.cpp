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

// A printer target that keeps a copy of what it sent, handed over once the
// target closed without failure (the label reached the printer).
class AlvoComCopia : public AlvoImpressao {
public:
    AlvoComCopia(std::unique_ptr<AlvoImpressao> alvo, std::function<void(const QByteArray &)> aoConcluir)
        : m_alvo(std::move(alvo)), m_aoConcluir(std::move(aoConcluir))
    {
    }
    void abrir() override { m_alvo->abrir(); }
    void escrever(const QByteArray &dados) override
    {
        m_alvo->escrever(dados);
        m_copia += dados;
    }
    void fechar() override
    {
        m_alvo->fechar();
        m_aoConcluir(m_copia);
    }
    bool ehSpooler() const override { return m_alvo->ehSpooler(); }

private:
    std::unique_ptr<AlvoImpressao> m_alvo;
    std::function<void(const QByteArray &)> m_aoConcluir;
    QByteArray m_copia;
};

// The label print of this window, keeping the last label sent.
struct ImpressaoDaJanela {
    explicit ImpressaoDaJanela(TF_PontoControleRastreabilidade1 &f)
        : tela(f), impressao(f.conexao(), tela, f.segundaVia, f.ultimaEtiqueta)
    {
        impressao.setFabricaAlvo([&f](const QString &porta) -> std::unique_ptr<AlvoImpressao> {
            return std::make_unique<AlvoComCopia>(CriarAlvoImpressao(porta), [&f](const QByteArray &dados) {
                f.ultimaEtiquetaImpressa = dados;
                ++f.etiquetasImpressas;
            });
        });
    }
    TelaEtiquetaEstacao tela;
    ImpressaoEtiquetaEstacao impressao;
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
    ImpressaoDaJanela(*this).impressao.ImprimirEtiqueta(dadosEtiqueta(*this));
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick()
{
    ImpressaoDaJanela(*this).impressao.B_UltimaEtiquetaClick(dadosEtiqueta(*this));
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick()
{
    ImpressaoDaJanela(*this).impressao.B_SegundaViaClick(dadosEtiqueta(*this));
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
