// Anonymous blocks that end with COMMIT: the statement is translated alone
// and the query commits the connection's open transaction after it.
#include "conexao.h"
#include "consulta.h"
#include "dialeto.h"
#include "erro.h"
#include "apoio_db.h"
#include "motor_sqlite.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One translation case: the Oracle input, the target dialect, the expected output, and whether the
// result must carry the commit flag.
struct CasoBloco {
    const char *oracle;
    Dialeto dialeto;
    const char *traduzido; // nullptr: the text is expected unchanged (Oracle)
    bool confirmar;
};

// Lets gtest print a failing case as its Oracle text.
void PrintTo(const CasoBloco &c, std::ostream *os) { *os << c.oracle; }

class BlocoCommit : public ::testing::TestWithParam<CasoBloco> {};

// traduzido == nullptr means the output must equal the input. t.confirmar must be true exactly
// when the block ended with COMMIT.
TEST_P(BlocoCommit, TraduzEMarcaAConfirmacao)
{
    const CasoBloco &c = GetParam();
    const SqlTraduzido t = traduzirSql(QString::fromUtf8(c.oracle), c.dialeto);
    EXPECT_EQ(t.sql.toStdString(), std::string(c.traduzido ? c.traduzido : c.oracle));
    EXPECT_EQ(t.confirmar, c.confirmar);
}

// COMMIT and COMMIT WORK are accepted in any case and spacing, and are removed from the text. A
// bind named :commit_x and a quoted 'commit' must not set the flag. Binds become ? for SQLite, and
// test names are caso0 to caso7.
INSTANTIATE_TEST_SUITE_P(
    Casos, BlocoCommit,
    ::testing::Values(
        CasoBloco{"BEGIN insert into t (a, d, u) values (s.sq.nextval , :a, sysdate , trim(user)); commit ; end ;",
                  Dialeto::Sqlite, "INSERT INTO T (A, D, U) VALUES (RASTRO_NEXTVAL('S.SQ') , ?, RASTRO_SYSDATE() , TRIM(RASTRO_USER()))",
                  true},
        CasoBloco{"begin update t set a = 1; COMMIT WORK; end;", Dialeto::Sqlite, "UPDATE T SET A = 1", true},
        CasoBloco{"BEGIN insert into t (a) values (s.sq.nextval); commit; END;", Dialeto::Postgres,
                  "INSERT INTO T (A) VALUES (nextval('s.sq'))", true},
        CasoBloco{"BEGIN insert into t (a) values (:a); END;", Dialeto::Sqlite, "INSERT INTO T (A) VALUES (?)", false},
        CasoBloco{"insert into t (a) values (:commit_x)", Dialeto::Sqlite, "INSERT INTO T (A) VALUES (?)", false},
        CasoBloco{"BEGIN insert into t (a) values (1); commit ; end ;", Dialeto::Oracle, nullptr, true},
        CasoBloco{"BEGIN insert into t (a) values (1); end ;", Dialeto::Oracle, nullptr, false},
        CasoBloco{"select 'commit' from t", Dialeto::Oracle, nullptr, false}),
    [](const ::testing::TestParamInfo<CasoBloco> &i) { return "caso" + std::to_string(i.index); });

// A COMMIT that is the block's only statement, that comes before another statement, or that
// follows two statements is refused with ErroBanco.
TEST(BlocoCommitRecusa, CommitSozinhoOuNoMeioERecusado)
{
    const char *casos[] = {
        "BEGIN COMMIT; END;",
        "BEGIN COMMIT; insert into t (a) values (1); END;",
        "BEGIN insert into t (a) values (1); insert into t (a) values (2); COMMIT; END;",
    };
    for (const char *c : casos)
        EXPECT_THROW(traduzirSql(QString::fromUtf8(c), Dialeto::Sqlite), ErroBanco) << c;
}

// Opens the database as "operador", creates tables in two schemas and a sequence whose first
// NEXTVAL, as the test below checks, is 5.
class BlocoCommitSqlite : public teste::BancoVazioTeste {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("operador"));
        c.executarDireto(QStringLiteral("CREATE TABLE ORBIS_PCP.LOG (ID NUMBER PRIMARY KEY, QUANDO DATE, QUEM VARCHAR2(30))"));
        c.executarDireto(QStringLiteral("CREATE TABLE ORBIS.OUTRA (X NUMBER)"));
        criarSequencia(c, QStringLiteral("ORBIS_PCP.SQ_LOG"), 5);
    }

    qint64 contar(const QString &tabela)
    {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM ") + tabela);
        q.abrir();
        return q.campo(0).comoInteiro();
    }
};

// Inserts one log row (sequence value, date, trimmed user) and commits.
const QString kBloco = QStringLiteral(
    "BEGIN insert into orbis_pcp.log (id, quando, quem) values (orbis_pcp.sq_log.nextval , sysdate , trim(user)); "
    "commit ; end ;");

TEST_F(BlocoCommitSqlite, ConfirmaATransacaoAberta)
{
    // A transaction opened earlier holds an insert into another table. The block's commit must
    // cover it too.
    c.iniciarTransacao();
    Consulta outra(c);
    outra.setSql(QStringLiteral("insert into orbis.outra (x) values (1)"));
    outra.executar();

    Consulta bloco(c);
    bloco.setSql(kBloco);
    // The block reports 1 affected row, from its insert alone, and leaves no transaction open.
    EXPECT_EQ(bloco.executar(), 1);
    EXPECT_FALSE(c.emTransacao());

    // Nothing is left to undo: both rows stay.
    c.desfazerTransacao();
    // The later rollback undoes nothing: ORBIS.OUTRA keeps its row. The log row has ID 5, a valid
    // date and the user in upper case ("operador" becomes "OPERADOR").
    EXPECT_EQ(contar(QStringLiteral("ORBIS.OUTRA")), 1);
    Consulta q(c);
    q.setSql(QStringLiteral("select id, quando, quem from orbis_pcp.log"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("ID")).comoInteiro(), 5);
    EXPECT_TRUE(q.campo(QStringLiteral("QUANDO")).comoDataHora().isValid());
    EXPECT_EQ(q.campo(QStringLiteral("QUEM")).comoTexto(), QStringLiteral("OPERADOR"));
}

// With no transaction open, the block simply runs. Two runs give two rows and leave no transaction
// behind.
TEST_F(BlocoCommitSqlite, SemTransacaoApenasExecuta)
{
    Consulta bloco(c);
    bloco.setSql(kBloco);
    bloco.executar();
    bloco.executar();
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(contar(QStringLiteral("ORBIS_PCP.LOG")), 2);
}

// The insert fails on a missing table before the commit step. The caller's transaction must still
// be open, and the test rolls it back.
TEST_F(BlocoCommitSqlite, BlocoQueFalhaNaoConfirma)
{
    c.iniciarTransacao();
    Consulta bloco(c);
    bloco.setSql(QStringLiteral("BEGIN insert into orbis_pcp.nao_existe (id) values (1); commit; end;"));
    EXPECT_THROW(bloco.executar(), ErroBanco);
    EXPECT_TRUE(c.emTransacao());
    c.desfazerTransacao();
}

} // namespace
