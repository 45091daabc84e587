// Animal identification: read codes, ear-tag normalisation, the ear tag's
// document lookup and judgement, the badge, typed codes and the RFID tag.
#include "station/apoio_identificacao.h"

#include <functional>

namespace rastro::teste {
namespace {

using Estacao = TF_PontoControleRastreabilidade1;

// The tests of one station without a table, on each engine.
class IdentificacaoMotor : public ComMotor<EstacaoIdentificacaoTeste> {};

// ---- Read codes through ProcessarCodigoLido ---------------------------------------------

struct CasoCodigo {
    // A row of the read-code table: the name gtest prints, an optional preparation run on the
    // fixture and the station, the raw code given to ProcessarCodigoLido (spaces included, as in "
    // F6 "), and the checks made on the station afterwards.
    const char *nome;
    // Null for rows that start from the freshly opened station; the static helpers of
    // CodigoLidoTeste fit this signature, so a row can name them directly.
    std::function<void(EstacaoIdentificacaoTeste &, Estacao &)> preparar;
    QString codigo;
    std::function<void(Estacao &)> verificar;
};

// gtest looks up PrintTo by argument-dependent lookup when it prints a parameter value, so a
// failing row is reported by its name and not as a dump of the struct's bytes.
void PrintTo(const CasoCodigo &c, std::ostream *os)
{
    *os << c.nome;
}


// The test parameter pairs an engine with a row, as the Combine at the instantiation below builds
// it; caso() gives the row and e() the station under test.
class CodigoLidoTeste : public ComMotorECaso<EstacaoIdentificacaoTeste, CasoCodigo> {
public:
    // The document 1000 read and accepted (sex F, band 2, NELORE).
    static void brincoLido(EstacaoIdentificacaoTeste &, Estacao &e)
    {
        // The code is taken as an ear tag only in the F2 step: the row
        // IdentificacaoIgnoradaForaDoBrinco shows the same document ignored in F7.
        e.operacaoTela.atalhoAcionado = Atalho::F2;
        e.ProcessarCodigoLido(Dia1000);
        // An ASSERT inside a helper returns from the helper alone; the test body checks
        // HasFatalFailure so it does not go on with a station that never read the ear tag.
        ASSERT_TRUE(e.operacaoTela.leuBrinco);
    }
    // ... and the box rebuilt with the motives HEMAT and CONTUS, as F8 does.
    static void brincoLidoComMotivos(EstacaoIdentificacaoTeste &f, Estacao &e)
    {
        brincoLido(f, e);
        // Rebuilding the box after the read gives the DM rows a known starting list; the two items
        // checked here are the base that DMAcrescentaEMarcaTodos counts up to three.
        e.PreencherDesclassificacaoManual();
        ASSERT_EQ(e.tela.dblkDesclassificacao.itens.size(), 2u);
    }
};

// Runs once for each pair of engine and row; the row's preparation, the code and the row's checks
// always run in that order.
TEST_P(CodigoLidoTeste, ProcessaOCodigo)
{
    const CasoCodigo &c = caso();
    // Rows with a preparation may seed the database through f.banco as well as set station fields.
    if (c.preparar)
        c.preparar(*this, e());
    // Stops the test if a preparation helper failed an ASSERT, since such a failure only ended the
    // helper.
    ASSERT_FALSE(HasFatalFailure());
    // Called directly, not through ExecutarTratado, so the row checks see the state exactly as
    // ProcessarCodigoLido left it.
    e().ProcessarCodigoLido(c.codigo);
    c.verificar(e());
    // Each row also requires that no error dialog was raised, on top of its own checks.
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
}

// F5, F6 and F11 act as shortcut codes, while F10 and F12 are taken as ear-tag numbers;
// pseudo-tags, S, I, R, DM, BC, T and G commands and a bare badge number follow, each row on the
// station state its preparation leaves.
const CasoCodigo casosCodigo[] = {
    {"F5SemBrinco", nullptr, QStringLiteral("F5"),
     [](Estacao &e) {
         // With no ear tag read, the F5 shortcut still becomes the step, but the message line asks
         // for the ear tag first.
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F5);
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("É necessário LER O BRINCO antes !"));
     }},
    {"F6SemBrincoVoltaAoBrinco", nullptr, QStringLiteral("  F6 "),
     [](Estacao &e) { EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F2); }},
    {"F11ComLinhaOcultaPara", nullptr, QStringLiteral("F11"),
     [](Estacao &e) { EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F11); }},
    {"F10EhBrinco", nullptr, QStringLiteral("F10"),
     [](Estacao &e) {
         // F10 is not a shortcut here: it is kept verbatim as the ear tag and shown in the field,
         // and no document is found for it.
         EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor("F10"));
         EXPECT_EQ(e.tela.edtBrinco.texto(), QStringLiteral("F10"));
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("D.I.A. Não Localizado!"));
         // Accepted without document; the badge is read here next.
         EXPECT_TRUE(e.operacaoTela.leuBrinco);
         // The station moves to the badge step F4 even though no document was found.
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F4);
     }},
    {"F12EhBrinco", nullptr, QStringLiteral("F12"),
     [](Estacao &e) {
         // F12 is also a plain ear tag; finding no document marks the document item as
         // disqualified.
         EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor("F12"));
         EXPECT_TRUE(e.RegistroAbate.anomalias.DIA.desclassificado);
     }},
    {"SB123EhAnimalSemBrinco", nullptr, QStringLiteral("SB 123"),
     [](Estacao &e) {
         // "SB 123" keeps only the pseudo-tag prefix, since an SB followed by a space is
         // normalised to "SB" (see SBComEspaco below).
         EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor("SB"));
         EXPECT_EQ(e.tela.edtBrinco.texto(), QStringLiteral("SB"));
         // A pseudo-tag is reported in white, not red, and leaves sex and breed null because there
         // is no document to take them from.
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("Animal Sem Brinco!"));
         EXPECT_EQ(e.tela.lblMensagem.corFonte, Cor::Branco);
         EXPECT_TRUE(e.RegistroAbate.sexo.value.isNull());
         EXPECT_TRUE(e.RegistroAbate.raca.idRaca.isNull());
     }},
    {"DocumentoDepoisCracha", nullptr, Dia1000,
     [](Estacao &e) {
         // In the default identification method the document read is followed by the badge step
         // F4.
         EXPECT_EQ(e.RegistroAbate.DIA.idDIA.comoInteiro(), 1000);
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("Brinco OK"));
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F4);
         // Every input panel ends disabled.
         EXPECT_FALSE(e.tela.pnlEdtBrinco.habilitado);
     }},
    {"DocumentoComEtiquetaVaiAoSexo",
     [](EstacaoIdentificacaoTeste &, Estacao &e) { e.Parametros.metodoIdentificaAnimalAbate = Valor("E"); }, Dia1000,
     [](Estacao &e) { EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F5); }},
    {"DocumentoNoSegundoPontoFicaNoBrinco",
     [](EstacaoIdentificacaoTeste &, Estacao &e) { e.Parametros.pontoLeituraCracha = Valor(2); }, Dia1000,
     [](Estacao &e) {
         // When the badge is read at point 2, the ear tag is accepted but the station stays in the
         // F2 step instead of going on to the badge.
         EXPECT_TRUE(e.operacaoTela.leuBrinco);
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F2);
     }},
    {"S1Macho", &CodigoLidoTeste::brincoLido, QStringLiteral("S1"),
     [](Estacao &e) {
         // S1 stands for male on both the field and the registration, against the document's F.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("M"));
         EXPECT_EQ(e.RegistroAbate.sexo.value, Valor("M"));
         // The document says F: in the automatic mode the sex disqualifies.
         EXPECT_TRUE(e.RegistroAbate.anomalias.sexo.desclassificado);
     }},
    {"S2Femea", &CodigoLidoTeste::brincoLido, QStringLiteral("S2"),
     [](Estacao &e) {
         // S2 gives F, which matches the document, so the sex item is not disqualified.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("F"));
         EXPECT_FALSE(e.RegistroAbate.anomalias.sexo.desclassificado);
     }},
    {"S3SoJulga", &CodigoLidoTeste::brincoLido, QStringLiteral("S3"),
     [](Estacao &e) {
         // F5 flipped the document's F to M; the value 3 changes nothing and
         // the sex is judged as it stands.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("M"));
         // The registration's value is M as well, so the judgement compares M with the document's
         // F and disqualifies.
         EXPECT_EQ(e.RegistroAbate.sexo.value, Valor("M"));
         EXPECT_TRUE(e.RegistroAbate.anomalias.sexo.desclassificado);
         // After an S command the station is in the sex step F5.
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F5);
     }},
    {"SBNuncaEhSexo",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // brincoLido leaves the station in F4; the preparation moves it to the sex step F5 before
         // the code arrives.
         CodigoLidoTeste::brincoLido(f, e);
         e.operacaoTela.atalhoAcionado = Atalho::F5;
     },
     QStringLiteral("SB1"),
     [](Estacao &e) {
         // "SB1" in the sex step is neither a sex command nor an ear tag: the sex stays the
         // document's F and the ear tag stays Dia1000.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("F"));
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F5);
         EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor(Dia1000));
     }},
    {"I03", &CodigoLidoTeste::brincoLido, QStringLiteral("I03"),
     [](Estacao &e) {
         // "I03" gives band 3: the leading zero is dropped in the field text, and the next step is
         // F6.
         EXPECT_EQ(e.tela.edtIdade.texto(), QStringLiteral("3"));
         EXPECT_EQ(e.RegistroAbate.idade.idFaixa.comoInteiro(), 3);
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F6);
     }},
    {"IdadeSemNumeroSoJulga", &CodigoLidoTeste::brincoLido, QStringLiteral("IXX"),
     [](Estacao &e) {
         // With no number after I, the band stays the document's band 2 and is only judged again.
         EXPECT_EQ(e.tela.edtIdade.texto(), QStringLiteral("2"));
         EXPECT_EQ(e.RegistroAbate.idade.idFaixa.comoInteiro(), 2);
     }},
    {"R2Angus", &CodigoLidoTeste::brincoLido, QStringLiteral("R2"),
     [](Estacao &e) {
         // Code R2 selects breed id 11, not 2: the command's number and the breed key differ, so
         // the test checks both the lookup key and the registration.
         EXPECT_EQ(e.tela.dblkRaca.chave.comoInteiro(), 11);
         EXPECT_EQ(e.RegistroAbate.raca.idRaca.comoInteiro(), 11);
         // Breed 11 differs from the document's breed 10, so the breed item is disqualified in the
         // automatic mode.
         EXPECT_TRUE(e.RegistroAbate.anomalias.raca.desclassificado);
         EXPECT_EQ(e.RegistroAbate.idLinhaAbate.comoInteiro(), 1); // ANGUS has no line: the default
     }},
    {"RacaDesconhecidaMantem", &CodigoLidoTeste::brincoLido, QStringLiteral("R99"),
     [](Estacao &e) {
         // An unknown breed code 99 leaves the lookup on the document's breed 10 and disqualifies
         // nothing.
         EXPECT_EQ(e.tela.dblkRaca.chave.comoInteiro(), 10);
         EXPECT_FALSE(e.RegistroAbate.anomalias.raca.desclassificado);
     }},
    {"DMAcrescentaEMarcaTodos", &CodigoLidoTeste::brincoLidoComMotivos, QStringLiteral("DM HEMAT"),
     [](Estacao &e) {
         // Starting from the two motives HEMAT and CONTUS, "DM HEMAT" appends a third item HEMAT
         // at the end instead of reusing the existing one, and every item ends marked.
         const auto &itens = e.tela.dblkDesclassificacao.itens;
         ASSERT_EQ(itens.size(), 3u);
         EXPECT_EQ(itens.back().texto, QStringLiteral("HEMAT"));
         for (const auto &i : itens)
             EXPECT_TRUE(i.marcado) << i.texto.toStdString();
         // Any DM command marks the manual disqualification.
         EXPECT_TRUE(e.RegistroAbate.anomalias.desclassificadoCanaleta);
     }},
    // A manual motive the lot's destination has no rule for disqualifies
    // nothing: the operator is told it does not apply.
    {"DMSemRegraNoDestinoEhAvisado", &CodigoLidoTeste::brincoLido, QStringLiteral("DMHEMAT"),
     [](Estacao &e) {
         // The motive is also accepted with no space after DM; with no rule for it in the
         // destination, it still marks the manual disqualification.
         EXPECT_TRUE(e.RegistroAbate.anomalias.desclassificadoCanaleta);
         // The warning names the motive and the lot's destination and is shown in red.
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("Desclassificação HEMAT não se aplica ao destino UE!"));
         EXPECT_EQ(e.tela.lblMensagem.corFonte, Cor::Vermelho);
     }},
    {"DMComRegraNoDestinoNaoAvisa",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // The rule is inserted for destination 1 before the ear tag is read, with DESCLASSIFICA
         // set to 1.
         f.banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE_MOTIVO, "
                                         "ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, DESCLASSIFICA) "
                                         "VALUES (50, 1, 'HEMAT', 1)"));
         CodigoLidoTeste::brincoLido(f, e);
     },
     QStringLiteral("DMHEMAT"),
     [](Estacao &e) {
         EXPECT_TRUE(e.RegistroAbate.anomalias.desclassificadoCanaleta);
         // Only the absence of the warning text is checked; the caption may hold any other
         // message.
         EXPECT_FALSE(e.tela.lblMensagem.caption.contains(QStringLiteral("não se aplica")))
             << e.tela.lblMensagem.caption.toStdString();
     }},
    {"DMComMaisDeOitoFicaSo",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // Nine extra motives on top of what the read left make the box hold more than eight
         // items.
         CodigoLidoTeste::brincoLido(f, e);
         for (int i = 0; i < 9; ++i)
             e.tela.dblkDesclassificacao.adicionar(QStringLiteral("M%1").arg(i));
     },
     QStringLiteral("DMCONTUS"),
     [](Estacao &e) {
         // With more than eight items, DMCONTUS leaves a box of one item, CONTUS, marked and
         // visible.
         const auto &itens = e.tela.dblkDesclassificacao.itens;
         ASSERT_EQ(itens.size(), 1u);
         EXPECT_EQ(itens[0].texto, QStringLiteral("CONTUS"));
         EXPECT_TRUE(itens[0].marcado);
         EXPECT_TRUE(e.tela.dblkDesclassificacao.visivel);
     }},
    {"DMDesconhecidoNadaAcrescenta", &CodigoLidoTeste::brincoLidoComMotivos, QStringLiteral("DM XYZ"),
     [](Estacao &e) {
         // An unknown motive leaves the two items in place and none of them marked.
         EXPECT_EQ(e.tela.dblkDesclassificacao.itens.size(), 2u);
         EXPECT_EQ(e.tela.dblkDesclassificacao.quantidadeMarcados(), 0);
         // The manual disqualification is still marked.
         EXPECT_TRUE(e.RegistroAbate.anomalias.desclassificadoCanaleta);
     }},
    {"BCEmQualquerEstado",
     [](EstacaoIdentificacaoTeste &, Estacao &e) { e.operacaoTela.atalhoAcionado = Atalho::F7; },
     QStringLiteral("BC") + Dia1001,
     [](Estacao &e) {
         // The BC prefix reads an ear tag even from the F7 step; the prefix is stripped, document
         // 1001 is found and the station goes to the badge step F4.
         EXPECT_EQ(e.tela.edtBrinco.texto(), Dia1001);
         EXPECT_EQ(e.RegistroAbate.DIA.idDIA.comoInteiro(), 1001);
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F4);
     }},
    {"IdentificacaoIgnoradaForaDoBrinco",
     [](EstacaoIdentificacaoTeste &, Estacao &e) { e.operacaoTela.atalhoAcionado = Atalho::F7; }, Dia1000,
     [](Estacao &e) {
         // The same document without BC is ignored in F7: no ear tag, an empty field and the step
         // unchanged.
         EXPECT_TRUE(e.RegistroAbate.numeroBrinco.isNull());
         EXPECT_EQ(e.tela.edtBrinco.texto(), QString());
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F7);
     }},
    {"CrachaLidoNoPassoDoCracha",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // The badge number is taken as a badge only in the badge step F4, which the ASSERT makes
         // sure of.
         CodigoLidoTeste::brincoLido(f, e);
         ASSERT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F4);
     },
     QStringLiteral(" 0037 "),
     [](Estacao &e) {
         // The surrounding spaces are trimmed; the badge is read and the station moves on to the
         // sex step F5.
         EXPECT_EQ(e.tela.edtCracha.texto(), QStringLiteral("0037"));
         EXPECT_EQ(e.RegistroAbate.numeroCracha, Valor("0037"));
         EXPECT_TRUE(e.operacaoTela.leuCracha);
         EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F5);
     }},
    {"T5Tipificacao",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // Tipification 5 is inserted for this row; T5 must show its key and copy its description
         // from this row into the registration.
         f.banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.TIPIFICACAO_CARCACA (ID_TIPIFICACAO_CARCACA, "
                                         "DESCRICAO, ATIVO) VALUES (5, 'MACHO JOVEM', 1)"));
         // NaoAlteraClassifPontoAnt is set to 1 before the ear tag is read.
         e.Parametros.NaoAlteraClassifPontoAnt = Valor(1);
         CodigoLidoTeste::brincoLido(f, e);
     },
     QStringLiteral("T5"),
     [](Estacao &e) {
         EXPECT_EQ(e.tela.DBLkTipificacao.chave.comoInteiro(), 5);
         EXPECT_EQ(e.RegistroAbate.Tipificacao.idTipificacao.comoInteiro(), 5);
         EXPECT_EQ(e.RegistroAbate.Tipificacao.descricao, Valor("MACHO JOVEM"));
     }},
    {"G101Especie",
     [](EstacaoIdentificacaoTeste &f, Estacao &e) {
         // informa_genero_primeiro_ponto set to 1 before the read, so the station takes the G
         // command.
         e.Parametros.informa_genero_primeiro_ponto = Valor(1);
         CodigoLidoTeste::brincoLido(f, e);
     },
     QStringLiteral("G101"),
     [](Estacao &e) {
         // Species 101 and its description VACA are looked up in the seeded data; no row is
         // inserted for them here.
         EXPECT_EQ(e.tela.DBLkGenero.chave.comoInteiro(), 101);
         EXPECT_EQ(e.RegistroAbate.especie.idEspecieGado.comoInteiro(), 101);
         EXPECT_EQ(e.RegistroAbate.especie.descricao, Valor("VACA"));
     }},
};

// Every row runs on every engine of motores, named by nomeMotorECaso.
INSTANTIATE_TEST_SUITE_P(Codigos, CodigoLidoTeste, ::testing::Combine(motores, ::testing::ValuesIn(casosCodigo)), nomeMotorECaso<CasoCodigo>);

// ---- NormalizarNumeroBrinco ---------------------------------------------------------------

struct CasoNormalizacao {
    // A normalisation row: the step set before the call, extra SQL rows run first, the raw input
    // and the number NormalizarNumeroBrinco must return.
    const char *nome;
    int atalho;
    QStringList linhas; // extra rows
    QString codigo;
    QString esperado;
};

// Lets gtest print the row by its name.
void PrintTo(const CasoNormalizacao &c, std::ostream *os)
{
    *os << c.nome;
}


class NormalizacaoTeste : public ComMotorECaso<EstacaoIdentificacaoTeste, CasoNormalizacao> {};

// Runs the row's SQL, sets the step and compares the normalised number; no warning dialog may be
// shown, so every row has to resolve without ambiguity.
TEST_P(NormalizacaoTeste, Normaliza)
{
    const CasoNormalizacao &c = caso();
    banco.executar(c.linhas);
    e().operacaoTela.atalhoAcionado = c.atalho;
    EXPECT_EQ(e().NormalizarNumeroBrinco(c.codigo), c.esperado);
    EXPECT_TRUE(dialogos.avisos.empty());
}

// A second reception with its GTA, of another purchase order (another
// slaughter date, another company), for documents with repeated serials.
const QStringList outraOrdem{
    "INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE) "
    "VALUES (2, 2, '2024-05-20 00:00:00')",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (2, 2)",
    "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, ID_RECEBIMENTO_GADO) VALUES (2, '2002', 2)",
};

// A purchase order of company 1 slaughtered on the test's date whose cattle
// is not penned in the lot.
const QStringList ordemDoDia{
    "INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE) "
    "VALUES (3, 1, '2024-05-14 00:00:00')",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (3, 3)",
    "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, ID_RECEBIMENTO_GADO) VALUES (3, '3003', 3)",
};
// Registers document 1000 on a slaughter date before the test's, so it no longer counts as an
// unregistered document of the lot.
const char *const documento1000Registrado =
    "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
    "SEQUENCIA_ABATE, ID_DIA) VALUES (1, '2024-05-13 00:00:00', 1, 1, 1, 1000)";

// Takes its first list by value, appends the second and returns it, so the shared lists above are
// never changed when rows combine them.
QStringList com(QStringList a, const QStringList &b)
{
    a << b;
    return a;
}

// In F2, "SB 99" becomes "SB" and "NR4" becomes "NR", while "SB99" stays; the serial 123456
// resolves to Dia1000 and 654321 to Dia1001, and an unknown or registered serial stays as typed; a
// 15-digit number gets a leading zero to make 16; in F4 and F5 the input is only trimmed.
const CasoNormalizacao casosNormalizacao[] = {
    {"SBComEspaco", Atalho::F2, {}, QStringLiteral("SB 99"), QStringLiteral("SB")},
    {"SBEX", Atalho::F2, {}, QStringLiteral("SB-EX123"), QStringLiteral("SB-EX")},
    {"NR", Atalho::F2, {}, QStringLiteral("NR4"), QStringLiteral("NR")},
    {"SBSemEspacoNaoEhPseudo", Atalho::F2, {}, QStringLiteral("SB99"), QStringLiteral("SB99")},
    {"SerialDe16", Atalho::F2, {}, QStringLiteral("123456"), Dia1000},
    {"SerialDe14", Atalho::F2, {}, QStringLiteral("654321"), Dia1001},
    {"SerialDesconhecido", Atalho::F2, {}, QStringLiteral("999999"), QStringLiteral("999999")},
    {"SerialRegistradoNaoResolve", Atalho::F2,
     {"INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, ID_DIA) VALUES (1, '2024-05-13 00:00:00', 1, 1, 1, 1000)"},
     QStringLiteral("123456"), QStringLiteral("123456")},
    // The serial of the animal being worked wins over an unregistered
    // document of a later purchase order.
    {"SerialRepetidoEmDatasDiferentesPrefereODoLote", Atalho::F2,
     com(outraOrdem, {"INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (2000, '9999999991234568', 2)"}),
     QStringLiteral("123456"), Dia1000},
    // Not in the lot (its document registered): the slaughter date's comes
    // before the later date's.
    {"SerialForaDoLotePrefereODaDataDeAbate", Atalho::F2,
     com(com(outraOrdem, ordemDoDia),
         {"INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (2000, '9999999991234568', 2)",
          "INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (3000, '8888888881234567', 3)",
          documento1000Registrado}),
     QStringLiteral("123456"), QStringLiteral("8888888881234567")},
    // Neither in the lot nor on the date: the latest slaughter date.
    {"SerialForaDoLoteEDaDataTomaOMaisRecente", Atalho::F2,
     com(outraOrdem, {"INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (2000, '9999999991234568', 2)",
                      documento1000Registrado}),
     QStringLiteral("123456"), QStringLiteral("9999999991234568")},
    {"QuinzeGanhaZero", Atalho::F2, {}, QStringLiteral("123456789012345"), QStringLiteral("0123456789012345")},
    {"ForaDoBrincoSoApara", Atalho::F4, {}, QStringLiteral(" SB 1 "), QStringLiteral("SB 1")},
    {"ForaDoBrincoSerialNaoResolve", Atalho::F4, {}, QStringLiteral("123456"), QStringLiteral("123456")},
    {"ForaDoBrincoQuinzeFica", Atalho::F5, {}, QStringLiteral("123456789012345"), QStringLiteral("123456789012345")},
};

// Every normalisation row runs on every engine.
INSTANTIATE_TEST_SUITE_P(Brincos, NormalizacaoTeste, ::testing::Combine(motores, ::testing::ValuesIn(casosNormalizacao)), nomeMotorECaso<CasoNormalizacao>);

TEST_P(IdentificacaoMotor, PseudoBrincosDoDestinoDoLote)
{
    // The lot's destination is given its own pseudo-tag siglas, so the codes below are judged
    // against these and not the defaults.
    e().SiglaRastreabilidade.SB = QStringLiteral("SEMB");
    e().SiglaRastreabilidade.SB_EX = QStringLiteral("SBEXP");
    e().SiglaRastreabilidade.NR = QStringLiteral("XR");
    // "SB 7" still maps to a pseudo-tag, but the result is the destination's sigla SEMB.
    EXPECT_EQ(e().NormalizarNumeroBrinco(QStringLiteral("SB 7")), QStringLiteral("SEMB"));
    // SBEXP is already the destination's exportable sigla and stays as is.
    EXPECT_EQ(e().NormalizarNumeroBrinco(QStringLiteral("SBEXP")), QStringLiteral("SBEXP"));
    // With XR as the destination's NR sigla, "XR123" is cut to "XR", while "NR123" is no longer a
    // pseudo-tag and is kept whole.
    EXPECT_EQ(e().NormalizarNumeroBrinco(QStringLiteral("XR123")), QStringLiteral("XR"));
    EXPECT_EQ(e().NormalizarNumeroBrinco(QStringLiteral("NR123")), QStringLiteral("NR123"));
}

TEST_P(IdentificacaoMotor, SerialAmbiguoMostraAvisoEIgnoraOCodigo)
{
    // Two unregistered documents with the serial on the same slaughter date.
    banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) "
                                  "VALUES (1002, '1066000001234569', 1)"));
    // A marker in the field so the test can see that nothing overwrote it.
    e().tela.edtBrinco.setTexto(QStringLiteral("?"));
    // Going through ExecutarTratado, as a reader packet would; the warning is the only effect.
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("123456")); });

    // Exactly one warning, with a font size of 15 and no sound, and no error dialog.
    ASSERT_EQ(dialogos.avisos.size(), 1u);
    EXPECT_EQ(dialogos.avisos[0].texto, QStringLiteral("Operação não permitida! \rIdentificado mais de um brinco "
                                                       "com o número informado.\rInforme o brinco inteiro."));
    EXPECT_EQ(dialogos.avisos[0].tamanhoFonte, 15);
    EXPECT_FALSE(dialogos.avisos[0].som);
    EXPECT_TRUE(dialogos.erros.isEmpty());
    // Nothing else ran: the field, the registration and the state are as they were.
    EXPECT_EQ(e().tela.edtBrinco.texto(), QStringLiteral("?"));
    // The ambiguous serial is ignored: no ear tag on the registration, no read flag and the step
    // still F2.
    EXPECT_TRUE(r().numeroBrinco.isNull());
    EXPECT_FALSE(e().operacaoTela.leuBrinco);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
}

// ---- IdentificarBrinco ----------------------------------------------------------------------

struct CasoBrinco {
    // A row of IdentificarBrinco: SQL rows to run, a station preparation, the ear tag, the
    // expected message and its colour, the expected read flag and optional extra checks.
    const char *nome;
    QStringList linhas;
    std::function<void(Estacao &)> preparar;
    QString brinco;
    // A null message skips the caption check, for rows whose verificar checks the caption itself.
    QString mensagem;
    TCor cor;
    bool leuBrinco;
    std::function<void(Estacao &)> verificar;
};

// Lets gtest print the row by its name.
void PrintTo(const CasoBrinco &c, std::ostream *os)
{
    *os << c.nome;
}


class IdentificarBrincoTeste : public ComMotorECaso<EstacaoIdentificacaoTeste, CasoBrinco> {};

// Runs the SQL first and then the preparation, so a preparation can change station fields that the
// database rows would not reach.
TEST_P(IdentificarBrincoTeste, Identifica)
{
    const CasoBrinco &c = caso();
    banco.executar(c.linhas);
    // A colour no step uses: the steps that leave it unchanged keep it.
    e().tela.lblMensagem.corFonte = Cor::Marinho;
    if (c.preparar)
        c.preparar(e());
    e().IdentificarBrinco(c.brinco);
    // Only a null QString skips the check; an empty but non-null message would be compared.
    if (!c.mensagem.isNull())
        EXPECT_EQ(mensagem(), c.mensagem);
    EXPECT_EQ(corMensagem(), c.cor);
    EXPECT_EQ(e().operacaoTela.leuBrinco, c.leuBrinco);
    // Every row, refused or accepted, ends with the waiting-for-ear-tag panel hidden.
    EXPECT_FALSE(e().tela.pnlAguardandoBrinco.visivel);
    if (c.verificar)
        c.verificar(e());
}

// Marks document 1000 and GTA 1 as disqualified and gives each a history: VACINA on the document,
// GTAVENC and HEMAT on the GTA; the case SoAnomaliasDeDocumentoDesclassificado clears the
// document's flag and the VACINA line drops out.
const QStringList anomaliasPreAbate{
    "UPDATE ORBIS_PEC.DIA SET DESCLASSIFICADO = 1 WHERE ID_DIA = 1000",
    "UPDATE ORBIS_PEC.GTA SET DESCLASSIFICADO = 1 WHERE ID_GTA = 1",
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, MOTIVO_DESCLASSIFICACAO, "
    "RESULTADO_CLASSIFICACAO) VALUES (1, 1000, 'VACINA', 'NE')",
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, MOTIVO_DESCLASSIFICACAO, "
    "RESULTADO_CLASSIFICACAO) VALUES (1, 1, 'GTAVENC', 'NR')",
    // The destination does not count this one.
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, MOTIVO_DESCLASSIFICACAO, "
    "RESULTADO_CLASSIFICACAO) VALUES (2, 1, 'HEMAT', 'NE')",
};

// Rows for a missing lot, an exhausted lot (10 head slaughtered), "?" and empty input, documents
// accepted or already read, pre-slaughter anomalies, missing documents, pseudo-tags, corral
// corrections and the GTA kept on the lot.
const CasoBrinco casosBrinco[] = {
    {"SemLote", {}, [](Estacao &e) { e.operacaoTela.selecionouLoteAbate = false; }, Dia1000,
     QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Vermelho, false,
     [](Estacao &e) { EXPECT_TRUE(e.RegistroAbate.numeroBrinco.isNull()); }},
    {"LoteEsgotado", {}, [](Estacao &e) { e.RegistroAbate.quantidadeCbAbatidaLote = Valor(10); }, Dia1000,
     QStringLiteral("Lote Esgotado !"), Cor::Vermelho, false, nullptr},
    {"Interrogacao", {}, [](Estacao &e) { e.operacaoTela.atalhoAcionado = Atalho::F7; }, QStringLiteral(" ? "),
     QStringLiteral("Informe o Número do BRINCO antes!"), Cor::Branco, false,
     [](Estacao &e) { EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F2); }},
    {"Vazio", {}, nullptr, QString(), QStringLiteral("Informe o Número do BRINCO antes!"), Cor::Branco, false,
     nullptr},
    {"DocumentoOk", {}, nullptr, Dia1000, QStringLiteral("Brinco OK"), Cor::Branco, true,
     [](Estacao &e) {
         // Document 1000 gives sex F, 20 months in band 2 and NELORE, and the registration takes
         // all three over.
         const TRegistroAbate &r = e.RegistroAbate;
         EXPECT_EQ(r.numeroBrinco, Valor(Dia1000));
         EXPECT_EQ(r.DIA.idDIA.comoInteiro(), 1000);
         EXPECT_EQ(r.DIA.sexo.value, Valor("F"));
         EXPECT_EQ(r.DIA.idade.meses.comoInteiro(), 20);
         EXPECT_EQ(r.DIA.idade.idFaixa.comoInteiro(), 2);
         EXPECT_EQ(r.DIA.idade.codigoFaixa.comoInteiro(), 2);
         EXPECT_EQ(r.DIA.Raca.descricao, Valor("NELORE"));
         EXPECT_EQ(r.sexo.value, Valor("F"));
         EXPECT_EQ(r.idade.idFaixa.comoInteiro(), 2);
         EXPECT_EQ(r.idade.meses.comoInteiro(), 20);
         EXPECT_EQ(r.raca.idRaca.comoInteiro(), 10);
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("F"));
         EXPECT_EQ(e.tela.edtIdade.texto(), QStringLiteral("2"));
         EXPECT_EQ(e.tela.lblDescricaoIdadeMeses.caption, QStringLiteral("20"));
         EXPECT_EQ(e.tela.dblkRaca.chave.comoInteiro(), 10);
         EXPECT_EQ(r.idLinhaAbate.comoInteiro(), 2);
         // None of the four items is disqualified when the registration equals the document.
         for (const TAnomaliaItem *i : {&r.anomalias.DIA, &r.anomalias.sexo, &r.anomalias.idade, &r.anomalias.raca})
             EXPECT_FALSE(i->desclassificado) << i->siglaMotivo.toStdString();
         EXPECT_FALSE(r.anomalias.desclassificadoPreAbate);
         // The ear-tag field is not painted red, as it is for a missing document.
         EXPECT_EQ(e.tela.edtBrinco.cor, Cor::FaceBotao);
     }},
    {"DocumentoPeloSerialDoLote", {}, nullptr, QStringLiteral("123456"), QStringLiteral("Brinco OK"), Cor::Branco,
     true, [](Estacao &e) { EXPECT_EQ(e.RegistroAbate.DIA.idDIA.comoInteiro(), 1000); }},
    {"DocumentoJaRegistradoEmOutroLote",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (2, 1, 502, '2024-05-14 00:00:00', 2)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, ID_DIA) VALUES (1, '2024-05-14 00:00:00', 1, 2, 1, 1000)"},
     nullptr, Dia1000, QStringLiteral("Brinco já foi lido"), Cor::Vermelho, false, nullptr},
    {"DocumentoRegistradoEmOutraData",
     {"INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, ID_DIA) VALUES (1, '2024-05-13 00:00:00', 1, 1, 1, 1000)"},
     nullptr, Dia1000, QStringLiteral("Brinco OK"), Cor::Branco, true, nullptr},
    {"AnomaliasPreAbate", anomaliasPreAbate, nullptr, Dia1000, QString(), Cor::Vermelho, true,
     [](Estacao &e) {
         // The descriptions of the motives that count, joined by the database
         // in motive order (GTAVENC, VACINA).
         EXPECT_EQ(e.tela.lblMensagem.caption, QStringLiteral("GTA VENCIDA,SEM VACINA"));
         // HEMAT is not counted by the destination, so two of the three history lines stay, in the
         // order GTAVENC then VACINA.
         const TAnomalia &a = e.RegistroAbate.anomalias;
         EXPECT_TRUE(a.desclassificadoPreAbate);
         ASSERT_EQ(a.preAbate.size(), 2u);
         EXPECT_EQ(a.preAbate[0].siglaMotivo, QStringLiteral("GTAVENC"));
         EXPECT_EQ(a.preAbate[0].resultadoClassificacao, QStringLiteral("NR"));
         EXPECT_EQ(a.preAbate[1].siglaMotivo, QStringLiteral("VACINA"));
         EXPECT_EQ(a.preAbate[1].resultadoClassificacao, QStringLiteral("NE"));
     }},
    {"SoAnomaliasDeDocumentoDesclassificado",
     com(anomaliasPreAbate, {"UPDATE ORBIS_PEC.DIA SET DESCLASSIFICADO = 0 WHERE ID_DIA = 1000"}), nullptr, Dia1000,
     QStringLiteral("GTA VENCIDA"), Cor::Vermelho, true,
     [](Estacao &e) {
         // With the document's flag cleared, only the GTA's GTAVENC line counts.
         ASSERT_EQ(e.RegistroAbate.anomalias.preAbate.size(), 1u);
         EXPECT_EQ(e.RegistroAbate.anomalias.preAbate[0].siglaMotivo, QStringLiteral("GTAVENC"));
     }},
    {"AnomaliasQueODestinoNaoConta", anomaliasPreAbate,
     [](Estacao &e) { e.RegistroAbate.destino.siglaDestinoAbate = Valor("CN"); }, Dia1000, QStringLiteral("Brinco OK"),
     Cor::Branco, true, [](Estacao &e) { EXPECT_TRUE(e.RegistroAbate.anomalias.preAbate.empty()); }},
    // The automatic judgement: only the missing document counts; sex, age
    // and breed have no document to differ from.
    {"SemDocumento", {}, nullptr, QStringLiteral("76543210"), QStringLiteral("D.I.A. Não Localizado!"), Cor::Vermelho,
     true,
     [](Estacao &e) {
         // The missing document disqualifies its own item, while sex, age and breed stay clear and
         // the document id stays null.
         const TAnomalia &a = e.RegistroAbate.anomalias;
         EXPECT_TRUE(a.DIA.desclassificado);
         for (const TAnomaliaItem *i : {&a.sexo, &a.idade, &a.raca})
             EXPECT_FALSE(i->desclassificado) << i->siglaMotivo.toStdString();
         EXPECT_TRUE(e.RegistroAbate.DIA.idDIA.isNull());
         // The destination counts a missing document: the ear-tag field is red.
         EXPECT_EQ(e.tela.edtBrinco.cor, Cor::Vermelho);
         // Red field with white text marks the missing document on the ear-tag field.
         EXPECT_EQ(e.tela.edtBrinco.corFonte, Cor::Branco);
     }},
    // The operator's judgement starts from the four items marked.
    {"SemDocumentoJulgamentoDoOperador", {},
     [](Estacao &e) { e.Parametros.modoDesclassificacaoRastreab = Valor(1); }, QStringLiteral("76543210"),
     QStringLiteral("D.I.A. Não Localizado!"), Cor::Vermelho, true,
     [](Estacao &e) {
         // Mode 1 replaces the automatic judgement: document, age and breed start disqualified
         // even though no document value differs.
         const TAnomalia &a = e.RegistroAbate.anomalias;
         for (const TAnomaliaItem *i : {&a.DIA, &a.idade, &a.raca})
             EXPECT_TRUE(i->desclassificado) << i->siglaMotivo.toStdString();
     }},
    {"SemDocumentoRepetidoNoLote",
     {"INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 1, 1, '76543210')"},
     nullptr, QStringLiteral("76543210"), QStringLiteral("Brinco já foi lido"), Cor::Vermelho, false, nullptr},
    // A real ear tag is read once per slaughter date and company, whatever
    // lot it was registered in and whether a document was found for it.
    {"SemDocumentoRegistradoEmOutroLote",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (3, 1, 503, '2024-05-14 00:00:00', 3)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 3, 1, '76543210')"},
     nullptr, QStringLiteral("76543210"), QStringLiteral("Brinco já foi lido"), Cor::Vermelho, false, nullptr},
    {"DocumentoDoLoteRegistradoSemDocumentoEmOutroLote",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (3, 1, 503, '2024-05-14 00:00:00', 3)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 3, 1, '1055000001234567')"},
     nullptr, Dia1000, QStringLiteral("Brinco já foi lido"), Cor::Vermelho, false, nullptr},
    {"SemDocumentoRegistradoPorOutraEmpresa",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (3, 1, 503, '2024-05-14 00:00:00', 3)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 2, 3, 1, '76543210')"},
     nullptr, QStringLiteral("76543210"), QStringLiteral("D.I.A. Não Localizado!"), Cor::Vermelho, true, nullptr},
    {"SemDocumentoRegistradoEmOutroLoteEmOutraData",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (3, 1, 503, '2024-05-13 00:00:00', 3)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-13 00:00:00', 1, 3, 1, '76543210')"},
     nullptr, QStringLiteral("76543210"), QStringLiteral("D.I.A. Não Localizado!"), Cor::Vermelho, true, nullptr},
    // Pseudo-tags keep their own rule: the same one in another lot does not count.
    {"SemBrincoRegistradoEmOutroLote",
     {"INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) "
      "VALUES (3, 1, 503, '2024-05-14 00:00:00', 3)",
      "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 3, 1, 'SB')"},
     nullptr, QStringLiteral("SB"), QStringLiteral("Animal Sem Brinco!"), Cor::Branco, true, nullptr},
    {"SemBrincoSegundoAnimalSemLinhaNaVisao",
     {"INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 1, 1, 'SB')"},
     nullptr, QStringLiteral("SB"), QStringLiteral("Brinco já foi lido"), Cor::Vermelho, false, nullptr},
    {"SemBrincoSegundoAnimalComLinhaNaVisao",
     {"INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
      "SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (1, '2024-05-14 00:00:00', 1, 1, 1, 'SB')",
      "INSERT INTO ORBIS_PEC.IDENTIFICACAO_RASTREABILIDADE (ID_IDENTIFICACAO_RASTREAB, ID_DESTINO_ABATE, SIGLA, "
      "IDENTIFICACAO) VALUES (1, 1, 'SB', 'SB')"},
     nullptr, QStringLiteral("SB"), QStringLiteral("Animal Sem Brinco!"), Cor::Branco, true,
     [](Estacao &e) {
         // The second SB in the lot is accepted as a new animal with no sex, because an
         // identification row for SB exists in the destination's table.
         EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor("SB"));
         EXPECT_TRUE(e.RegistroAbate.sexo.value.isNull());
     }},
    {"SemBrincoExportavel", {}, nullptr, QStringLiteral("SB-EX"), QStringLiteral("Animal sem Brinco - Exportável!"),
     Cor::Branco, true, nullptr},
    {"NaoRastreado", {}, nullptr, QStringLiteral("NR"), QStringLiteral("Animal Não Rastreado!"), Cor::Branco, true,
     nullptr},
    {"CorrecoesDoCurral",
     {"INSERT INTO ORBIS_PEC.REGISTRO_CURRAL (ID_REGISTRO_CURRAL, ID_LOTE_ABATE, ID_DIA, SEXO, ID_IDADE, ID_RACA) "
      "VALUES (1, 1, 1000, 'M', 3, 11)"},
     nullptr, Dia1000, QStringLiteral("Brinco OK"), Cor::Branco, true,
     [](Estacao &e) {
         // The corral's M, band 3 and breed 11 replace the document's F, band 2 and breed 10 on
         // screen and on the registration, and each differing item is disqualified.
         const TRegistroAbate &r = e.RegistroAbate;
         // The corral's values are shown and judged against the document's.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("M"));
         EXPECT_EQ(r.sexo.value, Valor("M"));
         EXPECT_TRUE(r.anomalias.sexo.desclassificado);
         EXPECT_EQ(e.tela.edtIdade.texto(), QStringLiteral("3"));
         EXPECT_EQ(r.idade.idFaixa.comoInteiro(), 3);
         EXPECT_TRUE(r.anomalias.idade.desclassificado);
         EXPECT_EQ(r.raca.idRaca.comoInteiro(), 11);
         EXPECT_TRUE(r.anomalias.raca.desclassificado);
         EXPECT_EQ(r.idLinhaAbate.comoInteiro(), 1);
         EXPECT_EQ(e.tela.edtSexo.cor, Cor::Vermelho);
         EXPECT_EQ(e.tela.dblkRaca.cor, Cor::Vermelho);
         // The document itself is unchanged.
         EXPECT_EQ(r.DIA.sexo.value, Valor("F"));
     }},
    {"CurralIgualAoDocumento",
     {"INSERT INTO ORBIS_PEC.REGISTRO_CURRAL (ID_REGISTRO_CURRAL, ID_LOTE_ABATE, ID_DIA, SEXO, ID_IDADE, ID_RACA) "
      "VALUES (1, 1, 1000, 'F', 2, 10)"},
     nullptr, Dia1000, QStringLiteral("Brinco OK"), Cor::Branco, true,
     [](Estacao &e) {
         // Corral values equal to the document's disqualify nothing.
         EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("F"));
         EXPECT_FALSE(e.RegistroAbate.anomalias.sexo.desclassificado);
         EXPECT_FALSE(e.RegistroAbate.anomalias.idade.desclassificado);
     }},
    {"GtaDoLoteQuandoAEmpresaCadastraNoLote",
     {"UPDATE ORBIS_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = 1",
      "DELETE FROM ORBIS_PEC.LOTE_ABATE_CURRAL",
      "UPDATE ORBIS_PEC.GTA SET ID_LOTE_ABATE = 1"},
     nullptr, Dia1001, QStringLiteral("Brinco OK"), Cor::Branco, true,
     [](Estacao &e) { EXPECT_EQ(e.RegistroAbate.DIA.idDIA.comoInteiro(), 1001); }},
};

// Every ear-tag row runs on every engine.
INSTANTIATE_TEST_SUITE_P(Passos, IdentificarBrincoTeste, ::testing::Combine(motores, ::testing::ValuesIn(casosBrinco)), nomeMotorECaso<CasoBrinco>);

// ---- IdentificarCracha ----------------------------------------------------------------------

TEST_P(IdentificacaoMotor, CrachaPorEstado)
{
    // One state before IdentificarCracha: the read flag, the identification method, whether badge
    // 0037 is already registered, and the message, flag, step and badge expected after it.
    struct Caso {
        const char *nome;
        bool leuBrinco;
        const char *metodo;
        bool crachaRegistrado;
        QString mensagem;
        bool leuCracha;
        int atalho;
        Valor numeroCracha;
    };
    // The refusal message carries the slaughter date in day/month/year form.
    const QString lido = QStringLiteral("Crachá já lido nesta data de abate (14/05/2024) !");
    // With no ear tag the badge is refused and the step returns to F2; method E skips the badge
    // and goes to F5; a badge already registered is refused, stays in F4 and clears the
    // registration's badge; a free badge is accepted.
    const Caso casos[] = {
        {"SemBrinco", false, "C", false, QStringLiteral("Informe o BRINCO para poder continuar!"), false, Atalho::F2,
         Valor("ANTES")},
        {"Etiqueta", true, "E", false, QString(), false, Atalho::F5, Valor("ANTES")},
        {"JaLido", true, "C", true, lido, false, Atalho::F4, Valor()},
        {"Livre", true, "C", false, QString(), true, Atalho::F5, Valor("0037")},
    };
    // Each case wipes the registrations and rewrites the state, so no case depends on the one
    // before.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        banco.executar(QStringLiteral("DELETE FROM ORBIS_PEC.REGISTRO_ABATE"));
        if (c.crachaRegistrado)
            registrar(1, QStringLiteral("CRACHA"), QStringLiteral("'0037'"));
        e().tela.lblMensagem.caption.clear();
        e().operacaoTela.leuBrinco = c.leuBrinco;
        // The read flag starts true so the cases that expect false show that the method clears it.
        e().operacaoTela.leuCracha = true;
        e().operacaoTela.atalhoAcionado = Atalho::F4;
        e().Parametros.metodoIdentificaAnimalAbate = Valor(c.metodo);
        // ANTES marks the badge so the cases can tell a kept value from a cleared or new one.
        r().numeroCracha = Valor("ANTES");
        e().tela.lblMensagem.corFonte = Cor::Branco;
        e().IdentificarCracha(QStringLiteral("0037"));
        EXPECT_EQ(mensagem(), c.mensagem);
        // A badge already read is a refusal: red, whatever the line was.
        if (c.mensagem == lido)
            EXPECT_EQ(corMensagem(), Cor::Vermelho);
        EXPECT_EQ(e().operacaoTela.leuCracha, c.leuCracha);
        EXPECT_EQ(e().operacaoTela.atalhoAcionado, c.atalho);
        EXPECT_EQ(r().numeroCracha, c.numeroCracha);
    }
    // A badge of another date is free.
    banco.executar(QStringLiteral("DELETE FROM ORBIS_PEC.REGISTRO_ABATE"));
    // The same badge registered on the day before does not block today's read.
    registrar(1, QStringLiteral("CRACHA"), QStringLiteral("'0037'"), QStringLiteral("2024-05-13"));
    e().Parametros.metodoIdentificaAnimalAbate = Valor("C");
    e().IdentificarCracha(QStringLiteral("0037"));
    EXPECT_TRUE(e().operacaoTela.leuCracha);
}

// The duplicate check runs on every scan: its statement stays compiled on
// the connection and, run again, sees the registrations written since.
TEST_P(IdentificacaoMotor, BrincoJaRegistradoMantemOComandoCompilado)
{
    // With no registrations left, the first check can only compile the statement and answer false.
    banco.executar(QStringLiteral("DELETE FROM ORBIS_PEC.REGISTRO_ABATE"));
    const Conexao &c = banco.conexao();
    // The first call is left out of the count, since it is the one that compiles the statement.
    EXPECT_FALSE(e().BrincoJaRegistrado(QStringLiteral("X1")));
    // Statements compiled by the checks after the first one (none: the
    // others below only write the rows the checks must see).
    quint64 compiladosNasVerificacoes = 0;
    // Counts the statements the connection compiled during one check and adds them to the total.
    const auto verificar = [&](const QString &brinco) {
        const quint64 antes = c.comandosCompilados();
        const bool r = e().BrincoJaRegistrado(brinco);
        compiladosNasVerificacoes += c.comandosCompilados() - antes;
        return r;
    };
    EXPECT_FALSE(verificar(QStringLiteral("X2")));
    // A registration with ear tag X1 written after the statement was compiled; the next check must
    // still see it.
    registrar(1, QStringLiteral("NUMERO_BRINCO"), QStringLiteral("'X1'"));
    EXPECT_TRUE(verificar(QStringLiteral("X1")));
    EXPECT_FALSE(verificar(QStringLiteral("X2")));
    // By document: the same statement, another branch.
    r().DIA.idDIA = Valor(1000);
    EXPECT_FALSE(verificar(QStringLiteral("X3")));
    registrar(2, QStringLiteral("ID_DIA"), QStringLiteral("1000"));
    EXPECT_TRUE(verificar(QStringLiteral("X3")));
    // No check after the first compiled a statement.
    EXPECT_EQ(compiladosNasVerificacoes, 0u);
}

// ---- ValidarCodigoDigitado ------------------------------------------------------------------

TEST_P(IdentificacaoMotor, CodigoDigitado)
{
    // One typed entry: the step, the ear-tag and badge field texts, and the message and ear tag
    // expected after ValidarCodigoDigitado.
    struct Caso {
        int atalho;
        QString brinco;
        QString cracha;
        QString mensagem;
        Valor numeroBrinco;
    };
    const QString invalido = QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!");
    // In F2 "12A45", "?" and blanks are invalid, SB-EX and SB are pseudo-tags and Dia1000 reads
    // its document; in F4 "?" and empty badges are invalid; in F5 nothing happens and the message
    // stays "antes".
    const Caso casos[] = {
        {Atalho::F2, QStringLiteral("12A45"), QString(), invalido, Valor()},
        {Atalho::F2, QStringLiteral("?"), QString(), invalido, Valor()},
        {Atalho::F2, QStringLiteral("  "), QString(), invalido, Valor()},
        {Atalho::F2, QStringLiteral("SB-EX"), QString(), QStringLiteral("Animal sem Brinco - Exportável!"),
         Valor("SB-EX")},
        {Atalho::F2, QStringLiteral("SB"), QString(), QStringLiteral("Animal Sem Brinco!"), Valor("SB")},
        {Atalho::F2, Dia1000, QString(), QStringLiteral("Brinco OK"), Valor(Dia1000)},
        {Atalho::F4, QString(), QStringLiteral("?"), QStringLiteral("NÚMERO DO CRACHÁ INVÁLIDO!"), Valor()},
        {Atalho::F4, QString(), QString(), QStringLiteral("NÚMERO DO CRACHÁ INVÁLIDO!"), Valor()},
        {Atalho::F5, QStringLiteral("12A45"), QString(), QStringLiteral("antes"), Valor()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.brinco.toStdString() + "/" + c.cracha.toStdString());
        // Clears the animal between cases so no ear tag carries over.
        e().LimparAnimal();
        // A marker message, so the F5 case can show that no message was written.
        e().tela.lblMensagem.caption = QStringLiteral("antes");
        e().tela.edtBrinco.setTexto(c.brinco);
        e().tela.edtCracha.setTexto(c.cracha);
        e().operacaoTela.atalhoAcionado = c.atalho;
        e().ValidarCodigoDigitado();
        EXPECT_EQ(mensagem(), c.mensagem);
        EXPECT_EQ(r().numeroBrinco, c.numeroBrinco);
        // An invalid entry leaves the step unchanged and shows its message in red.
        if (c.mensagem.contains(QStringLiteral("INVÁLIDO"))) {
            EXPECT_EQ(e().operacaoTela.atalhoAcionado, c.atalho);
            // A refused number is a refusal: red.
            EXPECT_EQ(corMensagem(), Cor::Vermelho);
        }
    }
}

// ---- RFID -------------------------------------------------------------------------------------

TEST_P(IdentificacaoMotor, TagRFIDNormalizada)
{
    // Turns on the second reader, so tags are processed.
    e().parametroPeriferico.AtivaLeitor2 = 1;
    // The tag is trimmed and uppercased; from a 40-character code the expected tag is the 15
    // characters from position 7, from a 20-digit code the first 15, and an empty code gives an
    // empty field and a null tag.
    const struct {
        QString codigo;
        QString tag;
    } casos[] = {
        {QStringLiteral("  abc123  "), QStringLiteral("ABC123")},
        {QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"), QStringLiteral("789ABCDEFGHIJKL")},
        {QStringLiteral("98765432109876543210"), QStringLiteral("987654321098765")},
        {QString(), QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        // The tag is processed in the sex step F5 for every case.
        e().operacaoTela.atalhoAcionado = Atalho::F5;
        e().ProcessarTagRFID(c.codigo);
        EXPECT_EQ(e().tela.edtIdentificadorRFID.texto(), c.tag);
        EXPECT_EQ(r().tagRFID, c.tag.isEmpty() ? Valor() : Valor(c.tag));
        EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
    }
}

TEST_P(IdentificacaoMotor, TagRFIDRepetidaNoLoteRecusadaPorDoisSegundos)
{
    // Tag ABC123 registered in lot 1 before the ear tag is read.
    registrar(1, QStringLiteral("TAG_RFID"), QStringLiteral("'ABC123'"));
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    // Reads document 1000 from F2 so the station has an animal in the lot, then marks the badge
    // read.
    e().ProcessarCodigoLido(Dia1000);
    e().operacaoTela.leuCracha = true;

    // Without the RFID reader the tag is never checked.
    e().parametroPeriferico.AtivaLeitor2 = 0;
    // With the reader off, the repeated tag is accepted and no error is raised.
    e().ProcessarTagRFID(QStringLiteral("ABC123"));
    EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
    EXPECT_EQ(r().tagRFID, Valor("ABC123"));

    e().parametroPeriferico.AtivaLeitor2 = 1;
    // With the reader on, the same tag is refused in red: the registration's tag is cleared, the
    // field and its panel turn red, confirm is disabled and a 2000 ms timer starts.
    e().ProcessarTagRFID(QStringLiteral("ABC123"));
    EXPECT_EQ(mensagem(), QStringLiteral("O Identificador RFID já foi lido neste lote!"));
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_TRUE(e().operacaoTela.erroLeituraRFID);
    EXPECT_TRUE(r().tagRFID.isNull());
    EXPECT_EQ(e().tela.edtIdentificadorRFID.cor, Cor::Vermelho);
    EXPECT_EQ(e().tela.pnlEdtIdentificadorRFID.cor, Cor::Vermelho);
    EXPECT_EQ(e().tela.edtIdentificadorRFID.corFonte, Cor::Branco);
    EXPECT_FALSE(e().tela.btnConfirma.habilitado);
    EXPECT_TRUE(e().tela.TimerLimpaMensagem.habilitado);
    EXPECT_EQ(e().tela.TimerLimpaMensagem.intervalo, 2000);

    // The timer's tick clears the refusal.
    e().TimerDisparado(e().tela.TimerLimpaMensagem);
    EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
    EXPECT_EQ(mensagem(), QString());
    EXPECT_EQ(e().tela.edtIdentificadorRFID.texto(), QString());
    EXPECT_EQ(e().tela.edtIdentificadorRFID.cor, Cor::FaceBotao);
    EXPECT_FALSE(e().tela.TimerLimpaMensagem.habilitado);
    EXPECT_TRUE(e().tela.btnConfirma.habilitado);

    // Another tag of the lot is accepted; the same tag in another lot too.
    e().ProcessarTagRFID(QStringLiteral("XYZ999"));
    EXPECT_FALSE(e().operacaoTela.erroLeituraRFID);
    EXPECT_EQ(r().tagRFID, Valor("XYZ999"));
    // VerificarTagRFIDLote answers true when the tag is free in the registration's lot: ABC123 is
    // free in lot 2 and taken in lot 1.
    r().tagRFID = Valor("ABC123");
    r().idLoteAbate = Valor(2);
    EXPECT_TRUE(e().VerificarTagRFIDLote());
    r().idLoteAbate = Valor(1);
    EXPECT_FALSE(e().VerificarTagRFIDLote());
}

TEST_P(IdentificacaoMotor, TagRFIDAguardandoBrincoReentraNoCampoDoBrinco)
{
    // The ear-tag field has the focus and the form's key preview is off.
    e().tela.pnlEdtBrinco.habilitado = true;
    // The ear-tag field holds the focus before the tag arrives.
    e().DefinirFoco(e().tela.edtBrinco);
    ASSERT_FALSE(e().tela.KeyPreview);
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    // A tag read while waiting for the ear tag turns key preview on and runs the F2 entry actions
    // again, keeping the step at F2.
    e().ProcessarTagRFID(QStringLiteral("TAG1"));
    EXPECT_TRUE(e().tela.KeyPreview);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    // The F2 entry actions ran: the ear-tag field is enabled and focused.
    EXPECT_TRUE(e().tela.pnlEdtBrinco.habilitado);
    EXPECT_EQ(e().tela.foco, &e().tela.edtBrinco);
    // The tag is still stored on the registration.
    EXPECT_EQ(r().tagRFID, Valor("TAG1"));
}

// ---- Re-entrancy ------------------------------------------------------------------------------

TEST_P(IdentificacaoMotor, PacoteDoLeitorDuranteUmDespacho)
{
    // While the ear tag is being processed, the window lets a queued reader
    // packet (the command "S1") run inside the dispatch.
    int injetados = 0;
    // The hook runs while the dispatch lets the window process messages; it injects S1 once, and
    // only after the ear tag has been read.
    e().processarMensagens = [&] {
        if (injetados == 0 && e().operacaoTela.leuBrinco) {
            ++injetados;
            e().ExecutarTratado([&] { e().ComDataPacketPacket(QStringLiteral("S1")); });
        }
    };
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    // The ear tag arrives as a reader packet from F2, the same way as the injected command.
    e().ExecutarTratado([&] { e().ComDataPacketPacket(Dia1000); });
    // Cleared so no later dispatch runs the hook again.
    e().processarMensagens = nullptr;

    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    // The S1 packet ran once, inside the ear-tag dispatch, without an error.
    EXPECT_EQ(injetados, 1);
    EXPECT_TRUE(e().operacaoTela.leuBrinco);
    EXPECT_EQ(r().numeroBrinco, Valor(Dia1000));
    // The packet ran after the document was taken over: its sex stays.
    EXPECT_EQ(e().tela.edtSexo.texto(), QStringLiteral("M"));
    EXPECT_EQ(r().sexo.value, Valor("M"));
    EXPECT_TRUE(r().anomalias.sexo.desclassificado);
    // The ear tag came from the reader, so it is not flagged as typed by hand.
    EXPECT_EQ(e().operacaoTela.brincoManual, 0);
}

// A keyboard-wedge reader typing into the focused ear-tag field ("X", the
// code, Enter): the code is read as the reader's, not as typed.
TEST_P(IdentificacaoMotor, LeitorDeTecladoNoCampoDoBrincoNaoEhDigitacao)
{
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    // The F2 entry actions focus the ear-tag field with key preview off.
    e().ExecutarAtalho();
    ASSERT_EQ(t().foco, &t().edtBrinco);
    ASSERT_FALSE(t().KeyPreview);
    // Sends a key first as a key press; only if TeclaPressionada does not consume it does it
    // arrive as a typed character.
    const auto tecla = [&](int vk, QChar c) {
        e().ExecutarTratado([&] {
            if (!e().TeclaPressionada(t().foco, vk, {}))
                e().CaracterDigitado(t().foco, c);
        });
    };
    // "X" first, then each character of Dia1000, then Enter, as the keyboard-wedge reader sends
    // them.
    tecla('X', QLatin1Char('X'));
    for (const QChar c : Dia1000)
        tecla(c.unicode(), c);
    tecla(Tecla::Enter, QChar(Tecla::Enter));

    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    // The read goes through as the reader's: the ear tag is Dia1000, it is read and brincoManual
    // stays 0.
    EXPECT_EQ(r().numeroBrinco, Valor(Dia1000));
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << mensagem().toStdString();
    EXPECT_EQ(e().operacaoTela.brincoManual, 0);

    // Typed by the operator it is manual.
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().ExecutarAtalho();
    // A single digit typed after entering F2 again sets brincoManual to 1.
    tecla('1', QLatin1Char('1'));
    EXPECT_EQ(e().operacaoTela.brincoManual, 1);
}

// Every IdentificacaoMotor test runs on every engine of motores, named by nomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, IdentificacaoMotor, motores, nomeDoMotor);

} // namespace
} // namespace rastro::teste
