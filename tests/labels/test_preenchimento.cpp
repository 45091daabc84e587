// Placeholder filling of one row of a layout's SQL.
#include "etiqueta_zpl.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One fill case: the template, the columns of one row in the order the query reports them, and the
// exact text expected.
struct CasoPreenchimento {
    const char *descricao;
    const char *modelo;
    std::vector<std::pair<const char *, Valor>> colunas;
    const char *esperado;
};

void PrintTo(const CasoPreenchimento &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsPreenchimento : public ::testing::TestWithParam<CasoPreenchimento> {};

// Splits the pairs into parallel name and value arrays in column order. It fills with pt_BR, the
// locale that decides the decimal comma in the number cases.
TEST_P(LabelsPreenchimento, FillsAsTheLayoutExpects)
{
    const CasoPreenchimento &c = GetParam();
    QStringList nomes;
    std::vector<Valor> valores;
    for (const auto &[nome, valor] : c.colunas) {
        nomes << QString::fromUtf8(nome);
        valores.push_back(valor);
    }
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    EXPECT_EQ(PreencherEtiqueta(QString::fromUtf8(c.modelo), nomes, valores, ptBR).toStdString(),
              std::string(c.esperado));
}

// A null Valor: its placeholders, plain or UNICODE, are filled with nothing.
const Valor kNulo;

// Columns are handled in order, and only a template holding the exact reported spelling gets every
// case variant replaced. So PESO fills <<peso>> when <<PESO>> is present, but leaves a lone
// <<Peso>>. UNICODE reads hex byte pairs low byte first: "41004G4300" yields A and then stops at
// "4G", and "410042" drops the odd 42. A filled value is scanned again by later columns only, so
// <<B>> inside A becomes "fim".
INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsPreenchimento,
    ::testing::Values(
        CasoPreenchimento{"exact spelling present: every case replaced",
                          "^FD<<PESO>>^FS^FD<<peso>>^FS^FD<<PESO>>^FS^FD<<Peso>>^FS",
                          {{"PESO", Valor(250)}},
                          "^FD250^FS^FD250^FS^FD250^FS^FD250^FS"},
        CasoPreenchimento{"only another spelling present: kept", "^FD<<Peso>>^FS", {{"PESO", Valor(250)}},
                          "^FD<<Peso>>^FS"},
        CasoPreenchimento{"column reported in lower case needs the lower-case spelling",
                          "<<PESO>>|<<peso>>", {{"peso", Valor(7)}}, "7|7"},
        CasoPreenchimento{"unicode: hex UTF-16 low byte first", "^FD<<UNICODE NOME>>^FS",
                          {{"NOME", Valor("41004200")}}, "^FDAB^FS"},
        CasoPreenchimento{"unicode accented and lower-case placeholder filled too",
                          "<<UNICODE NOME>>/<<unicode nome>>", {{"NOME", Valor("E700E300")}}, "çã/çã"},
        CasoPreenchimento{"unicode needs exactly one blank", "<<UNICODE  NOME>>", {{"NOME", Valor("4100")}},
                          "<<UNICODE  NOME>>"},
        CasoPreenchimento{"unicode stops at the first pair that is not hex", "[<<UNICODE NOME>>]",
                          {{"NOME", Valor("41004G4300")}}, "[A]"},
        CasoPreenchimento{"unicode odd last byte dropped", "[<<UNICODE NOME>>]", {{"NOME", Valor("410042")}},
                          "[A]"},
        CasoPreenchimento{"plain and unicode of the same column", "<<NOME>>-<<UNICODE NOME>>",
                          {{"NOME", Valor("4100")}}, "4100-A"},
        CasoPreenchimento{"null fills with nothing", "a<<X>>b<<UNICODE X>>c", {{"X", kNulo}}, "abc"},
        CasoPreenchimento{"value holding a later column's placeholder is filled in turn", "<<A>>",
                          {{"A", Valor("<<B>>")}, {"B", Valor("fim")}}, "fim"},
        CasoPreenchimento{"value holding an earlier column's placeholder stays", "<<B>>",
                          {{"A", Valor("x")}, {"B", Valor("<<A>>")}}, "<<A>>"},
        CasoPreenchimento{"placeholders of no column stay", "<<A>><<NADA>><UNICODE A>", {{"A", Valor("1")}},
                          "1<<NADA>><UNICODE A>"},
        CasoPreenchimento{"float with the regional decimal separator", "<<P>>", {{"P", Valor(12.5)}}, "12,5"},
        CasoPreenchimento{"whole float shows no decimals", "<<P>>", {{"P", Valor(350.0)}}, "350"},
        CasoPreenchimento{"no group separator", "<<P>>", {{"P", Valor(1234567.25)}}, "1234567,25"},
        CasoPreenchimento{"date without time", "<<D>>", {{"D", Valor(QDate(2024, 3, 7))}}, "07/03/2024"},
        CasoPreenchimento{"date with time", "<<D>>",
                          {{"D", Valor(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)))}}, "07/03/2024 14:05:09"},
        CasoPreenchimento{"template line breaks untouched", "^XA\r\n^FD<<A>>^FS\n^XZ", {{"A", Valor("x")}},
                          "^XA\r\n^FDx^FS\n^XZ"},
        CasoPreenchimento{"values inserted without escaping", "^FD<<A>>^FS", {{"A", Valor("^XZ~")}},
                          "^FD^XZ~^FS"}),
    [](const ::testing::TestParamInfo<CasoPreenchimento> &i) { return teste::nomeCaso(i.param.descricao); });

// The id is written as "12.5" with a dot, the same text the "Layout Etiqueta (10.5)" message
// shows.
TEST(LabelsTextoIdLayout, ShortestDecimalForm)
{
    EXPECT_EQ(TextoIdLayout(12), QStringLiteral("12"));
    EXPECT_EQ(TextoIdLayout(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(TextoIdLayout(0), QStringLiteral("0"));
}

} // namespace

// Dates on a label are the module's dd/mm/yyyy whatever the workstation's
// locale; numbers keep following it.
struct CasoLocal {
    // Name shown for the case in gtest output.
    const char *nome;
    QLocale local;
    // Expected text of 12.5 in that locale.
    const char *numero;
};

void PrintTo(const CasoLocal &c, std::ostream *os)
{
    *os << c.nome;
}

class LabelsDataQualquerLocal : public ::testing::TestWithParam<CasoLocal> {};

// Whatever the locale, dates come out as dd/MM/yyyy, with HH:mm:ss added for a date-time; only the
// decimal separator follows the locale.
TEST_P(LabelsDataQualquerLocal, DateIsDayMonthYear)
{
    const CasoLocal &c = GetParam();
    EXPECT_EQ(TextoValorEtiqueta(Valor(QDate(2030, 3, 9)), c.local).toStdString(), "09/03/2030");
    EXPECT_EQ(TextoValorEtiqueta(Valor(QDateTime(QDate(2030, 3, 9), QTime(6, 7, 8))), c.local).toStdString(),
              "09/03/2030 06:07:08");
    EXPECT_EQ(TextoValorEtiqueta(Valor(12.5), c.local).toStdString(), std::string(c.numero));
}

// C and en_US write 12.5 with a dot; pt_BR and de_DE write 12,5 with a comma.
INSTANTIATE_TEST_SUITE_P(Locais, LabelsDataQualquerLocal,
                         ::testing::Values(CasoLocal{"C", QLocale::c(), "12.5"},
                                           CasoLocal{"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "12.5"},
                                           CasoLocal{"pt_BR", QLocale(QLocale::Portuguese, QLocale::Brazil), "12,5"},
                                           CasoLocal{"de_DE", QLocale(QLocale::German, QLocale::Germany), "12,5"}),
                         [](const testing::TestParamInfo<CasoLocal> &i) { return std::string(i.param.nome); });

// The workstation's own locale (the default argument): the suite runs under
// C.UTF-8, en_US.UTF-8 and pt_BR.UTF-8.
TEST(LabelsDataLocalEstacao, DateIsDayMonthYearUnderTheSystemLocale)
{
    // Under the locale runs, the locale asked for is really in effect.
    const QString esperado = qEnvironmentVariable("RASTRO_LOCALE_ESPERADO");
    if (!esperado.isEmpty() && esperado != QLatin1String("C")) {
        EXPECT_EQ(QLocale::system().name(), esperado) << "locale not installed? (scripts/install-deps.sh)";
    }
    // Called without a locale, the workstation's locale is used, and the date must still be
    // 09/03/2030.
    EXPECT_EQ(TextoValorEtiqueta(Valor(QDate(2030, 3, 9))).toStdString(), "09/03/2030");
}
