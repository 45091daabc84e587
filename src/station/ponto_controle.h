#pragma once
// TF_PontoControleRastreabilidade1: the behaviour of the station window
// "Ponto de Controle da Rastreabilidade #1". It holds the data model, the
// screen model (tela), its data sets and one method per event; the Qt window
// (src/ui) renders `tela` after every event and forwards the operator's
// actions. Dialogs go through TDialogos; "process pending window messages"
// is the callback processarMensagens.
//
// The implementation is split by subject:
//   ponto_controle_inicio.cpp          data model, parameters, start-up, close
//   ponto_controle_eventos.cpp         routing of window events to the handlers
//   ponto_controle_lotes.cpp           lots and slaughter sequence numbering
//   ponto_controle_fluxo.cpp           input flow and the shortcut dispatcher
//   ponto_controle_identificacao.cpp   ear tag, badge, RFID, document lookup
//   ponto_controle_regras.cpp          attributes and disqualification rules
//   ponto_controle_confirmacao.cpp     the registration commit
//   ponto_controle_etiqueta.cpp        label printing, printer and graphics buttons
//   ponto_controle_leitores.cpp        serial readers, keyboard wedge, manual code
#include "db/consulta.h"
#include "peripherals/leitores_estacao.h"
#include "peripherals/parametrizacao_periferico.h"
#include "station/dialogos.h"
#include "station/lista_dados.h"
#include "station/modelo.h"
#include "station/retencao_eventos.h"
#include "station/tela.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace rastro {

class Conexao;
class TF_PontoControlePesquisaLote;

// Modifier keys of a key event.
struct TShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Virtual-key codes used by the handlers.
namespace Tecla {
constexpr int Backspace = 8;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Esquerda = 37, Acima = 38, Direita = 39, Abaixo = 40;
constexpr int F1 = 112, F12 = 123;
} // namespace Tecla

class TF_PontoControleRastreabilidade1 {
public:
    TF_PontoControleRastreabilidade1(Conexao &conexao, TDialogos &dialogos);
    ~TF_PontoControleRastreabilidade1();
    TF_PontoControleRastreabilidade1(const TF_PontoControleRastreabilidade1 &) = delete;
    TF_PontoControleRastreabilidade1 &operator=(const TF_PontoControleRastreabilidade1 &) = delete;

    Conexao &conexao() const { return m_conexao; }
    TDialogos &dialogos() const { return m_dialogos; }

    // "Process pending window messages": the window lets queued events run
    // (it renders the screen model once per handled event, through
    // eventoConcluido). No-op until the window sets it.
    std::function<void()> processarMensagens;
    // Called after each event handled through ExecutarEvento: the window
    // renders the screen model (once per event, not once per change).
    std::function<void()> eventoConcluido;
    // Asks the window to close itself (the "&Sair" button).
    std::function<void()> fecharJanela;
    // Test seam: runs right after a registration's commit, before the next
    // animal is prepared (a test takes the database away there).
    std::function<void()> aposConfirmarTransacao;
    // Hands characters to the focused control as if typed there (the keys
    // of a keyboard-wedge capture that turned out to be typed by a person).
    // No-op until the window sets it.
    std::function<void(const QString &)> entregarTexto;
    // The time stamp of the key being handled, in milliseconds of the window
    // system's clock; 0 when unknown (the station's monotonic clock is used).
    // It tells a reader's keys from a person's (CapturaLeitorTeclado).
    qint64 instanteTeclaMs = 0;

    // ---- State fields ---------------------------------------------------------
    TParametros Parametros;
    TSiglaRastreabilidade SiglaRastreabilidade;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    QString pesquisaRaca, pesquisaGenero, pesquisaMotivo, pesquisaCarimbo, pesquisaTipificacao,
        pesquisaQualidade;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    // What this window last sent to the label printer (the commit's label,
    // "Ultima Etiqueta", "Segunda Via"), kept so the window can show it; the
    // count grows with every label sent.
    QByteArray ultimaEtiquetaImpressa;
    quint64 etiquetasImpressas = 0;
    QString vDIAOld;
    int vAlturaForm = 0;
    // vCodigoBarraUSB, the keyboard-wedge buffer, is Leitores.leitorTeclado.
    int LoteCorrelacionamentoEcoTrace = 0;
    double FLayout_EXP_GRF = 0;
    TParametrizacaoPeriferico parametroPeriferico;

    double Layout_EXP_GRF() const { return FLayout_EXP_GRF; }
    void setLayout_EXP_GRF(double v) { FLayout_EXP_GRF = v; }

    // ---- Screen model -----------------------------------------------------------
    TTela tela;

    // ---- Data sets ----------------------------------------------------------------
    // Queries are re-bound before each open; each subject sets the text of
    // the statements it owns.
    Consulta Q_TestaMetodo;
    Consulta Q_Raca;
    Consulta Q_MotivoDesclassificacao;
    Consulta Q_Grf;
    Consulta Q_LegendaIdade;
    // lots and sequences
    Consulta Q_LoteAbateAutomaticoEscala;
    Consulta Q_LoteAbate;
    Consulta Q_SiglaRastreabilidade;
    Consulta Q_SeqLote;
    Consulta Q_SeqGlobal;
    Consulta Q_SequenciaGerada;
    // input flow lists
    Consulta Q_Tipificacao;
    Consulta Q_Qualidade;
    // identification
    Consulta Q_14Digitos;
    Consulta Q_SISBOV;
    Consulta Q_SISBOVLote;
    Consulta Q_VerificaDia;
    Consulta Q_RegistroAbate;
    Consulta Q_Desclassificacao;
    Consulta Q_VerificaDiaCurral;
    Consulta Q_VerificaCracha;
    Consulta Q_VerificaIdentificadorRFIDLote;
    // attributes and rules
    Consulta Q_Idade;
    Consulta Q_MotivoDesclassifica;
    Consulta Q_Gta;
    Consulta Q_FaixaAnimaisAbatidos;
    Consulta Q_ValidaIdadeGenero;
    Consulta Q_Genero;
    Consulta Q_LinhaAbate;
    Consulta Q_Carimbo;
    // registration commit
    Consulta Q_InsereRegistro;
    Consulta Q_AuxiliarUpd;
    // label printing
    Consulta Q_SQL;
    Consulta Q_Campos;
    Consulta Q_UltimaEtiqueta;
    Consulta Q_SegundaVia;

    // In-memory lists behind the lookups.
    TListaDados CDS_Raca;
    TListaDados CDS_Genero;
    TListaDados CDS_Carimbo;
    TListaDados CDS_Tipificacao;
    TListaDados CDS_Qualidade;

    // ---- Readers: ComPort/ComDataPacket (barcode), ComPortRFID/ComDataPacketRFID
    // (RFID) and the keyboard-wedge capture ----------------------------------------
    LeitoresEstacao Leitores;

    // ==== The boundary of events from outside (ponto_controle_eventos.cpp) =========
    // Events (reader packets, keys, clicks, timer ticks) that arrive while a
    // registration is being committed are held here and run afterwards, in
    // arrival order. btnConfirmaClick holds them for its whole run.
    TRetencaoEventos eventosRetidos;
    // An event from outside: held while a registration is being committed
    // or while held events still wait; otherwise run now (ExecutarEvento).
    void ReceberEvento(std::function<void()> evento);
    // Runs one event now: the event through ExecutarTratado, then
    // eventoConcluido, then the held events whose commit has ended.
    void ExecutarEvento(const std::function<void()> &evento);
    // New events must wait (see eventosRetidos).
    bool RetendoEventos() const { return eventosRetidos.retendo(); }
    // An event run by ExecutarEvento has not returned yet (a handler is
    // letting pending messages run).
    bool EventoEmAndamento() const { return m_eventosEmAndamento > 0; }
    // Runs the held events, unless a commit is still open.
    void ProcessarEventosRetidos();

    // ==== Events from the window (ponto_controle_eventos.cpp) =====================
    // The station moves the focus: the Exit handler of the control that loses
    // it and the Enter handler of the one that gains it run at once.
    void DefinirFoco(TControle &controle);
    // The operator moved the focus (mouse, Tab): the same pair of handlers.
    void FocoAlterado(TControle *novo);
    // After every event: a focused control that was disabled or hidden loses
    // the focus (its Exit handler runs, which gives the keys back to the form).
    void ConferirFoco();
    // What the window runs after every event: ConferirFoco, and a failure of
    // the confirm action shown in red on the main line.
    void FinalizarEvento();
    // The station blocks on work the operator waits for (tela.ocupado).
    void IndicarOcupado(bool ocupado);
    // A key went down with `foco` focused. While KeyPreview is on the form's
    // handler sees it first; then the focused control's. With no control
    // focused (foco null) the form's handler sees it always. One key press, one
    // dispatch: a function key (F1 to F12) pressed in an input field whose
    // KeyDown dispatches it (CampoDespachaTeclas) goes to that field only.
    // Returns true when a handler swallowed the key (Key = 0).
    bool TeclaPressionada(TControle *foco, int Key, TShiftState Shift);
    // The input fields whose KeyDown handler dispatches the function keys.
    bool CampoDespachaTeclas(const TControle &c) const;
    // A character was typed: the form's key-press handler (KeyPreview, or
    // no control focused), then the control's. Returns the character the
    // control receives, or a null character when it was swallowed.
    QChar CaracterDigitado(TControle *foco, QChar Key);
    // A key in a list's open drop-down (the list has it, the form does not
    // preview it): only a keyboard-wedge read is taken from it, wherever the
    // operator is. True when the capture swallowed the key.
    bool TeclaNaListaAberta(TControle &lista, int Key, QChar caracter);
    // A character typed with no control focused while the station waits for
    // the ear tag: the ear-tag field takes the focus and the character.
    // False when the station does not wait for a typed ear tag.
    bool DigitarBrincoAguardado(QChar Key);
    // The operator changed an edit's text (raises its Change handler).
    void TextoDigitado(TEdit &edit, const QString &texto);
    // The operator chose a row in a lookup's open list (highlight only; the
    // choice is taken when the list closes).
    void LinhaDestacada(TLookup &lookup, int linha);
    // A lookup's or the check list's drop-down closed (CloseUp).
    void ListaFechada(TControle &controle);
    // The operator checked or unchecked an item of the check list.
    void ItemMarcado(TListaMarcavel &lista, int indice, bool marcado);
    // The operator changed the slaughter date or the second-copy sequence.
    void DataAlterada(const QDate &data);
    void SequenciaSegundaViaAlterada(const QString &texto, double valor);
    void BotaoClicado(TControle &botao);
    void TimerDisparado(TTimer &timer);

    // Routing to the named handlers of each control.
    void ControleEnter(TControle &c);
    void ControleExit(TControle &c);
    void ControleKeyDown(TControle &c, int &Key, TShiftState Shift);
    void ControleKeyPress(TControle &c, QChar &Key);
    void ControleChange(TControle &c);
    void ControleCloseUp(TControle &c);

    // ==== Start-up and close (ponto_controle_inicio.cpp) ==========================
    void FormCreate();
    void FormShow();
    void FormClose();

    // The server clock and the local clock of a modal opening: true when they
    // differ by 3 hours at most (exactly 3 hours passes).
    static bool RelogiosCompativeis(const QDateTime &servidor, const QDateTime &local);
    static QString MensagemRelogioIncompativel();

    // ==== Published handlers of the input flow (ponto_controle_fluxo.cpp) ========
    void FormKeyDown(int &Key, TShiftState Shift);
    void FormKeyPress(QChar &Key);
    void edtBrincoEnter();
    void edtBrincoExit();
    void edtBrincoKeyDown(int &Key, TShiftState Shift);
    void edtBrincoKeyPress(QChar &Key);
    void edtBrincoChange();
    void edtCrachaEnter();
    void edtCrachaExit();
    void edtCrachaKeyDown(int &Key, TShiftState Shift);
    void edtCrachaChange();
    void edtIdentificadorRFIDEnter();
    void edtIdentificadorRFIDExit();
    void edtIdentificadorRFIDKeyDown(int &Key, TShiftState Shift);
    void edtSexoEnter();
    void edtSexoExit();
    void edtSexoKeyDown(int &Key, TShiftState Shift);
    void edtSexoKeyPress(QChar &Key);
    void edtIdadeEnter();
    void edtIdadeExit();
    void edtIdadeKeyDown(int &Key, TShiftState Shift);
    void edtIdadeKeyPress(QChar &Key);
    void dblkRacaEnter();
    void dblkRacaExit();
    void dblkRacaKeyDown(int &Key, TShiftState Shift);
    void dblkRacaCloseUp();
    void DBLkTipificacaoEnter();
    void DBLkTipificacaoExit();
    void DBLkTipificacaoKeyDown(int &Key, TShiftState Shift);
    void DBLkTipificacaoCloseUp();
    void DBLkQualidadeEnter();
    void DBLkQualidadeExit();
    void DBLkQualidadeKeyDown(int &Key, TShiftState Shift);
    void DBLkQualidadeCloseUp();
    void DBLkGeneroEnter();
    void DBLkGeneroKeyDown(int &Key, TShiftState Shift);
    void DBLkGeneroCloseUp();
    void dblkCarimboEnter();
    void dblkCarimboExit();
    void dblkCarimboKeyDown(int &Key, TShiftState Shift);
    void dblkCarimboCloseUp();
    void dblkDesclassificacaoEnter();
    void dblkDesclassificacaoExit();
    void dblkDesclassificacaoKeyDown(int &Key, TShiftState Shift);
    void dblkDesclassificacaoCloseUp();
    void TimerLimpaMensagemTimer();

    // ==== Published handler of the attribute rules (ponto_controle_regras.cpp) ===
    void DBLkGeneroExit();

    // ==== Lots (ponto_controle_lotes.cpp) ==========================================
    void Q_LoteAbateAfterOpen();

    // ==== Registration commit (ponto_controle_confirmacao.cpp) =====================
    void btnConfirmaClick();

    // ==== Label printing, printer and graphics (ponto_controle_etiqueta.cpp) ======
    void B_UltimaEtiquetaClick();
    void B_SegundaViaClick();
    void B_ImpressoraClick();
    void B_CarregarGRFClick();
    void Q_GrfBeforeOpen();

    // ==== Readers (ponto_controle_leitores.cpp) ===================================
    void B_PortaClick();
    void btnLeitorRFIDClick();
    void ComDataPacketPacket(const QString &Str);
    void ComDataPacketRFIDPacket(const QString &Str);
    void TimerLeitorUSBTimer();

    // ---- Base window ----------------------------------------------------------------
    void B_SairClick();
    // The base window's key-press handler (Enter as Tab): Enter is swallowed
    // and the focus moves to the next visible, enabled control that takes
    // the focus, in the screen model's order. FormKeyPress calls it first.
    void FormKeyPressBase(QChar &Key);

    // The operations below are private operations of the window; they are
    // public so the tests can drive each step on its own.

    // ==== Data model, parameters and start-up (ponto_controle_inicio.cpp) =========
    void CarregarParametros();
    void AjustarQuadroSequencias();
    void AjustarLayoutParametros();
    void FecharListas();
    void AtribuirCarimbo();
    static QString NormalizarCodigoLido(const QString &codigo);
    // At start-up: "Impressora" only where labels are printed here.
    void AjustarBotaoImpressora();
    // At start-up: the lists, the manual motives and the age legend.
    void AbrirListasInicio();
    void PreencherDesclassificacaoManual();
    void CarregarLegendaIdade();
    // At start-up: reopen Q_Grf; a failure hides B_CarregarGRF.
    void AbrirGraficosLayout();
    // OrganizarBarraFerramentas applied to ToolBar1.
    void OrganizarToolBar1();

    // ==== Lots and sequences (ponto_controle_lotes.cpp) ============================
    void PesquisarLote();
    void SelecionarLoteAutomatico();
    void AtualizarLote();
    void CarregarSiglasRastreabilidade(double idLoteAbate);
    void CalcularSequenciaAbate();
    void LimparAnimal();
    void LimparRFID();
    void DesmarcarDesclassificacoes();
    void AtualizarSequenciasGeradas();
    // The lot labels: lblDescricaoLote, lblDescricaoQtd ("registered - heads")
    // and lblDescricaoDestino.
    void MostrarRotulosLote();
    // vDIAOld (the previous animal's ear tag) is one of the lot's pseudo-tags;
    // an empty text (no previous animal) never is.
    bool BrincoAnteriorPseudo() const;

    // ==== Input flow (ponto_controle_fluxo.cpp) =====================================
    void ExecutarAtalho();
    void RestaurarPaineis();
    void PintarAnomalias();
    void DestacarAtalhos();
    void AtualizarBotaoConfirma();
    void MarcarDesclassificacaoManual();
    // The marked manual motives that the lot's destination has no rule for
    // disqualify nothing and leave no history: the operator is told, in red,
    // that they do not apply (the list closed, or a motive barcode read).
    void AvisarDesclassificacaoSemRegra();
    void CapturarRaca();
    void CapturarTipificacao();
    void CapturarQualidade();
    void AtualizarTipificacao();
    void AtualizarQualidade();
    // Shift+Ctrl+D: the slaughter date typed in an input box.
    void AlterarDataAbate();
    // Enter in the window: the second-copy step.
    void ProcessarEnterSegundaVia();

    // ==== Identification (ponto_controle_identificacao.cpp) =========================
    void ProcessarCodigoLido(const QString &codigo);
    void ProcessarTagRFID(const QString &codigo);
    void ValidarCodigoDigitado();
    void IdentificarBrinco(const QString &brinco);
    void IdentificarCracha(const QString &cracha);
    QString NormalizarNumeroBrinco(const QString &codigo);
    bool VerificarTagRFIDLote();
    // The ear tag would repeat a registration on the slaughter date: its
    // document registered in any lot; a real ear tag registered in any lot
    // of the company; one of the lot's pseudo-tags registered in the lot
    // (unless the destination defines it) (Q_RegistroAbate).
    bool BrincoJaRegistrado(const QString &brinco);

    // ==== Attributes and rules (ponto_controle_regras.cpp) ==========================
    void CarregarTotaisGta();
    void CarregarRegrasDestino();
    void ValidarSexo();
    bool SexoForaDaGta(const QString &texto);
    void ResolverFaixaIdade();
    void ValidarIdade();
    void ValidarRaca();
    void DefinirLinhaAbate();
    void CarregarGenerosPorIdade(double idEspecieGado, double idIdade);
    void CarregarGeneros();
    void AtualizarGenero();
    bool IdadeCadastrada(const QString &codigoIdade);
    bool ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado);
    bool SexoConfereGenero(int idEspecieGado, const QString &sexo);
    // The species' gender accepts the animal's age band (any band when it is
    // unknown), by Q_ValidaIdadeGenero.
    bool GeneroPermitidoNaFaixa(const Valor &idEspecieGado);
    void CarregarCarimbos(double idLoteAbate);
    // Q_Idade re-bound and opened on its first row: the band that holds an
    // age in months (mes = 1) or the band of a code (mes = 0).
    void AbrirFaixaIdade(int mes, const Valor &idadeMeses, const Valor &codigoIdade);

    // ==== Registration commit (ponto_controle_confirmacao.cpp) ======================
    // Sends the slaughter correlation of the registration just inserted.
    void EnviarCorrelacionamentoEcotrace();
    // After a rollback: when the service had answered this attempt's
    // correlation, the integration log gets a row saying the registration
    // was rolled back, and why.
    void RegistrarCorrelacionamentoDesfeito(const QString &motivo);
    // The preparation and the eleven checks of a confirmation: false when a
    // check stopped it (its message shown, its shortcut set and highlighted).
    bool ConferirConfirmacao();
    // The transaction of a confirmation (draw the id, sequence, result,
    // insert, history, correlation, label, commit, next animal) with its
    // failure handling: true when committed; on a failure everything is
    // rolled back and "Mensagem Técnica: " shows the error.
    bool GravarRegistroAbate();
    // After the age step: the species chosen is one the animal's age band
    // allows; otherwise it is cleared, the operator is told in red and F9
    // is highlighted (false).
    bool ConferirGeneroDaIdade();
    // Binds and runs Q_InsereRegistro; when the insert is refused because
    // another station registered the same slaughter sequence meanwhile,
    // computes the sequence again and retries (inside the transaction).
    void InserirRegistroAbate();
    // The current sequenciaAbate is registered for the date and company.
    bool SequenciaAbateOcupada();
    // After a commit that reported a failure: whether the registration of
    // idRegistroAbate is in the database, or the database cannot tell.
    enum class SituacaoGravacao { Gravado, NaoGravado, Desconhecida };
    SituacaoGravacao SituacaoRegistroAbate();
    // The commit failed and whether it held is unknown: says so (never
    // "not saved"); the animal stays on the screen.
    void MostrarRegistroIncerto(const QString &motivo);
    // Step 14, after the registration is in the database: prepares the
    // next animal. A failure here (or one the commit reported although the
    // registration held, falhaConfirmacao) is shown as what failed, with
    // the registration reported as saved.
    void ConcluirRegistroGravado(const QString &falhaConfirmacao);
    // Inside the transaction, before anything is written: locks the lot and
    // checks again that it has a head left and that the ear tag (its
    // document) is not registered yet; false when refused.
    bool ConferirRegistroNaTransacao();
    // The refusal of ConferirRegistroNaTransacao, with the messages the ear
    // tag's reading uses ("Lote Esgotado !", "Brinco já foi lido").
    void MostrarRecusaTransacao();
    // "NR" for the lot's SB and NR pseudo-tags, "EX" for SB_EX, otherwise
    // "NE" when a judged anomaly disqualifies, else "EX".
    QString CalcularResultadoClassificacao() const;
    // Binds every parameter of Q_InsereRegistro (a sequence of 0 is
    // computed again first).
    void VincularRegistroAbate();
    // The anomaly-history rows of the registration, in their order.
    void GravarHistoricoAnomalia();
    // One history row through Q_AuxiliarUpd; none when the registration has
    // one for that motive and control point already (empty point = "CAL").
    void InserirHistoricoAnomalia(const QString &resultado, const QString &motivo,
                                  const QString &pontoControle = QString());
    // Q_MotivoDesclassifica for the lot's destination: DESCLASSIFICA of the
    // first row, Null when the destination does not list the motive.
    Valor DesclassificaMotivoDestino(const QString &siglaMotivo);
    // The ear tag is a real tag (none of the lot's pseudo-tags).
    bool BrincoReal() const;
    // The badge written when labels are printed here: the sequence with at
    // least four digits (7 -> "0007", 12345 -> "12345").
    static QString FormatarCracha(const Valor &sequenciaAbate);

    // ==== Label printing (ponto_controle_etiqueta.cpp) ===============================
    void ImprimirEtiqueta();

    // ==== Readers (ponto_controle_leitores.cpp) ======================================
    void AtivarLeitorCodigoBarras();
    void AtivarLeitorRFID();
    void FecharLeitores();
    // The keyboard-wedge capture inside the form's key-press handler;
    // swallows a key by setting it to the null character.
    void CapturarLeitorTeclado(QChar &Key);
    // Before a key goes down: a capture in progress that the key shows to be
    // typed by a person (a key no reader types, a key that comes too late,
    // Enter right after the "X") hands its keys to the focused control.
    void LiberarDigitacao(int Key);
    // Keys a capture took from the operator, handed to the focused control
    // as typed (its key-press handler, then the window's control).
    void DevolverDigitacao(const QString &teclas);
    // Shift+Ctrl+B: the manual barcode entry.
    void InformarCodigoManual();

    // ---- Helpers shared by the subjects ------------------------------------------
    // Message lines.
    void MostrarMensagem(const QString &texto, TCor corFonte);
    // Enable X's inner panel and X, then give X the focus.
    void HabilitarEFocar(TControle &controle);
    // The slaughter date of edtDataAbate.
    QDate DataAbate() const { return tela.edtDataAbate.data; }
    void ProcessarMensagensPendentes()
    {
        if (processarMensagens)
            processarMensagens();
    }
    // The boundary of an event: runs it and shows an error that escapes it
    // with the default error display (a silent abort shows nothing).
    void ExecutarTratado(const std::function<void()> &evento);
    // Before an event (ponto_controle_conexao.cpp): a connection the server
    // ended is opened again with its session; false, with the red message
    // "SEM CONEXÃO COM O BANCO DE DADOS!", while the server does not answer.
    bool ConferirConexao();

private:
    Conexao &m_conexao;
    TDialogos &m_dialogos;
    enum class RecusaTransacao { Nenhuma, LoteEsgotado, BrincoJaLido };
    RecusaTransacao m_recusaTransacao = RecusaTransacao::Nenhuma;
    // The ear tag of an animal whose confirmation failed (nothing of it was
    // written): kept until an animal is registered or another ear tag is
    // read, which then names it on the message line as not registered.
    QString m_brincoNaoRegistrado;
    // The log key of this attempt's correlation once the service answered
    // it (empty otherwise, and after the commit).
    QString m_correlacionamentoEnviado;
    // The last confirmation registered its animal and no other step ran
    // since: a confirmation asked again (F12 twice, "900000" read twice)
    // shows how that registration ended instead of asking for an ear tag.
    bool m_registroRecemGravado = false;
    QString m_mensagemRegistro;
    TCor m_corMensagemRegistro = Cor::Branco;
    int m_eventosEmAndamento = 0;
    QString m_mensagemTecnicaAnterior; // FinalizarEvento
    // The keyboard-wedge capture's watch (TimerLeitorUSB): when its last key
    // arrived and when the timer last ticked (monotonic clock, ms).
    qint64 m_chegadaTeclaLeitura = 0;
    qint64 m_ultimoTickLeitor = 0;
    // DevolverDigitacao is handing keys on: they are the operator's, not a read's.
    bool m_devolvendoDigitacao = false;
    qint64 instanteTecla() const;
    void VigiarLeitorTeclado();
};

} // namespace rastro
