// The query object and the connection on a real SQLite database.
#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "apoio_db.h"
#include "motor_sqlite.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {
// Opens the database as "rastro" and creates a table with integer, text, date and decimal columns
// in ORBIS_PEC, plus one in ORBIS. The sequence ORBIS_PEC.SQ_REG gives 10 on its first NEXTVAL.
class ConsultaTeste : public teste::BancoVazioTeste {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("rastro"));
        c.executarDireto(QStringLiteral("CREATE TABLE ORBIS_PEC.REG (ID NUMBER PRIMARY KEY, NOME VARCHAR2(20), DATA DATE, PESO NUMBER(10,2))"));
        c.executarDireto(QStringLiteral("CREATE TABLE ORBIS.LISTA (CHAVE NUMBER, NUMERO NUMBER)"));
        criarSequencia(c, QStringLiteral("ORBIS_PEC.SQ_REG"), 10);
    }
};
} // namespace

TEST_F(ConsultaTeste, ParametrosTipadosENomesDeColunaComoOracle)
{
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REG (ID, NOME, DATA, PESO) VALUES (:ID, :NOME, :DATA, :PESO)"));
    // Parameter names match without regard to case: "id" binds :ID.
    ins.setInteiro(QStringLiteral("id"), 1);
    ins.setTexto(QStringLiteral("NOME"), QString());  // empty text is Null
    ins.setData(QStringLiteral("DATA"), QDateTime(QDate(2026, 12, 15), QTime(9, 30)));  // date drops the time
    ins.setFloat(QStringLiteral("PESO"), 251.75);
    EXPECT_EQ(ins.executar(), 1);

    Consulta q(c);
    q.setSql(QStringLiteral("select r.id, r.nome, r.data, r.peso, \"Quoted\".x \"Data\" from orbis_pec.reg r, (select 1 x) \"Quoted\""));
    q.abrir();
    // Unquoted names come back in upper case, as Oracle reports them, while the quoted alias
    // "Data" keeps its case. campo() also finds "Nome" and "data" without regard to case.
    EXPECT_EQ(q.campos(), QStringList({"ID", "NOME", "DATA", "PESO", "Data"}));
    EXPECT_TRUE(q.campo(QStringLiteral("Nome")).isNull());
    EXPECT_EQ(q.campo(QStringLiteral("data")).comoDataHora(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(q.tipoCampo(QStringLiteral("DATA")), TipoCampo::DataHora);
    EXPECT_DOUBLE_EQ(q.campo(QStringLiteral("PESO")).comoNumero(), 251.75);
    // A NUMBER key column is typed Inteiro32, while DATE columns are DataHora.
    EXPECT_EQ(q.tipoCampo(QStringLiteral("ID")), TipoCampo::Inteiro32);
    EXPECT_THROW(q.campo(QStringLiteral("NAO_EXISTE")), ErroBanco);
    // After moving past the single row, eof() is true and fields read as null instead of throwing.
    q.proximo();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.campo(QStringLiteral("ID")).isNull());
}

// Every parameter error names the parameter. Cases: an unknown name, "abc" given as an integer,
// "ontem" given as a date, and at abrir() a parameter left unset (NOME). A statement with a syntax
// error also throws.
TEST_F(ConsultaTeste, ErrosDeParametroNomeiamOParametro)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT ID FROM ORBIS_PEC.REG WHERE ID = :ID AND NOME = :NOME"));
    // Returns the ErroBanco message, or an empty string when nothing was thrown, so a call that
    // wrongly succeeds fails the contains() check.
    const auto mensagem = [](auto &&f) {
        try {
            f();
        } catch (const ErroBanco &e) {
            return e.mensagem();
        }
        return QString();
    };
    EXPECT_TRUE(mensagem([&] { q.setInteiro(QStringLiteral("OUTRO"), 1); }).contains(QLatin1String("OUTRO")));
    EXPECT_TRUE(mensagem([&] { q.setInteiro(QStringLiteral("ID"), QStringLiteral("abc")); }).contains(QLatin1String("ID")));
    EXPECT_TRUE(mensagem([&] { q.setData(QStringLiteral("NOME"), QStringLiteral("ontem")); }).contains(QLatin1String("NOME")));
    q.setInteiro(QStringLiteral("ID"), 1);
    EXPECT_TRUE(mensagem([&] { q.abrir(); }).contains(QLatin1String("NOME")));
    q.setSql(QStringLiteral("SELEC ID FROM ORBIS_PEC.REG"));
    EXPECT_THROW(q.abrir(), ErroBanco);
}

// One transaction spans ORBIS_PEC, ORBIS and the scratch table ORBIS.CLAUSULA_IN, and the rollback
// empties all three. The sequence value 10 is still used up, so the next NEXTVAL gives 11.
TEST_F(ConsultaTeste, RollbackEntreEsquemasNaoDeixaNadaESequenciaNaoVolta)
{
    Consulta q(c);
    c.iniciarTransacao();
    q.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_REG.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("SEQUENCIAL")).comoInteiro(), 10);
    q.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REG (ID) VALUES (:ID)"));
    q.setInteiro(QStringLiteral("ID"), 10);
    q.executar();
    q.setSql(QStringLiteral("INSERT INTO ORBIS.LISTA (CHAVE, NUMERO) VALUES (1, :N)"));
    q.setFloat(QStringLiteral("N"), 10);
    q.executar();
    // The session's scratch table goes with the transaction too.
    q.setSql(QStringLiteral("INSERT INTO ORBIS.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, :N)"));
    q.setFloat(QStringLiteral("N"), 10);
    q.executar();
    c.desfazerTransacao();

    for (const char *t : {"ORBIS_PEC.REG", "ORBIS.LISTA", "ORBIS.CLAUSULA_IN"}) {
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1").arg(QLatin1String(t)));
        q.abrir();
        EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 0) << t;
    }
    q.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_REG.NEXTVAL SEQUENCIAL FROM DUAL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("SEQUENCIAL")).comoInteiro(), 11);

    // A second connection to the same files sees the same sequence.
    Conexao outra;
    // The second connection opens the same files with p. Its NEXTVAL gives 12, so the sequence
    // state lives in the files and not in each connection.
    p.criarSeAusente = false;
    outra.abrir(p);
    Consulta q2(outra);
    q2.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_REG.NEXTVAL SEQUENCIAL FROM DUAL"));
    q2.abrir();
    EXPECT_EQ(q2.campo(QStringLiteral("SEQUENCIAL")).comoInteiro(), 12);

    // NEXTVAL of a sequence that does not exist throws on abrir().
    q.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_NAO_EXISTE.NEXTVAL S FROM DUAL"));
    EXPECT_THROW(q.abrir(), ErroBanco);
}

// A missing file given in a default ParametrosConexao throws with the file's name and leaves x
// closed. driverPorNome refuses "MYSQL" and maps "postgres" to Driver::Postgres.
TEST_F(ConsultaTeste, BancoInexistenteEDriverDesconhecido)
{
    Conexao x;
    ParametrosConexao q;
    q.banco = dir.filePath(QStringLiteral("nao_existe.db"));
    try {
        x.abrir(q);
        FAIL();
    } catch (const ErroBanco &e) {
        EXPECT_TRUE(e.mensagem().contains(QLatin1String("nao_existe.db")));
    }
    EXPECT_FALSE(x.aberta());
    EXPECT_THROW(driverPorNome(QStringLiteral("MYSQL")), ErroBanco);
    EXPECT_EQ(driverPorNome(QStringLiteral("postgres")), Driver::Postgres);
}

TEST_F(ConsultaTeste, FalhaNoAposConectarFechaAConexao)
{
    Conexao x;
    // When the aposConectar hook throws, abrir() passes the error on and the connection ends
    // closed.
    x.aposConectar = [](Conexao &) { throw ErroBanco(QStringLiteral("falhou")); };
    p.criarSeAusente = false;
    EXPECT_THROW(x.abrir(p), ErroBanco);
    EXPECT_FALSE(x.aberta());
}

// Statements kept compiled on the connection (SQLite) and run again with new
// values: each run must behave as a freshly prepared one.
namespace {
// Gathers every Qt log message above debug and info level while the handler is installed.
QStringList g_avisosSql;
void capturarAvisos(QtMsgType tipo, const QMessageLogContext &, const QString &msg)
{
    if (tipo != QtDebugMsg && tipo != QtInfoMsg)
        g_avisosSql << msg;
}
} // namespace

// Three inserts reuse one Consulta, with a null NOME in the middle one. Selects with ids 1, 2, 9
// and 3 must each see only their own value. Id 9 gives 0 rows and a NOME read as empty text.
TEST_F(ConsultaTeste, ComandoGuardadoRodaDeNovoComOsNovosValores)
{
    Consulta ins(c);
    for (int id : {1, 2, 3}) {
        ins.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REG (ID, NOME, PESO) VALUES (:ID, :NOME, :PESO)"));
        ins.setInteiro(QStringLiteral("ID"), id);
        ins.setTexto(QStringLiteral("NOME"), id == 2 ? QString() : QStringLiteral("N%1").arg(id)); // Null in between
        ins.setFloat(QStringLiteral("PESO"), id * 1.5);
        EXPECT_EQ(ins.executar(), 1);
    }
    Consulta q(c);
    struct Caso {
        int id;
        int linhas;
        QString nome;
    };
    for (const Caso &k : {Caso{1, 1, QStringLiteral("N1")}, Caso{2, 1, QString()}, Caso{9, 0, QString()},
                          Caso{3, 1, QStringLiteral("N3")}}) {
        q.setSql(QStringLiteral("SELECT ID, NOME FROM ORBIS_PEC.REG WHERE ID = :ID"));
        q.setInteiro(QStringLiteral("ID"), k.id);
        q.abrir();
        EXPECT_EQ(q.quantidade(), k.linhas) << k.id;
        EXPECT_EQ(q.campo(QStringLiteral("NOME")).comoTexto(), k.nome) << k.id;
    }
    // A statement that failed (duplicate key) runs again.
    ins.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REG (ID, NOME, PESO) VALUES (:ID, :NOME, :PESO)"));
    ins.setInteiro(QStringLiteral("ID"), 1);
    ins.setTexto(QStringLiteral("NOME"), QStringLiteral("x"));
    ins.setFloat(QStringLiteral("PESO"), 1);
    // The duplicate key 1 makes this run fail. The same statement must then succeed with ID 4.
    EXPECT_THROW(ins.executar(), ErroBanco);
    ins.setInteiro(QStringLiteral("ID"), 4);
    EXPECT_EQ(ins.executar(), 1);
    // At least one statement was kept on the connection by now.
    EXPECT_GT(c.comandosGuardados(), 0);
}

TEST_F(ConsultaTeste, ComandoGuardadoVeOQueOutraConexaoGravouEAsColunasNovas)
{
    Conexao outra;
    p.criarSeAusente = false;
    outra.abrir(p);
    Consulta q(c);
    const auto contar = [&] {
        q.setSql(QStringLiteral("SELECT * FROM ORBIS_PEC.REG"));
        q.abrir();
        return q.quantidade();
    };
    // The other connection, on the same files, inserts and checkpoints between two runs of the
    // kept "SELECT *". The second run must count the new row.
    EXPECT_EQ(contar(), 0);
    // Between runs the kept statement holds no snapshot: the other
    // connection's commit (and a checkpoint) goes through and is seen.
    outra.executarDireto(QStringLiteral("INSERT INTO ORBIS_PEC.REG (ID) VALUES (7)"));
    outra.executarDireto(QStringLiteral("PRAGMA ORBIS_PEC.wal_checkpoint(TRUNCATE)"));
    EXPECT_EQ(contar(), 1);
    // A table changed under the statements: named columns stay as they
    // were (the statement is kept and recompiled by SQLite), "*" takes the
    // new one (that statement is never kept: the driver would read more
    // columns than it made room for).
    Consulta nomeadas(c);
    nomeadas.setSql(QStringLiteral("SELECT ID, NOME FROM ORBIS_PEC.REG WHERE ID = :ID"));
    nomeadas.setInteiro(QStringLiteral("ID"), 7);
    nomeadas.abrir();
    // Count taken before the ALTER. After nomeadas runs again, the number of kept statements must
    // be unchanged.
    const int guardados = c.comandosGuardados();
    outra.executarDireto(QStringLiteral("ALTER TABLE ORBIS_PEC.REG ADD COLUMN EXTRA NUMBER"));
    EXPECT_EQ(contar(), 1);
    // The "*" query now lists the column added by the other connection.
    EXPECT_TRUE(q.campos().contains(QStringLiteral("EXTRA"))) << q.campos().join(u',').toStdString();
    nomeadas.abrir();
    EXPECT_EQ(nomeadas.campos(), QStringList({"ID", "NOME"}));
    EXPECT_EQ(nomeadas.campo(QStringLiteral("ID")).comoInteiro(), 7);
    EXPECT_EQ(c.comandosGuardados(), guardados);
}

// 300 distinct statements leave at most 128 kept. Closing must log no warning and must drop them
// all. The same Consulta then works on the reopened connection.
TEST_F(ConsultaTeste, GuardadosSaoLimitadosEFecharNaoDeixaComandoPreso)
{
    Consulta q(c);
    for (int i = 0; i < 300; ++i) {
        q.setSql(QStringLiteral("SELECT %1 N FROM DUAL").arg(i));
        q.abrir();
        ASSERT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), i);
    }
    EXPECT_LE(c.comandosGuardados(), 128);
    g_avisosSql.clear();
    // The handler is installed only around fechar() and the previous one is put back, so other
    // logging is left as it was.
    const QtMessageHandler anterior = qInstallMessageHandler(capturarAvisos);
    c.fechar();
    qInstallMessageHandler(anterior);
    EXPECT_TRUE(g_avisosSql.isEmpty()) << g_avisosSql.join(u'\n').toStdString();
    EXPECT_EQ(c.comandosGuardados(), 0);
    p.criarSeAusente = false;
    c.abrir(p);
    q.setSql(QStringLiteral("SELECT 299 N FROM DUAL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 299);
}
