// The window's event routing, offscreen, on a demo database with the local
// ECOTRACE service in this process:
// - one rendering of the screen model per handled event (a scan, a function
//   key, a confirmation);
// - one F12, one confirmation, with the ear-tag field focused after the tag
//   was accepted with F2 or Enter;
// - the next tag typed after a confirmation replaces what the field shows;
// - keys, a wedge code and a click that arrive while a confirmation waits on
//   a stalled service are held and handled afterwards, in order;
// - a burst from a serial reader (ear tag, species and "900000" of several
//   animals in one read) registers every animal with no further scan.
// ESTACAO01 is a keyboard terminal of a reader line (TIPO_LEITOR "L"): after
// every confirmation attempt the ear-tag field takes the focus again.
#include "ui/janela_estacao.h"

#include "db/consulta.h"
#include "enterprise/demo.h"
#include "frame/rotinas.h"
#include "servico_ecotrace.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace rastro;

namespace {

QApplication &aplicacao()
{
    static int argc = 1;
    static char nome[] = "ui_eventos_janela_test";
    static char *argv[] = {nome, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// The lot picker positioned on the test's lot.
class DialogosLote : public teste::DialogosRoteiro {
public:
    qint64 lote = 0;
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override
    {
        ++pesquisasLote;
        Consulta &q = picker.Q_PesquisaLote;
        for (q.primeiro(); !q.eof(); q.proximo())
            if (q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro() == lote)
                return true;
        return false;
    }
};

class EventosJanela : public testing::Test {
protected:
    static void SetUpTestSuite() { aplicacao(); }

    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        DefinirEmpresaSessao(banco.conexao(), 1);
        // Badge at the second point, no label here, nothing else required.
        executar(QStringLiteral(
            "UPDATE ORBIS_PEC.PARAMETROS SET PONTO_LEITURA_CRACHA_RASTREAB = 2, METODO_IDENTIFICA_ANIMAL_ABATE = 'C', "
            "INFORMAR_VEICULO_PONTO1 = 0, INFORMA_GENERO_PRIMEIRO_PONTO = 0, OBRIGA_RACA_PRIMEIRO_PONTO = 0, "
            "NAO_ALTERA_CLASSIF_PONTO_ANT = 0, UTILIZA_SEQ_ESCALA_ABATE = 0 WHERE CODIGO_EMPRESA = 1"));
        ajustarParametros();
        servico = std::make_unique<ServicoEcotrace>(CredenciaisEcotrace{
            QString(), banco.opcoes().usuarioEcotrace, senhaEcotraceDemo(banco.opcoes())});
        ASSERT_NE(servico->iniciar(0), 0);
        Consulta u(banco.conexao());
        u.setSql(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'"));
        u.setTexto(QStringLiteral("URL"), Valor(servico->urlBase()));
        u.executar();

        // The lot: of the demo day, company 1, no registration yet, most heads.
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral(
            "SELECT L.ID_LOTE_ABATE FROM ORBIS_PEC.LOTE_ABATE L "
            "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
            "ORDER BY (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
            "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) DESC, L.ID_LOTE_ABATE"));
        q.setData(QStringLiteral("D"), Valor(banco.dataAbate()));
        q.abrir();
        ASSERT_FALSE(q.vazia());
        dialogos.lote = q.campo(0).comoInteiro();

        janela = std::make_unique<TJanelaEstacao>(banco.conexao(), dialogos);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        QApplication::processEvents();
        ASSERT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
        // F3 chooses the lot; the station then waits for the ear tag.
        tecla(Qt::Key_F3);
        ASSERT_TRUE(e().operacaoTela.selecionouLoteAbate) << t().lblMensagem.caption.toStdString();
        ASSERT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
    }

    void TearDown() override
    {
        janela.reset();
        QApplication::processEvents();
    }

    // A fixture's own parameters, before the station opens.
    virtual void ajustarParametros() {}

    void executar(const QString &sql)
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        q.executar();
    }
    qint64 contar(const QString &sql, const QString &brinco = QString())
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        if (!brinco.isEmpty())
            q.setTexto(QStringLiteral("B"), Valor(brinco));
        q.abrir();
        return q.campo(0).comoInteiro();
    }
    qint64 registrosDoBrinco(const QString &brinco)
    {
        return contar(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :B"), brinco);
    }
    qint64 totalRegistros() { return contar(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE")); }
    int correlacoes() const
    {
        int n = 0;
        for (const auto &req : servico->requisicoes())
            if (ServicoEcotrace::operacaoDoCaminho(req.caminho) == QLatin1String("EnviaCorrelacionamentoAbate"))
                ++n;
        return n;
    }

    TF_PontoControleRastreabilidade1 &e() { return janela->estacao(); }
    TTela &t() { return e().tela; }

    // Where a key typed now goes: the focused widget, else the window.
    QWidget *alvo() const
    {
        QWidget *f = QApplication::focusWidget();
        return f && f->window() == janela.get() ? f : janela.get();
    }
    void tecla(Qt::Key k) { QTest::keyClick(alvo(), k); }
    void digitar(const QString &texto) { QTest::keyClicks(alvo(), texto); }

    // An ear tag from the serial reader.
    void lerBrinco(const QString &brinco) { e().Leitores.ComDataPacket.receber(brinco.toLatin1()); }

    teste::BancoDemoTeste banco;
    DialogosLote dialogos;
    std::unique_ptr<ServicoEcotrace> servico;
    std::unique_ptr<TJanelaEstacao> janela;
};

// ---- One rendering per handled event -----------------------------------------------------------

TEST_F(EventosJanela, UmaRenderizacaoPorEventoTratado)
{
    struct Passo {
        const char *nome;
        std::function<void()> evento;
    };
    const QString brinco = QStringLiteral("90080001");
    const std::vector<Passo> passos = {
        {"leitura do brinco", [&] { lerBrinco(brinco); }},
        {"F5", [&] { tecla(Qt::Key_F5); }},
        {"F7", [&] { tecla(Qt::Key_F7); }},
        {"F12 confirma", [&] { tecla(Qt::Key_F12); }},
        {"leitura do proximo brinco", [&] { lerBrinco(QStringLiteral("90080002")); }},
        {"900000 confirma", [&] { lerBrinco(QStringLiteral("900000")); }},
    };
    for (const Passo &p : passos) {
        const int antes = janela->renderizacoes();
        p.evento();
        EXPECT_EQ(janela->renderizacoes() - antes, 1) << p.nome;
        QApplication::processEvents();
    }
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(registrosDoBrinco(brinco), 1);
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("90080002")), 1);
    // What the operator sees is the model after the last event.
    EXPECT_EQ(static_cast<QLabel *>(janela->widget(t().lblMensagem))->text(), t().lblMensagem.caption);
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
}

// ---- One F12, one confirmation -----------------------------------------------------------------

struct CasoUmF12 {
    const char *nome;
    Qt::Key aceitaBrinco;
};

void PrintTo(const CasoUmF12 &c, std::ostream *os) { *os << c.nome; }

class UmF12Janela : public EventosJanela, public testing::WithParamInterface<CasoUmF12> {};

TEST_P(UmF12Janela, ConfirmaUmaVez)
{
    const QString brinco = QStringLiteral("90070011");
    // The ear-tag field has the focus (the reader line's lot choice gives it);
    // the operator types the tag and accepts it.
    if (t().foco != &t().edtBrinco)
        tecla(Qt::Key_F2);
    ASSERT_EQ(t().foco, &t().edtBrinco);
    ASSERT_EQ(QApplication::focusWidget(), janela->widget(t().edtBrinco));
    digitar(brinco);
    EXPECT_EQ(t().edtBrinco.texto(), brinco);
    tecla(GetParam().aceitaBrinco);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    const qint64 antes = totalRegistros();

    tecla(Qt::Key_F12);

    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(registrosDoBrinco(brinco), 1);
    EXPECT_EQ(totalRegistros(), antes + 1);
    EXPECT_LE(correlacoes(), 1);
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    EXPECT_EQ(static_cast<QLabel *>(janela->widget(t().lblMensagem))->text(), QStringLiteral("CONFIRMADO!"));
}

INSTANTIATE_TEST_SUITE_P(Tabela, UmF12Janela,
                         testing::Values(CasoUmF12{"aceitoComF2", Qt::Key_F2},
                                         CasoUmF12{"aceitoComEnter", Qt::Key_Return}),
                         [](const testing::TestParamInfo<CasoUmF12> &i) { return std::string(i.param.nome); });

// After a confirmation the next tag typed replaces what the ear-tag field
// shows: the field is empty (its Enter handler clears it when it takes the
// focus with no tag read) or its whole text is selected (a rendering must
// not drop the selection).
TEST_F(EventosJanela, BrincoDigitadoAposConfirmarSubstituiOCampo)
{
    lerBrinco(QStringLiteral("90090011"));
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    tecla(Qt::Key_F12);
    ASSERT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    auto *campo = static_cast<QLineEdit *>(janela->widget(t().edtBrinco));
    ASSERT_EQ(QApplication::focusWidget(), campo);
    EXPECT_TRUE(campo->text().isEmpty() || campo->selectedText() == campo->text())
        << "o campo mostra \"" << campo->text().toStdString() << "\" com \"" << campo->selectedText().toStdString()
        << "\" selecionado";
    EXPECT_EQ(campo->text(), t().edtBrinco.texto());
    digitar(QStringLiteral("90090012"));
    EXPECT_EQ(campo->text(), QStringLiteral("90090012"));
    EXPECT_EQ(t().edtBrinco.texto(), QStringLiteral("90090012"));
    tecla(Qt::Key_Return);
    EXPECT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(QStringLiteral("90090012")));
}

// ---- Input held during a confirmation ------------------------------------------------------------

TEST_F(EventosJanela, EntradasDuranteAConfirmacaoRodamDepoisEmOrdem)
{
    const QString primeiro = QStringLiteral("90090001");
    const QString segundo = QStringLiteral("90090002");
    lerBrinco(primeiro);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    // Its correlation carries the species' data.
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    auto *confirma = qobject_cast<QPushButton *>(janela->widget(t().btnConfirma));
    ASSERT_NE(confirma, nullptr);
    ASSERT_TRUE(confirma->isEnabled());

    // The service stalls on the correlation, within the client's time-out.
    RespostaRoteirizada lenta;
    lenta.caminho = QStringLiteral("CorrelacionamentoAbate");
    lenta.atrasoMs = 600;
    servico->adicionarRoteiro(lenta);

    // While the confirmation waits: a click on Confirma, F12, and the next
    // animal's ear tag from the keyboard reader of the line (its digits and
    // Enter, into the ear-tag field the confirmation focuses).
    bool enviados = false;
    bool confirmandoAoEnviar = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (enviados || correlacoes() == 0)
            return;
        enviados = true;
        confirmandoAoEnviar = e().eventosRetidos.confirmando();
        confirma->click();
        tecla(Qt::Key_F12);
        digitar(segundo);
        tecla(Qt::Key_Return);
    });
    vigia.start();
    tecla(Qt::Key_F12);
    vigia.stop();

    ASSERT_TRUE(enviados);
    EXPECT_TRUE(confirmandoAoEnviar);
    EXPECT_EQ(e().eventosRetidos.pendentes(), 0u);
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_FALSE(t().lblMensagemTecnica.caption.contains(QStringLiteral("Nenhuma transação")));
    EXPECT_EQ(correlacoes(), 1);
    EXPECT_EQ(registrosDoBrinco(primeiro), 1);
    EXPECT_EQ(registrosDoBrinco(segundo), 0);
    // The held click and F12 found no ear tag; then the typed tag was read.
    EXPECT_TRUE(e().operacaoTela.leuBrinco);
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(segundo));
    EXPECT_EQ(t().edtBrinco.texto(), segundo);
    EXPECT_EQ(static_cast<QLineEdit *>(janela->widget(t().edtBrinco))->text(), segundo);
}

} // namespace

namespace {

// ---- A burst from the reader line ---------------------------------------------------------------

// The species informed here: each animal's ear tag, its species barcode and
// "900000" arrive from the reader line in one burst.
class RajadaJanela : public EventosJanela {
protected:
    void ajustarParametros() override
    {
        executar(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET INFORMA_GENERO_PRIMEIRO_PONTO = 1 WHERE CODIGO_EMPRESA = 1"));
    }
    // Unregistered documents of the lot with sex and age, and the species
    // each one's sex and band allow.
    std::vector<std::pair<QString, int>> animais(int n)
    {
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral(
            "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D "
            "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
            "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO IT ON IT.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
            "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = IT.ID_ITEM_RECEBIMENTO_GADO "
            "WHERE C.ID_LOTE_ABATE = :L AND D.SEXO IS NOT NULL AND LENGTH(D.NUMERO_DIA) = 16 "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
            "ORDER BY D.NUMERO_DIA"));
        q.setFloat(QStringLiteral("L"), Valor(dialogos.lote));
        q.abrir();
        std::vector<std::pair<QString, int>> r;
        for (; !q.eof() && int(r.size()) < n; q.proximo())
            r.emplace_back(q.campo(0).comoTexto(), especieDemoDoDocumento(banco.conexao(), q.campo(0).comoTexto()));
        return r;
    }
};

TEST_F(RajadaJanela, TodosRegistradosSemOutraLeitura)
{
    const auto lista = animais(4);
    ASSERT_EQ(lista.size(), 4u);
    QByteArray rajada;
    for (const auto &[brinco, especie] : lista) {
        ASSERT_GT(especie, 0) << brinco.toStdString();
        rajada += brinco.toLatin1() + "\rG" + QByteArray::number(especie) + "\r900000\r";
    }
    // A serial reader that ends each code with CR.
    e().Leitores.ComDataPacket.setStringFim(QStringLiteral("\r"));
    const qint64 antes = totalRegistros();
    e().Leitores.ComDataPacket.receber(rajada);
    QElapsedTimer relogio;
    relogio.start();
    while (totalRegistros() < antes + qint64(lista.size()) && relogio.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(totalRegistros(), antes + qint64(lista.size()))
        << t().lblMensagem.caption.toStdString() << " / " << t().lblMensagemTecnica.caption.toStdString();
    for (const auto &[brinco, especie] : lista)
        EXPECT_EQ(registrosDoBrinco(brinco), 1) << brinco.toStdString();
}

} // namespace
