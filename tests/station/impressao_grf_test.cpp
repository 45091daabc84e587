// The station's "Impressora" and "Carregar GRF" buttons on the demo
// database: the label port chosen for as long as the window stays open, the
// next label going to that port, key 99 filled with the station's layout for
// the graphics sender, and "Carregar GRF" hidden when Q_Grf cannot open.
#include "support/banco_teste.h"

#include "db/consulta.h"
#include "frame/rotinas.h"
#include "labels/impressao_grf.h"
#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rastro::teste {
namespace {

// Each test gets its own demo database and scripted dialogs. SetUp fixes the workstation name and
// the session company before any station window is built, so every abrirEstacao call in a test
// sees the same setup.
class ImpressoraEstacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        DefinirEmpresaSessao(c(), 1);
    }

    Conexao &c() { return banco.conexao(); }

    void executar(const QString &sql)
    {
        Consulta q(c());
        q.setSql(sql);
        q.executar();
    }

    // Returns the numero values stored under one clausula_in key, in ascending order and read as
    // doubles; a key with no rows gives an empty vector.
    std::vector<double> chave(int numero)
    {
        Consulta q(c());
        q.setSql(QStringLiteral("select numero from orbis.clausula_in where chave = :chave order by numero"));
        q.setInteiro(QStringLiteral("chave"), numero);
        q.abrir();
        std::vector<double> r;
        for (; !q.eof(); q.proximo())
            r.push_back(q.campo(0).comoNumero());
        return r;
    }

    // The station as the operator finds it once the window is shown.
    std::unique_ptr<TF_PontoControleRastreabilidade1> abrirEstacao()
    {
        // dialogos is shared by reference: tests queue answers in it before a click and read back
        // the ports shown, errors and counts afterwards.
        auto e = std::make_unique<TF_PontoControleRastreabilidade1>(c(), dialogos);
        // FormCreate runs before FormShow, as when the window is created and then displayed;
        // button visibility and Parametros are checked only after both.
        e->FormCreate();
        e->FormShow();
        return e;
    }

    BancoDemoTeste banco;
    DialogosRoteiro dialogos;
};

TEST_F(ImpressoraEstacao, PortaEscolhidaValeEnquantoAJanelaEstiverAberta)
{
    auto e = abrirEstacao();
    ASSERT_TRUE(e->tela.B_Impressora.visivel);
    ASSERT_EQ(e->Parametros.portaImpressora, QStringLiteral("TSPRN"));

    // Each step queues one answer for the port chooser, clicks, then checks the port the chooser
    // opened with and the port kept afterwards.
    struct Passo {
        std::optional<QString> resposta; // nullopt: "&Sair"
        const char *mostrada;            // the port the chooser opens with
        const char *depois;
    };
    // Traced: TSPRN becomes LPT1, "&Sair" keeps LPT1, COM3 replaces it, an empty answer clears the
    // port to "", and the chooser then opens on "" until TSPRN is chosen again.
    const Passo passos[] = {
        {QStringLiteral("LPT1"), "TSPRN", "LPT1"},
        {std::nullopt, "LPT1", "LPT1"},
        {QStringLiteral("COM3"), "LPT1", "COM3"},
        {QString(), "COM3", ""},
        {QStringLiteral("TSPRN"), "", "TSPRN"},
    };
    for (const Passo &p : passos) {
        dialogos.respostasImpressora.push_back(p.resposta);
        // The click goes through ExecutarTratado and BotaoClicado, as a real click does, so any
        // error it raises is collected in dialogos.erros and checked once after the loop.
        e->ExecutarTratado([&] { e->BotaoClicado(e->tela.B_Impressora); });
        // portasImpressoraExibidas grows by one per click, so back() is the port shown for this
        // step.
        EXPECT_EQ(dialogos.portasImpressoraExibidas.back(), QString::fromUtf8(p.mostrada));
        EXPECT_EQ(e->Parametros.portaImpressora, QString::fromUtf8(p.depois));
    }
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();

    // Nothing was stored: the window opened again starts on the spooler.
    dialogos.respostasImpressora.push_back(QStringLiteral("LPT2"));
    // The handler is called directly with LPT2 queued; the second station still reads TSPRN, so
    // the choice lives only in the first window's Parametros.
    e->B_ImpressoraClick();
    auto outra = abrirEstacao();
    EXPECT_EQ(outra->Parametros.portaImpressora, QStringLiteral("TSPRN"));
}

TEST_F(ImpressoraEstacao, ProximaEtiquetaVaiParaAPortaEscolhida)
{
    // LPT1 of this workstation is a file, through the printer-port settings.
    QTemporaryDir dir;
    const QString lpt1 = dir.filePath(QStringLiteral("lpt1.prn"));
    QFile portas(dir.filePath(QStringLiteral("printer-ports.ini")));
    ASSERT_TRUE(portas.open(QIODevice::WriteOnly));
    portas.write(QStringLiteral("[portas]\nLPT1=%1\n").arg(lpt1).toUtf8());
    portas.close();
    // The old value is kept so it can be put back once the label is printed, and later code does
    // not read the temporary settings file.
    const QByteArray anterior = qgetenv("RASTRO_PRINTER_PORTS");
    qputenv("RASTRO_PRINTER_PORTS", portas.fileName().toUtf8());

    auto e = abrirEstacao();
    // Precondition on the demo's identification method: the printing path this test relies on
    // needs "E".
    ASSERT_EQ(e->Parametros.metodoIdentificaAnimalAbate, Valor("E"));
    Consulta lote(c());
    // Uses the lowest batch of the slaughter day, so the inserted record belongs to a batch that
    // already exists.
    lote.setSql(QStringLiteral("select min(id_lote_abate) from orbis_pec.lote_abate where data = :data"));
    lote.setData(QStringLiteral("data"), Valor(e->DataAbate()));
    lote.abrir();
    ASSERT_FALSE(lote.campo(0).isNull());
    Consulta reg(c());
    // Record 990001 with badge 0991 is the row the station is pointed at below, and 0991 is the
    // text searched for in the printed label.
    reg.setSql(QStringLiteral("insert into orbis_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, "
                              "cracha, numero_brinco, id_lote_abate, sequencia_abate, resultado_classificacao, sexo) "
                              "values (990001, :data, 1, '0991', 'BR0000991', :lote, 991, 'EX', 'M')"));
    reg.setData(QStringLiteral("data"), Valor(e->DataAbate()));
    reg.setFloat(QStringLiteral("lote"), lote.campo(0));
    reg.executar();

    dialogos.respostasImpressora.push_back(QStringLiteral("LPT1"));
    e->B_ImpressoraClick();
    // The station's current record is set by hand to the inserted row instead of being read
    // through the station.
    e->RegistroAbate.idRegistroAbate = Valor(990001);
    e->RegistroAbate.numeroCracha = Valor("0991");
    e->ImprimirEtiqueta();
    qputenv("RASTRO_PRINTER_PORTS", anterior);

    QFile f(lpt1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray etiqueta = f.readAll();
    // Only the label's opening and closing commands, the final CR LF and the badge text are
    // checked, not its full layout.
    EXPECT_TRUE(etiqueta.startsWith("^XA")) << etiqueta.constData();
    EXPECT_TRUE(etiqueta.contains("0991")) << etiqueta.constData();
    EXPECT_TRUE(etiqueta.endsWith("^XZ\r\n")) << etiqueta.constData();
}

// Any error, warning or information shown fails the test, perguntar always answers no, and each
// fechar call is counted.
class TelaGrfEstacao : public TelaImpressaoGrf {
public:
    bool perguntar(const QString &) override { return false; }
    void mostrarErro(const QString &t) override { ADD_FAILURE() << t.toStdString(); }
    void mostrarAdvertencia(const QString &t) override { ADD_FAILURE() << t.toStdString(); }
    void mostrarInformacao(const QString &t) override { ADD_FAILURE() << t.toStdString(); }
    void exibirPortaImpressao() override {}
    void fechar() override { ++fechamentos; }
    int fechamentos = 0;
};

TEST_F(ImpressoraEstacao, CarregarGrfPreSelecionaOsPacotesDoLayoutDaEstacao)
{
    auto e = abrirEstacao();
    ASSERT_TRUE(e->tela.B_CarregarGRF.visivel);
    ASSERT_EQ(e->Layout_EXP_GRF(), 1);
    // Rows a previous opening left behind, and another key's rows.
    InserirClausulaIn(c(), 99, QVariant(2.0));
    InserirClausulaIn(c(), 1, QVariant(4.0));

    std::vector<std::vector<int>> marcados;
    std::vector<double> chave99NoDialogo;
    // Runs when the station opens the graphics sender; key 99 is read at that point, before the
    // dialog changes anything.
    dialogos.roteiroImpressaoGrf = [&](Conexao &conexao) {
        chave99NoDialogo = chave(99);
        TelaGrfEstacao tela;
        TF_ImpressaoGRF7 f(conexao, tela);
        f.FormShow();
        auto ids = [&f] {
            std::vector<int> r;
            for (int i = 0; i < f.quantidadePacotes(); ++i)
                if (f.SELECIONADO(i) == 1)
                    r.push_back(int(f.campoPacote(i, QStringLiteral("ID_PACOTE_GRF")).comoInteiro()));
            return r;
        };
        // marcados[0] holds the preselected packages and marcados[1] the selection after
        // inverting; with nine packages, inverting {3, 7} yields the other seven.
        marcados.push_back(ids());
        f.b_InverterSelecaoClick();
        marcados.push_back(ids());
        // "&Sair" must close the screen exactly once.
        f.B_SairClick();
        EXPECT_EQ(tela.fechamentos, 1);
    };
    e->ExecutarTratado([&] { e->BotaoClicado(e->tela.B_CarregarGRF); });

    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(dialogos.impressoesGrf, 1);
    EXPECT_EQ(chave99NoDialogo, (std::vector<double>{1}));
    ASSERT_EQ(marcados.size(), 2u);
    EXPECT_EQ(marcados[0], (std::vector<int>{3, 7}));
    EXPECT_EQ(marcados[1], (std::vector<int>{1, 2, 4, 5, 6, 8, 9}));
    // "&Sair" cleared key 99; key 1 is not the button's.
    EXPECT_TRUE(chave(99).empty());
    EXPECT_EQ(chave(1), (std::vector<double>{4}));
}

TEST_F(ImpressoraEstacao, CarregarGrfFechadoPelaMolduraDeixaAChave99)
{
    auto e = abrirEstacao();
    // With no script set for the graphics sender, nothing clears key 99, so after the click it
    // still holds the layout written for it, 2.
    e->setLayout_EXP_GRF(2);
    e->B_CarregarGRFClick();
    EXPECT_EQ(dialogos.impressoesGrf, 1);
    EXPECT_EQ(chave(99), (std::vector<double>{2}));
    // The next opening starts from the station's layout alone.
    e->setLayout_EXP_GRF(1);
    e->B_CarregarGRFClick();
    // The second opening replaces 2 with 1 instead of adding a row.
    EXPECT_EQ(chave(99), (std::vector<double>{1}));
}

TEST_F(ImpressoraEstacao, SemGraficosNoBancoOBotaoSomeSemMensagem)
{
    struct Caso {
        const char *nome;
        const char *sql; // nullptr: the demo as it is
        bool visivel;
    };
    // Each broken schema must hide "Carregar GRF" without any error, message or warning; the
    // unchanged demo keeps it visible.
    const Caso casos[] = {
        {"demo", nullptr, true},
        {"sem tabela de ligação", "DROP TABLE ORBIS_VEN.LAYOUT_EXP_GRF", false},
        {"sem coluna de pacote", "ALTER TABLE ORBIS_PCP.PACOTE_GRF RENAME COLUMN ID_PACOTE_GRF TO ID_PACOTE", false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh database per case keeps the DROP or RENAME from reaching the other cases or the
        // fixture's database.
        BancoDemoTeste outro;
        DefinirEmpresaSessao(outro.conexao(), 1);
        if (caso.sql) {
            Consulta q(outro.conexao());
            q.setSql(QString::fromUtf8(caso.sql));
            q.executar();
        }
        DialogosRoteiro d;
        TF_PontoControleRastreabilidade1 e(outro.conexao(), d);
        e.FormCreate();
        e.FormShow();
        EXPECT_EQ(e.tela.B_CarregarGRF.visivel, caso.visivel);
        EXPECT_TRUE(d.erros.isEmpty());
        EXPECT_TRUE(d.mensagens.empty());
        EXPECT_TRUE(d.avisos.empty());
    }
}

} // namespace
} // namespace rastro::teste
