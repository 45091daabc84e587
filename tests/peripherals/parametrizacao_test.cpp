// The terminal's peripheral parameters read from a real SQLite database.
#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "parametrizacao_periferico.h"

#include "apoio_perifericos.h"
#include "tabela_parametro_balanca.h"

#include <QFile>
#include <QRegularExpression>
#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Holds one parity case: the stored text and the enum the converter must return for it.
struct CasoParidade {
    QString texto;
    TParidadePeriferico esperada;
};

// Prints the case as its quoted text, so gtest failure output shows the input instead of raw
// struct bytes.
void PrintTo(const CasoParidade &c, std::ostream *os) { *os << "\"" << c.texto.toStdString() << "\""; }

class ConversaoParidade : public ::testing::TestWithParam<CasoParidade> {};

TEST_P(ConversaoParidade, TextoParaParidade)
{
    EXPECT_EQ(ConverterParidade(GetParam().texto), GetParam().esperada) << GetParam().texto.toStdString();
}

// Matching ignores case and accepts the accented forms "ÍMPAR", "ímpar" and "Ímpar". "IMPAR"
// without the accent, " PAR" with a leading space and a null string all fall to ppEspaco, so any
// unrecognised text becomes space parity.
INSTANTIATE_TEST_SUITE_P(Casos, ConversaoParidade,
                         ::testing::Values(CasoParidade{QStringLiteral("NENHUM"), ppNenhum},
                                           CasoParidade{QStringLiteral("nenhum"), ppNenhum},
                                           CasoParidade{QStringLiteral("Par"), ppPar},
                                           CasoParidade{QStringLiteral("ÍMPAR"), ppImpar},
                                           CasoParidade{QStringLiteral("ímpar"), ppImpar},
                                           CasoParidade{QStringLiteral("Ímpar"), ppImpar},
                                           CasoParidade{QStringLiteral("IMPAR"), ppEspaco},
                                           CasoParidade{QStringLiteral("marca"), ppMarca},
                                           CasoParidade{QStringLiteral("ESPACO"), ppEspaco},
                                           CasoParidade{QStringLiteral(" PAR"), ppEspaco},
                                           CasoParidade{QString(), ppEspaco}),
    [](const ::testing::TestParamInfo<CasoParidade> &i) { return teste::nomeCaso(i.index, i.param.texto); });

struct CasoFluxo {
    QString texto;
    TControleFluxo esperado;
};

void PrintTo(const CasoFluxo &c, std::ostream *os) { *os << "\"" << c.texto.toStdString() << "\""; }

class ConversaoFluxo : public ::testing::TestWithParam<CasoFluxo> {};

TEST_P(ConversaoFluxo, TextoParaFluxo)
{
    EXPECT_EQ(ConverterControleFluxo(GetParam().texto), GetParam().esperado) << GetParam().texto.toStdString();
}

// Flow-control text also ignores case. Unrecognised text, including "XON/XOFF" and a null string,
// falls to cfNenhum, unlike parity, whose fallback is ppEspaco.
INSTANTIATE_TEST_SUITE_P(Casos, ConversaoFluxo,
                         ::testing::Values(CasoFluxo{QStringLiteral("NENHUM"), cfNenhum},
                                           CasoFluxo{QStringLiteral("hardware"), cfHardware},
                                           CasoFluxo{QStringLiteral("Software"), cfSoftware},
                                           CasoFluxo{QStringLiteral("XON/XOFF"), cfNenhum},
                                           CasoFluxo{QString(), cfNenhum}),
    [](const ::testing::TestParamInfo<CasoFluxo> &i) { return teste::nomeCaso(i.index, i.param.texto); });

// Each test opens a new SQLite file in its own temporary directory. The table is created inside
// each test, so a test can leave one column out.
class CarregarParametrizacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        teste::garantirApp();
        ASSERT_TRUE(dir.isValid());
        ParametrosConexao p;
        p.banco = dir.filePath(QStringLiteral("perifericos.db"));
        p.usuario = QStringLiteral("rastro");
        p.criarSeAusente = true;
        c.abrir(p);
    }

    // An empty semColuna builds the full table. Otherwise the named column is omitted, as the
    // TERMINAL_DIF cases do.
    void criarTabela(const QString &semColuna = QString()) { teste::criarTabelaParametroBalanca(c, semColuna); }

    // Builds the column list and the named-parameter list in step from valores, after the two key
    // columns. For example, {{"SLEEP", 250}} gives "CODIGO_EMPRESA, ESTACAO, SLEEP" and
    // ":CODIGO_EMPRESA, :ESTACAO, :SLEEP". Columns not listed are left to the table.
    void inserir(const QString &estacao, int empresa, const QList<QPair<QString, Valor>> &valores)
    {
        QString nomes = QStringLiteral("CODIGO_EMPRESA, ESTACAO");
        QString params = QStringLiteral(":CODIGO_EMPRESA, :ESTACAO");
        for (const auto &v : valores) {
            nomes += QStringLiteral(", ") + v.first;
            params += QStringLiteral(", :") + v.first;
        }
        Consulta q(c);
        q.setSql(QStringLiteral("INSERT INTO ORBIS_PCP.PARAMETRO_BALANCA (%1) VALUES (%2)").arg(nomes, params));
        q.setInteiro(QStringLiteral("CODIGO_EMPRESA"), empresa);
        q.setTexto(QStringLiteral("ESTACAO"), estacao);
        // Text and null values are bound as text and every other value as float. Integers such as
        // 250 therefore go in as floats, and the loader's integer fields still read them back as
        // 250.
        for (const auto &v : valores) {
            if (v.second.isTexto() || v.second.isNull())
                q.setTexto(v.first, v.second);
            else
                q.setFloat(v.first, v.second);
        }
        q.executar();
    }

    QTemporaryDir dir;
    Conexao c;
};

// One row differs only in station and the other only in company, so the loader must match both
// keys to find a row. Here it finds none and returns its defaults.
TEST_F(CarregarParametrizacao, SemLinhaFicamOsPadroes)
{
    criarTabela();
    inserir(QStringLiteral("OUTRA"), 1, {{QStringLiteral("TIPO_LEITOR"), QStringLiteral("S")}});
    inserir(QStringLiteral("TERMINAL01"), 2, {{QStringLiteral("TIPO_LEITOR"), QStringLiteral("S")}});

    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("TERMINAL01"));
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_TRUE(p.TipoLeitor.isEmpty());
    EXPECT_TRUE(p.TipoLeitor2.isEmpty());
    // With no row, both stabilisation flags default to 1. Compare the 0 read from NULL in
    // LinhaComConversoes once a row exists.
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(p.ParidadeLeitor, ppNenhum);
    EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum);
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
}

TEST_F(CarregarParametrizacao, LinhaComConversoes)
{
    criarTabela();
    inserir(QStringLiteral("TERMINAL01"), 1,
            {{QStringLiteral("ARMAZENA_BUFFER"), 1},
             {QStringLiteral("BALANCA"), QStringLiteral("toledo")},
             {QStringLiteral("PORTA"), QStringLiteral("com3")},
             {QStringLiteral("SLEEP"), 250},
             {QStringLiteral("CARACTER_ESTAB"), QStringLiteral("EST")},
             {QStringLiteral("CARACTER_ZERADA"), QStringLiteral("O")},
             {QStringLiteral("MASCARA_STRING_PESO"), QStringLiteral("ab#0")},
             {QStringLiteral("VARIACAO_VERIFICACAO_PESO"), 3},
             {QStringLiteral("BITS_PARADA"), 1.5},
             {QStringLiteral("PARIDADE"), QStringLiteral("par")},
             {QStringLiteral("CONTROLE_FLUXO"), QStringLiteral("software")},
             {QStringLiteral("PORTA_LEITOR"), QStringLiteral("/dev/ttyUSB0")},
             {QStringLiteral("TIPO_LEITOR"), QStringLiteral("s")},
             {QStringLiteral("STRING_INICIO_LEITOR"), QStringLiteral("\\x02")},
             {QStringLiteral("STRING_FIM_LEITOR"), QStringLiteral("\r\n")},
             {QStringLiteral("BITS_SEGUNDOS_LEITOR"), 19200},
             {QStringLiteral("BITS_DADOS_LEITOR"), 7},
             {QStringLiteral("PARIDADE_LEITOR"), QStringLiteral("ímpar")},
             {QStringLiteral("CONTROLE_FLUXO_LEITOR"), QStringLiteral("Hardware")},
             {QStringLiteral("ATIVA_LEITOR_2"), 1},
             {QStringLiteral("PORTA_LEITOR_2"), QStringLiteral("com2")},
             {QStringLiteral("TIPO_LEITOR_2"), QStringLiteral("S ")},
             {QStringLiteral("PARIDADE_LEITOR_2"), QStringLiteral("IMPAR")},
             {QStringLiteral("BITS_PARADA_LEITOR_2"), 2},
             {QStringLiteral("UTILIZA_ESTABILIZACAO_BALANCA"), 0},
             {QStringLiteral("USA_SPOOL_IMPRESSAO_ETIQUETA"), 2},
             {QStringLiteral("TERMINAL_SEM_PORTA_SERIAL"), 1},
             {QStringLiteral("TERMINAL_DIF"), 4}});

    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("TERMINAL01"));
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_TRUE(p.ArmazenaBuffer);
    // BALANCA, PORTA and PORTA_LEITOR are upper-cased. CARACTER_ESTAB "EST" keeps only its first
    // character, "E".
    EXPECT_EQ(p.Balanca, QStringLiteral("TOLEDO"));
    EXPECT_EQ(p.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(p.TempoEspera, 250);
    EXPECT_EQ(p.CaracterEstab, QStringLiteral("E"));
    EXPECT_EQ(p.CaracterOsc, QStringLiteral("O"));
    EXPECT_EQ(p.MascaraStringPeso, QStringLiteral("ab#0"));  // no conversion
    EXPECT_DOUBLE_EQ(p.VariacaoVerificacaoPeso, 3.0);
    EXPECT_DOUBLE_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppPar);
    EXPECT_EQ(p.ControleFluxo, cfSoftware);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QStringLiteral("/DEV/TTYUSB0"));
    // The reader types are not normalised: "s" stays lower-case and TIPO_LEITOR_2 keeps its
    // trailing space.
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("s"));  // kept as stored
    EXPECT_EQ(p.StringInicioLeitor, QStringLiteral("\\x02"));  // verbatim, no escape decoding
    EXPECT_EQ(p.StringFimLeitor, QStringLiteral("\r\n"));
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.BitsDadosLeitor, 7);
    // BITS_PARADA_LEITOR was never inserted, so its NULL reads as 0.0.
    EXPECT_DOUBLE_EQ(p.BitsParadaLeitor, 0.0);  // NULL
    EXPECT_EQ(p.ParidadeLeitor, ppImpar);
    EXPECT_EQ(p.ControleFluxoLeitor, cfHardware);
    EXPECT_EQ(p.AtivaLeitor2, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitor2, QStringLiteral("COM2"));
    EXPECT_EQ(p.TipoLeitor2, QStringLiteral("S "));
    // "IMPAR" without the accent is not recognised as odd parity, matching the conversion table.
    EXPECT_EQ(p.ParidadeLeitor2, ppEspaco);
    EXPECT_DOUBLE_EQ(p.BitsParadaLeitor2, 2.0);
    EXPECT_EQ(p.ParidadeLeitorPH, ppEspaco);  // NULL parity is space
    EXPECT_EQ(p.ControleFluxoLeitorPH, cfNenhum);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);  // NULL reads as 0 once the row exists
    // USA_SPOOL_IMPRESSAO_ETIQUETA was stored as 2, which does not count as true.
    EXPECT_FALSE(p.UsaSpoolImpressaoEtiqueta);     // only 1 is true
    EXPECT_EQ(p.TerminalSemPortaSerial, 1);
    EXPECT_EQ(p.terminalDIF, 4);
}

// With TERMINAL_DIF missing from the table and a matching row present, the load throws Erro.
TEST_F(CarregarParametrizacao, ColunaAusenteFalhaACarga)
{
    criarTabela(QStringLiteral("TERMINAL_DIF"));
    inserir(QStringLiteral("TERMINAL01"), 1, {{QStringLiteral("TIPO_LEITOR"), QStringLiteral("S")}});
    EXPECT_THROW(CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("TERMINAL01")), Erro);
}

TEST_F(CarregarParametrizacao, TabelaSemLinhaNaoExigeColunas)
{
    // Columns are read only from a row: an empty result returns the defaults.
    criarTabela(QStringLiteral("TERMINAL_DIF"));
    // The same missing column causes no error when no row matches, because columns are only read
    // from a returned row.
    EXPECT_FALSE(CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("TERMINAL01")).Parametrizado);
}

// The enterprise schema of the embedded database has every column the
// loader reads.
TEST_F(CarregarParametrizacao, EsquemaDoBancoEmbutidoTemTodasAsColunas)
{
    // Reads the schema file from the source tree and skips the test if it is absent.
    const QString arquivo = teste::diretorioFonte() +
                            QStringLiteral("/src/enterprise/sql/sqlite/orbis_pcp.sql");
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "enterprise schema not found: " << arquivo.toStdString();
    const QString sql = QString::fromUtf8(f.readAll());
    // Non-greedy match from the CREATE TABLE up to the first line that is just ");".
    // DotMatchesEverything lets the match span lines, and case is ignored.
    const QRegularExpression re(QStringLiteral("CREATE TABLE ORBIS_PCP\\.PARAMETRO_BALANCA\\s*\\(.*?\\n\\);"),
                                QRegularExpression::DotMatchesEverythingOption |
                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    ASSERT_TRUE(m.hasMatch());
    // chopped(1) removes the closing semicolon, so the statement is executed without it.
    c.executarDireto(m.captured(0).chopped(1));
    // 'MARCA' in upper case must still convert to ppMarca through the real schema's column types.
    inserir(QStringLiteral("TERMINAL01"), 1,
            {{QStringLiteral("TIPO_LEITOR"), QStringLiteral("S")},
             {QStringLiteral("PARIDADE_LEITOR"), QStringLiteral("MARCA")}});
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("TERMINAL01"));
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("S"));
    EXPECT_EQ(p.ParidadeLeitor, ppMarca);
}

} // namespace
