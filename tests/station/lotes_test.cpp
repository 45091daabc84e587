// Slaughter lots and sequence numbering on a demo database with lots of our own.
#include "lotes_apoio.h"

using namespace rastro;
using namespace rastro::teste;

namespace {

// Lot ids of criarTresLotes for company 1.
constexpr int Lote1 = 7000101, Lote2 = 7000102, Lote3 = 7000103;

// A plain alias of the fixture for the non-parameterized tests.
class LotesTeste : public EstacaoTeste {};

// ---- The slaughter schedule: the lot whose block holds the next sequence --------------------

struct CasoEscala {
    const char *nome;
    int maiorSequencia;       // highest sequence of company 1 on the date (0: none)
    int sequenciaOutraEmpresa; // a registration of company 2 (0: none)
    const char *tipoSequencia;
    int loteEsperado; // 0: no lot
    int proximaSequencia;
};

// With criarTresLotes the blocks are 1-10, 11-15 and 16-35. The proposed sequence is the highest
// counted registration plus one, and the chosen lot is the one whose block holds it. E.g. 15 gives
// 16, in lot 3; 35 gives 36, past every block, so no lot is chosen.
class EscalaTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoEscala> {};

TEST_P(EscalaTeste, SelecionaOLoteDoBlocoEPropoeASequencia)
{
    const CasoEscala &c = GetParam();
    criarTresLotes(1);
    // Company 2's lot is also first in its own day order, so it only changes which registrations
    // count.
    criarLote({7000201, 1, 4, 0, 0, 2}); // company 2's own lot on the date
    // Every registration of this test goes on Lote2. That is why the slaughtered count expected
    // below is 1 only when Lote2 is the chosen lot.
    if (c.maiorSequencia > 0)
        registrar(Lote2, c.maiorSequencia);
    if (c.sequenciaOutraEmpresa > 0)
        registrar(7000201, c.sequenciaOutraEmpresa, 2);
    e().Parametros.tipo_sequencia_abate = Valor(QString::fromLatin1(c.tipoSequencia));

    e().SelecionarLoteAutomatico();
    e().CalcularSequenciaAbate();

    const TRegistroAbate &r = e().RegistroAbate;
    if (c.loteEsperado == 0) {
        EXPECT_TRUE(r.idLoteAbate.isNull());
        EXPECT_FALSE(e().operacaoTela.selecionouLoteAbate);
        EXPECT_TRUE(r.quantidadeCbLote.isNull());
    } else {
        EXPECT_EQ(r.idLoteAbate.comoInteiro(), c.loteEsperado);
        EXPECT_TRUE(e().operacaoTela.selecionouLoteAbate);
        const int cabecas[] = {10, 5, 20};
        // The lot id minus Lote1 indexes the head counts and gives the day position: Lote2 gives 5
        // heads and sequence 2.
        EXPECT_EQ(r.quantidadeCbLote.comoInteiro(), cabecas[c.loteEsperado - Lote1]);
        EXPECT_EQ(r.sequenciaLote.comoInteiro(), c.loteEsperado - Lote1 + 1);
        EXPECT_EQ(r.quantidadeCbAbatidaLote.comoInteiro(),
                  (c.maiorSequencia > 0 && c.loteEsperado == Lote2) ? 1 : 0);
    }
    EXPECT_EQ(r.sequenciaAbate.comoInteiro(), c.proximaSequencia);
    EXPECT_EQ(e().tela.lblDescricaoSeqAbate.caption, QString::number(c.proximaSequencia));
}

// Company 2's registration at 30 is ignored under "E", where 12 gives 13 in lot 2. Under "T" it
// counts, so 30 gives 31, inside lot 3's 16-35 block.
INSTANTIATE_TEST_SUITE_P(
    Blocos, EscalaTeste,
    ::testing::Values(CasoEscala{"semRegistro", 0, 0, "E", Lote1, 1},
                      CasoEscala{"ultimoDoPrimeiro", 10, 0, "E", Lote2, 11},
                      CasoEscala{"meioDoSegundo", 12, 0, "E", Lote2, 13},
                      CasoEscala{"fimDoSegundo", 15, 0, "E", Lote3, 16},
                      CasoEscala{"alemDoUltimo", 35, 0, "E", 0, 36},
                      CasoEscala{"outraEmpresaNaoContaPorEmpresa", 12, 30, "E", Lote2, 13},
                      CasoEscala{"todasAsEmpresasContam", 12, 30, "T", Lote3, 31}),
    [](const auto &i) { return std::string(i.param.nome); });

TEST_F(LotesTeste, EscalaCopiaMachosFemeasEDestino)
{
    criarDestino(990001, QStringLiteral("TSA"));
    // A single lot with 3 males, 7 females and destination 990001. Since criarLote shares ids, the
    // expected purchase order is 7000301 too.
    criarLote({7000301, 1, 3, 7, 990001});
    e().SelecionarLoteAutomatico();
    const TRegistroAbate &r = e().RegistroAbate;
    EXPECT_EQ(r.qtdeMachoRecebimento.comoInteiro(), 3);
    EXPECT_EQ(r.qtdeFemeaRecebimento.comoInteiro(), 7);
    EXPECT_EQ(r.quantidadeCbLote.comoInteiro(), 10);
    EXPECT_EQ(r.destino.siglaDestinoAbate.comoTexto(), QStringLiteral("TSA"));
    EXPECT_EQ(r.destino.siglaDestinoRebaixada.comoTexto(), QStringLiteral("TSA"));
    // 30 is the maximum month criarDestino writes.
    EXPECT_EQ(r.destino.mesMaximoCronologia.comoInteiro(), 30);
    EXPECT_EQ(r.idOrdemCompraGado.comoInteiro(), 7000301);
}

TEST_F(LotesTeste, EscalaSemLoteAnulaOLoteAnterior)
{
    criarTresLotes(1);
    e().SelecionarLoteAutomatico();
    ASSERT_EQ(e().RegistroAbate.idLoteAbate.comoInteiro(), Lote1);
    // A day with no lots: selecting again must clear the previous lot's fields rather than keep
    // Lote1.
    e().tela.edtDataAbate.data = dataLotes().addDays(1);
    e().SelecionarLoteAutomatico();
    EXPECT_TRUE(e().RegistroAbate.idLoteAbate.isNull());
    EXPECT_TRUE(e().RegistroAbate.quantidadeCbLote.isNull());
    EXPECT_TRUE(e().RegistroAbate.destino.siglaDestinoRebaixada.isNull());
    EXPECT_FALSE(e().operacaoTela.selecionouLoteAbate);
}

// ---- Numbering within the lot's block and the day's numbering -----------------------------

struct PassoSequencia {
    const char *descricao;
    int registrarLote; // 0: nothing registered in this step
    int registrarSequencia;
    int lote;          // lot whose sequence is computed
    int esperada;
};

TEST_F(LotesTeste, NumeracaoPorBlocoDoLote)
{
    criarTresLotes(1);
    criarLote({7000201, 1, 8, 0, 0, 2}); // another company's lot on the date does not move the blocks
    // With the per-lot lookup on and type "E", each lot numbers from its own highest registration,
    // or from the start of its block when it has none.
    e().Parametros.buscaSequenciaRastreabilidade = Valor(1);
    e().Parametros.tipo_sequencia_abate = Valor(QStringLiteral("E"));
    // Steps run in order against one database, so each sees the registrations of the earlier ones.
    // Lot 2 starts at 11, then proposes 12 once 11 is stored. Lot 3's 30 leaves lot 2 at 12 and
    // makes lot 3 propose 31, and lot 1 with nothing stays at 1.
    const std::vector<PassoSequencia> passos{
        {"segundo lote sem registro começa no bloco", 0, 0, Lote2, 11},
        {"depois de registrar 11", Lote2, 11, Lote2, 12},
        {"outro lote com sequência maior não interfere", Lote3, 30, Lote2, 12},
        {"o terceiro segue o seu maior", 0, 0, Lote3, 31},
        {"o primeiro sem registro", 0, 0, Lote1, 1},
    };
    for (const PassoSequencia &p : passos) {
        SCOPED_TRACE(p.descricao);
        if (p.registrarLote)
            registrar(p.registrarLote, p.registrarSequencia);
        // The sequence is computed for whatever lot is set here; no selection is needed.
        e().RegistroAbate.idLoteAbate = Valor(p.lote);
        e().CalcularSequenciaAbate();
        EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), p.esperada);
    }
}

struct CasoNumeracaoDia {
    const char *nome;
    QVariant buscaPorLote; // BUSCAR_SEQ_RASTREABILIDADE
    const char *tipo;      // TIPO_SEQUENCIA_ABATE
    bool comRegistros;
    int esperada;
};

class NumeracaoDiaTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoNumeracaoDia> {};

TEST_P(NumeracaoDiaTeste, ContaAsEmpresasConformeOTipo)
{
    const CasoNumeracaoDia &c = GetParam();
    criarTresLotes(1);
    criarLote({7000201, 1, 30, 0, 0, 2});
    // Company 1's highest is 7 and company 2's is 20, and the 40 on the previous day must not
    // count; so "E" proposes 8 and "T" proposes 21.
    if (c.comRegistros) {
        registrar(Lote1, 7);
        registrar(7000201, 20, 2);
        registrar(Lote1, 40, 1, dataLotes().addDays(-1)); // another date never counts
    }
    // A null QVariant leaves the parameter empty; the buscaNulaPorEmpresa case expects the same 8
    // as 0.
    e().Parametros.buscaSequenciaRastreabilidade = c.buscaPorLote.isNull() ? Valor() : Valor(c.buscaPorLote.toInt());
    e().Parametros.tipo_sequencia_abate = Valor(QString::fromLatin1(c.tipo));
    e().RegistroAbate.idLoteAbate = Valor(Lote1);
    e().CalcularSequenciaAbate();
    EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), c.esperada);
}

// buscaPorLoteSemTipoE shows that with the per-lot lookup on, type "T" still gives the day's 21
// across companies. With no registrations both types start at 1.
INSTANTIATE_TEST_SUITE_P(
    Dia, NumeracaoDiaTeste,
    ::testing::Values(CasoNumeracaoDia{"porEmpresa", 0, "E", true, 8},
                      CasoNumeracaoDia{"todasAsEmpresas", 0, "T", true, 21},
                      CasoNumeracaoDia{"buscaPorLoteSemTipoE", 1, "T", true, 21},
                      CasoNumeracaoDia{"buscaNulaPorEmpresa", QVariant(), "E", true, 8},
                      CasoNumeracaoDia{"dataSemRegistros", 0, "E", false, 1},
                      CasoNumeracaoDia{"dataSemRegistrosTodas", 0, "T", false, 1}),
    [](const auto &i) { return std::string(i.param.nome); });

struct CasoPais {
    const char *nome;
    const char *pais; // nullptr: NULL
    const char *brincoEsperado;
};

class PaisTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoPais> {};

TEST_P(PaisTeste, SequenciaViraBrincoSoNo5860)
{
    const CasoPais &c = GetParam();
    criarTresLotes(1);
    // Lot 3 already holds 36, so 37 is proposed in every case.
    registrar(Lote3, 36);
    // The update has no WHERE clause, so it sets the country code on every CONFIG_ORBIS row, or
    // NULL in the nulo case.
    if (c.pais)
        executar(QStringLiteral("UPDATE ORBIS.CONFIG_ORBIS SET CODIGO_PAIS_EMPRESA = :P"),
                 {{QStringLiteral("P"), Valor(QString::fromLatin1(c.pais))}});
    else
        executar(QStringLiteral("UPDATE ORBIS.CONFIG_ORBIS SET CODIGO_PAIS_EMPRESA = NULL"));
    // An ear tag already read. Only the 5860 case expects it replaced by the sequence as text; the
    // others expect it untouched.
    e().RegistroAbate.numeroBrinco = Valor(QStringLiteral("105500000000001"));
    e().RegistroAbate.idLoteAbate = Valor(Lote3);
    e().CalcularSequenciaAbate();
    EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), 37);
    EXPECT_TRUE(e().RegistroAbate.numeroBrinco.isTexto());
    EXPECT_EQ(e().RegistroAbate.numeroBrinco.comoTexto(), QString::fromLatin1(c.brincoEsperado));
}

INSTANTIATE_TEST_SUITE_P(Pais, PaisTeste,
                         ::testing::Values(CasoPais{"paraguai", "5860", "37"},
                                           CasoPais{"brasil", "1058", "105500000000001"},
                                           CasoPais{"nulo", nullptr, "105500000000001"}),
                         [](const auto &i) { return std::string(i.param.nome); });

// ---- The lot's pseudo-tags ------------------------------------------------------------------

TEST_F(LotesTeste, SiglasDoDestinoPreservandoAsQueFaltam)
{
    // Destination A has all three identifications and B lacks SB-EX; lot 7000403 below has no
    // destination at all.
    criarDestino(990001, QStringLiteral("TSA"),
                 {{QStringLiteral("NR"), QStringLiteral("NR-A")},
                  {QStringLiteral("SB"), QStringLiteral("SB-A")},
                  {QStringLiteral("SB-EX"), QStringLiteral("SBEX-A")}});
    criarDestino(990002, QStringLiteral("TSB"),
                 {{QStringLiteral("NR"), QStringLiteral("NR-B")}, {QStringLiteral("SB"), QStringLiteral("SB-B")}});
    criarLote({7000401, 1, 5, 0, 990001});
    criarLote({7000402, 2, 5, 0, 990002});
    criarLote({7000403, 3, 5, 0, 0});

    struct Passo {
        int lote;
        const char *nr, *sb, *sbEx;
    };
    // Order matters: lot 7000402 is loaded after 7000401, so its missing SB-EX keeps A's value. A
    // lot with no rows at all falls back to the acronyms themselves.
    const Passo passos[] = {
        {7000401, "NR-A", "SB-A", "SBEX-A"},
        {7000402, "NR-B", "SB-B", "SBEX-A"}, // no SB-EX row: the previous lot's stays
        {7000403, "NR", "SB", "SB-EX"},      // no row at all: the defaults
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.lote);
        e().CarregarSiglasRastreabilidade(p.lote);
        EXPECT_EQ(e().SiglaRastreabilidade.NR, QString::fromLatin1(p.nr));
        EXPECT_EQ(e().SiglaRastreabilidade.SB, QString::fromLatin1(p.sb));
        EXPECT_EQ(e().SiglaRastreabilidade.SB_EX, QString::fromLatin1(p.sbEx));
    }
}

// ---- What is cleared between animals -------------------------------------------------------

struct CasoLimpeza {
    const char *nome;
    const char *brincoAnterior;
    QVariant limpaBrinco; // LIMPA_BRINCO_PRIMEIRO_PONTO
    bool mantem;          // the ear tag and the attributes stay
};

// The ear tag and attributes are kept when the previous identification is one of the pseudo-tag
// acronyms and limpa_brinco_primeiro_ponto is 0 or empty. A real tag, an empty one, or the
// parameter at 1 clears them.
class LimpezaTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoLimpeza> {};

TEST_P(LimpezaTeste, LimparAnimal)
{
    const CasoLimpeza &c = GetParam();
    TF_PontoControleRastreabilidade1 &s = e();
    // The pseudo-tag acronyms that vDIAOld is matched against in the cases below.
    s.SiglaRastreabilidade = {QStringLiteral("NR"), QStringLiteral("SB-EX"), QStringLiteral("SB")};
    s.vDIAOld = QString::fromLatin1(c.brincoAnterior);
    s.Parametros.limpa_brinco_primeiro_ponto = c.limpaBrinco.isNull() ? Valor() : Valor(c.limpaBrinco.toInt());

    TRegistroAbate &r = s.RegistroAbate;
    // Every field below is given a non-empty value, so each assertion shows whether LimparAnimal
    // cleared or kept it.
    r.idRegistroAbate = Valor(11);
    r.resultadoClassificacao = Valor(QStringLiteral("EX"));
    r.idLinhaAbate = Valor(2);
    r.numeroBrinco = Valor(QStringLiteral("SB"));
    r.sexo.value = Valor(QStringLiteral("M"));
    r.idade.codigoFaixa = Valor(3);
    r.raca.idRaca = Valor(4);
    r.DIA.idDIA = Valor(99);
    r.DIA.sexo.value = Valor(QStringLiteral("M"));
    r.anomalias.sexo.desclassificado = true;
    r.anomalias.cronologia.desclassificado = true;
    r.anomalias.desclassificadoPreAbate = true;
    r.anomalias.desclassificadoCanaleta = true;
    s.operacaoTela.leuBrinco = true;
    s.tela.edtCracha.setTexto(QStringLiteral("123"));
    s.tela.edtSexo.setTexto(QStringLiteral("M"));
    s.tela.edtIdade.setTexto(QStringLiteral("3"));
    s.tela.dblkRaca.chave = Valor(4);
    s.tela.lblDescricaoIdadeMeses.caption = QStringLiteral("24");
    s.tela.dblkDesclassificacao.adicionar(QStringLiteral("ABS"), true);

    s.LimparAnimal();

    // Always.
    EXPECT_TRUE(r.idRegistroAbate.isNull());
    EXPECT_TRUE(r.resultadoClassificacao.isNull());
    EXPECT_TRUE(r.idLinhaAbate.isNull());
    EXPECT_TRUE(r.DIA.idDIA.isNull());
    EXPECT_FALSE(r.anomalias.sexo.desclassificado);
    EXPECT_FALSE(r.anomalias.cronologia.desclassificado);
    EXPECT_FALSE(r.anomalias.desclassificadoPreAbate);
    EXPECT_FALSE(r.anomalias.desclassificadoCanaleta);
    EXPECT_FALSE(s.operacaoTela.leuBrinco);
    EXPECT_TRUE(s.tela.dblkDesclassificacao.itens.empty());

    // Kept after a pseudo-tag, unless the station clears every animal.
    if (c.mantem) {
        EXPECT_EQ(r.numeroBrinco.comoTexto(), QStringLiteral("SB"));
        EXPECT_EQ(r.sexo.value.comoTexto(), QStringLiteral("M"));
        EXPECT_EQ(r.idade.codigoFaixa.comoInteiro(), 3);
        EXPECT_EQ(r.raca.idRaca.comoInteiro(), 4);
        EXPECT_EQ(s.tela.edtCracha.texto(), QStringLiteral("123"));
        EXPECT_EQ(s.tela.edtSexo.texto(), QStringLiteral("M"));
        EXPECT_EQ(s.tela.dblkRaca.chave.comoInteiro(), 4);
        EXPECT_EQ(s.tela.lblDescricaoIdadeMeses.caption, QStringLiteral("24"));
    } else {
        EXPECT_TRUE(r.numeroBrinco.isNull());
        EXPECT_TRUE(r.sexo.value.isNull());
        EXPECT_TRUE(r.idade.codigoFaixa.isNull());
        EXPECT_TRUE(r.raca.idRaca.isNull());
        // DIA.idDIA is cleared in every case, but the DIA's sex is checked only where the animal
        // is cleared.
        EXPECT_TRUE(r.DIA.sexo.value.isNull());
        // A cleared badge field shows "?" rather than staying empty.
        EXPECT_EQ(s.tela.edtCracha.texto(), QStringLiteral("?"));
        EXPECT_TRUE(s.tela.edtSexo.texto().isEmpty());
        EXPECT_TRUE(s.tela.edtIdade.texto().isEmpty());
        EXPECT_TRUE(s.tela.dblkRaca.chave.isNull());
        EXPECT_TRUE(s.tela.lblDescricaoIdadeMeses.caption.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pseudo, LimpezaTeste,
    ::testing::Values(CasoLimpeza{"brincoReal", "10550000000001", 0, false},
                      CasoLimpeza{"semAnimalAnterior", "", 0, false},
                      CasoLimpeza{"depoisDeSB", "SB", 0, true},
                      CasoLimpeza{"depoisDeNR", "NR", QVariant(), true},
                      CasoLimpeza{"depoisDeSBEX", "SB-EX", 0, true},
                      CasoLimpeza{"depoisDeSBComLimpeza", "SB", 1, false}),
    [](const auto &i) { return std::string(i.param.nome); });

TEST_F(LotesTeste, LimparRFID)
{
    e().RegistroAbate.tagRFID = Valor(QStringLiteral("982000123456789"));
    e().operacaoTela.erroLeituraRFID = true;
    e().tela.edtIdentificadorRFID.setTexto(QStringLiteral("982000123456789"));
    // Clearing resets the tag, shows "?" in the field and drops the read-error flag.
    e().LimparRFID();
    EXPECT_TRUE(e().RegistroAbate.tagRFID.isNull());
    EXPECT_EQ(e().tela.edtIdentificadorRFID.texto(), QStringLiteral("?"));
    EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
}

// ---- The lot picker -------------------------------------------------------------------------

struct CasoPicker {
    const char *nome;
    bool okHabilitado;
    bool sairHabilitado;
    int tecla; // 0: a double click on row 1
    TF_PontoControlePesquisaLote::TResultado esperado;
    bool engolida;
};

// Enter and F12 resolve Ok, and Escape and F11 resolve Cancelado, each only while its button is
// enabled. A handled key is set to 0 (swallowed). A disabled button or any other key leaves the
// picker Aberto and the key unchanged.
class PickerTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoPicker> {};

TEST_P(PickerTeste, TeclasEDuploClique)
{
    const CasoPicker &c = GetParam();
    criarTresLotes(1);
    TF_PontoControlePesquisaLote picker(conexao());
    // The company is passed as text; the date selects the three lots of criarTresLotes.
    picker.AbrirPesquisa(QStringLiteral("1"), dataLotes());
    ASSERT_EQ(picker.Q_PesquisaLote.quantidade(), 3);
    picker.B_OkHabilitado = c.okHabilitado;
    picker.B_SairHabilitado = c.sairHabilitado;
    if (c.tecla == 0) {
        // A double click on row 1 makes it the current row and resolves Ok, as the button does.
        picker.gridLotesDblClick(1);
        EXPECT_EQ(picker.Q_PesquisaLote.linhaAtual(), 1);
    } else {
        int key = c.tecla;
        // The handler may change key; 0 afterwards means it was swallowed.
        picker.FormKeyDown(key);
        EXPECT_EQ(key == 0, c.engolida);
    }
    EXPECT_EQ(picker.resultado, c.esperado);
    EXPECT_EQ(picker.caption, QStringLiteral("Pesquisa Lote"));
    EXPECT_EQ(picker.captionB_Ok, QStringLiteral("<F12> &Ok"));
    EXPECT_EQ(picker.captionB_Sair, QStringLiteral("<F11> &Cancela"));
}

using R = TF_PontoControlePesquisaLote::TResultado;
INSTANTIATE_TEST_SUITE_P(
    Teclas, PickerTeste,
    ::testing::Values(CasoPicker{"enterOk", true, true, Tecla::Enter, R::Ok, true},
                      CasoPicker{"enterComOkDesabilitado", false, true, Tecla::Enter, R::Aberto, false},
                      CasoPicker{"escapeCancela", true, true, Tecla::Escape, R::Cancelado, true},
                      CasoPicker{"escapeComSairDesabilitado", true, false, Tecla::Escape, R::Aberto, false},
                      CasoPicker{"f12Ok", true, true, Atalho::F12, R::Ok, true},
                      CasoPicker{"f11Cancela", true, true, Atalho::F11, R::Cancelado, true},
                      CasoPicker{"outraTecla", true, true, 'A', R::Aberto, false},
                      CasoPicker{"duploClique", true, true, 0, R::Ok, true}),
    [](const auto &i) { return std::string(i.param.nome); });

TEST_F(LotesTeste, PesquisaLoteListaOsLotesDoDiaEmOrdem)
{
    criarDestino(990001, QStringLiteral("TSA"));
    // Inserted out of day order, to show that the rows come back sorted by sequence.
    criarLote({7000503, 3, 20, 0, 990001});
    // The positional rastreado = 1 makes this the only lot expected with "RASTR.".
    criarLote({7000501, 1, 6, 4, 0, 1, dataLotes(), 1});
    criarLote({7000502, 2, 5, 0, 990001});
    // Company 2's lot must be left out of company 1's list.
    criarLote({7000599, 1, 9, 0, 0, 2}); // another company
    registrar(7000502, 11);
    // A registration on the previous day must not raise QUANTIDADE_CABECAS_ABATIDAS, which stays 1
    // for lot 7000502.
    registrar(7000502, 12, 1, dataLotes().addDays(-1)); // another date: not counted

    TF_PontoControlePesquisaLote picker(conexao());
    picker.AbrirPesquisa(QStringLiteral("1"), dataLotes());
    Consulta &q = picker.Q_PesquisaLote;
    ASSERT_EQ(q.quantidade(), 3);
    EXPECT_TRUE(picker.B_OkHabilitado);
    // Each grid column's field has to exist in the query result.
    for (const auto &coluna : picker.colunas)
        EXPECT_TRUE(q.possuiCampo(coluna.campo)) << coluna.campo.toStdString();

    struct Linha {
        int lote, seq, cabecas, machos, femeas, abatidas;
        const char *rastreado, *procedencia;
    };
    const Linha esperadas[] = {
        {7000501, 1, 10, 6, 4, 0, "RASTR.", ""},
        {7000502, 2, 5, 5, 0, 1, "", "TSA"},
        {7000503, 3, 20, 20, 0, 0, "", "TSA"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Linha &l = esperadas[i];
        q.irPara(i);
        EXPECT_EQ(q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro(), l.lote);
        EXPECT_EQ(q.campo(QStringLiteral("SEQUENCIA_LOTE")).comoInteiro(), l.seq);
        EXPECT_EQ(q.campo(QStringLiteral("QUANTIDADE_CABECAS")).comoInteiro(), l.cabecas);
        EXPECT_EQ(q.campo(QStringLiteral("QTDE_MACHO")).comoInteiro(), l.machos);
        EXPECT_EQ(q.campo(QStringLiteral("QTDE_FEMEA")).comoInteiro(), l.femeas);
        EXPECT_EQ(q.campo(QStringLiteral("QUANTIDADE_CABECAS_ABATIDAS")).comoInteiro(), l.abatidas);
        EXPECT_EQ(q.campo(QStringLiteral("DESCRICAO_RASTREADO")).comoTexto(), QString::fromLatin1(l.rastreado));
        EXPECT_EQ(q.campo(QStringLiteral("SIGLA_DESTINO_REBAIXADA")).comoTexto(), QString::fromLatin1(l.procedencia));
    }

    // Three days later there are no lots: zero rows and OK disabled.
    TF_PontoControlePesquisaLote vazio(conexao());
    vazio.AbrirPesquisa(QStringLiteral("1"), dataLotes().addDays(3));
    EXPECT_EQ(vazio.Q_PesquisaLote.quantidade(), 0);
    EXPECT_FALSE(vazio.B_OkHabilitado);
}

TEST_F(LotesTeste, PesquisarLoteCopiaALinhaEscolhidaECancelarMantem)
{
    criarDestino(990001, QStringLiteral("TSA"), {{QStringLiteral("SB"), QStringLiteral("SEM BRINCO A")}});
    criarTresLotes(1);
    // Only Lote2 gets a destination, and that destination's only identification is SB.
    executar(QStringLiteral("UPDATE ORBIS_PEC.LOTE_ABATE SET ID_DESTINO_ABATE = 990001 WHERE ID_LOTE_ABATE = :L"),
             {{QStringLiteral("L"), Valor(Lote2)}});
    registrar(Lote2, 11);

    // OK on the second row.
    dialogos.escolhasLote = {1, std::nullopt, 0};
    // Preset values that show what the choice changes: NR has no row for this destination so it
    // stays, and the read-ear-tag flag must be cleared.
    e().SiglaRastreabilidade.NR = QStringLiteral("NR-ANTES");
    e().operacaoTela.leuBrinco = true;
    e().PesquisarLote();
    const TRegistroAbate &r = e().RegistroAbate;
    EXPECT_EQ(dialogos.pesquisasLote, 1);
    EXPECT_EQ(r.idLoteAbate.comoInteiro(), Lote2);
    EXPECT_EQ(r.quantidadeCbLote.comoInteiro(), 5);
    // 1 comes from the registration of 11 on Lote2.
    EXPECT_EQ(r.quantidadeCbAbatidaLote.comoInteiro(), 1);
    EXPECT_EQ(r.sequenciaLote.comoInteiro(), 2);
    EXPECT_EQ(r.destino.siglaDestinoRebaixada.comoTexto(), QStringLiteral("TSA"));
    EXPECT_EQ(e().SiglaRastreabilidade.SB, QStringLiteral("SEM BRINCO A"));
    EXPECT_EQ(e().SiglaRastreabilidade.NR, QStringLiteral("NR-ANTES")); // no NR row for that destination
    EXPECT_TRUE(e().operacaoTela.selecionouLoteAbate);
    EXPECT_FALSE(e().operacaoTela.leuBrinco); // choosing a lot clears the animal

    // Cancel keeps the lot.
    e().PesquisarLote();
    EXPECT_EQ(r.idLoteAbate.comoInteiro(), Lote2);
    EXPECT_TRUE(e().operacaoTela.selecionouLoteAbate);

    // OK on an empty picker chooses nothing.
    e().tela.edtDataAbate.data = dataLotes().addDays(5);
    e().PesquisarLote();
    EXPECT_EQ(r.idLoteAbate.comoInteiro(), Lote2);
}

TEST_F(LotesTeste, PesquisarLoteComLeitorLEntraNoBrinco)
{
    criarTresLotes(1);
    // Reader type "L": after choosing a lot, the station triggers F2 and puts the focus on the
    // enabled ear-tag field.
    e().Parametros.tipo_leitor = Valor(QStringLiteral("L"));
    dialogos.escolhasLote = {0};
    e().PesquisarLote();
    EXPECT_EQ(e().RegistroAbate.idLoteAbate.comoInteiro(), Lote1);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    EXPECT_EQ(e().tela.foco, &e().tela.edtBrinco);
    EXPECT_TRUE(e().tela.pnlEdtBrinco.habilitado);
}

// ---- Generated sequences --------------------------------------------------------------------

TEST_F(LotesTeste, SequenciasGeradasMaisNovasPrimeiro)
{
    criarDestino(990001, QStringLiteral("TSA"));
    // Company 1 registrations on two lots, one with destination TSA, plus one registration of
    // company 2 that must not show.
    criarLote({7000601, 1, 10, 0, 990001});
    criarLote({7000602, 2, 10, 0, 0});
    criarLote({7000699, 1, 10, 0, 990001, 2});
    registrar(7000601, 1, 1, dataLotes(), QStringLiteral("B1"));
    registrar(7000602, 2, 1, dataLotes(), QStringLiteral("B2"));
    registrar(7000699, 1, 2, dataLotes(), QStringLiteral("OUTRA"));
    registrar(7000601, 3, 1, dataLotes(), QStringLiteral("B3"));

    // A hidden panel is not filled: the grid has zero rows.
    e().tela.pnlSequenciaGerada.visivel = false;
    e().AtualizarSequenciasGeradas();
    EXPECT_EQ(e().tela.grdSequenciaGerada.dados.quantidade(), 0);

    e().tela.pnlSequenciaGerada.visivel = true;
    e().AtualizarSequenciasGeradas();
    const TListaDados &d = e().tela.grdSequenciaGerada.dados;
    ASSERT_EQ(d.quantidade(), 3);
    // Rows come newest first, the reverse of the registration order B1, B2, B3. The destination
    // acronym is empty for the lot without one.
    const char *brincos[] = {"B3", "B2", "B1"};
    const int sequencias[] = {3, 2, 1};
    const int lotes[] = {1, 2, 1};
    const char *siglas[] = {"TSA", "", "TSA"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.valor(i, QStringLiteral("NUMERO_BRINCO")).comoTexto(), QString::fromLatin1(brincos[i]));
        EXPECT_EQ(d.valor(i, QStringLiteral("SEQUENCIA_ABATE")).comoInteiro(), sequencias[i]);
        EXPECT_EQ(d.valor(i, QStringLiteral("NUMERO_LOTE")).comoInteiro(), lotes[i]);
        EXPECT_EQ(d.valor(i, QStringLiteral("SIGLA")).comoTexto(), QString::fromLatin1(siglas[i]));
    }
    // Each grid column's field must be present in the data.
    for (const auto &coluna : e().tela.grdSequenciaGerada.colunas)
        EXPECT_TRUE(d.possuiCampo(coluna.campo));
}

TEST_F(LotesTeste, RotulosDoLote)
{
    TRegistroAbate &r = e().RegistroAbate;
    r.sequenciaLote = Valor(2);
    r.numeroLoteAbate = Valor(100502);
    r.quantidadeCbAbatidaLote = Valor(4);
    r.quantidadeCbLote = Valor(5);
    r.destino.siglaDestinoRebaixada = Valor(QStringLiteral("UE"));
    e().MostrarRotulosLote();
    // The lot number, as the picker and the label show it; the schedule's
    // place in the title.
    EXPECT_EQ(e().tela.lblDescricaoLote.caption, QStringLiteral("100502"));
    EXPECT_EQ(e().tela.lblTopoLote.caption, QStringLiteral("Lote (Seq. 2)"));
    // The lot's slaughtered and total heads, shown as "4 - 5".
    EXPECT_EQ(e().tela.lblDescricaoQtd.caption, QStringLiteral("4 - 5"));
    EXPECT_EQ(e().tela.lblDescricaoDestino.caption, QStringLiteral("UE"));
}

} // namespace
