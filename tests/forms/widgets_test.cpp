// The base windows, the warning dialog and the numeric edit as widgets,
// driven with real key and focus events on the offscreen platform.
#include "forms/aviso.h"
#include "forms/base_forms.h"
#include "forms/bipe.h"
#include "forms/num_edit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Creates one QApplication on the first call and never deletes it, so every test shares it. argc
// and argv are static because QApplication keeps referring to them for as long as it lives.
QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "forms_widgets_test";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Each test swaps the beep for a counter. TearDown clears it again, because the lambda captures
// this fixture, which is gone once the test ends.
class Widgets : public testing::Test {
protected:
    void SetUp() override
    {
        aplicacao();
        bipes = 0;
        DefinirBipe([this] { ++bipes; });
    }
    void TearDown() override { DefinirBipe({}); }
    int bipes = 0;
};

// Return in a plain line edit on the base window must move the focus to the next field without
// typing anything into the first one.
TEST_F(Widgets, EnterNumEditDeJanelaBaseMoveOFoco)
{
    TCF_Single_Form7 janela;
    auto *a = new QLineEdit(janela.AreaCliente);
    auto *b = new QLineEdit(janela.AreaCliente);
    a->setGeometry(10, 10, 100, 24);
    b->setGeometry(10, 40, 100, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_TRUE(a->text().isEmpty());
}

// A form that counts the key presses its handler sees; F3 moves the focus
// to the client area, as a dialog opened by a key leaves it elsewhere.
class JanelaContaTeclas : public TCF_Single_Form7 {
public:
    // Every key the form's handler received, in order, so a test can tell whether a key arrived
    // twice or not at all.
    QList<int> teclas;
    bool FormKeyDown(QKeyEvent *e) override
    {
        teclas << e->key();
        if (e->key() == Qt::Key_F3)
            AreaCliente->setFocus();
        return false;
    }
};

// Two presses of one key in the same millisecond (a keyboard-wedge reader
// typing a doubled digit) are two keys: both reach the form and the field.
TEST_F(Widgets, TeclaRepetidaNoMesmoInstanteChegaDuasVezes)
{
    JanelaContaTeclas janela;
    auto *campo = new QLineEdit(janela.AreaCliente);
    campo->setGeometry(10, 10, 200, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);
    campo->setFocus();
    for (int i = 0; i < 2; ++i) {
        // Both press and release pairs carry the same timestamp, the case a filter on duplicate
        // events could wrongly drop as one key.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, 14, 0x35, 0, QStringLiteral("5"));
        press.setTimestamp(123456);
        QApplication::sendEvent(campo, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, 14, 0x35, 0, QStringLiteral("5"));
        release.setTimestamp(123456);
        QApplication::sendEvent(campo, &release);
    }
    EXPECT_EQ(janela.teclas, (QList<int>{Qt::Key_5, Qt::Key_5}));
    EXPECT_EQ(campo->text(), QStringLiteral("55"));
}

// A key the field ignores travels on to its parents; when the form's
// handler moved the focus to one of them, the form still sees the key once.
TEST_F(Widgets, TeclaPropagadaAposMudarOFocoEhTratadaUmaVez)
{
    JanelaContaTeclas janela;
    janela.AreaCliente->setFocusPolicy(Qt::StrongFocus);
    auto *campo = new QLineEdit(janela.AreaCliente);
    campo->setGeometry(10, 10, 200, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);
    campo->setFocus();
    // The same F3 press is run with two different timestamps. The focus is put back on the field
    // each time, because the handler moved it to AreaCliente on the previous pass.
    for (const quint64 instante : {quint64(0), quint64(777)}) {
        janela.teclas.clear();
        campo->setFocus();
        // F3 is a key the line edit ignores, so it travels on to its parents, reaching AreaCliente
        // only after the handler has given it the focus.
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, 69, 0xffc0, 0);
        f3.setTimestamp(instante);
        QApplication::sendEvent(campo, &f3);
        EXPECT_EQ(janela.teclas, QList<int>{Qt::Key_F3}) << "instante " << instante;
        EXPECT_TRUE(janela.AreaCliente->hasFocus());
    }
}

// Starting at row 1, column 0: Return goes to column 1, then 2, then wraps back to column 0 of the
// same row. The grid keeps the focus throughout.
TEST_F(Widgets, EnterNaGradeAvancaAColunaEVoltaAPrimeira)
{
    TCF_Single_Form7 janela;
    QStandardItemModel modelo(2, 3);
    auto *grade = new QTableView(janela.AreaCliente);
    grade->setModel(&modelo);
    grade->setGeometry(0, 0, 300, 200);
    janela.show();
    QApplication::setActiveWindow(&janela);
    grade->setFocus();
    grade->setCurrentIndex(modelo.index(1, 0));
    const int esperadas[] = {1, 2, 0};
    for (int coluna : esperadas) {
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(grade->currentIndex().column(), coluna);
        EXPECT_EQ(grade->currentIndex().row(), 1);
        EXPECT_TRUE(grade->hasFocus());
    }
}

TEST_F(Widgets, JanelaSimplesTemSairEMenuComItensDeBuscaOcultos)
{
    TCF_Single_Form7 janela;
    EXPECT_EQ(janela.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(janela.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_FALSE(janela.Localizar->isVisible());
    EXPECT_FALSE(janela.LimparFiltro->isVisible());
    EXPECT_TRUE(janela.Sair1->isVisible());
    EXPECT_EQ(janela.Sair1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    janela.show();
    ASSERT_TRUE(janela.isVisible());
    // After the call the window must no longer be visible, which is the check that Sair1Click's
    // route closed it.
    janela.Sair1Click(); // clicks B_Sair, which closes the window
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(Widgets, MostrarAvisoMostraOTextoAparadoEBipaSemArquivoDeSom)
{
    // Points the error sound at a file that does not exist, so the test expects the beep fallback:
    // bipes must reach 1.
    qputenv("RASTRO_SOM_ERRO", "/nao/existe/Erro.wav");
    QString textoMostrado;
    int tamanho = 0;
    // Both flags start at the value that fails, so a dialog the timer never found makes the test
    // fail instead of passing.
    bool okVisivel = false, simVisivel = true;
    // MostrarAviso does not return until the dialog is answered. This timer therefore finds the
    // visible TF_Aviso every 10 ms, reads its label, font and buttons, and clicks OK, which lets
    // the call return.
    QTimer procura;
    QObject::connect(&procura, &QTimer::timeout, [&] {
        TF_Aviso *aviso = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TF_Aviso *>(w); a && a->isVisible())
                aviso = a;
        if (!aviso)
            return;
        procura.stop();
        textoMostrado = aviso->lblAviso->text();
        tamanho = aviso->lblAviso->font().pointSize();
        okVisivel = aviso->btnOk->isVisible();
        simVisivel = aviso->btnSim->isVisible();
        aviso->btnOk->click();
    });
    procura.start(10);
    MostrarAviso(QStringLiteral("  Atenção  "), 15, true);
    EXPECT_EQ(textoMostrado, QStringLiteral("Atenção"));
    EXPECT_EQ(tamanho, 15);
    EXPECT_TRUE(okVisivel);
    EXPECT_FALSE(simVisivel);
    EXPECT_EQ(bipes, 1);
    qunsetenv("RASTRO_SOM_ERRO");
}

// Each button stores its own answer in resposta: OK gives 1, Sim gives 6 and Não gives 7.
TEST_F(Widgets, AvisoRespondeUmSeisESete)
{
    struct Caso {
        void (TF_Aviso::*clique)();
        int resposta;
    };
    for (const Caso c : {Caso{&TF_Aviso::btnOkClick, 1}, Caso{&TF_Aviso::btnSimClick, 6},
                         Caso{&TF_Aviso::btnNaoClick, 7}}) {
        TF_Aviso aviso;
        (aviso.*c.clique)();
        EXPECT_EQ(aviso.resposta, c.resposta);
    }
}

// Without focus the field shows the grouped text. Once it gets the focus it switches to the plain
// text and selects all of it.
TEST_F(Widgets, NumEditComFocoEditaSemFocoExibeComSeparadores)
{
    TCF_Single_Form7 janela;
    auto *edt = new TNumEdit(janela.AreaCliente);
    edt->setObjectName(QStringLiteral("edtValor"));
    edt->setSeparadores({QLatin1Char(','), QLatin1Char('.')});
    auto *outro = new QLineEdit(janela.AreaCliente);
    edt->setGeometry(0, 0, 200, 24);
    outro->setGeometry(0, 30, 200, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);
    edt->setValue(1234567.5);
    outro->setFocus();
    EXPECT_EQ(edt->textoExibido(), QStringLiteral("1.234.567,50"));
    edt->setFocus();
    EXPECT_EQ(edt->text(), QStringLiteral("1234567,50"));
    EXPECT_EQ(edt->selectedText(), QStringLiteral("1234567,50"));
}

// The 'a', and then the comma with 0 decimals, are the two keys that beep. The minus pressed with
// the caret at 1 makes the value negative and moves the caret to 2.
TEST_F(Widgets, NumEditDigitacaoPassaPeloFiltro)
{
    TCF_Single_Form7 janela;
    auto *edt = new TNumEdit(janela.AreaCliente);
    edt->setSeparadores({QLatin1Char(','), QLatin1Char('.')});
    edt->setDecimals(0);
    edt->setGeometry(0, 0, 200, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);
    edt->setFocus();
    QTest::keyClicks(edt, QStringLiteral("1a5"));
    EXPECT_EQ(edt->text(), QStringLiteral("15"));
    QTest::keyClick(edt, Qt::Key_Comma);
    EXPECT_EQ(edt->text(), QStringLiteral("15"));
    EXPECT_EQ(bipes, 2);
    edt->setCursorPosition(1);
    QTest::keyClick(edt, Qt::Key_Minus);
    EXPECT_EQ(edt->text(), QStringLiteral("-15"));
    EXPECT_EQ(edt->cursorPosition(), 2);
    EXPECT_DOUBLE_EQ(edt->Value(), -15);
}

// Losing the focus with a value outside 1..10 calls OnOutOfRange once and takes the focus back.
// QTRY_VERIFY waits because the focus does not come back at once.
TEST_F(Widgets, NumEditForaDaFaixaSeguraOFoco)
{
    TCF_Single_Form7 janela;
    auto *edt = new TNumEdit(janela.AreaCliente);
    edt->setSeparadores({QLatin1Char(','), QLatin1Char('.')});
    edt->setDecimals(0);
    edt->setMinValue(1);
    edt->setMaxValue(10);
    int foraDaFaixa = 0;
    edt->OnOutOfRange = [&](TNumEdit *sender) {
        EXPECT_EQ(sender, edt);
        ++foraDaFaixa;
    };
    auto *outro = new QLineEdit(janela.AreaCliente);
    edt->setGeometry(0, 0, 200, 24);
    outro->setGeometry(0, 30, 200, 24);
    janela.show();
    QApplication::setActiveWindow(&janela);

    edt->setFocus();
    edt->setValue(11);
    outro->setFocus();
    QTRY_VERIFY(edt->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);

    edt->setValue(10);
    outro->setFocus();
    // Gives a deferred refocus time to happen. With the value in range, the focus must stay on the
    // other field.
    QTest::qWait(20);
    EXPECT_TRUE(outro->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);

    // With no handler set, the out-of-range exit beeps instead. The handler path above did not
    // beep, so the count is 1.
    edt->OnOutOfRange = nullptr;
    edt->setFocus();
    edt->setValue(0);
    outro->setFocus();
    QTRY_VERIFY(edt->hasFocus());
    EXPECT_EQ(bipes, 1);
}

} // namespace
