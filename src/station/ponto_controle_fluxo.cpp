// Operator input flow: the shortcut dispatcher ExecutarAtalho with its entry
// actions, the panels it repaints and highlights, the form's key handlers and
// the Enter, Exit, KeyDown, KeyPress and CloseUp handlers of every field.
#include "station/ponto_controle.h"

#include "db/erro.h"
#include "frame/formato_data.h"
#include "frame/rotinas.h"

namespace rastro {

namespace {

// Only active rows (ATIVO = 1) are offered. The F1 action compares this text with the query's
// current SQL and sets it only when they differ.
const QString SqlTipificacao =
    QStringLiteral("SELECT ID_TIPIFICACAO_CARCACA, DESCRICAO FROM ORBIS_PEC.TIPIFICACAO_CARCACA WHERE ATIVO = 1");
// Unlike the classification query, this one has no ATIVO filter, so every quality row is listed.
// F11 installs it the same way F1 installs the other.
const QString SqlQualidade = QStringLiteral("SELECT ID_QUALIDADE_CARCACA, DESCRICAO FROM ORBIS_PEC.QUALIDADE_CARCACA");

// Shown by brincoExigido and by F5 when the ear tag has not been read yet.
const QString MsgLerBrinco = QStringLiteral("É necessário LER O BRINCO antes !");
// The badge step writes it without the blank.
const QString MsgLerBrincoCracha = QStringLiteral("É necessário LER O BRINCO antes!");

// Inclusive range check, so it counts on the key codes from F1 to F12 being contiguous in Tecla.
bool teclaFuncao(int key)
{
    return key >= Tecla::F1 && key <= Tecla::F12;
}

// Enter and F1 to F12: the keys the fields' KeyDown handlers react to.
bool teclaDespacho(int key)
{
    return key == Tecla::Enter || teclaFuncao(key);
}

// Inclusive range from Esquerda to Abaixo, so it counts on the arrow key codes being contiguous.
// An arrow resets the incremental search text of the lookups.
bool teclaSeta(int key)
{
    return key >= Tecla::Esquerda && key <= Tecla::Abaixo;
}

// Paints the panel and its control alike. An anomaly gives a red background with a white font;
// otherwise the button face with a blue font. The timer passes false to restore the RFID field.
void pintarCampo(TControle &painel, TControle &controle, bool anomalia)
{
    for (TControle *c : {&painel, &controle}) {
        c->cor = anomalia ? Cor::Vermelho : Cor::FaceBotao;
        c->corFonte = anomalia ? Cor::Branco : Cor::Azul;
    }
}

// Both counters known and the lot still has heads to register.
bool loteComSaldo(const TRegistroAbate &r)
{
    // Both counters must be present and numeric, or the result is false. For example, 10
    // slaughtered of 12 heads gives true, and 12 of 12 gives false.
    double abatidos = 0, cabecas = 0;
    return !r.quantidadeCbAbatidaLote.isNull() && !r.quantidadeCbLote.isNull()
           && r.quantidadeCbAbatidaLote.paraNumero(&abatidos) && r.quantidadeCbLote.paraNumero(&cabecas)
           && abatidos < cabecas;
}

bool loteEncerrado(const TRegistroAbate &r)
{
    // Not the negation of loteComSaldo. When a counter is null or not numeric, both functions
    // return false, so Confirmado shows no "closed" message. For example, 12 of 12 or 13 of 12
    // gives true.
    double abatidos = 0, cabecas = 0;
    return !r.quantidadeCbAbatidaLote.isNull() && !r.quantidadeCbLote.isNull()
           && r.quantidadeCbAbatidaLote.paraNumero(&abatidos) && r.quantidadeCbLote.paraNumero(&cabecas)
           && abatidos >= cabecas;
}

// Used by AlterarDataAbate. It quotes the text exactly as the operator typed it after trimming.
QString MensagemDataInvalida(const QString &texto)
{
    return QStringLiteral("Data inválida: \"%1\". Informe a data como dd/mm/aaaa.").arg(texto);
}

} // namespace

// ---- The dispatcher -----------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ExecutarAtalho()
{
    // References, not copies, so every assignment below writes the form's own members.
    TTela &t = tela;
    TOperacao &op = operacaoTela;
    TRegistroAbate &r = RegistroAbate;

    // Lists closed and panels restored before any shortcut.
    FecharListas();
    // RestaurarPaineis disables every editing panel, so each entry action that wants a field must
    // re-enable it, which HabilitarEFocar does.
    RestaurarPaineis();

    // "Tag required": refuses the step until the ear tag was read.
    const auto brincoExigido = [&]() {
        // On refusal it switches the active shortcut to F2, so the epilogue highlights the ear tag
        // panel. The caller then breaks, so the epilogue still runs.
        if (op.leuBrinco)
            return true;
        op.atalhoAcionado = Atalho::F2;
        MostrarMensagem(MsgLerBrinco, Cor::Branco);
        return false;
    };
    // "Clear the carried fields".
    const auto limparCamposCarregados = [&]() {
        // The badge and RFID fields go back to the "?" placeholder, while sex and age become
        // empty.
        t.edtCracha.setTexto(QStringLiteral("?"));
        t.edtIdentificadorRFID.setTexto(QStringLiteral("?"));
        t.edtSexo.setTexto(QString());
        t.edtIdade.setTexto(QString());
        t.dblkRaca.limpar();
        t.DBLkTipificacao.limpar();
        t.DBLkQualidade.limpar();
        DesmarcarDesclassificacoes();
    };

    // A step other than confirming or waiting for the ear tag ends the
    // moment right after a registration (btnConfirmaClick).
    if (op.atalhoAcionado != Atalho::F12 && op.atalhoAcionado != Atalho::Confirmado && op.atalhoAcionado != Atalho::F2)
        m_registroRecemGravado = false;

    // Entry actions; "stop" returns before the epilogue.
    switch (op.atalhoAcionado) {
    // Start of work. It clears the animal, the RFID data and the lot captions, and leaves F3
    // active so the lot panel is highlighted.
    case Atalho::Inicio:
        op.leuCracha = false;
        LimparAnimal();
        LimparRFID();
        op.atalhoAcionado = Atalho::F3;
        op.selecionouLoteAbate = false;
        t.lblDescricaoLote.caption = QStringLiteral("?");
        t.lblTopoLote.caption = QStringLiteral("Lote");
        t.lblDescricaoQtd.caption = QStringLiteral("?");
        t.lblDescricaoDestino.caption = QStringLiteral("?");
        // When BrincoAnteriorPseudo is true, the tag text, the carried fields and the age caption
        // stay for the next animal.
        if (!BrincoAnteriorPseudo()) {
            t.edtBrinco.setTexto(QStringLiteral("?"));
            limparCamposCarregados();
            t.lblDescricaoIdadeMeses.caption.clear();
        }
        break;

    // Runs after a registration. It clears the message lines and refreshes or picks the lot. It
    // then shows the closed or waiting message and ends with F2 active, waiting for the next ear
    // tag.
    case Atalho::Confirmado:
        op.leuCracha = false;
        t.lblMensagem.caption.clear();
        t.lblMensagemTecnica.caption.clear();
        LimparAnimal();
        t.edtBrinco.setTexto(QStringLiteral("?"));
        t.pnlAguardandoBrinco.visivel = true;
        if (!BrincoAnteriorPseudo()) {
            limparCamposCarregados();
            t.lblDescricaoIdadeMeses.caption.clear();
        }
        // A value of 1 follows the slaughter schedule automatically. Any other value, including
        // null, refreshes the current lot.
        if (!valorIgual(Parametros.utilizaSeqLoteAutomatica, 1))
            AtualizarLote();
        else
            SelecionarLoteAutomatico();
        MostrarRotulosLote();
        CalcularSequenciaAbate();
        // The counters are read after the lot was refreshed above. For example, 30 of 30 heads
        // shows "LOTE ENCERRADO!" in red, and the waiting message is not shown.
        if (loteEncerrado(r))
            MostrarMensagem(QStringLiteral("LOTE ENCERRADO!"), Cor::Vermelho);
        else if (op.selecionouLoteAbate)
            MostrarMensagem(QStringLiteral("Aguardando Leitura do BRINCO!"), Cor::Branco);
        op.leuCracha = false;
        op.atalhoAcionado = Atalho::F2;
        break;

    // Returning here skips the whole epilogue (no repaint, no confirm update). F1 therefore only
    // works while RestaurarPaineis shows the classification panel, which it does when
    // NaoAlteraClassifPontoAnt is 1.
    case Atalho::F1:
        if (!t.pnlTipificacaoQualidade.visivel)
            return;
        if (!brincoExigido())
            break;
        // The client set and the query are closed, the query is reopened and the rows are loaded
        // again, so each F1 lists the current rows.
        CDS_Tipificacao.fechar();
        if (Q_Tipificacao.sql() != SqlTipificacao)
            Q_Tipificacao.setSql(SqlTipificacao);
        Q_Tipificacao.fechar();
        Q_Tipificacao.abrir();
        CDS_Tipificacao.carregar(Q_Tipificacao);
        t.lblMensagemTecnica.caption.clear();
        // The lookup is enabled and focused before AtualizarTipificacao, so the record takes the
        // value the lookup holds now.
        HabilitarEFocar(t.DBLkTipificacao);
        AtualizarTipificacao();
        break;

    // Without a lot, the step turns into F3. The epilogue then highlights the lot panel instead of
    // the tag panel.
    case Atalho::F2:
        if (!op.selecionouLoteAbate) {
            op.atalhoAcionado = Atalho::F3;
            MostrarMensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Branco);
        } else {
            t.pnlAguardandoBrinco.visivel = false;
            HabilitarEFocar(t.edtBrinco);
            t.edtBrinco.selecionarTudo();
        }
        break;

    // Lot selection, either by manual search or by the automatic schedule, depending on the same
    // parameter used by Confirmado.
    case Atalho::F3:
        t.lblMensagem.caption.clear();
        t.lblMensagemTecnica.caption.clear();
        if (!valorIgual(Parametros.utilizaSeqLoteAutomatica, 1)) {
            PesquisarLote();
        } else {
            SelecionarLoteAutomatico();
            MostrarMensagem(QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."),
                            Cor::Branco);
        }
        // With reader type "L", F3 stays the active shortcut. Otherwise a chosen lot moves
        // straight on to waiting for the ear tag.
        if (op.selecionouLoteAbate && !valorIgual(Parametros.tipo_leitor, "L")) {
            op.atalhoAcionado = Atalho::F2;
            t.pnlAguardandoBrinco.visivel = true;
            CalcularSequenciaAbate();
            t.edtBrinco.setTexto(QStringLiteral("?"));
            if (!BrincoAnteriorPseudo())
                limparCamposCarregados();
        }
        MostrarRotulosLote();
        // Stamps are loaded only when the record has a lot id.
        if (!r.idLoteAbate.isNull())
            CarregarCarimbos(r.idLoteAbate.comoNumero());
        // The stamp belongs to the lot: neither the record nor the lookup keeps the previous one.
        r.id_recebimento_gado = Valor();
        t.dblkCarimbo.limpar();
        break;

    // Decision table. With reading point 1, method C focuses the badge once the tag is read,
    // method E only announces printing at F12, and any other method does nothing. At other points,
    // method C warns and moves on, and any other method announces printing at the second point.
    case Atalho::F4: {
        const bool pontoAqui = valorIgual(Parametros.pontoLeituraCracha, 1);
        const bool cracha = valorIgual(Parametros.metodoIdentificaAnimalAbate, "C");
        const bool etiqueta = valorIgual(Parametros.metodoIdentificaAnimalAbate, "E");
        if (pontoAqui && cracha) {
            if (op.leuBrinco) {
                HabilitarEFocar(t.edtCracha);
                t.edtCracha.selecionarTudo();
            } else {
                op.atalhoAcionado = Atalho::F2;
                MostrarMensagem(MsgLerBrincoCracha, Cor::Branco);
            }
        } else if (pontoAqui && etiqueta) {
            MostrarMensagem(QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), Cor::Branco);
        } else if (pontoAqui) {
            // Neither method: nothing to do at this point.
        } else if (cracha) {
            m_dialogos.MostrarAviso(QStringLiteral("O Crachá será lido no 2º Ponto de Controle!"), 15, false);
            if (op.leuBrinco) {
                // This only marks F5 as active for the epilogue's highlight. The F5 entry action
                // does not run in this dispatch.
                op.atalhoAcionado = Atalho::F5;
            } else {
                op.atalhoAcionado = Atalho::F2;
                MostrarMensagem(MsgLerBrincoCracha, Cor::Branco);
            }
        } else {
            MostrarMensagem(QStringLiteral("A Etiqueta será impressa no 2º PONTO!"), Cor::Branco);
        }
        break;
    }

    // Unlike brincoExigido, a refusal here leaves F5 as the active shortcut.
    case Atalho::F5:
        if (!op.leuBrinco) {
            MostrarMensagem(MsgLerBrinco, Cor::Branco);
            break;
        }
        HabilitarEFocar(t.edtSexo);
        // Each F5 flips the sex, starting with F.
        r.sexo.value = valorIgual(r.sexo.value, "F") ? Valor(QStringLiteral("M")) : Valor(QStringLiteral("F"));
        t.edtSexo.setTexto(r.sexo.value.comoTexto());
        ValidarSexo();
        break;

    case Atalho::F6:
        if (!brincoExigido())
            break;
        HabilitarEFocar(t.edtIdade);
        t.edtIdade.selecionarTudo();
        ValidarIdade();
        break;

    case Atalho::F7:
        if (!brincoExigido())
            break;
        HabilitarEFocar(t.dblkRaca);
        ValidarRaca();
        break;

    // When the dispatch comes from FormKeyDown, the flag was just cleared there, so the else
    // branch unmarks every motive. Either way MarcarDesclassificacaoManual sets the flag
    // afterwards.
    case Atalho::F8:
        if (!brincoExigido())
            break;
        HabilitarEFocar(t.dblkDesclassificacao);
        t.dblkDesclassificacao.listaAberta = true;
        if (r.anomalias.desclassificadoCanaleta)
            t.dblkDesclassificacao.texto = Parametros.motivoDesclassificacaoCanaleta.comoTexto();
        else
            DesmarcarDesclassificacoes();
        MarcarDesclassificacaoManual();
        break;

    // Like F1, a hidden container returns before the epilogue. The age is checked before the ear
    // tag.
    case Atalho::F9: {
        if (!t.pnlGeneroContainer.visivel)
            return;
        const QString idade = t.edtIdade.texto().trimmed();
        const auto avisoIdade = [&](const QString &texto) {
            // Each age refusal makes F6 active and writes the technical line in white at font size
            // 15. The main message line is not touched.
            op.atalhoAcionado = Atalho::F6;
            t.lblMensagemTecnica.corFonte = Cor::Branco;
            t.lblMensagemTecnica.tamanhoFonte = 15;
            t.lblMensagemTecnica.caption = texto;
        };
        if (idade.isEmpty()) {
            avisoIdade(QStringLiteral("É necessário informar a Idade antes !"));
            break;
        }
        if (!IdadeCadastrada(idade)) {
            avisoIdade(QStringLiteral("IDADE informada não cadastrada!!"));
            break;
        }
        if (!brincoExigido())
            break;
        CDS_Genero.fechar();
        const QString sexo = t.edtSexo.texto().trimmed();
        Q_Genero.fechar();
        // An empty sex is passed as "X". The genre list is filtered by sex and by the current lot.
        Q_Genero.setTexto(QStringLiteral("sexo"), Valor(sexo.isEmpty() ? QStringLiteral("X") : sexo));
        Q_Genero.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
        Q_Genero.abrir();
        CDS_Genero.carregar(Q_Genero);
        t.lblMensagemTecnica.caption.clear();
        HabilitarEFocar(t.DBLkGenero);
        AtualizarGenero();
        break;
    }

    // Hidden stamp container: the action returns without the epilogue, like F1 and F9.
    case Atalho::F10:
        if (!t.pnlCarimboContainer.visivel)
            return;
        if (!brincoExigido())
            break;
        t.pnlEdtCarimbo.habilitado = true;
        t.dblkCarimbo.habilitado = true;
        // With exactly one stamp, it is chosen without asking and key preview is turned back on.
        // AtribuirCarimbo then runs again after the focus moves, whatever the row count.
        if (CDS_Carimbo.quantidade() == 1) {
            t.dblkCarimbo.chave = CDS_Carimbo.valor(0, QStringLiteral("ID_RECEBIMENTO_GADO"));
            AtribuirCarimbo();
            t.KeyPreview = true;
        }
        DefinirFoco(t.dblkCarimbo);
        AtribuirCarimbo();
        break;

    // Mirrors F1 for the quality list, with the same visibility rule and the same reload of its
    // query.
    case Atalho::F11:
        if (!t.pnlTipificacaoQualidade.visivel)
            return;
        if (!brincoExigido())
            break;
        CDS_Qualidade.fechar();
        if (Q_Qualidade.sql() != SqlQualidade)
            Q_Qualidade.setSql(SqlQualidade);
        Q_Qualidade.fechar();
        Q_Qualidade.abrir();
        CDS_Qualidade.carregar(Q_Qualidade);
        t.lblMensagemTecnica.caption.clear();
        HabilitarEFocar(t.DBLkQualidade);
        AtualizarQualidade();
        break;

    default:
        // F12, Enter inside a field (-1) and any other value: epilogue only.
        break;
    }

    // Epilogue.
    PintarAnomalias();
    // AtualizarBotaoConfirma also calls DestacarAtalhos, so the highlight follows the active
    // shortcut as the entry action left it.
    AtualizarBotaoConfirma();
    // The commit runs only after the repaint. The catch clears the busy state before rethrowing,
    // so an exception never leaves the button reading "Gravando...".
    if (op.atalhoAcionado == Atalho::F12) {
        // The commit blocks the window (ECOTRACE exchange, label print): the
        // operator sees that the station is working until it returns.
        IndicarOcupado(true);
        try {
            btnConfirmaClick(); // makes its own checks, enabled or not
        } catch (...) {
            IndicarOcupado(false);
            throw;
        }
        IndicarOcupado(false);
    }
    ProcessarMensagensPendentes();
}

// ---- Panels ---------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::RestaurarPaineis()
{
    // Every shortcut panel goes back to silver and every field to the button face. All editing
    // panels are disabled and the waiting panel is hidden.
    TTela &t = tela;
    for (TPainel *p : t.paineisAtalho())
        p->cor = Cor::Prata;
    for (TControle *c : std::initializer_list<TControle *>{
             &t.pnlLote, &t.pnlTipificacao, &t.pnlBrinco, &t.pnlCracha, &t.pnlIdentificadorRFID, &t.pnlSexo,
             &t.pnlIdade, &t.pnlRaca, &t.pnlDesclassificacao, &t.pnlGenero, &t.pnlCarimbo, &t.pnlQualidade,
             &t.DBLkTipificacao, &t.edtBrinco, &t.edtCracha, &t.edtIdentificadorRFID, &t.edtSexo, &t.edtIdade,
             &t.dblkRaca, &t.dblkDesclassificacao, &t.DBLkGenero, &t.dblkCarimbo, &t.DBLkQualidade})
        c->cor = Cor::FaceBotao;
    for (TPainel *p : t.paineisEdicao())
        p->habilitado = false;
    t.pnlAguardandoBrinco.visivel = false;
    // A refusal or failure already on the line keeps its red: the reset of
    // the panels must not turn it into guidance. An empty line is white again.
    if (t.lblMensagem.caption.isEmpty())
        t.lblMensagem.corFonte = Cor::Branco;

    // The badge panel is usable only at reading point 1, and the point warning shows only at point
    // 2.
    t.pnlCracha.habilitado = valorIgual(Parametros.pontoLeituraCracha, 1);
    t.pnlAvisoPontoCracha.visivel = valorIgual(Parametros.pontoLeituraCracha, 2);
    // This is the only place that shows the classification panel, which F1 and F11 require, and it
    // also picks the form height.
    if (valorIgual(Parametros.NaoAlteraClassifPontoAnt, 1)) {
        t.altura = t.alturaComClassificacao;
        t.pnlTipificacaoQualidade.visivel = true;
    } else {
        t.altura = t.alturaSemClassificacao;
        t.pnlTipificacaoQualidade.visivel = false;
    }
}

// A field turns red when any of its anomalies disqualifies. For example, the age field turns red
// for either the age or the chronology, and the sex field for either sex check.
void TF_PontoControleRastreabilidade1::PintarAnomalias()
{
    TTela &t = tela;
    const TAnomalia &a = RegistroAbate.anomalias;
    pintarCampo(t.pnlEdtBrinco, t.edtBrinco, a.DIA.desclassifica());
    pintarCampo(t.pnlEdtSexo, t.edtSexo, a.sexo.desclassifica() || a.sexoRecebimento.desclassifica());
    pintarCampo(t.pnlEdtIdade, t.edtIdade, a.idade.desclassifica() || a.cronologia.desclassifica());
    pintarCampo(t.pnlEdtRaca, t.dblkRaca, a.raca.desclassifica());
    pintarCampo(t.pnlEdtDesclassificacao, t.dblkDesclassificacao, a.desclassificadoCanaleta);
    ProcessarMensagensPendentes();
}

// Ready needs no RFID error, a chosen lot, a read tag and heads left in the lot. At point 1 with
// method C the badge is also required. For example, a lot at 12 of 12 keeps the button disabled.
void TF_PontoControleRastreabilidade1::AtualizarBotaoConfirma()
{
    const TOperacao &op = operacaoTela;
    bool pronto = !op.erroLeituraRFID && op.selecionouLoteAbate && op.leuBrinco && loteComSaldo(RegistroAbate);
    if (valorIgual(Parametros.pontoLeituraCracha, 1) && valorIgual(Parametros.metodoIdentificaAnimalAbate, "C"))
        pronto = pronto && op.leuCracha;
    tela.btnConfirma.habilitado = pronto;
    DestacarAtalhos();
}

// Two passes: first the active shortcut's panel, then, when the animal is ready, a wider set of
// panels. The ready rule here differs from the button's: the badge counts at point 1 whatever the
// method, and the RFID error counts only when AtivaLeitor2 is 1.
void TF_PontoControleRastreabilidade1::DestacarAtalhos()
{
    TTela &t = tela;
    const TOperacao &op = operacaoTela;
    // F1, F8, F10 and F11 keep their colour.
    for (TPainel *p : {&t.pnlAtalhoBrinco, &t.pnlAtalhoLote, &t.pnlAtalhoCracha, &t.pnlAtalhoSexo,
                       &t.pnlAtalhoIdade, &t.pnlAtalhoRaca, &t.pnlAtalhoGenero, &t.pnlAtalhoConfirma})
        p->cor = Cor::Prata;

    // The panel of the active shortcut.
    TPainel *ativo = nullptr;
    switch (op.atalhoAcionado) {
    case Atalho::Inicio: ativo = &t.pnlAtalhoLote; break;
    // Confirmado and F2 both wait for the ear tag, so they share its panel.
    case Atalho::Confirmado: ativo = &t.pnlAtalhoBrinco; break;
    case Atalho::F1: ativo = &t.pnlAtalhoTipificacao; break;
    case Atalho::F2: ativo = &t.pnlAtalhoBrinco; break;
    case Atalho::F3: ativo = &t.pnlAtalhoLote; break;
    case Atalho::F4: ativo = &t.pnlAtalhoCracha; break;
    case Atalho::F5: ativo = &t.pnlAtalhoSexo; break;
    case Atalho::F6: ativo = &t.pnlAtalhoIdade; break;
    case Atalho::F7: ativo = &t.pnlAtalhoRaca; break;
    case Atalho::F9: ativo = &t.pnlAtalhoGenero; break;
    case Atalho::F10: ativo = &t.pnlAtalhoCarimbo; break;
    case Atalho::F11: ativo = &t.pnlAtalhoQualidade; break;
    // Reached by F8, F12, Enter inside a field (-1) and any other code. The confirm panel lights
    // only for F12 or an enabled button.
    default:
        if (op.atalhoAcionado == Atalho::F12 || t.btnConfirma.habilitado)
            ativo = &t.pnlAtalhoConfirma;
        break;
    }
    if (ativo)
        ativo->cor = Cor::DestaqueAtalho;

    // What may follow once the animal can be confirmed.
    bool pronto = op.selecionouLoteAbate && op.leuBrinco && loteComSaldo(RegistroAbate);
    if (valorIgual(Parametros.pontoLeituraCracha, 1))
        pronto = pronto && op.leuCracha;
    if (parametroPeriferico.AtivaLeitor2 == 1)
        pronto = pronto && !op.erroLeituraRFID;
    // This pass can override the single highlight above, lighting several panels at once.
    if (pronto)
        for (TPainel *p : {&t.pnlAtalhoConfirma, &t.pnlAtalhoSexo, &t.pnlAtalhoIdade, &t.pnlAtalhoRaca,
                           &t.pnlAtalhoGenero, &t.pnlAtalhoTipificacao, &t.pnlAtalhoQualidade})
            p->cor = Cor::DestaqueAtalho;
}

// ---- Manual disqualification and the lookups' values ----------------------------------------

void TF_PontoControleRastreabilidade1::MarcarDesclassificacaoManual()
{
    // The flag is set and the repaint follows at once, so the disqualification field turns red
    // without waiting for the epilogue.
    RegistroAbate.anomalias.desclassificadoCanaleta = true;
    PintarAnomalias();
}

void TF_PontoControleRastreabilidade1::CapturarRaca()
{
    // The key and the displayed text are copied together, so the record holds the breed the
    // operator sees.
    RegistroAbate.raca.idRaca = tela.dblkRaca.chave;
    RegistroAbate.raca.descricao = Valor(tela.dblkRaca.texto());
}

void TF_PontoControleRastreabilidade1::CapturarTipificacao()
{
    RegistroAbate.Tipificacao.idTipificacao = tela.DBLkTipificacao.chave;
    RegistroAbate.Tipificacao.descricao = Valor(tela.DBLkTipificacao.texto());
}

void TF_PontoControleRastreabilidade1::CapturarQualidade()
{
    RegistroAbate.Qualidade.idQualidade = tela.DBLkQualidade.chave;
    RegistroAbate.Qualidade.descricao = Valor(tela.DBLkQualidade.texto());
}

// With NaoAlteraClassifPontoAnt at 1 the lookup value is taken. Otherwise the record's
// classification is reset to its default.
void TF_PontoControleRastreabilidade1::AtualizarTipificacao()
{
    if (valorIgual(Parametros.NaoAlteraClassifPontoAnt, 1))
        CapturarTipificacao();
    else
        RegistroAbate.Tipificacao = TTipificacao();
}

void TF_PontoControleRastreabilidade1::AtualizarQualidade()
{
    if (valorIgual(Parametros.NaoAlteraClassifPontoAnt, 1))
        CapturarQualidade();
    else
        RegistroAbate.Qualidade = TQualidade();
}

// ---- Form keys ----------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::IndicarOcupado(bool ocupado)
{
    // Repeated calls with the same state return early, so the caption and the callback change only
    // on a real transition.
    if (tela.ocupado == ocupado)
        return;
    tela.ocupado = ocupado;
    // The confirm button says what the station is doing while it blocks.
    tela.btnConfirma.caption = ocupado ? QStringLiteral("Gravando...") : QStringLiteral("Confirma");
    // The callback is optional and is called only when one is set.
    if (tela.aoMudarOcupado)
        tela.aoMudarOcupado();
}

// The focus is checked first. The technical line is then echoed only once per new text, and only
// while the main line is not already red. For example, "Mensagem Técnica: X" shows "REGISTRO NÃO
// GRAVADO! X".
void TF_PontoControleRastreabilidade1::FinalizarEvento()
{
    ConferirFoco();
    // A failure of the confirm action (its cause on the technical line) is
    // shown on the main line too, in red, so that it cannot be missed.
    static const QString prefixo = QStringLiteral("Mensagem Técnica: ");
    const QString tecnica = tela.lblMensagemTecnica.caption;
    if (tecnica != m_mensagemTecnicaAnterior && tecnica.startsWith(prefixo) && tela.lblMensagem.corFonte != Cor::Vermelho)
        MostrarMensagem(QStringLiteral("REGISTRO NÃO GRAVADO! ") + tecnica.mid(prefixo.size()), Cor::Vermelho);
    m_mensagemTecnicaAnterior = tecnica;
}

void TF_PontoControleRastreabilidade1::ConferirFoco()
{
    // As the toolkit does when the focused control is disabled: the focus
    // goes to the form, and the control's Exit handler turns the key preview
    // back on, so the function keys keep working.
    TControle *c = tela.foco;
    // A null focus does nothing. Visibility and enablement are checked as effective values, which
    // take the parent controls into account.
    if (c && !(c->visivelEfetivo() && c->habilitadoEfetivo()))
        FocoAlterado(nullptr);
}

void TF_PontoControleRastreabilidade1::AlterarDataAbate()
{
    const std::optional<QString> resposta =
        m_dialogos.CaixaEntrada(QStringLiteral("Alteração Data Abate"), QStringLiteral("Data Abate:"), QString());
    // Cancelling the dialog, or an empty or blank answer, leaves the date unchanged and shows no
    // message.
    if (!resposta || resposta->trimmed().isEmpty())
        return;
    // The module's one date format, whatever the workstation's locale. A
    // text that is no date leaves the slaughter date as it was and says so.
    const QDate data = TextoParaData(resposta->trimmed());
    if (!data.isValid()) {
        MostrarMensagem(MensagemDataInvalida(resposta->trimmed()), Cor::Vermelho);
        return;
    }
    tela.edtDataAbate.data = data;
    // The generated sequences and the next sequence are the new date's.
    AtualizarSequenciasGeradas();
    // The next sequence is recalculated only when a lot is chosen, since it depends on the lot.
    if (operacaoTela.selecionouLoteAbate)
        CalcularSequenciaAbate();
    MostrarMensagem(QStringLiteral("Data de abate alterada para ") + DataParaTexto(data) + QStringLiteral("."),
                    Cor::Branco);
}


void TF_PontoControleRastreabilidade1::ProcessarEnterSegundaVia()
{
    // A positive sequence prints the second copy. Zero or less leaves second-copy mode, hiding and
    // clearing its panel.
    if (tela.edtSequenciaAbate.valor > 0) {
        ImprimirEtiqueta();
    } else {
        tela.PanelSequenciaAbate.visivel = false;
        tela.edtSequenciaAbate.limpar();
        segundaVia = false;
    }
}

void TF_PontoControleRastreabilidade1::FormKeyDown(int &Key, TShiftState Shift)
{
    // F8 rebuilds the motive items, then dispatches as every function key.
    if (Key == Atalho::F8) {
        RegistroAbate.anomalias.desclassificadoCanaleta = false;
        tela.dblkDesclassificacao.limpar();
        for (Q_MotivoDesclassificacao.primeiro(); !Q_MotivoDesclassificacao.eof(); Q_MotivoDesclassificacao.proximo())
            tela.dblkDesclassificacao.adicionar(Q_MotivoDesclassificacao.campo(QStringLiteral("SIGLA")).comoTexto());
    }
    // Function keys dispatch as shortcuts.
    if (teclaFuncao(Key)) {
        // The function key code is stored as the shortcut unchanged, so Atalho's F1 to F12 values
        // are the key codes themselves.
        operacaoTela.atalhoAcionado = Key;
        ExecutarAtalho();
    } else if (Shift.shift && Shift.ctrl && (Key == 66 || Key == 98)) {
        // Ctrl+Shift+B: a code typed by hand.
        InformarCodigoManual();
    } else if (Shift.shift && Shift.ctrl && (Key == 68 || Key == 100)) {
        // Ctrl+Shift+D: another slaughter date.
        AlterarDataAbate();
    } else if (Key == Tecla::Enter) {
        // Enter: a second copy of the label.
        ProcessarEnterSegundaVia();
    }
}

void TF_PontoControleRastreabilidade1::FormKeyPress(QChar &Key)
{
    // The Enter that ends a keyboard-wedge read belongs to the read: it must
    // not move the focus on first (Enter as Tab), or the read would leave the
    // focus somewhere the function keys do not reach.
    if (Key == QChar(Tecla::Enter) && Leitores.leitorTeclado.capturando()) {
        CapturarLeitorTeclado(Key);
        if (Key.isNull())
            return;
    }
    FormKeyPressBase(Key);
    CapturarLeitorTeclado(Key);
}

// ---- Fields -------------------------------------------------------------------------------

namespace {

// The incremental search of a list: a character key grows the search text
// and positions the list on the first row that starts with it; an arrow
// empties the text. A failed search and any error are ignored.
void pesquisarLista(TListaDados &lista, TLookup *lookup, const QString &campo, QString &pesquisa, int key)
{
    // Dispatch keys belong to the caller. The search text persists between keys and is cleared by
    // arrows, by Enter on entering the lookup and by CloseUp. For example, typing "N" then "E"
    // searches for rows starting with "NE".
    if (teclaDespacho(key))
        return;
    if (teclaSeta(key)) {
        pesquisa.clear();
        return;
    }
    pesquisa.append(QChar(key));
    try {
        if (lista.localizarInicio(campo, pesquisa) && lookup) {
            // An open list highlights the row; a closed one takes it as its
            // value, as the keyboard chose it.
            if (lookup->listaAberta)
                lookup->linhaDestacada = lista.linhaAtual();
            else
                lookup->escolherLinha(lista.linhaAtual());
        }
    } catch (const std::exception &) {
    }
}

// A field's dispatch: Enter becomes -1, a function key its own code.
void despachar(TF_PontoControleRastreabilidade1 &estacao, int key)
{
    // Enter becomes EnterNoCampo (-1), which falls into the dispatcher's default case, so only the
    // epilogue runs.
    estacao.operacaoTela.atalhoAcionado = key == Tecla::Enter ? Atalho::EnterNoCampo : key;
    estacao.ExecutarAtalho();
}

} // namespace

void TF_PontoControleRastreabilidade1::edtBrincoEnter()
{
    // With preview off, keys reach the field first. An unread tag's "?" placeholder is emptied so
    // the operator types over nothing.
    tela.KeyPreview = false;
    if (!operacaoTela.leuBrinco)
        tela.edtBrinco.setTexto(QString());
}

void TF_PontoControleRastreabilidade1::edtBrincoExit()
{
    tela.KeyPreview = true;
}

void TF_PontoControleRastreabilidade1::edtBrincoKeyDown(int &Key, TShiftState)
{
    // The keys of a keyboard-wedge read belong to the read, not to the field
    // ("X", the code, Enter): they leave brincoManual as it is.
    if (Leitores.leitorTeclado.capturando() || (!tela.KeyPreview && Key == 'X'))
        return;
    if (!teclaDespacho(Key)) {
        // Any other key that is not Enter or a function key marks the tag as typed by hand.
        operacaoTela.brincoManual = 1;
        return;
    }
    tela.KeyPreview = true;
    if (!operacaoTela.leuBrinco)
        ValidarCodigoDigitado();
    // Enter and F2 do not run the dispatcher again from here. Other function keys do, once the
    // typed code was validated.
    if (Key != Tecla::Enter && Key != Atalho::F2) {
        operacaoTela.atalhoAcionado = Key;
        ExecutarAtalho();
    }
}

void TF_PontoControleRastreabilidade1::edtBrincoKeyPress(QChar &Key)
{
    // The form does not preview the keys while the field has the focus.
    if (!tela.KeyPreview)
        CapturarLeitorTeclado(Key);
}

void TF_PontoControleRastreabilidade1::edtBrincoChange()
{
    // Any text change invalidates the read tag, which disables confirmation until the tag is
    // validated again.
    operacaoTela.leuBrinco = false;
}

void TF_PontoControleRastreabilidade1::edtCrachaEnter()
{
    // The field is emptied on entry. F4 is marked active and only the highlight is refreshed,
    // without a full dispatch.
    tela.KeyPreview = false;
    tela.edtCracha.setTexto(QString());
    operacaoTela.atalhoAcionado = Atalho::F4;
    DestacarAtalhos();
}

void TF_PontoControleRastreabilidade1::edtCrachaExit()
{
    tela.KeyPreview = true;
}

void TF_PontoControleRastreabilidade1::edtCrachaKeyDown(int &Key, TShiftState)
{
    // Unlike the tag field, keys other than Enter and function keys are simply left to the field.
    if (Leitores.leitorTeclado.capturando())
        return;
    if (!teclaDespacho(Key))
        return;
    tela.KeyPreview = true;
    if (!operacaoTela.leuCracha)
        ValidarCodigoDigitado();
    // Enter and F4 stay in the badge step. Other function keys dispatch after the validation.
    if (Key != Tecla::Enter && Key != Atalho::F4) {
        operacaoTela.atalhoAcionado = Key;
        ExecutarAtalho();
    }
}

void TF_PontoControleRastreabilidade1::edtCrachaChange()
{
    operacaoTela.leuCracha = false;
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDEnter()
{
    tela.KeyPreview = false;
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDExit()
{
    tela.KeyPreview = true;
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key))
        return;
    tela.KeyPreview = true;
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::edtSexoEnter()
{
    tela.KeyPreview = false;
}

void TF_PontoControleRastreabilidade1::edtSexoExit()
{
    tela.KeyPreview = true;
    // The sex is validated on leaving only in disqualification mode 2.
    if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
        ValidarSexo();
}

void TF_PontoControleRastreabilidade1::edtSexoKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key))
        return;
    tela.KeyPreview = true;
    if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
        ValidarSexo();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::edtSexoKeyPress(QChar &Key)
{
    // Backspace passes unchanged and a lowercase letter is uppercased. F or M replace the whole
    // text and the record's sex; any other key is dropped. For example, "m" typed over "F" gives
    // "M".
    if (Key == QChar(Tecla::Backspace))
        return;
    if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z'))
        Key = Key.toUpper();
    if (Key == QLatin1Char('F') || Key == QLatin1Char('M')) {
        const QString letra(Key);
        tela.edtSexo.setTexto(letra);
        RegistroAbate.sexo.value = Valor(letra);
    } else {
        Key = QChar();
    }
}

void TF_PontoControleRastreabilidade1::edtIdadeEnter()
{
    tela.KeyPreview = false;
}

void TF_PontoControleRastreabilidade1::edtIdadeExit()
{
    tela.KeyPreview = true;
    // Mode 2 validates the age. Any other mode only resolves its range.
    if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
        ValidarIdade();
    else
        ResolverFaixaIdade();
}

void TF_PontoControleRastreabilidade1::edtIdadeKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key))
        return;
    tela.KeyPreview = true;
    if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
        ValidarIdade();
    else
        ResolverFaixaIdade();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::edtIdadeKeyPress(QChar &Key)
{
    // Letters are dropped; digits and any other characters pass.
    if ((Key >= QLatin1Char('A') && Key <= QLatin1Char('Z')) || (Key >= QLatin1Char('a') && Key <= QLatin1Char('z')))
        Key = QChar();
}

void TF_PontoControleRastreabilidade1::dblkRacaEnter()
{
    tela.KeyPreview = false;
    // Each entry into the lookup starts a fresh incremental search.
    pesquisaRaca.clear();
}

void TF_PontoControleRastreabilidade1::dblkRacaExit()
{
    tela.KeyPreview = true;
    CapturarRaca();
}

void TF_PontoControleRastreabilidade1::dblkRacaKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        pesquisarLista(CDS_Raca, &tela.dblkRaca, QStringLiteral("DESCRICAO"), pesquisaRaca, Key);
        return;
    }
    tela.KeyPreview = true;
    // The breed shown is the breed taken, whichever key leaves the field.
    CapturarRaca();
    if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
        ValidarRaca();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::dblkRacaCloseUp()
{
    pesquisaRaca.clear();
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoEnter()
{
    tela.KeyPreview = false;
    pesquisaTipificacao.clear();
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoExit()
{
    tela.KeyPreview = true;
    // On leaving, the classification is captured without the parameter check that
    // AtualizarTipificacao applies.
    CapturarTipificacao();
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        pesquisarLista(CDS_Tipificacao, &tela.DBLkTipificacao, QStringLiteral("DESCRICAO"), pesquisaTipificacao,
                       Key);
        return;
    }
    tela.KeyPreview = true;
    // Goes through AtualizarTipificacao, so the parameter decides whether the record keeps the
    // value.
    AtualizarTipificacao();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoCloseUp()
{
    pesquisaTipificacao.clear();
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeEnter()
{
    tela.KeyPreview = false;
    pesquisaQualidade.clear();
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeExit()
{
    tela.KeyPreview = true;
    CapturarQualidade();
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        pesquisarLista(CDS_Qualidade, &tela.DBLkQualidade, QStringLiteral("DESCRICAO"), pesquisaQualidade, Key);
        return;
    }
    tela.KeyPreview = true;
    // Goes through AtualizarQualidade, so the same parameter rule applies to quality.
    AtualizarQualidade();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeCloseUp()
{
    pesquisaQualidade.clear();
}

void TF_PontoControleRastreabilidade1::DBLkGeneroEnter()
{
    tela.KeyPreview = false;
    pesquisaGenero.clear();
}

void TF_PontoControleRastreabilidade1::DBLkGeneroKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        pesquisarLista(CDS_Genero, &tela.DBLkGenero, QStringLiteral("DESCRICAO"), pesquisaGenero, Key);
        return;
    }
    tela.KeyPreview = true;
    // The genre is updated before the dispatch, so the epilogue and any F12 commit see it.
    AtualizarGenero();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::DBLkGeneroCloseUp()
{
    pesquisaGenero.clear();
}

void TF_PontoControleRastreabilidade1::dblkCarimboEnter()
{
    tela.KeyPreview = false;
    pesquisaCarimbo.clear();
}

void TF_PontoControleRastreabilidade1::dblkCarimboExit()
{
    tela.KeyPreview = true;
}

void TF_PontoControleRastreabilidade1::dblkCarimboKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        // Stamps are searched by the CARIMBO_RECEPCAO column, not by DESCRICAO.
        pesquisarLista(CDS_Carimbo, &tela.dblkCarimbo, QStringLiteral("CARIMBO_RECEPCAO"), pesquisaCarimbo, Key);
        return;
    }
    tela.KeyPreview = true;
    AtribuirCarimbo();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::dblkCarimboCloseUp()
{
    pesquisaCarimbo.clear();
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoEnter()
{
    tela.KeyPreview = false;
    pesquisaMotivo.clear();
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoExit()
{
    tela.KeyPreview = true;
    // The flag follows the checked items: none checked clears it, one or more sets it.
    RegistroAbate.anomalias.desclassificadoCanaleta = tela.dblkDesclassificacao.quantidadeMarcados() > 0;
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoKeyDown(int &Key, TShiftState)
{
    if (!teclaDespacho(Key)) {
        // The motive list is positioned; the box itself does not move.
        if (teclaSeta(Key)) {
            pesquisaMotivo.clear();
            return;
        }
        pesquisaMotivo.append(QChar(Key));
        try {
            localizarInicio(Q_MotivoDesclassificacao, QStringLiteral("DESCRICAO"), pesquisaMotivo);
        } catch (const std::exception &) {
        }
        return;
    }
    tela.KeyPreview = true;
    // Enter or any function key always sets the manual disqualification flag before dispatching.
    MarcarDesclassificacaoManual();
    despachar(*this, Key);
}

void TF_PontoControleRastreabilidade1::AvisarDesclassificacaoSemRegra()
{
    // A checked motive is listed when its rule for the current destination is null. A read failure
    // shows nothing.
    QStringList semRegra;
    try {
        for (const auto &item : tela.dblkDesclassificacao.itens)
            if (item.marcado && DesclassificaMotivoDestino(item.texto).isNull())
                semRegra << item.texto;
    } catch (const std::exception &) {
        return; // the motives' rules could not be read: nothing to say
    }
    if (semRegra.isEmpty())
        return;
    const QString destino = RegistroAbate.destino.siglaDestinoAbate.comoTexto();
    // For example, two motives A and B give "Desclassificações A, B não se aplicam ao destino "
    // followed by the destination's code.
    MostrarMensagem((semRegra.size() == 1 ? QStringLiteral("Desclassificação %1 não se aplica ao destino %2!")
                                          : QStringLiteral("Desclassificações %1 não se aplicam ao destino %2!"))
                        .arg(semRegra.join(QStringLiteral(", ")), destino),
                    Cor::Vermelho);
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoCloseUp()
{
    pesquisaMotivo.clear();
    AvisarDesclassificacaoSemRegra();
    TListaMarcavel &box = tela.dblkDesclassificacao;
    // After the list closes, the focus returns to the box only while it is still visible, enabled
    // and unfocused.
    if (box.visivelEfetivo() && box.habilitadoEfetivo() && !box.focado())
        DefinirFoco(box);
}

// ---- Message timer ------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer()
{
    // One-shot: the timer disables itself. It clears both message lines, the RFID error and the
    // RFID text, then restores the RFID paint.
    TTela &t = tela;
    t.lblMensagem.caption.clear();
    t.lblMensagemTecnica.caption.clear();
    operacaoTela.erroLeituraRFID = false;
    t.TimerLimpaMensagem.habilitado = false;
    t.edtIdentificadorRFID.setTexto(QString());
    pintarCampo(t.pnlEdtIdentificadorRFID, t.edtIdentificadorRFID, false);
    // erroLeituraRFID takes part in readiness, so clearing it can re-enable confirmation.
    AtualizarBotaoConfirma();
}

} // namespace rastro
