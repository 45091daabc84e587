// The template label engine on a real (in-memory) enterprise database.
#include "etiqueta_zpl.h"

#include "banco_etiquetas.h"

#include "db/consulta.h"
#include "db/erro.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Selects one registration by id and aliases SEQUENCIA_ABATE as SEQ, so templates write <<SEQ>>.
// Its single bind, :ID_REGISTRO_ABATE, must match an entry of the parameter list, or the engine
// raises the "não previsto" error seen in the error cases.
const QString kSqlPorId = QStringLiteral(
    "select r.ID_REGISTRO_ABATE, r.CRACHA, r.SEQUENCIA_ABATE SEQ from orbis_pec.registro_abate r "
    "where r.id_registro_abate = :ID_REGISTRO_ABATE");
// Returns every registration of one date and company ordered by slaughter sequence, so the engine
// sends one label per row in that order. The two binds come from the list by name.
const QString kSqlPorData = QStringLiteral(
    "select r.CRACHA, r.SEQUENCIA_ABATE SEQ from orbis_pec.registro_abate r "
    "where r.data_abate = :DATA_ABATE and r.codigo_empresa = :EMPRESA order by r.sequencia_abate");

const QDate kData(2024, 5, 14);

// One-entry list binding ID_REGISTRO_ABATE as Float, the type the id statement is given here; an
// id such as 999 simply matches no row.
TParametrosEtiquetaList listaPorId(double id)
{
    TParametrosEtiquetaList l;
    l.Add(QStringLiteral("ID_REGISTRO_ABATE"), TipoParametro::Float, Valor(id));
    return l;
}

// One station-resolution case: whether ESTACAO01 gets its own resolution row, the code in it, and
// the exact bytes of the single send, with "" meaning nothing sent and no target opened.
struct CasoResolucao {
    const char *descricao;
    bool temLinha;
    Valor codigo;
    const char *esperado; // "" = nothing sent
};

// Lets gtest show the case's description in failure output instead of the struct's raw bytes.
void PrintTo(const CasoResolucao &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsResolucao : public ::testing::TestWithParam<CasoResolucao> {};

// Layout 10 gives each dpi template a different prefix, so the sent bytes show which one was
// chosen: no row or code 1 gives 203, code 2 gives 300, code 3 gives 600. Code 4 or a null code
// sends nothing, yet the call still returns true and records the use. CRACHA "0007" fills the
// placeholder, and every send ends in CR LF.
TEST_P(LabelsResolucao, ChoosesTheTemplateOfTheWorkstation)
{
    const CasoResolucao &c = GetParam();
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorId, Valor("203:<<CRACHA>>"), Valor("300:<<CRACHA>>"), Valor("600:<<CRACHA>>"));
    b.inserirRegistro(501, kData, 7, QStringLiteral("0007"));
    if (c.temLinha)
        b.inserirResolucao(c.codigo);
    // Another station and another company never count.
    b.inserirResolucao(Valor("3"), QStringLiteral("OUTRA"));
    // This row's code 2 would pick the 300 dpi template; the "no row" case still expecting
    // "203:0007" shows that the row is ignored.
    b.inserirResolucao(Valor("2"), QStringLiteral("ESTACAO01"), 2);

    GravadorEnvios g;
    EXPECT_TRUE(ImprimirEtiquetaZPL(b.conexao, listaPorId(501), QStringLiteral("LPT1"), 10, g.fabrica()));
    // A non-empty expectation means exactly one send. An empty one also means the factory never
    // opened a target (abertos stays 0).
    if (*c.esperado) {
        ASSERT_EQ(g.envios.size(), 1);
        EXPECT_EQ(g.envios[0], QByteArray(c.esperado));
    } else {
        EXPECT_TRUE(g.envios.isEmpty());
        EXPECT_EQ(g.abertos, 0);
    }
    // The use is counted once per call, whether zero or one label went out.
    EXPECT_EQ(b.usosLayout(10), 1);
}

INSTANTIATE_TEST_SUITE_P(Casos, LabelsResolucao,
                         ::testing::Values(CasoResolucao{"no row", false, Valor(), "203:0007\r\n"},
                                           CasoResolucao{"code 1", true, Valor("1"), "203:0007\r\n"},
                                           CasoResolucao{"code 2", true, Valor("2"), "300:0007\r\n"},
                                           CasoResolucao{"code 3", true, Valor("3"), "600:0007\r\n"},
                                           CasoResolucao{"code 4", true, Valor("4"), ""},
                                           CasoResolucao{"empty code", true, Valor(), ""}),
    [](const ::testing::TestParamInfo<CasoResolucao> &i) { return teste::nomeCaso(i.param.descricao); });

// Registrations 502 (seq 12) and 501 (seq 11) are inserted out of order, and the order by makes 11
// print first; 503 is a day later and is filtered out. The lower-case "empresa" entry still binds
// :EMPRESA. Each row opens the target again (abertos 2), while the layout use is counted only
// once.
TEST(LabelsMotorZpl, TwoRowsAreTwoSendsInRowOrder)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorData, Valor("^XA^FD<<SEQ>>/<<CRACHA>>^FS^XZ"), Valor(), Valor());
    b.inserirRegistro(502, kData, 12, QStringLiteral("0012"));
    b.inserirRegistro(501, kData, 11, QStringLiteral("0011"));
    b.inserirRegistro(503, kData.addDays(1), 1, QStringLiteral("0001"));
    TParametrosEtiquetaList l;
    l.Add(QStringLiteral("DATA_ABATE"), TipoParametro::DataHora, Valor(kData));
    l.Add(QStringLiteral("empresa"), TipoParametro::Float, Valor(1));

    GravadorEnvios g;
    EXPECT_TRUE(ImprimirEtiquetaZPL(b.conexao, l, QStringLiteral("LPT1"), 10, g.fabrica()));
    ASSERT_EQ(g.envios.size(), 2);
    EXPECT_EQ(g.abertos, 2);
    EXPECT_EQ(g.envios[0], QByteArray("^XA^FD11/0011^FS^XZ\r\n"));
    EXPECT_EQ(g.envios[1], QByteArray("^XA^FD12/0012^FS^XZ\r\n"));
    EXPECT_EQ(b.usosLayout(10), 1);
}

// With no row the call returns true, no port is opened, and the use is still counted and dated in
// data_utilizacao.
TEST(LabelsMotorZpl, NoRowSendsNothingAndStillRecordsTheUse)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorId, Valor("<<CRACHA>>"), Valor(), Valor());
    GravadorEnvios g;
    EXPECT_TRUE(ImprimirEtiquetaZPL(b.conexao, listaPorId(999), QStringLiteral("LPT1"), 10, g.fabrica()));
    EXPECT_TRUE(g.envios.isEmpty());
    EXPECT_TRUE(g.portas.isEmpty());
    EXPECT_EQ(b.usosLayout(10), 1);
    EXPECT_FALSE(b.valor(QStringLiteral("select data_utilizacao from orbis_ven.layout_exp where id_layout_exp = 10"))
                     .isNull());
}

// One failing print: its setup, the exact message expected from the Erro, and the use count left
// behind.
struct CasoErro {
    const char *descricao;
    double id;
    // 0 marks the layout as not a template layout, which this engine reports as not found.
    int novoLayout;
    const char *sql;          // "" = the usual statement
    Valor zpl203, zpl300, zpl600;
    // When not null, a resolution row for the station, choosing which dpi template is read.
    Valor resolucao;          // Null = no row for the station
    bool parametroNaLista;
    const char *esperado;
    // 0 when the failure comes while reading the layout, 1 once its statement is known and about
    // to run.
    int usos;                 // recorded uses of layout 10 afterwards
};

void PrintTo(const CasoErro &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsErroMotor : public ::testing::TestWithParam<CasoErro> {};

// Failures while reading the layout or checking its SQL and templates leave the use unrecorded. An
// unsupplied parameter or a failing statement come after it is recorded. No case sends anything,
// and "<no error>" stays as the message if nothing is thrown.
TEST_P(LabelsErroMotor, RaisesItsTextAndRecordsTheUseOnlyAfterTheStatementExists)
{
    const CasoErro &c = GetParam();
    BancoEtiquetas b;
    b.inserirLayout(10, *c.sql ? QString::fromUtf8(c.sql) : kSqlPorId, c.zpl203, c.zpl300, c.zpl600, c.novoLayout);
    b.inserirRegistro(501, kData, 7, QStringLiteral("0007"));
    if (!c.resolucao.isNull())
        b.inserirResolucao(c.resolucao);
    TParametrosEtiquetaList lista;
    if (c.parametroNaLista)
        lista.Add(QStringLiteral("ID_REGISTRO_ABATE"), TipoParametro::Float, Valor(501));
    else
        lista.Add(QStringLiteral("CRACHA"), TipoParametro::Texto, Valor("0007"));

    GravadorEnvios g;
    QString mensagem = QStringLiteral("<no error>");
    try {
        ImprimirEtiquetaZPL(b.conexao, lista, QStringLiteral("LPT1"), c.id, g.fabrica());
    } catch (const Erro &e) {
        mensagem = e.mensagem();
    }
    EXPECT_EQ(mensagem.toStdString(), std::string(c.esperado));
    EXPECT_TRUE(g.envios.isEmpty());
    EXPECT_EQ(b.usosLayout(10), c.usos);
}

// Z is a complete template. nulo is a null Valor, used both for a missing template and for "no
// resolution row".
const Valor Z("^XA<<CRACHA>>^XZ");
const Valor nulo;

// The id appears in its shortest decimal form (11, 10.5). Whitespace-only text (" \n ", "  ",
// "\r\n") counts as empty, as a null template does. Each blank template is paired with the
// resolution code that selects it: 1 for 203, 2 for 300, 3 for 600. The database's own message
// passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsErroMotor,
    ::testing::Values(
        CasoErro{"no layout with that id", 11, 1, "", Z, Z, Z, nulo, true,
                 "Layout Etiqueta (11) não localizado. Por favor verifique.", 0},
        CasoErro{"fractional id", 10.5, 1, "", Z, Z, Z, nulo, true,
                 "Layout Etiqueta (10.5) não localizado. Por favor verifique.", 0},
        CasoErro{"not a template layout", 10, 0, "", Z, Z, Z, nulo, true,
                 "Layout Etiqueta (10) não localizado. Por favor verifique.", 0},
        CasoErro{"blank SQL", 10, 1, " \n ", Z, Z, Z, nulo, true,
                 "O campo Comando SQL do Layout Etiqueta (10) está vazio. Por favor verifique.", 0},
        CasoErro{"blank 203 dpi template", 10, 1, "", Valor("  "), Z, Z, Valor("1"), true,
                 "O campo Código ZPL 203 dpi do Layout Etiqueta (10) está vazio. Por favor verifique.", 0},
        CasoErro{"missing 300 dpi template", 10, 1, "", Z, nulo, Z, Valor("2"), true,
                 "O campo Código ZPL 300 dpi do Layout Etiqueta (10) está vazio. Por favor verifique.", 0},
        CasoErro{"blank 600 dpi template", 10, 1, "", Z, Z, Valor("\r\n"), Valor("3"), true,
                 "O campo Código ZPL 600 dpi do Layout Etiqueta (10) está vazio. Por favor verifique.", 0},
        CasoErro{"parameter the print does not supply", 10, 1, "", Z, Z, Z, nulo, false,
                 "Parâmetro (ID_REGISTRO_ABATE) informado no SQL do Layout de Etiqueta (10) não previsto na Rotina "
                 "de Impressão",
                 1},
        CasoErro{"statement that fails", 10, 1, "select nada from orbis_pec.tabela_inexistente", Z, Z, Z, nulo, true,
                 "no such table: ORBIS_PEC.TABELA_INEXISTENTE", 1}),
    [](const ::testing::TestParamInfo<CasoErro> &i) { return teste::nomeCaso(i.param.descricao); });

// The file path cannot be opened, so the send fails with a message naming the port, after the use
// has already been counted.
TEST(LabelsMotorZpl, SendFailureIsRaisedAfterRecordingTheUse)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorId, Valor("<<CRACHA>>"), Valor(), Valor());
    b.inserirRegistro(501, kData, 7, QStringLiteral("0007"));
    GravadorEnvios g;
    try {
        ImprimirEtiquetaZPL(b.conexao, listaPorId(501), QStringLiteral("/nonexistent-rastro/x.prn"), 10, g.fabrica());
        FAIL() << "no error";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir a porta /nonexistent-rastro/x.prn da impressora !"));
    }
    EXPECT_EQ(b.usosLayout(10), 1);
}

// Registration 502 belongs to company 2, so binding EMPRESA to 2 keeps only it.
// ListaParametrosDaConsulta reports the binds in statement order with their types and values.
// ImprimirEtiquetaQuery then prints from the already-bound query, giving the single "12:0012".
TEST(LabelsMotorZpl, QueryPassesItsBoundValuesAndTypes)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorData, Valor("<<SEQ>>:<<CRACHA>>"), Valor(), Valor());
    b.inserirRegistro(501, kData, 11, QStringLiteral("0011"));
    b.inserirRegistro(502, kData, 12, QStringLiteral("0012"), 2);

    Consulta q(b.conexao);
    q.setSql(kSqlPorData);
    q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(kData));
    q.setFloat(QStringLiteral("EMPRESA"), Valor(2));
    TParametrosEtiquetaList lista;
    ListaParametrosDaConsulta(q, lista);
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Get(0)->nome, QStringLiteral("DATA_ABATE"));
    EXPECT_EQ(lista.Get(0)->tipoDados, TipoParametro::DataHora);
    EXPECT_EQ(lista.Get(1)->nome, QStringLiteral("EMPRESA"));
    EXPECT_EQ(lista.Get(1)->valor, Valor(2));

    GravadorEnvios g;
    EXPECT_TRUE(ImprimirEtiquetaQuery(b.conexao, q, QStringLiteral("LPT1"), 10, g.fabrica()));
    ASSERT_EQ(g.envios.size(), 1);
    EXPECT_EQ(g.envios[0], QByteArray("12:0012\r\n"));
}

// EMPRESA is never bound: it is still listed, but with no type. Running the query then fails with
// ErroBanco, after the use was recorded and before any send.
TEST(LabelsMotorZpl, ParameterLeftUnboundStaysUnbound)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorData, Valor("<<CRACHA>>"), Valor(), Valor());
    Consulta q(b.conexao);
    q.setSql(kSqlPorData);
    q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(kData));
    TParametrosEtiquetaList lista;
    ListaParametrosDaConsulta(q, lista);
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_FALSE(lista.Get(1)->tipoDados.has_value());

    GravadorEnvios g;
    EXPECT_THROW(ImprimirEtiquetaQuery(b.conexao, q, QStringLiteral("LPT1"), 10, g.fabrica()), ErroBanco);
    EXPECT_TRUE(g.envios.isEmpty());
    EXPECT_EQ(b.usosLayout(10), 1);
}

// The preview returns the filled texts, without CR LF and without counting a use. Without a
// resolution it fills the 203 template; with "2" it fills the 300 one.
TEST(LabelsMotorZpl, PreviewGivesTheTextsWithoutRecordingTheUse)
{
    BancoEtiquetas b;
    b.inserirLayout(10, kSqlPorId, Valor("a<<CRACHA>>"), Valor("b<<CRACHA>>"), Valor());
    b.inserirRegistro(501, kData, 7, QStringLiteral("0007"));
    EXPECT_EQ(GerarEtiquetasZPL(b.conexao, listaPorId(501), 10), QStringList{QStringLiteral("a0007")});
    EXPECT_EQ(GerarEtiquetasZPL(b.conexao, listaPorId(501), 10, QStringLiteral("2")),
              QStringList{QStringLiteral("b0007")});
    EXPECT_EQ(b.usosLayout(10), 0);
}

} // namespace
