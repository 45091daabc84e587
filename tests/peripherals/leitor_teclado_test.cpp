// The keyboard-wedge capture and the manual code entry.
#include "leitor_teclado.h"

#include <QList>
#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One key as the form's key-press handler sees it, and what must happen.
struct Tecla {
    QChar tecla;
    qint64 instante;
    bool engolida;
    std::optional<QString> codigo;
};

struct CasoWedge {
    const char *nome;
    QList<Tecla> teclas;
    QString bufferFinal;
};

void PrintTo(const CasoWedge &c, std::ostream *os) { *os << c.nome; }

const QChar Enter(13);
const QChar Nula(0);

class CapturaWedge : public ::testing::TestWithParam<CasoWedge> {};

TEST_P(CapturaWedge, Sequencia)
{
    CapturaLeitorTeclado captura;
    int i = 0;
    for (const Tecla &t : GetParam().teclas) {
        const ResultadoTeclaLeitor r = captura.processarTecla(t.tecla, t.instante);
        EXPECT_EQ(r.engolida, t.engolida) << "key #" << i;
        EXPECT_EQ(r.codigo, t.codigo) << "key #" << i;
        ++i;
    }
    EXPECT_EQ(captura.buffer(), GetParam().bufferFinal);
}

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
        CasoWedge{"X_enter_codigo_vazio", {{QLatin1Char('X'), 0, true, {}}, {Enter, 1, true, QString()}}, QString()},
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
        // A capture whose keys stopped coming: the next key is an ordinary key.
        CasoWedge{"captura_parada_e_abandonada",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('5'), 6000, false, {}},
                   {Enter, 6001, false, {}}},
                  QString()},
        CasoWedge{"captura_parada_nova_captura_com_x",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('1'), 10, true, {}},
                   {QLatin1Char('X'), 9000, true, {}},
                   {QLatin1Char('4'), 9001, true, {}},
                   {Enter, 9002, true, QStringLiteral("4")}},
                  QString()},
        CasoWedge{"dentro_do_limite_continua",
                  {{QLatin1Char('x'), 0, true, {}},
                   {QLatin1Char('8'), 5000, true, {}},
                   {Enter, 10000, true, QStringLiteral("8")}},
                  QString()}),
    [](const ::testing::TestParamInfo<CasoWedge> &i) { return std::string(i.param.nome); });

TEST(CapturaWedge, LimparEsvaziaABuffer)
{
    CapturaLeitorTeclado captura;
    captura.processarTecla(QLatin1Char('X'), 0);
    EXPECT_TRUE(captura.capturando());
    captura.limpar();
    EXPECT_FALSE(captura.capturando());
    EXPECT_FALSE(captura.processarTecla(Enter, 1).engolida);
}

struct CasoManual {
    QString resposta;
    std::optional<QString> codigo;
};

class EntradaManual : public ::testing::TestWithParam<CasoManual> {};

TEST_P(EntradaManual, Resposta)
{
    EXPECT_EQ(CodigoEntradaManual(GetParam().resposta), GetParam().codigo);
}

INSTANTIATE_TEST_SUITE_P(Casos, EntradaManual,
                         ::testing::Values(CasoManual{QStringLiteral(" ab12 "), QStringLiteral(" AB12 ")},
                                           CasoManual{QStringLiteral("a b"), QStringLiteral("A B")},
                                           CasoManual{QStringLiteral("ção1"), QStringLiteral("ÇÃO1")},
                                           CasoManual{QStringLiteral("   "), std::nullopt},
                                           CasoManual{QString(), std::nullopt}),
    [](const ::testing::TestParamInfo<CasoManual> &i) { return teste::nomeCaso(i.index, i.param.resposta); });

TEST(EntradaManual, TeclaCtrlShiftB)
{
    EXPECT_TRUE(TeclaEntradaManual(66, true, true));
    EXPECT_TRUE(TeclaEntradaManual(98, true, true));
    EXPECT_FALSE(TeclaEntradaManual(66, false, true));
    EXPECT_FALSE(TeclaEntradaManual(66, true, false));
    EXPECT_FALSE(TeclaEntradaManual(68, true, true));
    EXPECT_EQ(TituloEntradaManual(), QStringLiteral("Código de Barras - MANUAL"));
    EXPECT_EQ(PromptEntradaManual(), QStringLiteral("Código de Barras:"));
}

} // namespace
