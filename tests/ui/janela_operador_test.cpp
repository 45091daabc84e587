// What the operator meets at the window, offscreen on the demo database: the
// slaughter date typed after Ctrl+Shift+D in the module's one format whatever
// the locale, the date field out of the keys' reach, the focus given back to
// the form when its field is disabled, a lookup that keeps what the keyboard
// chose, a wedge read typed into the ear-tag field, the colour of a refusal,
// the message panel's contrast and the window fitted to common screens.
#include "ui/janela_estacao.h"

#include "enterprise/demo.h"
#include "frame/formato_data.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace rastro;

namespace {

QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "ui_janela_operador_test";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

class JanelaOperador : public testing::Test {
protected:
    static void SetUpTestSuite() { aplicacao(); }
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        DefinirEmpresaSessao(banco.conexao(), 1);
        janela = std::make_unique<TJanelaEstacao>(banco.conexao(), dialogos);
        janela->PrepararExibicao();
        janela->show();
        QApplication::processEvents();
    }
    TF_PontoControleRastreabilidade1 &e() { return janela->estacao(); }
    TTela &t() { return e().tela; }

    // A key through the station's routing, as the window's filter hands it on.
    void tecla(int vk, TShiftState s = {})
    {
        e().ExecutarTratado([&] { e().TeclaPressionada(t().foco, vk, s); });
        e().ExecutarTratado([&] { e().FinalizarEvento(); });
        janela->Renderizar();
    }
    void caracter(QChar c)
    {
        const int vk = c.isDigit() || c.isLetter() ? c.toUpper().unicode() : 0;
        if (vk)
            e().ExecutarTratado([&] { e().TeclaPressionada(t().foco, vk, {}); });
        e().ExecutarTratado([&] { e().CaracterDigitado(t().foco, c); });
        e().ExecutarTratado([&] { e().FinalizarEvento(); });
        janela->Renderizar();
    }

    // The first lot of the day chosen through F3 (the picker answers row 0).
    void escolherLote()
    {
        dialogos.escolhasLote.push_back(0);
        tecla(Atalho::F3);
        ASSERT_TRUE(e().operacaoTela.selecionouLoteAbate);
    }

    // An unregistered document of the chosen lot.
    QString documentoDoLote(int indice = 0)
    {
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral(
            "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D "
            "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
            "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
            "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
            "WHERE C.ID_LOTE_ABATE = :LOTE AND LENGTH(D.NUMERO_DIA) = 16 "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_CURRAL RC WHERE RC.ID_DIA = D.ID_DIA) "
            "ORDER BY D.NUMERO_DIA"));
        q.setFloat(QStringLiteral("LOTE"), e().RegistroAbate.idLoteAbate);
        q.abrir();
        for (int i = 0; i < indice && !q.eof(); ++i)
            q.proximo();
        return q.eof() ? QString() : q.campo(QStringLiteral("NUMERO_DIA")).comoTexto();
    }

    teste::BancoDemoTeste banco;
    teste::DialogosRoteiro dialogos;
    std::unique_ptr<TJanelaEstacao> janela;
};

// ---- Ctrl+Shift+D --------------------------------------------------------------------------

struct CasoData {
    const char *nome;
    const char *digitado;
    QDate esperada; // invalid: the date stays as it was
    bool recusa;    // a red message says the text is no date
};

class DataAbateDigitada : public JanelaOperador, public testing::WithParamInterface<CasoData> {};

TEST_P(DataAbateDigitada, ReadAsDayMonthYearWhateverTheLocale)
{
    const CasoData &c = GetParam();
    const QDate antes = t().edtDataAbate.data;
    ASSERT_TRUE(antes.isValid());
    dialogos.respostasEntrada.push_back(QString::fromUtf8(c.digitado));
    t().KeyPreview = true;
    tecla(68, TShiftState{true, true, false});
    ASSERT_EQ(dialogos.entradas.size(), 1) << "the date box opens once";
    EXPECT_EQ(t().edtDataAbate.data, c.esperada.isValid() ? c.esperada : antes);
    if (c.recusa) {
        EXPECT_TRUE(t().lblMensagem.caption.contains(QStringLiteral("dd/mm/aaaa")))
            << t().lblMensagem.caption.toStdString();
        EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
    } else {
        EXPECT_NE(t().lblMensagem.corFonte, Cor::Vermelho) << t().lblMensagem.caption.toStdString();
    }
    // The date field shows it as dd/mm/yyyy.
    auto *campo = qobject_cast<QDateEdit *>(janela->widget(t().edtDataAbate));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text(), DataParaTexto(t().edtDataAbate.data));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DataAbateDigitada,
    testing::Values(CasoData{"DiaMesAno", "09/03/2030", QDate(2030, 3, 9), false},
                    CasoData{"SemZeros", "9/3/2030", QDate(2030, 3, 9), false},
                    CasoData{"ComEspacos", "  01/12/2029 ", QDate(2029, 12, 1), false},
                    CasoData{"DiaInexistente", "31/02/2024", QDate(), true},
                    CasoData{"FormatoIso", "2030-03-09", QDate(), true},
                    CasoData{"AnoComDoisDigitos", "09/03/30", QDate(), true},
                    CasoData{"Texto", "amanhã", QDate(), true},
                    CasoData{"Vazio", "   ", QDate(), false}),
    [](const testing::TestParamInfo<CasoData> &i) { return std::string(i.param.nome); });

// ---- Focus and keys -----------------------------------------------------------------------

TEST_F(JanelaOperador, SlaughterDateIsOutOfTheKeysReach)
{
    QWidget *w = janela->widget(t().edtDataAbate);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(t().edtDataAbate.podeFocar);
    EXPECT_TRUE(qobject_cast<QDateEdit *>(w)->isReadOnly());
    EXPECT_EQ(janela->widget(t().btnConfirma)->focusPolicy(), Qt::NoFocus);
    // Enter walks the focus order without ever reaching the date.
    for (int i = 0; i < int(t().controles().size()); ++i) {
        QChar enter(Tecla::Enter);
        e().ExecutarTratado([&] { e().FormKeyPressBase(enter); });
        EXPECT_NE(t().foco, &t().edtDataAbate);
    }
}

TEST_F(JanelaOperador, AcceptedEarTagGivesTheKeysBackToTheForm)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const QDate data = t().edtDataAbate.data;
    const QString brinco = documentoDoLote();
    ASSERT_FALSE(brinco.isEmpty());
    // A keyboard terminal: the lot picker leaves the focus in the ear-tag field.
    ASSERT_EQ(t().foco, &t().edtBrinco);
    EXPECT_FALSE(t().KeyPreview);
    for (QChar c : brinco)
        caracter(c);
    e().ExecutarTratado([&] { e().TextoDigitado(t().edtBrinco, brinco); });
    tecla(Tecla::Enter);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    // The ear-tag field is disabled now: the focus is the form's again.
    EXPECT_EQ(t().foco, nullptr);
    EXPECT_TRUE(t().KeyPreview);
    // Stray digits change nothing; a function key works.
    for (QChar c : QStringLiteral("0105"))
        caracter(c);
    EXPECT_EQ(t().edtDataAbate.data, data);
    EXPECT_EQ(t().edtBrinco.texto(), brinco);
    tecla(Atalho::F6);
    EXPECT_EQ(t().foco, &t().edtIdade);
}

TEST_F(JanelaOperador, EntryFieldSelectsItsTextOnFocus)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    ASSERT_EQ(t().foco, &t().edtBrinco);
    auto *campo = qobject_cast<QLineEdit *>(janela->widget(t().edtBrinco));
    ASSERT_NE(campo, nullptr);
    QApplication::setActiveWindow(janela.get());
    janela->activateWindow();
    janela->Renderizar();
    QApplication::processEvents();
    ASSERT_TRUE(campo->hasFocus());
    // The station writes "?" while the field has the focus: typing replaces it.
    e().ExecutarTratado([&] { t().edtBrinco.setTexto(QStringLiteral("?")); });
    janela->Renderizar();
    ASSERT_EQ(campo->text(), QStringLiteral("?"));
    EXPECT_EQ(campo->selectedText(), QStringLiteral("?"));
    // Taking the focus again selects everything.
    campo->deselect();
    campo->clearFocus();
    campo->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(campo->hasFocus());
    EXPECT_EQ(campo->selectedText(), campo->text());
}

TEST_F(JanelaOperador, KeyboardWedgeReadInTheEarTagField)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const QString brinco = documentoDoLote(1);
    ASSERT_FALSE(brinco.isEmpty());
    ASSERT_EQ(t().foco, &t().edtBrinco);
    ASSERT_FALSE(t().KeyPreview);
    for (QChar c : QStringLiteral("X") + brinco)
        caracter(c);
    EXPECT_NE(t().edtBrinco.texto(), QStringLiteral("X")) << "the X reached the field";
    tecla(Tecla::Enter);
    caracter(QChar(Tecla::Enter));
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(t().edtBrinco.texto(), brinco);
    EXPECT_TRUE(t().KeyPreview) << "the function keys must reach the form";
}

TEST_F(JanelaOperador, LookupKeepsTheKeyboardsChoice)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const QString brinco = documentoDoLote(2);
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(brinco); });
    ASSERT_TRUE(e().operacaoTela.leuBrinco);
    tecla(Atalho::F7);
    ASSERT_EQ(t().foco, &t().dblkRaca);
    const TListaDados &racas = e().CDS_Raca;
    ASSERT_GT(racas.quantidade(), 1);
    // A row chosen on the closed list (an arrow key, the combo's own search).
    const int linha = racas.procurar(QStringLiteral("ID_RACA"), t().dblkRaca.chave) == 1 ? 2 : 1;
    e().LinhaDestacada(t().dblkRaca, linha);
    EXPECT_EQ(t().dblkRaca.chave, racas.valor(linha, QStringLiteral("ID_RACA")));
    // Typed letters: the incremental search takes the row as the value.
    const QString descricao = racas.valor(0, QStringLiteral("DESCRICAO")).comoTexto();
    for (QChar c : descricao.left(3))
        tecla(c.toUpper().unicode());
    EXPECT_EQ(t().dblkRaca.texto(), descricao);
    // A function key leaves the field: the animal takes the breed shown.
    int f5 = Atalho::F5;
    e().ExecutarTratado([&] { e().dblkRacaKeyDown(f5, {}); });
    EXPECT_EQ(e().RegistroAbate.raca.idRaca, racas.valor(0, QStringLiteral("ID_RACA")));
}

// ---- Colours -------------------------------------------------------------------------------

TEST_F(JanelaOperador, RefusalStaysRedAfterThePanelsReset)
{
    // An ear tag read before any lot: refused in red, and the reset of the
    // panels that ends the read must not turn it white.
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("0105511047514004")); });
    EXPECT_FALSE(e().operacaoTela.leuBrinco);
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Selecione o Lote para informar o Brinco!"));
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
    janela->Renderizar();
    EXPECT_EQ(janela->widget(t().lblMensagem)->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// A confirm that fails (here the label printer cannot be opened) is shown on
// the main line in red, with its cause on the technical line; the station's
// working state is over.
TEST(JanelaFalha, ConfirmFailureIsRedOnTheMainLine)
{
    aplicacao();
    teste::BancoDemoTeste banco;
    teste::DialogosRoteiro dialogos;
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("printer-ports.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray conteudo("[portas]\n");
        for (const char *p : {"TSPRN", "PRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"})
            conteudo += QByteArray(p) + "=" + pasta.filePath(QStringLiteral("sem-pasta/etiqueta.prn")).toUtf8() + "\n";
        f.write(conteudo);
    }
    qputenv("RASTRO_PRINTER_PORTS", ini.toUtf8());
    qputenv("ClientName", "ESTACAO01");
    DefinirEmpresaSessao(banco.conexao(), 1);
    for (const char *sql : {"DELETE FROM ORBIS_MAT.INTEGRACAO_RECURSO", "DELETE FROM ORBIS_MAT.INTEGRACAO_API"}) {
        Consulta q(banco.conexao());
        q.setSql(QString::fromLatin1(sql));
        q.executar();
    }
    TJanelaEstacao janela(banco.conexao(), dialogos);
    janela.PrepararExibicao();
    TF_PontoControleRastreabilidade1 &e = janela.estacao();
    dialogos.escolhasLote.push_back(0);
    e.operacaoTela.atalhoAcionado = Atalho::F3;
    e.ExecutarTratado([&] { e.ExecutarAtalho(); });
    ASSERT_TRUE(e.operacaoTela.selecionouLoteAbate);
    Consulta q(banco.conexao());
    q.setSql(QStringLiteral(
        "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
        "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
        "WHERE C.ID_LOTE_ABATE = :LOTE AND LENGTH(D.NUMERO_DIA) = 16 "
        "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) ORDER BY D.NUMERO_DIA"));
    q.setFloat(QStringLiteral("LOTE"), e.RegistroAbate.idLoteAbate);
    q.abrir();
    ASSERT_FALSE(q.vazia());
    e.operacaoTela.atalhoAcionado = Atalho::F2;
    e.ExecutarTratado([&] { e.ProcessarCodigoLido(q.campo(QStringLiteral("NUMERO_DIA")).comoTexto()); });
    ASSERT_TRUE(e.operacaoTela.leuBrinco) << e.tela.lblMensagem.caption.toStdString();
    // The species company 1 informs here, one the animal allows.
    const int especie = especieDemo(e.RegistroAbate.sexo.value.comoTexto(), int(e.RegistroAbate.idade.codigoFaixa.comoInteiro()));
    e.ExecutarTratado([&] { e.ProcessarCodigoLido(QStringLiteral("G%1").arg(especie)); });
    ASSERT_EQ(e.RegistroAbate.especie.idEspecieGado.comoInteiro(), especie) << e.tela.lblMensagem.caption.toStdString();
    e.operacaoTela.atalhoAcionado = Atalho::F12;
    e.ExecutarTratado([&] { e.ExecutarAtalho(); });
    e.ExecutarTratado([&] { e.FinalizarEvento(); });
    janela.Renderizar();
    EXPECT_TRUE(e.tela.lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")))
        << e.tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(e.tela.lblMensagem.corFonte, Cor::Vermelho) << e.tela.lblMensagem.caption.toStdString();
    EXPECT_TRUE(e.tela.lblMensagem.caption.startsWith(QStringLiteral("REGISTRO NÃO GRAVADO!")))
        << e.tela.lblMensagem.caption.toStdString();
    EXPECT_FALSE(e.tela.ocupado);
    EXPECT_EQ(e.tela.btnConfirma.caption, QStringLiteral("Confirma"));
    qunsetenv("RASTRO_PRINTER_PORTS");
}

TEST(JanelaCores, MessagePanelContrast)
{
    // Technical line (11 pt) and guidance: at least 4.5:1; red refusals are
    // large bold text (20 pt): at least 3:1.
    EXPECT_GE(Cor::Contraste(Cor::Branco, Cor::CinzaMensagem), 4.5);
    EXPECT_GE(Cor::Contraste(Cor::Vermelho, Cor::CinzaMensagem), 3.0);
    EXPECT_NEAR(Cor::Contraste(Cor::Branco, Cor::Preto), 21.0, 0.01);
    EXPECT_NEAR(Cor::Contraste(Cor::Branco, 0x808080), 3.95, 0.01);
}

// ---- Fit -----------------------------------------------------------------------------------

struct CasoTela {
    const char *nome;
    int largura, altura;
    bool cabe;
};

void PrintTo(const CasoTela &c, std::ostream *os) { *os << c.nome; }

class JanelaAjuste : public testing::TestWithParam<CasoTela> {};

TEST_P(JanelaAjuste, FitsWithoutCuttingAnything)
{
    const CasoTela &c = GetParam();
    for (bool classificacao : {true, false}) {
        TTela t;
        t.largura = TTela::LarguraPrincipal + TTela::LarguraQuadroSequencias;
        t.altura = classificacao ? TTela::AlturaComClassificacao : TTela::AlturaSemClassificacao;
        t.pnlTipificacaoQualidade.visivel = classificacao;
        const bool cabe = t.AjustarAoEspaco(c.largura - TJanelaEstacao::MargemMolduraLargura,
                                            c.altura - TJanelaEstacao::MargemMolduraAltura);
        EXPECT_EQ(cabe, c.cabe);
        if (!c.cabe)
            continue;
        EXPECT_LE(t.largura, c.largura - TJanelaEstacao::MargemMolduraLargura);
        EXPECT_LE(t.altura, c.altura - TJanelaEstacao::MargemMolduraAltura);
        // Every visible control lies inside its parent, and the large fonts stay.
        const int barra = TCF_Global_Form7::AlturaPanelToolBar + TCF_Global_Form7::AlturaBevelPanel;
        const auto g = TJanelaEstacao::CalcularGeometria(t, barra);
        const TTela desenho;
        for (const TControle *ctl : t.controles()) {
            EXPECT_EQ(ctl->tamanhoFonte, desenho.controle(ctl->nome)->tamanhoFonte) << ctl->nome.toStdString();
            if (!ctl->visivelEfetivo() || !g.contains(ctl) || ctl->pai == &t.ToolBar1)
                continue;
            const QRect r = g.value(ctl);
            const QRect pai = ctl->pai ? (g.contains(ctl->pai) ? QRect(QPoint(0, 0), g.value(ctl->pai).size()) : QRect())
                                       : QRect(0, 0, t.largura, t.altura - barra);
            if (pai.isNull())
                continue;
            EXPECT_TRUE(pai.contains(r)) << ctl->nome.toStdString() << " " << r.x() << "," << r.y() << " "
                                         << r.width() << "x" << r.height() << " outside " << pai.width() << "x"
                                         << pai.height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Telas, JanelaAjuste,
                         testing::Values(CasoTela{"Tela1280x1024", 1280, 1024, true},
                                         CasoTela{"Tela1366x768", 1366, 768, true},
                                         CasoTela{"Tela1920x1080", 1920, 1080, true},
                                         CasoTela{"Tela1024x600", 1024, 600, false}),
                         [](const testing::TestParamInfo<CasoTela> &i) { return std::string(i.param.nome); });

} // namespace
