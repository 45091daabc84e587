// Oracle built-in functions on the embedded engine, against Oracle's documented results.
#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "oracle_funcoes.h"

#include <QCoreApplication>
#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {
QCoreApplication *app()
{
    // argc and argv are static because QCoreApplication keeps references to them, so they must
    // stay valid for as long as the application object exists.
    static int argc = 1;
    static char nome[] = "t";
    static char *argv[] = {nome, nullptr};
    // The static is initialised only on the first call, so later calls never build a second
    // application. If some other QCoreApplication already exists, nothing is created and nullptr
    // is returned. The object is never deleted and lives until the process ends.
    static QCoreApplication *a = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return a;
}

// CasoFuncao is one row of the table below. The expression is pasted as-is into a SELECT list, and
// the expected text is compared against the rendered result.
struct CasoFuncao {
    const char *expressao;
    const char *esperado; // "<NULL>" for Null
};

// GoogleTest calls this overload to describe a parameter. A failing case is then reported by its
// SQL expression rather than by a dump of the struct's bytes.
void PrintTo(const CasoFuncao &c, std::ostream *os) { *os << c.expressao; }

class FuncoesOracle : public ::testing::TestWithParam<CasoFuncao> {
protected:
    // Every case in the suite shares one in-memory connection, so the table costs one open. app()
    // runs first so that Qt exists before Conexao is built. The user is set because the USER case
    // expects "OPERADOR", the upper-cased "operador".
    static void SetUpTestSuite()
    {
        app();
        c = new Conexao;
        ParametrosConexao p;
        p.banco = QStringLiteral(":memory:");
        p.usuario = QStringLiteral("operador");
        c->abrir(p);
    }
    static void TearDownTestSuite()
    {
        delete c;
        c = nullptr;
    }
    // This connection is shared by every case of the suite. It is null outside
    // SetUpTestSuite/TearDownTestSuite.
    static Conexao *c;
};
Conexao *FuncoesOracle::c = nullptr;
} // namespace

TEST_P(FuncoesOracle, Resultado)
{
    // Each case renders its result in one of three ways: Null becomes "<NULL>", a date becomes
    // yyyy-MM-dd HH:mm:ss, and anything else comes from comoTexto. So TRUNC(..., 'MM') on
    // 2026-12-15 13:45:10 must read "2026-12-01 00:00:00".
    Consulta q(*c);
    q.setSql(QStringLiteral("SELECT %1 R FROM DUAL").arg(QString::fromUtf8(GetParam().expressao)));
    q.abrir();
    const Valor v = q.campo(QStringLiteral("R"));
    const QString obtido = v.isNull() ? QStringLiteral("<NULL>")
                           : v.isData() ? v.comoDataHora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        : v.comoTexto();
    EXPECT_EQ(obtido.toStdString(), std::string(GetParam().esperado)) << GetParam().expressao;
}

// MONTHS_BETWEEN('1995-02-02', '1995-01-01') is one whole month plus one day over a 31-day month.
// That gives 1 + 1/31 = 1.03225806451613, compared at this printed precision. TRUNC(1579.2, -2)
// drops the last two integer digits, giving 1500.
INSTANTIATE_TEST_SUITE_P(
    Tabela, FuncoesOracle,
    ::testing::Values(
        CasoFuncao{"NVL(NULL, 5)", "5"}, CasoFuncao{"NVL('a', 5)", "a"}, CasoFuncao{"NVL('', 'x')", "x"},
        CasoFuncao{"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"}, CasoFuncao{"DECODE(2, 1, 'um', 2, 'dois')", "dois"},
        CasoFuncao{"DECODE(3, 1, 'um', 2, 'dois')", "<NULL>"}, CasoFuncao{"DECODE(3, 1, 'um', 'padrao')", "padrao"},
        CasoFuncao{"DECODE('2', 2, 'sim', 'nao')", "sim"},
        CasoFuncao{"TRUNC(15.79)", "15"}, CasoFuncao{"TRUNC(15.79, 1)", "15.7"}, CasoFuncao{"TRUNC(-15.79)", "-15"},
        CasoFuncao{"TRUNC(4.35, 2)", "4.35"}, CasoFuncao{"TRUNC(1579.2, -2)", "1500"},
        CasoFuncao{"TRUNC('2026-12-15 13:45:10')", "2026-12-15 00:00:00"},
        CasoFuncao{"TRUNC('2026-12-15 13:45:10', 'MM')", "2026-12-01 00:00:00"},
        CasoFuncao{"MONTHS_BETWEEN('1995-02-02 00:00:00', '1995-01-01 00:00:00')", "1.03225806451613"},
        CasoFuncao{"MONTHS_BETWEEN('2026-03-31 00:00:00', '2026-02-28 00:00:00')", "1"},
        CasoFuncao{"MONTHS_BETWEEN('2026-03-15 00:00:00', '2024-03-15 00:00:00')", "24"},
        CasoFuncao{"MONTHS_BETWEEN('2024-01-15 00:00:00', '2026-03-15 00:00:00')", "-26"},
        CasoFuncao{"TRUNC(MONTHS_BETWEEN('2026-12-14 00:00:00', '2024-12-15 00:00:00'))", "23"},
        CasoFuncao{"SUBSTR('ABCDEFG', 3, 4)", "CDEF"}, CasoFuncao{"SUBSTR('ABCDEFG', -5, 4)", "CDEF"},
        CasoFuncao{"SUBSTR('ABCDEFG', 0, 2)", "AB"}, CasoFuncao{"SUBSTR('ABC', 5)", "<NULL>"},
        CasoFuncao{"SUBSTR('ABC', 1, 0)", "<NULL>"}, CasoFuncao{"SUBSTR('ABCDEFG', -2)", "FG"},
        CasoFuncao{"RPAD('ab', 5, '*')", "ab***"}, CasoFuncao{"RPAD('abcdef', 3)", "abc"}, CasoFuncao{"LPAD('7', 3, '0')", "007"},
        CasoFuncao{"RPAD('ab', 0)", "<NULL>"},
        CasoFuncao{"TRIM('  x y  ')", "x y"}, CasoFuncao{"TRIM('   ')", "<NULL>"},
        CasoFuncao{"UPPER('ímpar ação')", "ÍMPAR AÇÃO"}, CasoFuncao{"LOWER('ÁGUA')", "água"},
        CasoFuncao{"INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14"}, CasoFuncao{"INSTR('abc', 'z')", "0"},
        CasoFuncao{"TO_CHAR(1234.5, '99990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "  1234,50"},
        CasoFuncao{"TO_CHAR(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "1.234,50"},
        CasoFuncao{"TO_CHAR(-7.125, '990.99')", "  -7.13"}, CasoFuncao{"TO_CHAR(0.5)", ".5"},
        CasoFuncao{"TO_CHAR(0.5, '0.00')", " 0.50"}, CasoFuncao{"TO_CHAR(12345, '999')", "####"},
        CasoFuncao{"TO_CHAR(42)", "42"},
        CasoFuncao{"TO_CHAR('2026-12-05 08:03:09', 'DD/MM/YYYY HH24:MI:SS')", "05/12/2026 08:03:09"},
        CasoFuncao{"TO_CHAR('2026-12-05 15:03:09', 'DD/MM/YY HH:MI')", "05/12/26 03:03"},
        CasoFuncao{"TO_CHAR('2026-12-05 00:00:00')", "05/12/2026"},
        CasoFuncao{"TO_DATE('05/12/2026', 'DD/MM/YYYY')", "2026-12-05 00:00:00"},
        CasoFuncao{"TO_NUMBER(' 12.5 ')", "12.5"},
        CasoFuncao{"LEAST(3, 1, 2)", "1"}, CasoFuncao{"GREATEST(3, NULL)", "<NULL>"},
        CasoFuncao{"ADD_MONTHS('2026-01-31 00:00:00', 1)", "2026-02-28 00:00:00"},
        CasoFuncao{"USER", "OPERADOR"}),
    [](const ::testing::TestParamInfo<CasoFuncao> &i) { return teste::nomeCaso(i.index, i.param.expressao); });

TEST(FuncoesOracleErros, NumeroInvalidoEFormatoDesconhecido)
{
    app();
    // This test opens its own fresh connection with no user set, instead of sharing the suite's
    // one.
    Conexao c;
    ParametrosConexao p;
    p.banco = QStringLiteral(":memory:");
    c.abrir(p);
    // These inputs cover a number with a stray letter, an unknown mask character, non-date text
    // passed to TRUNC, and 31 February. Each must make abrir throw ErroBanco.
    for (const char *e : {"TO_NUMBER('12a')", "TO_CHAR(5, '99X')", "TRUNC('abc')", "TO_DATE('31/02/2026', 'DD/MM/YYYY')"}) {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(e)));
        EXPECT_THROW(q.abrir(), ErroBanco) << e;
    }
}

TEST(FuncoesOracleErros, WmConcatAgregadoEJanela)
{
    app();
    Conexao c;
    ParametrosConexao p;
    p.banco = QStringLiteral(":memory:");
    c.abrir(p);
    c.executarDireto(QStringLiteral("CREATE TABLE T (G NUMBER, M VARCHAR2(10))"));
    // Group 1 holds IDADE and SEXO. Group 2 holds RACA and a Null, and the aggregate skips the
    // Null.
    c.executarDireto(QStringLiteral("INSERT INTO T VALUES (1, 'IDADE'), (1, 'SEXO'), (2, 'RACA'), (2, NULL)"));
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT G, WM_CONCAT(M) MS FROM T GROUP BY G ORDER BY G"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 2);
    // Field names are looked up regardless of case, so "ms" finds the MS column.
    EXPECT_EQ(q.campo(QStringLiteral("ms")).comoTexto(), QStringLiteral("IDADE,SEXO"));
    q.proximo();
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("RACA"));
    // Over the two G = 1 rows, the window value is "IDADE,SEXO". CAST to VARCHAR2(8) cuts it to
    // the 8 characters "IDADE,SE". Both rows carry the same pair, so DISTINCT leaves 1 row while
    // COUNT(1) OVER() still reads 2.
    q.setSql(QStringLiteral("SELECT DISTINCT CAST(WM_CONCAT(M) OVER() AS VARCHAR2(8)) MS, COUNT(1) OVER() N FROM T WHERE G = 1"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("MS")).comoTexto(), QStringLiteral("IDADE,SE"));
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 2);
}

TEST(MonthsBetween, RegrasDeOracle)
{
    using oracle::monthsBetween;
    const auto d = [](int a, int m, int dd, int h = 0) { return QDateTime(QDate(a, m, dd), QTime(h, 0)); };
    // Feb 28 and Jan 31 are both the last day of their month, so the result is a whole month with
    // no fraction.
    EXPECT_DOUBLE_EQ(monthsBetween(d(2026, 2, 28), d(2026, 1, 31)), 1.0);  // both month ends
    EXPECT_DOUBLE_EQ(monthsBetween(d(2026, 3, 10, 12), d(2026, 3, 10)), 0.0); // same day ignores time
    // The 11th at 12:00 against the 10th at 00:00 differ by 1.5 days, and the fraction is taken
    // over a 31-day month: 1.5 / 31 ≈ 0.0484.
    EXPECT_NEAR(monthsBetween(d(2026, 3, 11, 12), d(2026, 3, 10)), 1.5 / 31.0, 1e-12);
}
