// The shared database routines on a real enterprise database (SQLite).
#include "banco_frame.h"

#include "consulta.h"
#include "descricao_conexao.h"
#include "erro.h"
#include "global_library.h"
#include "motor_sqlite.h"
#include "rotinas.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace rastro;
using frameteste::BancoFrame;

namespace {

class FrameRotinasBanco : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test shares one BancoFrame database instead of
    // building one per test.
    static void SetUpTestSuite()
    {
        frameteste::GravadorSessao::instalar();
        banco = new BancoFrame;
    }
    static void TearDownTestSuite()
    {
        delete banco;
        banco = nullptr;
    }
    void SetUp() override
    {
        // Set before Conectar so that the connection opened on the next line finds the role
        // password in the environment.
        qputenv("RASTRO_ROLE_PASSWORD", frameteste::senhaPapelTeste());
        g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao()));
        // Both tables are emptied for every test, so configuration lookups start from no row and
        // CLAUSULA_IN counts start at zero.
        c().executarDireto(QStringLiteral("DELETE FROM ORBIS.CLAUSULA_IN"));
        c().executarDireto(QStringLiteral("DELETE FROM ORBIS.CONFIG_ORBIS"));
    }
    // Undoes any server clock shift a test applied, even one whose assertions failed, so the
    // offset never carries into the next test.
    void TearDown() override { definirDeslocamentoRelogioServidor(0); }

    // The connection held by g, opened in SetUp; every routine under test receives it.
    Conexao &c() { return g.DBXConnection; }

    // Opens the query and returns only the first column of the current row; used for single-value
    // queries such as COUNT(*) or one field of one row.
    Valor consultar(const QString &sql)
    {
        Consulta q(c());
        q.setSql(sql);
        q.abrir();
        return q.campo(0);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static BancoFrame *banco;
    // A fresh instance per test, because gtest builds a new fixture object for each test.
    TGlobal_Library g;
};

BancoFrame *FrameRotinasBanco::banco = nullptr;

// --- DataHoraServidor, EmpresaCorrente ---------------------------------------------

TEST_F(FrameRotinasBanco, DataHoraServidorSegueORelogioDoServidor)
{
    // Three offsets: none, three hours ahead and one day behind. Each one shifts the server clock
    // and the expected window by the same number of seconds.
    for (const qint64 deslocamento : {qint64(0), qint64(3 * 3600), qint64(-86400)}) {
        definirDeslocamentoRelogioServidor(deslocamento);
        // The server time must fall between the shifted local time read just before the call and
        // the one read just after it.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(deslocamento);
        const QDateTime servidor = DataHoraServidor(c());
        const QDateTime depois = QDateTime::currentDateTime().addSecs(deslocamento);
        ASSERT_TRUE(servidor.isValid());
        // The server clock has whole seconds.
        EXPECT_GE(servidor, antes.addMSecs(-antes.time().msec()));
        EXPECT_LE(servidor, depois);
    }
}

TEST_F(FrameRotinasBanco, EmpresaCorrenteDaSessao)
{
    // Before any DefinirEmpresaSessao call, the session's company reads as 12.
    EXPECT_EQ(EmpresaCorrente(c()), 12);
    // Includes 0 and a six-digit value. The double passed in comes back as the int with the same
    // value, for example 123456.0 gives 123456.
    for (const double empresa : {1.0, 3.0, 0.0, 123456.0}) {
        DefinirEmpresaSessao(c(), empresa);
        EXPECT_EQ(EmpresaCorrente(c()), int(empresa));
    }
}

// --- BuscarConfiguracao --------------------------------------------------------------

TEST_F(FrameRotinasBanco, BuscarConfiguracao)
{
    // An empty table gives Null, for any column.
    EXPECT_TRUE(BuscarConfiguracao(c(), QStringLiteral("TIPO_SEQUENCIA_ABATE")).isNull());

    // A single configuration row; the lookup reads its columns by name.
    c().executarDireto(QStringLiteral(
        "INSERT INTO ORBIS.CONFIG_ORBIS (ID_CONFIG_ORBIS, BUSCAR_SEQ_RASTREABILIDADE, TIPO_SEQUENCIA_ABATE, "
        "CODIGO_PAIS_EMPRESA) VALUES (1, 1, 'L', '5860')"));
    struct Caso {
        QString coluna;
        Valor esperado;
    };
    // Covers an integer column, a text column, a column named in lower case (still found) and a
    // column left NULL, which must come back as an empty Valor.
    const std::vector<Caso> casos = {
        {QStringLiteral("BUSCAR_SEQ_RASTREABILIDADE"), Valor(qint64(1))},
        {QStringLiteral("TIPO_SEQUENCIA_ABATE"), Valor(QStringLiteral("L"))},
        {QStringLiteral("codigo_pais_empresa"), Valor(QStringLiteral("5860"))},
        {QStringLiteral("NOME_EMPRESA_GRUPO"), Valor()},
    };
    for (const auto &k : casos) {
        const Valor v = BuscarConfiguracao(c(), k.coluna);
        // Type and text are compared separately, so an integer 1 and a text '1' are told apart.
        EXPECT_EQ(v.tipo(), k.esperado.tipo()) << k.coluna.toStdString();
        EXPECT_EQ(v.comoTexto(), k.esperado.comoTexto()) << k.coluna.toStdString();
    }
    // A column that does not exist is the database's error.
    EXPECT_THROW(BuscarConfiguracao(c(), QStringLiteral("COLUNA_INEXISTENTE")), ErroBanco);
}

// Each routine that splices a name into SQL must refuse a name that is not a plain identifier with
// Erro, not with a database error. The row inserted here must still exist at the end.
TEST_F(FrameRotinasBanco, NomesQueNaoSaoIdentificadoresNaoChegamAoBanco)
{
    c().executarDireto(QStringLiteral("INSERT INTO ORBIS.CONFIG_ORBIS (ID_CONFIG_ORBIS) VALUES (1)"));
    // Text that would read a column and then empty the table if it were spliced into the SELECT.
    const QString ataque = QStringLiteral("1 FROM ORBIS.CONFIG_ORBIS; DELETE FROM ORBIS.CONFIG_ORBIS --");
    try {
        BuscarConfiguracao(c(), ataque);
        FAIL() << "aceitou";
    } catch (const ErroBanco &) {
        FAIL() << "chegou ao banco";
    } catch (const Erro &e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("inválido"))) << e.what();
    }
    EXPECT_THROW(ProximoValorSequence(c(), QStringLiteral("X.NEXTVAL FROM DUAL UNION SELECT 1")), Erro);
    // A table name with an alias, a '*' column and a key column carrying an OR clause: each name
    // argument of BuscarValorCampo is checked on its own.
    EXPECT_THROW(BuscarValorCampo(c(), QStringLiteral("ORBIS.CONFIG_ORBIS t"), QStringLiteral("X"),
                                  QStringLiteral("ID_CONFIG_ORBIS"), Valor(1)),
                 Erro);
    EXPECT_THROW(BuscarValorCampo(c(), QStringLiteral("ORBIS.CONFIG_ORBIS"), QStringLiteral("*"),
                                  QStringLiteral("ID_CONFIG_ORBIS"), Valor(1)),
                 Erro);
    EXPECT_THROW(BuscarValorCampo(c(), QStringLiteral("ORBIS.CONFIG_ORBIS"), QStringLiteral("VERSAO_BANCO"),
                                  QStringLiteral("1=1 OR ID_CONFIG_ORBIS"), Valor(1)),
                 Erro);
    // The single row survives, so none of the texts above ran against the table.
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CONFIG_ORBIS")).comoInteiro(), 1);
}

// --- ProximoValorSequence --------------------------------------------------------------

TEST_F(FrameRotinasBanco, ProximoValorSequence)
{
    // The sequence starts at 41, so the first NEXTVAL gives 41.
    criarSequencia(c(), QStringLiteral("ORBIS_PEC.SQ_FRAME_TESTE"), 41);
    EXPECT_EQ(ProximoValorSequence(c(), QStringLiteral("ORBIS_PEC.SQ_FRAME_TESTE")), 41.0);
    // Surrounding spaces and lower case still reach the same sequence, giving 42 and then 43.
    EXPECT_EQ(ProximoValorSequence(c(), QStringLiteral("  ORBIS_PEC.SQ_FRAME_TESTE  ")), 42.0);
    EXPECT_EQ(ProximoValorSequence(c(), QStringLiteral("orbis_pec.sq_frame_teste")), 43.0);

    struct Caso {
        QString nome;
        QString mensagem;
    };
    // The message shows the name with its spaces trimmed, and a name without a schema is reported
    // as given.
    const std::vector<Caso> desconhecidas = {
        {QStringLiteral("ORBIS_PEC.SQ_NAO_EXISTE"), QStringLiteral(u"Sequence ORBIS_PEC.SQ_NAO_EXISTE não existe!")},
        {QStringLiteral(" ORBIS_PEC.SQ_NAO_EXISTE "), QStringLiteral(u"Sequence ORBIS_PEC.SQ_NAO_EXISTE não existe!")},
        {QStringLiteral("SQ_SEM_ESQUEMA"), QStringLiteral(u"Sequence SQ_SEM_ESQUEMA não existe!")},
    };
    for (const auto &k : desconhecidas) {
        try {
            ProximoValorSequence(c(), k.nome);
            ADD_FAILURE() << "sem erro: " << k.nome.toStdString();
        } catch (const Erro &e) {
            EXPECT_EQ(e.mensagem(), k.mensagem);
        }
    }
}

// --- BuscarValorCampo ------------------------------------------------------------------

TEST(FrameSqlBuscarValorCampo, UmaOuDuasLinhas)
{
    // Without a condition the SQL ends at the bound key :1. With one, the condition is appended on
    // a new line inside AND ( ).
    EXPECT_EQ(SqlBuscarValorCampo(QStringLiteral("ORBIS_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                  QStringLiteral("ID_LAYOUT_EXP"), QString()),
              QStringLiteral("SELECT SQL FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1"));
    EXPECT_EQ(SqlBuscarValorCampo(QStringLiteral("ORBIS_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                  QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("ATIVO = 1")),
              QStringLiteral("SELECT SQL FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1\nAND (ATIVO = 1)"));
}

// Each case reads one column of LAYOUT_EXP by key and compares the whole Valor, type included.
TEST_F(FrameRotinasBanco, BuscarValorCampo)
{
    // Removes rows left by an earlier run, since SetUp does not clear this table.
    c().executarDireto(QStringLiteral("DELETE FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP IN (901, 902, 903)"));
    c().executarDireto(QStringLiteral(
        "INSERT INTO ORBIS_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO) VALUES "
        "(901, 'Carcaça', 'select 1 from dual', 1), (902, 'Inativo', 'select 2 from dual', 0), "
        "(903, 'Sem SQL', NULL, 1)"));
    const QString t = QStringLiteral("ORBIS_VEN.LAYOUT_EXP");
    struct Caso {
        const char *nome;
        QString coluna;
        QString chaveColuna;
        Valor chave;
        QString condicao;
        Valor esperado;
    };
    // A key given as an int, a double or a text finds the same row 901, and a numeric column comes
    // back as text ('0'). A condition that excludes the row, a missing key and a null key all give
    // an empty Valor. A NULL column on an existing row gives a Valor holding an empty QString,
    // which compares unequal to the empty Valor.
    const std::vector<Caso> casos = {
        {"achou", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(901), QString(),
         Valor(QStringLiteral("select 1 from dual"))},
        {"chave_float", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(901.0), QString(),
         Valor(QStringLiteral("select 1 from dual"))},
        {"chave_texto", QStringLiteral("DESCRICAO"), QStringLiteral("ID_LAYOUT_EXP"), Valor(QStringLiteral("901")),
         QString(), Valor(QStringLiteral(u"Carcaça"))},
        {"numero_como_texto", QStringLiteral("ATIVO"), QStringLiteral("ID_LAYOUT_EXP"), Valor(902), QString(),
         Valor(QStringLiteral("0"))},
        {"condicao_filtra", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(902),
         QStringLiteral("ATIVO = 1"), Valor()},
        {"condicao_passa", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(901),
         QStringLiteral("ATIVO = 1"), Valor(QStringLiteral("select 1 from dual"))},
        {"sem_linha", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(999), QString(), Valor()},
        {"chave_nula", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(), QString(), Valor()},
        {"coluna_nula_vira_texto_vazio", QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"), Valor(903),
         QString(), Valor(QString())},
    };
    for (const auto &k : casos) {
        const Valor v = BuscarValorCampo(c(), t, k.coluna, k.chaveColuna, k.chave, k.condicao);
        EXPECT_EQ(v, k.esperado) << k.nome << ": " << v.comoTexto().toStdString();
    }
    // The unknown column is a valid identifier, so it reaches the database and fails there with
    // ErroBanco.
    EXPECT_THROW(BuscarValorCampo(c(), t, QStringLiteral("NAO_EXISTE"), QStringLiteral("ID_LAYOUT_EXP"), Valor(901)),
                 ErroBanco);
}

// --- CLAUSULA_IN ------------------------------------------------------------------------

TEST_F(FrameRotinasBanco, InserirClausulaInEscolheAColunaPeloTipo)
{
    struct Caso {
        const char *nome;
        QVariant valor;
        const char *coluna;
        QString esperado; // the column's value as text
    };
    // The date-time case must show hours, minutes and seconds in the DATA column, in
    // day/month/year order.
    const QDateTime quando(QDate(2024, 5, 14), QTime(8, 30, 15));
    const std::vector<Caso> casos = {
        {"int", QVariant(int(42)), "NUMERO", QStringLiteral("42")},
        {"uchar", QVariant::fromValue<uchar>(7), "NUMERO", QStringLiteral("7")},
        {"short", QVariant::fromValue<short>(-3), "NUMERO", QStringLiteral("-3")},
        {"float", QVariant(2.5f), "NUMERO", QStringLiteral("2.5")},
        {"double", QVariant(1234.75), "NUMERO", QStringLiteral("1234.75")},
        {"data", QVariant(QDate(2024, 5, 14)), "DATA", QStringLiteral("14/05/2024")},
        {"data_hora", QVariant(quando), "DATA", QStringLiteral("14/05/2024 08:30:15")},
        {"texto", QVariant(QStringLiteral(u"Nelore ção")), "CARACTER", QStringLiteral(u"Nelore ção")},
        {"bytes", QVariant(QByteArray("ABC")), "CARACTER", QStringLiteral("ABC")},
    };
    // Each case uses its own key (101, 102, ...) so the query below finds exactly its row.
    int chave = 100;
    for (const auto &k : casos) {
        ++chave;
        InserirClausulaIn(c(), chave, k.valor);
        Consulta q(c());
        q.setSql(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM ORBIS.CLAUSULA_IN WHERE CHAVE = :CHAVE"));
        q.setInteiro(QStringLiteral("CHAVE"), chave);
        q.abrir();
        ASSERT_EQ(q.quantidade(), 1) << k.nome;
        // Only the column chosen by the value's type holds data; the other two must stay NULL.
        for (const char *coluna : {"NUMERO", "DATA", "CARACTER"}) {
            const Valor v = q.campo(QLatin1String(coluna));
            if (qstrcmp(coluna, k.coluna) == 0)
                EXPECT_EQ(v.comoTexto(), k.esperado) << k.nome;
            else
                EXPECT_TRUE(v.isNull()) << k.nome << " " << coluna;
        }
    }
}

// Types outside the accepted set (64-bit integers, bool, null and lists) are refused with the same
// message. Nothing is written: the final count over the whole table is 0.
TEST_F(FrameRotinasBanco, InserirClausulaInDeTipoInvalidoNaoGravaNada)
{
    const std::vector<std::pair<const char *, QVariant>> casos = {
        {"int64", QVariant(qint64(5))},
        {"uint64", QVariant(quint64(5))},
        {"nulo", QVariant()},
        {"nulo_tipado", QVariant(QMetaType(QMetaType::Int))},
        {"bool", QVariant(true)},
        {"lista", QVariant(QStringList{QStringLiteral("a")})},
    };
    for (const auto &[nome, valor] : casos) {
        try {
            InserirClausulaIn(c(), 10, valor);
            ADD_FAILURE() << "aceitou " << nome;
        } catch (const Erro &e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral(u"Tipo de dado inválido!")) << nome;
        }
    }
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN")).comoInteiro(), 0);
}

// Three keys with three rows each. Clearing key 10 and a key with no rows must leave keys 1 and 99
// untouched.
TEST_F(FrameRotinasBanco, LimparClausulaInApagaSoAChave)
{
    for (const int chave : {1, 10, 99})
        for (const double v : {1.0, 2.0, 3.0})
            InserirClausulaIn(c(), chave, v);
    LimparClausulaIn(c(), 10);
    LimparClausulaIn(c(), 55); // a key without rows
    // Once key 10 is empty, the IN count below covers only keys 1 and 99: three values, each
    // matched under two keys, gives 6.
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 10")).comoInteiro(), 0);
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 1")).comoInteiro(), 3);
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 99")).comoInteiro(), 3);
    // The rows serve as an IN list.
    EXPECT_EQ(consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS.CLAUSULA_IN WHERE NUMERO IN "
                                       "(SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 99)"))
                  .comoInteiro(),
              6);
}

// --- RegistrarUsoLayout ----------------------------------------------------------------------

TEST_F(FrameRotinasBanco, RegistrarUsoLayout)
{
    // A fresh row with zero uses, deleted first because SetUp does not clear LAYOUT_EXP.
    c().executarDireto(QStringLiteral("DELETE FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 911"));
    c().executarDireto(QStringLiteral(
        "INSERT INTO ORBIS_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, QUANTIDADE_UTILIZACOES) VALUES (911, 'x', 0)"));
    // The server clock is one day ahead, so a DATA_UTILIZACAO of tomorrow shows that the server
    // date was written, not the local one.
    definirDeslocamentoRelogioServidor(86400);
    RegistrarUsoLayout(c(), 911);
    // The same key passed as an int and then as a double; both calls count, giving 2.
    RegistrarUsoLayout(c(), 911.0);
    EXPECT_EQ(consultar(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM ORBIS_VEN.LAYOUT_EXP "
                                       "WHERE ID_LAYOUT_EXP = 911"))
                  .comoInteiro(),
              2);
    EXPECT_EQ(consultar(QStringLiteral("SELECT DATA_UTILIZACAO FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 911"))
                  .comoData(),
              QDate::currentDate().addDays(1));
}

} // namespace
