// What belongs to one session of the enterprise database: the scratch table
// ORBIS.CLAUSULA_IN is private to each connection (as Oracle's session
// temporary table), on the embedded database and on PostgreSQL; on the
// embedded database filling it writes nothing to the database files.
#include "apoio_pg.h"
#include "frame/rotinas.h"
#include "support/vfs_contador.h"

#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

QList<double> chave(Conexao &c, int k)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT C.NUMERO FROM ORBIS.CLAUSULA_IN C WHERE C.CHAVE = :K ORDER BY C.NUMERO"));
    q.setInteiro(QStringLiteral("K"), k);
    q.abrir();
    QList<double> r;
    for (; !q.eof(); q.proximo())
        r << q.campo(0).comoNumero();
    return r;
}

void preencher(Conexao &c, int k, const QList<double> &valores)
{
    LimparClausulaIn(c, k);
    for (double v : valores)
        InserirClausulaIn(c, k, QVariant(v));
}

class SessaoNosDoisMotores : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motor::Postgres)
            RASTRO_EXIGIR_POSTGRES();
        VfsContador::instalar();
        ASSERT_TRUE(banco.criar(GetParam()));
        banco.conectar(a, 1);
        banco.conectar(b, 1);
    }
    BancoEnterprise banco;
    Conexao a, b; // two stations on one database
};

// Station A's key-10 list (the genders of its animal) survives station B
// clearing and filling the same key, in both orders and inside B's
// registration transaction.
TEST_P(SessaoNosDoisMotores, ClausulaInDeUmaEstacaoNaoEVistaNemApagadaPelaOutra)
{
    preencher(a, 10, {1, 2, 3});
    EXPECT_EQ(chave(b, 10), QList<double>{}) << "B vê as linhas de A";
    preencher(b, 10, {7});
    EXPECT_EQ(chave(a, 10), (QList<double>{1, 2, 3}));
    EXPECT_EQ(chave(b, 10), QList<double>{7});
    LimparClausulaIn(b, 10);
    EXPECT_EQ(chave(a, 10), (QList<double>{1, 2, 3}));
    EXPECT_EQ(chave(b, 10), QList<double>{});

    b.iniciarTransacao();
    preencher(b, 10, {8, 9});
    preencher(b, 99, {5});
    EXPECT_EQ(chave(a, 10), (QList<double>{1, 2, 3}));
    EXPECT_EQ(chave(a, 99), QList<double>{});
    b.confirmarTransacao();
    EXPECT_EQ(chave(a, 10), (QList<double>{1, 2, 3}));
    EXPECT_EQ(chave(b, 10), (QList<double>{8, 9}));

    // A's own rows follow A's transactions, as on Oracle.
    a.iniciarTransacao();
    preencher(a, 10, {4});
    EXPECT_EQ(chave(a, 10), QList<double>{4});
    a.desfazerTransacao();
    EXPECT_EQ(chave(a, 10), (QList<double>{1, 2, 3}));

    // A new session starts empty.
    Conexao c;
    banco.conectar(c, 1);
    EXPECT_EQ(chave(c, 10), QList<double>{});
}

// Every column by its type, through the shared routines, on each engine.
TEST_P(SessaoNosDoisMotores, ClausulaInGuardaCadaTipoNaSuaColuna)
{
    InserirClausulaIn(a, 1, QVariant(42.5));
    InserirClausulaIn(a, 1, QVariant(QDate(2026, 3, 10)));
    InserirClausulaIn(a, 1, QVariant(QStringLiteral("ABC")));
    Consulta q(a);
    q.setSql(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 1 "
                            "ORDER BY NUMERO, DATA, CARACTER"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 3);
    int numeros = 0, datas = 0, textos = 0;
    for (; !q.eof(); q.proximo()) {
        if (!q.campo(0).isNull()) {
            EXPECT_EQ(q.campo(0).comoNumero(), 42.5);
            ++numeros;
        }
        if (!q.campo(1).isNull()) {
            EXPECT_EQ(q.campo(1).comoDataHora(), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
            ++datas;
        }
        if (!q.campo(2).isNull()) {
            EXPECT_EQ(q.campo(2).comoTexto(), QStringLiteral("ABC"));
            ++textos;
        }
    }
    EXPECT_EQ(numeros + datas + textos, 3);
    EXPECT_EQ(chave(b, 1), QList<double>{});
}

void registrarLog(Conexao &c, const QString &identificador)
{
    Consulta q(c);
    q.setSql(QStringLiteral("BEGIN orbis_mat.pkg_integracao_log.inserir_log_ecotrace(:recurso, :datahora, :ident, :chave, "
                            ":situacao, :envio, :retorno, :mensagem); END;"));
    q.setFloat(QStringLiteral("recurso"), Valor());
    q.setTexto(QStringLiteral("datahora"), QStringLiteral("05/12/2026 08:03:09"));
    q.setTexto(QStringLiteral("ident"), identificador);
    q.setFloat(QStringLiteral("chave"), 42.0);
    q.setTexto(QStringLiteral("situacao"), QStringLiteral("Falha na Execução"));
    q.setTexto(QStringLiteral("envio"), QStringLiteral("{}"));
    q.setTexto(QStringLiteral("retorno"), QStringLiteral("{}"));
    q.setTexto(QStringLiteral("mensagem"), QString());
    q.executar();
}

qint64 linhasLog(Conexao &c, const QString &identificador)
{
    return um(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR = '%1'").arg(identificador))
        .comoInteiro();
}

// Handles on the log's file (SQLite: opens of the ORBIS_MAT file; PostgreSQL:
// the other server sessions on the database).
qint64 conexoesLog(Motor m, Conexao &c)
{
    if (m == Motor::Sqlite)
        return VfsContador::total([](const QString &n) { return n.endsWith(QLatin1String("orbis_mat.db")); }).aberturas;
    return um(c, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                "AND pid <> pg_backend_pid()"))
        .comoInteiro();
}

// The integration log rows are written in their own transaction (they stay
// when the registration rolls back), through one handle per session: the
// first row opens it, the next rows reuse it.
TEST_P(SessaoNosDoisMotores, LogDeIntegracaoNumaConexaoPropriaPorSessao)
{
    VfsContador::zerar();
    const qint64 antes = conexoesLog(GetParam(), a);
    a.iniciarTransacao();
    registrarLog(a, QStringLiteral("log-1"));
    a.desfazerTransacao();
    EXPECT_EQ(linhasLog(a, QStringLiteral("log-1")), 1);
    const qint64 depoisDoPrimeiro = conexoesLog(GetParam(), a);
    EXPECT_EQ(depoisDoPrimeiro, antes + 1) << "a linha do log vai por uma conexão própria";
    for (int animal = 0; animal < 3; ++animal) {
        a.iniciarTransacao();
        registrarLog(a, QStringLiteral("log-2"));
        registrarLog(a, QStringLiteral("log-2"));
        a.desfazerTransacao();
    }
    EXPECT_EQ(linhasLog(a, QStringLiteral("log-2")), 6);
    EXPECT_EQ(conexoesLog(GetParam(), a), depoisDoPrimeiro) << "uma conexão nova por linha";

    if (GetParam() == Motor::Postgres) {
        // The kept connection is lost (server restart, administrator): the
        // next row opens it again and is written once.
        const qint64 pid =
            um(a, QStringLiteral("SELECT pid FROM rastro.dblink('rastro_log', 'SELECT pg_backend_pid()') AS t(pid int)"))
                .comoInteiro();
        ASSERT_GT(pid, 0);
        Conexao adm;
        adm.abrir(banco.parametros());
        um(adm, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        const QString vivo = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
        for (int i = 0; i < 500 && um(adm, vivo).comoInteiro() > 0; ++i)
            QThread::msleep(10);
        ASSERT_EQ(um(adm, vivo).comoInteiro(), 0);
        a.iniciarTransacao();
        registrarLog(a, QStringLiteral("log-3"));
        a.desfazerTransacao();
        EXPECT_EQ(linhasLog(a, QStringLiteral("log-3")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, SessaoNosDoisMotores, ::testing::Values(Motor::Sqlite, Motor::Postgres), nomeMotor);

// On the embedded database the scratch table costs no write and no fsync of
// any file: the clear and fill of every ear tag used to be two dozen
// synchronised transactions.
TEST(SessaoSqlite, ClausulaInNaoEscreveNosArquivos)
{
    VfsContador::instalar();
    BancoEnterprise banco;
    ASSERT_TRUE(banco.criar(Motor::Sqlite));
    Conexao c;
    banco.conectar(c, 1);
    VfsContador::zerar();
    for (int animal = 0; animal < 5; ++animal)
        preencher(c, 10, {1, 2, 3, 4});
    c.iniciarTransacao();
    preencher(c, 99, {1});
    preencher(c, 1, {2, 3});
    c.confirmarTransacao();
    const ContagemArquivo t = VfsContador::total();
    EXPECT_EQ(t.escritas, 0);
    EXPECT_EQ(t.syncs, 0);
    EXPECT_EQ(chave(c, 10), (QList<double>{1, 2, 3, 4}));
}

} // namespace
