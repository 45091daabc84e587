// The numeric edit's rules: reading, writing, display, range and the key
// filter, with "," as decimal and "." as thousands separator.
#include "forms/num_edit_regras.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {
// Every call below gets this pair, so every expected text in this file uses "," before the
// decimals and "." between groups of thousands.
const SeparadoresNumero BR{QLatin1Char(','), QLatin1Char('.')};

// One reading case: the text typed in the field and the number it must read as.
struct CasoLeitura {
    const char *texto;
    double valor;
};

class LeituraNumEdit : public testing::TestWithParam<CasoLeitura> {};

// The field name "edtValor" is passed along with the text, and the case whose text equals that
// name expects 0, the same as the empty text.
TEST_P(LeituraNumEdit, LeOValorDoTexto)
{
    EXPECT_DOUBLE_EQ(LerValorNumEdit(QString::fromUtf8(GetParam().texto), QStringLiteral("edtValor"), BR),
                     GetParam().valor);
}

// Worked cases: "-1.234,5" gives -1234.5 because the "." group marks are skipped; "12-3" gives 123
// because a minus that is not leading is dropped; "1,2,3" gives 1.23 because only the first comma
// counts as the decimal mark; "abc7" gives 7 because letters are ignored. The name lambda builds
// each test name from the case index and its text.
INSTANTIATE_TEST_SUITE_P(Casos, LeituraNumEdit,
                         testing::Values(CasoLeitura{"-1.234,5", -1234.5}, CasoLeitura{"12-3", 123},
                                         CasoLeitura{"", 0}, CasoLeitura{"edtValor", 0},
                                         CasoLeitura{"1,2,3", 1.23}, CasoLeitura{"-0", 0},
                                         CasoLeitura{"abc7", 7}, CasoLeitura{"-0,5", -0.5}),
    [](const ::testing::TestParamInfo<CasoLeitura> &i) { return teste::nomeCaso(i.index, i.param.texto); });

// With the grouping flag on, 999 stays "999" and 1000 becomes "1.000". A negative value keeps its
// sign ahead of the groups. Decimals are always padded, so 0 with 2 decimals gives "0,00".
// TextoValorNumEdit is checked once, giving the ungrouped form.
TEST(EscritaNumEdit, NotacaoFixaComDecimais)
{
    struct Caso {
        double valor;
        int decimais;
        bool separador;
        const char *esperado;
    };
    const Caso casos[] = {
        {1234.5, 2, false, "1234,50"},       {5, 0, false, "5"},
        {1234567.5, 2, true, "1.234.567,50"}, {1234567.5, 2, false, "1234567,50"},
        {-1234.5, 1, true, "-1.234,5"},       {999, 0, true, "999"},
        {1000, 0, true, "1.000"},             {0, 2, true, "0,00"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TextoExibicaoNumEdit(c.valor, c.decimais, c.separador, BR), QString::fromUtf8(c.esperado))
            << c.valor << " decimais " << c.decimais;
    EXPECT_EQ(TextoValorNumEdit(1234.5, 2, BR), QStringLiteral("1234,50"));
}

// Both limits are inclusive, so 1 and 10 pass for the range 1..10 while 0.5 and 11 fail. A range
// of 0..0 turns the check off, so even ±1e9 pass.
TEST(FaixaNumEdit, AmbosZeroNaoLimita)
{
    EXPECT_TRUE(ForaDaFaixaNumEdit(11, 1, 10));
    EXPECT_FALSE(ForaDaFaixaNumEdit(10, 1, 10));
    EXPECT_FALSE(ForaDaFaixaNumEdit(1, 1, 10));
    EXPECT_TRUE(ForaDaFaixaNumEdit(0.5, 1, 10));
    EXPECT_FALSE(ForaDaFaixaNumEdit(1e9, 0, 0));
    EXPECT_FALSE(ForaDaFaixaNumEdit(-1e9, 0, 0));
}

// One typed character: text, caret and selection before, the character,
// the decimals; text and caret after, and whether it beeped.
struct CasoTecla {
    const char *nome;
    const char *texto;
    int cursor;
    int inicioSelecao;
    int tamanhoSelecao;
    QChar tecla;
    int decimais;
    const char *textoDepois;
    int cursorDepois;
    bool bipe;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoTecla &c, std::ostream *os) { *os << c.nome; }

class FiltroNumEdit : public testing::TestWithParam<CasoTecla> {};

// The filter returns an adjusted state and the character to insert, which may be none, as the beep
// cases show. AplicarCaracterNumEdit then applies that character, so each case checks both steps
// together.
TEST_P(FiltroNumEdit, AplicaOsQuatroPassos)
{
    const CasoTecla &c = GetParam();
    EstadoNumEdit e;
    e.texto = QString::fromUtf8(c.texto);
    e.cursor = c.cursor;
    // With no selection, the selection start is moved to the caret whatever the case holds. This
    // is why most cases can pass 0 there.
    e.inicioSelecao = c.tamanhoSelecao ? c.inicioSelecao : c.cursor;
    e.tamanhoSelecao = c.tamanhoSelecao;
    const ResultadoTeclaNumEdit r = FiltrarTeclaNumEdit(e, c.tecla, c.decimais, QStringLiteral("edt"), BR);
    const EstadoNumEdit depois = AplicarCaracterNumEdit(r.estado, r.caracter);
    EXPECT_EQ(depois.texto, QString::fromUtf8(c.textoDepois));
    EXPECT_EQ(depois.cursor, c.cursorDepois);
    EXPECT_EQ(r.bipe, c.bipe);
}

// Named keys, to keep the table below readable.
const QChar Virgula(QLatin1Char(',')), Ponto(QLatin1Char('.')), Menos(QLatin1Char('-'));

// Traced cases: "12345" with the caret at 2, a comma and 2 decimals keeps only two digits after
// the caret, giving "12,34" with the caret at 3. In "12,34" with the caret at 4, a '9' overwrites
// the '4'. Digits outside ASCII beep. 0x08 (backspace) and 0x03 (Ctrl+C) are let through even when
// the decimals are full.
INSTANTIATE_TEST_SUITE_P(
    Casos, FiltroNumEdit,
    testing::Values(
        CasoTecla{"virgula_sem_decimais_bipa", "5", 1, 0, 0, Virgula, 0, "5", 1, true},
        CasoTecla{"digito_com_decimais_cheias_no_fim_bipa", "12,34", 5, 0, 0, QLatin1Char('5'), 2, "12,34", 5, true},
        CasoTecla{"digito_entre_decimais_substitui", "12,34", 4, 0, 0, QLatin1Char('9'), 2, "12,39", 5, false},
        CasoTecla{"virgula_corta_para_as_decimais", "12345", 2, 0, 0, Virgula, 2, "12,34", 3, false},
        CasoTecla{"ponto_vira_separador_decimal", "12345", 2, 0, 0, Ponto, 2, "12,34", 3, false},
        CasoTecla{"separador_existente_move_o_cursor", "12,34", 0, 0, 0, Virgula, 2, "12,34", 3, false},
        CasoTecla{"menos_torna_negativo", "150", 1, 0, 0, Menos, 0, "-150", 2, false},
        CasoTecla{"menos_torna_positivo", "-150", 2, 0, 0, Menos, 0, "150", 1, false},
        CasoTecla{"menos_no_zero_nada_muda", "0,00", 4, 0, 0, Menos, 2, "0,00", 4, false},
        CasoTecla{"menos_com_tudo_selecionado_substitui", "150", 3, 0, 3, Menos, 0, "-", 1, false},
        CasoTecla{"digito_antes_do_sinal_bipa", "-150", 0, 0, 0, QLatin1Char('1'), 0, "-150", 0, true},
        CasoTecla{"digito_no_negativo_apos_o_sinal", "-150", 1, 0, 0, QLatin1Char('2'), 0, "-2150", 2, false},
        CasoTecla{"letra_bipa", "12", 2, 0, 0, QLatin1Char('a'), 2, "12", 2, true},
        CasoTecla{"digito_arabe_bipa", "12", 2, 0, 0, QChar(0x0665), 2, "12", 2, true},
        CasoTecla{"digito_largo_bipa", "12", 2, 0, 0, QChar(0xFF15), 2, "12", 2, true},
        CasoTecla{"digito_devanagari_bipa", "12", 2, 0, 0, QChar(0x096B), 2, "12", 2, true},
        CasoTecla{"backspace_com_decimais_cheias_apaga", "12,34", 5, 0, 0, QChar(0x08), 2, "12,3", 4, false},
        CasoTecla{"ctrl_c_com_decimais_cheias_nao_muda", "12,34", 5, 0, 0, QChar(0x03), 2, "12,34", 5, false},
        CasoTecla{"digito_com_selecao_substitui", "12,34", 3, 3, 2, QLatin1Char('7'), 2, "12,7", 4, false},
        CasoTecla{"virgula_perto_do_fim_nao_corta", "123", 2, 0, 0, Virgula, 2, "12,3", 3, false},
        // The cut drops a selection that reached past it; the separator goes in at the caret.
        CasoTecla{"virgula_corta_e_desfaz_a_selecao", "12345", 2, 2, 3, Virgula, 1, "12,3", 3, false}),
    [](const testing::TestParamInfo<CasoTecla> &i) { return std::string(i.param.nome); });

} // namespace
