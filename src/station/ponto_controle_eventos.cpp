// Routing of the window's events to the station's handlers, with the key
// order of the toolkit the behaviour was written for: while KeyPreview is on
// the form's handlers see a key before the focused control's; a handler
// swallows a key by setting it to 0; a focus change runs the Exit handler of
// the control that loses the focus and the Enter handler of the one that
// gains it.
#include "station/ponto_controle.h"

#include "db/erro.h"

namespace rastro {

void TF_PontoControleRastreabilidade1::ReceberEvento(std::function<void()> evento)
{
    if (eventosRetidos.retendo()) {
        eventosRetidos.adicionar([this, evento = std::move(evento)] { ExecutarEvento(evento); });
        return;
    }
    ExecutarEvento(evento);
}

void TF_PontoControleRastreabilidade1::ExecutarEvento(const std::function<void()> &evento)
{
    {
        struct EmAndamento {
            int &n;
            explicit EmAndamento(int &c) : n(c) { ++n; }
            ~EmAndamento() { --n; }
        } emAndamento(m_eventosEmAndamento);
        // The event runs even while the server is away (closing the station
        // must work); its database steps then fail with the same reason.
        ExecutarTratado([this] { ConferirConexao(); });
        ExecutarTratado(evento);
    }
    if (eventoConcluido)
        eventoConcluido();
    // A commit that ended inside this event hands over what it held.
    ProcessarEventosRetidos();
}

void TF_PontoControleRastreabilidade1::ProcessarEventosRetidos()
{
    eventosRetidos.processar();
}

void TF_PontoControleRastreabilidade1::ExecutarTratado(const std::function<void()> &evento)
{
    try {
        evento();
    } catch (const AbortoSilencioso &) {
    } catch (const Erro &e) {
        m_dialogos.MostrarErro(e.mensagem());
    } catch (const std::exception &e) {
        m_dialogos.MostrarErro(QString::fromUtf8(e.what()));
    }
}

void TF_PontoControleRastreabilidade1::DefinirFoco(TControle &controle)
{
    if (tela.foco == &controle)
        return;
    TControle *anterior = tela.foco;
    tela.foco = &controle;
    if (anterior)
        ControleExit(*anterior);
    // An Exit handler may itself have moved the focus on.
    if (tela.foco == &controle)
        ControleEnter(controle);
}

void TF_PontoControleRastreabilidade1::FocoAlterado(TControle *novo)
{
    if (novo)
        DefinirFoco(*novo);
    else if (tela.foco) {
        TControle *anterior = tela.foco;
        tela.foco = nullptr;
        ControleExit(*anterior);
    }
}

bool TF_PontoControleRastreabilidade1::TeclaPressionada(TControle *foco, int Key, TShiftState Shift)
{
    // One key press, one dispatch. An input field dispatches a function key
    // itself, after its own steps (the ear-tag and badge fields first take
    // the code typed into them); the form, previewing the key first, would
    // dispatch it as well, and F12 would confirm twice.
    // A wedge capture that this key shows to be typing hands its keys to the
    // field first, so the key's handlers see the text as typed.
    LiberarDigitacao(Key);
    const bool teclaFuncao = Key >= Tecla::F1 && Key <= Tecla::F12;
    const bool campoDespacha = teclaFuncao && foco && CampoDespachaTeclas(*foco);
    // With no control focused (the station disabled the one that had the
    // focus) the key is the form's own, key preview or not.
    if ((tela.KeyPreview || !foco) && !campoDespacha)
        FormKeyDown(Key, Shift);
    if (Key != 0 && foco)
        ControleKeyDown(*foco, Key, Shift);
    return Key == 0;
}

bool TF_PontoControleRastreabilidade1::CampoDespachaTeclas(const TControle &c) const
{
    const TTela &t = tela;
    for (const TControle *campo : {static_cast<const TControle *>(&t.edtBrinco), static_cast<const TControle *>(&t.edtCracha),
                                   static_cast<const TControle *>(&t.edtIdentificadorRFID),
                                   static_cast<const TControle *>(&t.edtSexo), static_cast<const TControle *>(&t.edtIdade),
                                   static_cast<const TControle *>(&t.dblkRaca),
                                   static_cast<const TControle *>(&t.DBLkTipificacao),
                                   static_cast<const TControle *>(&t.DBLkQualidade),
                                   static_cast<const TControle *>(&t.DBLkGenero),
                                   static_cast<const TControle *>(&t.dblkCarimbo),
                                   static_cast<const TControle *>(&t.dblkDesclassificacao)})
        if (&c == campo)
            return true;
    return false;
}

QChar TF_PontoControleRastreabilidade1::CaracterDigitado(TControle *foco, QChar Key)
{
    if (tela.KeyPreview || !foco)
        FormKeyPress(Key);
    else
        CapturarLeitorTeclado(Key); // a wedge reader types into whatever has the focus
    if (!Key.isNull() && foco)
        ControleKeyPress(*foco, Key);
    else if (!Key.isNull() && !foco && DigitarBrincoAguardado(Key))
        Key = QChar();
    return Key;
}

bool TF_PontoControleRastreabilidade1::TeclaNaListaAberta(TControle &lista, int Key, QChar caracter)
{
    Q_UNUSED(lista);
    LiberarDigitacao(Key);
    if (caracter.isNull())
        return false;
    CapturarLeitorTeclado(caracter);
    return caracter.isNull();
}

bool TF_PontoControleRastreabilidade1::DigitarBrincoAguardado(QChar Key)
{
    // The station waits for the ear tag (F2 highlighted, "Aguardando Leitura
    // de Brinco ...") with no field focused, as after a confirmation on a
    // reader terminal: what the operator types is the ear tag. F2's entry
    // actions give the field the focus and the character goes into it.
    if (tela.foco || !Key.isPrint() || Key.isSpace() || operacaoTela.atalhoAcionado != Atalho::F2
        || !operacaoTela.selecionouLoteAbate || operacaoTela.leuBrinco)
        return false;
    ExecutarAtalho();
    if (tela.foco != &tela.edtBrinco)
        return false;
    // Typed by the operator: a manual ear tag, as a key typed in the field.
    operacaoTela.brincoManual = 1;
    QChar c = Key;
    ControleKeyPress(tela.edtBrinco, c);
    if (!c.isNull() && entregarTexto)
        entregarTexto(QString(c));
    return true;
}

void TF_PontoControleRastreabilidade1::TextoDigitado(TEdit &edit, const QString &texto)
{
    edit.setTexto(texto); // raises Change through tela.aoMudarTexto
}

void TF_PontoControleRastreabilidade1::LinhaDestacada(TLookup &lookup, int linha)
{
    lookup.escolherLinha(linha);
}

void TF_PontoControleRastreabilidade1::ListaFechada(TControle &controle)
{
    if (controle.tipo == TTipoControle::Lookup) {
        auto &l = static_cast<TLookup &>(controle);
        if (!l.listaAberta)
            return;
        l.fecharLista();
    } else if (controle.tipo == TTipoControle::ListaMarcavel) {
        auto &l = static_cast<TListaMarcavel &>(controle);
        if (!l.listaAberta)
            return;
        l.listaAberta = false;
    } else {
        return;
    }
    ControleCloseUp(controle);
}

void TF_PontoControleRastreabilidade1::ItemMarcado(TListaMarcavel &lista, int indice, bool marcado)
{
    if (indice >= 0 && indice < int(lista.itens.size()))
        lista.itens[size_t(indice)].marcado = marcado;
}

void TF_PontoControleRastreabilidade1::DataAlterada(const QDate &data)
{
    tela.edtDataAbate.data = data;
}

void TF_PontoControleRastreabilidade1::SequenciaSegundaViaAlterada(const QString &texto, double valor)
{
    tela.edtSequenciaAbate.texto = texto;
    tela.edtSequenciaAbate.valor = valor;
}

void TF_PontoControleRastreabilidade1::BotaoClicado(TControle &botao)
{
    if (!botao.habilitadoEfetivo() || !botao.visivelEfetivo())
        return;
    if (&botao == &tela.btnConfirma)
        btnConfirmaClick();
    else if (&botao == &tela.B_Sair)
        B_SairClick();
    else if (&botao == &tela.B_Impressora)
        B_ImpressoraClick();
    else if (&botao == &tela.B_CarregarGRF)
        B_CarregarGRFClick();
    else if (&botao == &tela.B_UltimaEtiqueta)
        B_UltimaEtiquetaClick();
    else if (&botao == &tela.SpeedButton2)
        B_SegundaViaClick();
    else if (&botao == &tela.SpeedButton1)
        B_PortaClick();
    else if (&botao == &tela.btnLeitorRFID)
        btnLeitorRFIDClick();
}

void TF_PontoControleRastreabilidade1::TimerDisparado(TTimer &timer)
{
    if (!timer.habilitado)
        return;
    if (&timer == &tela.TimerLimpaMensagem)
        TimerLimpaMensagemTimer();
    else if (&timer == &tela.TimerLeitorUSB)
        TimerLeitorUSBTimer();
}

void TF_PontoControleRastreabilidade1::B_SairClick()
{
    if (fecharJanela)
        fecharJanela();
}

void TF_PontoControleRastreabilidade1::FormKeyPressBase(QChar &Key)
{
    if (Key != QChar(Tecla::Enter))
        return;
    Key = QChar();
    const auto &todos = tela.controles();
    const auto focavel = [](const TControle *c) {
        return c->podeFocar && c->visivelEfetivo() && c->habilitadoEfetivo();
    };
    int atual = -1;
    for (int i = 0; i < int(todos.size()); ++i)
        if (todos[size_t(i)] == tela.foco)
            atual = i;
    for (int passo = 1; passo <= int(todos.size()); ++passo) {
        TControle *c = todos[size_t((atual + passo + int(todos.size())) % int(todos.size()))];
        if (focavel(c)) {
            if (c != tela.foco)
                DefinirFoco(*c);
            return;
        }
    }
}

// ---- Per-control routing -----------------------------------------------------------

void TF_PontoControleRastreabilidade1::ControleEnter(TControle &c)
{
    TTela &t = tela;
    if (&c == &t.edtBrinco)
        edtBrincoEnter();
    else if (&c == &t.edtCracha)
        edtCrachaEnter();
    else if (&c == &t.edtIdentificadorRFID)
        edtIdentificadorRFIDEnter();
    else if (&c == &t.edtSexo)
        edtSexoEnter();
    else if (&c == &t.edtIdade)
        edtIdadeEnter();
    else if (&c == &t.dblkRaca)
        dblkRacaEnter();
    else if (&c == &t.DBLkTipificacao)
        DBLkTipificacaoEnter();
    else if (&c == &t.DBLkQualidade)
        DBLkQualidadeEnter();
    else if (&c == &t.DBLkGenero)
        DBLkGeneroEnter();
    else if (&c == &t.dblkCarimbo)
        dblkCarimboEnter();
    else if (&c == &t.dblkDesclassificacao)
        dblkDesclassificacaoEnter();
}

void TF_PontoControleRastreabilidade1::ControleExit(TControle &c)
{
    TTela &t = tela;
    if (&c == &t.edtBrinco)
        edtBrincoExit();
    else if (&c == &t.edtCracha)
        edtCrachaExit();
    else if (&c == &t.edtIdentificadorRFID)
        edtIdentificadorRFIDExit();
    else if (&c == &t.edtSexo)
        edtSexoExit();
    else if (&c == &t.edtIdade)
        edtIdadeExit();
    else if (&c == &t.dblkRaca)
        dblkRacaExit();
    else if (&c == &t.DBLkTipificacao)
        DBLkTipificacaoExit();
    else if (&c == &t.DBLkQualidade)
        DBLkQualidadeExit();
    else if (&c == &t.DBLkGenero)
        DBLkGeneroExit();
    else if (&c == &t.dblkCarimbo)
        dblkCarimboExit();
    else if (&c == &t.dblkDesclassificacao)
        dblkDesclassificacaoExit();
}

void TF_PontoControleRastreabilidade1::ControleKeyDown(TControle &c, int &Key, TShiftState Shift)
{
    TTela &t = tela;
    if (&c == &t.edtBrinco)
        edtBrincoKeyDown(Key, Shift);
    else if (&c == &t.edtCracha)
        edtCrachaKeyDown(Key, Shift);
    else if (&c == &t.edtIdentificadorRFID)
        edtIdentificadorRFIDKeyDown(Key, Shift);
    else if (&c == &t.edtSexo)
        edtSexoKeyDown(Key, Shift);
    else if (&c == &t.edtIdade)
        edtIdadeKeyDown(Key, Shift);
    else if (&c == &t.dblkRaca)
        dblkRacaKeyDown(Key, Shift);
    else if (&c == &t.DBLkTipificacao)
        DBLkTipificacaoKeyDown(Key, Shift);
    else if (&c == &t.DBLkQualidade)
        DBLkQualidadeKeyDown(Key, Shift);
    else if (&c == &t.DBLkGenero)
        DBLkGeneroKeyDown(Key, Shift);
    else if (&c == &t.dblkCarimbo)
        dblkCarimboKeyDown(Key, Shift);
    else if (&c == &t.dblkDesclassificacao)
        dblkDesclassificacaoKeyDown(Key, Shift);
}

void TF_PontoControleRastreabilidade1::ControleKeyPress(TControle &c, QChar &Key)
{
    if (&c == &tela.edtBrinco)
        edtBrincoKeyPress(Key);
    else if (&c == &tela.edtSexo)
        edtSexoKeyPress(Key);
    else if (&c == &tela.edtIdade)
        edtIdadeKeyPress(Key);
}

void TF_PontoControleRastreabilidade1::ControleChange(TControle &c)
{
    if (&c == &tela.edtBrinco)
        edtBrincoChange();
    else if (&c == &tela.edtCracha)
        edtCrachaChange();
}

void TF_PontoControleRastreabilidade1::ControleCloseUp(TControle &c)
{
    TTela &t = tela;
    if (&c == &t.dblkRaca)
        dblkRacaCloseUp();
    else if (&c == &t.DBLkTipificacao)
        DBLkTipificacaoCloseUp();
    else if (&c == &t.DBLkQualidade)
        DBLkQualidadeCloseUp();
    else if (&c == &t.DBLkGenero)
        DBLkGeneroCloseUp();
    else if (&c == &t.dblkCarimbo)
        dblkCarimboCloseUp();
    else if (&c == &t.dblkDesclassificacao)
        dblkDesclassificacaoCloseUp();
}

// ---- Helpers shared by the subjects ------------------------------------------------

void TF_PontoControleRastreabilidade1::MostrarMensagem(const QString &texto, TCor corFonte)
{
    tela.lblMensagem.caption = texto;
    tela.lblMensagem.corFonte = corFonte;
}

void TF_PontoControleRastreabilidade1::HabilitarEFocar(TControle &controle)
{
    if (controle.pai)
        controle.pai->habilitado = true;
    controle.habilitado = true;
    DefinirFoco(controle);
}

} // namespace rastro
