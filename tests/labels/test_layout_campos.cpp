// The field-by-field layout: select-list items, the generated statement and
// the grouping of result columns into lines.
#include "layout_campos.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

struct CasoItem {
    const char *descricao;
    CampoLayoutExp campo;
    TipoCampo tipoColuna;
    const char *esperado; // "" = no item
};

// Google Test uses this overload to print a parameter, so failure messages show the case
// description instead of raw bytes.
void PrintTo(const CasoItem &c, std::ostream *os)
{
    *os << c.descricao;
}

// Builds a field with the arguments in the order ordem, tipo, formato, tamanho, conteudo. The last
// member is always "campo".
CampoLayoutExp campo(Valor ordem, Valor tipo, Valor formato, Valor tamanho, Valor conteudo)
{
    return CampoLayoutExp{ordem, tipo, formato, tamanho, conteudo, Valor("campo")};
}

class LabelsItemColunaLayout : public ::testing::TestWithParam<CasoItem> {};

// The alias is X followed by ordem. Any TIPO other than exactly "V" (Null or lowercase v) is a
// constant: it is quoted with inner quotes doubled and padded with RPAD. A variable is quoted as
// an identifier with inner double quotes doubled. 32-bit integers and floats pass through TO_CHAR
// with the NLS separators ',.' and TRIM. Dates use TO_CHAR without TRIM. 16-bit and 8-bit integers
// and decimals give no item.
TEST_P(LabelsItemColunaLayout, BuildsTheItemOfTheTable)
{
    const CasoItem &c = GetParam();
    EXPECT_EQ(ItemColunaLayout(c.campo, c.tipoColuna).toStdString(), std::string(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsItemColunaLayout,
    ::testing::Values(
        CasoItem{"constant", campo(Valor(1), Valor("C"), Valor(), Valor(5), Valor("PESO:")), TipoCampo::Desconhecido,
                 "RPAD('PESO:', 5) AS X1"},
        CasoItem{"constant with a quote", campo(Valor(2), Valor("C"), Valor(), Valor(8), Valor("D'AGUA")),
                 TipoCampo::Desconhecido, "RPAD('D''AGUA', 8) AS X2"},
        CasoItem{"constant when TIPO is Null", campo(Valor(1), Valor(), Valor(), Valor(3), Valor("AB")),
                 TipoCampo::Texto, "RPAD('AB', 3) AS X1"},
        CasoItem{"lower-case v is a constant", campo(Valor(1), Valor("v"), Valor(), Valor(3), Valor("AB")),
                 TipoCampo::Texto, "RPAD('AB', 3) AS X1"},
        CasoItem{"variable 32-bit integer",
                 campo(Valor(1), Valor("V"), Valor("000000"), Valor(6), Valor("SEQUENCIA")), TipoCampo::Inteiro32,
                 "RPAD(TRIM(TO_CHAR(\"SEQUENCIA\", '000000', 'NLS_NUMERIC_CHARACTERS='',.''')), 6) AS X1"},
        CasoItem{"variable float", campo(Valor(3), Valor("V"), Valor("9990D00"), Valor(8), Valor("PESO")),
                 TipoCampo::Float,
                 "RPAD(TRIM(TO_CHAR(\"PESO\", '9990D00', 'NLS_NUMERIC_CHARACTERS='',.''')), 8) AS X3"},
        CasoItem{"variable date", campo(Valor(2), Valor("V"), Valor("DD/MM/YYYY"), Valor(10), Valor("DATA_ABATE")),
                 TipoCampo::DataHora, "RPAD(TO_CHAR(\"DATA_ABATE\" , 'DD/MM/YYYY'), 10) AS X2"},
        CasoItem{"variable text", campo(Valor(1), Valor("V"), Valor(), Valor(20), Valor("BRINCO")), TipoCampo::Texto,
                 "RPAD(\"BRINCO\", 20) AS X1"},
        CasoItem{"variable name with a double quote stays one identifier",
                 campo(Valor(1), Valor("V"), Valor(), Valor(4), Valor("A\"B")), TipoCampo::Texto,
                 "RPAD(\"A\"\"B\", 4) AS X1"},
        CasoItem{"variable 16-bit integer: no item", campo(Valor(1), Valor("V"), Valor("0000"), Valor(4), Valor("N")),
                 TipoCampo::Inteiro16, ""},
        CasoItem{"variable 8-bit integer: no item", campo(Valor(1), Valor("V"), Valor("00"), Valor(2), Valor("N")),
                 TipoCampo::Inteiro8, ""},
        CasoItem{"variable decimal: no item", campo(Valor(1), Valor("V"), Valor("0"), Valor(12), Valor("N")),
                 TipoCampo::Decimal, ""}),
    [](const ::testing::TestParamInfo<CasoItem> &i) { return teste::nomeCaso(i.param.descricao); });

// The layout's statement becomes a subquery under the items, joined by three spaces before FROM.
// With no item, a single NULL column named LINHA is selected instead.
TEST(LabelsSqlLayoutCampos, ItemsOverTheLayoutSqlOrASingleEmptyColumn)
{
    EXPECT_EQ(SqlLayoutCampos(QStringLiteral("SELECT RPAD('A', 1) AS X1"), QStringLiteral("select 1 N from dual")),
              QStringLiteral("SELECT RPAD('A', 1) AS X1   FROM (select 1 N from dual)"));
    EXPECT_EQ(SqlLayoutCampos(QString(), QStringLiteral("select 1 N from dual")),
              QStringLiteral("SELECT NULL LINHA FROM (select 1 N from dual)"));
}

struct CasoLinhas {
    const char *descricao;
    QStringList colunas;
    std::vector<Valor> valores;
    QStringList esperado;
};

void PrintTo(const CasoLinhas &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsLinhasLayoutCampos : public ::testing::TestWithParam<CasoLinhas> {};

// Consecutive columns of the same group are joined into one line, and the line is trimmed of
// spaces and control characters. A Null value counts as empty. Trace: X1, X1_1 and X1_2 give "AB
// 12  C   ", which trims to "AB 12  C".
TEST_P(LabelsLinhasLayoutCampos, OneLinePerGroupTrimmed)
{
    const CasoLinhas &c = GetParam();
    EXPECT_EQ(LinhasLayoutCampos(c.colunas, c.valores), c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsLinhasLayoutCampos,
    ::testing::Values(
        CasoLinhas{"names made distinct by the driver",
                   {"X1", "X1_1", "X1_2", "X2", "X2_1", "X2_2"},
                   {Valor("AB "), Valor("12  "), Valor("C   "), Valor(" D"), Valor("E "), Valor("F  ")},
                   {"AB 12  C", "DE F"}},
        CasoLinhas{"repeated names", {"X1", "X1", "X2"}, {Valor("A "), Valor("B "), Valor("C ")}, {"A B", "C"}},
        CasoLinhas{"control characters trimmed too", {"X1"}, {Valor("\t A \r")}, {"A"}},
        CasoLinhas{"a group that comes back starts a new line",
                   {"X1", "X2", "X1_1"},
                   {Valor("a"), Valor("b"), Valor("c")},
                   {"a", "b", "c"}},
        CasoLinhas{"Null is empty", {"X1", "X1_1"}, {Valor(), Valor("x")}, {"x"}},
        CasoLinhas{"no field: the single empty column", {"LINHA"}, {Valor()}, {""}}),
    [](const ::testing::TestParamInfo<CasoLinhas> &i) { return teste::nomeCaso(i.param.descricao); });

// A column's group is its name up to the first underscore, or the whole name when there is none.
TEST(LabelsGrupoColunaLayout, NameUpToTheFirstUnderscore)
{
    EXPECT_EQ(GrupoColunaLayout(QStringLiteral("X12")), QStringLiteral("X12"));
    EXPECT_EQ(GrupoColunaLayout(QStringLiteral("X12_3")), QStringLiteral("X12"));
    EXPECT_EQ(GrupoColunaLayout(QStringLiteral("X1_1_2")), QStringLiteral("X1"));
}

} // namespace
