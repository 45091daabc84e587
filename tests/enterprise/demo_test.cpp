// The demo data: deterministic, shaped like a real slaughter day, and the
// command that creates it.
#include "apoio_enterprise.h"
#include "esquema_sqlite.h"
#include "sqlite_util.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Checks the demo database generator. The same options must give the same data, compared as
// per-table digests, while another seed changes only the generated tables. Recreating a file
// replaces its data, and a non-database file is refused unless forced. The generated slaughter day
// must hold what the station queries, and label layouts must agree with their SQL. Role passwords
// a connection would refuse must stop creation before any file exists, and the command-line tool
// must give the expected exit codes. opcoesFixas supplies the fixed date and document counts, and
// one suite fixture builds a shared database for the slaughter-day queries.
OpcoesDemo opcoesFixas()
{
    OpcoesDemo o;
    o.dataAbate = QDate(2024, 5, 14);
    o.documentos = 700;
    o.documentosPorDia = 500;
    return o;
}

// A digest of every row of every table, but the role's (its salt is random).
QMap<QString, QByteArray> conteudo(const QString &caminho)
{
    Conexao c;
    ParametrosConexao p;
    p.banco = caminho;
    c.abrir(p);
    sqlite3 *db = handleSqlite(c);
    QMap<QString, QByteArray> r;
    for (const QString &tabela : tabelasSqlite(db)) {
        if (tabela == QLatin1String("ORBIS.PAPEL_BANCO"))
            continue;
        QCryptographicHash h(QCryptographicHash::Sha256);
        sqlite::Comando q(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(tabela));
        while (q.proximo())
            for (int i = 0; i < q.colunas(); ++i)
                h.addData(q.texto(i).toUtf8() + '\x1f');
        // The map is keyed by table name, so two databases compare table by table.
        r.insert(tabela, h.result().toHex());
    }
    return r;
}

// A fixed role password lets creation run without the environment variable the command uses.
QString criarEm(const QTemporaryDir &pasta, const OpcoesDemo &o)
{
    const QString caminho = pasta.filePath(QStringLiteral("demo.db"));
    OpcoesCriacao criacao;
    criacao.senhaPapel = QStringLiteral("SENHADETESTE");
    criarBancoSqlite(caminho, o, criacao);
    return caminho;
}

TEST(EnterpriseDemo, MesmasOpcoesMesmosDados)
{
    QTemporaryDir a, b, c;
    const auto primeiro = conteudo(criarEm(a, opcoesFixas()));
    const auto segundo = conteudo(criarEm(b, opcoesFixas()));
    EXPECT_EQ(primeiro, segundo);
    OpcoesDemo outra = opcoesFixas();
    // Changing only the seed must change the documents while the fixed catalogues stay identical.
    outra.semente += 1;
    const auto terceiro = conteudo(criarEm(c, outra));
    EXPECT_NE(primeiro.value(QStringLiteral("ORBIS_PEC.DIA")), terceiro.value(QStringLiteral("ORBIS_PEC.DIA")));
    EXPECT_EQ(primeiro.value(QStringLiteral("ORBIS_PEC.RACA")), terceiro.value(QStringLiteral("ORBIS_PEC.RACA")))
        << "os cadastros fixos não dependem da semente";
}

TEST(EnterpriseDemo, RecriarSubstituiOsDadosENaoTocaOutrosArquivos)
{
    QTemporaryDir pasta;
    const QString caminho = criarEm(pasta, opcoesFixas());
    OpcoesDemo menor = opcoesFixas();
    menor.documentos = 50;
    // Recreating over the 700-document file leaves exactly 50 rows, so the old data is replaced,
    // not added to.
    const ResumoBanco r = criarBancoSqlite(caminho, menor, {false, QStringLiteral("X"), true});
    EXPECT_EQ(r.linhas(QStringLiteral("ORBIS_PEC.DIA")), 50);

    const QString alheio = pasta.filePath(QStringLiteral("alheio.db"));
    QFile f(alheio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("não é um banco de dados");
    f.close();
    // Unforced creation over a file that is not a database throws, and the file's bytes stay
    // untouched. The same call with the first flag true then succeeds.
    EXPECT_THROW(criarBancoSqlite(alheio, menor, {false, QStringLiteral("X"), true}), Erro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("não é um banco de dados")) << "o arquivo alheio não pode ser alterado";
    f.close();
    EXPECT_EQ(criarBancoSqlite(alheio, menor, {true, QStringLiteral("X"), true}).linhas(QStringLiteral("ORBIS_PEC.DIA")), 50);

    // With the last flag false no documents are written, but the fixed tables are: 4 NLS
    // parameters and 1 role row.
    const ResumoBanco vazio = criarBancoSqlite(caminho, menor, {false, QStringLiteral("X"), false});
    EXPECT_EQ(vazio.linhas(QStringLiteral("ORBIS_PEC.DIA")), 0);
    EXPECT_EQ(vazio.linhas(QStringLiteral("ORBIS.PARAMETRO_NLS")), 4);
    EXPECT_EQ(vazio.linhas(QStringLiteral("ORBIS.PAPEL_BANCO")), 1);
}

class EnterpriseDiaDeAbate : public ::testing::Test {
protected:
    // The database is built once for the whole suite. The tests only read it, so they can share
    // it.
    static void SetUpTestSuite() { banco = new BancoDemoTeste(opcoesFixas()); }
    static void TearDownTestSuite()
    {
        delete banco;
        banco = nullptr;
    }
    static BancoDemoTeste *banco;
};
BancoDemoTeste *EnterpriseDiaDeAbate::banco = nullptr;

TEST_F(EnterpriseDiaDeAbate, DocumentosDoDiaEHistorico)
{
    Conexao &c = banco->conexao();
    // %1 is the date comparison and %2 an extra condition, so one text serves both the day's count
    // and the earlier days' count.
    const QString doDia = QStringLiteral(
        "SELECT COUNT(*) FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
        "JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO WHERE O.DATA_ABATE %1 '2024-05-14 00:00:00' %2");
    const QString naoRegistrado = QStringLiteral("AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)");
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.DIA")), 700);
    // Of the 700 documents, 500 are dated on the day and unregistered, and every earlier one has a
    // registration row.
    EXPECT_EQ(contar(c, doDia.arg(QStringLiteral("="), naoRegistrado)), 500);
    EXPECT_EQ(contar(c, doDia.arg(QStringLiteral("<"), naoRegistrado)), 0) << "os dias anteriores estão registrados";
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE DATA_ABATE = '2024-05-14 00:00:00'")), 0);
}

TEST_F(EnterpriseDiaDeAbate, TemOQueAEstacaoPrecisa)
{
    Conexao &c = banco->conexao();
    // Dates are compared as this exact text, with the time part included.
    const char *const dia = "'2024-05-14 00:00:00'";
    const struct {
        const char *o_que;
        QString contagem;
        qint64 minimo;
    } casos[] = {
        {"empresas com lotes no dia",
         QStringLiteral("SELECT COUNT(DISTINCT O.CODIGO_EMPRESA) FROM ORBIS_PEC.LOTE_ABATE L JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O "
                        "ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE L.DATA = %1").arg(QLatin1String(dia)), 3},
        {"lotes não rastreados no dia", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.LOTE_ABATE WHERE RASTREADO = 0 AND DATA = %1").arg(QLatin1String(dia)), 1},
        {"lotes em mais de um curral",
         QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_LOTE_ABATE FROM ORBIS_PEC.LOTE_ABATE_CURRAL GROUP BY ID_LOTE_ABATE "
                        "HAVING COUNT(DISTINCT ID_CURRAL) > 1)"), 1},
        {"documentos de 14 caracteres", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.DIA WHERE LENGTH(NUMERO_DIA) = 14"), 50},
        {"documentos de 16 caracteres", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.DIA WHERE LENGTH(NUMERO_DIA) = 16"), 50},
        {"séries SISBOV repetidas no dia",
         QStringLiteral("SELECT COUNT(*) FROM (SELECT CASE LENGTH(NUMERO_DIA) WHEN 14 THEN SUBSTR(NUMERO_DIA, 8, 6) "
                        "ELSE SUBSTR(NUMERO_DIA, 10, 6) END S FROM ORBIS_PEC.DIA D WHERE NOT EXISTS (SELECT 1 FROM "
                        "ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) GROUP BY 1 HAVING COUNT(*) > 1)"), 1},
        {"documentos com anomalia pré-abate", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.HISTORICO_ANOMALIA_DIA"), 5},
        {"lotes do dia rebaixados de destino",
         QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.LOTE_ABATE L WHERE L.DATA = %1 AND "
                        "ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE) IS NOT NULL").arg(QLatin1String(dia)), 2},
        {"GTAs desclassificadas", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.GTA WHERE DESCLASSIFICADO = 1"), 1},
        {"correções do registro de curral", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_CURRAL"), 3},
        {"cabeças por faixa e sexo nas GTAs", QStringLiteral("SELECT SUM(FAIXA1_M + FAIXA2_M + FAIXA3_M + FAIXA4_M + FAIXA5_M) * "
                                                            "SUM(FAIXA1_F + FAIXA2_F + FAIXA3_F + FAIXA4_F + FAIXA5_F) FROM ORBIS_PEC.GTA"), 1},
        {"destinos com cronologia", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.DESTINO_ABATE WHERE EXIGENCIA_CRONOLOGIA = 1 AND MOTIVO_DESCLASS_CRONOLOGIA IS NOT NULL"), 2},
        {"identificações NR, SB e SB-EX", QStringLiteral("SELECT COUNT(DISTINCT SIGLA) FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE"), 3},
        {"regras de motivo que desclassificam", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.DESTINO_ABATE_MOTIVO WHERE DESCLASSIFICA = 1"), 20},
        {"motivos da calha ativos", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.MOTIVO_DESCLASSIFICACAO WHERE VISIB_CALHA = 1 AND NVL(ATIVO, 1) = 1"), 5},
        {"gêneros com restrição de idade", QStringLiteral("SELECT COUNT(DISTINCT ID_GENERO) FROM ORBIS_PEC.GENERO_IDADE"), 3},
        {"gêneros sem restrição de idade", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.GENERO G WHERE NOT EXISTS (SELECT 1 FROM ORBIS_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = G.ID_GENERO)"), 1},
        {"raças com linha de abate", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.RACA WHERE ID_LINHA_ABATE IS NOT NULL"), 5},
        {"linha padrão", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.LINHA_ABATE WHERE PADRAO = 1"), 1},
        {"classificações de pesagem", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.CLASSIFICACAO_PESAGEM"), 10},
        {"carimbos de recepção", QStringLiteral("SELECT COUNT(DISTINCT CARIMBO_RECEPCAO) FROM ORBIS_FRO.EQUIPAMENTO"), 10},
        {"tipificações ativas", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.TIPIFICACAO_CARCACA WHERE ATIVO = 1"), 2},
        {"qualidades", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.QUALIDADE_CARCACA"), 2},
        {"layouts de modelo com ZPL nas três resoluções",
         QStringLiteral("SELECT COUNT(*) FROM ORBIS_VEN.LAYOUT_EXP WHERE NOVO_LAYOUT = 1 AND ATIVO = 1 AND LAYOUT_ETIQUETA LIKE '^XA%' "
                        "AND LAYOUT_ETIQUETA_300DPI LIKE '^XA%' AND LAYOUT_ETIQUETA_600DPI LIKE '^XA%' AND SQL LIKE '%:ID_REGISTRO_ABATE%'"), 1},
        {"layouts campo a campo", QStringLiteral("SELECT COUNT(DISTINCT R.ID_LAYOUT_EXP) FROM ORBIS_VEN.LAYOUT_EXP_REGISTRO R JOIN ORBIS_VEN.LAYOUT_EXP_CAMPO C "
                                                 "ON C.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO JOIN ORBIS_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = R.ID_LAYOUT_EXP WHERE NVL(L.NOVO_LAYOUT, 0) <> 1"), 1},
        {"pacotes gráficos ligados a layouts", QStringLiteral("SELECT COUNT(*) FROM ORBIS_VEN.LAYOUT_EXP_GRF G JOIN ORBIS_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF"), 2},
        {"arquivos gráficos", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PCP.ARQUIVOS_GRF WHERE ARQUIVO LIKE '~DG%'"), 9},
        {"parâmetros da estação de demonstração por empresa", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'ESTACAO01'"), 3},
        {"parâmetros das empresas", QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.PARAMETROS P JOIN ORBIS_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"), 3},
        {"configuração", QStringLiteral("SELECT COUNT(*) FROM ORBIS.CONFIG_ORBIS WHERE TIPO_SEQUENCIA_ABATE IS NOT NULL"), 1},
        {"ECOTRACE no serviço local", QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE' AND URL = 'http://127.0.0.1:18080'"), 1},
        {"recurso da correlação", QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'EnviaCorrelacionamentoAbate'"), 1},
        {"notas do produtor", QStringLiteral("SELECT COUNT(DISTINCT ID_ORDEM_COMPRA_GADO) FROM ORBIS_PEC.NOTA_FISCAL_PRODUTOR"), 10},
    };
    // Every entry is a lower bound, and o_que names the one that fails. The Oracle-style calls
    // (NVL, the package function) run on the same connection the station uses. Example: the
    // band-and-sex entry multiplies the male and female sums, so it reaches 1 only if both sexes
    // appear.
    for (const auto &caso : casos)
        EXPECT_GE(contar(c, caso.contagem), caso.minimo) << caso.o_que;
}

TEST_F(EnterpriseDiaDeAbate, CabecasDosLotesConferemComDocumentosEGtas)
{
    // Every head penned in a lot is declared on its reception's GTA (one male may be missing
    // from a guide), and a lot never has more documents than heads.
    Conexao &c = banco->conexao();
    // The second query allows a difference of 0 or 1 between received and declared heads: 20
    // received against 19 declared passes, and 18 declared fails.
    EXPECT_EQ(contar(c, QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT LC.ID_LOTE_ABATE, SUM(LC.QUANTIDADE) CABECAS, "
                  "(SELECT COUNT(*) FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA WHERE G.ID_LOTE_ABATE = LC.ID_LOTE_ABATE) DOCS "
                  "FROM ORBIS_PEC.LOTE_ABATE_CURRAL LC GROUP BY LC.ID_LOTE_ABATE) X WHERE DOCS > CABECAS")),
              0);
    EXPECT_EQ(contar(c, QStringLiteral(
                  "SELECT COUNT(*) FROM ORBIS_PEC.GTA G WHERE (SELECT SUM(I.QUANTIDADE) FROM ORBIS_PEC.ITEM_RECEBIMENTO_GADO I "
                  "WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO) - (FAIXA1_M + FAIXA1_F + FAIXA2_M + FAIXA2_F + FAIXA3_M + "
                  "FAIXA3_F + FAIXA4_M + FAIXA4_F + FAIXA5_M + FAIXA5_F) NOT IN (0, 1)")),
              0);
}

TEST_F(EnterpriseDiaDeAbate, LayoutsDeEtiquetaConferemComSeuSql)
{
    Conexao &c = banco->conexao();
    // The largest registration id gives each layout's SQL a row to select.
    const qint64 registro = contar(c, QStringLiteral("SELECT MAX(ID_REGISTRO_ABATE) FROM ORBIS_PEC.REGISTRO_ABATE"));
    ASSERT_GT(registro, 0);
    Consulta layouts(c);
    layouts.setSql(QStringLiteral("SELECT ID_LAYOUT_EXP, SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI, "
                                  "NOVO_LAYOUT FROM ORBIS_VEN.LAYOUT_EXP ORDER BY ID_LAYOUT_EXP"));
    layouts.abrir();
    // Matches <<NAME>> and <<UNICODE NAME>> and captures NAME.
    const QRegularExpression marcador(QStringLiteral("<<(?:UNICODE )?([A-Z0-9_]+)>>"));
    for (; !layouts.eof(); layouts.proximo()) {
        const qint64 id = layouts.campo("ID_LAYOUT_EXP").comoInteiro();
        SCOPED_TRACE(id);
        Consulta dados(c);
        dados.setSql(layouts.campo("SQL").comoTexto());
        dados.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), double(registro));
        ASSERT_NO_THROW(dados.abrir());
        // Each layout's SQL must give exactly one row for that registration.
        EXPECT_EQ(dados.quantidade(), 1);
        // New-format templates must have at least 8 markers in each of the three resolutions, and
        // every marker must name a column of the data query.
        if (layouts.campo("NOVO_LAYOUT").comoInteiro() == 1) {
            for (const char *coluna : {"LAYOUT_ETIQUETA", "LAYOUT_ETIQUETA_300DPI", "LAYOUT_ETIQUETA_600DPI"}) {
                auto it = marcador.globalMatch(layouts.campo(QString::fromLatin1(coluna)).comoTexto());
                int marcadores = 0;
                for (; it.hasNext(); ++marcadores) {
                    const QString nome = it.next().captured(1);
                    EXPECT_TRUE(dados.possuiCampo(nome)) << coluna << ": " << nome.toStdString();
                }
                EXPECT_GE(marcadores, 8) << coluna;
            }
            continue;
        }
        // Older layouts are built field by field. Every field of type 'V' must name a column of
        // the data query.
        Consulta campos(c);
        campos.setSql(QStringLiteral("SELECT C.CONTEUDO FROM ORBIS_VEN.LAYOUT_EXP_CAMPO C JOIN ORBIS_VEN.LAYOUT_EXP_REGISTRO R "
                                     "ON R.ID_LAYOUT_EXP_REGISTRO = C.ID_LAYOUT_EXP_REGISTRO WHERE R.ID_LAYOUT_EXP = :ID AND C.TIPO = 'V'"));
        campos.setInteiro(QStringLiteral("ID"), id);
        campos.abrir();
        EXPECT_GT(campos.quantidade(), 0);
        for (; !campos.eof(); campos.proximo())
            EXPECT_TRUE(dados.campos().contains(campos.campo("CONTEUDO").comoTexto())) << campos.campo("CONTEUDO").comoTexto().toStdString();
    }
    // The graphics the templates recall are in the packages linked to the layout.
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_VEN.LAYOUT_EXP_GRF G JOIN ORBIS_PCP.ARQUIVOS_GRF A "
                                       "ON A.ID_PACOTE_GRF = G.ID_PACOTE_GRF WHERE G.ID_LAYOUT_EXP = 1 AND A.NOME_ARQUIVO = 'RASTRO.GRF'")),
              1);
}

TEST(EnterpriseDemo, SenhaDoPapelQueAConexaoRecusariaNaoCriaOBanco)
{
    // The creator and every connect share one rule: a password the connection would
    // refuse is refused before anything is written.
    // (Quoted as Oracle takes it: no blank, '"', ':' or '?', at most 30 characters.)
    for (const char *senha : {"com espaco", "aspas\"duplas", "dois:pontos", "SENHA0123456789012345678901234X"}) {
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("demo.db"));
        OpcoesCriacao criacao;
        criacao.senhaPapel = QString::fromUtf8(senha);
        try {
            criarBancoSqlite(caminho, opcoesFixas(), criacao);
            ADD_FAILURE() << "aceitou " << senha;
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("senha do papel ORBIS_USER"))) << e.what();
        }
        // The refusal must leave no file behind.
        EXPECT_FALSE(QFileInfo::exists(caminho)) << senha;
    }
}

TEST(EnterpriseComando, CriaEMostraOQueOBancoTem)
{
#ifdef RASTRO_DB_PROGRAMA
    const QString programa = QStringLiteral(RASTRO_DB_PROGRAMA);
#else
    const QString programa;
#endif
    // The test is skipped when the command was not built.
    if (programa.isEmpty() || !QFileInfo::exists(programa))
        GTEST_SKIP() << "rastro-db não compilado: " << programa.toStdString();
    QTemporaryDir pasta;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("RASTRO_ROLE_PASSWORD"), QStringLiteral("SENHADETESTE"));
    const QString caminho = pasta.filePath(QStringLiteral("x.db"));
    // A pre-existing file with text content is refused until --force is given.
    QFile alheio(caminho);
    ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
    alheio.write("texto");
    alheio.close();

    const struct {
        QStringList argumentos;
        int saida;
        const char *texto; // expected in the output
    } casos[] = {
        {{QStringLiteral("create"), caminho, QStringLiteral("--documents"), QStringLiteral("120")}, 1, "use --force"},
        {{QStringLiteral("create"), caminho, QStringLiteral("--documents"), QStringLiteral("120"), QStringLiteral("--force"),
          QStringLiteral("--date"), QStringLiteral("2024-05-14")},
         0, "ORBIS_PEC.DIA"},
        {{QStringLiteral("create"), caminho, QStringLiteral("--documents"), QStringLiteral("-3")}, 2, "inválida"},
        {{QStringLiteral("remove"), caminho}, 2, "Uso:"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(QLatin1Char(' ')).toStdString());
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(programa, caso.argumentos);
        ASSERT_TRUE(p.waitForFinished(120000));
        // Output and error streams are joined, so the expected text may appear in either.
        const QString saida = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), caso.saida) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QString::fromUtf8(caso.texto))) << saida.toStdString();
    }
    Conexao c;
    ParametrosConexao p;
    p.banco = caminho;
    c.abrir(p);
    // The forced run's 120 documents must be what the file now holds.
    EXPECT_EQ(resumirBancoSqlite(c).linhas(QStringLiteral("ORBIS_PEC.DIA")), 120);
}

} // namespace
