// The station's label print: the current registration, "Ultima Etiqueta",
// "Segunda Via" with its state table, the configuration warnings and the
// commit rolling back when the printer fails.
#include "impressao_estacao.h"

#include "banco_etiquetas.h"

#include "db/erro.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

const QDate kData(2024, 5, 14);
// Binds id, badge, date and company, so a registration of another date or company yields no row.
const QString kSql = QStringLiteral(
    "select r.CRACHA, r.SEQUENCIA_ABATE SEQ from orbis_pec.registro_abate r "
    "where r.id_registro_abate = :ID_REGISTRO_ABATE and r.cracha = :CRACHA and r.data_abate = :DATA_ABATE "
    "and r.codigo_empresa = :EMPRESA");

// Records the arguments of each MostrarAviso call so tests can check text, font size and sound.
struct Aviso {
    QString texto;
    int tamanho;
    bool som;
};

// The station window as the label print sees it.
class TelaFalsa : public TelaImpressaoEtiqueta {
public:
    QDate data = kData;
    double sequencia = 0;
    bool painelVisivel = false;
    bool preparada = false;
    std::vector<Aviso> avisos;
    QStringList informacoes;

    QDate dataAbate() const override { return data; }
    double sequenciaSegundaVia() const override { return sequencia; }
    void limparSequenciaSegundaVia() override { sequencia = 0; }
    void exibirPainelSequencia(bool v) override { painelVisivel = v; }
    void prepararSequenciaSegundaVia() override { preparada = true; }
    void MostrarAviso(const QString &t, int tamanho, bool som) override { avisos.push_back({t, tamanho, som}); }
    void mostrarInformacao(const QString &t) override { informacoes << t; }
};

class LabelsImpressaoEstacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.inserirLayout(10, kSql, Valor("<<SEQ>>|<<CRACHA>>"), Valor(), Valor());
        // Inserted out of order on purpose: 502 has the highest sequence (3) of the date for
        // company 1. 504 is a day earlier, and 505 belongs to company 2.
        b.inserirRegistro(501, kData, 1, QStringLiteral("0001"));
        b.inserirRegistro(502, kData, 3, QStringLiteral("0003"));
        b.inserirRegistro(503, kData, 2, QStringLiteral("0002"));
        b.inserirRegistro(504, kData.addDays(-1), 9, QStringLiteral("0009"));
        b.inserirRegistro(505, kData, 8, QStringLiteral("0008"), 2); // another company
        // Sends are captured by g in place of opening the port, which g.portas records.
        impressao.setFabricaAlvo(g.fabrica());
        d.metodoIdentificaAnimalAbate = Valor("E");
        d.idLayoutEtqIdentificaAbate = Valor(10);
        d.layout_etiqueta_ativo = Valor(1);
        d.novo_layout = Valor(1);
        d.defaultCompany = Valor(1);
        d.portaImpressora = QStringLiteral("TSPRN");
        d.idRegistroAbate = Valor(501);
        d.numeroCracha = Valor("0001");
    }

    BancoEtiquetas b;
    TelaFalsa tela;
    GravadorEnvios g;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    ImpressaoEtiquetaEstacao impressao{b.conexao, tela, segundaVia, ultimaEtiqueta};
    DadosEtiquetaEstacao d;
};

TEST_F(LabelsImpressaoEstacao, PrintsTheCurrentRegistration)
{
    impressao.ImprimirEtiqueta(d);
    ASSERT_EQ(g.envios.size(), 1);
    // The template "<<SEQ>>|<<CRACHA>>" filled for 501, with CRLF appended.
    EXPECT_EQ(g.envios[0], QByteArray("1|0001\r\n"));
    EXPECT_EQ(g.portas, QStringList{QStringLiteral("TSPRN")});
    EXPECT_EQ(b.usosLayout(10), 1);
}

TEST_F(LabelsImpressaoEstacao, LastLabelOfTheDateAndCompany)
{
    impressao.B_UltimaEtiquetaClick(d);
    ASSERT_EQ(g.envios.size(), 1);
    // Sequence 3 wins. 9 is from another day and 8 from another company.
    EXPECT_EQ(g.envios[0], QByteArray("3|0003\r\n"));
    EXPECT_FALSE(ultimaEtiqueta);
}

TEST_F(LabelsImpressaoEstacao, LastLabelOnADateWithoutRegistrationsPrintsNothing)
{
    tela.data = kData.addDays(5);
    impressao.B_UltimaEtiquetaClick(d);
    EXPECT_TRUE(g.envios.isEmpty());
    EXPECT_TRUE(tela.informacoes.isEmpty());
    EXPECT_FALSE(ultimaEtiqueta);
    // Even with nothing to print, the layout's use count goes up by one and no information box
    // appears.
    EXPECT_EQ(b.usosLayout(10), 1);
}

TEST_F(LabelsImpressaoEstacao, ButtonsDoNothingUnlessLabelsArePrintedHere)
{
    d.metodoIdentificaAnimalAbate = Valor("C");
    impressao.B_UltimaEtiquetaClick(d);
    impressao.B_SegundaViaClick(d);
    EXPECT_TRUE(g.envios.isEmpty());
    EXPECT_FALSE(ultimaEtiqueta);
    EXPECT_FALSE(segundaVia);
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_FALSE(tela.preparada);
    // Ignored buttons leave the layout's use count at zero.
    EXPECT_EQ(b.usosLayout(10), 0);
}

// The second-copy mode, one row of its state table per case.
struct CasoSegundaVia {
    // Also becomes the test name through teste::nomeCaso.
    const char *descricao;
    bool entrarNoModo;      // "Segunda Via" first
    double sequencia;       // typed in edtSequenciaAbate
    const char *evento;     // "enter" or "imprimir" (another call, such as the commit)
    const char *impresso;   // "" = nothing
    bool informouNaoEncontrada;
};

// gtest prints a failing row by its description instead of raw bytes.
void PrintTo(const CasoSegundaVia &c, std::ostream *os)
{
    *os << c.descricao;
}

// The parameterised suite reuses the same database and stubs as the fixture.
class LabelsSegundaVia : public LabelsImpressaoEstacao, public ::testing::WithParamInterface<CasoSegundaVia> {};

TEST_P(LabelsSegundaVia, FollowsTheStateTable)
{
    const CasoSegundaVia &c = GetParam();
    if (c.entrarNoModo) {
        impressao.B_SegundaViaClick(d);
        EXPECT_TRUE(segundaVia);
        EXPECT_TRUE(tela.painelVisivel);
        EXPECT_TRUE(tela.preparada);
    }
    tela.sequencia = c.sequencia;
    // "enter" is the Enter key in the sequence box. Any other value calls ImprimirEtiqueta, as a
    // commit does.
    if (QByteArray(c.evento) == "enter")
        impressao.TeclaEnterSegundaVia(d);
    else
        impressao.ImprimirEtiqueta(d);

    // An empty expected string means nothing may be sent.
    if (*c.impresso) {
        ASSERT_EQ(g.envios.size(), 1);
        EXPECT_EQ(g.envios[0], QByteArray(c.impresso));
    } else {
        EXPECT_TRUE(g.envios.isEmpty());
    }
    EXPECT_EQ(tela.informacoes,
              c.informouNaoEncontrada ? QStringList{QStringLiteral("Etiqueta não encontrada")} : QStringList{});
    // Back to normal whatever happened.
    EXPECT_FALSE(segundaVia);
    EXPECT_FALSE(ultimaEtiqueta);
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_EQ(tela.sequencia, 0);
}

// Rows: sequence 2 prints. 9 (another date), 8 (another company) and 77 are not found. Zero on
// Enter prints and reports nothing. A commit while waiting prints the typed sequence instead of
// the current registration. Outside the mode, Enter does nothing.
INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsSegundaVia,
    ::testing::Values(
        CasoSegundaVia{"waiting, Enter with a sequence of the date", true, 2, "enter", "2|0002\r\n", false},
        CasoSegundaVia{"waiting, Enter with a sequence of another date", true, 9, "enter", "", true},
        CasoSegundaVia{"waiting, Enter with a sequence of another company", true, 8, "enter", "", true},
        CasoSegundaVia{"waiting, Enter with zero", true, 0, "enter", "", false},
        CasoSegundaVia{"waiting, a confirmation prints the second copy", true, 3, "imprimir", "3|0003\r\n", false},
        CasoSegundaVia{"waiting, a confirmation with an unknown sequence", true, 77, "imprimir", "", true},
        CasoSegundaVia{"normal, Enter", false, 0, "enter", "", false},
        CasoSegundaVia{"normal, a confirmation prints the current registration", false, 0, "imprimir",
                       "1|0001\r\n", false}),
    [](const ::testing::TestParamInfo<CasoSegundaVia> &i) { return teste::nomeCaso(i.param.descricao); });

TEST_F(LabelsImpressaoEstacao, NotFoundThenTheNextCommitPrintsTheNewRegistration)
{
    impressao.B_SegundaViaClick(d);
    tela.sequencia = 55;
    // Sequence 55 does not exist. The box is shown and the mode ends.
    impressao.TeclaEnterSegundaVia(d);
    EXPECT_TRUE(g.envios.isEmpty());
    impressao.ImprimirEtiqueta(d);
    ASSERT_EQ(g.envios.size(), 1);
    // Since the mode has ended, the commit prints registration 501 and not another second-copy
    // lookup.
    EXPECT_EQ(g.envios[0], QByteArray("1|0001\r\n"));
}

TEST_F(LabelsImpressaoEstacao, SecondCopyWinsOverTheLastLabel)
{
    impressao.B_SegundaViaClick(d);
    tela.sequencia = 2;
    impressao.B_UltimaEtiquetaClick(d);
    ASSERT_EQ(g.envios.size(), 1);
    // While waiting for a second copy, "Ultima Etiqueta" prints sequence 2, not the date's last
    // sequence 3, and clears both flags.
    EXPECT_EQ(g.envios[0], QByteArray("2|0002\r\n"));
    EXPECT_FALSE(segundaVia);
    EXPECT_FALSE(ultimaEtiqueta);
}

struct CasoConfiguracao {
    const char *descricao;
    Valor idLayout;
    Valor ativo;
    int ativoNaTabela;      // ATIVO of layout 10's row
    const char *sqlNaTabela; // "" = the usual statement
    const char *aviso;      // "" = no warning: prints
};

void PrintTo(const CasoConfiguracao &c, std::ostream *os)
{
    *os << c.descricao;
}

class LabelsConfiguracaoLayout : public ::testing::TestWithParam<CasoConfiguracao> {};

TEST_P(LabelsConfiguracaoLayout, WarnsThenAbortsSilently)
{
    // Each row builds its own database and stubs, since layout 10's row differs per case.
    const CasoConfiguracao &c = GetParam();
    BancoEtiquetas b;
    b.inserirLayout(10, *c.sqlNaTabela ? QString::fromUtf8(c.sqlNaTabela) : kSql, Valor("<<CRACHA>>"), Valor(),
                    Valor(), 1, c.ativoNaTabela);
    b.inserirRegistro(501, kData, 1, QStringLiteral("0001"));
    TelaFalsa tela;
    GravadorEnvios g;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    ImpressaoEtiquetaEstacao impressao(b.conexao, tela, segundaVia, ultimaEtiqueta);
    impressao.setFabricaAlvo(g.fabrica());
    DadosEtiquetaEstacao d;
    d.metodoIdentificaAnimalAbate = Valor("E");
    d.idLayoutEtqIdentificaAbate = c.idLayout;
    d.layout_etiqueta_ativo = c.ativo;
    d.novo_layout = Valor(1);
    d.defaultCompany = Valor(1);
    d.portaImpressora = QStringLiteral("LPT1");
    d.idRegistroAbate = Valor(501);
    d.numeroCracha = Valor("0001");
    // Set to true so every row, warning or not, must clear it.
    ultimaEtiqueta = true;
    tela.sequencia = 0;

    // An empty aviso means the row must print without any warning.
    if (*c.aviso) {
        EXPECT_THROW(impressao.ImprimirEtiqueta(d), AbortoSilencioso);
        ASSERT_EQ(tela.avisos.size(), 1u);
        EXPECT_EQ(tela.avisos[0].texto.toStdString(), std::string(c.aviso));
        EXPECT_EQ(tela.avisos[0].tamanho, 15);
        EXPECT_FALSE(tela.avisos[0].som);
        EXPECT_TRUE(g.envios.isEmpty());
        EXPECT_EQ(b.usosLayout(10), 0);
    } else {
        impressao.ImprimirEtiqueta(d);
        EXPECT_TRUE(tela.avisos.empty());
        EXPECT_EQ(g.envios.size(), 1);
    }
    EXPECT_FALSE(ultimaEtiqueta);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, LabelsConfiguracaoLayout,
    ::testing::Values(
        CasoConfiguracao{"no layout configured", Valor(), Valor(1), 1, "",
                         "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - "
                         "Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
                         "Identificação!"},
        CasoConfiguracao{"layout inactive", Valor(10), Valor(0), 1, "",
                         "O Layout (10) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", "
                         "alterar o Layout no cadastro de Parâmetros de Compra Gado!"},
        CasoConfiguracao{"Null counts as active", Valor(10), Valor(), 1, "", ""},
        CasoConfiguracao{"no active row", Valor(10), Valor(1), 0, "",
                         "É necessário informar o SQL para o Layout 10, informado em: \"Parâmetros Compra de Gado\" "
                         "- Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
                         "Identificação!"},
        CasoConfiguracao{"blank SQL", Valor(10), Valor(1), 1, "   ",
                         "É necessário informar o SQL para o Layout 10, informado em: \"Parâmetros Compra de Gado\" "
                         "- Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
                         "Identificação!"},
        CasoConfiguracao{"layout of another id", Valor(11), Valor(1), 1, "",
                         "É necessário informar o SQL para o Layout 11, informado em: \"Parâmetros Compra de Gado\" "
                         "- Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
                         "Identificação!"}),
    [](const ::testing::TestParamInfo<CasoConfiguracao> &i) { return teste::nomeCaso(i.param.descricao); });

TEST_F(LabelsImpressaoEstacao, ErrorStillEndsSecondCopyMode)
{
    impressao.B_SegundaViaClick(d);
    tela.sequencia = 2;
    d.portaImpressora = QStringLiteral("/nonexistent-rastro/etiqueta.prn");
    // The unopenable port throws Erro, yet the mode, panel and sequence are reset.
    EXPECT_THROW(impressao.TeclaEnterSegundaVia(d), Erro);
    EXPECT_FALSE(segundaVia);
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_EQ(tela.sequencia, 0);
}

TEST_F(LabelsImpressaoEstacao, FieldByFieldLayoutWhenNotATemplateLayout)
{
    // Template mode is switched off both in the layout row and in the parameters.
    b.executar(QStringLiteral("update orbis_ven.layout_exp set novo_layout = 0 where id_layout_exp = 10"));
    b.inserirCampo(1, 10, 1, 1, 1, QStringLiteral("V"), Valor(), 6, QStringLiteral("CRACHA"));
    b.inserirCampo(1, 10, 1, 2, 2, QStringLiteral("C"), Valor(), 3, QStringLiteral("#"));
    d.novo_layout = Valor(0);
    impressao.ImprimirEtiqueta(d);
    ASSERT_EQ(g.envios.size(), 1);
    // The badge is padded to six characters, "0001  ", then followed by the constant "#".
    EXPECT_EQ(g.envios[0], QByteArray("0001  #\r\n"));
    EXPECT_EQ(b.usosLayout(10), 1);
}

// The commit's print step runs inside its transaction: when the printer
// fails, the registration and the layout's use go with the rollback.
TEST_F(LabelsImpressaoEstacao, CommitRollsBackWhenThePrinterFails)
{
    struct Caso {
        QString porta;
        bool falha;
    };
    // The unopenable path fails and is rolled back. LPT1 goes to g and is committed.
    for (const Caso &c : {Caso{QStringLiteral("/nonexistent-rastro/etiqueta.prn"), true},
                          Caso{QStringLiteral("LPT1"), false}}) {
        b.conexao.iniciarTransacao();
        b.inserirRegistro(600, kData, 20, QStringLiteral("0020"));
        DadosEtiquetaEstacao novo = d;
        novo.idRegistroAbate = Valor(600);
        novo.numeroCracha = Valor("0020");
        novo.portaImpressora = c.porta;
        try {
            impressao.ImprimirEtiqueta(novo);
            b.conexao.confirmarTransacao();
            EXPECT_FALSE(c.falha);
        } catch (const Erro &e) {
            b.conexao.desfazerTransacao();
            EXPECT_TRUE(c.falha);
            // The error message names the port that could not be opened.
            EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(c.porta));
        }
        const qint64 linhas =
            b.valor(QStringLiteral("select count(*) from orbis_pec.registro_abate where id_registro_abate = 600"))
                .comoInteiro();
        EXPECT_EQ(linhas, c.falha ? 0 : 1) << c.porta.toStdString();
        // The layout's use is written in the same transaction, so the rollback also removes it.
        EXPECT_EQ(b.usosLayout(10), c.falha ? 0 : 1) << c.porta.toStdString();
    }
    // Only the LPT1 run produced a send.
    ASSERT_EQ(g.envios.size(), 1);
    EXPECT_EQ(g.envios[0], QByteArray("20|0020\r\n"));
}

} // namespace
