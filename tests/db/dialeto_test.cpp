/*
 * Checks traduzirSql, which rewrites Oracle SQL for SQLite or PostgreSQL and returns the new text,
 * the bind names in order of occurrence and flags such as colunasExpandidas. It also checks the
 * helpers expandeColunas, conferirRegrasOracle and colunasDosParametros. Table-driven suites pair
 * each Oracle input with its expected text and comma-joined parameter list. Other tests require
 * ErroBanco for constructs with no translation, for empty commands and for PL/SQL blocks that name
 * a bind twice. The Oracle dialect is expected to return the text unchanged while still listing
 * its parameters.
 */
#include "dialeto.h"
#include "erro.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

// One row: the Oracle input, the expected text (in TraducaoPostgresTabela this field holds the
// PostgreSQL text), and the expected bind names. The names are in upper case, one per occurrence,
// joined by commas, and an empty string means none.
struct CasoTraducao {
    const char *oracle;
    const char *sqlite;
    const char *parametros; // comma-separated
};

void PrintTo(const CasoTraducao &c, std::ostream *os) { *os << c.oracle; }

class TraducaoSqlite : public ::testing::TestWithParam<CasoTraducao> {};

// Parameters are compared as one comma-joined string, so both order and repeats count.
TEST_P(TraducaoSqlite, TraduzComoEsperado)
{
    const auto &c = GetParam();
    const SqlTraduzido t = traduzirSql(QString::fromUtf8(c.oracle), Dialeto::Sqlite);
    EXPECT_EQ(t.sql.toStdString(), std::string(c.sqlite));
    EXPECT_EQ(t.parametros.join(u',').toStdString(), std::string(c.parametros));
}

// NEXTVAL becomes RASTRO_NEXTVAL('schema.seq') and FROM DUAL is dropped. The dots of a package
// call become "__", so ORBIS.PKG_ORBIS.Get_Empresa becomes ORBIS__PKG_ORBIS__GET_EMPRESA(), and a
// block holding one call becomes a SELECT of it. DELETE gains FROM, and :a used twice lists "A,A".
// A VARCHAR2(40) cast becomes SUBSTR(... AS TEXT), 1, 40). LISTAGG takes its ORDER BY expression
// as a third argument, with '' when no separator is given. MINUS becomes EXCEPT and a trailing ';'
// is dropped. Quoted text and comments stay as written.
INSTANTIATE_TEST_SUITE_P(
    Casos, TraducaoSqlite,
    ::testing::Values(
        CasoTraducao{"SELECT ORBIS_PEC.SQ_REGISTRO_ABATE.NEXTVAL SEQUENCIAL FROM DUAL",
                     "SELECT RASTRO_NEXTVAL('ORBIS_PEC.SQ_REGISTRO_ABATE') SEQUENCIAL", ""},
        CasoTraducao{"select sysdate \"Data\" from dual", "SELECT RASTRO_SYSDATE() \"Data\"", ""},
        CasoTraducao{"select ORBIS.PKG_ORBIS.Get_Empresa EMPRESA from dual",
                     "SELECT ORBIS__PKG_ORBIS__GET_EMPRESA() EMPRESA", ""},
        CasoTraducao{"BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END;", "SELECT ORBIS__PKG_ORBIS__SET_EMPRESA(?)",
                     "EMPRESA"},
        CasoTraducao{"BEGIN ORBIS.SET_NLS_PARAMETERS; END;", "SELECT ORBIS__SET_NLS_PARAMETERS()", ""},
        CasoTraducao{" begin \n   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
                     "SELECT ORBIS_VEN__PKG_LAYOUT_EXP__SETAR_DATA_UTILIZACAO(?)", "ID_LAYOUT_EXP"},
        CasoTraducao{"BEGIN insert into t (a, b) values (s.sq.nextval, :x); END;",
                     "INSERT INTO T (A, B) VALUES (RASTRO_NEXTVAL('S.SQ'), ?)", "X"},
        CasoTraducao{"DELETE ORBIS.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ORBIS.CLAUSULA_IN WHERE CHAVE = ?",
                     "CHAVE"},
        CasoTraducao{"delete from t where a = :a and b = :a", "DELETE FROM T WHERE A = ? AND B = ?", "A,A"},
        CasoTraducao{"SELECT CAST(WM_CONCAT(MOTIVO) OVER() AS VARCHAR2(40)) M FROM T",
                     "SELECT SUBSTR(CAST(WM_CONCAT(MOTIVO) OVER() AS TEXT), 1, 40) M FROM T", ""},
        CasoTraducao{"SELECT LISTAGG(M || :S, ', ') WITHIN GROUP (ORDER BY N asc) L FROM T GROUP BY G",
                     "SELECT RASTRO_LISTAGG(M || ?, ', ', N) L FROM T GROUP BY G", "S"},
        CasoTraducao{"SELECT LISTAGG(M) WITHIN GROUP (ORDER BY M) L FROM T", "SELECT RASTRO_LISTAGG(M, '', M) L FROM T", ""},
        CasoTraducao{"select 'sysdate :x -- ' || a from t -- sysdate :y\nwhere b = ':z'",
                     "SELECT 'sysdate :x -- ' || A FROM T -- sysdate :y\nWHERE B = ':z'", ""},
        CasoTraducao{"SET ROLE ORBIS_USER IDENTIFIED BY ABC123", "SELECT RASTRO_SET_ROLE('ORBIS_USER', 'ABC123')", ""},
        CasoTraducao{"select trim(user) from dual", "SELECT TRIM(RASTRO_USER())", ""},
        CasoTraducao{"select a from t minus select a from u", "SELECT A FROM T EXCEPT SELECT A FROM U", ""},
        CasoTraducao{"SELECT * FROM T;", "SELECT * FROM T", ""},
        CasoTraducao{"insert into orbis_pec.reg (id) values (:id)", "INSERT INTO ORBIS_PEC.REG (ID) VALUES (?)", "ID"},
        CasoTraducao{"select orbis.f(a.b) from orbis.t a", "SELECT ORBIS__F(A.B) FROM ORBIS.T A", ""}),
    [](const ::testing::TestParamInfo<CasoTraducao> &i) { return teste::nomeCaso(i.index, i.param.oracle); });

// Each is refused with ErroBanco: an outer join with (+), ROWNUM, a DECLARE block, a block with
// two statements, CONNECT BY, a cast to BLOB and an unterminated literal.
TEST(TraducaoSqlite, RecusaConstrucoesDesconhecidas)
{
    const char *casos[] = {
        "select a from t, u where t.x = u.x(+)",
        "select a from t where rownum = 1",
        "declare x number; begin null; end;",
        "begin delete from t; delete from u; end;",
        "select a from t connect by prior a = b",
        "select cast(a as blob) from t",
        "select 'unterminated from t",
    };
    for (const char *c : casos)
        EXPECT_THROW(traduzirSql(QString::fromUtf8(c), Dialeto::Sqlite), ErroBanco) << c;
}

// The message names the refused construct, here ROWNUM.
TEST(TraducaoSqlite, MensagemNomeiaAConstrucao)
{
    try {
        traduzirSql(QStringLiteral("select a from t where rownum = 1"), Dialeto::Sqlite);
        FAIL();
    } catch (const ErroBanco &e) {
        EXPECT_TRUE(e.mensagem().contains(QLatin1String("ROWNUM")));
    }
}

// Empty or blank text, lone or doubled ';', and a comment before ';' must all give exactly
// "Comando SQL vazio" on both SQLite and PostgreSQL.
TEST(Traducao, SoSeparadoresEComandoVazio)
{
    for (const Dialeto d : {Dialeto::Sqlite, Dialeto::Postgres})
        for (const char *c : {"", "  ", ";", " ; ", ";;", "-- nada\n;"}) {
            try {
                traduzirSql(QString::fromUtf8(c), d);
                ADD_FAILURE() << "aceitou: '" << c << "'";
            } catch (const ErroBanco &e) {
                EXPECT_EQ(e.mensagem(), QStringLiteral("Comando SQL vazio")) << c;
            }
        }
}

// Oracle keeps the text as written but still lists its binds in upper case. ":b(+)" gives B, so
// the (+) is not part of the name.
TEST(TraducaoOracle, TextoInalteradoComParametros)
{
    const QString s = QStringLiteral("SELECT X FROM T WHERE A = :A AND B = :b(+)");
    const SqlTraduzido t = traduzirSql(s, Dialeto::Oracle);
    EXPECT_EQ(t.sql, s);
    EXPECT_EQ(t.parametros, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

// A PL/SQL block names each bind variable once, on every engine: the Oracle
// driver binds one value per occurrence, by position, and the server numbers
// only the block's distinct names (ORA-01036 or values in the wrong places).
class BlocoComParametroRepetido : public ::testing::TestWithParam<Dialeto> {};

// Repeats differ only in case (:a/:A, :X/:x, :id/:ID, one of them inside a DECLARE cursor), so
// names are compared without regard to case. Each block is refused on all three dialects.
TEST_P(BlocoComParametroRepetido, RecusadoNomeandoOParametro)
{
    const char *casos[] = {
        "begin insert into t (a, b) values (:a, :A); end;",
        "BEGIN UPDATE T SET A = :X WHERE B = :Y AND C = :x; COMMIT; END;",
        "declare cursor c is select 1 from t where a = :id; begin insert into t (a) values (:ID); end;",
    };
    for (const char *c : casos) {
        try {
            traduzirSql(QString::fromUtf8(c), GetParam());
            ADD_FAILURE() << "aceitou: " << c;
        } catch (const ErroBanco &e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String("mais de uma vez no bloco PL/SQL"))) << c;
        }
    }
}

// Per the comment below, the plain DELETE's second :a is no error, and distinct names in a block
// pass.
TEST_P(BlocoComParametroRepetido, NomesDistintosEComandoSimplesPassam)
{
    // A plain statement numbers every occurrence: a repeated name is fine there.
    EXPECT_NO_THROW(traduzirSql(QStringLiteral("delete from t where a = :a and b = :a"), GetParam()));
    EXPECT_NO_THROW(traduzirSql(QStringLiteral("begin insert into t (a, b) values (:a, :b); end;"), GetParam()));
}

// Unlike the SQLite refusal of DECLARE above, the Oracle dialect passes this block unchanged and
// lists A and B once each.
TEST(TraducaoOracle, BlocoComVariaveisLocaisPassaInalterado)
{
    const QString bloco = QStringLiteral(
        "declare v_a number := :A; v_b varchar2(10) := NVL(:B, 'X'); cursor c is select 1 from t where a = v_a "
        "and b = v_b; begin insert into t (a, b) values (v_a, v_b); end;");
    const SqlTraduzido t = traduzirSql(bloco, Dialeto::Oracle);
    EXPECT_EQ(t.sql, bloco);
    EXPECT_EQ(t.parametros, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

INSTANTIATE_TEST_SUITE_P(Motores, BlocoComParametroRepetido,
                         ::testing::Values(Dialeto::Oracle, Dialeto::Sqlite, Dialeto::Postgres),
                         [](const ::testing::TestParamInfo<Dialeto> &i) {
                             // Gives each dialect's instance a readable suffix instead of an
                             // index.
                             return std::string(i.param == Dialeto::Oracle   ? "Oracle"
                                                : i.param == Dialeto::Sqlite ? "Sqlite"
                                                                             : "Postgres");
                         });

TEST(TraducaoPostgres, SequenciaERotinas)
{
    // PostgreSQL uses nextval() with the name in lower case and no DUAL. A package call keeps the
    // schema as a qualifier and joins package and routine with "__".
    EXPECT_EQ(traduzirSql(QStringLiteral("select orbis_pec.sq_x.nextval s from dual"), Dialeto::Postgres).sql,
              QStringLiteral("SELECT nextval('orbis_pec.sq_x') S"));
    EXPECT_EQ(traduzirSql(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:e); END;"), Dialeto::Postgres).sql,
              QStringLiteral("SELECT orbis.pkg_orbis__set_empresa(?)"));
}

// Reuses CasoTraducao. Its sqlite field holds the expected PostgreSQL text.
class TraducaoPostgresTabela : public ::testing::TestWithParam<CasoTraducao> {};

TEST_P(TraducaoPostgresTabela, TraduzComoEsperado)
{
    const auto &c = GetParam();
    const SqlTraduzido t = traduzirSql(QString::fromUtf8(c.oracle), Dialeto::Postgres);
    EXPECT_EQ(t.sql.toStdString(), std::string(c.sqlite)); // the expected PostgreSQL text
    EXPECT_EQ(t.parametros.join(u',').toStdString(), std::string(c.parametros));
}

// DECODE becomes CASE WHEN ... IS NOT DISTINCT FROM. Its first argument is repeated in each WHEN,
// so :a, 1, :b gives "A,A,B,C". trim(user) becomes rastro.trim(rastro_user()), but TRIM(LEADING
// ... FROM) stays standard. least and greatest gain the rastro. schema. A cast to date becomes
// TIMESTAMP(0), and a VARCHAR2 cast gains an outer CAST AS VARCHAR. Quoted upper-case columns are
// lowered, while "Peso" keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Casos, TraducaoPostgresTabela,
    ::testing::Values(
        CasoTraducao{"SELECT ORBIS_PEC.SQ_REGISTRO_ABATE.NEXTVAL SEQUENCIAL FROM DUAL",
                     "SELECT nextval('orbis_pec.sq_registro_abate') SEQUENCIAL", ""},
        CasoTraducao{"select sysdate \"Data\" from dual", "SELECT rastro_sysdate() \"Data\"", ""},
        CasoTraducao{"select ORBIS.PKG_ORBIS.Get_Empresa EMPRESA from dual", "SELECT orbis.pkg_orbis__get_empresa() EMPRESA", ""},
        CasoTraducao{"BEGIN ORBIS.SET_NLS_PARAMETERS; END;", "SELECT orbis.set_nls_parameters()", ""},
        CasoTraducao{" begin \n   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
                     "SELECT orbis_ven.pkg_layout_exp__setar_data_utilizacao(?)", "ID_LAYOUT_EXP"},
        CasoTraducao{"BEGIN insert into t (a, b) values (s.sq.nextval, :x); END;",
                     "INSERT INTO T (A, B) VALUES (nextval('s.sq'), ?)", "X"},
        CasoTraducao{"SET ROLE ORBIS_USER IDENTIFIED BY ABC123", "SELECT rastro_set_role('ORBIS_USER', 'ABC123')", ""},
        CasoTraducao{"select trim(user) from dual", "SELECT rastro.trim(rastro_user())", ""},
        CasoTraducao{"select trim(leading '0' from a) from t", "SELECT TRIM(LEADING '0' FROM A) FROM T", ""},
        CasoTraducao{"select least(a, :b), greatest(1, 2) from t", "SELECT rastro.least(A, ?), rastro.greatest(1, 2) FROM T", "B"},
        CasoTraducao{"select decode(:a, 1, 'um', :b, nvl(:c, 'x'), 'outro') r from dual",
                     "SELECT CASE WHEN (?) IS NOT DISTINCT FROM (1) THEN ('um') WHEN (?) IS NOT DISTINCT FROM (?) THEN "
                     "(NVL(?, 'x')) ELSE ('outro') END R",
                     "A,A,B,C"},
        CasoTraducao{"select decode(sexo, 'M', 1, 0) from t",
                     "SELECT CASE WHEN (SEXO) IS NOT DISTINCT FROM ('M') THEN (1) ELSE (0) END FROM T", ""},
        CasoTraducao{"SELECT CAST(WM_CONCAT(M) OVER() AS VARCHAR2(40)) M FROM T",
                     "SELECT CAST(SUBSTR(CAST(WM_CONCAT(M) OVER() AS TEXT), 1, 40) AS VARCHAR) M FROM T", ""},
        CasoTraducao{"select cast(:d as date) from dual", "SELECT CAST(? AS TIMESTAMP(0))", "D"},
        CasoTraducao{"DELETE ORBIS.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ORBIS.CLAUSULA_IN WHERE CHAVE = ?",
                     "CHAVE"},
        // Oracle's name of an unquoted column is upper case, PostgreSQL's lower case.
        CasoTraducao{"SELECT RPAD(\"CRACHA\", 6) AS X1, r.\"NUMERO_BRINCO\", \"Peso\" FROM (select r.cracha from t r) r",
                     "SELECT RPAD(\"cracha\", 6) AS X1, R.\"numero_brinco\", \"Peso\" FROM (SELECT R.CRACHA FROM T R) R", ""},
        CasoTraducao{"SELECT CAST(LISTAGG(M, ',') WITHIN GROUP (ORDER BY :K) OVER () AS VARCHAR2(40)) M FROM T",
                     "SELECT CAST(SUBSTR(CAST(rastro.listagg(M, ',', ?) OVER () AS TEXT), 1, 40) AS VARCHAR) M FROM T", "K"}),
    [](const ::testing::TestParamInfo<CasoTraducao> &i) { return teste::nomeCaso(i.index, i.param.oracle); });

TEST(TraducaoPostgres, DecodeSemArgumentosSuficientesERecusado)
{
    // A DECODE with no search and result pair after its first argument is refused.
    EXPECT_THROW(traduzirSql(QStringLiteral("select decode(a, 1) from t"), Dialeto::Postgres), ErroBanco);
}

// Which statements take their columns from a "*" (their result can change
// shape when a table does).
TEST(ExpandeColunas, SoAsExpansoesDeAsterisco)
{
    struct Caso {
        const char *sql;
        bool expande;
    };
    // A bare "*", a qualified x.* or "T".*, a "*" after other columns, DISTINCT *, RETURNING * and
    // a "*" in one UNION branch all count. COUNT(*), multiplication and a "*" inside quotes or
    // comments do not.
    const Caso casos[] = {
        {"SELECT * FROM T", true},
        {"select x.*\n  from (select 1 a from dual) x", true},
        {"SELECT \"T\".* FROM T", true},
        {"SELECT A, * FROM T", true},
        {"SELECT DISTINCT * FROM T", true},
        {"INSERT INTO T (A) VALUES (1) RETURNING *", true},
        {"SELECT A FROM T UNION ALL SELECT * FROM U", true},
        {"SELECT COUNT(*) N FROM T", false},
        {"SELECT A * B, 2*3 FROM T WHERE C = 2 * :P", false},
        {"SELECT '*', 'x.*' FROM DUAL", false},
        {"SELECT A /* SELECT * */ FROM T -- , *", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(expandeColunas(QString::fromUtf8(c.sql)), c.expande) << c.sql;
    // traduzirSql reports the same through colunasExpandidas for each dialect.
    EXPECT_TRUE(traduzirSql(QStringLiteral("SELECT * FROM DUAL"), Dialeto::Sqlite).colunasExpandidas);
    EXPECT_FALSE(traduzirSql(QStringLiteral("SELECT 1 FROM DUAL"), Dialeto::Postgres).colunasExpandidas);
}

// ---- The rules an Oracle server enforces and the engines forgive -------------------------

struct CasoRegra {
    const char *sql;
    const char *falta; // part of the one message expected; empty: none
};

void PrintTo(const CasoRegra &c, std::ostream *os) { *os << c.sql; }

class RegrasOracle : public ::testing::TestWithParam<CasoRegra> {};

// Either no fault at all, or exactly one fault whose text contains falta. Two faults for one case
// fail the ASSERT.
TEST_P(RegrasOracle, UmaFaltaPorRegra)
{
    const auto &c = GetParam();
    const QStringList faltas = conferirRegrasOracle(QString::fromUtf8(c.sql));
    if (*c.falta == '\0') {
        EXPECT_TRUE(faltas.isEmpty()) << faltas.join(QStringLiteral(" | ")).toStdString();
        return;
    }
    ASSERT_EQ(faltas.size(), 1) << faltas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(faltas[0].contains(QString::fromUtf8(c.falta))) << faltas[0].toStdString();
}

// The faults covered are a trailing ';', two statements, a block not ending in "END;", a repeated
// bind in a block, and a SELECT without FROM, even inside EXISTS or a UNION branch. A FROM inside
// EXTRACT or TRIM does not count, and a subquery over DUAL passes. Also covered: a reserved word
// used as a parameter (:user reported as :USER, while :Modo passes), and names, quoted aliases or
// parameters over 30 characters. A ';' or SELECT inside a literal or comment is ignored.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegrasOracle,
    ::testing::Values(
        CasoRegra{"SELECT A FROM T WHERE B = :B", ""},
        CasoRegra{"SELECT A FROM T;", "termina em ';'"},
        CasoRegra{"DELETE FROM T; DELETE FROM U", "Mais de um comando"},
        CasoRegra{"BEGIN ORBIS.PKG.P(:A); END;", ""},
        CasoRegra{"BEGIN ORBIS.PKG.P(:A); END", "não termina em END;"},
        CasoRegra{"begin insert into t (a, b) values (:a, :A); end;", "mais de uma vez no bloco PL/SQL"},
        CasoRegra{"SELECT SYSDATE", "SELECT sem FROM"},
        CasoRegra{"SELECT A FROM T WHERE EXISTS (SELECT 1)", "SELECT sem FROM"},
        CasoRegra{"SELECT A FROM T UNION SELECT 1", "SELECT sem FROM"},
        CasoRegra{"SELECT EXTRACT(YEAR FROM D), TRIM(LEADING '0' FROM X) FROM T", ""},
        CasoRegra{"SELECT (SELECT MAX(B) FROM U) M FROM DUAL", ""},
        CasoRegra{"SELECT A FROM T WHERE D = :DATE", "Palavra reservada como parâmetro: :DATE"},
        CasoRegra{"SELECT A FROM T WHERE U = :user AND M = :Modo", "Palavra reservada como parâmetro: :USER"},
        CasoRegra{"SELECT A FROM ORBIS_PEC.UMA_TABELA_DE_NOME_MUITO_COMPRIDO_X", "mais de 30 caracteres"},
        CasoRegra{"SELECT \"UM APELIDO ENTRE ASPAS MUITO COMPRIDO\" FROM T", "mais de 30 caracteres"},
        CasoRegra{"SELECT A FROM T WHERE B = :UM_PARAMETRO_DE_NOME_MUITO_COMPRIDO", "mais de 30 caracteres"},
        CasoRegra{"SELECT 'um texto com mais de trinta caracteres; SELECT' A FROM T -- ; SELECT", ""}),
    [](const ::testing::TestParamInfo<CasoRegra> &i) { return teste::nomeCaso(i.index, i.param.sql); });

TEST(RegrasOracle, ColunasDosParametros)
{
    // In an INSERT, VALUES lines up by position with the column list. :ID pairs with ID and :DATA
    // with DATA_ABATE, but :NOME inside UPPER() gets no pair, so there are 2 pairs.
    const auto pares = colunasDosParametros(QStringLiteral(
        "INSERT INTO ORBIS_PEC.R (ID, DATA_ABATE, NOME) VALUES (:ID, :DATA, UPPER(:NOME)) "));
    ASSERT_EQ(pares.size(), 2u);
    EXPECT_EQ(pares[0].parametro + u'=' + pares[0].coluna, QStringLiteral("ID=ID"));
    EXPECT_EQ(pares[1].parametro + u'=' + pares[1].coluna, QStringLiteral("DATA=DATA_ABATE"));
    QStringList vistos;
    // Each bind pairs with the column on the other side of "=", "<=" or BETWEEN, and a table
    // prefix is dropped (R.DATA_ABATE gives DATA_ABATE). The bind may be on either side, and both
    // BETWEEN bounds pair with Z. NVL(Y, 0) = :N and F(:F) give no pair, and names come back in
    // upper case (:d2 gives D2).
    for (const ParametroColuna &p : colunasDosParametros(QStringLiteral(
             "UPDATE T SET D = :D1 WHERE R.DATA_ABATE = :d2 AND :D3 <= X.DATA AND NVL(Y, 0) = :N "
             "AND Z BETWEEN :A AND :B AND F(:F) = 1")))
        vistos << p.parametro + u'=' + p.coluna;
    EXPECT_EQ(vistos, QStringList({QStringLiteral("D1=D"), QStringLiteral("D2=DATA_ABATE"), QStringLiteral("D3=DATA"),
                                   QStringLiteral("A=Z"), QStringLiteral("B=Z")}));
}
