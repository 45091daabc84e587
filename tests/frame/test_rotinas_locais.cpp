// Shared routines that need no database: station name, hexadecimal text,
// digit check, SQL names, toolbar layout and the short date format.
#include "erro.h"
#include "formato_data.h"
#include "rotinas.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace rastro;

namespace {

// Tests the routines that need no database: station and computer names from the ClientName
// variable or the host name, hexadecimal text read low byte first, digit checks, SQL identifier
// validation, toolbar layout and the day/month/year date format. Most tests walk a table of cases
// and put the failing input in the assertion message. The station and toolbar tests are
// parameterized suites, and their PrintTo and name generator show each case's nome.
// computadorEsperado builds the value the station tests expect when the client name is refused:
// the host name cut to 15 characters and upper-cased.
QString computadorEsperado()
{
    // A zeroed buffer, with one byte less than its size passed in, keeps the name null-terminated
    // even if gethostname truncates it.
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    return QString::fromLocal8Bit(nome).left(15).toUpper();
}

// --- NomeEstacao / NomeEstacaoVerificado --------------------------------------

struct CasoEstacao {
    const char *nome;
    // false means ClientName is removed, as opposed to being set to an empty value.
    bool definida;
    QString clientName;
    QString estacao;     // empty: the computer name
    QString verificado;  // empty: the computer name
};

// Makes gtest print the case's nome in failure messages instead of the struct's raw bytes.
void PrintTo(const CasoEstacao &c, std::ostream *os) { *os << c.nome; }

class FrameNomeEstacaoTeste : public ::testing::TestWithParam<CasoEstacao> {
protected:
    // Removes the variable after each case, so later tests run without it.
    void TearDown() override { qunsetenv("ClientName"); }
};

TEST_P(FrameNomeEstacaoTeste, EscolheClienteOuComputador)
{
    const auto &c = GetParam();
    if (c.definida)
        qputenv("ClientName", c.clientName.toUtf8());
    else
        qunsetenv("ClientName");
    const QString computador = computadorEsperado();
    // An empty expected field stands for the upper-cased computer name, so each case only spells
    // out the accepted client names.
    EXPECT_EQ(NomeEstacao(), c.estacao.isEmpty() ? computador : c.estacao);
    EXPECT_EQ(NomeEstacaoVerificado(), c.verificado.isEmpty() ? computador : c.verificado);
}

// In these cases NomeEstacao takes the client name only when it is not 'Console' and has 4 to 15
// characters after trimming; it returns the name upper-cased but untrimmed. NomeEstacaoVerificado
// also takes 16 characters, but it refuses names containing '?' or 'ÿ' and falls back to the
// computer name.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameNomeEstacaoTeste,
    ::testing::Values(
        CasoEstacao{"ausente", false, {}, {}, {}},
        CasoEstacao{"vazia", true, QString(), {}, {}},
        CasoEstacao{"console", true, QStringLiteral("Console"), {}, {}},
        CasoEstacao{"dois_caracteres", true, QStringLiteral("ab"), {}, {}},
        CasoEstacao{"tres_caracteres", true, QStringLiteral("abc"), {}, {}},
        CasoEstacao{"quatro_caracteres", true, QStringLiteral("abcd"), QStringLiteral("ABCD"), QStringLiteral("ABCD")},
        CasoEstacao{"seis_minusculos", true, QStringLiteral("term01"), QStringLiteral("TERM01"),
                    QStringLiteral("TERM01")},
        CasoEstacao{"curto_apos_aparar", true, QStringLiteral("  ab  "), {}, {}},
        CasoEstacao{"devolve_sem_aparar", true, QStringLiteral(" term "), QStringLiteral(" TERM "),
                    QStringLiteral(" TERM ")},
        CasoEstacao{"quinze_caracteres", true, QStringLiteral("abcdefghijklmno"), QStringLiteral("ABCDEFGHIJKLMNO"),
                    QStringLiteral("ABCDEFGHIJKLMNO")},
        CasoEstacao{"dezesseis_caracteres", true, QStringLiteral("abcdefghijklmnop"), {},
                    QStringLiteral("ABCDEFGHIJKLMNOP")},
        CasoEstacao{"interrogacao", true, QStringLiteral("ter?01"), QStringLiteral("TER?01"), {}},
        CasoEstacao{"y_trema", true, QStringLiteral(u"terÿ01"), QStringLiteral(u"TERŸ01"), {}}),
    [](const auto &info) { return std::string(info.param.nome); });

// NomeComputador keeps the host name's case, unlike the station name; only the length is cut to
// 15.
TEST(FrameNomeComputador, HostNameCortadoEm15)
{
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    EXPECT_EQ(NomeComputador(), QString::fromLocal8Bit(nome).left(15));
    EXPECT_LE(NomeComputador().size(), 15);
}

// --- HexParaTexto ---------------------------------------------------------------

TEST(FrameHexParaTexto, Casos)
{
    struct Caso {
        QByteArray hex;
        QString esperado;
    };
    // Worked case: '4100' gives bytes 0x41 and 0x00, read low byte first as the unit 0x0041, which
    // is 'A'.
    const std::vector<Caso> casos = {
        {"", QString()},
        {"4100", QStringLiteral("A")},
        {"410042004300", QStringLiteral("ABC")},
        {"e300", QStringLiteral(u"ã")},
        {"E300", QStringLiteral(u"ã")},
        {"ac20", QStringLiteral(u"€")},          // low byte first: 0x20AC
        {"3dd800de", QStringLiteral(u"😀")},      // a surrogate pair
        {"410042", QStringLiteral("A")},          // odd last byte dropped
        {"41004", QStringLiteral("A")},           // odd last digit dropped
        {"4100zz004200", QStringLiteral("A")},    // stops at the first non-hexadecimal pair
    };
    for (const auto &c : casos)
        EXPECT_EQ(HexParaTexto(c.hex), c.esperado) << c.hex.constData();
}

// --- PossuiNaoDigito ------------------------------------------------------------

TEST(FramePossuiNaoDigito, Casos)
{
    struct Caso {
        QString texto;
        bool esperado;
    };
    // Only ASCII 0 to 9 count as digits. An empty text has no non-digit, while a space, a sign, a
    // decimal point or another script's digit each count as one.
    const std::vector<Caso> casos = {
        {QString(), false},
        {QStringLiteral("0123456789"), false},
        {QStringLiteral("7"), false},
        {QStringLiteral("12a4"), true},
        {QStringLiteral("12 4"), true},
        {QStringLiteral(" 124"), true},
        {QStringLiteral("-1"), true},
        {QStringLiteral("1.5"), true},
        {QStringLiteral(u"12٣"), true}, // a digit of another script
        {QStringLiteral("?"), true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(PossuiNaoDigito(c.texto), c.esperado) << c.texto.toStdString();
}

// --- identifiers ----------------------------------------------------------------

TEST(FrameIdentificadorSql, Casos)
{
    struct Caso {
        QString nome;
        bool valido;
    };
    // Accepted: a letter first, then letters, digits, '_', '$' or '#', in dot-separated parts that
    // are each non-empty. Refused: empty text, a leading digit or underscore, spaces, punctuation,
    // quotes, parentheses, non-ASCII letters and line breaks.
    const std::vector<Caso> casos = {
        {QStringLiteral("TIPO_SEQUENCIA_ABATE"), true},
        {QStringLiteral("codigo_pais_empresa"), true},
        {QStringLiteral("ORBIS_PEC.SQ_REGISTRO_ABATE"), true},
        {QStringLiteral("A$B#C1"), true},
        {QStringLiteral("a.b.c"), true},
        {QString(), false},
        {QStringLiteral("1ABC"), false},
        {QStringLiteral("_ABC"), false},
        {QStringLiteral("A B"), false},
        {QStringLiteral("A;DROP TABLE X"), false},
        {QStringLiteral("A--"), false},
        {QStringLiteral("A.B."), false},
        {QStringLiteral(".A"), false},
        {QStringLiteral("A..B"), false},
        {QStringLiteral("\"Data\""), false},
        {QStringLiteral("NVL(A,0)"), false},
        {QStringLiteral("A,B"), false},
        {QStringLiteral(u"AÇÃO"), false},
        {QStringLiteral("A\nB"), false},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(IdentificadorSqlValido(c.nome), c.valido) << c.nome.toStdString();
        if (c.valido) {
            EXPECT_NO_THROW(ValidarIdentificadorSql(c.nome, QStringLiteral("Nome")));
        } else {
            try {
                // The label passed in starts the message, followed by the name in quotes.
                ValidarIdentificadorSql(c.nome, QStringLiteral("Nome de coluna"));
                ADD_FAILURE() << "aceito: " << c.nome.toStdString();
            } catch (const Erro &e) {
                EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral(u"Nome de coluna inválido: \""))) << e.what();
            }
        }
    }
}

// --- OrganizarBarraFerramentas ----------------------------------------------------

struct CasoBarra {
    const char *nome;
    std::vector<ControleBarra> controles;
    // One left position per control, in input order; nullopt where the control gets no place.
    std::vector<std::optional<int>> esperado;
};

void PrintTo(const CasoBarra &c, std::ostream *os) { *os << c.nome; }

class FrameOrganizarBarraTeste : public ::testing::TestWithParam<CasoBarra> {};

TEST_P(FrameOrganizarBarraTeste, PosicoesEsquerdas)
{
    EXPECT_EQ(OrganizarBarraFerramentas(GetParam().controles), GetParam().esperado);
}

using std::nullopt;

// Positions follow tag order from 0, and each placed control starts at the sum of the widths
// placed before it. Hidden controls, out-of-range tags (5 and -1 among three controls) and repeats
// of a tag get nullopt. A hidden first holder of a tag also blocks later controls with that tag.
// For example, ordem_pela_tag has tags 2, 0 and 1 with widths 50, 30 and 40, giving starts 70, 0
// and 30.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameOrganizarBarraTeste,
    ::testing::Values(
        CasoBarra{"vazia", {}, {}},
        CasoBarra{"todos_visiveis", {{0, true, 30}, {1, true, 40}, {2, true, 50}}, {0, 30, 70}},
        CasoBarra{"segundo_oculto", {{0, true, 30}, {1, false, 40}, {2, true, 50}}, {0, nullopt, 30}},
        CasoBarra{"ordem_pela_tag", {{2, true, 50}, {0, true, 30}, {1, true, 40}}, {70, 0, 30}},
        CasoBarra{"tag_fora_da_faixa", {{0, true, 30}, {5, true, 40}, {-1, true, 20}}, {0, nullopt, nullopt}},
        CasoBarra{"tag_repetida_so_a_primeira", {{0, true, 30}, {0, true, 40}, {1, true, 50}}, {0, nullopt, 30}},
        CasoBarra{"primeiro_da_tag_oculto", {{0, false, 30}, {0, true, 40}}, {nullopt, nullopt}},
        CasoBarra{"todos_ocultos", {{0, false, 30}, {1, false, 40}}, {nullopt, nullopt}},
        CasoBarra{"largura_zero", {{0, true, 0}, {1, true, 40}}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.nome); });

// --- short date format ------------------------------------------------------------

TEST(FrameFormatoDataCurta, TextoEData)
{
    // The output pads day and month to two digits.
    EXPECT_EQ(DataParaTexto(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    struct Caso {
        QString texto;
        QDate esperada;
    };
    // Parsing accepts unpadded parts and surrounding spaces. An impossible date such as
    // 29/02/2023, ISO order, a missing year and empty text all give an invalid QDate.
    const std::vector<Caso> casos = {
        {QStringLiteral("05/03/2024"), QDate(2024, 3, 5)},
        {QStringLiteral("5/3/2024"), QDate(2024, 3, 5)},
        {QStringLiteral(" 29/02/2024 "), QDate(2024, 2, 29)},
        {QStringLiteral("29/02/2023"), QDate()},
        {QStringLiteral("2024-03-05"), QDate()},
        {QStringLiteral("03/05"), QDate()},
        {QString(), QDate()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoParaData(c.texto), c.esperada) << c.texto.toStdString();
}

} // namespace
