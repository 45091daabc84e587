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
    ins.setInteiro(QStringLiteral("id"), 1);
    ins.setTexto(QStringLiteral("NOME"), QString());  // empty text is Null
    ins.setData(QStringLiteral("DATA"), QDateTime(QDate(2026, 12, 15), QTime(9, 30)));  // date drops the time
    ins.setFloat(QStringLiteral("PESO"), 251.75);
    EXPECT_EQ(ins.executar(), 1);

    Consulta q(c);
    q.setSql(QStringLiteral("select r.id, r.nome, r.data, r.peso, \"Quoted\".x \"Data\" from orbis_pec.reg r, (select 1 x) \"Quoted\""));
    q.abrir();
    EXPECT_EQ(q.campos(), QStringList({"ID", "NOME", "DATA", "PESO", "Data"}));
    EXPECT_TRUE(q.campo(QStringLiteral("Nome")).isNull());
    EXPECT_EQ(q.campo(QStringLiteral("data")).comoDataHora(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(q.tipoCampo(QStringLiteral("DATA")), TipoCampo::DataHora);
    EXPECT_DOUBLE_EQ(q.campo(QStringLiteral("PESO")).comoNumero(), 251.75);
    EXPECT_EQ(q.tipoCampo(QStringLiteral("ID")), TipoCampo::Inteiro32);
    EXPECT_THROW(q.campo(QStringLiteral("NAO_EXISTE")), ErroBanco);
    q.proximo();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.campo(QStringLiteral("ID")).isNull());
}

TEST_F(ConsultaTeste, ErrosDeParametroNomeiamOParametro)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT ID FROM ORBIS_PEC.REG WHERE ID = :ID AND NOME = :NOME"));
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
    p.criarSeAusente = false;
    outra.abrir(p);
    Consulta q2(outra);
    q2.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_REG.NEXTVAL SEQUENCIAL FROM DUAL"));
    q2.abrir();
    EXPECT_EQ(q2.campo(QStringLiteral("SEQUENCIAL")).comoInteiro(), 12);

    q.setSql(QStringLiteral("SELECT ORBIS_PEC.SQ_NAO_EXISTE.NEXTVAL S FROM DUAL"));
    EXPECT_THROW(q.abrir(), ErroBanco);
}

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
    x.aposConectar = [](Conexao &) { throw ErroBanco(QStringLiteral("falhou")); };
    p.criarSeAusente = false;
    EXPECT_THROW(x.abrir(p), ErroBanco);
    EXPECT_FALSE(x.aberta());
}
