// The real station window, offscreen, on a demo database: the widgets
// mirror the screen model, a screenshot is saved to the build folder, and
// the modal opening checks the clocks.
#include "ui/estacao.h"
#include "ui/janela_estacao.h"
#include "ui/previa_ultima_etiqueta.h"

#include "db/erro.h"
#include "forms/aviso.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Builds one QApplication for the whole process on the first call and never deletes it; argc and
// argv are static because QApplication keeps referring to them for as long as it lives.
QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "ui_janela_estacao_test";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Screenshots go to RASTRO_BINARY_DIR when it is set and not empty, otherwise to the system temp
// folder.
QString pastaSaida()
{
    const QString b = qEnvironmentVariable("RASTRO_BINARY_DIR");
    return b.isEmpty() ? QDir::tempPath() : b;
}

class Janela : public testing::Test {
protected:
    // Runs before any fixture is constructed, so the demo database and the dialogs below already
    // find the application.
    static void SetUpTestSuite() { aplicacao(); }
    void SetUp() override
    {
        // The session identity and the company must be set before the UPDATE, which only touches
        // company 1's parameter row, so every test starts from the same flags.
        qputenv("ClientName", "ESTACAO01");
        DefinirEmpresaSessao(banco.conexao(), 1);
        executar(QStringLiteral(
            "UPDATE ORBIS_PEC.PARAMETROS SET PONTO_LEITURA_CRACHA_RASTREAB = 1, METODO_IDENTIFICA_ANIMAL_ABATE = 'E', "
            "INFORMAR_VEICULO_PONTO1 = 1, INFORMA_GENERO_PRIMEIRO_PONTO = 1, NAO_ALTERA_CLASSIF_PONTO_ANT = 1, "
            "EXIBIR_QUADRO_PONTO1 = 1, UTILIZA_SEQ_ESCALA_ABATE = 0 WHERE CODIGO_EMPRESA = 1"));
    }
    // Runs one statement on the demo connection and reads no result.
    void executar(const QString &sql)
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        q.executar();
    }

    // Every control's widget is visible exactly when the model says so
    // along its parent chain.
    static void conferirVisibilidade(TJanelaEstacao &janela)
    {
        // An ASSERT inside this void helper returns only from the helper, so a missing widget
        // stops the check of the remaining controls but not the calling test.
        for (const TControle *c : janela.estacao().tela.controles()) {
            QWidget *w = janela.widget(*c);
            ASSERT_NE(w, nullptr) << c->nome.toStdString();
            EXPECT_EQ(w->isVisible(), c->visivelEfetivo()) << c->nome.toStdString();
            if (c->visivelEfetivo() && c->alinhamento != TAlinhamento::Nenhum) {
                // Aligned controls get their size from the layout, so a visible one with zero area
                // means the geometry was not applied.
                EXPECT_GT(w->width() * w->height(), 0) << c->nome.toStdString();
            }
        }
    }

    teste::BancoDemoTeste banco;
    teste::DialogosRoteiro dialogos;
};

TEST_F(Janela, RenderizaOModeloDoInicio)
{
    TJanelaEstacao janela(banco.conexao(), dialogos);
    // Keeps the window from running its own start-up on show, so the steps below can run one by
    // one without the dispatcher.
    janela.executarFormShow = false;
    TF_PontoControleRastreabilidade1 &e = janela.estacao();
    // The start-up steps that build the screen, without the dispatcher.
    e.tela.edtDataAbate.data = DataHoraServidor(banco.conexao()).date();
    e.CarregarParametros();
    e.AjustarBotaoImpressora();
    e.AbrirListasInicio();
    e.PreencherDesclassificacaoManual();
    e.CarregarLegendaIdade();
    e.AjustarLayoutParametros();
    e.OrganizarToolBar1();
    e.tela.lblMensagem.caption = QStringLiteral("Aguardando Leitura do BRINCO!");
    // Widgets report isVisible only once the window is shown and the events are processed, so
    // Renderizar and processEvents follow show.
    janela.show();
    janela.Renderizar();
    QApplication::processEvents();

    const TTela &t = e.tela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
    // The designed 742, less what the screen lacks (the window is fitted to it).
    EXPECT_EQ(janela.height(), t.alturaComClassificacao);
    EXPECT_LE(janela.height(), TTela::AlturaComClassificacao);
    EXPECT_EQ(janela.width(), t.largura);
    conferirVisibilidade(janela);
    EXPECT_TRUE(janela.widget(t.pnlTipificacaoQualidade)->isVisible());
    EXPECT_TRUE(janela.widget(t.pnlGeneroContainer)->isVisible());
    EXPECT_TRUE(janela.widget(t.pnlCarimboContainer)->isVisible());
    EXPECT_FALSE(janela.widget(t.pnlIdentificadorRFIDContainer)->isVisible());
    EXPECT_TRUE(janela.widget(t.B_Impressora)->isVisible());
    // The printer button keeps the model's left position instead of being placed by the toolbar.
    EXPECT_EQ(janela.widget(t.B_Impressora)->x(), t.B_Impressora.esquerda);
    EXPECT_EQ(janela.widget(t.pnlCracha)->width(), 500);
    EXPECT_EQ(static_cast<QLabel *>(janela.widget(t.lblMensagem))->text(), t.lblMensagem.caption);
    EXPECT_EQ(janela.widget(t.lblMensagem)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(janela.widget(t.pnlAtalhoLote)->toolTip(), QStringLiteral("Escolha o Lote"));
    // The combo is filled from the breed list, one entry per row.
    EXPECT_EQ(static_cast<QComboBox *>(janela.widget(t.dblkRaca))->count(), e.CDS_Raca.quantidade());
    EXPECT_EQ(static_cast<QComboBox *>(janela.widget(t.dblkDesclassificacao))->count(),
              int(t.dblkDesclassificacao.itens.size()));
    EXPECT_EQ(static_cast<QPlainTextEdit *>(janela.widget(t.mmLegendaIdade))->toPlainText(),
              t.mmLegendaIdade.linhas.join(QLatin1Char('\n')));

    // A model change shows after the next rendering.
    e.tela.pnlAtalhoLote.cor = Cor::DestaqueAtalho;
    e.tela.pnlTipificacaoQualidade.visivel = false;
    janela.Renderizar();
    EXPECT_FALSE(janela.widget(t.pnlTipificacaoQualidade)->isVisible());
    const QImage imagem = janela.grab().toImage();
    // Samples a point 3 pixels inside the panel's top-left corner, mapped to window coordinates
    // because the grabbed image covers the whole window.
    const QPoint centroF3 = janela.widget(t.pnlAtalhoLote)->mapTo(&janela, QPoint(3, 3));
    EXPECT_EQ(imagem.pixelColor(centroF3), QColor(247, 234, 164));
    // The model is put back before the screenshot, so the saved image shows the start-up state.
    e.tela.pnlTipificacaoQualidade.visivel = true;
    e.tela.pnlAtalhoLote.cor = Cor::Prata;
    janela.Renderizar();

    const QString arquivo = pastaSaida() + QStringLiteral("/estacao_renderizada.png");
    // ASSERT, so a folder that cannot be written fails the test instead of silently saving
    // nothing.
    ASSERT_TRUE(janela.grab().save(arquivo));
    std::cout << "screenshot: " << arquivo.toStdString() << std::endl;
}

TEST_F(Janela, AbreComOInicioCompleto)
{
    TJanelaEstacao janela(banco.conexao(), dialogos);
    // Runs the full start-up, unlike the test above; the scripted dialogs collect every error it
    // raises.
    janela.PrepararExibicao();
    janela.show();
    QApplication::processEvents();
    conferirVisibilidade(janela);
    EXPECT_EQ(janela.height(), janela.estacao().tela.alturaComClassificacao);
    EXPECT_TRUE(dialogos.erros.empty()) << dialogos.erros.join(QLatin1Char('\n')).toStdString();
    const QString arquivo = pastaSaida() + QStringLiteral("/estacao_aberta.png");
    ASSERT_TRUE(janela.grab().save(arquivo));
    std::cout << "screenshot: " << arquivo.toStdString() << std::endl;
}

// Answers the next TF_Aviso with OK and keeps its text.
class RespostaAviso {
public:
    // A modal opening blocks in its own event loop, so this polls every 10 ms from a timer that
    // fires inside that loop. It clicks OK on a visible warning and keeps its text, and it closes
    // a visible modal station window, recording that it opened.
    RespostaAviso()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *a = qobject_cast<TF_Aviso *>(w); a && a->isVisible()) {
                    texto = a->lblAviso->text();
                    a->btnOk->click();
                }
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *j = qobject_cast<TJanelaEstacao *>(w); j && j->isVisible() && j->isModal()) {
                    estacaoAberta = true;
                    j->close();
                }
        });
        m_timer.start(10);
    }
    QString texto;
    bool estacaoAberta = false;

private:
    // The timer is the last member, so it is destroyed first and its lambda, which captures this,
    // never runs on a destroyed object.
    QTimer m_timer;
};

TEST_F(Janela, AberturaModalConfereOsRelogios)
{
    const QDateTime servidor = DataHoraServidor(banco.conexao());
    struct Caso {
        qint64 servidorAdiantadoSegundos;
        bool abre;
    };
    // The limit is three hours inclusive: an advance of 10800 s opens the station, while 10801 s
    // ahead or behind refuses it with the clock message.
    for (const Caso c : {Caso{3 * 3600 + 1, false}, Caso{-(3 * 3600 + 1), false}, Caso{3 * 3600, true}}) {
        // The local clock reads the server's time minus the advance.
        DefinirRelogioLocal([&] { return DataHoraServidor(banco.conexao()).addSecs(-c.servidorAdiantadoSegundos); });
        QPointer<TJanelaEstacao> janela = new TJanelaEstacao(banco.conexao(), dialogos);
        RespostaAviso resposta;
        if (c.abre) {
            ExibirEstacao(janela, true);
            EXPECT_TRUE(resposta.estacaoAberta);
            EXPECT_TRUE(resposta.texto.isEmpty());
        } else {
            ExibirEstacao(janela, true);
            EXPECT_FALSE(resposta.estacaoAberta);
            EXPECT_EQ(resposta.texto, TF_PontoControleRastreabilidade1::MensagemRelogioIncompativel());
        }
        EXPECT_TRUE(janela.isNull()) << "a modal showing destroys the window";
    }
    // An empty function restores the normal clock for the tests that follow.
    DefinirRelogioLocal({});
    (void)servidor;
}

TEST_F(Janela, AberturaNaoModalSemConferirRelogios)
{
    // A clock a whole day off: the non-modal path must open anyway, without any warning.
    DefinirRelogioLocal([&] { return DataHoraServidor(banco.conexao()).addDays(1); });
    auto *janela = new TJanelaEstacao(banco.conexao(), dialogos);
    QPointer<TJanelaEstacao> guarda = janela;
    RespostaAviso resposta;
    // If the showing throws, the window is deleted and the fake clock cleared before rethrowing,
    // so later tests do not inherit the fake clock.
    try {
        ExibirEstacao(janela, false);
    } catch (...) {
        delete janela;
        DefinirRelogioLocal({});
        throw;
    }
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(resposta.texto.isEmpty());
    // The non-modal path must leave the window alive; the test deletes it itself.
    ASSERT_FALSE(guarda.isNull());
    delete janela;
    DefinirRelogioLocal({});
}


// The dialogs' standard buttons speak Portuguese, as every other text of the
// station, whatever the workstation's locale.
TEST_F(Janela, BotoesPadraoEmPortugues)
{
    // The window is constructed first and stays alive while the button box is created; the
    // Portuguese texts are checked only in that state.
    TJanelaEstacao janela(banco.conexao(), dialogos);
    QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                           | QDialogButtonBox::No);
    // Removing '&' drops the mnemonic marker, so a text such as "&Sim" compares equal to "Sim".
    const auto texto = [&](QDialogButtonBox::StandardButton b) { return caixa.button(b)->text().remove(u'&'); };
    EXPECT_EQ(texto(QDialogButtonBox::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(texto(QDialogButtonBox::Yes), QStringLiteral("Sim"));
    EXPECT_EQ(texto(QDialogButtonBox::No), QStringLiteral("Não"));
}

// The last-label image draws a graphic the printer holds (sent by "Carregar
// GRF") where the label recalls it, as the printer prints it.
TEST(PreviaEtiqueta, DesenhaOGraficoQueAImpressoraGuarda)
{
    // A plain TEST has no fixture, so it creates the application itself.
    aplicacao();
    // A 32 x 8 dot graphic, every dot black.
    const QByteArray grafico = "~DGE:LOGO.GRF,32,4," + QByteArray(64, 'F');
    // In ZPL, ^PW200 and ^LL100 size the label in dots, ^FO50,40 sets the field origin, and ^XG
    // recalls the stored graphic at scale 1,1. The graphic thus covers x 50..81 and y 40..47, the
    // area counted below.
    const QByteArray etiqueta = "^XA^PW200^LL100^FO50,40^XGE:LOGO.GRF,1,1^FS^XZ";
    const auto pretosNaArea = [](const QImage &img) {
        int pretos = 0;
        // The count assumes one image pixel per printer dot and clips the loops to the image size.
        for (int y = 40; y < 48 && y < img.height(); ++y)
            for (int x = 50; x < 82 && x < img.width(); ++x)
                pretos += qGray(img.pixel(x, y)) < 128;
        return pretos;
    };
    PreviaUltimaEtiqueta previa;
    previa.resize(300, 150);
    // Rendering reports through imagemAtualizada, so each atualizar is followed by a wait of up to
    // 10 s for that signal.
    QSignalSpy desenhada(&previa, &PreviaUltimaEtiqueta::imagemAtualizada);
    // Before the printer holds the graphic the label has a blank there.
    previa.atualizar(etiqueta, 1);
    ASSERT_TRUE(desenhada.wait(10000));
    ASSERT_FALSE(previa.imagem().isNull());
    EXPECT_EQ(pretosNaArea(previa.imagem()), 0);
    // The graphic is loaded before the second request, so only label 2 can recall it, and all 32 ×
    // 8 = 256 dots must then be dark.
    previa.graficoCarregado(grafico);
    previa.atualizar(etiqueta, 2);
    ASSERT_TRUE(desenhada.wait(10000));
    EXPECT_EQ(previa.numeroExibido(), 2u);
    EXPECT_EQ(pretosNaArea(previa.imagem()), 32 * 8);
}

} // namespace
