// The statements' ORBIS.CLAUSULA_IN is pointed at the session's own
// temporary table on the engines, and nowhere else.
#include "tabelas_sessao.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// A statement paired with the text the SQLite dialect must turn it into. The PostgreSQL
// expectation is not stored; the test derives it from the SQLite one.
struct CasoRedirecionamento {
    const char *nome;
    const char *sql;
    const char *sqlite; // and PostgreSQL with pg_temp for temp
};

// Makes gtest show a failing case by its name instead of dumping the struct's raw pointers.
void PrintTo(const CasoRedirecionamento &c, std::ostream *os) { *os << c.nome; }

// Matching ignores case and allows spaces around the dot, so "orbis . clausula_in" becomes
// "temp.CLAUSULA_IN", always in upper case. Quoted literals, including ones with doubled quotes,
// are left as they are, and so are quoted identifiers and both comment styles. Names that merely
// contain the table or schema name (CLAUSULA_IN_X, X_ORBIS, ORBIS_PEC, X.ORBIS.CLAUSULA_IN) stay
// untouched too.
const CasoRedirecionamento casos[] = {
    {"Consulta", "SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = ?", "SELECT NUMERO FROM temp.CLAUSULA_IN WHERE CHAVE = ?"},
    {"ComApelido", "SELECT C.NUMERO FROM ORBIS.CLAUSULA_IN C WHERE C.CHAVE = 10",
     "SELECT C.NUMERO FROM temp.CLAUSULA_IN C WHERE C.CHAVE = 10"},
    {"Subconsulta", "WHERE G.ID IN (SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 1)",
     "WHERE G.ID IN (SELECT NUMERO FROM temp.CLAUSULA_IN WHERE CHAVE = 1)"},
    {"Delete", "DELETE FROM ORBIS.CLAUSULA_IN WHERE CHAVE = ?", "DELETE FROM temp.CLAUSULA_IN WHERE CHAVE = ?"},
    {"Insert", "INSERT INTO ORBIS.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( ? , ? )",
     "INSERT INTO temp.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( ? , ? )"},
    {"MinusculasEEspacos", "select * from orbis . clausula_in", "select * from temp.CLAUSULA_IN"},
    {"DuasVezes", "SELECT 1 FROM ORBIS.CLAUSULA_IN A, ORBIS.CLAUSULA_IN B",
     "SELECT 1 FROM temp.CLAUSULA_IN A, temp.CLAUSULA_IN B"},
    {"LiteralIntacto", "SELECT 'ORBIS.CLAUSULA_IN' FROM ORBIS.CLAUSULA_IN", "SELECT 'ORBIS.CLAUSULA_IN' FROM temp.CLAUSULA_IN"},
    {"LiteralComAspas", "SELECT 'it''s ORBIS.CLAUSULA_IN' X", "SELECT 'it''s ORBIS.CLAUSULA_IN' X"},
    {"NomeEntreAspasIntacto", "SELECT \"ORBIS.CLAUSULA_IN\" FROM T", "SELECT \"ORBIS.CLAUSULA_IN\" FROM T"},
    {"ComentariosIntactos", "SELECT 1 -- ORBIS.CLAUSULA_IN\n/* ORBIS.CLAUSULA_IN */ FROM T",
     "SELECT 1 -- ORBIS.CLAUSULA_IN\n/* ORBIS.CLAUSULA_IN */ FROM T"},
    {"OutraTabela", "SELECT * FROM ORBIS.CLAUSULA_IN_X, ORBIS.CONFIG_ORBIS, X_ORBIS.CLAUSULA_IN",
     "SELECT * FROM ORBIS.CLAUSULA_IN_X, ORBIS.CONFIG_ORBIS, X_ORBIS.CLAUSULA_IN"},
    {"OutroEsquema", "SELECT * FROM ORBIS_PEC.CLAUSULA_IN", "SELECT * FROM ORBIS_PEC.CLAUSULA_IN"},
    {"NomeMaisLongo", "SELECT X.ORBIS.CLAUSULA_IN FROM T", "SELECT X.ORBIS.CLAUSULA_IN FROM T"},
    {"SemMencao", "SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
};

class Redirecionamento : public ::testing::TestWithParam<CasoRedirecionamento> {};

// Each case is checked against all three dialects in one test.
TEST_P(Redirecionamento, NosMotores)
{
    const CasoRedirecionamento &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    const QString sqlite = QString::fromUtf8(c.sqlite);
    EXPECT_EQ(redirecionarTabelasSessao(sql, Dialeto::Sqlite), sqlite);
    // PostgreSQL expects the SQLite text with pg_temp in place of temp. In "DuasVezes", for
    // example, both occurrences become pg_temp.CLAUSULA_IN.
    QString pg = sqlite;
    // A statement that SQLite leaves unchanged must come back unchanged on PostgreSQL too, so
    // nothing is rewritten for it.
    if (sql != sqlite)
        pg.replace(QStringLiteral("temp.CLAUSULA_IN"), QStringLiteral("pg_temp.CLAUSULA_IN"));
    EXPECT_EQ(redirecionarTabelasSessao(sql, Dialeto::Postgres), pg);
    // The statement must come back identical for every case, including those that name the table.
    EXPECT_EQ(redirecionarTabelasSessao(sql, Dialeto::Oracle), sql) << "Oracle has the session table itself";
}

// Each instance is named after the case's nome, which is always a plain identifier, e.g.
// TabelasSessao/Redirecionamento.NosMotores/DuasVezes.
INSTANTIATE_TEST_SUITE_P(TabelasSessao, Redirecionamento, ::testing::ValuesIn(casos),
                         [](const ::testing::TestParamInfo<CasoRedirecionamento> &i) { return std::string(i.param.nome); });

} // namespace
