/*
 * Checks the label parameter list. Lookup by name ignores letter case, including accented letters
 * (CÓDIGO finds código), but never ignores accents (CODIGO finds nothing). When names repeat, the
 * earlier entry is returned. Add returns the new entry's index and keeps its type and value, Get
 * throws Erro outside 0..Count-1, and MaiusculasAscii changes only a to z.
 */
#include "parametros_etiqueta.h"

#include "db/erro.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

struct CasoGetParam {
    const char *procurado;
    // Index in Get order of the entry lookup must return, or -1 for a null result.
    int esperado; // index of the record found, -1 for none
};

void PrintTo(const CasoGetParam &c, std::ostream *os) { *os << "\"" << c.procurado << "\""; }

class LabelsGetParam : public ::testing::TestWithParam<CasoGetParam> {};

// The list holds "Cracha" and "CRACHA", so the case-blind lookup has a duplicate to choose
// between. Params must give the same pointer as GetParam.
TEST_P(LabelsGetParam, UpperCaseWithTheLocaleRules)
{
    TParametrosEtiquetaList lista;
    lista.Add(QStringLiteral("id_registro_abate"), TipoParametro::Float, Valor(10));
    lista.Add(QStringLiteral("Cracha"), TipoParametro::Texto, Valor("0007"));
    lista.Add(QStringLiteral("código"), TipoParametro::Inteiro, Valor(1));
    lista.Add(QStringLiteral("CRACHA"), TipoParametro::Texto, Valor("second"));

    const CasoGetParam &c = GetParam();
    const PParametrosEtiqueta p = lista.GetParam(QString::fromUtf8(c.procurado));
    if (c.esperado < 0) {
        EXPECT_EQ(p, nullptr);
    } else {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, lista.Get(c.esperado));
        EXPECT_EQ(p, lista.Params(QString::fromUtf8(c.procurado)));
    }
}

// "cracha" finds index 1, not the later "CRACHA" at 3. "CODIGO" without its accent finds nothing,
// and neither does the empty name.
INSTANTIATE_TEST_SUITE_P(Casos, LabelsGetParam,
                         ::testing::Values(CasoGetParam{"ID_REGISTRO_ABATE", 0}, CasoGetParam{"id_registro_abate", 0},
                                           CasoGetParam{"cracha", 1}, // the first of two equal names
                                           CasoGetParam{"CÓDIGO", 2}, CasoGetParam{"Código", 2},
                                           CasoGetParam{"CODIGO", -1}, CasoGetParam{"EMPRESA", -1},
                                           CasoGetParam{"", -1}),
    [](const ::testing::TestParamInfo<CasoGetParam> &i) { return teste::nomeCaso(i.index, i.param.procurado); });

TEST(LabelsParametrosEtiqueta, AddReturnsTheIndexAndKeepsTypeAndValue)
{
    TParametrosEtiquetaList lista;
    EXPECT_EQ(lista.Add(QStringLiteral("A"), TipoParametro::Float, Valor(1.5)), 0);
    // A parameter added with no type keeps std::nullopt, which Items(1) reports as no value.
    EXPECT_EQ(lista.Add(TParametrosEtiqueta{QStringLiteral("B"), Valor(), std::nullopt}), 1);
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(0)->tipoDados, TipoParametro::Float);
    EXPECT_EQ(lista.Items(0)->valor, Valor(1.5));
    EXPECT_FALSE(lista.Items(1)->tipoDados.has_value());
    EXPECT_TRUE(lista.Items(1)->valor.isNull());
    EXPECT_THROW(lista.Get(2), Erro);
    EXPECT_THROW(lista.Get(-1), Erro);
}

TEST(LabelsParametrosEtiqueta, AsciiUpperCaseLeavesAccentedLettersAlone)
{
    EXPECT_EQ(MaiusculasAscii(QStringLiteral("data_abate")), QStringLiteral("DATA_ABATE"));
    // ó is outside ASCII, so only the other letters become capitals.
    EXPECT_EQ(MaiusculasAscii(QStringLiteral("código")), QStringLiteral("CóDIGO"));
    EXPECT_EQ(MaiusculasAscii(QString()), QString());
}

} // namespace
