// The printer chooser, the graphics sender's port dialog and the graphics
// sender as real dialogs, offscreen, driven through their buttons; modal
// boxes are answered by a timer that finds the active modal widget.
#include "ui/dialogos_qt.h"
#include "ui/impressao_grf_dialogo.h"
#include "ui/impressora_dialogo.h"

#include "db/consulta.h"
#include "frame/rotinas.h"
#include "support/banco_teste.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// The application is built once per process on the heap and never deleted; argc and argv are
// static because QApplication keeps references to them for its whole life.
QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "ui_impressao_dialogos_test";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Once a modal widget of type T is active, runs `acao` on it (polling from
// the event loop; gives up after ten seconds).
template <class T>
void quandoModal(std::function<void(T *)> acao)
{
    // The timer has no parent and deletes itself with deleteLater once it has acted or given up.
    // It must be armed before the call that opens the dialog, because that call blocks in the
    // dialog's own event loop, and the timer fires from inside that loop.
    auto *timer = new QTimer;
    // The counter is shared so that every copy of the lambda sees the same count; 1000 ticks of 10
    // ms each give the ten-second limit.
    auto tentativas = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, acao, tentativas] {
        // qobject_cast yields null while no modal widget is up or while one of another type is
        // active, so polling goes on until a widget of type T is the active modal one.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped before `acao` runs, so a modal loop that `acao` starts cannot
            // make it fire again on the same widget.
            timer->stop();
            timer->deleteLater();
            acao(w);
        } else if (++*tentativas > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "nenhuma janela modal esperada apareceu";
        }
    });
    timer->start();
}

// Answers the next message box with `botao`; its text goes to `texto`.
void responderCaixa(QMessageBox::StandardButton botao, QStringList *textos)
{
    // The text is recorded before the click, because the click closes the box; `textos` must
    // outlive the box, and `botao` must be one of the box's buttons.
    quandoModal<QMessageBox>([botao, textos](QMessageBox *m) {
        *textos << m->text();
        m->button(botao)->click();
    });
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    // A missing file reads as "<ausente>", which differs from every expected content and shows up
    // in the failure message.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

class DialogosImpressao : public testing::Test {
protected:
    // Creates the application before any test builds a widget.
    static void SetUpTestSuite() { aplicacao(); }
};

// ---- TF_Impressora -------------------------------------------------------------------------

TEST_F(DialogosImpressao, ImpressoraSelecionaAPortaAtualEConfirmaAEscolha)
{
    struct Caso {
        const char *atual;
        int indice;           // selected on opening
        int escolher;         // index chosen before OK; -2 keeps the opening's
        bool ok;              // OK (true) or "&Sair"
        std::optional<QString> resultado;
    };
    // Each row is one opening of the chooser. For example, "LPT4" is not in the list, so the list
    // opens at -1, and OK with no choice returns an empty string. The last row leaves with "&Sair"
    // and returns no value at all, which shows that an empty result and no result are told apart.
    const Caso casos[] = {
        {"TSPRN", 1, -2, true, QStringLiteral("TSPRN")},
        {"TSPRN", 1, 2, true, QStringLiteral("LPT1")},
        {"LPT3", 4, 7, true, QStringLiteral("COM3")},
        {"LPT4", -1, -2, true, QString()},
        {"tcp://127.0.0.1:9100", -1, 0, true, QStringLiteral("PRN")},
        {"TSPRN", 1, 2, false, std::nullopt},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.atual);
        DialogosQt dialogos;
        // -3 is neither a real index nor -1, so the expectation below fails if the callback never
        // ran.
        int indiceAberto = -3;
        QString titulo;
        bool editavel = true;
        bool focoNaLista = false;
        quandoModal<TJanelaImpressora>([&](TJanelaImpressora *j) {
            titulo = j->windowTitle();
            indiceAberto = j->cbPortaImpressao->currentIndex();
            editavel = j->cbPortaImpressao->isEditable();
            focoNaLista = j->focusWidget() == j->cbPortaImpressao;
            EXPECT_EQ(j->Label1->text(), QStringLiteral("Porta"));
            EXPECT_EQ(j->cbPortaImpressao->count(), 8);
            // -2 leaves the selection the dialog opened with; any other value is set before the
            // button is pressed.
            if (c.escolher != -2)
                j->cbPortaImpressao->setCurrentIndex(c.escolher);
            if (c.ok)
                j->btnOk->click();
            else
                j->B_Sair->click();
        });
        // Blocks until the callback's click closes the dialog, so the captured values are set by
        // the time the expectations below read them.
        const std::optional<QString> r = dialogos.ExibirImpressora(QString::fromUtf8(c.atual));
        EXPECT_EQ(titulo, QStringLiteral("Configurações de Impressão"));
        EXPECT_EQ(indiceAberto, c.indice);
        EXPECT_FALSE(editavel);
        EXPECT_TRUE(focoNaLista);
        EXPECT_EQ(r, c.resultado);
    }
}

// ---- TF_PortaImpressao7 ---------------------------------------------------------------------

TEST_F(DialogosImpressao, PortaImpressaoLeGravaERecusaPortaVazia)
{
    QTemporaryDir dir;
    // The port file holds "[PORTA] " followed by the port name, as the comparisons below show.
    const QString ini = dir.filePath(QStringLiteral("PORT.INI"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PORTA] LPT2");
    f.close();

    TJanelaPortaImpressao janela(ini);
    janela.show();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Porta Impressão"));
    EXPECT_EQ(janela.GroupBox1->title(), QStringLiteral("Porta"));
    EXPECT_TRUE(janela.ComboBox1->isEditable());
    // The editable list holds LPT ports before COM ports: LPT4 is at index 5 and COM4 at index 9.
    EXPECT_EQ(janela.ComboBox1->findText(QStringLiteral("LPT4")), 5);
    EXPECT_EQ(janela.ComboBox1->findText(QStringLiteral("COM4")), 9);
    EXPECT_EQ(janela.ComboBox1->currentText(), QStringLiteral("LPT2"));

    // Empty: the error box, and the dialog stays open with the file as it was.
    janela.ComboBox1->setEditText(QString());
    QStringList caixas;
    // The responder is armed before the click, because the click shows the error box modally and
    // does not return until it is answered.
    responderCaixa(QMessageBox::Ok, &caixas);
    janela.B_OK->click();
    EXPECT_EQ(caixas, QStringList({"A porta de impressão não foi selecionada!"}));
    EXPECT_TRUE(janela.isVisible());
    // A result of 0 means the dialog is neither accepted nor rejected yet.
    EXPECT_EQ(janela.result(), 0);
    EXPECT_EQ(lerArquivo(ini), QByteArray("[PORTA] LPT2"));

    // A typed name outside the list is taken as it is.
    QTest::keyClicks(janela.ComboBox1->lineEdit(), QStringLiteral("/dev/usb/lp1"));
    janela.B_OK->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(janela.result(), int(QDialog::Accepted));
    EXPECT_EQ(lerArquivo(ini), QByteArray("[PORTA] /dev/usb/lp1"));

    // Reopened, it shows the port kept; "&Sair" writes nothing.
    TJanelaPortaImpressao outra(ini);
    outra.show();
    EXPECT_EQ(outra.ComboBox1->currentText(), QStringLiteral("/dev/usb/lp1"));
    outra.ComboBox1->setEditText(QStringLiteral("COM1"));
    // "&Sair" closes the dialog and discards the edited COM1.
    outra.B_Sair->click();
    EXPECT_FALSE(outra.isVisible());
    EXPECT_EQ(lerArquivo(ini), QByteArray("[PORTA] /dev/usb/lp1"));
}

// ---- TF_ImpressaoGRF7 -----------------------------------------------------------------------

class DialogoGrf : public DialogosImpressao {
protected:
    void SetUp() override
    {
        // The station name is read from the environment.
        qputenv("ClientName", "ESTACAO01");
        // Key 99 of the IN-clause table is reset to a single value; the tests check whether that
        // row survives each way of closing the window.
        LimparClausulaIn(banco.conexao(), 99);
        InserirClausulaIn(banco.conexao(), 99, QVariant(1.0));
    }
    qint64 contar(const QString &sql)
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        q.abrir();
        return q.campo(0).comoInteiro();
    }
    // Column 0 holds the check box and column 1 the package code; the codes of the checked rows
    // come back in row order.
    static std::vector<int> marcados(const TJanelaImpressaoGrf &j)
    {
        std::vector<int> r;
        for (int i = 0; i < j.gridPacotes->rowCount(); ++i)
            if (j.gridPacotes->item(i, 0)->checkState() == Qt::Checked)
                r.push_back(j.gridPacotes->item(i, 1)->text().toInt());
        return r;
    }

    teste::BancoDemoTeste banco;
    QTemporaryDir dir;
};

TEST_F(DialogoGrf, AbrePreSelecionadoEEnviaOsPacotesMarcados)
{
    TJanelaImpressaoGrf janela(banco.conexao());
    janela.formulario().arquivoPorta = dir.filePath(QStringLiteral("PORT.INI"));
    GravarPortaImpressao(janela.formulario().arquivoPorta, dir.filePath(QStringLiteral("impressora.prn")));
    janela.show();

    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Impressão Etiquetas GRF"));
    EXPECT_EQ(janela.btnConfirmar->text(), QStringLiteral("&Enviar"));
    EXPECT_EQ(janela.btnConfirmar->toolTip(), QStringLiteral("Envia .GRF para a Impressora"));
    EXPECT_EQ(janela.btnPorta->toolTip(), QStringLiteral("Porta Impressora"));
    EXPECT_EQ(janela.btnConfirmar->x(), 1);
    EXPECT_EQ(janela.btnPorta->x(), janela.btnConfirmar->geometry().right() + 1);
    EXPECT_EQ(janela.B_Sair->x(), janela.btnPorta->geometry().right() + 1);
    EXPECT_TRUE(janela.btnConfirmar->isEnabled());
    EXPECT_EQ(janela.PageControl1->tabText(0), QStringLiteral("Pacotes"));
    EXPECT_EQ(janela.PageControl1->tabText(1), QStringLiteral("Layouts Utilizados"));
    EXPECT_EQ(janela.PageControl1->currentIndex(), 0);
    EXPECT_EQ(janela.gridPacotes->horizontalHeaderItem(1)->text(), QStringLiteral("Código Pacote"));
    EXPECT_EQ(janela.gridPacotes->horizontalHeaderItem(2)->text(), QStringLiteral("Descrição Pacote"));
    EXPECT_EQ(janela.b_InverterSelecao->toolTip(), QStringLiteral("Inverter Seleção"));
    ASSERT_EQ(janela.gridPacotes->rowCount(), 9);
    EXPECT_EQ(janela.gridPacotes->item(2, 2)->text(), QStringLiteral("SELO UNIÃO EUROPEIA"));
    // The window opens with packages 3 and 7 already checked.
    EXPECT_EQ(marcados(janela), (std::vector<int>{3, 7}));
    ASSERT_EQ(janela.gridLayouts->rowCount(), 1);
    EXPECT_EQ(janela.gridLayouts->item(0, 0)->text(), QStringLiteral("1"));

    janela.b_InverterSelecao->click();
    // Inverting turns the two checked packages into the other seven.
    EXPECT_EQ(marcados(janela), (std::vector<int>{1, 2, 4, 5, 6, 8, 9}));
    janela.b_DesmarcarTodos->click();
    EXPECT_EQ(marcados(janela), std::vector<int>{});
    janela.b_SelecionarTodos->click();
    EXPECT_EQ(marcados(janela).size(), 9u);
    janela.b_DesmarcarTodos->click();
    // The operator's check box reaches the presenter at once.
    janela.gridPacotes->item(4, 0)->setCheckState(Qt::Checked);
    janela.gridPacotes->item(6, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(janela.formulario().SELECIONADO(4), 1);
    EXPECT_EQ(janela.formulario().SELECIONADO(6), 1);

    // "&Enviar": No changes nothing.
    QStringList caixas;
    responderCaixa(QMessageBox::No, &caixas);
    janela.btnConfirmar->click();
    EXPECT_EQ(caixas, QStringList({"Deseja enviar os arquivos selecionados para a impressora ?"}));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao")), 0);
    EXPECT_TRUE(janela.isVisible());

    // Yes: packages 5 (three files) and 7 (two files) go out and are logged.
    caixas.clear();
    responderCaixa(QMessageBox::Yes, &caixas);
    // A second responder, armed once the event loop runs, answers the result box that follows the
    // question; `caixas` collects both texts in the order they appeared.
    QTimer::singleShot(0, [&] { responderCaixa(QMessageBox::Ok, &caixas); });
    janela.btnConfirmar->click();
    EXPECT_EQ(caixas, QStringList({"Deseja enviar os arquivos selecionados para a impressora ?",
                                   "Registros Enviados com Sucesso!"}));
    // One log row is expected per file of packages 5 and 7.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao")),
              contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf where id_pacote_grf in (5, 7)")));
    EXPECT_FALSE(janela.isVisible());
    // Closed after a send, not by "&Sair": key 99 stays.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 99")), 1);
}

TEST_F(DialogoGrf, SemArquivoAvisaEFicaAberto)
{
    TJanelaImpressaoGrf janela(banco.conexao());
    // The port file is only named here and not yet created, so the first send finds no port.
    janela.formulario().arquivoPorta = dir.filePath(QStringLiteral("PORT.INI"));
    janela.show();
    janela.b_DesmarcarTodos->click();

    // No PORT.INI yet: the error box.
    QStringList caixas;
    responderCaixa(QMessageBox::Yes, &caixas);
    QTimer::singleShot(0, [&] { responderCaixa(QMessageBox::Ok, &caixas); });
    janela.btnConfirmar->click();
    EXPECT_EQ(caixas, QStringList({"Deseja enviar os arquivos selecionados para a impressora ?",
                                   "A porta de impressão não foi selecionada!"}));
    EXPECT_TRUE(janela.isVisible());

    // "&Porta" opens the port dialog; LPT2 is kept.
    quandoModal<TJanelaPortaImpressao>([](TJanelaPortaImpressao *p) {
        p->ComboBox1->setEditText(QStringLiteral("LPT2"));
        p->B_OK->click();
    });
    janela.btnPorta->click();
    EXPECT_EQ(lerArquivo(janela.formulario().arquivoPorta), QByteArray("[PORTA] LPT2"));

    // Package 9 holds no file: the warning, no row, still open.
    janela.gridPacotes->item(8, 0)->setCheckState(Qt::Checked);
    caixas.clear();
    responderCaixa(QMessageBox::Yes, &caixas);
    QTimer::singleShot(0, [&] { responderCaixa(QMessageBox::Ok, &caixas); });
    janela.btnConfirmar->click();
    EXPECT_EQ(caixas, QStringList({"Deseja enviar os arquivos selecionados para a impressora ?",
                                   "É Necessário selecionar ao menos um arquivo!"}));
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao")), 0);
}

TEST_F(DialogoGrf, EscSaiELimpaAChave99)
{
    DialogosQt dialogos;
    bool aberto = false;
    // ExibirImpressaoGrf blocks in the dialog's loop; the callback presses Esc, and if that does
    // not close the window it rejects it, so the test cannot hang.
    quandoModal<TJanelaImpressaoGrf>([&](TJanelaImpressaoGrf *j) {
        aberto = j->isVisible();
        EXPECT_EQ(j->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        // The window is made active because the Escape shortcut is only handled by the active
        // window.
        QApplication::setActiveWindow(j);
        QTest::keyClick(j, Qt::Key_Escape);
        if (j->isVisible()) {
            ADD_FAILURE() << "Esc não fechou a janela";
            j->reject();
        }
    });
    dialogos.ExibirImpressaoGrf(banco.conexao());
    EXPECT_TRUE(aberto);
    // Leaving with Esc goes through the same exit as "&Sair", so key 99 is cleared.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 99")), 0);
}

} // namespace
