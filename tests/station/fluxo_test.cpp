// The operator input flow: the shortcut state machine, the highlight and
// Confirma rules, the form's keys, the fields' handlers and the message timer.
#include "lotes_apoio.h"

#include "frame/rotinas.h"

#include <QLocale>
#include <set>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Lot ids the tests work with: comLote and the lote helper pick Lote1, while the lot-step tests
// switch to Lote2, and the F3 test expects the lot at index 1 of the selection dialog to be Lote2.
constexpr int Lote1 = 7000101, Lote2 = 7000102;

// Fixture for the operator flow: it builds on EstacaoTeste's station and form (reached through e()
// and t()) and fixes the parameters that every shortcut rule below reads.
class FluxoTeste : public EstacaoTeste {
protected:
    // The base setup runs before the parameters are written, so these values are the starting
    // point of every test unless the test overrides them.
    void SetUp() override
    {
        EstacaoTeste::SetUp();
        TParametros &p = e().Parametros;
        // Badge read at point 1 with method "C"; several cases move to point 2 or to method "E" to
        // reach the other branches of F4 and of the Confirma rule.
        p.pontoLeituraCracha = Valor(1);
        p.metodoIdentificaAnimalAbate = Valor(QStringLiteral("C"));
        // With 1, the F1 and F11 steps run; the f1Oculto and f11Oculto cases set 0 or null and
        // expect the step to stop.
        p.NaoAlteraClassifPontoAnt = Valor(1);
        // Mode 1 is the default; EnterDentroDoSexoJulgaOSexoNoModo2 switches to 2 to reach the
        // other Enter path in the sex field.
        p.modoDesclassificacaoRastreab = Valor(1);
        p.informar_veiculo_ponto1 = Valor(1);
    }

    // A lot is chosen and still has heads to register.
    void comLote(int abatidos = 0, int cabecas = 10)
    {
        // A lot counts as chosen only through this flag together with the lot id; the head counts
        // decide whether it is still open, e.g. comLote(10) with 10 heads gives the closed-lot
        // cases.
        e().operacaoTela.selecionouLoteAbate = true;
        e().RegistroAbate.idLoteAbate = Valor(Lote1);
        e().RegistroAbate.quantidadeCbAbatidaLote = Valor(abatidos);
        e().RegistroAbate.quantidadeCbLote = Valor(cabecas);
    }

    // Names of the shortcut panels painted in the highlight colour, collected into a set so that
    // tests compare them without regard to panel order.
    std::set<QString> destacados()
    {
        std::set<QString> r;
        for (const TPainel *p : t().paineisAtalho())
            if (p->cor == Cor::DestaqueAtalho)
                r.insert(p->nome);
        return r;
    }

    // Sends a key through the form's key handler with foco as the control that holds the focus;
    // nullptr stands for a key pressed at form level.
    void pressionar(TControle *foco, int key, TShiftState shift = {}) { e().TeclaPressionada(foco, key, shift); }
};

// ---- The entry actions of each shortcut ----------------------------------------------------

struct CasoAtalho {
    // One row of the shortcut table: the setup, the shortcut code to run, and the whole screen
    // state expected afterwards.
    const char *nome;
    // Null means only the fixture defaults: no lot chosen and no ear tag read.
    std::function<void(TF_PontoControleRastreabilidade1 &)> preparar;
    // Shortcut code placed in atalhoAcionado before dispatch; the codes follow the case names, 112
    // for F1 through 122 for F11, with 113 for F2 and 114 for F3.
    int atalho;
    // Code left after dispatch; it differs from atalho when the step redirects, e.g. f6SemBrinco
    // goes in as 117 and ends as 113 because no ear tag was read.
    int atalhoFinal;
    const char *foco;        // "" : no control takes the focus
    // Every pnlEdt panel is checked, so exactly this one may be enabled, or none at all.
    const char *painelAtivo; // the one enabled pnlEdt panel, "" : none
    const char *mensagem;
    // Compared only when mensagem is not empty.
    TCor corMensagem;
    const char *mensagemTecnica;
    // The exact set of highlighted shortcut panels; an empty set means none may be highlighted.
    std::set<QString> destacados;
    // When set, the Confirma button must keep the state it had after preparar ran.
    bool parou = false; // the step stopped before the epilogue
};

// Runs each CasoAtalho row through the shared EntradaDoAtalho check.
class AtalhoTeste : public FluxoTeste, public ::testing::WithParamInterface<CasoAtalho> {};

TEST_P(AtalhoTeste, EntradaDoAtalho)
{
    const CasoAtalho &c = GetParam();
    // What "stop" must leave alone.
    t().btnConfirma.habilitado = true;
    t().pnlAtalhoSexo.cor = Cor::DestaqueAtalho;
    if (c.preparar)
        c.preparar(e());
    // Captured after preparar, so the parou check compares against the state that the case itself
    // set up.
    const bool confirmaAntes = t().btnConfirma.habilitado;

    e().operacaoTela.atalhoAcionado = c.atalho;
    e().ExecutarAtalho();

    EXPECT_EQ(e().operacaoTela.atalhoAcionado, c.atalhoFinal);
    const QString focoEsperado = QString::fromLatin1(c.foco);
    // An empty name in the case means that no control may hold the focus.
    EXPECT_EQ(t().foco ? t().foco->nome : QString(), focoEsperado);
    // The streamed panel name says which panel failed when several are checked in one case.
    for (const TPainel *p : t().paineisEdicao())
        EXPECT_EQ(p->habilitado, p->nome == QLatin1String(c.painelAtivo)) << p->nome.toStdString();
    EXPECT_EQ(t().lblMensagem.caption, QString::fromUtf8(c.mensagem));
    // An empty label's colour is not checked, because such cases set no colour of their own.
    if (*c.mensagem)
        EXPECT_EQ(t().lblMensagem.corFonte, c.corMensagem);
    EXPECT_EQ(t().lblMensagemTecnica.caption, QString::fromUtf8(c.mensagemTecnica));
    EXPECT_EQ(destacados(), c.destacados);
    if (c.parou)
        EXPECT_EQ(t().btnConfirma.habilitado, confirmaAntes);
}

using E = TF_PontoControleRastreabilidade1;
// Same state as comLote() with its defaults, written as a free function because preparar receives
// the form rather than the fixture.
const auto lote = [](E &s) {
    s.operacaoTela.selecionouLoteAbate = true;
    s.RegistroAbate.idLoteAbate = Valor(Lote1);
    s.RegistroAbate.quantidadeCbAbatidaLote = Valor(0);
    s.RegistroAbate.quantidadeCbLote = Valor(10);
};
const auto loteEBrinco = [](E &s) {
    lote(s);
    s.operacaoTela.leuBrinco = true;
};
// Builds a preparar for badge point p, identification method metodo and ear-tag flag brinco; a
// null metodo stores a null Valor, which is the f4SemMetodo case.
const auto ponto = [](int p, const char *metodo, bool brinco) {
    return [=](E &s) {
        lote(s);
        s.operacaoTela.leuBrinco = brinco;
        s.Parametros.pontoLeituraCracha = Valor(p);
        s.Parametros.metodoIdentificaAnimalAbate = metodo ? Valor(QString::fromLatin1(metodo)) : Valor();
    };
};
// Panel names keyed by their function key; F8 has no name here because its cases expect no
// highlighted panel.
const QString F1 = QStringLiteral("pnlAtalhoTipificacao"), F2 = QStringLiteral("pnlAtalhoBrinco"),
              F3 = QStringLiteral("pnlAtalhoLote"), F4 = QStringLiteral("pnlAtalhoCracha"),
              F5 = QStringLiteral("pnlAtalhoSexo"), F6 = QStringLiteral("pnlAtalhoIdade"),
              F7 = QStringLiteral("pnlAtalhoRaca"), F9 = QStringLiteral("pnlAtalhoGenero"),
              F10 = QStringLiteral("pnlAtalhoCarimbo"), F11 = QStringLiteral("pnlAtalhoQualidade"),
              F12 = QStringLiteral("pnlAtalhoConfirma");
// The two texts differ only in the space before the "!": the badge path shows LerBrincoCracha and
// the other shortcut steps show LerBrinco, so they have to stay separate.
const char *LerBrinco = "É necessário LER O BRINCO antes !";
const char *LerBrincoCracha = "É necessário LER O BRINCO antes!";
// Highlight set for an animal that is ready: Confirma plus the optional F5, F6, F7, F9, F1 and
// F11.
const std::set<QString> Prontos{F12, F5, F6, F7, F9, F1, F11};
// Returns a copy of a with b added; a is taken by value, so the caller's set is left unchanged.
std::set<QString> com(std::set<QString> a, const QString &b)
{
    a.insert(b);
    return a;
}

// Each row becomes its own test named after nome. For example, f4SegundoPontoCrachaComBrinco has
// the badge read at point 2 with an ear tag, so F4 (115) moves on to F5 (116) with the Prontos set
// highlighted, while with no ear tag it falls back to F2 (113).
INSTANTIATE_TEST_SUITE_P(
    Estados, AtalhoTeste,
    ::testing::Values(
        CasoAtalho{"inicio", nullptr, 0, 114, "", "", "", Cor::Branco, "", {F3}},
        CasoAtalho{"f2SemLote", nullptr, 113, 114, "", "", "Selecione o Lote para informar o Brinco!", Cor::Branco,
                   "", {F3}},
        CasoAtalho{"f2ComLote", lote, 113, 113, "edtBrinco", "pnlEdtBrinco", "", Cor::Branco, "", {F2}},
        CasoAtalho{"f4CrachaSemBrinco", ponto(1, "C", false), 115, 113, "", "", LerBrincoCracha, Cor::Branco, "",
                   {F2}},
        CasoAtalho{"f4CrachaComBrinco", ponto(1, "C", true), 115, 115, "edtCracha", "pnlEdtCracha", "", Cor::Branco,
                   "", {F4}},
        CasoAtalho{"f4Etiqueta", ponto(1, "E", false), 115, 115, "", "",
                   "A Etiqueta será impressa ao CONFIRMAR com F12!", Cor::Branco, "", {F4}},
        CasoAtalho{"f4SemMetodo", ponto(1, nullptr, false), 115, 115, "", "", "", Cor::Branco, "", {F4}},
        CasoAtalho{"f4SegundoPontoCrachaComBrinco", ponto(2, "C", true), 115, 116, "", "", "", Cor::Branco, "",
                   Prontos},
        CasoAtalho{"f4SegundoPontoCrachaSemBrinco", ponto(2, "C", false), 115, 113, "", "", LerBrincoCracha,
                   Cor::Branco, "", {F2}},
        CasoAtalho{"f4SegundoPontoEtiqueta", ponto(2, "E", false), 115, 115, "", "",
                   "A Etiqueta será impressa no 2º PONTO!", Cor::Branco, "", {F4}},
        CasoAtalho{"f5SemBrinco", lote, 116, 116, "", "", LerBrinco, Cor::Branco, "", {F5}},
        CasoAtalho{"f6SemBrinco", lote, 117, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f7SemBrinco", lote, 118, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f8SemBrinco", lote, 119, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f10SemBrinco", lote, 121, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f1SemBrinco", lote, 112, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f11SemBrinco", lote, 122, 113, "", "", LerBrinco, Cor::Branco, "", {F2}},
        CasoAtalho{"f1Oculto", [](E &s) { s.Parametros.NaoAlteraClassifPontoAnt = Valor(0); }, 112, 112, "", "", "",
                   Cor::Branco, "", {}, true},
        CasoAtalho{"f11Oculto", [](E &s) { s.Parametros.NaoAlteraClassifPontoAnt = Valor(); }, 122, 122, "", "", "",
                   Cor::Branco, "", {}, true},
        CasoAtalho{"f9Oculto", [](E &s) { s.tela.pnlGeneroContainer.visivel = false; }, 120, 120, "", "", "",
                   Cor::Branco, "", {}, true},
        CasoAtalho{"f10Oculto", [](E &s) { s.tela.pnlCarimboContainer.visivel = false; }, 121, 121, "", "", "",
                   Cor::Branco, "", {}, true},
        CasoAtalho{"f9SemIdade", loteEBrinco, 120, 117, "", "", "", Cor::Branco,
                   "É necessário informar a Idade antes !", {F6}},
        CasoAtalho{"f1ComBrinco", loteEBrinco, 112, 112, "DBLkTipificacao", "pnlEdtTipificacao", "", Cor::Branco,
                   "", {F1}},
        CasoAtalho{"f11ComBrinco", loteEBrinco, 122, 122, "DBLkQualidade", "pnlEdtQualidade", "", Cor::Branco, "",
                   {F11}},
        CasoAtalho{"f8ComBrinco", loteEBrinco, 119, 119, "dblkDesclassificacao", "pnlEdtDesclassificacao", "",
                   Cor::Branco, "", {}},
        CasoAtalho{"f10ComBrinco", loteEBrinco, 121, 121, "dblkCarimbo", "pnlEdtCarimbo", "", Cor::Branco, "",
                   {F10}},
        CasoAtalho{"enterNaoPronto", loteEBrinco, -1, -1, "", "", "", Cor::Branco, "", {}},
        CasoAtalho{"enterPronto",
                   [](E &s) {
                       // The ear tag and the badge are both read, so Enter reaches the ready state
                       // and highlights Prontos.
                       loteEBrinco(s);
                       s.operacaoTela.leuCracha = true;
                   },
                   -1, -1, "", "", "", Cor::Branco, "", Prontos},
        CasoAtalho{"enterLoteEncerrado",
                   [](E &s) {
                       loteEBrinco(s);
                       s.operacaoTela.leuCracha = true;
                       // 10 of the 10 heads are already slaughtered, so the lot is closed and
                       // Enter highlights nothing.
                       s.RegistroAbate.quantidadeCbAbatidaLote = Valor(10);
                   },
                   -1, -1, "", "", "", Cor::Branco, "", {}}),
    [](const auto &i) { return std::string(i.param.nome); });

// The start shortcut drops the chosen lot and the badge, resets the lot labels and the read fields
// to "?", clears the age and the RFID tag, and opens no lot search.
TEST_F(FluxoTeste, InicioLimpaOLoteEOsCampos)
{
    comLote();
    // A value other than "?" is written first so that the reset is visible.
    t().lblDescricaoLote.caption = QStringLiteral("3");
    t().edtIdade.setTexto(QStringLiteral("2"));
    e().RegistroAbate.tagRFID = Valor(QStringLiteral("X1"));
    e().operacaoTela.leuCracha = true;
    e().operacaoTela.atalhoAcionado = Atalho::Inicio;
    e().ExecutarAtalho();
    EXPECT_FALSE(e().operacaoTela.selecionouLoteAbate);
    EXPECT_FALSE(e().operacaoTela.leuCracha);
    for (const TRotulo *r : {&t().lblDescricaoLote, &t().lblDescricaoQtd, &t().lblDescricaoDestino})
        EXPECT_EQ(r->caption, QStringLiteral("?"));
    EXPECT_EQ(t().edtBrinco.texto(), QStringLiteral("?"));
    EXPECT_EQ(t().edtCracha.texto(), QStringLiteral("?"));
    EXPECT_EQ(t().edtIdentificadorRFID.texto(), QStringLiteral("?"));
    // The age field is left empty rather than set to "?" like the read fields.
    EXPECT_TRUE(t().edtIdade.texto().isEmpty());
    EXPECT_TRUE(e().RegistroAbate.tagRFID.isNull());
    EXPECT_EQ(dialogos.pesquisasLote, 0); // no lot is chosen here
}

// At point 2, F4 warns through a dialog with font size 15 and no sound, disables the badge panel
// and shows the point-2 notice panel.
TEST_F(FluxoTeste, F4NoSegundoPontoAvisaComODialogo)
{
    comLote();
    e().Parametros.pontoLeituraCracha = Valor(2);
    e().operacaoTela.atalhoAcionado = Atalho::F4;
    e().ExecutarAtalho();
    ASSERT_EQ(dialogos.avisos.size(), 1u);
    EXPECT_EQ(dialogos.avisos[0].texto, QStringLiteral("O Crachá será lido no 2º Ponto de Controle!"));
    EXPECT_EQ(dialogos.avisos[0].tamanhoFonte, 15);
    EXPECT_FALSE(dialogos.avisos[0].som);
    EXPECT_FALSE(t().pnlCracha.habilitado);
    EXPECT_TRUE(t().pnlAvisoPontoCracha.visivel);
}

TEST_F(FluxoTeste, F8MarcaADesclassificacaoManualEmVermelho)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    // A marked item already in the list shows that F8 unmarks everything it offers.
    t().dblkDesclassificacao.adicionar(QStringLiteral("ABS"), true);
    e().operacaoTela.atalhoAcionado = Atalho::F8;
    e().ExecutarAtalho();
    EXPECT_TRUE(t().dblkDesclassificacao.listaAberta);
    EXPECT_EQ(t().dblkDesclassificacao.quantidadeMarcados(), 0);
    // Opening the list marks the animal as disqualified by hand, and the panel turns red with
    // white text.
    EXPECT_TRUE(e().RegistroAbate.anomalias.desclassificadoCanaleta);
    EXPECT_EQ(t().pnlEdtDesclassificacao.cor, Cor::Vermelho);
    EXPECT_EQ(t().dblkDesclassificacao.corFonte, Cor::Branco);
    // Leaving the box with nothing marked takes the disqualification back.
    e().DefinirFoco(t().edtBrinco);
    EXPECT_FALSE(e().RegistroAbate.anomalias.desclassificadoCanaleta);
}

TEST_F(FluxoTeste, F10ComUmCarimboSoOEscolhe)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    // A single stamp row with key 77 is selected without asking and is copied into both the lookup
    // and the record.
    e().CDS_Carimbo.carregar({QStringLiteral("ID_RECEBIMENTO_GADO"), QStringLiteral("CARIMBO_RECEPCAO")},
                             {{Valor(77), Valor(QStringLiteral("C-77"))}});
    e().operacaoTela.atalhoAcionado = Atalho::F10;
    e().ExecutarAtalho();
    EXPECT_EQ(t().dblkCarimbo.chave.comoInteiro(), 77);
    EXPECT_EQ(e().RegistroAbate.id_recebimento_gado.comoInteiro(), 77);
    EXPECT_EQ(t().foco, &t().dblkCarimbo);
}

// F1 loads only the active typing rows from the database and copies the chosen row into the record
// when the field loses the focus.
TEST_F(FluxoTeste, F1CarregaTipificacoesAtivasEAtualizaORegistro)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    e().operacaoTela.atalhoAcionado = Atalho::F1;
    e().ExecutarAtalho();
    // The test counts the active rows itself so that the expected number follows the database
    // contents.
    const double ativas = primeiro(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.TIPIFICACAO_CARCACA WHERE ATIVO = 1"));
    ASSERT_GT(ativas, 0);
    EXPECT_EQ(e().CDS_Tipificacao.quantidade(), int(ativas));
    // Choosing a row and leaving the field captures it.
    t().DBLkTipificacao.chave = e().CDS_Tipificacao.valor(0, QStringLiteral("ID_TIPIFICACAO_CARCACA"));
    e().DefinirFoco(t().edtBrinco);
    EXPECT_EQ(e().RegistroAbate.Tipificacao.idTipificacao, t().DBLkTipificacao.chave);
    EXPECT_EQ(e().RegistroAbate.Tipificacao.descricao.comoTexto(),
              e().CDS_Tipificacao.valor(0, QStringLiteral("DESCRICAO")).comoTexto());
    // Not informed at this point: the update leaves it empty.
    e().Parametros.NaoAlteraClassifPontoAnt = Valor(0);
    e().AtualizarTipificacao();
    EXPECT_TRUE(e().RegistroAbate.Tipificacao.idTipificacao.isNull());
}

// A lot is chosen but no ear tag is read, and F12 still reaches the confirm action, which refuses
// by writing its own message.
TEST_F(FluxoTeste, F12RodaAConfirmacaoMesmoDesabilitada)
{
    comLote();
    e().operacaoTela.atalhoAcionado = Atalho::F12;
    e().ExecutarAtalho();
    EXPECT_FALSE(t().lblMensagem.caption.isEmpty()); // the confirm action refused with its own message
}

// ---- Confirma and the highlight rule ------------------------------------------------------

struct CasoConfirma {
    // One row of the Confirma rule: the read and error state going in, and whether the button is
    // enabled and the optional panels highlighted coming out.
    const char *nome;
    int ponto;
    const char *metodo;
    bool leuCracha;
    bool erroRFID;
    // Second-reader flag of the peripheral parameters; with an RFID error it also suppresses the
    // optional highlights.
    int ativaLeitor2;
    int abatidos;
    bool habilitado;
    bool opcionais; // F5, F6, F7, F9, F1, F11 highlighted
};

class ConfirmaTeste : public FluxoTeste, public ::testing::WithParamInterface<CasoConfirma> {};

// Sets the screen state directly, then restores the panels and recomputes Confirma, so only the
// rule itself is under test, not a shortcut step.
TEST_P(ConfirmaTeste, BotaoEDestaques)
{
    const CasoConfirma &c = GetParam();
    comLote(c.abatidos);
    e().operacaoTela.leuBrinco = true;
    e().operacaoTela.leuCracha = c.leuCracha;
    e().operacaoTela.erroLeituraRFID = c.erroRFID;
    e().parametroPeriferico.AtivaLeitor2 = c.ativaLeitor2;
    e().Parametros.pontoLeituraCracha = Valor(c.ponto);
    e().Parametros.metodoIdentificaAnimalAbate = Valor(QString::fromLatin1(c.metodo));
    // The code is set to Enter-in-field before the recomputation because the highlight result is
    // checked for that state.
    e().operacaoTela.atalhoAcionado = Atalho::EnterNoCampo;
    e().RestaurarPaineis();
    e().AtualizarBotaoConfirma();
    EXPECT_EQ(t().btnConfirma.habilitado, c.habilitado);
    // Confirma is highlighted when the button is enabled or the optional panels are highlighted,
    // e.g. ponto1EtiquetaSemCracha enables the button without the optionals and still highlights
    // Confirma.
    EXPECT_EQ(t().pnlAtalhoConfirma.cor == Cor::DestaqueAtalho, c.habilitado || c.opcionais);
    for (const TPainel *p : {&t().pnlAtalhoSexo, &t().pnlAtalhoIdade, &t().pnlAtalhoRaca, &t().pnlAtalhoGenero,
                             &t().pnlAtalhoTipificacao, &t().pnlAtalhoQualidade})
        EXPECT_EQ(p->cor == Cor::DestaqueAtalho, c.opcionais) << p->nome.toStdString();
}

// Examples: at point 1 method "C" needs the badge, so ponto1CrachaSemCracha stays disabled; at
// point 2 the badge is not needed here, so ponto2SemCracha is enabled; an RFID error disables the
// button; with 10 of 10 heads the closed lot disables everything.
INSTANTIATE_TEST_SUITE_P(
    Regras, ConfirmaTeste,
    ::testing::Values(CasoConfirma{"ponto1EtiquetaSemCracha", 1, "E", false, false, 0, 0, true, false},
                      CasoConfirma{"ponto1EtiquetaComCracha", 1, "E", true, false, 0, 0, true, true},
                      CasoConfirma{"ponto1CrachaSemCracha", 1, "C", false, false, 0, 0, false, false},
                      CasoConfirma{"ponto1CrachaComCracha", 1, "C", true, false, 0, 0, true, true},
                      CasoConfirma{"ponto2SemCracha", 2, "C", false, false, 0, 0, true, true},
                      CasoConfirma{"erroRFIDSemLeitor2", 2, "C", false, true, 0, 0, false, true},
                      CasoConfirma{"erroRFIDComLeitor2", 2, "C", false, true, 1, 0, false, false},
                      CasoConfirma{"loteEncerrado", 2, "C", true, false, 0, 10, false, false}),
    [](const auto &i) { return std::string(i.param.nome); });

// ---- The form's keys ------------------------------------------------------------------------

TEST_F(FluxoTeste, TeclasDeFuncaoEmQualquerModificador)
{
    // No modifier, each of the three on its own, and all three together.
    const TShiftState estados[] = {{}, {true, false, false}, {false, true, false}, {false, false, true},
                                   {true, true, true}};
    for (const TShiftState &s : estados) {
        // The trace number encodes the modifiers as shift*4 + ctrl*2 + alt, so all three pressed
        // shows 7.
        SCOPED_TRACE(int(s.shift) * 4 + int(s.ctrl) * 2 + int(s.alt));
        // Both values are reset on each pass so that a result left by the previous pass cannot
        // satisfy the checks.
        e().operacaoTela.atalhoAcionado = 0;
        t().lblMensagem.caption.clear();
        // With no lot chosen, F2 redirects to F3 with the same message whatever modifiers are
        // held.
        pressionar(nullptr, Atalho::F2, s);
        EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F3);
        EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Selecione o Lote para informar o Brinco!"));
    }
}

// F8 rebuilds the disqualification list from the reasons query, drops stale items and marks, and
// clears the manual disqualification flag.
TEST_F(FluxoTeste, F8ReconstroiOsMotivos)
{
    // Loads the start lists, which fills the reasons query that F8 copies from.
    e().AbrirListasInicio();
    const int motivos = e().Q_MotivoDesclassificacao.quantidade();
    ASSERT_GT(motivos, 0);
    t().dblkDesclassificacao.adicionar(QStringLiteral("VELHO"), true);
    e().RegistroAbate.anomalias.desclassificadoCanaleta = true;
    pressionar(nullptr, Atalho::F8);
    // The stale "VELHO" item is gone: the list has exactly one unmarked item per query row, in
    // query order, taken from the first column.
    ASSERT_EQ(int(t().dblkDesclassificacao.itens.size()), motivos);
    for (int i = 0; i < motivos; ++i) {
        EXPECT_EQ(t().dblkDesclassificacao.itens[size_t(i)].texto,
                  e().Q_MotivoDesclassificacao.linhas()[size_t(i)][0].comoTexto());
        EXPECT_FALSE(t().dblkDesclassificacao.itens[size_t(i)].marcado);
    }
    EXPECT_FALSE(e().RegistroAbate.anomalias.desclassificadoCanaleta);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2); // then F8 ran without an ear tag
}

// One answer for the slaughter-date dialog: nullopt stands for a cancelled dialog, and resultado
// says whether the date changes, stays silently, or is refused with a message.
struct CasoData {
    const char *nome;
    std::optional<QString> resposta;
    int tecla;
    enum { Digitada, Mantida, Recusada } resultado;
};

class DataAbateTeste : public FluxoTeste, public ::testing::WithParamInterface<CasoData> {};

// The date is read as dd/mm/yyyy whatever the workstation's locale (the suite
// also runs under en_US.UTF-8 and pt_BR.UTF-8); a text that is no date keeps
// the date and says so in red.
TEST_P(DataAbateTeste, CtrlShiftD)
{
    // Two distinct dates make it possible to tell a change from a kept value.
    const CasoData &c = GetParam();
    const QDate digitada(2030, 3, 9);
    const QDate antes(2031, 7, 1);
    t().edtDataAbate.data = antes;
    // The answer is queued before the key is pressed so the input dialog can read it.
    dialogos.respostasEntrada.push_back(c.resposta);
    pressionar(nullptr, c.tecla, {true, true, false});
    // Exactly one input dialog is opened, with this title, whatever the answer.
    ASSERT_EQ(dialogos.entradas, QStringList{QStringLiteral("Alteração Data Abate")});
    switch (c.resultado) {
    case CasoData::Digitada:
        EXPECT_EQ(t().edtDataAbate.data, digitada);
        EXPECT_NE(t().lblMensagem.corFonte, Cor::Vermelho);
        break;
    case CasoData::Mantida:
        EXPECT_EQ(t().edtDataAbate.data, antes);
        EXPECT_TRUE(t().lblMensagem.caption.isEmpty());
        break;
    case CasoData::Recusada:
        EXPECT_EQ(t().edtDataAbate.data, antes);
        EXPECT_EQ(t().lblMensagem.caption,
                  QStringLiteral("Data inválida: \"%1\". Informe a data como dd/mm/aaaa.").arg(c.resposta->trimmed()));
        EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
        break;
    }
    // No answer, even a refused one, raises an error dialog.
    EXPECT_TRUE(dialogos.erros.isEmpty());
}

// 68 and 100 are the ASCII codes of 'D' and 'd', so both letter cases open the dialog. "9/3/2030"
// is accepted without leading zeros, "31/02/2024" is refused because the day does not exist, the
// ISO form is refused, and blanks keep the date exactly like a cancel does.
INSTANTIATE_TEST_SUITE_P(
    Datas, DataAbateTeste,
    ::testing::Values(CasoData{"valida", QStringLiteral("09/03/2030"), 68, CasoData::Digitada},
                      CasoData{"validaMinuscula", QStringLiteral("09/03/2030"), 100, CasoData::Digitada},
                      CasoData{"semZeros", QStringLiteral("9/3/2030"), 68, CasoData::Digitada},
                      CasoData{"inexistente", QStringLiteral("31/02/2024"), 68, CasoData::Recusada},
                      CasoData{"iso", QStringLiteral("2030-03-09"), 68, CasoData::Recusada},
                      CasoData{"texto", QStringLiteral("amanhã"), 68, CasoData::Recusada},
                      CasoData{"vazia", QStringLiteral("   "), 68, CasoData::Mantida},
                      CasoData{"cancelada", std::nullopt, 68, CasoData::Mantida}),
    [](const auto &i) { return std::string(i.param.nome); });

// In second-copy mode, Enter with sequence 0 leaves that mode, hides the sequence panel and
// empties its text.
TEST_F(FluxoTeste, EnterSemSequenciaSaiDaSegundaVia)
{
    e().segundaVia = true;
    t().PanelSequenciaAbate.visivel = true;
    t().edtSequenciaAbate.texto = QStringLiteral("0");
    t().edtSequenciaAbate.valor = 0;
    pressionar(nullptr, Tecla::Enter);
    EXPECT_FALSE(e().segundaVia);
    EXPECT_FALSE(t().PanelSequenciaAbate.visivel);
    EXPECT_TRUE(t().edtSequenciaAbate.texto.isEmpty());
}

// ---- Fields ---------------------------------------------------------------------------------

struct CasoFiltro {
    // One key typed into a field, with the character the filter returns and the field text
    // expected afterwards.
    const char *nome;
    const char *campo;
    QChar entrada;
    QChar saida; // null: discarded
    const char *textoDepois;
};

class FiltroTeste : public FluxoTeste, public ::testing::WithParamInterface<CasoFiltro> {};

TEST_P(FiltroTeste, TeclasDoCampo)
{
    const CasoFiltro &c = GetParam();
    // Looks the field up by name and treats it as a TEdit; the names in the table are edit fields.
    TEdit &edit = *static_cast<TEdit *>(t().controle(QString::fromLatin1(c.campo)));
    e().DefinirFoco(edit);
    // Setting the focus runs the field's entry handler, which turns the form's key preview off.
    ASSERT_FALSE(t().KeyPreview); // the field's Enter handler turned it off
    const QChar r = e().CaracterDigitado(&edit, c.entrada);
    EXPECT_EQ(r, c.saida);
    EXPECT_EQ(edit.texto(), QString::fromLatin1(c.textoDepois));
    // The record's sex is compared only when a letter was accepted.
    if (edit.nome == QLatin1String("edtSexo") && !QString::fromLatin1(c.textoDepois).isEmpty())
        EXPECT_EQ(e().RegistroAbate.sexo.value.comoTexto(), QString::fromLatin1(c.textoDepois));
}

// The sex field upper-cases M and F and writes the letter into its own text, while it discards
// digits and other letters; Backspace passes through unchanged. The age field discards letters and
// passes digits on without writing them, so its text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Teclas, FiltroTeste,
    ::testing::Values(CasoFiltro{"sexoMinusculo", "edtSexo", QLatin1Char('m'), QLatin1Char('M'), "M"},
                      CasoFiltro{"sexoF", "edtSexo", QLatin1Char('F'), QLatin1Char('F'), "F"},
                      CasoFiltro{"sexoDigito", "edtSexo", QLatin1Char('1'), QChar(), ""},
                      CasoFiltro{"sexoOutraLetra", "edtSexo", QLatin1Char('x'), QChar(), ""},
                      CasoFiltro{"sexoBackspace", "edtSexo", QChar(Tecla::Backspace), QChar(Tecla::Backspace), ""},
                      CasoFiltro{"idadeLetra", "edtIdade", QLatin1Char('a'), QChar(), ""},
                      CasoFiltro{"idadeMaiuscula", "edtIdade", QLatin1Char('Z'), QChar(), ""},
                      CasoFiltro{"idadeDigito", "edtIdade", QLatin1Char('3'), QLatin1Char('3'), ""}),
    [](const auto &i) { return std::string(i.param.nome); });

// Enter in the sex field, with lot, ear tag and badge present, only runs the epilogue: the focus
// stays, key preview comes back on, the edit panel is disabled, and Confirma is enabled and
// highlighted.
TEST_F(FluxoTeste, EnterDentroDoSexoSoRodaOEpilogo)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    e().operacaoTela.leuCracha = true;
    e().DefinirFoco(t().edtSexo);
    pressionar(&t().edtSexo, Tecla::Enter);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::EnterNoCampo);
    EXPECT_TRUE(t().KeyPreview);
    EXPECT_EQ(t().foco, &t().edtSexo);
    EXPECT_FALSE(t().pnlEdtSexo.habilitado);
    EXPECT_TRUE(t().btnConfirma.habilitado);
    EXPECT_EQ(t().pnlAtalhoConfirma.cor, Cor::DestaqueAtalho);
}

// In disqualification mode 2 the same Enter takes the sex-judging path and still ends as
// Enter-in-field.
TEST_F(FluxoTeste, EnterDentroDoSexoJulgaOSexoNoModo2)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    e().Parametros.modoDesclassificacaoRastreab = Valor(2);
    e().DefinirFoco(t().edtSexo);
    pressionar(&t().edtSexo, Tecla::Enter);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::EnterNoCampo);
}

// Starting from M, two F5 presses give F and then M, each time writing the record and the field
// and focusing edtSexo.
TEST_F(FluxoTeste, F5DuasVezesAlternaOSexo)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    e().RegistroAbate.sexo.value = Valor(QStringLiteral("M"));
    for (const char *esperado : {"F", "M"}) {
        e().operacaoTela.atalhoAcionado = Atalho::F5;
        e().ExecutarAtalho();
        EXPECT_EQ(e().RegistroAbate.sexo.value.comoTexto(), QString::fromLatin1(esperado));
        EXPECT_EQ(t().edtSexo.texto(), QString::fromLatin1(esperado));
        EXPECT_EQ(t().foco, &t().edtSexo);
    }
}

// Age 987 is not registered, so F9 redirects to F6 and shows the technical message in size 15.
TEST_F(FluxoTeste, F9ComIdadeNaoCadastrada)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    t().edtIdade.setTexto(QStringLiteral("987"));
    e().operacaoTela.atalhoAcionado = Atalho::F9;
    e().ExecutarAtalho();
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F6);
    EXPECT_EQ(t().lblMensagemTecnica.caption, QStringLiteral("IDADE informada não cadastrada!!"));
    EXPECT_EQ(t().lblMensagemTecnica.tamanhoFonte, 15);
}

// Typed letters on an open breed list move the list to the first description starting with the
// text typed so far, case-insensitive.
TEST_F(FluxoTeste, PesquisaIncrementalDaRaca)
{
    e().AbrirListasInicio();
    // A breed whose description starts with two plain letters.
    QString prefixo;
    // Takes the first two letters of the first description that starts with two A to Z letters
    // once upper-cased.
    for (int i = 0; i < e().CDS_Raca.quantidade() && prefixo.isEmpty(); ++i) {
        const QString d = e().CDS_Raca.valor(i, QStringLiteral("DESCRICAO")).comoTexto().toUpper();
        if (d.size() >= 2 && d[0] >= QLatin1Char('A') && d[0] <= QLatin1Char('Z') && d[1] >= QLatin1Char('A')
            && d[1] <= QLatin1Char('Z'))
            prefixo = d.left(2);
    }
    ASSERT_FALSE(prefixo.isEmpty());
    int esperada = -1;
    // The expected row is the first match from the top of the list.
    for (int i = 0; i < e().CDS_Raca.quantidade() && esperada < 0; ++i)
        if (e().CDS_Raca.valor(i, QStringLiteral("DESCRICAO")).comoTexto().startsWith(prefixo, Qt::CaseInsensitive))
            esperada = i;

    e().DefinirFoco(t().dblkRaca);
    t().dblkRaca.abrirLista();
    // The cursor starts on the last row, so reaching the expected row shows that the search runs
    // from the top and not onward from the cursor.
    e().CDS_Raca.irPara(e().CDS_Raca.quantidade() - 1);
    for (QChar ch : prefixo)
        pressionar(&t().dblkRaca, ch.unicode());
    EXPECT_EQ(e().pesquisaRaca, prefixo);
    EXPECT_EQ(e().CDS_Raca.linhaAtual(), esperada);
    EXPECT_EQ(t().dblkRaca.linhaDestacada, esperada);

    // A search that finds nothing leaves the list where it was.
    pressionar(&t().dblkRaca, 'Q');
    pressionar(&t().dblkRaca, 'Q');
    EXPECT_EQ(e().CDS_Raca.linhaAtual(), esperada);
    // An arrow empties the search text; closing the list too.
    pressionar(&t().dblkRaca, Tecla::Abaixo);
    EXPECT_TRUE(e().pesquisaRaca.isEmpty());
    pressionar(&t().dblkRaca, 'X');
    e().ListaFechada(t().dblkRaca);
    EXPECT_TRUE(e().pesquisaRaca.isEmpty());
    EXPECT_TRUE(dialogos.erros.isEmpty());
}

// A digit typed in the ear-tag field marks the tag as typed by hand, and a change of the text
// drops the earlier reader flag.
TEST_F(FluxoTeste, BrincoDigitadoMarcaManualETrocaDesmarcaLeitura)
{
    comLote();
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().ExecutarAtalho();
    ASSERT_EQ(t().foco, &t().edtBrinco);
    e().operacaoTela.leuBrinco = true;
    pressionar(&t().edtBrinco, '5');
    EXPECT_EQ(e().operacaoTela.brincoManual, 1);
    e().TextoDigitado(t().edtBrinco, QStringLiteral("5"));
    EXPECT_FALSE(e().operacaoTela.leuBrinco);
}

// ---- Message timer, failures and re-entrance ------------------------------------------------

TEST_F(FluxoTeste, TimerLimpaMensagem)
{
    // At point 2 with an RFID error and the reader state painted red, so that the timer can be
    // seen undoing each part.
    comLote();
    e().Parametros.pontoLeituraCracha = Valor(2);
    e().operacaoTela.leuBrinco = true;
    e().operacaoTela.erroLeituraRFID = true;
    t().TimerLimpaMensagem.habilitado = true;
    t().lblMensagem.caption = QStringLiteral("O Identificador RFID já foi lido neste lote!");
    t().lblMensagemTecnica.caption = QStringLiteral("x");
    t().edtIdentificadorRFID.setTexto(QStringLiteral("982000000000001"));
    t().pnlEdtIdentificadorRFID.cor = Cor::Vermelho;
    t().edtIdentificadorRFID.corFonte = Cor::Branco;
    // Firing the timer clears both messages and the RFID error, disables the timer, empties the
    // RFID field, restores its colours, and recomputes Confirma, which is enabled as in the
    // ponto2SemCracha rule.
    e().TimerDisparado(t().TimerLimpaMensagem);
    EXPECT_TRUE(t().lblMensagem.caption.isEmpty());
    EXPECT_TRUE(t().lblMensagemTecnica.caption.isEmpty());
    EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
    EXPECT_FALSE(t().TimerLimpaMensagem.habilitado);
    EXPECT_TRUE(t().edtIdentificadorRFID.texto().isEmpty());
    EXPECT_EQ(t().pnlEdtIdentificadorRFID.cor, Cor::FaceBotao);
    EXPECT_EQ(t().edtIdentificadorRFID.corFonte, Cor::Azul);
    EXPECT_TRUE(t().btnConfirma.habilitado);
}

TEST_F(FluxoTeste, ErroDeBancoNoAtalhoChegaAoDisplayEAEstacaoContinua)
{
    comLote();
    e().operacaoTela.leuBrinco = true;
    // A closed connection makes F1's database load fail inside the dispatch.
    conexao().fechar();
    // ExecutarTratado turns the failure into exactly one error dialog.
    e().ExecutarTratado([&] { pressionar(nullptr, Atalho::F1); });
    ASSERT_EQ(dialogos.erros.size(), 1);
    EXPECT_FALSE(dialogos.erros[0].isEmpty());

    // After reconnecting, the station keeps working: F2 focuses the ear tag, and F1 pressed from
    // that field moves to the typing field, with no new error.
    conexao().abrir(banco->parametros());
    e().ExecutarTratado([&] { pressionar(nullptr, Atalho::F2); });
    EXPECT_EQ(dialogos.erros.size(), 1);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    EXPECT_EQ(t().foco, &t().edtBrinco);
    e().ExecutarTratado([&] { pressionar(&t().edtBrinco, Atalho::F1); });
    EXPECT_EQ(dialogos.erros.size(), 1);
    EXPECT_EQ(t().foco, &t().DBLkTipificacao);
}

TEST_F(FluxoTeste, DespachoReentradoDeDentroDoEpilogo)
{
    comLote();
    int chamadas = 0;
    // Hook called while the dispatch processes pending messages; only the first call dispatches a
    // nested F2.
    e().processarMensagens = [&] {
        // A queued F2 arrives while the F7 dispatch is painting.
        if (++chamadas == 1) {
            e().operacaoTela.atalhoAcionado = Atalho::F2;
            e().ExecutarAtalho();
        }
    };
    e().operacaoTela.atalhoAcionado = Atalho::F7;
    e().ExecutarAtalho();
    // The hook keeps being called after the nested dispatch, and the final state is the one F2
    // leaves, not the one from F7.
    EXPECT_GE(chamadas, 3);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    EXPECT_EQ(t().foco, &t().edtBrinco);
    EXPECT_TRUE(t().pnlEdtBrinco.habilitado);
    EXPECT_EQ(destacados(), std::set<QString>{F2});
}

// ---- Lot steps of the dispatcher (they call the attribute rules) ---------------------------

TEST_F(FluxoTeste, ConfirmadoComLoteEncerradoEAguardando)
{
    // Builds the three test lots with the first argument 1, then registers sequences 11 to 14 on
    // Lote2, leaving 4 of its 5 heads slaughtered.
    criarTresLotes(1);
    for (int seq = 11; seq <= 14; ++seq)
        registrar(Lote2, seq);
    comLote();
    e().RegistroAbate.idLoteAbate = Valor(Lote2);
    // Sequence type "E" is the one under which the next sequence is proposed as the last one plus
    // 1, here 14 + 1 = 15.
    e().Parametros.tipo_sequencia_abate = Valor(QStringLiteral("E"));

    e().operacaoTela.atalhoAcionado = Atalho::Confirmado;
    e().ExecutarAtalho();
    // The lot is still open, so the step waits for the ear tag with a white message, shows "4 - 5"
    // and redirects to F2.
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Aguardando Leitura do BRINCO!"));
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Branco);
    EXPECT_EQ(t().lblDescricaoQtd.caption, QStringLiteral("4 - 5"));
    EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), 15);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    EXPECT_TRUE(t().pnlAguardandoBrinco.visivel);

    // Registering 15 fills the lot: "5 - 5", a red LOTE ENCERRADO! and Confirma disabled.
    registrar(Lote2, 15);
    e().operacaoTela.atalhoAcionado = Atalho::Confirmado;
    e().ExecutarAtalho();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("LOTE ENCERRADO!"));
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
    EXPECT_EQ(t().lblDescricaoQtd.caption, QStringLiteral("5 - 5"));
    EXPECT_FALSE(t().btnConfirma.habilitado);
}

TEST_F(FluxoTeste, ConfirmadoComSBMantemOsCamposCarregados)
{
    criarTresLotes(1);
    comLote();
    // The last animal's code "SB" is one of the codes listed here, and with it the confirmed step
    // keeps badge, sex, breed and disqualification loaded, resetting only the ear tag to "?".
    e().SiglaRastreabilidade = {QStringLiteral("NR"), QStringLiteral("SB-EX"), QStringLiteral("SB")};
    e().vDIAOld = QStringLiteral("SB");
    t().edtCracha.setTexto(QStringLiteral("4411"));
    t().edtSexo.setTexto(QStringLiteral("F"));
    t().dblkRaca.chave = Valor(2);
    t().dblkDesclassificacao.adicionar(QStringLiteral("ABS"), true);
    e().operacaoTela.atalhoAcionado = Atalho::Confirmado;
    e().ExecutarAtalho();
    EXPECT_EQ(t().edtCracha.texto(), QStringLiteral("4411"));
    EXPECT_EQ(t().edtSexo.texto(), QStringLiteral("F"));
    EXPECT_EQ(t().dblkRaca.chave.comoInteiro(), 2);
    EXPECT_EQ(t().edtBrinco.texto(), QStringLiteral("?"));
}

struct CasoF3 {
    const char *nome;
    // Non-zero follows the slaughter schedule's sequence instead of the search.
    int escala; // UTILIZA_SEQ_ESCALA_ABATE
    const char *tipoLeitor;
    int atalhoFinal;
    const char *mensagem;
};

class F3Teste : public FluxoTeste, public ::testing::WithParamInterface<CasoF3> {};

// The dialog picks index 1 (Lote2), which has one registered head with sequence 11, so the labels
// show "1 - 5" and the proposed sequence is 12; a chosen lot also drops any stamp reception.
TEST_P(F3Teste, EscolheOLoteEPropoeASequencia)
{
    const CasoF3 &c = GetParam();
    criarTresLotes(1);
    registrar(Lote2, 11);
    e().Parametros.utilizaSeqLoteAutomatica = Valor(c.escala);
    e().Parametros.tipo_leitor = Valor(QString::fromLatin1(c.tipoLeitor));
    dialogos.escolhasLote = {1};
    e().operacaoTela.atalhoAcionado = Atalho::F3;
    e().ExecutarAtalho();
    EXPECT_EQ(e().RegistroAbate.idLoteAbate.comoInteiro(), Lote2);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, c.atalhoFinal);
    EXPECT_EQ(t().lblMensagem.caption, QString::fromUtf8(c.mensagem));
    EXPECT_EQ(t().lblDescricaoLote.caption, QStringLiteral("502"));
    EXPECT_EQ(t().lblTopoLote.caption, QStringLiteral("Lote (Seq. 2)"));
    EXPECT_EQ(t().lblDescricaoQtd.caption, QStringLiteral("1 - 5"));
    EXPECT_TRUE(e().RegistroAbate.id_recebimento_gado.isNull());
    // Reader type "L" focuses the ear-tag field instead of proposing a sequence and showing the
    // waiting panel.
    if (QString::fromLatin1(c.tipoLeitor) != QLatin1String("L")) {
        EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), 12);
        EXPECT_TRUE(t().pnlAguardandoBrinco.visivel);
    } else {
        EXPECT_EQ(t().foco, &t().edtBrinco);
    }
}

// In every mode F3 ends by redirecting to F2 (113); only the schedule mode also shows a message.
INSTANTIATE_TEST_SUITE_P(
    Modos, F3Teste,
    ::testing::Values(CasoF3{"pesquisa", 0, "S", 113, ""},
                      CasoF3{"pesquisaLeitorL", 0, "L", 113, ""},
                      CasoF3{"escala", 1, "S", 113, "Está parametrizado para seguir a sequência da ESCALA DE ABATE."}),
    [](const auto &i) { return std::string(i.param.nome); });

} // namespace
