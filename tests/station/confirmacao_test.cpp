// The registration commit: the eleven checks, the classification result,
// the anomaly history, the badge of a printed label, the sequence, and the
// rollback of everything on a failure inside the transaction (a constraint,
// the label printer).
#include "confirmacao_apoio.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace rastro;
using namespace rastro::teste;

namespace {

// ---- The eleven checks ----------------------------------------------------------------

// A complete animal where every check applies: badge read at this point,
// breed required, species and stamp informed.
class ChecagensTeste : public ConfirmacaoTeste {
protected:
    // Builds one complete animal that passes all eleven checks, so each table case can break
    // exactly one thing and see which check stops the confirmation. The parameters are set first
    // and the lot and animal prepared after. The record fields are then set after prepararAnimal,
    // so the values the checks read are the ones written here.
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        // Badge point 1 with method "C" makes the badge check (4) apply. The breed and species
        // flags make checks 7 and 8 apply instead of being skipped.
        TParametros &p = e().Parametros;
        p.pontoLeituraCracha = Valor(1);
        p.metodoIdentificaAnimalAbate = Valor(QStringLiteral("C"));
        p.obriga_raca_primeiro_ponto = Valor(1);
        p.informa_genero_primeiro_ponto = Valor(1);
        p.informar_veiculo_ponto1 = Valor(1);
        escolherLote();
        prepararAnimal(QStringLiteral("BR0001"));
        TRegistroAbate &r = e().RegistroAbate;
        // The badge check needs both the read flag and a usable number. The cases crachaNaoLido
        // and crachaInterrogacao each break one of the two.
        e().operacaoTela.leuCracha = true;
        r.numeroCracha = Valor(QStringLiteral("C123"));
        r.sexo.value = Valor(QStringLiteral("M"));
        // Sex and age are set both in the record and in the screen fields. The age cases show that
        // check 6 also reads the edtIdade text, so the two must agree for the animal to pass.
        t().edtSexo.setTexto(QStringLiteral("M"));
        r.idade.idFaixa = Valor(2);
        t().edtIdade.setTexto(QStringLiteral("2"));
        r.raca.idRaca = Valor(1);
        // Species 1 is male and has a weighing class at company 1, so checks 9 and 10 pass. Cases
        // generoSemClassificacaoPesagem (6) and sexoDifereDoGenero (2) swap it for one that fails.
        r.especie.idEspecieGado = Valor(1); // BOI GORDO, male, weighing class of company 1
        // The stamp checked by check 11. AnimalCompletoEGravado expects this 6 in
        // ID_RECEBIMENTO_GADO.
        r.id_recebimento_gado = Valor(6);
    }
};

// Fixtures run once per database engine in motores, through the suites instantiated at the end of
// the file. The tables below combine engines with cases instead.
class ChecagensMotor : public ComMotor<ChecagensTeste> {};
class ConfirmacaoMotor : public ComMotor<ConfirmacaoTeste> {};

// One row of the check table. It holds how to break the complete animal, the message, font colour,
// shortcut code and panel that the refused confirmation must leave.
struct CasoChecagem {
    const char *nome;
    // Receives the station and changes only what its check reads. Some cases clear several fields,
    // to show which check wins.
    std::function<void(TF_PontoControleRastreabilidade1 &)> quebrar;
    QString mensagem;
    TCor cor;
    // Expected value of operacaoTela.atalhoAcionado after the refusal. These are the same key
    // codes tecla sends, with 114 used for F3 in the end-to-end test.
    int atalho;
    // Pointer to a TTela panel member. The test dereferences it with t().*c.painel to check that
    // panel's highlight colour.
    TPainel TTela::*painel; // the highlighted shortcut panel
};
// Google Test prints a parameter through PrintTo when a case fails. Printing only the name keeps
// the lambda and member-pointer fields out of the output.
void PrintTo(const CasoChecagem &c, std::ostream *os)
{
    *os << c.nome;
}

// Parameter is the pair (engine, case); caso() returns the case half.
class ChecagensTabela : public ComMotorECaso<ChecagensTeste, CasoChecagem> {};

// Every case runs the same path: break one thing, press confirm, then check that the message,
// colour, shortcut and panel match and that nothing was written.
TEST_P(ChecagensTabela, ParaComMensagemCorEAtalho)
{
    const CasoChecagem &c = caso();
    const qint64 antes = totalRegistros();
    // A sentinel caption, so a case that expects the check to stop silently can prove that the
    // caption was left untouched.
    t().lblMensagem.caption = QStringLiteral("(anterior)");
    c.quebrar(e());
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, c.mensagem);
    // The colour is only compared when a new message was written. With the sentinel still shown,
    // the check never set a colour.
    if (c.mensagem != QStringLiteral("(anterior)"))
        EXPECT_EQ(t().lblMensagem.corFonte, c.cor);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, c.atalho);
    EXPECT_EQ((t().*c.painel).cor, Cor::DestaqueAtalho);
    // A refused check must not insert a row.
    EXPECT_EQ(totalRegistros(), antes);
    // A refusal by a check is not a database error, so the technical line must stay empty.
    EXPECT_TRUE(t().lblMensagemTecnica.caption.isEmpty());
}

// Cases are numbered after the checks (2 to 11). Check 1, the duplicate RFID tag, has its own test
// below because it keeps the shortcut as it was.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ChecagensTabela,
    ::testing::Combine(motores, ::testing::Values(
        // 2: no lot comes first, whatever else is missing.
        CasoChecagem{"semLote",
                     [](TF_PontoControleRastreabilidade1 &f) {
                         // Everything is cleared together to prove that the lot check runs before
                         // every other one.
                         f.operacaoTela.selecionouLoteAbate = false;
                         f.operacaoTela.leuBrinco = false;
                         f.operacaoTela.leuCracha = false;
                         f.RegistroAbate.sexo.value = Valor();
                         f.RegistroAbate.idade.idFaixa = Valor();
                         f.RegistroAbate.raca.idRaca = Valor();
                         f.RegistroAbate.especie.idEspecieGado = Valor();
                         f.RegistroAbate.id_recebimento_gado = Valor();
                     },
                     QStringLiteral("Selecione o LOTE para poder CONFIRMAR!"), Cor::Branco, 114, &TTela::pnlAtalhoLote},
        // 3.
        CasoChecagem{"brincoNaoLido", [](TF_PontoControleRastreabilidade1 &f) { f.operacaoTela.leuBrinco = false; },
                     QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), Cor::Branco, 113, &TTela::pnlAtalhoBrinco},
        CasoChecagem{"brincoDeUmCaractere",
                     [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.numeroBrinco = Valor(QStringLiteral(" 7 ")); },
                     QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), Cor::Branco, 113, &TTela::pnlAtalhoBrinco},
        // 4.
        CasoChecagem{"crachaInterrogacao",
                     [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.numeroCracha = Valor(QStringLiteral("?")); },
                     QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"), Cor::Branco, 115, &TTela::pnlAtalhoCracha},
        CasoChecagem{"crachaNaoLido", [](TF_PontoControleRastreabilidade1 &f) { f.operacaoTela.leuCracha = false; },
                     QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"), Cor::Branco, 115, &TTela::pnlAtalhoCracha},
        // 5.
        CasoChecagem{"semSexo", [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.sexo.value = Valor(); },
                     QStringLiteral("Informe o SEXO para poder CONFIRMAR!"), Cor::Branco, 116, &TTela::pnlAtalhoSexo},
        // 6: empty, unknown, and known but not yet taken.
        CasoChecagem{"semIdade",
                     [](TF_PontoControleRastreabilidade1 &f) {
                         // Blank age: the screen text holds only spaces and the band is empty.
                         f.RegistroAbate.idade.idFaixa = Valor();
                         f.tela.edtIdade.setTexto(QStringLiteral("  "));
                     },
                     QStringLiteral("Informe a IDADE para poder CONFIRMAR!"), Cor::Branco, 117, &TTela::pnlAtalhoIdade},
        CasoChecagem{"idadeNaoCadastrada",
                     [](TF_PontoControleRastreabilidade1 &f) {
                         // A band number that is not registered gets its own message, different
                         // from the blank case.
                         f.RegistroAbate.idade.idFaixa = Valor();
                         f.tela.edtIdade.setTexto(QStringLiteral("9"));
                     },
                     QStringLiteral("IDADE informada não cadastrada!!"), Cor::Branco, 117, &TTela::pnlAtalhoIdade},
        CasoChecagem{"idadeConhecidaAindaNaoTomada",
                     [](TF_PontoControleRastreabilidade1 &f) {
                         // Band 3 exists but has not been taken into the record. The check stops
                         // without writing, so the caption stays at the sentinel while the age
                         // shortcut is still highlighted.
                         f.RegistroAbate.idade.idFaixa = Valor();
                         f.tela.edtIdade.setTexto(QStringLiteral("3"));
                     },
                     QStringLiteral("(anterior)"), Cor::Branco, 117, &TTela::pnlAtalhoIdade},
        // 7.
        CasoChecagem{"semRaca", [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.raca.idRaca = Valor(); },
                     QStringLiteral("Informe a RAÇA para poder CONFIRMAR!"), Cor::Branco, 118, &TTela::pnlAtalhoRaca},
        // 8.
        CasoChecagem{"semGenero",
                     [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.especie.idEspecieGado = Valor(); },
                     QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!"), Cor::Branco, 120, &TTela::pnlAtalhoGenero},
        // 9: BÚFALO has no weighing class at company 1.
        CasoChecagem{"generoSemClassificacaoPesagem",
                     [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.especie.idEspecieGado = Valor(6); },
                     QStringLiteral("Não existe Classificação Pesagem para o Gênero Selecionado!"), Cor::Vermelho, 120,
                     &TTela::pnlAtalhoGenero},
        // 10: VACA GORDA is female.
        CasoChecagem{"sexoDifereDoGenero",
                     [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.especie.idEspecieGado = Valor(2); },
                     QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!"), Cor::Vermelho, 116,
                     &TTela::pnlAtalhoSexo},
        // 11.
        CasoChecagem{"semCarimbo", [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.id_recebimento_gado = Valor(); },
                     QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"), Cor::Vermelho, 121,
                     &TTela::pnlAtalhoCarimbo})),
    nomeMotorECaso<CasoChecagem>);

// Check 1: an RFID tag already registered in the lot stops with the reader's
// own message and leaves the shortcut as it was.
TEST_P(ChecagensMotor, TagRFIDJaLidaNoLoteParaSemMudarOAtalho)
{
    // An earlier row in the test lot carrying the same RFID tag that the animal will present.
    executar(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                            "ID_LOTE_ABATE, SEQUENCIA_ABATE, TAG_RFID) VALUES (99000001, '2001-01-01 00:00:00', 1, %1, "
                            "1, '982000111222333')").arg(loteTeste));
    // The peripheral setting is switched on before the tag is set; with it, the test expects check
    // 1 to fire.
    e().parametroPeriferico.AtivaLeitor2 = 1;
    e().RegistroAbate.tagRFID = Valor(QStringLiteral("982000111222333"));
    // A shortcut other than the one any check would choose. Check 1 must leave it at 118 with the
    // breed panel still highlighted.
    e().operacaoTela.atalhoAcionado = 118;
    const qint64 antes = totalRegistros();
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("O Identificador RFID já foi lido neste lote!"));
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, 118);
    EXPECT_EQ(t().pnlAtalhoRaca.cor, Cor::DestaqueAtalho);
    EXPECT_EQ(totalRegistros(), antes);
}

// The complete animal passes every check and is written.
TEST_P(ChecagensMotor, AnimalCompletoEGravado)
{
    // The success path: no technical message, "CONFIRMADO!", and one row carrying the badge, sex,
    // stamp and breed from SetUp.
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagemTecnica.caption, QString());
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    ASSERT_EQ(registrosDoBrinco(QStringLiteral("BR0001")), 1);
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR0001"), QStringLiteral("CRACHA")).comoTexto(), QStringLiteral("C123"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR0001"), QStringLiteral("SEXO")).comoTexto(), QStringLiteral("M"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR0001"), QStringLiteral("ID_RECEBIMENTO_GADO")).comoInteiro(), 6);
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR0001"), QStringLiteral("ID_RACA")).comoInteiro(), 1);
}

// With a reader line ("L") the ear-tag field has the focus after every
// attempt, a refused one included.
TEST_P(ChecagensMotor, LeitorDeLinhaVoltaAoBrincoAposCadaTentativa)
{
    // With a reader line the shortcut goes back to the ear tag (113), even on a refusal that would
    // otherwise point at sex (116).
    e().Parametros.tipo_leitor = Valor(QStringLiteral("L"));
    e().RegistroAbate.sexo.value = Valor();
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Informe o SEXO para poder CONFIRMAR!"));
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(t().foco, &t().edtBrinco);

    // Focus is cleared so that the second assertion shows the successful confirmation set it
    // again.
    t().foco = nullptr;
    e().RegistroAbate.sexo.value = Valor(QStringLiteral("M"));
    e().btnConfirmaClick();
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("BR0001")), 1);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(t().foco, &t().edtBrinco);
}

// ---- Classification result --------------------------------------------------------------

struct CasoResultado {
    const char *nome;
    QString brinco;
    std::function<void(TAnomalia &)> marcar;
    QString resultado;
};
void PrintTo(const CasoResultado &c, std::ostream *os)
{
    *os << c.nome;
}

// Engine combined with the result case.
class ResultadoTabela : public ComMotorECaso<ConfirmacaoTeste, CasoResultado> {};

TEST_P(ResultadoTabela, ResultadoDaClassificacao)
{
    const CasoResultado &c = caso();
    // The pseudo-tag siglas are set to fixed strings, so a case's brinco "SB", "NR" or "SB-EX" is
    // recognised as that pseudo-tag.
    e().SiglaRastreabilidade.NR = QStringLiteral("NR");
    e().SiglaRastreabilidade.SB = QStringLiteral("SB");
    e().SiglaRastreabilidade.SB_EX = QStringLiteral("SB-EX");
    prepararAnimal(c.brinco);
    // Every item is counted by the destination first. A case that wants an item ignored turns its
    // validar flag off after this.
    TAnomalia &a = e().RegistroAbate.anomalias;
    for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        i->validar = true;
    a.validarPreAbate = true;
    c.marcar(a);
    // Calls the calculation directly, with no write, so only the flags and the tag decide the
    // result.
    EXPECT_EQ(e().CalcularResultadoClassificacao(), c.resultado);
}

// Leaves every anomaly unraised.
const auto nada = [](TAnomalia &) {};
// Raises every anomaly item and the pre-slaughter one. The pseudo-tag cases use it to show that
// their fixed result wins anyway.
const auto tudo = [](TAnomalia &a) {
    for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        i->desclassificado = true;
    a.desclassificadoPreAbate = true;
};

// The table's rule: SB and NR always give "NR" and SB-EX always "EX". Otherwise any counted DIA,
// sex, age, breed, chronology or pre-slaughter anomaly gives "NE". Receipt sex, manual
// disqualification and uncounted items leave "EX".
INSTANTIATE_TEST_SUITE_P(
    Tabela, ResultadoTabela,
    ::testing::Combine(motores, ::testing::Values(
        CasoResultado{"limpo", QStringLiteral("BR1"), nada, QStringLiteral("EX")},
        CasoResultado{"sbSempreNR", QStringLiteral("SB"), tudo, QStringLiteral("NR")},
        CasoResultado{"nrSempreNR", QStringLiteral("NR"), nada, QStringLiteral("NR")},
        CasoResultado{"sbExSempreEX", QStringLiteral("SB-EX"), tudo, QStringLiteral("EX")},
        CasoResultado{"dia", QStringLiteral("BR1"), [](TAnomalia &a) { a.DIA.desclassificado = true; }, QStringLiteral("NE")},
        CasoResultado{"sexo", QStringLiteral("BR1"), [](TAnomalia &a) { a.sexo.desclassificado = true; }, QStringLiteral("NE")},
        CasoResultado{"idade", QStringLiteral("BR1"), [](TAnomalia &a) { a.idade.desclassificado = true; }, QStringLiteral("NE")},
        CasoResultado{"raca", QStringLiteral("BR1"), [](TAnomalia &a) { a.raca.desclassificado = true; }, QStringLiteral("NE")},
        CasoResultado{"cronologia", QStringLiteral("BR1"), [](TAnomalia &a) { a.cronologia.desclassificado = true; },
                      QStringLiteral("NE")},
        CasoResultado{"preAbate", QStringLiteral("BR1"), [](TAnomalia &a) { a.desclassificadoPreAbate = true; },
                      QStringLiteral("NE")},
        CasoResultado{"preAbateNaoValidado", QStringLiteral("BR1"),
                      [](TAnomalia &a) {
                          // Raised but not counted by the destination: still "EX".
                          a.desclassificadoPreAbate = true;
                          a.validarPreAbate = false;
                      },
                      QStringLiteral("EX")},
        CasoResultado{"racaNaoContadaPeloDestino", QStringLiteral("BR1"),
                      [](TAnomalia &a) {
                          // Same for an item: desclassificado with validar false does not change
                          // the result.
                          a.raca.desclassificado = true;
                          a.raca.validar = false;
                      },
                      QStringLiteral("EX")},
        CasoResultado{"sexoRecebimentoNaoEntra", QStringLiteral("BR1"),
                      [](TAnomalia &a) { a.sexoRecebimento.desclassificado = true; }, QStringLiteral("EX")},
        CasoResultado{"manualNaoEntra", QStringLiteral("BR1"), [](TAnomalia &a) { a.desclassificadoCanaleta = true; },
                      QStringLiteral("EX")})),
    nomeMotorECaso<CasoResultado>);

// ---- Anomaly history ----------------------------------------------------------------------

struct CasoHistorico {
    // One history case: the tag, what to mark on the station, the expected result column and the
    // expected history rows in order.
    const char *nome;
    QString brinco;
    std::function<void(TF_PontoControleRastreabilidade1 &)> marcar;
    QString resultado;
    std::vector<LinhaHistorico> linhas;
};
void PrintTo(const CasoHistorico &c, std::ostream *os)
{
    *os << c.nome;
}

// Engine combined with the history case.
class HistoricoTabela : public ComMotorECaso<ConfirmacaoTeste, CasoHistorico> {};

// Every item counted by the destination, as CarregarRegrasDestino could
// leave them; the case marks what the animal shows.
void validarTudo(TAnomalia &a)
{
    for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        i->validar = true;
    a.validarPreAbate = true;
    // Gives chronology a motive so its row can be written. The historicoFalha rollback case clears
    // it to make that insert fail.
    a.cronologia.siglaMotivo = QStringLiteral("CRONOL");
}

// Writes one registration, checks its tag, result and history rows, then replays only the history
// step. This shows a second run adds no duplicate rows.
TEST_P(HistoricoTabela, LinhasDoHistorico)
{
    const CasoHistorico &c = caso();
    escolherLote();
    // The motive table of the cases is the one of "UE" (the demo may have
    // downgraded the lot's destination).
    e().RegistroAbate.destino.siglaDestinoAbate = Valor(QStringLiteral("UE"));
    prepararAnimal(c.brinco);
    TAnomalia &a = e().RegistroAbate.anomalias;
    validarTudo(a);
    c.marcar(e());
    // What the history step reads, to repeat it below.
    const TRegistroAbate registro = e().RegistroAbate;
    const std::vector<TListaMarcavel::Item> itens = t().dblkDesclassificacao.itens;

    const qint64 antes = totalRegistros();
    // The technical caption is streamed on failure so a database error shows in the test output.
    ASSERT_TRUE(e().GravarRegistroAbate()) << t().lblMensagemTecnica.caption.toStdString();
    ASSERT_EQ(totalRegistros(), antes + 1);
    // The demo holds earlier animals with the pseudo-tags: the new id is the highest.
    const qint64 id = valor(QStringLiteral("SELECT MAX(ID_REGISTRO_ABATE) FROM ORBIS_PEC.REGISTRO_ABATE")).comoInteiro();
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_BRINCO FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :P1"),
                    Valor(id)).comoTexto(), c.brinco);
    EXPECT_EQ(valor(QStringLiteral("SELECT RESULTADO_CLASSIFICACAO FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :P1"),
                    Valor(id)).comoTexto(), c.resultado);
    EXPECT_EQ(historico(id), c.linhas);

    // The history step repeated for the same registration adds nothing.
    e().RegistroAbate = registro;
    e().RegistroAbate.idRegistroAbate = Valor(id);
    e().RegistroAbate.resultadoClassificacao = Valor(c.resultado);
    t().dblkDesclassificacao.itens = itens;
    // Run a second time for the same registration; the expected rows must be unchanged.
    e().GravarHistoricoAnomalia();
    EXPECT_EQ(historico(id), c.linhas);
}

// Builds an expected history row whose third column is "CAL". The pen anomalies of the preAbate
// case use "CUR" there instead.
LinhaHistorico cal(const char *motivo, const char *resultado)
{
    return {QString::fromUtf8(motivo), QString::fromUtf8(resultado), QStringLiteral("CAL")};
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, HistoricoTabela,
    ::testing::Combine(motores, ::testing::Values(
        CasoHistorico{"semAnomalia", QStringLiteral("BR2001"), [](TF_PontoControleRastreabilidade1 &) {},
                      QStringLiteral("EX"), {}},
        CasoHistorico{"diaERaca", QStringLiteral("BR2002"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // Two counted items give two "NE" rows and an "NE" result.
                          f.RegistroAbate.anomalias.DIA.desclassificado = true;
                          f.RegistroAbate.anomalias.raca.desclassificado = true;
                      },
                      QStringLiteral("NE"), {cal("B#D.I.A.", "NE"), cal("R#D.I.A.", "NE")}},
        CasoHistorico{"todosEmOrdem", QStringLiteral("BR2003"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // Raises every item except pre-slaughter; six rows follow, all "NE".
                          TAnomalia &a = f.RegistroAbate.anomalias;
                          for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
                              i->desclassificado = true;
                      },
                      QStringLiteral("NE"),
                      {cal("B#D.I.A.", "NE"), cal("S#D.I.A.", "NE"), cal("S#RECEB", "NE"), cal("I#D.I.A.", "NE"),
                       cal("CRONOL", "NE"), cal("R#D.I.A.", "NE")}},
        // The lot's SB pseudo-tag: "NR", none of the DIA, sex, age or breed
        // rows, but the receipt-sex and chronology rows.
        CasoHistorico{"pseudoBrincoSB", QStringLiteral("SB"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // On the SB pseudo-tag only the receipt-sex and chronology rows remain,
                          // carrying the registration's "NR".
                          TAnomalia &a = f.RegistroAbate.anomalias;
                          for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
                              i->desclassificado = true;
                          // No documents declared on the guides, so no SB motive row is added.
                          f.RegistroAbate.Gta.qtdDIAGTA = 0;
                      },
                      QStringLiteral("NR"), {cal("S#RECEB", "NR"), cal("CRONOL", "NR")}},
        // Without ear tag on a lot whose guides declare documents: the
        // destination's SB motive, "NE".
        CasoHistorico{"semBrincoComDocumentosNaGta", QStringLiteral("SB"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          f.RegistroAbate.anomalias.DIA.desclassificado = true;
                          // Documents declared (3): a single "SB" row with "NE" even though the
                          // registration itself is "NR".
                          f.RegistroAbate.Gta.qtdDIAGTA = 3;
                      },
                      QStringLiteral("NR"), {cal("SB", "NE")}},
        CasoHistorico{"sbExComDocumentosNaGta", QStringLiteral("SB-EX"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          f.RegistroAbate.anomalias.DIA.desclassificado = true;
                          // With SB-EX and one declared document the row is the same "SB"/"NE",
                          // while the registration stays "EX".
                          f.RegistroAbate.Gta.qtdDIAGTA = 1;
                      },
                      QStringLiteral("EX"), {cal("SB", "NE")}},
        // Manual motives in the box's order: CONTUSAO disqualifies for "UE",
        // ABSCESSO does not, ARTRITE is not listed, PNEUMONIA is not marked.
        CasoHistorico{"desclassificacaoManual", QStringLiteral("BR2004"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // The box is rebuilt so its order and marks are known. Rows follow the
                          // box order, keeping only marked motives listed for "UE".
                          TListaMarcavel &l = f.tela.dblkDesclassificacao;
                          l.limpar();
                          l.adicionar(QStringLiteral("PNEUMONIA"), false);
                          l.adicionar(QStringLiteral("CONTUSAO"), true);
                          l.adicionar(QStringLiteral("ARTRITE"), true);
                          l.adicionar(QStringLiteral("ABSCESSO"), true);
                          // The manual flag is what lets marked motives be written; the next case
                          // marks CONTUSAO without it and expects no rows.
                          f.RegistroAbate.anomalias.desclassificadoCanaleta = true;
                      },
                      QStringLiteral("EX"), {cal("CONTUSAO", "NE"), cal("ABSCESSO", "EX")}},
        CasoHistorico{"motivosMarcadosSemDesclassificacaoManual", QStringLiteral("BR2005"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // Marked motive without the manual flag: nothing is written and the
                          // result stays "EX".
                          f.tela.dblkDesclassificacao.limpar();
                          f.tela.dblkDesclassificacao.adicionar(QStringLiteral("CONTUSAO"), true);
                      },
                      QStringLiteral("EX"), {}},
        // Pre-slaughter anomalies found in the pens: "CUR", the item's own
        // result; HEMATOMA does not disqualify for "UE".
        CasoHistorico{"preAbate", QStringLiteral("BR2006"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // Pre-slaughter items are given as a list. Each row uses the item's own
                          // motive and result, and HEMATOMA is dropped because it does not
                          // disqualify for "UE".
                          TAnomalia &a = f.RegistroAbate.anomalias;
                          a.desclassificadoPreAbate = true;
                          a.preAbate = {TAnomaliaItem{QStringLiteral("DIA-VENC"), true, true, QStringLiteral("NE")},
                                        TAnomaliaItem{QStringLiteral("HEMATOMA"), true, true, QStringLiteral("NE")},
                                        TAnomaliaItem{QStringLiteral("TRANSITO"), true, true, QStringLiteral("NE")}};
                      },
                      QStringLiteral("NE"),
                      {{QStringLiteral("DIA-VENC"), QStringLiteral("NE"), QStringLiteral("CUR")},
                       {QStringLiteral("TRANSITO"), QStringLiteral("NE"), QStringLiteral("CUR")}}},
        CasoHistorico{"preAbateDePseudoBrinco", QStringLiteral("NR"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // On the NR pseudo-tag the same pen anomaly writes no row.
                          TAnomalia &a = f.RegistroAbate.anomalias;
                          a.desclassificadoPreAbate = true;
                          a.preAbate = {TAnomaliaItem{QStringLiteral("DIA-VENC"), true, true, QStringLiteral("NE")}};
                      },
                      QStringLiteral("NR"), {}},
        // An anomaly the destination does not count writes nothing.
        CasoHistorico{"naoContadoPeloDestino", QStringLiteral("BR2007"),
                      [](TF_PontoControleRastreabilidade1 &f) {
                          // Sex raised but not counted: no row and result "EX".
                          f.RegistroAbate.anomalias.sexo.desclassificado = true;
                          f.RegistroAbate.anomalias.sexo.validar = false;
                      },
                      QStringLiteral("EX"), {}})),
    nomeMotorECaso<CasoHistorico>);

// ---- Badge, sequence and the written row ---------------------------------------------------

TEST(FormatarCracha, AoMenosQuatroDigitos)
{
    // The badge is the sequence left-padded with zeros to four digits. Longer numbers are kept
    // whole (12345), a floating value 7.0 formats like 7, and an empty value gives an empty
    // string.
    const std::vector<std::pair<Valor, QString>> casos{
        {Valor(7), QStringLiteral("0007")},   {Valor(37), QStringLiteral("0037")},
        {Valor(0), QStringLiteral("0000")},   {Valor(1234), QStringLiteral("1234")},
        {Valor(12345), QStringLiteral("12345")}, {Valor(7.0), QStringLiteral("0007")},
        {Valor(), QString()}};
    // The sequence text is streamed so a failing pair names its input.
    for (const auto &[sequencia, esperado] : casos)
        EXPECT_EQ(TF_PontoControleRastreabilidade1::FormatarCracha(sequencia), esperado) << sequencia.comoTexto().toStdString();
}

// Labels printed here: the badge column is the sequence with four digits;
// elsewhere it is the badge read.
TEST_P(ConfirmacaoMotor, CrachaDaEtiquetaImpressaAqui)
{
    // The printer port is a file in a temporary folder, so the printed label can be read back.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("etiqueta.prn"));
    escolherLote();
    // Method "E" means the label is printed here, so the badge read ("LIDO") must be ignored in
    // favour of the padded sequence.
    e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
    e().Parametros.pontoLeituraCracha = Valor(1);
    e().Parametros.portaImpressora = arquivo;
    prepararAnimal(QStringLiteral("BR3001"));
    e().RegistroAbate.numeroCracha = Valor(QStringLiteral("LIDO"));
    // Read before the write: the sequence the write is expected to take.
    const qint64 sequencia = proximaSequencia();
    ASSERT_TRUE(e().GravarRegistroAbate()) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR3001"), QStringLiteral("SEQUENCIA_ABATE")).comoInteiro(), sequencia);
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR3001"), QStringLiteral("CRACHA")).comoTexto(),
              QStringLiteral("%1").arg(sequencia, 4, 10, QLatin1Char('0')));
    // The label of the new registration was printed before the commit.
    QFile f(arquivo);
    // The label file must already hold the tag. Per the comment above, it was printed before the
    // commit.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("BR3001"));

    // Badge read at this point ("C"): the badge as read.
    e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("C"));
    prepararAnimal(QStringLiteral("BR3002"));
    e().RegistroAbate.numeroCracha = Valor(QStringLiteral("C-77"));
    ASSERT_TRUE(e().GravarRegistroAbate()) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR3002"), QStringLiteral("CRACHA")).comoTexto(), QStringLiteral("C-77"));
}

// A sequence of 0 is computed again before the sequence and the badge are bound.
TEST_P(ConfirmacaoMotor, SequenciaZeroRecalculada)
{
    // Exercises the binding step alone, without a full write.
    escolherLote();
    e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
    e().Parametros.pontoLeituraCracha = Valor(1);
    prepararAnimal(QStringLiteral("BR3003"));
    // Id and result are set by hand, since only VincularRegistroAbate runs here.
    e().RegistroAbate.idRegistroAbate = Valor(qint64(88000001));
    e().RegistroAbate.resultadoClassificacao = Valor(QStringLiteral("EX"));
    e().RegistroAbate.sequenciaAbate = Valor(0);
    e().VincularRegistroAbate();
    // No insert ran, so the next sequence is still the one the zero was replaced with.
    const qint64 sequencia = proximaSequencia();
    EXPECT_EQ(e().RegistroAbate.sequenciaAbate.comoInteiro(), sequencia);
    TipoParametro tipo;
    Valor v;
    // The sequence is bound as Float and the badge as Texto, its four-digit padded form.
    ASSERT_TRUE(e().Q_InsereRegistro.parametroVinculado(QStringLiteral("SEQUENCIA_ABATE"), &tipo, &v));
    EXPECT_EQ(tipo, TipoParametro::Float);
    EXPECT_EQ(v.comoInteiro(), sequencia);
    ASSERT_TRUE(e().Q_InsereRegistro.parametroVinculado(QStringLiteral("CRACHA"), &tipo, &v));
    EXPECT_EQ(tipo, TipoParametro::Texto);
    EXPECT_EQ(v.comoTexto(), QStringLiteral("%1").arg(sequencia, 4, 10, QLatin1Char('0')));

    // A sequence that is not 0 is kept.
    e().RegistroAbate.sequenciaAbate = Valor(4321);
    e().VincularRegistroAbate();
    ASSERT_TRUE(e().Q_InsereRegistro.parametroVinculado(QStringLiteral("SEQUENCIA_ABATE"), &tipo, &v));
    EXPECT_EQ(v.comoInteiro(), 4321);
}

// Every column with its value and type as the row holds it.
TEST_P(ConfirmacaoMotor, ColunasDoRegistro)
{
    // Fills every column and checks each one as the row holds it, then checks that the station
    // moved to the next animal.
    escolherLote();
    prepararAnimal(QStringLiteral("BR3004"));
    TRegistroAbate &r = e().RegistroAbate;
    r.numeroCracha = Valor(QStringLiteral("C9"));
    // Foreign keys are taken as the smallest ids in the demo tables, so each is known to exist.
    r.DIA.idDIA = Valor(valor(QStringLiteral("SELECT MIN(ID_DIA) FROM ORBIS_PEC.DIA")).comoInteiro());
    r.sexo.value = Valor(QStringLiteral("F"));
    r.idade.idFaixa = Valor(3);
    r.idade.meses = Valor(27);
    r.raca.idRaca = Valor(2);
    r.idLinhaAbate = Valor(valor(QStringLiteral("SELECT MIN(ID_LINHA_ABATE) FROM ORBIS_PEC.LINHA_ABATE")).comoInteiro());
    r.especie.idEspecieGado = Valor(2);
    r.id_recebimento_gado = Valor(7);
    r.tagRFID = Valor(QStringLiteral("982000000000123"));
    r.Tipificacao.idTipificacao =
        Valor(valor(QStringLiteral("SELECT MIN(ID_TIPIFICACAO_CARCACA) FROM ORBIS_PEC.TIPIFICACAO_CARCACA")).comoInteiro());
    r.Qualidade.idQualidade =
        Valor(valor(QStringLiteral("SELECT MIN(ID_QUALIDADE_CARCACA) FROM ORBIS_PEC.QUALIDADE_CARCACA")).comoInteiro());
    // Becomes the MANUAL column (1).
    e().operacaoTela.brincoManual = 1;
    // Copies are kept before the write, since the write resets the record for the next animal.
    const Valor dia = r.DIA.idDIA, linha = r.idLinhaAbate, tip = r.Tipificacao.idTipificacao,
                qual = r.Qualidade.idQualidade;
    const qint64 sequencia = proximaSequencia();
    ASSERT_TRUE(e().GravarRegistroAbate()) << t().lblMensagemTecnica.caption.toStdString();

    Consulta q(conexao());
    q.setSql(QStringLiteral("SELECT * FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR3004'"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    // The slaughter date comes from the demo database's day, not the clock.
    EXPECT_EQ(q.campo(QStringLiteral("DATA_ABATE")).comoData(), banco->dataAbate());
    EXPECT_EQ(q.campo(QStringLiteral("CODIGO_EMPRESA")).comoInteiro(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("CRACHA")).comoTexto(), QStringLiteral("C9"));
    EXPECT_EQ(q.campo(QStringLiteral("ID_DIA")).comoInteiro(), dia.comoInteiro());
    EXPECT_EQ(q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro(), loteTeste);
    EXPECT_EQ(q.campo(QStringLiteral("SEQUENCIA_ABATE")).comoInteiro(), sequencia);
    EXPECT_EQ(q.campo(QStringLiteral("SEXO")).comoTexto(), QStringLiteral("F"));
    EXPECT_EQ(q.campo(QStringLiteral("ID_IDADE")).comoInteiro(), 3);
    EXPECT_EQ(q.campo(QStringLiteral("IDADE_MESES")).comoInteiro(), 27);
    EXPECT_EQ(q.campo(QStringLiteral("ID_RACA")).comoInteiro(), 2);
    // No anomaly is raised here, so the result is "EX".
    EXPECT_EQ(q.campo(QStringLiteral("RESULTADO_CLASSIFICACAO")).comoTexto(), QStringLiteral("EX"));
    EXPECT_EQ(q.campo(QStringLiteral("MANUAL")).comoInteiro(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("ID_LINHA_ABATE")).comoInteiro(), linha.comoInteiro());
    EXPECT_EQ(q.campo(QStringLiteral("ID_ESPECIE")).comoInteiro(), 2);
    EXPECT_EQ(q.campo(QStringLiteral("ID_RECEBIMENTO_GADO")).comoInteiro(), 7);
    EXPECT_EQ(q.campo(QStringLiteral("TAG_RFID")).comoTexto(), QStringLiteral("982000000000123"));
    EXPECT_EQ(q.campo(QStringLiteral("ID_TIPIFICACAO")).comoInteiro(), tip.comoInteiro());
    EXPECT_EQ(q.campo(QStringLiteral("ID_QUALIDADE")).comoInteiro(), qual.comoInteiro());
    // The next animal is prepared.
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    // After a write the shortcut goes back to the ear tag and the RFID tag is cleared, so the next
    // animal starts empty.
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, 113);
    EXPECT_FALSE(e().operacaoTela.leuBrinco);
    EXPECT_TRUE(e().RegistroAbate.tagRFID.isNull());
}

// ---- Rollback ----------------------------------------------------------------------------

// A failure inside the transaction: nothing of the registration or its
// history remains, the technical message shows the error in white size 11,
// the animal is kept, and the next attempt draws a new id.
struct CasoFalhaTransacao {
    // One transaction failure: preparar breaks the animal or the setup and writes the expected
    // fragment of the technical message; corrigir undoes it.
    const char *nome;
    // Receives the fixture so the expected text can depend on the engine.
    std::function<void(ConfirmacaoTeste &, TF_PontoControleRastreabilidade1 &, QString *mensagem)> preparar;
    std::function<void(TF_PontoControleRastreabilidade1 &)> corrigir;
};
void PrintTo(const CasoFalhaTransacao &c, std::ostream *os)
{
    *os << c.nome;
}

class FalhaTransacaoTabela : public ComMotorECaso<ConfirmacaoTeste, CasoFalhaTransacao> {
public:
    QTemporaryDir pasta;
};

// A failure inside the transaction must leave no row, no history and no layout use. The animal
// must stay for a retry, and the retry must get a new id.
TEST_P(FalhaTransacaoTabela, NadaFicaEOAnimalEMantido)
{
    const CasoFalhaTransacao &c = caso();
    escolherLote();
    const QString brinco = QStringLiteral("BR4001");
    prepararAnimal(brinco);
    // DIA and breed are raised so the failed attempt would have written history rows, proving
    // those are rolled back too.
    validarTudo(e().RegistroAbate.anomalias);
    e().RegistroAbate.anomalias.DIA.desclassificado = true;
    e().RegistroAbate.anomalias.raca.desclassificado = true;
    QString mensagem;
    c.preparar(*this, e(), &mensagem);
    const qint64 registrosAntes = totalRegistros();
    const qint64 historicoAntes = totalHistorico();
    // Usage counter of label layout 1, read so the test can require it unchanged after the
    // rollback.
    const qint64 usosLayoutAntes = valor(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1")).comoInteiro();

    e().btnConfirmaClick();

    // The database's refusal, in Portuguese, naming what it refused.
    EXPECT_TRUE(t().lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")));
    // The expected fragment is streamed with the full caption on mismatch.
    EXPECT_TRUE(t().lblMensagemTecnica.caption.contains(mensagem)) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(t().lblMensagemTecnica.corFonte, Cor::Branco);
    EXPECT_EQ(t().lblMensagemTecnica.tamanhoFonte, 11);
    EXPECT_NE(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    EXPECT_EQ(totalRegistros(), registrosAntes);
    EXPECT_EQ(totalHistorico(), historicoAntes);
    EXPECT_EQ(valor(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1")).comoInteiro(), usosLayoutAntes);
    // No transaction may be left open after the failure.
    EXPECT_FALSE(conexao().emTransacao());
    // The animal is kept for a new attempt.
    const qint64 idFalho = e().RegistroAbate.idRegistroAbate.comoInteiro();
    EXPECT_GT(idFalho, 0);
    EXPECT_EQ(e().RegistroAbate.numeroBrinco.comoTexto(), brinco);
    // Tag, read flag and raised anomalies survive, so the operator only needs to confirm again.
    EXPECT_TRUE(e().operacaoTela.leuBrinco);
    EXPECT_TRUE(e().RegistroAbate.anomalias.DIA.desclassificado);
    EXPECT_TRUE(e().RegistroAbate.anomalias.raca.desclassificado);

    // Corrected, it is written with a new id.
    c.corrigir(e());
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    ASSERT_EQ(registrosDoBrinco(brinco), 1);
    const qint64 id = idDoBrinco(brinco);
    // The failed id is not reused.
    EXPECT_GT(id, idFalho);
    // The retry writes exactly the two rows raised before the failure.
    EXPECT_EQ(historico(id), (std::vector<LinhaHistorico>{{QStringLiteral("B#D.I.A."), QStringLiteral("NE"), QStringLiteral("CAL")},
                                                          {QStringLiteral("R#D.I.A."), QStringLiteral("NE"), QStringLiteral("CAL")}}));
}

// Failures at different points: the insert, the history, the label layout check, a network printer
// and a file printer.
INSTANTIATE_TEST_SUITE_P(
    Tabela, FalhaTransacaoTabela,
    ::testing::Combine(motores, ::testing::Values(
        // The insert violates a constraint (a slaughter line that does not exist).
        CasoFalhaTransacao{"insercaoViolaRestricao",
                           [](ConfirmacaoTeste &t, TF_PontoControleRastreabilidade1 &f, QString *m) {
                               // A slaughter line id absent from the demo, so the insert breaks a
                               // reference.
                               f.RegistroAbate.idLinhaAbate = Valor(987654);
                               // In Portuguese, on both engines.
                               (void)t;
                               *m = QStringLiteral("O banco de dados recusou a gravação: ela se refere a um registro "
                                                   "que não existe");
                           },
                           [](TF_PontoControleRastreabilidade1 &f) { f.RegistroAbate.idLinhaAbate = Valor(); }},
        // A history row fails after the registration was inserted (a
        // chronology anomaly without its motive).
        CasoFalhaTransacao{"historicoFalha",
                           [](ConfirmacaoTeste &t, TF_PontoControleRastreabilidade1 &f, QString *m) {
                               // Chronology raised with an empty motive, so the history insert
                               // hits a required column after the registration row is already in.
                               // SQLite names TABLE.COLUMN, the other engine only the lower-case
                               // column.
                               f.RegistroAbate.anomalias.cronologia.desclassificado = true;
                               f.RegistroAbate.anomalias.cronologia.siglaMotivo.clear();
                               *m = t.motor() == Motor::Sqlite
                                        ? QStringLiteral("um campo obrigatório ficou vazio "
                                                         "(HISTORICO_ANOMALIA.MOTIVO_DESCLASSIFICACAO)")
                                        : QStringLiteral("um campo obrigatório ficou vazio (motivo_desclassificacao)");
                           },
                           [](TF_PontoControleRastreabilidade1 &f) {
                               f.RegistroAbate.anomalias.cronologia.desclassificado = false;
                           }},
        // A configuration problem (the label layout inactive): its warning
        // was shown, and the technical line says in Portuguese what happened.
        CasoFalhaTransacao{"layoutInativo",
                           [](ConfirmacaoTeste &, TF_PontoControleRastreabilidade1 &f, QString *m) {
                               // Label printed here with layout 1 inactive, to a file in the
                               // temporary folder.
                               f.Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
                               f.Parametros.layout_etiqueta_ativo = Valor(0);
                               f.Parametros.portaImpressora = QDir::tempPath() + QStringLiteral("/rastro-etiqueta-layout-4001.prn");
                               *m = QStringLiteral("Registro cancelado por um problema de configuração (veja o aviso exibido).");
                           },
                           [](TF_PontoControleRastreabilidade1 &f) { f.Parametros.layout_etiqueta_ativo = Valor(1); }},
        // The label printer's network port has nothing listening.
        CasoFalhaTransacao{"impressoraDeRedeSemResposta",
                           [](ConfirmacaoTeste &, TF_PontoControleRastreabilidade1 &f, QString *m) {
                               // Listening on port 0 gets a free local port; closing it leaves
                               // nothing listening there.
                               QTcpServer livre;
                               ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
                               const quint16 porta = livre.serverPort();
                               livre.close();
                               // Method "E" so the label must be printed to that port.
                               f.Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
                               f.Parametros.portaImpressora = QStringLiteral("tcp://127.0.0.1:%1").arg(porta);
                               *m = QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(f.Parametros.portaImpressora);
                           },
                           [](TF_PontoControleRastreabilidade1 &f) {
                               // Back to method "C": no label is printed, so the closed port no
                               // longer matters.
                               f.Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("C"));
                           }},
        // The label printer is a file in a folder that does not exist.
        CasoFalhaTransacao{"impressoraArquivoEmPastaInexistente",
                           [](ConfirmacaoTeste &, TF_PontoControleRastreabilidade1 &f, QString *m) {
                               // The folder does not exist, so opening the port file fails.
                               f.Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
                               f.Parametros.portaImpressora = QDir::tempPath() + QStringLiteral("/rastro-nao-existe-4001/etq.prn");
                               *m = QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(f.Parametros.portaImpressora);
                           },
                           [](TF_PontoControleRastreabilidade1 &f) {
                               // A path directly in the temporary folder, which exists.
                               f.Parametros.portaImpressora = QDir::tempPath() + QStringLiteral("/rastro-etiqueta-4001.prn");
                           }})),
    nomeMotorECaso<CasoFalhaTransacao>);

// Engine-only suites: each test above runs once per engine, named by nomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, ChecagensMotor, motores, nomeDoMotor);
INSTANTIATE_TEST_SUITE_P(Motores, ConfirmacaoMotor, motores, nomeDoMotor);

} // namespace
