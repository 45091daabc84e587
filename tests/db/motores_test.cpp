// The database layer on both engines from one source: the embedded SQLite
// database and a PostgreSQL server started for the test (skipped, with the
// reason, where the server is not installed). Oracle statements go in; the
// results must be Oracle's on either engine.
#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "motor_sqlite.h"
#include "support/servidor_postgres.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

enum class Motor { Sqlite, Postgres };

std::string nomeMotor(const ::testing::TestParamInfo<Motor> &i)
{
    // This suffix names each instantiation, for example NosDoisMotores.X/Sqlite.
    return i.param == Motor::Sqlite ? "Sqlite" : "Postgres";
}

class NosDoisMotores : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override
    {
        // On PostgreSQL, the skip macro runs before the server is asked for a new database named
        // "db". SQLite gets a private in-memory database for each test.
        if (GetParam() == Motor::Postgres) {
            RASTRO_EXIGIR_POSTGRES();
            m_param = teste::ServidorPostgres::instancia()->novoBanco(QStringLiteral("db"));
        } else {
            m_param.driver = Driver::Sqlite;
            m_param.banco = QStringLiteral(":memory:");
        }
        // The user is overwritten after novoBanco. The "<USER>" cases compare against this value
        // upper-cased: POSTGRES on one engine, OPERADOR on the other.
        m_param.usuario = GetParam() == Motor::Postgres ? QStringLiteral("postgres") : QStringLiteral("operador");
        c.abrir(m_param);
    }

    bool pg() const { return GetParam() == Motor::Postgres; }

    // A table with Oracle's column types on each engine.
    void criarTabela(const QString &nome, const QString &colunasOracle)
    {
        QString ddl = colunasOracle;
        // SQLite takes the Oracle column list as written, while PostgreSQL gets plain substring
        // replacements. For example, "ID NUMBER(10), DIA DATE" becomes "ID NUMERIC(10), DIA
        // TIMESTAMP(0)". TIMESTAMP(0) keeps whole seconds and no time zone.
        if (pg()) {
            ddl.replace(QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"));
            ddl.replace(QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"));
            ddl.replace(QStringLiteral("DATE"), QStringLiteral("TIMESTAMP(0)"));
        }
        c.executarDireto(QStringLiteral("CREATE TABLE %1 (%2)").arg(nome, ddl));
    }

    QString um(const QString &expressao)
    {
        Consulta q(c);
        // um() uses the same rendering as the table cases: Null gives "<NULL>", a date gives
        // yyyy-MM-dd HH:mm:ss, and anything else gives text. That lets expected strings be written
        // once for both engines.
        q.setSql(QStringLiteral("SELECT %1 R FROM DUAL").arg(expressao));
        q.abrir();
        const Valor v = q.campo(QStringLiteral("R"));
        return v.isNull()   ? QStringLiteral("<NULL>")
               : v.isData() ? v.comoDataHora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : v.comoTexto();
    }

    ParametrosConexao m_param;
    Conexao c;
};

// TO_DATE with an explicit mask is how an Oracle statement writes a date
// constant; it works on both engines.
#define D(x) "TO_DATE('" x "', 'YYYY-MM-DD HH24:MI:SS')"

struct CasoFuncao {
    const char *expressao;
    const char *esperado; // "<NULL>" for Null
    // Cases with soPostgres set are skipped on SQLite and run only on PostgreSQL.
    bool soPostgres = false; // Oracle semantics the embedded engine does not give yet
};

// "<USER>" is replaced at run time with the connection's user upper-cased. In the date difference
// case, 2026-12-05 12:00 minus 2026-12-01 00:00 is 4 days and 12 hours, expressed in days as 4.5.
// Subtracting 1 from a date moves it back one whole day and keeps the time.
const std::vector<CasoFuncao> kFuncoes = {
    {"NVL(NULL, 5)", "5"},
    {"NVL('a', 'x')", "a"},
    {"NVL('', 'x')", "x"},
    {"NVL(1.5, 2)", "1.5"},
    {"NVL2('a', 1, 2)", "1"},
    {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"},
    {"DECODE(2, 1, 'um', 2, 'dois')", "dois"},
    {"DECODE(3, 1, 'um', 2, 'dois')", "<NULL>"},
    {"DECODE(3, 1, 'um', 'padrao')", "padrao"},
    {"DECODE('2', 2, 'sim', 'nao')", "sim"},
    {"TRUNC(15.79)", "15"},
    {"TRUNC(15.79, 1)", "15.7"},
    {"TRUNC(-15.79)", "-15"},
    {"TRUNC(4.35, 2)", "4.35"},
    {"TRUNC(1579.2, -2)", "1500"},
    {"TRUNC(" D("2026-12-15 13:45:10") ")", "2026-12-15 00:00:00"},
    {"TRUNC(" D("2026-12-15 13:45:10") ", 'MM')", "2026-12-01 00:00:00"},
    {"TRUNC(" D("2026-12-15 13:45:10") ", 'YYYY')", "2026-01-01 00:00:00"},
    {"MONTHS_BETWEEN(" D("1995-02-02 00:00:00") ", " D("1995-01-01 00:00:00") ")", "1.03225806451613"},
    {"MONTHS_BETWEEN(" D("2026-03-31 00:00:00") ", " D("2026-02-28 00:00:00") ")", "1"},
    {"MONTHS_BETWEEN(" D("2026-03-15 00:00:00") ", " D("2024-03-15 00:00:00") ")", "24"},
    {"MONTHS_BETWEEN(" D("2024-01-15 00:00:00") ", " D("2026-03-15 00:00:00") ")", "-26"},
    {"TRUNC(MONTHS_BETWEEN(" D("2026-12-14 00:00:00") ", " D("2024-12-15 00:00:00") "))", "23"},
    {"MONTHS_BETWEEN(" D("2026-03-11 12:00:00") ", " D("2026-03-10 00:00:00") ")", "0.0483870967741935"},
    {"ADD_MONTHS(" D("2026-01-31 00:00:00") ", 1)", "2026-02-28 00:00:00"},
    {"SUBSTR('ABCDEFG', 3, 4)", "CDEF"},
    {"SUBSTR('ABCDEFG', -5, 4)", "CDEF"},
    {"SUBSTR('ABCDEFG', 0, 2)", "AB"},
    {"SUBSTR('ABC', 5)", "<NULL>"},
    {"SUBSTR('ABC', 1, 0)", "<NULL>"},
    {"SUBSTR('ABCDEFG', -2)", "FG"},
    {"RPAD('ab', 5, '*')", "ab***"},
    {"RPAD('abcdef', 3)", "abc"},
    {"LPAD('7', 3, '0')", "007"},
    {"RPAD('ab', 0)", "<NULL>"},
    {"TRIM('  x y  ')", "x y"},
    {"TRIM('   ')", "<NULL>"},
    {"UPPER('ímpar ação')", "ÍMPAR AÇÃO"},
    {"LOWER('ÁGUA')", "água"},
    {"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"},
    {"INSTR('abc', 'z')", "0"},
    {"TO_CHAR(1234.5, '99990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "  1234,50"},
    {"TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "1.234,50"},
    {"TO_CHAR(-7.125, '990.99')", "  -7.13"},
    {"TO_CHAR(0.5)", ".5"},
    {"TO_CHAR(0.5, '0.00')", " 0.50"},
    {"TO_CHAR(12345, '999')", "####"},
    {"TO_CHAR(42)", "42"},
    {"TO_CHAR(7, 'FM0000')", "0007"},
    {"TO_CHAR(" D("2026-12-05 08:03:09") ", 'DD/MM/YYYY HH24:MI:SS')", "05/12/2026 08:03:09"},
    {"TO_CHAR(" D("2026-12-05 15:03:09") ", 'DD/MM/YY HH:MI')", "05/12/26 03:03"},
    {"TO_CHAR(" D("2026-12-05 00:00:00") ")", "05/12/2026"},
    {"TO_CHAR(" D("2026-12-05 00:00:00") ", 'DD-MON-YYYY')", "05-DEZ-2026"},
    {"TO_DATE('05/12/2026', 'DD/MM/YYYY')", "2026-12-05 00:00:00"},
    {"TO_NUMBER(' 12.5 ')", "12.5"},
    {"LEAST(3, 1, 2)", "1"},
    {"GREATEST(3, NULL)", "<NULL>"},
    {"GREATEST('b', 'a')", "b"},
    {"'a' || NULL || 'b'", "ab", true},
    {"NVL(NULL || NULL, 'vazio')", "vazio"},
    {D("2026-12-05 12:00:00") " - 1", "2026-12-04 12:00:00", true},
    {D("2026-12-05 12:00:00") " - " D("2026-12-01 00:00:00"), "4.5", true},
    {"USER", "<USER>"},
};

} // namespace

TEST_P(NosDoisMotores, FuncoesOracleDaoResultadosDoOracle)
{
    // All cases run inside one test. An ErroBanco is turned into "ERRO: <message>" text, so a
    // failing expression shows its message in the comparison and the loop goes on to the rest.
    for (const auto &caso : kFuncoes) {
        if (caso.soPostgres && !pg())
            continue;
        QString esperado = QString::fromUtf8(caso.esperado);
        if (esperado == QLatin1String("<USER>"))
            esperado = m_param.usuario.toUpper();
        QString obtido;
        try {
            obtido = um(QString::fromUtf8(caso.expressao));
        } catch (const ErroBanco &e) {
            obtido = QStringLiteral("ERRO: ") + e.mensagem();
        }
        EXPECT_EQ(obtido.toStdString(), esperado.toStdString()) << caso.expressao;
    }
}

TEST_P(NosDoisMotores, FuncoesRecusamArgumentosInvalidosComErroOracle)
{
    // Each invalid call must fail with a message that starts with its Oracle error code. 'Q5' is
    // not a known truncation unit.
    const std::vector<std::pair<const char *, const char *>> casos = {
        {"TO_NUMBER('12a')", "ORA-01722"},
        {"TO_CHAR(5, '99X')", "ORA-01481"},
        {"TO_DATE('31/02/2026', 'DD/MM/YYYY')", "ORA-01839"},
        {"TRUNC(" D("2026-12-05 00:00:00") ", 'Q5')", "ORA-01898"},
    };
    for (const auto &[expressao, codigo] : casos) {
        try {
            um(QString::fromUtf8(expressao));
            // ADD_FAILURE records a failure and goes on to the next case, which this line reaches
            // only when the call returned instead of throwing.
            ADD_FAILURE() << "sem erro: " << expressao;
        } catch (const ErroBanco &e) {
            EXPECT_TRUE(e.mensagem().startsWith(QLatin1String(codigo))) << expressao << " -> " << e.mensagem().toStdString();
        }
    }
}

TEST_P(NosDoisMotores, WmConcatAgregadoEJanela)
{
    criarTabela(QStringLiteral("T"), QStringLiteral("G NUMBER, M VARCHAR2(10)"));
    // Each row is inserted with its own statement.
    c.executarDireto(QStringLiteral("INSERT INTO T VALUES (1, 'IDADE')"));
    c.executarDireto(QStringLiteral("INSERT INTO T VALUES (1, 'SEXO')"));
    c.executarDireto(QStringLiteral("INSERT INTO T VALUES (2, 'RACA')"));
    c.executarDireto(QStringLiteral("INSERT INTO T VALUES (2, NULL)"));
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT G, WM_CONCAT(M) MS FROM T GROUP BY G ORDER BY G"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 2);
    // Oracle leaves the order inside a group open; compare as sets.
    QStringList ms = q.campo(QStringLiteral("ms")).comoTexto().split(u',');
    ms.sort();
    EXPECT_EQ(ms, QStringList({QStringLiteral("IDADE"), QStringLiteral("SEXO")}));
    q.proximo();
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("RACA"));
    // The G = 2 rows are RACA and a Null. The Null is skipped, leaving "RACA", which fits
    // VARCHAR2(4) exactly. DISTINCT folds the two rows into one, and N still counts both.
    q.setSql(QStringLiteral("SELECT DISTINCT CAST(WM_CONCAT(M) OVER() AS VARCHAR2(4)) MS, COUNT(1) OVER() N FROM T WHERE G = 2"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("RACA"));
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 2);
}

// LISTAGG (Oracle 11gR2 and later; 12c has no WM_CONCAT): the values in key
// order with the separator, Nulls skipped, Null keys last; as an aggregate
// and over a window; a key other than the value orders the values.
TEST_P(NosDoisMotores, ListaggNaOrdemDaChave)
{
    criarTabela(QStringLiteral("T"), QStringLiteral("G NUMBER, M VARCHAR2(10), D VARCHAR2(20), N NUMBER"));
    // Group 1 has three values with numeric keys 3, 20 and Null. Group 2 has one value and one
    // Null. Group 3 has only a Null.
    for (const char *linha : {"(1, 'SEXO', 'SEXO DIFERENTE', 3)", "(1, 'IDADE', 'IDADE ACIMA', 20)",
                              "(1, 'RACA', 'RACA ERRADA', NULL)", "(2, 'VACINA', 'SEM VACINA', 1)",
                              "(2, NULL, NULL, 2)", "(3, NULL, NULL, 1)"})
        c.executarDireto(QStringLiteral("INSERT INTO T VALUES %1").arg(QLatin1String(linha)));
    Consulta q(c);
    // MS orders by the value itself, giving IDADE,RACA,SEXO. DS orders by N: 3, then 20, then the
    // Null key, which comes last.
    q.setSql(QStringLiteral("SELECT G, LISTAGG(M, ',') WITHIN GROUP (ORDER BY M) MS, "
                            "LISTAGG(D, '; ') WITHIN GROUP (ORDER BY N ASC) DS FROM T GROUP BY G ORDER BY G"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 3);
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("IDADE,RACA,SEXO"));
    // Numbers in numeric order (3 before 20), the Null key last.
    EXPECT_EQ(q.campo(QStringLiteral("DS")).comoTexto(), QStringLiteral("SEXO DIFERENTE; IDADE ACIMA; RACA ERRADA"));
    q.proximo();
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("VACINA"));
    q.proximo();
    // A group whose only value is Null aggregates to Null, not to an empty string.
    EXPECT_TRUE(q.campo(QStringLiteral("MS")).isNull());
    // As the identification runs it: over the whole result, cut by the CAST.
    q.setSql(QStringLiteral("SELECT DISTINCT CAST(LISTAGG(M, ',') WITHIN GROUP (ORDER BY M) OVER () AS VARCHAR2(10)) MS, "
                            "CAST(LISTAGG(D, ',') WITHIN GROUP (ORDER BY M) OVER () AS VARCHAR2(100)) DS, "
                            "COUNT(1) OVER () N FROM T WHERE G = :G"));
    // For G = 1, MS over the three rows is "IDADE,RACA,SEXO" (15 characters), and VARCHAR2(10)
    // cuts it to "IDADE,RACA". DS is 38 characters and fits in 100. DISTINCT leaves one row, and N
    // is 3.
    q.setFloat(QStringLiteral("G"), 1.0);
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("IDADE,RACA"));
    EXPECT_EQ(q.campo(QStringLiteral("DS")).comoTexto(), QStringLiteral("IDADE ACIMA,RACA ERRADA,SEXO DIFERENTE"));
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 3);
}

TEST(Listagg, FormasQueOTradutorNaoConheceSaoRecusadas)
{
    // Translation alone must refuse these forms for both dialects, with no connection involved.
    // They are: no WITHIN GROUP, a descending key, two keys, and NULLS FIRST.
    for (const Dialeto d : {Dialeto::Sqlite, Dialeto::Postgres})
        for (const char *s : {"SELECT LISTAGG(M, ',') FROM T", "SELECT LISTAGG(M, ',') WITHIN GROUP (ORDER BY M DESC) FROM T",
                              "SELECT LISTAGG(M, ',') WITHIN GROUP (ORDER BY M, N) FROM T",
                              "SELECT LISTAGG(M, ',') WITHIN GROUP (ORDER BY M NULLS FIRST) FROM T"})
            EXPECT_THROW(traduzirSql(QString::fromUtf8(s), d), ErroBanco) << s;
}

TEST_P(NosDoisMotores, DatasIdaEVoltaSemHoraNemFuso)
{
    criarTabela(QStringLiteral("D"), QStringLiteral("ID NUMBER(10), DIA DATE, MOMENTO DATE"));
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO D (ID, DIA, MOMENTO) VALUES (:ID, :DIA, :MOMENTO)"));
    // The same 23:59:58 moment is written to both columns. Only MOMENTO keeps the time.
    const QDateTime momento(QDate(2026, 12, 5), QTime(23, 59, 58));
    ins.setFloat(QStringLiteral("ID"), 1.0);
    ins.setData(QStringLiteral("DIA"), momento);          // a date parameter carries no time of day
    ins.setDataHora(QStringLiteral("MOMENTO"), momento);
    EXPECT_EQ(ins.executar(), 1);
    ins.setFloat(QStringLiteral("ID"), 2.0);
    // An empty Valor binds Null, so the second row has both columns Null.
    ins.setData(QStringLiteral("DIA"), Valor());
    ins.setDataHora(QStringLiteral("MOMENTO"), Valor());
    ins.executar();

    Consulta q(c);
    // The date parameter matches only row 1, because row 2's DIA is Null. TRUNC of MOMENTO must
    // equal DIA, which was stored at midnight.
    q.setSql(QStringLiteral("SELECT DIA, MOMENTO, TRUNC(MOMENTO) T FROM D WHERE DIA = :DIA"));
    q.setData(QStringLiteral("DIA"), QDate(2026, 12, 5));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("DIA")).comoDataHora(), QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
    EXPECT_EQ(q.campo(QStringLiteral("MOMENTO")).comoDataHora(), momento);
    EXPECT_EQ(q.campo(QStringLiteral("T")).comoDataHora(), QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
    EXPECT_EQ(q.tipoCampo(QStringLiteral("MOMENTO")), TipoCampo::DataHora);

    // Exactly one row, the second, has both columns Null.
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM D WHERE DIA IS NULL AND MOMENTO IS NULL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 1);

    // The server clock reads back as a date-time under the quoted alias.
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.abrir();
    // The quoted alias keeps its mixed case as the only column name.
    EXPECT_EQ(q.campos(), QStringList{QStringLiteral("Data")});
    EXPECT_TRUE(q.campo(QStringLiteral("Data")).isData());
}

TEST_P(NosDoisMotores, ParametrosSemTipoDeduzivel)
{
    // Places where the server cannot infer a parameter's type from the text.
    Consulta q(c);
    // Every parameter here sits where its type cannot come from the surrounding SQL: an NVL
    // argument, a TRUNC argument, and the operand of IS NULL.
    q.setSql(QStringLiteral("SELECT NVL(:A, 'x') R, TRUNC(:D) T FROM DUAL WHERE :B IS NULL"));
    // An empty QString goes in as Null, so NVL yields 'x'.
    q.setTexto(QStringLiteral("A"), QString());
    q.setDataHora(QStringLiteral("D"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // A Null :B makes the WHERE clause true, so DUAL's single row is returned.
    q.setFloat(QStringLiteral("B"), Valor());
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("R")).comoTexto(), QStringLiteral("x"));
    EXPECT_EQ(q.campo(QStringLiteral("T")).comoDataHora(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    // The same query is reopened with :B = 1.0. The condition is now false, so no row comes back.
    q.setFloat(QStringLiteral("B"), 1.0);
    q.abrir();
    EXPECT_EQ(q.quantidade(), 0);
}

TEST_P(NosDoisMotores, TransacaoConfirmaDesfazEComandoFalhoNaoPerdeOResto)
{
    criarTabela(QStringLiteral("R"), QStringLiteral("ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20)"));
    // PostgreSQL gets a native sequence. SQLite gets one through criarSequencia, and both are read
    // with the same NEXTVAL text below.
    if (pg())
        c.executarDireto(QStringLiteral("CREATE SEQUENCE SQ_R START WITH 1"));
    else
        criarSequencia(c, QStringLiteral("SQ_R"), 1);
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO R (ID, NOME) VALUES (:ID, :NOME)"));
    // Each call draws the next sequence value through a separate query on the same connection.
    auto proximo = [&] {
        Consulta s(c);
        s.setSql(QStringLiteral("SELECT SQ_R.NEXTVAL SEQUENCIAL FROM DUAL"));
        s.abrir();
        return s.campo(QStringLiteral("SEQUENCIAL")).comoInteiro();
    };

    c.iniciarTransacao();
    const qint64 primeiro = proximo();
    ins.setFloat(QStringLiteral("ID"), double(primeiro));
    ins.setTexto(QStringLiteral("NOME"), QStringLiteral("desfeito"));
    ins.executar();
    // The rollback removes the "desfeito" row, but the drawn sequence value stays used.
    c.desfazerTransacao();

    c.iniciarTransacao();
    const qint64 segundo = proximo();
    EXPECT_GT(segundo, primeiro) << "a drawn value is never reused, even after rollback";
    ins.setFloat(QStringLiteral("ID"), double(segundo));
    ins.setTexto(QStringLiteral("NOME"), QStringLiteral("mantido"));
    ins.executar();
    // A failing statement undoes only itself, as in Oracle.
    EXPECT_THROW(ins.executar(), ErroBanco);
    ins.setFloat(QStringLiteral("ID"), double(segundo + 100));
    ins.setTexto(QStringLiteral("NOME"), QStringLiteral("depois do erro"));
    ins.executar();
    c.confirmarTransacao();

    Consulta q(c);
    q.setSql(QStringLiteral("SELECT NOME FROM R ORDER BY ID"));
    q.abrir();
    // After the commit only two rows remain, "mantido" at ID segundo and "depois do erro" at
    // segundo + 100. So ORDER BY ID lists them in that order.
    ASSERT_EQ(q.quantidade(), 2);
    EXPECT_EQ(q.campo(QStringLiteral("NOME")).comoTexto(), QStringLiteral("mantido"));
    q.proximo();
    EXPECT_EQ(q.campo(QStringLiteral("NOME")).comoTexto(), QStringLiteral("depois do erro"));
}

// A statement is compiled once per connection and text and run again with
// the new values; run again, it sees what was written since, inside a
// transaction and after one rolled back.
TEST_P(NosDoisMotores, ComandoCompiladoUmaVezVeOsNovosValores)
{
    criarTabela(QStringLiteral("K"), QStringLiteral("ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(20)"));
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO K (ID, NOME) VALUES (:ID, :NOME)"));
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) N, MAX(NOME) M FROM K WHERE ID >= :DESDE"));
    auto inserir = [&](int id, const QString &nome) {
        ins.setFloat(QStringLiteral("ID"), double(id));
        ins.setTexto(QStringLiteral("NOME"), nome);
        ins.executar();
    };
    // contar returns "count max-name" for IDs at or above desde, for example "2 b" after ids 1 and
    // 2.
    auto contar = [&](int desde) {
        q.setFloat(QStringLiteral("DESDE"), double(desde));
        q.abrir();
        return QStringLiteral("%1 %2").arg(q.campo(QStringLiteral("N")).comoInteiro()).arg(q.campo(QStringLiteral("M")).comoTexto());
    };
    inserir(1, QStringLiteral("a"));
    EXPECT_EQ(contar(0), QStringLiteral("1 a"));
    const quint64 compilados = c.comandosCompilados();

    inserir(2, QStringLiteral("b"));
    EXPECT_EQ(contar(0), QStringLiteral("2 b"));
    EXPECT_EQ(contar(2), QStringLiteral("1 b"));
    c.iniciarTransacao();
    inserir(3, QStringLiteral("c"));
    EXPECT_EQ(contar(0), QStringLiteral("3 c"));
    c.desfazerTransacao();
    // After the rollback, the query sees only ids 1 and 2 again.
    EXPECT_EQ(contar(0), QStringLiteral("2 b"));
    c.iniciarTransacao();
    inserir(4, QStringLiteral("d"));
    c.confirmarTransacao();
    // Id 3 was rolled back, so only id 4 is at or above 3, giving "1 d".
    EXPECT_EQ(contar(3), QStringLiteral("1 d"));
    EXPECT_EQ(c.comandosCompilados(), compilados);
    if (pg()) {
        // On the server too: one prepared statement per text, not one per run.
        Consulta p(c);
        // (The pattern is cut in two so this statement's own text does not match it.)
        p.setSql(QStringLiteral("SELECT COUNT(*) N FROM PG_PREPARED_STATEMENTS WHERE STATEMENT LIKE '%MAX(NOME) M' || ' FROM K%'"));
        p.abrir();
        EXPECT_EQ(p.campo(QStringLiteral("N")).comoInteiro(), 1);
    }
}

// Inside a transaction whose every failure rolls it all back, PostgreSQL
// takes no savepoint per statement: a failure ends the transaction's work
// (it is rolled back, as the registration commit does) and leaves kept
// statements usable. IsolamentoComandos(c, true) inside it brings back the
// Oracle behaviour: a failed statement undoes only itself.
TEST_P(NosDoisMotores, SemPontoSalvoAFalhaDesfazATransacao)
{
    criarTabela(QStringLiteral("S"), QStringLiteral("ID NUMBER(10) PRIMARY KEY"));
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO S (ID) VALUES (:ID)"));
    auto inserir = [&](int id) {
        ins.setFloat(QStringLiteral("ID"), double(id));
        ins.executar();
    };
    auto total = [&] {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM S"));
        q.abrir();
        return q.campo(QStringLiteral("N")).comoInteiro();
    };
    inserir(1); // compiled outside any transaction
    {
        // While this object lives, the outer block runs without per-statement savepoints.
        const Conexao::IsolamentoComandos semPontosSalvos(c, false);
        c.iniciarTransacao();
        inserir(2);
        // Inserting id 1 again fails on the primary key.
        EXPECT_THROW(inserir(1), ErroBanco);
        {
            const Conexao::IsolamentoComandos isolados(c, true);
            // After the failure PostgreSQL refuses everything until the
            // rollback; SQLite undid only the statement.
            if (pg())
                EXPECT_THROW(inserir(3), ErroBanco);
            else
                inserir(3);
        }
        // On both engines, the rollback leaves only row 1: rows 2 and 3 are dropped. So the total
        // is 1.
        c.desfazerTransacao();
        EXPECT_EQ(total(), 1);

        c.iniciarTransacao();
        inserir(4);
        {
            const Conexao::IsolamentoComandos isolados(c, true);
            // With isolation on, the duplicate undoes only itself. Row 5 then goes in within the
            // same transaction.
            EXPECT_THROW(inserir(1), ErroBanco);
            inserir(5);
        }
        inserir(6);
        c.confirmarTransacao();
    }
    // The committed rows are 1, 4, 5 and 6, so the count is 4.
    EXPECT_EQ(total(), 4);
}

TEST_P(NosDoisMotores, TextoVazioVaiComoNulo)
{
    criarTabela(QStringLiteral("V"), QStringLiteral("ID NUMBER(10), T VARCHAR2(10)"));
    Consulta ins(c);
    ins.setSql(QStringLiteral("INSERT INTO V (ID, T) VALUES (1, :T)"));
    // An empty QString bound as text must be stored as Null, so the count of Null rows is 1.
    ins.setTexto(QStringLiteral("T"), QString());
    ins.executar();
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM V WHERE T IS NULL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 1);
}

// Each TEST_P above runs twice, with its name suffixed Sqlite or Postgres by nomeMotor.
INSTANTIATE_TEST_SUITE_P(Motores, NosDoisMotores, ::testing::Values(Motor::Sqlite, Motor::Postgres), nomeMotor);

// ---- PostgreSQL only ------------------------------------------------------

class SoPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These tests run only where the server is available, each on a new database named "pg".
        RASTRO_EXIGIR_POSTGRES();
        c.abrir(teste::ServidorPostgres::instancia()->novoBanco(QStringLiteral("pg")));
    }
    Conexao c;
};

TEST_F(SoPostgres, MapeamentoDeValoresPorPrecisaoEEscala)
{
    c.executarDireto(QStringLiteral("CREATE TABLE M (N2 NUMERIC(2), N4 NUMERIC(4), N8 NUMERIC(8), N10 NUMERIC(10), "
                                    "N12_2 NUMERIC(12,2), TXT VARCHAR(10), DT TIMESTAMP(0), I4 INTEGER)"));
    c.executarDireto(QStringLiteral("INSERT INTO M VALUES (12, 1234, 12345678, 1234567890, 10.25, 'abc', "
                                    "TIMESTAMP '2026-12-05 10:11:12', 7)"));
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT N2, N4, N8, N10, N12_2, TXT, DT, I4, TXT \"Quoted\" FROM M"));
    q.abrir();
    // The expected mapping follows declared precision and scale. NUMERIC(2) becomes Inteiro8, (4)
    // becomes Inteiro16, (8) becomes Inteiro32, (10) becomes Decimal, and (12,2) becomes Float.
    // INTEGER maps to Inteiro32.
    const std::vector<std::pair<const char *, TipoCampo>> tipos = {
        {"N2", TipoCampo::Inteiro8},     {"N4", TipoCampo::Inteiro16}, {"N8", TipoCampo::Inteiro32},
        {"N10", TipoCampo::Decimal},     {"N12_2", TipoCampo::Float},  {"TXT", TipoCampo::Texto},
        {"DT", TipoCampo::DataHora},     {"I4", TipoCampo::Inteiro32},
    };
    for (const auto &[nome, tipo] : tipos)
        EXPECT_EQ(q.tipoCampo(QString::fromLatin1(nome)), tipo) << nome;
    // The lower-case "n8" still finds the N8 column.
    EXPECT_TRUE(q.campo(QStringLiteral("n8")).isInteiro());
    EXPECT_EQ(q.campo(QStringLiteral("N10")).comoNumero(), 1234567890.0);
    EXPECT_EQ(q.campo(QStringLiteral("N12_2")).comoNumero(), 10.25);
    EXPECT_EQ(q.campo(QStringLiteral("DT")).comoDataHora(), QDateTime(QDate(2026, 12, 5), QTime(10, 11, 12)));
    // Unquoted names come back upper case, quoted ones as written.
    EXPECT_EQ(q.campos(), QStringList({QStringLiteral("N2"), QStringLiteral("N4"), QStringLiteral("N8"),
                                       QStringLiteral("N10"), QStringLiteral("N12_2"), QStringLiteral("TXT"),
                                       QStringLiteral("DT"), QStringLiteral("I4"), QStringLiteral("Quoted")}));
}

TEST_F(SoPostgres, MensagemDoServidorSemPrefixoNemContexto)
{
    // The unquoted constraint name UK_U is folded to lower case by PostgreSQL, which is why the
    // message below shows "uk_u".
    c.executarDireto(QStringLiteral("CREATE TABLE U (ID NUMERIC(10) CONSTRAINT UK_U UNIQUE)"));
    c.executarDireto(QStringLiteral("INSERT INTO U VALUES (1)"));
    try {
        c.executarDireto(QStringLiteral("INSERT INTO U VALUES (1)"));
        FAIL();
    } catch (const ErroBanco &e) {
        // The duplicate-key error comes back as one translated sentence, with the constraint name
        // and the SQLSTATE appended and no server prefix.
        EXPECT_EQ(e.mensagem(), QStringLiteral("O banco de dados recusou um valor repetido: já existe um registro com a "
                                               "mesma chave (uk_u). [SQLSTATE 23505]"));
    }
    try {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT TO_NUMBER('x') FROM DUAL"));
        q.abrir();
        FAIL();
    } catch (const ErroBanco &e) {
        // The Oracle-style error from TO_NUMBER must be exactly the code and its text, with
        // nothing after it.
        EXPECT_EQ(e.mensagem(), QStringLiteral("ORA-01722: número inválido"));
    }
}

TEST_F(SoPostgres, RelogioDoServidorDeslocavelParaTestes)
{
    // The 4 * 3600 seconds shift is set before `outra` opens and reset right after. The 4 expected
    // below shows `outra` kept the shift it was opened with.
    definirDeslocamentoRelogioServidor(4 * 3600);
    Conexao outra;
    outra.abrir(c.parametros());
    definirDeslocamentoRelogioServidor(0);
    Consulta q(outra);
    // SYSDATE minus LOCALTIMESTAMP is about 4/24 of a day. Times 24 that is about 4, and ROUND
    // absorbs the moment between the two clock reads.
    q.setSql(QStringLiteral("SELECT ROUND((SYSDATE - LOCALTIMESTAMP) * 24) H FROM DUAL"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("H")).comoInteiro(), 4);
}

TEST_F(SoPostgres, FuncoesInstaladasSaoDetectadas)
{
    // The test database from novoBanco has the functions installed.
    EXPECT_TRUE(possuiFuncoesOraclePostgres(c));
    Conexao vazio;
    // The "postgres" database, opened through parametros, must report that the functions are
    // missing.
    vazio.abrir(teste::ServidorPostgres::instancia()->parametros(QStringLiteral("postgres")));
    EXPECT_FALSE(possuiFuncoesOraclePostgres(vazio));
}
