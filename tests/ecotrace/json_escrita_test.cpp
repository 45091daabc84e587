// The JSON writer: escape table, numbers and member order.
#include "impressao_qt.h"
#include "json_escrita.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

struct CasoEscape {
    const char *nome;
    QString entrada;
    QString esperado;
};

// Makes gtest print only the case name when it shows a parameter in a failure message.
void PrintTo(const CasoEscape &c, std::ostream *os) { *os << c.nome; }

class EscapeJson : public ::testing::TestWithParam<CasoEscape> {};

TEST_P(EscapeJson, EscreveComoOServicoEspera)
{
    EXPECT_EQ(escaparTextoJson(GetParam().entrada), GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, EscapeJson,
    ::testing::Values(
        CasoEscape{"acao1", QStringLiteral("ação 1"), QStringLiteral("a\\u00E7\\u00E3o\\u00201")},
        CasoEscape{"letrasDigitos", QStringLiteral("AZaz09"), QStringLiteral("AZaz09")},
        CasoEscape{"noveSinaisEArroba", QStringLiteral("!$'()*-._@"), QStringLiteral("!$'()*-._@")},
        CasoEscape{"aspasEBarra", QStringLiteral("a\"b\\c"), QStringLiteral("a\\\"b\\\\c")},
        CasoEscape{"controlesNomeados", QStringLiteral("\b\t\n\f\r"), QStringLiteral("\\b\\t\\n\\f\\r")},
        CasoEscape{"outroControle", QString(QChar(0x01)), QStringLiteral("\\u0001")},
        CasoEscape{"menorBarra", QStringLiteral("</"), QStringLiteral("\\u003C\\/")},
        CasoEscape{"barraSozinha", QStringLiteral("a/b"), QStringLiteral("a\\u002Fb")},
        CasoEscape{"pontuacaoCnpj", QStringLiteral("12.345.678/0001-90"),
                   QStringLiteral("12.345.678\\u002F0001-90")},
        CasoEscape{"virgulaDoisPontos", QStringLiteral("a,b:c"), QStringLiteral("a\\u002Cb\\u003Ac")},
        CasoEscape{"hexMaiusculo", QStringLiteral("É€"), QStringLiteral("\\u00C9\\u20AC")},
        CasoEscape{"foraDoBmp", QString::fromUtf8("\xF0\x9F\x90\x82"), QStringLiteral("\\uD83D\\uDC02")},
        CasoEscape{"vazio", QString(), QString()}),
    [](const auto &info) { return std::string(info.param.nome); });

// Traced cases: 0.125 goes to 0.13, -0.001 goes to 0.00 with no minus sign, and 99.999 carries to
// 100.00. There is never a thousands separator.
TEST(DecimalJson, DuasCasasComPonto)
{
    const std::vector<std::pair<double, QString>> casos{
        {12.5, "12.50"}, {0, "0.00"}, {3, "3.00"}, {1234567.891, "1234567.89"},
        {0.125, "0.13"}, {-2.5, "-2.50"}, {-0.001, "0.00"}, {99.999, "100.00"},
    };
    // Streaming valor names the failing input in the message.
    for (const auto &[valor, esperado] : casos)
        EXPECT_EQ(formatarDecimalJson(valor), esperado) << valor;
}

TEST(ObjetoJson, MembrosNaOrdemSemEspacos)
{
    ObjetoJson o;
    // Texto runs the full escape on its value. Decimal writes a quoted string, not a JSON number.
    // Bruto inserts its text unchanged, which is how the prebuilt array is embedded.
    o.texto(QStringLiteral("z"), QStringLiteral("ação 1"))
        .inteiro(QStringLiteral("a"), -42)
        .decimal(QStringLiteral("peso"), 12.5)
        .booleano(QStringLiteral("v"), true)
        .booleano(QStringLiteral("f"), false)
        .nulo(QStringLiteral("n"))
        .bruto(QStringLiteral("arr"), montarArrayJson({QStringLiteral("{\"x\":1}"), QStringLiteral("{}")}));
    EXPECT_EQ(o.json(), QStringLiteral("{\"z\":\"a\\u00E7\\u00E3o\\u00201\",\"a\":-42,\"peso\":\"12.50\",\"v\":true,"
                                       "\"f\":false,\"n\":null,\"arr\":[{\"x\":1},{}]}"));
    // An object with no members gives {}, and an empty list gives [].
    EXPECT_EQ(ObjetoJson().json(), QStringLiteral("{}"));
    EXPECT_EQ(montarArrayJson({}), QStringLiteral("[]"));
}

TEST(EscapeMinimo, MantemDocumentoValidoELegivel)
{
    // The accented "ã" stays literal, while the quote, backslash, CR and LF get their short
    // escapes.
    EXPECT_EQ(escaparTextoJsonMinimo(QStringLiteral("Não \"ok\" \\ fim\r\n")),
              QStringLiteral("Não \\\"ok\\\" \\\\ fim\\r\\n"));
    EXPECT_EQ(escaparTextoJsonMinimo(QString(QChar(0x02))), QStringLiteral("\\u0002"));
}

} // namespace
