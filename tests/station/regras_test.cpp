// Attribute rules: the destination's motives, sex against the document, the
// GTA and the reception, the age band with the tolerance and the chronology
// limit, the breed and its slaughter line, the species list by age band and
// the lookups of the confirm action.
#include "station/apoio_identificacao.h"

namespace rastro::teste {
namespace {

using Estacao = TF_PontoControleRastreabilidade1;

// The rule helpers build on the identification fixture. Each helper that changes the database
// reloads what the engine reads from it, because the engine judges from its loaded copy.
class RegrasTeste : public EstacaoIdentificacaoTeste {
protected:
    // The document 1000 (F, 20 months, band 2, NELORE) read and accepted.
    void lerDocumento()
    {
        // The read runs under the F2 shortcut. The assertion stops the test when the document was
        // not accepted, since every later check needs the read animal.
        e().operacaoTela.atalhoAcionado = Atalho::F2;
        e().IdentificarBrinco(Dia1000);
        ASSERT_TRUE(e().operacaoTela.leuBrinco);
    }
    // Registrations of the lot with the given sexes.
    void registrarSexos(int machos, int femeas)
    {
        // Ids start at 100 and keep counting across both loops, so males and females never share
        // an id; registrarSexos(2, 1) writes 100 and 101 as 'M' and 102 as 'F'. The sex is passed
        // as an SQL literal, quotes included.
        int id = 100;
        for (int i = 0; i < machos; ++i, ++id)
            registrar(id, QStringLiteral("SEXO"), QStringLiteral("'M'"));
        for (int i = 0; i < femeas; ++i, ++id)
            registrar(id, QStringLiteral("SEXO"), QStringLiteral("'F'"));
    }
    void desclassifica(const char *motivo, int valor)
    {
        // The motive's DESCLASSIFICA flag is changed in the database, and then
        // CarregarRegrasDestino reloads the rules, because the items only change on that reload.
        banco.executar(QStringLiteral("UPDATE ORBIS_PEC.DESTINO_ABATE_MOTIVO SET DESCLASSIFICA = %1 "
                                      "WHERE MOTIVO_DESCLASSIFICACAO = '%2'")
                           .arg(valor)
                           .arg(QString::fromLatin1(motivo)));
        e().CarregarRegrasDestino();
    }
};

// Runs each RegrasTeste test once per engine in `motores`.
class RegrasMotor : public ComMotor<RegrasTeste> {};

// ---- The destination's rules ------------------------------------------------------------------

TEST_P(RegrasMotor, RegrasDoDestino)
{
    // `a` is a reference into the record, so each reload below is seen through it without fetching
    // it again.
    const TAnomalia &a = r().anomalias;
    // The fixture's destination counts every motive.
    EXPECT_TRUE(a.validarPreAbate);
    for (const TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca, &a.cronologia})
        EXPECT_TRUE(i->validar) << i->siglaMotivo.toStdString();
    EXPECT_EQ(a.formaClassificacao, QStringLiteral("DIA"));

    // A motive set to 0 does not count; without the document motive the
    // classification follows the GTA.
    desclassifica("S#D.I.A.", 0);
    // With the S and B motives off, only sexo and DIA stop counting and age still counts; losing
    // the document motive moves the form of classification to GTA.
    desclassifica("B#D.I.A.", 0);
    EXPECT_FALSE(a.sexo.validar);
    EXPECT_FALSE(a.DIA.validar);
    EXPECT_TRUE(a.idade.validar);
    EXPECT_EQ(a.formaClassificacao, QStringLiteral("GTA"));

    // An inactive motive never counts.
    banco.executar(QStringLiteral("UPDATE ORBIS_PEC.MOTIVO_DESCLASSIFICACAO SET ATIVO = 0 WHERE SIGLA = 'R#D.I.A.'"));
    // The motive is made inactive while the destination's flag is left alone, and the breed item
    // still stops counting.
    e().CarregarRegrasDestino();
    EXPECT_FALSE(a.raca.validar);

    // Without a destination: nothing counts and the form stays as it was.
    r().destino.siglaDestinoAbate = Valor();
    e().CarregarRegrasDestino();
    for (const TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca, &a.cronologia})
        EXPECT_FALSE(i->validar) << i->siglaMotivo.toStdString();
    EXPECT_TRUE(a.validarPreAbate);
    EXPECT_EQ(a.formaClassificacao, QStringLiteral("GTA"));
}

TEST_P(RegrasMotor, TotaisDaGta)
{
    // A second GTA on the same reception, whose two items are penned in the
    // lot: each guide counts once.
    banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, ID_RECEBIMENTO_GADO, FAIXA1_M, "
                                  "FAIXA3_F, FAIXA5_M) VALUES (3, '3003', 1, 2, 3, 1)"));
    // The totals add the fixture's guide to the new one. Males are 6 in band 2 plus 2 and 1 on GTA
    // 3, giving 9. Females are 4 plus 3, giving 7.
    e().CarregarTotaisGta();
    const TGta &g = r().Gta;
    EXPECT_EQ(g.qtdMacho, 9);
    EXPECT_EQ(g.qtdFemea, 7);
    EXPECT_EQ(g.faixa1_m.comoInteiro(), 2);
    EXPECT_EQ(g.faixa2_m.comoInteiro(), 6);
    EXPECT_EQ(g.faixa2_f.comoInteiro(), 4);
    EXPECT_EQ(g.faixa3_f.comoInteiro(), 3);
    EXPECT_EQ(g.faixa5_m.comoInteiro(), 1);
    EXPECT_EQ(g.qtdDIAGTA, 2); // the documents 1000 and 1001 are on GTA 1

    // A lot without guides: every count is 0.
    r().idLoteAbate = Valor(99);
    e().CarregarTotaisGta();
    EXPECT_EQ(g.qtdMacho, 0);
    EXPECT_EQ(g.qtdFemea, 0);
    EXPECT_EQ(g.faixa2_m.comoInteiro(), 0);
    // An empty lot gives 0 bands, not null ones, so later comparisons need no null check.
    EXPECT_FALSE(g.faixa2_m.isNull());
    EXPECT_EQ(g.qtdDIAGTA, 0);
}

// ---- Sex ----------------------------------------------------------------------------------------

struct CasoSexo {
    const char *nome;
    const char *forma;     // "DIA" or "GTA"
    int modo;              // 2: automatic; 1: manual
    const char *sexoDia;   // nullptr: the document has no sex
    const char *sexo;      // the sex field
    bool antes;            // the flag before
    int machosGta;         // males on the GTAs
    int machosRegistrados; // males already registered in the lot
    bool esperado;
};

// gtest uses PrintTo to show the parameter, so a failure reports the case by its name.
void PrintTo(const CasoSexo &c, std::ostream *os)
{
    *os << c.nome;
}


// Combines each engine with each CasoSexo row; caso() returns the row.
class SexoTeste : public ComMotorECaso<RegrasTeste, CasoSexo> {};

TEST_P(SexoTeste, Julga)
{
    const CasoSexo &c = caso();
    // Only males are registered beforehand, since only the male count is compared with the GTA.
    registrarSexos(c.machosRegistrados, 0);
    r().anomalias.formaClassificacao = QString::fromLatin1(c.forma);
    e().Parametros.modoDesclassificacaoRastreab = Valor(c.modo);
    r().DIA.idDIA = Valor(1000);
    // A null sex on the document stands for a document with no sex.
    r().DIA.sexo.value = c.sexoDia ? Valor(c.sexoDia) : Valor();
    r().Gta.qtdMacho = c.machosGta;
    r().anomalias.sexo.desclassificado = c.antes;
    t().edtSexo.setTexto(QString::fromLatin1(c.sexo));
    e().ValidarSexo();
    EXPECT_EQ(r().anomalias.sexo.desclassificado, c.esperado);
    // The typed sex is copied into the record whatever the judgement is.
    EXPECT_EQ(r().sexo.value, Valor(c.sexo));
    // The destination counts the motive: the field shows the judgement.
    EXPECT_EQ(t().edtSexo.cor, c.esperado ? Cor::Vermelho : Cor::FaceBotao);
    EXPECT_EQ(t().pnlEdtSexo.corFonte, c.esperado ? Cor::Branco : Cor::Azul);
}

// Traced cases. In automatic mode against the document, F read as M is flagged. In manual mode
// each case expects the flag to flip from its earlier value, whether the sexes match or not. Under
// GTA with 10 males on the guides, 10 already registered flags the next male (the 11th) and 9 do
// not. That count also decides in manual mode, and a female is never checked against the male
// count.
const CasoSexo casosSexo[] = {
    {"DocumentoFOperadorM", "DIA", 2, "F", "M", false, 0, 0, true},
    {"DocumentoFOperadorF", "DIA", 2, "F", "F", true, 0, 0, false},
    {"DocumentoSemSexo", "DIA", 2, nullptr, "M", true, 0, 0, false},
    {"ManualLiga", "DIA", 1, "F", "F", false, 0, 0, true},
    {"ManualDesliga", "DIA", 1, "F", "M", true, 0, 0, false},
    {"GtaDecimoPrimeiroMacho", "GTA", 2, "M", "M", false, 10, 10, true},
    {"GtaDecimoMacho", "GTA", 2, "M", "M", false, 10, 9, false},
    {"GtaNoModoManualTambemConta", "GTA", 1, "M", "M", true, 10, 9, false},
    {"GtaFemeaSoContaFemeas", "GTA", 2, "F", "F", true, 10, 10, false},
};

INSTANTIATE_TEST_SUITE_P(Sexo, SexoTeste, ::testing::Combine(motores, ::testing::ValuesIn(casosSexo)), nomeMotorECaso<CasoSexo>);

TEST_P(RegrasMotor, SexoDesclassificadoSemPintarQuandoODestinoNaoConta)
{
    // The motive is switched off before the read. The judgement still sets the flag, but the field
    // is not painted red.
    desclassifica("S#D.I.A.", 0);
    lerDocumento();
    t().edtSexo.setTexto(QStringLiteral("M"));
    e().ValidarSexo();
    EXPECT_TRUE(r().anomalias.sexo.desclassificado);
    EXPECT_EQ(t().edtSexo.cor, Cor::FaceBotao);
}

TEST_P(RegrasMotor, ContagemDoRecebimentoSemDocumento)
{
    // The lot received 4 females (and 6 males).
    const struct {
        const char *sexo;
        int machos, femeas;
        bool esperado;
    } casos[] = {
        {"F", 0, 3, false}, {"F", 0, 4, true}, {"M", 5, 4, false}, {"M", 6, 0, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.sexo) + " " + std::to_string(c.machos) + "/" + std::to_string(c.femeas));
        // Registrations are wiped on each pass so the counts of one case do not add to the next.
        banco.executar(QStringLiteral("DELETE FROM ORBIS_PEC.REGISTRO_ABATE"));
        registrarSexos(c.machos, c.femeas);
        e().operacaoTela.atalhoAcionado = Atalho::F2;
        // "SB" is read as a tag without a document; the assertion on the null idDIA makes sure of
        // that.
        e().IdentificarBrinco(QStringLiteral("SB"));
        ASSERT_TRUE(e().operacaoTela.leuBrinco);
        ASSERT_TRUE(r().DIA.idDIA.isNull());
        t().edtSexo.setTexto(QString::fromLatin1(c.sexo));
        e().ValidarSexo();
        EXPECT_EQ(r().anomalias.sexoRecebimento.desclassificado, c.esperado);
        EXPECT_EQ(t().edtSexo.cor, c.esperado ? Cor::Vermelho : Cor::FaceBotao);
    }
    // With a document the reception's count is not looked at.
    banco.executar(QStringLiteral("DELETE FROM ORBIS_PEC.REGISTRO_ABATE"));
    registrarSexos(0, 4);
    lerDocumento();
    t().edtSexo.setTexto(QStringLiteral("F"));
    e().ValidarSexo();
    EXPECT_FALSE(r().anomalias.sexoRecebimento.desclassificado);
}

// ---- Age ------------------------------------------------------------------------------------------

struct CasoIdade {
    // The fields feed the parameters of the same names. `modo` is 2 for automatic and 1 for
    // manual, as in CasoSexo, and `antes` is the flag before.
    const char *nome;
    int modo;
    int usaTolerancia;
    int tolerancia;
    const char *codigo; // the age field
    int mesesDia;       // the document's age (the record's months)
    bool dia;           // the document has a band
    bool antes;
    bool esperado;
};

void PrintTo(const CasoIdade &c, std::ostream *os)
{
    *os << c.nome;
}


// Combines each engine with each CasoIdade row.
class IdadeTeste : public ComMotorECaso<RegrasTeste, CasoIdade> {};

TEST_P(IdadeTeste, Julga)
{
    const CasoIdade &c = caso();
    lerDocumento();
    // A null point turns the chronology check off, so only the age item is judged.
    e().Parametros.ponto_desclass_cronologia = Valor(); // chronology apart
    e().Parametros.modoDesclassificacaoRastreab = Valor(c.modo);
    e().Parametros.utiliza_tolerancia_descl_idade = Valor(c.usaTolerancia);
    e().Parametros.tolerancia_mes = Valor(c.tolerancia);
    r().idade.meses = Valor(c.mesesDia);
    r().DIA.idade.idFaixa = c.dia ? Valor(2) : Valor();
    r().anomalias.idade.desclassificado = c.antes;
    t().edtIdade.setTexto(QString::fromLatin1(c.codigo));
    e().ValidarIdade();
    EXPECT_EQ(r().anomalias.idade.desclassificado, c.esperado);
    EXPECT_EQ(t().edtIdade.cor, c.esperado ? Cor::Vermelho : Cor::FaceBotao);
}

// Band 2 starts at 13 months and a tolerance of 2 widens it on both sides. The cases accept 11
// through 26 months and flag 10 and 27. Without a band on the document nothing is flagged and an
// earlier flag is cleared. Without tolerance only the band code is compared, so 27 months in band
// 2 still passes. In manual mode the flag flips from its earlier value.
const CasoIdade casosIdade[] = {
    {"Tolerancia26Meses", 2, 1, 2, "2", 26, true, true, false},
    {"Tolerancia27Meses", 2, 1, 2, "2", 27, true, false, true},
    {"Tolerancia11Meses", 2, 1, 2, "2", 11, true, false, false},
    {"Tolerancia10Meses", 2, 1, 2, "2", 10, true, false, true},
    {"Tolerancia27MesesDocumentoSemFaixa", 2, 1, 2, "2", 27, false, true, false},
    {"FaixaDesconhecidaComTolerancia", 2, 1, 2, "9", 20, true, false, true},
    {"SemToleranciaMesmaFaixa", 2, 0, 2, "2", 27, true, true, false},
    {"SemToleranciaOutraFaixa", 2, 0, 2, "3", 20, true, false, true},
    {"SemToleranciaDocumentoSemFaixa", 2, 0, 0, "3", 20, false, true, false},
    {"ManualLiga", 1, 0, 0, "2", 20, true, false, true},
    {"ManualDesliga", 1, 1, 2, "3", 20, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Idade, IdadeTeste, ::testing::Combine(motores, ::testing::ValuesIn(casosIdade)), nomeMotorECaso<CasoIdade>);

TEST_P(RegrasMotor, IdadeSemBrincoNadaFaz)
{
    // No tag has been read, so neither the validation nor the band lookup changes the record.
    t().edtIdade.setTexto(QStringLiteral("3"));
    e().ValidarIdade();
    e().ResolverFaixaIdade();
    EXPECT_TRUE(r().idade.idFaixa.isNull());
    EXPECT_FALSE(r().anomalias.idade.desclassificado);
}

TEST_P(RegrasMotor, FaixaResolvidaPeloCodigo)
{
    lerDocumento();
    // The code is trimmed before lookup, and the band keeps it as "04". Band 4 covers 30 to 48
    // months.
    t().edtIdade.setTexto(QStringLiteral(" 04 "));
    e().ResolverFaixaIdade();
    EXPECT_EQ(r().idade.codigoFaixa, Valor("04"));
    EXPECT_EQ(r().idade.idFaixa.comoInteiro(), 4);
    EXPECT_EQ(r().idade.faixaInicial.comoInteiro(), 30);
    EXPECT_EQ(r().idade.faixaFinal.comoInteiro(), 48);
    // An empty age field clears the code, the band and its limits, instead of keeping the old
    // band.
    t().edtIdade.setTexto(QString());
    e().ResolverFaixaIdade();
    EXPECT_TRUE(r().idade.codigoFaixa.isNull());
    EXPECT_TRUE(r().idade.idFaixa.isNull());
    EXPECT_TRUE(r().idade.faixaInicial.isNull());
    // No band: key 10 is empty.
    EXPECT_EQ(banco.valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 10")).comoInteiro(), 0);
}

TEST_P(RegrasMotor, Cronologia)
{
    const struct {
        const char *nome;
        const char *ponto;
        int exigencia;
        const char *codigo;
        bool esperado;
        const char *sigla;
    } casos[] = {
        {"Faixa25", "CAL", 1, "3", false, ""},
        {"Faixa30", "CAL", 1, "4", true, "CRONO"},
        {"Faixa13", "CAL", 1, "2", false, ""},
        // An unknown band is not judged (the confirmation asks for the age).
        {"FaixaDesconhecida", "CAL", 1, "9", false, ""},
        {"OutroPonto", "CUR", 1, "4", false, "ANTES"},
        {"DestinoSemExigencia", "CAL", 0, "4", false, "ANTES"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        lerDocumento();
        e().Parametros.ponto_desclass_cronologia = Valor(c.ponto);
        r().destino.exigenciaCronologia = Valor(c.exigencia);
        // The flag and the motive are reset on each pass so the result of one case cannot leak
        // into the next.
        r().anomalias.cronologia.desclassificado = false;
        r().anomalias.cronologia.siglaMotivo = QStringLiteral("ANTES");
        t().edtIdade.setTexto(QString::fromLatin1(c.codigo));
        e().ValidarIdade();
        EXPECT_EQ(r().anomalias.cronologia.desclassificado, c.esperado);
        EXPECT_EQ(r().anomalias.cronologia.siglaMotivo, QString::fromLatin1(c.sigla));
        if (c.esperado)
            EXPECT_EQ(t().edtIdade.cor, Cor::Vermelho);
    }
    // Without the destination's motive the item is left as it was.
    lerDocumento();
    e().Parametros.ponto_desclass_cronologia = Valor("CAL");
    r().destino.exigenciaCronologia = Valor(1);
    // With the destination's chronology motive null, band 4 is neither flagged nor given a motive.
    r().destino.motivoDesclassCronologia = Valor();
    r().anomalias.cronologia.siglaMotivo = QStringLiteral("ANTES");
    t().edtIdade.setTexto(QStringLiteral("4"));
    e().ValidarIdade();
    EXPECT_FALSE(r().anomalias.cronologia.desclassificado);
    EXPECT_EQ(r().anomalias.cronologia.siglaMotivo, QStringLiteral("ANTES"));
}

// ---- Breed and slaughter line -----------------------------------------------------------------

TEST_P(RegrasMotor, Raca)
{
    const struct {
        const char *nome;
        int modo;
        Valor racaDia;
        Valor raca;
        bool antes;
        bool esperado;
        int linha;
    } casos[] = {
        {"Diferente", 2, Valor(10), Valor(11), false, true, 1},
        {"Igual", 2, Valor(10), Valor(10), true, false, 2},
        {"DocumentoSemRaca", 2, Valor(), Valor(11), true, false, 1},
        {"ManualLiga", 1, Valor(10), Valor(10), false, true, 2},
        {"ManualDesliga", 1, Valor(10), Valor(11), true, false, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        lerDocumento();
        e().Parametros.modoDesclassificacaoRastreab = Valor(c.modo);
        r().DIA.Raca.idRaca = c.racaDia;
        r().anomalias.raca.desclassificado = c.antes;
        t().dblkRaca.chave = c.raca;
        e().ValidarRaca();
        EXPECT_EQ(r().anomalias.raca.desclassificado, c.esperado);
        EXPECT_EQ(r().raca.idRaca, c.raca);
        EXPECT_EQ(r().raca.descricao, Valor(c.raca.comoInteiro() == 10 ? "NELORE" : "ANGUS"));
        EXPECT_EQ(r().idLinhaAbate.comoInteiro(), c.linha);
        EXPECT_EQ(t().dblkRaca.cor, c.esperado ? Cor::Vermelho : Cor::FaceBotao);
    }
}

TEST_P(RegrasMotor, LinhaDeAbatePadraoAusenteMantemALinha)
{
    banco.executar(QStringLiteral("UPDATE ORBIS_PEC.LINHA_ABATE SET PADRAO = 0"));
    r().idLinhaAbate = Valor(7);
    r().raca.idRaca = Valor(11);
    e().DefinirLinhaAbate();
    EXPECT_EQ(r().idLinhaAbate.comoInteiro(), 7);
    r().raca.idRaca = Valor(10);
    e().DefinirLinhaAbate();
    EXPECT_EQ(r().idLinhaAbate.comoInteiro(), 2);
    // No breed: the default line, when there is one.
    banco.executar(QStringLiteral("UPDATE ORBIS_PEC.LINHA_ABATE SET PADRAO = 1 WHERE ID_LINHA_ABATE = 1"));
    r().raca.idRaca = Valor();
    e().DefinirLinhaAbate();
    EXPECT_EQ(r().idLinhaAbate.comoInteiro(), 1);
}

// ---- Species --------------------------------------------------------------------------------------

class GeneroTeste : public RegrasTeste {
protected:
    // Species are asked at the first point, and the document is read before each test so the age
    // band can be resolved.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        e().Parametros.informa_genero_primeiro_ponto = Valor(1);
        lerDocumento();
    }
    QStringList especies()
    {
        QStringList r;
        // The species descriptions are gathered in the list's own order, so the comparisons below
        // also check the order.
        for (const auto &linha : e().CDS_Genero.linhas())
            r << linha[size_t(e().CDS_Genero.indiceCampo(QStringLiteral("DESCRICAO")))].comoTexto();
        return r;
    }
    void faixa(const char *codigo, const char *sexo)
    {
        // The sex is set before the band is resolved because the species list is filtered by both.
        t().edtSexo.setTexto(QString::fromLatin1(sexo));
        t().edtIdade.setTexto(QString::fromLatin1(codigo));
        e().ResolverFaixaIdade();
    }
};

// Runs each GeneroTeste test once per engine.
class GeneroMotor : public ComMotor<GeneroTeste> {};

TEST_P(GeneroMotor, EspeciesPorFaixaESexo)
{
    const struct {
        const char *codigo;
        const char *sexo;
        QStringList esperado;
    } casos[] = {
        {"2", "", {"BOI", "NOVILHA", "VACA"}},
        {"3", "", {"BOI", "VACA"}},
        {"2", "F", {"NOVILHA", "VACA"}},
        {"3", "M", {"BOI"}},
        {"9", "", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + c.sexo);
        faixa(c.codigo, c.sexo);
        EXPECT_EQ(especies(), c.esperado);
        EXPECT_TRUE(t().pnlGeneroContainer.visivel);
    }
}

TEST_P(GeneroMotor, SoEspeciesNegociadas)
{
    // Once species that were not negotiated are turned off, only species on the purchase order are
    // offered, and here that is 102 alone.
    banco.executar(QStringList{
        "UPDATE ORBIS_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = 0",
        "INSERT INTO ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, "
        "ID_ESPECIE_GADO, QUANTIDADE) VALUES (1, 1, 102, 4)",
    });
    faixa("2", "");
    EXPECT_EQ(especies(), QStringList({"NOVILHA"}));
}

TEST_P(GeneroMotor, EspecieForaDaListaEhDescartada)
{
    // Species 102, which band 2 allows, is dropped when band 3 is resolved. Species 100 survives
    // the same change.
    faixa("2", "");
    r().especie.idEspecieGado = Valor(102);
    faixa("3", "");
    EXPECT_TRUE(r().especie.idEspecieGado.isNull());
    r().especie.idEspecieGado = Valor(100);
    faixa("3", "");
    EXPECT_EQ(r().especie.idEspecieGado.comoInteiro(), 100);
}

TEST_P(GeneroMotor, SaidaDaListaComEspecieQueNaoAceitaAFaixa)
{
    // NOVILHA (102) is restricted to the bands 1 and 2.
    const struct {
        const char *codigo;
        int especie;
        bool mantem;
    } casos[] = {{"2", 102, true}, {"3", 102, false}, {"3", 100, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + std::to_string(c.especie));
        // The animal starts in band 2 each time before the band is changed to the case's code.
        faixa("2", "");
        t().edtIdade.setTexto(QString::fromLatin1(c.codigo));
        t().lblDescricaoIdadeMeses.caption = QStringLiteral("20");
        e().ResolverFaixaIdade();
        // The list's own load would drop the species, so it is loaded by hand below, letting the
        // exit itself judge the species against the band.
        t().DBLkGenero.chave = Valor(c.especie);
        // The list still offers the species chosen before the band changed.
        e().CDS_Genero.carregar(QStringList{"ID_ESPECIE_GADO", "DESCRICAO"},
                                {{Valor(c.especie), Valor("ESPECIE")}});
        // KeyPreview is turned off first, so the check below shows that leaving the species field
        // turns it back on.
        t().KeyPreview = false;
        e().DBLkGeneroExit();
        EXPECT_TRUE(t().KeyPreview);
        // When the species does not accept the band, the age field, its months caption, the band
        // id and the band code are all cleared; otherwise all of them stay.
        EXPECT_EQ(t().edtIdade.texto().isEmpty(), !c.mantem);
        EXPECT_EQ(t().lblDescricaoIdadeMeses.caption.isEmpty(), !c.mantem);
        EXPECT_EQ(r().idade.idFaixa.isNull(), !c.mantem);
        EXPECT_EQ(r().idade.codigoFaixa.isNull(), !c.mantem);
    }
}

TEST_P(GeneroMotor, AtualizarGenero)
{
    faixa("2", "");
    t().DBLkGenero.chave = Valor(101);
    // The species in the lookup is copied into the record along with its description.
    e().AtualizarGenero();
    EXPECT_EQ(r().especie.idEspecieGado.comoInteiro(), 101);
    EXPECT_EQ(r().especie.descricao, Valor("VACA"));
    // With species not asked at this point, the update clears the record's species instead of
    // copying it.
    e().Parametros.informa_genero_primeiro_ponto = Valor(0);
    e().AtualizarGenero();
    EXPECT_TRUE(r().especie.idEspecieGado.isNull());
    EXPECT_TRUE(r().especie.descricao.isNull());
}

// A species the animal's age band does not allow is never written: the
// confirmation refuses it in red, clears it and asks for the species again.
// Here the species carried over from the previous animal (NOVILHA, bands 1
// and 2 only) reaches an animal whose document has no age; the age is then
// read ("I" code) and F9 takes the species shown.
struct CasoGeneroNaConfirmacao {
    // `idade` is the band code read after "I", and `gravado` says whether the confirmation writes
    // the registration.
    const char *nome;
    const char *idade;
    bool gravado;
};

void PrintTo(const CasoGeneroNaConfirmacao &c, std::ostream *os) { *os << c.nome; }

class GeneroNaConfirmacaoTeste : public ComMotorECaso<GeneroTeste, CasoGeneroNaConfirmacao> {};

TEST_P(GeneroNaConfirmacaoTeste, EspecieQueAIdadeNaoPermiteNuncaEhGravada)
{
    const CasoGeneroNaConfirmacao &c = caso();
    // A weighing classification for NOVILHA and a document 1003 with no age are added for the read
    // below.
    banco.executar(QStringList{
        "INSERT INTO ORBIS_PEC.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM, CODIGO_EMPRESA, ID_ESPECIE_GADO, "
        "DESCRICAO) VALUES (1, 1, 102, 'NOVILHA')",
        "INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, ID_RACA) VALUES (1003, '1055000001234580', 1, 'F', 10)",
    });
    e().Parametros.pontoLeituraCracha = Valor(2);
    // The previous animal's species, as the next animal starts with it.
    faixa("2", "F");
    t().DBLkGenero.chave = Valor(102);
    e().AtualizarGenero();
    ASSERT_EQ(r().especie.idEspecieGado.comoInteiro(), 102);

    e().operacaoTela.atalhoAcionado = Atalho::F2;
    // ExecutarTratado runs each read so that failures end up in the dialogs and messages the test
    // inspects. The first read is the document, then the age, then F9.
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("1055000001234580")); });
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << mensagem().toStdString();
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("I") + QString::fromLatin1(c.idade)); });
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("F9")); });
    // F9 keeps the species carried over, so the confirmation has to judge it against the band just
    // read.
    EXPECT_EQ(t().DBLkGenero.chave.comoInteiro(), 102);

    // The read that follows leads to the confirmation, as the CONFIRMADO! message of the accepted
    // case shows.
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("900000")); });
    // Neither branch raises an error dialog; a refusal is shown as a message.
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    const Valor especie = banco.valor(QStringLiteral("SELECT ID_ESPECIE FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_DIA = 1003"));
    const qint64 registros =
        banco.valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_DIA = 1003")).comoInteiro();
    if (c.gravado) {
        EXPECT_EQ(mensagem(), QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
        EXPECT_EQ(registros, 1);
        EXPECT_EQ(especie.comoInteiro(), 102);
    } else {
        EXPECT_EQ(registros, 0) << "written with species " << especie.comoTexto().toStdString();
        EXPECT_EQ(mensagem(), QStringLiteral("O Gênero NOVILHA não é permitido para a IDADE %1 do animal! Informe o "
                                             "GÊNERO para poder CONFIRMAR!")
                                  .arg(QString::fromLatin1(c.idade)));
        EXPECT_EQ(corMensagem(), Cor::Vermelho);
        EXPECT_TRUE(r().especie.idEspecieGado.isNull());
        EXPECT_TRUE(t().DBLkGenero.chave.isNull());
        EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F9);
        EXPECT_TRUE(e().operacaoTela.leuBrinco);
        EXPECT_FALSE(banco.conexao().emTransacao());
    }
}

// Only band 2 is allowed for NOVILHA; bands 3 and 4 are refused.
INSTANTIATE_TEST_SUITE_P(Tabela, GeneroNaConfirmacaoTeste,
                         ::testing::Combine(motores, ::testing::Values(CasoGeneroNaConfirmacao{"faixaPermitida", "2", true},
                                                                       CasoGeneroNaConfirmacao{"faixaDe25a29", "3", false},
                                                                       CasoGeneroNaConfirmacao{"faixaDe30a48", "4", false})),
                         nomeMotorECaso<CasoGeneroNaConfirmacao>);

// ---- Lookups of the confirm action and the stamps --------------------------------------------

TEST_P(RegrasMotor, ConsultasDaConfirmacao)
{
    banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM, "
                                  "CODIGO_EMPRESA, ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 1, 100, 'BOI PESADO')"));
    // The band code is matched with or without a leading zero.
    EXPECT_TRUE(e().IdadeCadastrada(QStringLiteral("3")));
    EXPECT_TRUE(e().IdadeCadastrada(QStringLiteral("03")));
    EXPECT_FALSE(e().IdadeCadastrada(QStringLiteral("9")));
    // A weighing classification is found only for its own company and species pair.
    EXPECT_TRUE(e().ExisteClassificacaoPesagem(1, 100));
    EXPECT_FALSE(e().ExisteClassificacaoPesagem(2, 100));
    EXPECT_FALSE(e().ExisteClassificacaoPesagem(1, 101));
    EXPECT_TRUE(e().SexoConfereGenero(100, QStringLiteral("M")));
    EXPECT_FALSE(e().SexoConfereGenero(100, QStringLiteral("F")));
    // The sex is compared case-sensitively, so "m" fails. A species with no sex set (999 here)
    // accepts any sex.
    EXPECT_FALSE(e().SexoConfereGenero(100, QStringLiteral("m")));
    EXPECT_TRUE(e().SexoConfereGenero(999, QStringLiteral("F")));
}

TEST_P(RegrasMotor, Carimbos)
{
    // A second reception for the same lot is added, with one item penned in lot 1.
    banco.executar(QStringList{
        "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, EQUIPAMENTO_CODIGO) "
        "VALUES (3, 1, 7)",
        "INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
        "ID_ESPECIE_GADO, QUANTIDADE) VALUES (3, 3, 100, 1)",
        "INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, "
        "QUANTIDADE) VALUES (3, 1, 3, 1)",
    });
    // While informar_veiculo_ponto1 is off, the stamp dataset is not opened at all.
    e().CarregarCarimbos(1);
    EXPECT_FALSE(e().CDS_Carimbo.ativa()); // the stamp is not informed here

    e().Parametros.informar_veiculo_ponto1 = Valor(1);
    e().CarregarCarimbos(1);
    // After the parameter is turned on, lot 1 lists one stamp, the one of reception 1, and the
    // lookup shows its text by the reception id.
    ASSERT_EQ(e().CDS_Carimbo.quantidade(), 1);
    EXPECT_EQ(e().CDS_Carimbo.valor(0, QStringLiteral("CARIMBO_RECEPCAO")), Valor("001"));
    EXPECT_EQ(e().CDS_Carimbo.valor(0, QStringLiteral("ID_RECEBIMENTO_GADO")).comoInteiro(), 1);
    t().dblkCarimbo.chave = Valor(1);
    EXPECT_EQ(t().dblkCarimbo.texto(), QStringLiteral("001"));

    // Lot 2 opens the dataset but lists no stamps.
    e().CarregarCarimbos(2);
    EXPECT_EQ(e().CDS_Carimbo.quantidade(), 0);
}

// Each engine in `motores` runs every test of both suites, named by nomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, RegrasMotor, motores, nomeDoMotor);
INSTANTIATE_TEST_SUITE_P(Motores, GeneroMotor, motores, nomeDoMotor);

} // namespace
} // namespace rastro::teste
