// The station's start-up on a real demo database: the parameters and their
// variants, the panels they arrange, the lists and the legend, the
// read-code normalisation and the clock check of a modal opening.
#include "station/ponto_controle.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Each test builds its own fixture, so banco and dialogos are new objects per test; any station a
// test creates is handed banco's connection and dialogos, so SQL run through executar or consultar
// and the station's own queries go through one connection.
class Estacao : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before any station exists; CarregaOsParametrosDaEmpresaEDoTerminal expects this same
        // value back as the loaded estacao parameter.
        qputenv("ClientName", "ESTACAO01");
        // The session company is 1, which is why every UPDATE and DELETE in these tests is limited
        // to CODIGO_EMPRESA = 1, and why defaultCompany still reads 1 even after the parameter row
        // is deleted.
        DefinirEmpresaSessao(banco.conexao(), 1);
    }

    // Runs a statement that returns no rows; tests use it to reshape the demo data before
    // constructing the station, so the station's start-up reads the changed rows.
    void executar(const QString &sql)
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        q.executar();
    }

    // Opens a query and returns only field 0 of the current row, meant for single-value selects
    // such as COUNT(*) or one parameter column; expectations are read from the database this way
    // rather than written as literals.
    Valor consultar(const QString &sql)
    {
        Consulta q(banco.conexao());
        q.setSql(sql);
        q.abrir();
        return q.campo(0);
    }

    teste::BancoDemoTeste banco;
    teste::DialogosRoteiro dialogos;
};

// ---- Parameter variants --------------------------------------------------------------------

struct CasoParametros {
    // Becomes the generated test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so a
    // failure reads like Casos/VariantesParametros.ArrumaOsPaineisPelosParametros/so_genero.
    const char *nome;
    const char *sql; // applied to company 1's row before the start-up
    // The expected outcomes after FormCreate, CarregarParametros, AjustarBotaoImpressora and
    // AjustarLayoutParametros: the printer button, the gender-and-stamp row, and each of the two
    // containers.
    bool impressora;
    bool linhaGeneroCarimbo;
    bool genero;
    bool carimbo;
    // 437 unless one container is alone in the row: gender alone is 437 + 500 = 937, stamp alone
    // is 437 + 503 = 940.
    int larguraGenero;
    int larguraCarimbo;
    // 664 in every case but classificacao_neste_ponto, whose parameter row gives 742 together with
    // the typification-and-quality panel.
    int altura;
    bool tipificacaoQualidade;
};

// Builds the UPDATE for company 1 from five values substituted in order into %1 to %5, with the
// method quoted as a text literal; it always also sets EXIBIR_QUADRO_PONTO1 to 0. Example:
// atualizacao(1, "C", 1, 0, 0) sets badge point 1, method 'C', vehicle on, gender off,
// classification flag off.
QString atualizacao(int ponto, const char *metodo, int veiculo, int genero, int classificacao)
{
    return QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET PONTO_LEITURA_CRACHA_RASTREAB = %1, "
                          "METODO_IDENTIFICA_ANIMAL_ABATE = '%2', INFORMAR_VEICULO_PONTO1 = %3, "
                          "INFORMA_GENERO_PRIMEIRO_PONTO = %4, NAO_ALTERA_CLASSIF_PONTO_ANT = %5, "
                          "EXIBIR_QUADRO_PONTO1 = 0 WHERE CODIGO_EMPRESA = 1")
        .arg(ponto)
        .arg(QString::fromLatin1(metodo))
        .arg(veiculo)
        .arg(genero)
        .arg(classificacao);
}

class VariantesParametros : public Estacao, public testing::WithParamInterface<CasoParametros> {};

// The case's SQL runs before the station is constructed, so CarregarParametros reads the changed
// row; the height is checked between FormCreate and CarregarParametros because FormCreate alone
// sets it to AlturaComClassificacao.
TEST_P(VariantesParametros, ArrumaOsPaineisPelosParametros)
{
    const CasoParametros &c = GetParam();
    executar(QString::fromLatin1(c.sql));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.FormCreate();
    EXPECT_EQ(e.vAlturaForm, TTela::AlturaComClassificacao);
    e.CarregarParametros();
    e.AjustarBotaoImpressora();
    e.AjustarLayoutParametros();

    const TTela &t = e.tela;
    EXPECT_EQ(t.B_Impressora.visivel, c.impressora);
    EXPECT_EQ(t.pnlGeneroCarimbo.visivel, c.linhaGeneroCarimbo);
    EXPECT_EQ(t.pnlGeneroContainer.visivelEfetivo(), c.genero);
    EXPECT_EQ(t.pnlCarimboContainer.visivelEfetivo(), c.carimbo);
    EXPECT_EQ(t.pnlGenero.largura, c.larguraGenero);
    EXPECT_EQ(t.pnlCarimbo.largura, c.larguraCarimbo);
    EXPECT_EQ(t.altura, c.altura);
    EXPECT_EQ(t.pnlTipificacaoQualidade.visivel, c.tipificacaoQualidade);
    // No parameter combination may leave the RFID read error raised.
    EXPECT_FALSE(e.operacaoTela.erroLeituraRFID);
}

// Rows pair by index with the atualizacoes array in montarCasos, which fills in every empty sql
// here; only the first row keeps its own DELETE. Example: so_carimbo pairs with atualizacao(1,
// "C", 1, 0, 0), vehicle on and gender off, so only the stamp container shows, at width 437 + 503.
const CasoParametros casosParametros[] = {
    {"sem_linha_de_parametros", "DELETE FROM ORBIS_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1", false, false, false,
     false, 437, 437, 664, false},
    {"etiqueta_neste_ponto", "", true, false, false, false, 437, 437, 664, false},
    {"etiqueta_no_ponto_2", "", false, false, false, false, 437, 437, 664, false},
    {"cracha_neste_ponto", "", false, false, false, false, 437, 437, 664, false},
    {"so_carimbo", "", false, true, false, true, 437, 437 + 503, 664, false},
    {"genero_e_carimbo", "", false, true, true, true, 437, 437, 664, false},
    {"so_genero", "", false, true, true, false, 437 + 500, 437, 664, false},
    {"classificacao_neste_ponto", "", false, false, false, false, 437, 437, 742, true},
};

// Copies the table and swaps in the generated UPDATE wherever the matching atualizacoes entry is
// not empty.
std::vector<CasoParametros> montarCasos()
{
    // Static so the Latin-1 bytes that each case's raw sql pointer refers to remain after this
    // function returns, through instantiation and every test run.
    static std::vector<QByteArray> sqls;
    // Index i here must match row i of casosParametros; the leading null QString leaves the first
    // row's DELETE in place.
    const QString atualizacoes[] = {
        QString(),
        atualizacao(1, "E", 0, 0, 0),
        atualizacao(2, "E", 0, 0, 0),
        atualizacao(1, "C", 0, 0, 0),
        atualizacao(1, "C", 1, 0, 0),
        atualizacao(1, "C", 1, 1, 0),
        atualizacao(1, "C", 0, 1, 0),
        atualizacao(2, "C", 0, 0, 1),
    };
    std::vector<CasoParametros> casos;
    for (size_t i = 0; i < std::size(casosParametros); ++i) {
        CasoParametros c = casosParametros[i];
        // An empty entry means the table row's own sql is kept unchanged.
        if (!atualizacoes[i].isEmpty()) {
            sqls.push_back(atualizacoes[i].toLatin1());
            c.sql = sqls.back().constData();
        }
        casos.push_back(c);
    }
    return casos;
}

// The parameter values are built once when the suite is instantiated, before any fixture or
// database exists.
INSTANTIATE_TEST_SUITE_P(Casos, VariantesParametros, testing::ValuesIn(montarCasos()),
                         [](const testing::TestParamInfo<CasoParametros> &i) { return std::string(i.param.nome); });

// Deleting company 1's row leaves every listed parameter null, while the printer port falls back
// to "TSPRN" and Layout_EXP_GRF to 0.
TEST_F(Estacao, SemLinhaDeParametrosTudoFicaNulo)
{
    executar(QStringLiteral("DELETE FROM ORBIS_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.CarregarParametros();
    const TParametros &p = e.Parametros;
    for (const Valor *v : {&p.pontoLeituraCracha, &p.metodoIdentificaAnimalAbate, &p.idLayoutEtqIdentificaAbate,
                           &p.modoDesclassificacaoRastreab, &p.motivoDesclassificacaoCanaleta,
                           &p.utilizaSeqLoteAutomatica, &p.permiteAlterarSeq, &p.limpa_brinco_primeiro_ponto,
                           &p.obriga_raca_primeiro_ponto, &p.informa_genero_primeiro_ponto, &p.tolerancia_mes,
                           &p.utiliza_tolerancia_descl_idade, &p.layout_etiqueta_ativo,
                           &p.exibi_quadro_sequencia_gerada, &p.informar_veiculo_ponto1,
                           &p.ponto_desclass_cronologia, &p.novo_layout, &p.NaoAlteraClassifPontoAnt})
        EXPECT_TRUE(v->isNull());
    // A null value compares unequal to 1 and to "C", so a missing row never acts as badge point 1
    // or method C.
    EXPECT_FALSE(valorIgual(p.pontoLeituraCracha, 1));
    EXPECT_FALSE(valorIgual(p.metodoIdentificaAnimalAbate, "C"));
    EXPECT_EQ(p.portaImpressora, QStringLiteral("TSPRN"));
    EXPECT_EQ(e.Layout_EXP_GRF(), 0);
    // The company and the terminal still come from the session and the
    // terminal's row.
    EXPECT_TRUE(valorIgual(p.defaultCompany, 1));
    EXPECT_TRUE(valorIgual(p.tipo_leitor, "L"));
}

// The expected values are read from the demo tables with the same filters the station is expected
// to use, so the test follows whatever the demo data holds.
TEST_F(Estacao, CarregaOsParametrosDaEmpresaEDoTerminal)
{
    executar(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET TOLERANCIA_MES = NULL, "
                            "NAO_ALTERA_CLASSIF_PONTO_ANT = NULL WHERE CODIGO_EMPRESA = 1"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.CarregarParametros();
    const TParametros &p = e.Parametros;
    EXPECT_TRUE(valorIgual(p.defaultCompany, 1));
    EXPECT_TRUE(valorIgual(p.estacao, "ESTACAO01"));
    EXPECT_TRUE(valorIgual(p.tipo_leitor, "L"));
    EXPECT_TRUE(valorIgual(p.tolerancia_mes, 0)) << "an empty tolerance reads 0";
    EXPECT_TRUE(valorIgual(p.NaoAlteraClassifPontoAnt, 0)) << "an empty flag reads 0";
    EXPECT_EQ(p.metodoIdentificaAnimalAbate,
              consultar(QStringLiteral("SELECT METODO_IDENTIFICA_ANIMAL_ABATE FROM ORBIS_PEC.PARAMETROS "
                                       "WHERE CODIGO_EMPRESA = 1")));
    const Valor layout = consultar(QStringLiteral(
        "SELECT ID_LAYOUT_ETQ_IDENTIFICA_ABATE FROM ORBIS_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    // Guards the next comparison: with a null layout the test would only compare nothing with
    // nothing.
    EXPECT_FALSE(layout.isNull());
    EXPECT_EQ(e.Layout_EXP_GRF(), layout.comoNumero());
    EXPECT_EQ(p.layout_etiqueta_ativo,
              consultar(QStringLiteral("SELECT L.ATIVO FROM ORBIS_VEN.LAYOUT_EXP L, ORBIS_PEC.PARAMETROS P "
                                       "WHERE L.ID_LAYOUT_EXP = P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE "
                                       "AND P.CODIGO_EMPRESA = 1")));
    EXPECT_EQ(p.tipo_sequencia_abate,
              consultar(QStringLiteral("SELECT TIPO_SEQUENCIA_ABATE FROM ORBIS.CONFIG_ORBIS")));
    EXPECT_EQ(p.buscaSequenciaRastreabilidade,
              consultar(QStringLiteral("SELECT BUSCAR_SEQ_RASTREABILIDADE FROM ORBIS.CONFIG_ORBIS")));
    // The anomaly motives are fixed strings, not read from the database.
    const TAnomalia &a = e.RegistroAbate.anomalias;
    EXPECT_EQ(a.DIA.siglaMotivo, QStringLiteral("B#D.I.A."));
    EXPECT_EQ(a.sexo.siglaMotivo, QStringLiteral("S#D.I.A."));
    EXPECT_EQ(a.idade.siglaMotivo, QStringLiteral("I#D.I.A."));
    EXPECT_EQ(a.raca.siglaMotivo, QStringLiteral("R#D.I.A."));
    EXPECT_EQ(a.sexoRecebimento.siglaMotivo, QStringLiteral("S#RECEB"));
}

// Dropping a column makes the parameter query fail; start-up must carry on with the company's
// parameters null, still load the terminal's reader type, and show neither a warning nor an error.
TEST_F(Estacao, FalhaDaConsultaDeParametrosNaoInterrompeOInicio)
{
    executar(QStringLiteral("ALTER TABLE ORBIS_PEC.PARAMETROS DROP COLUMN NAO_ALTERA_CLASSIF_PONTO_ANT"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    ASSERT_NO_THROW(e.CarregarParametros());
    EXPECT_TRUE(e.Parametros.pontoLeituraCracha.isNull());
    EXPECT_TRUE(e.Parametros.NaoAlteraClassifPontoAnt.isNull());
    EXPECT_TRUE(valorIgual(e.Parametros.tipo_leitor, "L"));
    EXPECT_TRUE(dialogos.avisos.empty());
    EXPECT_TRUE(dialogos.erros.empty());
}

// A new station for each pass; AtivaLeitor2 is set after CarregarParametros so it replaces the
// loaded value. With the reader active the badge panels narrow from 500 to 372.
TEST_F(Estacao, LeitorRfidAtivoMostraSeuPainelBotaoELampada)
{
    for (const int ativa : {1, 0}) {
        TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
        e.CarregarParametros();
        e.parametroPeriferico.AtivaLeitor2 = ativa;
        e.AjustarLayoutParametros();
        const TTela &t = e.tela;
        EXPECT_EQ(t.pnlIdentificadorRFIDContainer.visivel, ativa == 1);
        EXPECT_EQ(t.btnLeitorRFID.visivel, ativa == 1);
        EXPECT_EQ(t.btnLeitorRFID.habilitado, ativa == 1);
        EXPECT_EQ(t.ComLedRFID.visivel, ativa == 1);
        EXPECT_EQ(t.pnlCracha.largura, ativa == 1 ? 372 : 500);
        EXPECT_EQ(t.pnlAvisoPontoCracha.largura, ativa == 1 ? 372 : 500);
    }
}

// After loading, the sequence panel starts visible; hiding it sets the width back to
// LarguraPrincipal, and the second call checks the width is not reduced twice.
TEST_F(Estacao, QuadroDeSequenciasOcultoDevolveALarguraDaJanela)
{
    executar(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET EXIBIR_QUADRO_PONTO1 = 0 WHERE CODIGO_EMPRESA = 1"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.CarregarParametros();
    ASSERT_TRUE(e.tela.pnlSequenciaGerada.visivel);
    e.AjustarQuadroSequencias();
    EXPECT_FALSE(e.tela.pnlSequenciaGerada.visivel);
    EXPECT_EQ(e.tela.largura, TTela::LarguraPrincipal);
    e.AjustarQuadroSequencias(); // a second call keeps the width
    EXPECT_EQ(e.tela.largura, TTela::LarguraPrincipal);
}

// The panel and width are reset by hand so the test starts from a known hidden state rather than
// whatever CarregarParametros left; showing adds LarguraQuadroSequencias exactly once.
TEST_F(Estacao, QuadroDeSequenciasVisivelSomaSuaLargura)
{
    executar(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET EXIBIR_QUADRO_PONTO1 = 1 WHERE CODIGO_EMPRESA = 1"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.CarregarParametros();
    e.tela.pnlSequenciaGerada.visivel = false;
    e.tela.largura = TTela::LarguraPrincipal;
    e.AjustarQuadroSequencias();
    EXPECT_TRUE(e.tela.pnlSequenciaGerada.visivel);
    EXPECT_EQ(e.tela.largura, TTela::LarguraPrincipal + TTela::LarguraQuadroSequencias);
}

// Counts come straight from the tables, so each list is checked to hold every row its source query
// selects.
TEST_F(Estacao, ListasEMotivosELegendaDeIdade)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.AbrirListasInicio();
    e.PreencherDesclassificacaoManual();
    e.CarregarLegendaIdade();
    EXPECT_EQ(e.CDS_Raca.quantidade(), consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.RACA")).comoInteiro());
    EXPECT_TRUE(e.CDS_Raca.possuiCampo(QStringLiteral("CODIGO_RACA")));
    const qint64 motivos = consultar(QStringLiteral(
        "SELECT COUNT(*) FROM ORBIS_PEC.MOTIVO_DESCLASSIFICACAO WHERE VISIB_CALHA = 1 AND NVL(ATIVO, 1) = 1"))
                               .comoInteiro();
    // Required before front() is used below on the lookup items.
    ASSERT_GT(motivos, 0);
    ASSERT_EQ(qint64(e.tela.dblkDesclassificacao.itens.size()), motivos);
    for (const auto &item : e.tela.dblkDesclassificacao.itens)
        EXPECT_FALSE(item.marcado);
    // Each lookup item's text comes from the first column of the motive query, and every item
    // starts unchecked.
    EXPECT_EQ(e.tela.dblkDesclassificacao.itens.front().texto,
              e.Q_MotivoDesclassificacao.linhas().front().front().comoTexto());
    for (const auto &linha : e.Q_MotivoDesclassificacao.linhas())
        EXPECT_LE(linha[1].comoTexto().size(), 20);
    const qint64 idades = consultar(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.IDADE")).comoInteiro();
    // One legend line per age band; the first line is "code - description" of the band with the
    // smallest MESES_INICIO.
    ASSERT_EQ(e.tela.mmLegendaIdade.linhas.size(), idades);
    const Valor primeira = consultar(QStringLiteral(
        "SELECT CODIGO_IDADE || ' - ' || DESCRICAO FROM ORBIS_PEC.IDADE WHERE MESES_INICIO = "
        "(SELECT MIN(MESES_INICIO) FROM ORBIS_PEC.IDADE)"));
    EXPECT_EQ(e.tela.mmLegendaIdade.linhas.front(), primeira.comoTexto());
}

// Renaming the column makes the legend query fail; the legend stays empty and no error dialog is
// shown.
TEST_F(Estacao, LegendaComErroFicaVaziaSemMensagem)
{
    executar(QStringLiteral("ALTER TABLE ORBIS_PEC.IDADE RENAME COLUMN DESCRICAO TO DESCRICAO_IDADE"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    ASSERT_NO_THROW(e.CarregarLegendaIdade());
    EXPECT_TRUE(e.tela.mmLegendaIdade.linhas.isEmpty());
    EXPECT_TRUE(dialogos.erros.empty());
}

// The same station is used twice, so the second call must hide the button once the graphics table
// is gone rather than keep the earlier result.
TEST_F(Estacao, GraficosIndisponiveisEscondemOBotao)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.AbrirGraficosLayout();
    EXPECT_TRUE(e.tela.B_CarregarGRF.visivel);
    executar(QStringLiteral("DROP TABLE ORBIS_VEN.LAYOUT_EXP_GRF"));
    e.AbrirGraficosLayout();
    EXPECT_FALSE(e.tela.B_CarregarGRF.visivel);
}

// Three toolbar items are hidden before OrganizarToolBar1, and the rest must be packed from 0 with
// each left edge equal to the previous button's left plus its width.
TEST_F(Estacao, BarraDeFerramentasSemEspacoParaBotoesOcultos)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    TTela &t = e.tela;
    t.B_Impressora.visivel = false;
    t.btnLeitorRFID.visivel = false;
    t.ComLedRFID.visivel = false;
    e.OrganizarToolBar1();
    // The visible buttons follow each other with no gap where a hidden one was.
    EXPECT_EQ(t.B_Sair.esquerda, 0);
    EXPECT_EQ(t.B_CarregarGRF.esquerda, t.B_Sair.esquerda + t.B_Sair.largura);
    EXPECT_EQ(t.B_UltimaEtiqueta.esquerda, t.B_CarregarGRF.esquerda + t.B_CarregarGRF.largura);
    EXPECT_EQ(t.SpeedButton2.esquerda, t.B_UltimaEtiqueta.esquerda + t.B_UltimaEtiqueta.largura);
    EXPECT_EQ(t.SpeedButton1.esquerda, t.SpeedButton2.esquerda + t.SpeedButton2.largura);
    EXPECT_EQ(t.ComLed1.esquerda, t.SpeedButton1.esquerda + t.SpeedButton1.largura);
}

// Two stamp rows with their receiving ids as keys; linhaDestacada counts from 0, so row 1 is "B-2"
// with key 20.
TEST_F(Estacao, FecharListasAceitaOItemDestacado)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.CDS_Carimbo.carregar({QStringLiteral("CARIMBO_RECEPCAO"), QStringLiteral("ID_RECEBIMENTO_GADO")},
                           {{Valor("A-1"), Valor(10)}, {Valor("B-2"), Valor(20)}});
    TLookup &carimbo = e.tela.dblkCarimbo;
    // A closed list raises nothing and keeps the key.
    e.FecharListas();
    EXPECT_TRUE(carimbo.chave.isNull());
    carimbo.abrirLista();
    carimbo.linhaDestacada = 1;
    e.FecharListas();
    EXPECT_FALSE(carimbo.listaAberta);
    EXPECT_TRUE(valorIgual(carimbo.chave, 20));
    EXPECT_EQ(carimbo.texto(), QStringLiteral("B-2"));
}

// The id is set to 99 before each pass so the result is visible: with informar 1 the lookup key 20
// is copied, while 0 and null both clear the id to null instead of leaving 99.
TEST_F(Estacao, AtribuirCarimboSoComVeiculoInformado)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.tela.dblkCarimbo.chave = Valor(20);
    struct Caso {
        Valor informar;
        bool atribui;
    };
    for (const Caso &c : {Caso{Valor(1), true}, Caso{Valor(0), false}, Caso{Valor(), false}}) {
        e.Parametros.informar_veiculo_ponto1 = c.informar;
        e.RegistroAbate.id_recebimento_gado = Valor(99);
        e.AtribuirCarimbo();
        if (c.atribui)
            EXPECT_TRUE(valorIgual(e.RegistroAbate.id_recebimento_gado, 20));
        else
            EXPECT_TRUE(e.RegistroAbate.id_recebimento_gado.isNull());
    }
}

// Both readers are set to type "S" with the second active while no port was opened; FormClose must
// still not throw, must close Q_TestaMetodo, and must leave the port closed.
TEST_F(Estacao, FecharJanelaFechaOTesteDeMetodo)
{
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.Q_TestaMetodo.abrir();
    EXPECT_FALSE(e.Q_TestaMetodo.vazia()) << "the demo has the ECOTRACE integration";
    e.parametroPeriferico.TipoLeitor = QStringLiteral("S");
    e.parametroPeriferico.TipoLeitor2 = QStringLiteral("S");
    e.parametroPeriferico.AtivaLeitor2 = 1;
    ASSERT_NO_THROW(e.FormClose()); // closed ports: nothing to close
    EXPECT_FALSE(e.Q_TestaMetodo.ativa());
    EXPECT_FALSE(e.Leitores.ComPort.aberta());
}

TEST_F(Estacao, FormShowCompleto)
{
    // Badge point 1, method E, vehicle on, gender off, classification flag 1; the expected printer
    // button, "Etiqueta" caption, stamp container and height 742 follow from these values.
    executar(atualizacao(1, "E", 1, 0, 1));
    executar(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET UTILIZA_SEQ_ESCALA_ABATE = 0 WHERE CODIGO_EMPRESA = 1"));
    TF_PontoControleRastreabilidade1 e(banco.conexao(), dialogos);
    e.FormCreate();
    e.FormShow();
    const TTela &t = e.tela;
    // The slaughter date defaults to the server's date, not the local clock.
    EXPECT_EQ(t.edtDataAbate.data, DataHoraServidor(banco.conexao()).date());
    EXPECT_FALSE(e.segundaVia);
    EXPECT_FALSE(e.ultimaEtiqueta);
    EXPECT_FALSE(t.PanelSequenciaAbate.visivel);
    EXPECT_TRUE(t.B_Impressora.visivel);
    EXPECT_EQ(t.lblTopoCracha.caption, QStringLiteral("Etiqueta"));
    EXPECT_TRUE(t.pnlAtalhoCracha.caption.isEmpty());
    EXPECT_EQ(t.altura, 742);
    EXPECT_FALSE(t.pnlGeneroContainer.visivel);
    EXPECT_TRUE(t.pnlCarimboContainer.visivel);
    EXPECT_TRUE(e.Q_TestaMetodo.ativa());
    EXPECT_FALSE(t.mmLegendaIdade.linhas.isEmpty());
    EXPECT_TRUE(dialogos.erros.empty());
}

// ---- Read codes and clocks ------------------------------------------------------------------

TEST(NormalizarCodigoLido, CortaOCodigoPeloTamanho)
{
    // Cases traced from the expectations: the code is trimmed first; 34 or more characters keep 15
    // starting after the first 7; 16 to 33 keep the first 15; 15 or fewer stay as they are, and a
    // null stays null.
    struct Caso {
        QString codigo;
        QString esperado;
    };
    // Exactly 34 characters, so it and its 33-character prefix sit on both sides of the cut-over
    // between the two rules.
    const QString trintaEQuatro = QStringLiteral("1234567ABCDEFGHIJKLMNO123456789012");
    const Caso casos[] = {
        {QStringLiteral("1234567890123456789012345678901234567890"), QStringLiteral("890123456789012")},
        {trintaEQuatro, QStringLiteral("ABCDEFGHIJKLMNO")},
        {trintaEQuatro.left(33), trintaEQuatro.left(15)},
        {QStringLiteral("12345678901234567890"), QStringLiteral("123456789012345")},
        {QStringLiteral("1234567890123456"), QStringLiteral("123456789012345")},
        {QStringLiteral("123456789012345"), QStringLiteral("123456789012345")},
        {QStringLiteral("  982000123456789  "), QStringLiteral("982000123456789")},
        {QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QString(), QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TF_PontoControleRastreabilidade1::NormalizarCodigoLido(c.codigo), c.esperado)
            << c.codigo.toStdString();
}

// The server is at 10:00 and the local time is offset in seconds; ±3 hours inclusive allows
// opening and one second more refuses it. The 24-hour case has the same clock time on another day
// and is refused, so the date is compared as well as the time.
TEST(RelogiosCompativeis, TresHorasDeDiferencaNoMaximo)
{
    const QDateTime servidor(QDate(2024, 5, 14), QTime(10, 0, 0));
    struct Caso {
        qint64 segundosLocal;
        bool abre;
    };
    const Caso casos[] = {
        {0, true},
        {3 * 3600, true},
        {3 * 3600 + 1, false},
        {-3 * 3600, true},
        {-3 * 3600 - 1, false},
        {24 * 3600, false},
        {-(14 * 3600 + 1), false}, // across midnight into the previous day
    };
    // Server is passed first and local second; the offset is printed on failure to identify the
    // case.
    for (const Caso &c : casos)
        EXPECT_EQ(TF_PontoControleRastreabilidade1::RelogiosCompativeis(servidor, servidor.addSecs(c.segundosLocal)),
                  c.abre)
            << c.segundosLocal;
    // The refusal text is fixed and checked literally.
    EXPECT_EQ(TF_PontoControleRastreabilidade1::MensagemRelogioIncompativel(),
              QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
}

} // namespace
