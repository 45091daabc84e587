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
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>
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

// A key as the X server delivers it, with its time stamp, to the focused
// widget (the window when none has the focus).
void teclaReal(TJanelaEstacao &janela, int tecla, const QString &texto, quint64 instante)
{
    QWidget *alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &janela;
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    press.setTimestamp(instante);
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    release.setTimestamp(instante + 1);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &janela, &release);
}

void digitarReal(TJanelaEstacao &janela, const QString &texto, quint64 &instante, int intervaloMs)
{
    for (QChar c : texto) {
        const int tecla = c.isLetterOrNumber() ? c.toUpper().unicode() : (c == QLatin1Char('-') ? Qt::Key_Minus : 0);
        teclaReal(janela, tecla, QString(c), instante);
        instante += quint64(intervaloMs);
    }
}

// "X" is a letter the operator types: the pseudo-tag "SB-EX" typed at a
// person's pace reaches the field whole, also when the X is the last key
// and the operator stops there, and Enter reads it as the pseudo-tag.
TEST_F(JanelaOperador, XDigitadoPeloOperadorChegaAoCampo)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const QString pseudo = e().SiglaRastreabilidade.SB_EX;
    ASSERT_TRUE(pseudo.contains(QLatin1Char('X'))) << pseudo.toStdString();
    QApplication::setActiveWindow(janela.get());
    janela->activateWindow();
    janela->Renderizar();
    QApplication::processEvents();
    auto *campo = qobject_cast<QLineEdit *>(janela->widget(t().edtBrinco));
    ASSERT_NE(campo, nullptr);
    ASSERT_TRUE(campo->hasFocus());
    quint64 instante = 1000000;
    digitarReal(*janela, pseudo, instante, 150);
    // The operator stops after the X: it shows once the pause tells it was typed.
    QTest::qWait(400);
    EXPECT_EQ(campo->text(), pseudo);
    EXPECT_EQ(t().edtBrinco.texto(), pseudo);
    teclaReal(*janela, Qt::Key_Return, QStringLiteral("\r"), instante + 500);
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(pseudo));
    EXPECT_EQ(e().operacaoTela.brincoManual, 1);
}

// The same keys at a reader's pace are a wedge read, doubled digits and all.
TEST_F(JanelaOperador, LeituraDoLeitorDeTecladoComDigitosDobrados)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    QString brinco;
    for (int i = 0; brinco.isEmpty() && i < 20; ++i) {
        const QString d = documentoDoLote(i);
        for (int j = 1; j < d.size(); ++j)
            if (d[j] == d[j - 1])
                brinco = d;
    }
    ASSERT_FALSE(brinco.isEmpty());
    QApplication::setActiveWindow(janela.get());
    janela->activateWindow();
    janela->Renderizar();
    QApplication::processEvents();
    // Every key in the same millisecond, as xdotool --delay 0 types them.
    quint64 instante = 2000000;
    digitarReal(*janela, QStringLiteral("X") + brinco, instante, 0);
    teclaReal(*janela, Qt::Key_Return, QStringLiteral("\r"), instante);
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(brinco));
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Brinco OK"));
}

// On a terminal with a serial reader the station waits for the ear tag with
// no field focused ("Aguardando Leitura de Brinco ..."): what the operator
// types goes into the ear-tag field.
TEST_F(JanelaOperador, BrincoDigitadoEnquantoAguardaOLeitor)
{
    e().Parametros.tipo_leitor = Valor(QStringLiteral("S"));
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    ASSERT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    ASSERT_EQ(t().foco, nullptr);
    ASSERT_TRUE(t().pnlAguardandoBrinco.visivel);
    const QString brinco = documentoDoLote(3);
    ASSERT_FALSE(brinco.isEmpty());
    QApplication::setActiveWindow(janela.get());
    janela->activateWindow();
    QApplication::processEvents();
    quint64 instante = 3000000;
    digitarReal(*janela, brinco, instante, 120);
    EXPECT_EQ(t().foco, &t().edtBrinco);
    EXPECT_EQ(t().edtBrinco.texto(), brinco);
    teclaReal(*janela, Qt::Key_Return, QStringLiteral("\r"), instante + 120);
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(brinco));
    EXPECT_EQ(e().operacaoTela.brincoManual, 1);
}

// After a date change the generated-sequences grid shows that date's animals.
TEST_F(JanelaOperador, GradeSegueADataAlterada)
{
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    Consulta q(banco.conexao());
    q.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                            "ID_LOTE_ABATE, SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (99000001, :DATA, 1, :LOTE, 1, '123')"));
    q.setData(QStringLiteral("DATA"), Valor(t().edtDataAbate.data));
    q.setFloat(QStringLiteral("LOTE"), e().RegistroAbate.idLoteAbate);
    q.executar();
    e().ExecutarTratado([&] { e().AtualizarSequenciasGeradas(); });
    ASSERT_EQ(t().grdSequenciaGerada.dados.quantidade(), 1);
    dialogos.respostasEntrada.push_back(QStringLiteral("09/03/2030"));
    t().KeyPreview = true;
    tecla(68, TShiftState{true, true, false});
    ASSERT_EQ(t().edtDataAbate.data, QDate(2030, 3, 9));
    EXPECT_EQ(t().grdSequenciaGerada.dados.quantidade(), 0) << "the grid kept the previous date's animals";
}

// ---- Fit of texts --------------------------------------------------------------------------

// A message of two lines (a failure, a refused date) and a long breed are
// shown whole: their font shrinks until the text fits its box.
TEST_F(JanelaOperador, TextosLongosCabemInteiros)
{
    const QString mensagens[] = {
        QStringLiteral("REGISTRO NÃO GRAVADO! Falha na Integração Ecotrace - Correlacionamento: o serviço não "
                       "respondeu em 1000 ms"),
        QStringLiteral("Data inválida: \"31/02/2024 amanhã\". Informe a data como dd/mm/aaaa."),
    };
    for (const QString &m : mensagens) {
        e().ExecutarTratado([&] { e().MostrarMensagem(m, Cor::Vermelho); });
        janela->Renderizar();
        auto *l = qobject_cast<QLabel *>(janela->widget(t().lblMensagem));
        ASSERT_NE(l, nullptr);
        const QRect caixa = l->contentsRect();
        const QRect texto = QFontMetrics(l->font()).boundingRect(QRect(0, 0, caixa.width(), 1 << 20),
                                                                 Qt::TextWordWrap, m);
        EXPECT_LE(texto.height(), caixa.height()) << m.toStdString();
        EXPECT_GE(l->font().pointSize(), 9);
    }
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const QString brinco = documentoDoLote(4);
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(brinco); });
    ASSERT_TRUE(e().operacaoTela.leuBrinco);
    e().ExecutarTratado([&] { e().ProcessarCodigoLido(QStringLiteral("R7")); });
    janela->Renderizar();
    auto *raca = qobject_cast<QComboBox *>(janela->widget(t().dblkRaca));
    ASSERT_NE(raca, nullptr);
    ASSERT_EQ(raca->currentText(), QStringLiteral("CRUZAMENTO INDUSTRIAL"));
    EXPECT_LE(QFontMetrics(raca->font()).horizontalAdvance(raca->currentText()), raca->width() - 30);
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
