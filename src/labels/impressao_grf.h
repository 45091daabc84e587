#pragma once
// The printer-graphics sender TF_ImpressaoGRF7 ("Impressão Etiquetas GRF")
// without widgets: the packages of ORBIS_PCP.PACOTE_GRF with their selection
// marks, the layouts of key 99 of ORBIS.CLAUSULA_IN, the pre-selection of the
// packages linked to those layouts, and the send of the chosen packages' files
// to the port kept in ".\PORT.INI", every file logged in
// ORBIS_PCP.ARQUIVOS_GRF_IMPRESSAO. GRF files travel as text and are never
// interpreted.
#include "impressora.h"
#include "porta_impressao.h"

#include "db/consulta.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace rastro {

class Conexao;

// What the sender needs from its window: the standard boxes, the port
// dialog and closing itself.
class TelaImpressaoGrf {
public:
    virtual ~TelaImpressaoGrf() = default;
    // A Yes/No question; true only for Yes.
    virtual bool perguntar(const QString &texto) = 0;
    virtual void mostrarErro(const QString &texto) = 0;
    virtual void mostrarAdvertencia(const QString &texto) = 0;
    virtual void mostrarInformacao(const QString &texto) = 0;
    // TF_PortaImpressao7, modal.
    virtual void exibirPortaImpressao() = 0;
    // Closes the window (its modal result is not read).
    virtual void fechar() = 0;
};

// The sender's texts.
constexpr const char *kPerguntaEnvioGrf = "Deseja enviar os arquivos selecionados para a impressora ?";
constexpr const char *kMensagemSemArquivoGrf = "É Necessário selecionar ao menos um arquivo!";
constexpr const char *kMensagemEnvioGrf = "Registros Enviados com Sucesso!";

// The keys of ORBIS.CLAUSULA_IN the sender uses.
constexpr int kChaveLayoutsGrf = 99; // the layouts whose packages are pre-selected
constexpr int kChavePacotesGrf = 1;  // the packages chosen for a send

// One graphics file to a port: one opening of the port's target, the text
// followed by CR LF in the label code page (PaginaCodigoImpressora,
// Windows-1252 unless the settings say otherwise), one closing. Failures raise the
// target's ErroEntradaSaida (the platform's reason); after a failed write the
// target is still closed.
void EnviarArquivoGrf(const QString &arquivo, const QString &porta, const FabricaAlvoImpressao &fabrica);

// The log block of one file sent; it commits the connection's transaction.
QString SqlRegistroImpressaoGrf();

class TF_ImpressaoGRF7 {
public:
    enum Aba { Pacotes = 0, LayoutsUtilizados = 1 };

    TF_ImpressaoGRF7(Conexao &conexao, TelaImpressaoGrf &tela);
    TF_ImpressaoGRF7(const TF_ImpressaoGRF7 &) = delete;
    TF_ImpressaoGRF7 &operator=(const TF_ImpressaoGRF7 &) = delete;

    // Every package with a selection mark (SELECIONADO, P.*).
    Consulta Q_Grf;
    // The packages linked to the layouts of key 99.
    Consulta Q_ExpGRF;
    // The layouts of key 99 ("Layouts Utilizados").
    Consulta Q_Layout;
    // The files of the packages of key 1, with DESCRICAO_PACOTE.
    Consulta Q_GrfItem;

    // Window state the widgets render.
    bool btnConfirmarHabilitado = false;
    Aba abaAtiva = Pacotes;

    // ".\PORT.INI" by default.
    QString arquivoPorta = ArquivoPortaImpressao();
    // Where the files go (the port's printer target by default).
    void setFabricaAlvo(FabricaAlvoImpressao fabrica) { m_fabrica = std::move(fabrica); }

    // The selection marks of Q_Grf's rows (1 checked, 0 unchecked). They
    // live in memory only, while the window is open.
    int quantidadePacotes() const { return Q_Grf.quantidade(); }
    int SELECIONADO(int linha) const;
    // The grid's check box: the row is posted at once (in memory).
    void setSELECIONADO(int linha, int valor);
    Valor campoPacote(int linha, const QString &nome) const;

    // Opens Q_Grf and Q_Layout, enables "&Enviar" when there are packages,
    // pre-selects the packages of the layouts of key 99, returns Q_Grf to
    // its first row and shows the tab "Pacotes".
    void FormShow();
    // "Selecionar Todos", "Desmarcar Todos", "Inverter Seleção".
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // "&Enviar": after the question, sends every file of the chosen packages
    // (each its own opening of the port's target) and logs each file with its
    // commit; then the success box and the window closes. The port not
    // chosen, or no file to send: the box and a silent abort (the window
    // stays open). Any other failure stops the send where it happened.
    void btnConfirmarClick();
    // "&Porta": the port dialog.
    void btnPortaClick();
    // "&Sair" (also Esc): closes the window and clears key 99.
    void B_SairClick();

private:
    void registrarEnvio(const QString &porta);

    Conexao &m_conexao;
    TelaImpressaoGrf &m_tela;
    FabricaAlvoImpressao m_fabrica;
    std::vector<int> m_selecionado;
};

} // namespace rastro
