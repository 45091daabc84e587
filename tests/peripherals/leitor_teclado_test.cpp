// The keyboard-wedge capture and the manual code entry.
#include "leitor_teclado.h"

#include <QList>
#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One key as the form's key-press handler sees it, and what must happen.
struct Tecla {
    // The key as the handler gets it; Enter is char 13 and a null key is char 0.
    QChar tecla;
    // Time of the key in milliseconds; only the gaps between keys count.
    qint64 instante;
    // Whether the capture keeps the key, so it never reaches the field.
    bool engolida;
    // The finished code when this key ends a capture, else empty.
    std::optional<QString> codigo;
    QString devolvidas = {}; // keys handed back to the field before this one
};

// Keys fed in order to one capture object, then the text it must still hold after the last key.
struct CasoWedge {
    const char *nome;
    QList<Tecla> teclas;
    QString bufferFinal;
};

void PrintTo(const CasoWedge &c, std::ostream *os) { *os << c.nome; }

const QChar Enter(13);
// The rows show a null key ends a capture just as Enter does.
const QChar Nula(0);

class CapturaWedge : public ::testing::TestWithParam<CasoWedge> {};

TEST_P(CapturaWedge, Sequencia)
{
    CapturaLeitorTeclado captura;
    // Key index for the failure messages, so a bad row points at the exact key.
    int i = 0;
    for (const Tecla &t : GetParam().teclas) {
        const ResultadoTeclaLeitor r = captura.processarTecla(t.tecla, t.instante);
        EXPECT_EQ(r.engolida, t.engolida) << "key #" << i;
        EXPECT_EQ(r.codigo, t.codigo) << "key #" << i;
        EXPECT_EQ(r.devolvidas, t.devolvidas) << "key #" << i;
        ++i;
    }
    EXPECT_EQ(captura.buffer(), GetParam().bufferFinal);
}

// A gap equal to this bound keeps a capture alive; one millisecond more ends it.
constexpr qint64 Limite = CapturaLeitorTeclado::IntervaloMaximoLeituraMs;

// Rules the rows fix: an x or X starts a capture and is not part of the code. Inside a capture
// every key is kept, an x included. ASCII letters become upper case and other characters such as
// U+00E9 stay as they are. Enter or a null key ends the capture with the text after the start key.
// Keys with no capture running pass through.
INSTANTIATE_TEST_SUITE_P(
    Casos, CapturaWedge,
    ::testing::Values(
        CasoWedge{"X123_enter",
                  {{QLatin1Char('X'), 0, true, {}},
                   {QLatin1Char('1'), 1, true, {}},
                   {QLatin1Char('2'), 2, true, {}},
                   {QLatin1Char('3'), 3, true, {}},
                   {Enter, 4, true, QStringLiteral("123")}},
                  QString()},
        CasoWedge{"xab12_enter_maiusculas",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('a'), 1, true, {}},
                   {QLatin1Char('b'), 2, true, {}},
                   {QLatin1Char('1'), 3, true, {}},
                   {QLatin1Char('2'), 4, true, {}},
                   {Enter, 5, true, QStringLiteral("AB12")}},
                  QString()},
        // A doubled digit arrives as two keys in the same millisecond.
        CasoWedge{"digitos_dobrados_no_mesmo_instante",
                  {{QLatin1Char('X'), 7, true, {}},
                   {QLatin1Char('5'), 7, true, {}},
                   {QLatin1Char('5'), 7, true, {}},
                   {QLatin1Char('0'), 7, true, {}},
                   {QLatin1Char('0'), 7, true, {}},
                   {Enter, 7, true, QStringLiteral("5500")}},
                  QString()},
        // The slowest reader setting in use: a key every 30 ms.
        CasoWedge{"leitor_lento_30ms",
                  {{QLatin1Char('X'), 0, true, {}},
                   {QLatin1Char('0'), 30, true, {}},
                   {QLatin1Char('1'), 60, true, {}},
                   {Enter, 90, true, QStringLiteral("01")}},
                  QString()},
        CasoWedge{"no_limite_continua",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('8'), Limite, true, {}},
                   {Enter, 2 * Limite, true, QStringLiteral("8")}},
                  QString()},
        // "X" and Enter: no reader sends an empty code; the X was typed.
        CasoWedge{"X_enter_eh_digitacao",
                  {{QLatin1Char('X'), 0, true, {}}, {Enter, 1, false, {}, QStringLiteral("X")}},
                  QString()},
        CasoWedge{"tecla_nula_encerra_como_enter",
                  {{QLatin1Char('X'), 0, true, {}}, {QLatin1Char('9'), 1, true, {}}, {Nula, 2, true, QStringLiteral("9")}},
                  QString()},
        CasoWedge{"x_dentro_da_captura_e_parte_do_codigo",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('x'), 1, true, {}},
                   {QLatin1Char('X'), 2, true, {}},
                   {Enter, 3, true, QStringLiteral("XX")}},
                  QString()},
        CasoWedge{"so_letras_ascii_viram_maiusculas",
                  {{QLatin1Char('x'), 0, true, {}}, {QChar(0xE9), 1, true, {}}, {QLatin1Char('z'), 2, true, {}},
                   {Enter, 3, true, QString(QChar(0xE9)) + QLatin1Char('Z')}},
                  QString()},
        CasoWedge{"teclas_fora_da_captura_seguem",
                  {{QLatin1Char('1'), 0, false, {}}, {Enter, 1, false, {}}, {Nula, 2, false, {}}},
                  QString()},
        CasoWedge{"captura_em_andamento", {{QLatin1Char('X'), 0, true, {}}, {QLatin1Char('7'), 1, true, {}}},
                  QStringLiteral("X7")},
        // "SB-EX" typed by the operator, then Enter: the X is handed back to
        // the field before the Enter, which goes on.
        CasoWedge{"SB_EX_digitado",
                  {{QLatin1Char('S'), 0, false, {}},
                   {QLatin1Char('B'), 150, false, {}},
                   {QLatin1Char('-'), 300, false, {}},
                   {QLatin1Char('E'), 450, false, {}},
                   {QLatin1Char('X'), 600, true, {}},
                   {Enter, 750, false, {}, QStringLiteral("X")}},
                  QString()},
        // A capture whose keys stopped coming: its keys go back to the field
        // and the late key is an ordinary key.
        CasoWedge{"captura_parada_e_devolvida",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('5'), Limite + 1, false, {}, QStringLiteral("x")},
                   {Enter, Limite + 2, false, {}}},
                  QString()},
        CasoWedge{"captura_parada_nova_captura_com_x",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('1'), 10, true, {}},
                   {QLatin1Char('X'), 9000, true, {}, QStringLiteral("x1")},
                   {QLatin1Char('4'), 9001, true, {}},
                   {Enter, 9002, true, QStringLiteral("4")}},
                  QString()}),
    [](const ::testing::TestParamInfo<CasoWedge> &i) { return std::string(i.param.nome); });

// The last key is at 5. Waiting exactly the bound is not yet stopped, one more millisecond is.
// abandonar returns the start key too ("x7") and ends the capture, so a second call gives nothing.
// With no capture running, parada is false at any time.
TEST(CapturaWedge, AbandonarDevolveAsTeclas)
{
    CapturaLeitorTeclado captura;
    captura.processarTecla(QLatin1Char('x'), 0);
    captura.processarTecla(QLatin1Char('7'), 5);
    EXPECT_FALSE(captura.parada(5 + CapturaLeitorTeclado::IntervaloMaximoLeituraMs));
    EXPECT_TRUE(captura.parada(6 + CapturaLeitorTeclado::IntervaloMaximoLeituraMs));
    EXPECT_EQ(captura.abandonar(), QStringLiteral("x7"));
    EXPECT_FALSE(captura.capturando());
    EXPECT_TRUE(captura.abandonar().isEmpty());
    EXPECT_FALSE(captura.parada(1000000));
}

// limpar ends the capture without handing keys back, so the next Enter goes through.
TEST(CapturaWedge, LimparEsvaziaABuffer)
{
    CapturaLeitorTeclado captura;
    captura.processarTecla(QLatin1Char('X'), 0);
    EXPECT_TRUE(captura.capturando());
    captura.limpar();
    EXPECT_FALSE(captura.capturando());
    EXPECT_FALSE(captura.processarTecla(Enter, 1).engolida);
}

// A typed answer in the manual-entry dialog and the code it must give, or none.
struct CasoManual {
    QString resposta;
    std::optional<QString> codigo;
};

class EntradaManual : public ::testing::TestWithParam<CasoManual> {};

TEST_P(EntradaManual, Resposta)
{
    EXPECT_EQ(CodigoEntradaManual(GetParam().resposta), GetParam().codigo);
}

// Unlike the wedge, every letter becomes upper case, accented ones too ("ção1" gives "ÇÃO1").
// Spaces inside and around are kept, while a blank or null answer gives no code.
INSTANTIATE_TEST_SUITE_P(Casos, EntradaManual,
                         ::testing::Values(CasoManual{QStringLiteral(" ab12 "), QStringLiteral(" AB12 ")},
                                           CasoManual{QStringLiteral("a b"), QStringLiteral("A B")},
                                           CasoManual{QStringLiteral("ção1"), QStringLiteral("ÇÃO1")},
                                           CasoManual{QStringLiteral("   "), std::nullopt},
                                           CasoManual{QString(), std::nullopt}),
    [](const ::testing::TestParamInfo<CasoManual> &i) { return teste::nomeCaso(i.index, i.param.resposta); });

TEST(EntradaManual, TeclaCtrlShiftB)
{
    // 66 and 98 are the ASCII codes of 'B' and 'b'; both flags must be true. 68 ('D') is refused.
    EXPECT_TRUE(TeclaEntradaManual(66, true, true));
    EXPECT_TRUE(TeclaEntradaManual(98, true, true));
    EXPECT_FALSE(TeclaEntradaManual(66, false, true));
    EXPECT_FALSE(TeclaEntradaManual(66, true, false));
    EXPECT_FALSE(TeclaEntradaManual(68, true, true));
    EXPECT_EQ(TituloEntradaManual(), QStringLiteral("Código de Barras - MANUAL"));
    EXPECT_EQ(PromptEntradaManual(), QStringLiteral("Código de Barras:"));
}

} // namespace
