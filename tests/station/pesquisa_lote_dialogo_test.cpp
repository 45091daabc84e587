// The lot picker's Qt window offscreen: real key and mouse events on a
// picker over the day's lots.
#include "lotes_apoio.h"

#include "ui/pesquisa_lote_dialogo.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Each case picks a row and one action. When `tecla` is Qt::Key_unknown, a double click on column
// 1 of `linha` replaces the key press. `fechada` is always checked against the window's
// visibility, `aceita` is checked against the result only when the window closed, and an accepted
// case also checks the chosen lot.
struct CasoJanela {
    const char *nome;
    int linha;          // row made current before the action
    Qt::Key tecla;      // Qt::Key_unknown: a double click on `linha`
    bool aceita;
    bool fechada;
};

class JanelaPesquisaTeste : public EstacaoTeste, public ::testing::WithParamInterface<CasoJanela> {
protected:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static.
        // The application is created once per process and reused by every later test.
        static int argc = 1;
        static char nome[] = "pesquisa_lote_dialogo_test";
        static char *argv[] = {nome, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        EstacaoTeste::SetUp();
    }
};

TEST_P(JanelaPesquisaTeste, TeclasEDuploClique)
{
    const CasoJanela &c = GetParam();
    // Three lots are created on the day, so the grid below must show exactly three rows.
    criarTresLotes(1);
    TF_PontoControlePesquisaLote picker(conexao());
    picker.AbrirPesquisa(QStringLiteral("1"), dataLotes());
    TJanelaPesquisaLote janela(picker);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Pesquisa Lote"));
    EXPECT_EQ(janela.B_Ok->text(), QStringLiteral("<F12> &Ok"));
    EXPECT_EQ(janela.B_Sair->text(), QStringLiteral("<F11> &Cancela"));
    ASSERT_EQ(janela.gridLotes->rowCount(), 3);
    EXPECT_EQ(janela.gridLotes->horizontalHeaderItem(8)->text(), QStringLiteral("Procedência"));

    // The current row is set before the action so that Return, F12 and the double click act on
    // that lot.
    janela.gridLotes->setCurrentCell(c.linha, 0);
    if (c.tecla == Qt::Key_unknown) {
        const QRect r = janela.gridLotes->visualItemRect(janela.gridLotes->item(c.linha, 1));
        // A double click as the window system delivers it: a click, then the double click.
        QTest::mouseClick(janela.gridLotes->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(janela.gridLotes->viewport(), Qt::LeftButton, {}, r.center());
    } else {
        QTest::keyClick(janela.gridLotes, c.tecla);
    }
    // In the "outraTecla" case a plain letter leaves the window open, so the result is not
    // checked.
    EXPECT_EQ(!janela.isVisible(), c.fechada);
    if (c.fechada)
        EXPECT_EQ(janela.result() == QDialog::Accepted, c.aceita);
    // The picker's query is left on the chosen lot. Rows run in sequence order, so row 2 gives
    // SEQUENCIA_LOTE 3.
    if (c.aceita)
        EXPECT_EQ(picker.Q_PesquisaLote.campo(QStringLiteral("SEQUENCIA_LOTE")).comoInteiro(), c.linha + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Picker, JanelaPesquisaTeste,
    ::testing::Values(CasoJanela{"enter", 2, Qt::Key_Return, true, true},
                      CasoJanela{"escape", 1, Qt::Key_Escape, false, true},
                      CasoJanela{"f12", 1, Qt::Key_F12, true, true},
                      CasoJanela{"f11", 0, Qt::Key_F11, false, true},
                      CasoJanela{"outraTecla", 0, Qt::Key_A, false, false},
                      CasoJanela{"duploClique", 1, Qt::Key_unknown, true, true}),
    [](const auto &i) { return std::string(i.param.nome); });

// No lots are created here, so the grid is empty and Ok starts disabled.
TEST_F(JanelaPesquisaTeste, SemLotesOEnterNaoFechaEOEscapeCancela)
{
    TF_PontoControlePesquisaLote picker(conexao());
    picker.AbrirPesquisa(QStringLiteral("1"), dataLotes());
    TJanelaPesquisaLote janela(picker);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    EXPECT_FALSE(janela.B_Ok->isEnabled());
    // With no row to accept, Return is ignored and the window stays open, while Escape still
    // closes it as Rejected.
    QTest::keyClick(janela.gridLotes, Qt::Key_Return);
    EXPECT_TRUE(janela.isVisible());
    QTest::keyClick(janela.gridLotes, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), QDialog::Rejected);
}

} // namespace
