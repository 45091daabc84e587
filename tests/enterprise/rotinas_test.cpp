// The enterprise database's stored routines answer the statements the
// station sends, computed from the tables.
#include "apoio_enterprise.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Short names for the parameter types, to keep the case tables readable. Every lot, order and
// receiving id below is bound as Float.
const TipoParametro F = TipoParametro::Float;
const TipoParametro T = TipoParametro::Texto;
const TipoParametro I = TipoParametro::Inteiro;

// Rows of known content, apart from the demo data (ids 900001 and up).
const char *const dadosConhecidos[] = {
    "INSERT INTO ORBIS_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (900001, 'PECUARISTA DO LOTE')",
    "INSERT INTO ORBIS_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (900002, 'PECUARISTA DA ORDEM')",
    "INSERT INTO ORBIS_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CIDADE, UF) VALUES (900001, 'FAZENDA DO LOTE', 'GURUPI', 'TO')",
    "INSERT INTO ORBIS_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CIDADE, UF) VALUES (900002, 'FAZENDA DA ORDEM', 'XINGUARA', 'PA')",
    "INSERT INTO ORBIS_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO) VALUES (900003, 'FAZENDA SEM CIDADE')",
    "INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL) VALUES (900001, 1, 900002, 900002)",
    "INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (900002, 1, 900003)",
    "INSERT INTO ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (900001, 900001, 2, 5)",
    "INSERT INTO ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (900002, 900001, 1, 3)",
    "INSERT INTO ORBIS_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, NUMERO_NOTA_FISCAL_PRODUTOR) VALUES (900001, 900001, 555)",
    "INSERT INTO ORBIS_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, NUMERO_NOTA_FISCAL_PRODUTOR) VALUES (900002, 900001, 123)",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (900001, 900001)",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (900003, 900001)",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (900004, 900001)",
    "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (900005, 900001)",
    "INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (900001, 900001, 1, 3)",
    "INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (900002, 900001, 3, 2)",
    // Lots: 900001 UE with its own rancher and property; 900002 without destination;
    // 900003 UE whose GTA lacks the property's enablement (UE -> LT); 900004 UE whose GTA is
    // irregular (UE -> LT -> MI); 900005 Hilton whose only anomaly is on a document.
    "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, RASTREADO, ID_DESTINO_ABATE, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL) VALUES (900001, 900001, 1, '2024-05-14 00:00:00', 1, 1, 1, 900001, 900001)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA) VALUES (900002, 900002, 2, '2024-05-14 00:00:00', 2)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, ID_DESTINO_ABATE) VALUES (900003, 900001, 3, '2024-05-14 00:00:00', 3, 1)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, ID_DESTINO_ABATE) VALUES (900004, 900001, 4, '2024-05-14 00:00:00', 4, 1)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, ID_DESTINO_ABATE) VALUES (900005, 900001, 5, '2024-05-14 00:00:00', 5, 5)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, QUANTIDADE) VALUES (900001, 900001, 900001, 105, 3)",
    "INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, QUANTIDADE) VALUES (900002, 900001, 900002, 102, 2)",
    "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, SERIE, UF, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, DESCLASSIFICADO) VALUES (900003, 'T900003', 'T', 'TO', 900003, 900003, 1)",
    "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, SERIE, UF, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, DESCLASSIFICADO) VALUES (900004, 'T900004', 'T', 'TO', 900004, 900004, 1)",
    "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, SERIE, UF, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, DESCLASSIFICADO) VALUES (900005, 'T900005', 'T', 'TO', 900005, 900005, 0)",
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, MOTIVO_DESCLASSIFICACAO) VALUES (900003, 900003, 'PROP-N-HAB')",
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, MOTIVO_DESCLASSIFICACAO) VALUES (900004, 900004, 'GTA-IRREG')",
    "INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, DESCLASSIFICADO) VALUES (900005, '0105179000050001', 900005, 1)",
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA_DIA (ID_HISTORICO_ANOMALIA_DIA, ID_DIA, MOTIVO_DESCLASSIFICACAO) VALUES (900005, 900005, 'DIA-VENC')",
};

// Fixture that shares one demo database across the whole suite. It is created and loaded with the
// known rows once, before the first test. Tests that write to it (company, layout counter,
// integration log) read a value first and check only the change, so their order does not matter.
class EnterpriseRotinas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite owns this raw pointer from here until TearDownTestSuite deletes it.
        banco = new BancoDemoTeste();
        for (const char *sql : dadosConhecidos)
            executar(banco->conexao(), QString::fromUtf8(sql));
    }
    static void TearDownTestSuite()
    {
        delete banco;
        // Reset so no later access can reach the deleted database.
        banco = nullptr;
    }
    // The shared connection of the suite database. Valid only between set-up and tear-down.
    static Conexao &c() { return banco->conexao(); }
    static BancoDemoTeste *banco;
};
BancoDemoTeste *EnterpriseRotinas::banco = nullptr;

// A query, its named parameters and the single value it must return. Valor() stands for cases
// where the routine has nothing to report.
struct CasoFuncao {
    const char *nome;
    const char *sql;
    std::vector<Parametro> parametros;
    Valor esperado;
};

// Expected values come from the rows above. Lot 900001 has pens 105 and 102 and is expected as
// "C02, C05", in ascending order. Order 900001 has producer notes 555 and 123, giving "123,555":
// ascending, with no space. The procedence routine gives 2 for lot 900003 (GTA without enablement)
// and 4 for lot 900004 (irregular GTA). Lot 900005, whose only anomaly is on a document, gets 4
// only when that document 900005 is passed. Passing GTA 900003 with lot 900005 gives 2.
const std::vector<CasoFuncao> casosFuncao = {
    {"CurraisEmOrdem", "SELECT SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS(:L), 1, 40) CURRAL FROM DUAL", {{"L", F, 900001.0}}, Valor("C02, C05")},
    {"CurraisLoteSemCurral", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS(:L) CURRAL FROM DUAL", {{"L", F, 900002.0}}, Valor()},
    {"PecuaristaDoLote", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:L) P FROM DUAL", {{"L", F, 900001.0}}, Valor("PECUARISTA DO LOTE")},
    {"LoteSemPecuaristaProprio", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(:L) P FROM DUAL", {{"L", F, 900003.0}}, Valor()},
    {"PecuaristaDaOrdem", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(:O) P FROM DUAL", {{"O", F, 900001.0}}, Valor("PECUARISTA DA ORDEM")},
    {"OrdemSemPecuarista", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(:O) P FROM DUAL", {{"O", F, 900002.0}}, Valor()},
    {"PropriedadeDoLote", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(:L) P FROM DUAL", {{"L", F, 900001.0}}, Valor("FAZENDA DO LOTE - GURUPI/TO")},
    {"PropriedadeDaOrdem", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(:O) P FROM DUAL", {{"O", F, 900001.0}}, Valor("FAZENDA DA ORDEM - XINGUARA/PA")},
    {"PropriedadeSemCidade", "SELECT ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(:O) P FROM DUAL", {{"O", F, 900002.0}}, Valor("FAZENDA SEM CIDADE")},
    {"EspeciesDoLote", "SELECT ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(:O, NULL, :L) E FROM DUAL", {{"O", F, 900001.0}, {"L", F, 900001.0}}, Valor("BOI GORDO, NOVILHA")},
    {"EspeciesDaOrdem", "SELECT ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(:O, NULL, NULL) E FROM DUAL", {{"O", F, 900001.0}}, Valor("BOI GORDO, VACA GORDA")},
    {"EspeciesDoRecebimento", "SELECT ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(NULL, :R, NULL) E FROM DUAL", {{"R", F, 900001.0}}, Valor("BOI GORDO, NOVILHA")},
    {"EspeciesLoteSemItens", "SELECT ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(:O, NULL, :L) E FROM DUAL", {{"O", F, 900002.0}, {"L", F, 900002.0}}, Valor()},
    {"LoteSemAnomaliaMantemDestino", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL", {{"L", F, 900001.0}}, Valor()},
    {"LoteSemDestino", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL", {{"L", F, 900002.0}}, Valor()},
    {"GtaSemHabilitacaoRebaixaUmNivel", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL", {{"L", F, 900003.0}}, Valor(2)},
    {"GtaIrregularRebaixaDoisNiveis", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL", {{"L", F, 900004.0}}, Valor(4)},
    {"AnomaliaDeDocumentoNaoRebaixaLote", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL", {{"L", F, 900005.0}}, Valor()},
    {"AnomaliaDoDocumentoInformado", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(:DIA, 0, :L) D FROM DUAL", {{"DIA", F, 900005.0}, {"L", F, 900005.0}}, Valor(4)},
    {"AnomaliaDaGtaInformada", "SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, :G, :L) D FROM DUAL", {{"G", F, 900003.0}, {"L", F, 900005.0}}, Valor(2)},
    {"NotasDoProdutorEmOrdem", "SELECT ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR(:O) N FROM DUAL", {{"O", F, 900001.0}}, Valor("123,555")},
    {"OrdemSemNotas", "SELECT ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR(:O) N FROM DUAL", {{"O", F, 900002.0}}, Valor()},
};

TEST_F(EnterpriseRotinas, FuncoesDosPacotes)
{
    // Each case is traced by name, and the value actually obtained is printed as text when it
    // differs.
    for (const CasoFuncao &caso : casosFuncao) {
        SCOPED_TRACE(caso.nome);
        const Valor v = valor(c(), QString::fromUtf8(caso.sql), caso.parametros);
        EXPECT_EQ(v, caso.esperado) << "obtido: " << v.comoTexto().toStdString();
    }
}

// The downgrade routine runs once per row of the lot statements: its
// statements are compiled once per session (the same ones, run again with the
// next lot), and released when the connection closes, which then lets go of
// every file.
TEST_F(EnterpriseRotinas, RebaixamentoCompilaUmaVezPorSessaoELiberaAoFechar)
{
    // A separate database, so the statement handles and open files of this test are not mixed with
    // those of the shared suite database. The known rows are loaded again into it.
    BancoDemoTeste outro;
    Conexao &sessao = outro.conexao();
    for (const char *sql : dadosConhecidos)
        executar(sessao, QString::fromUtf8(sql));
    // Reaches the raw SQLite connection behind the Qt driver. The QSQLITE handle holds a sqlite3
    // pointer, and data() points at that pointer.
    sqlite3 *h = *static_cast<sqlite3 *const *>(sessao.banco().driver()->handle().data());
    // Walks every prepared statement still alive on the connection and keeps those whose SQL
    // contains the routine's join on HISTORICO_ANOMALIA_GTA. The routine's statements are found
    // only by that text.
    const auto daRotina = [h] {
        std::set<sqlite3_stmt *> r;
        for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
            if (QString::fromUtf8(sqlite3_sql(st)).contains(QLatin1String("HISTORICO_ANOMALIA_GTA H ON H.ID_GTA")))
                r.insert(st);
        return r;
    };
    const QString sql = QStringLiteral("SELECT ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :L) D FROM DUAL");
    std::set<sqlite3_stmt *> primeiros;
    // Two rounds over four lots: one-level downgrade, two-level downgrade, no anomaly, and a
    // document-only anomaly. Results must repeat in the second round.
    for (int volta = 0; volta < 2; ++volta)
        for (const auto &[lote, destino] : {std::pair{900003.0, Valor(2)}, std::pair{900004.0, Valor(4)},
                                            std::pair{900001.0, Valor()}, std::pair{900005.0, Valor()}}) {
            EXPECT_EQ(valor(sessao, sql, {{"L", F, lote}}), destino) << lote;
            // The statement set is captured after the first call. Every later call, with any lot,
            // must leave exactly the same statement pointers, so nothing is prepared again or
            // piles up.
            if (primeiros.empty())
                primeiros = daRotina();
            EXPECT_EQ(daRotina(), primeiros) << lote;
        }
    // Makes sure the routine's statements were found at all. Otherwise the equality checks would
    // have compared empty sets.
    EXPECT_FALSE(primeiros.empty());

    sessao.fechar();
    // Linux lists the process's open descriptors in /proc/self/fd as symlinks. After closing, none
    // may point into the test database's folder.
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_FALSE(fd.symLinkTarget().startsWith(outro.pasta())) << fd.symLinkTarget().toStdString();
}

// Uses the suite connection and a second one opened with the same parameters. The company set on
// one must never show through the other.
TEST_F(EnterpriseRotinas, EmpresaDaSessaoPorConexao)
{
    Conexao segunda;
    segunda.abrir(banco->parametros());
    const QString ler = QStringLiteral("select ORBIS.PKG_ORBIS.Get_Empresa EMPRESA from dual");
    const QString definir = QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END;");
    // A new connection reads no company until SET_EMPRESA is called on it.
    EXPECT_TRUE(valor(segunda, ler).isNull()) << "sem SET_EMPRESA a sessão não tem empresa";

    // Cases cover different values, zero alongside one, and both connections set to the same
    // value.
    const struct {
        Valor primeira, segunda;
    } casos[] = {{2.0, 3.0}, {0.0, 1.0}, {3.0, 3.0}};
    for (const auto &caso : casos) {
        executar(c(), definir, {{"empresa", F, caso.primeira}});
        executar(segunda, definir, {{"empresa", F, caso.segunda}});
        // Compared as numbers, since the company is bound as Float.
        EXPECT_EQ(valor(c(), ler).comoNumero(), caso.primeira.comoNumero());
        EXPECT_EQ(valor(segunda, ler).comoNumero(), caso.segunda.comoNumero());
    }
    // A text value that is not a number is refused with ErroBanco.
    EXPECT_THROW(executar(c(), definir, {{"empresa", T, Valor("ABC")}}), ErroBanco);
}

// A new connection has no NLS parameters until the setting routine runs on it.
TEST_F(EnterpriseRotinas, ParametrosNlsDaSessao)
{
    Conexao nova;
    nova.abrir(banco->parametros());
    const QString ler = QStringLiteral("SELECT RASTRO_NLS_PARAMETRO(:P) V FROM DUAL");
    EXPECT_TRUE(valor(nova, ler, {{"P", T, Valor("NLS_NUMERIC_CHARACTERS")}}).isNull());
    executar(nova, QStringLiteral("BEGIN ORBIS.SET_NLS_PARAMETERS; END;"));
    // "nls_territory" is in lower case, so the parameter name is looked up without regard to case.
    const std::pair<const char *, const char *> esperados[] = {
        {"NLS_NUMERIC_CHARACTERS", ",."}, {"NLS_DATE_FORMAT", "DD/MM/YYYY"}, {"nls_territory", "BRAZIL"}};
    for (const auto &[nome, v] : esperados)
        EXPECT_EQ(valor(nova, ler, {{"P", T, Valor(nome)}}).comoTexto(), QString::fromUtf8(v)) << nome;
}

// SET ROLE works only with the deployment's password and only for ORBIS_USER. A failed attempt
// leaves the session with no active role.
TEST_F(EnterpriseRotinas, PapelComSenhaDaImplantacao)
{
    const QString senha = BancoDemoTeste::senhaPapel();
    // Stops here if the password is empty, since every case below is built from it.
    ASSERT_FALSE(senha.isEmpty());
    // The lower-case variant shows the password comparison is case-sensitive. The ORBIS_ADMIN case
    // expects ORA-01924, not the wrong-password error.
    const struct {
        QString comando;
        const char *erro; // nullptr: accepted
    } casos[] = {
        {QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senha, nullptr},
        {QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senha + QStringLiteral("X"),
         "ORA-01979: senha inválida para o papel ORBIS_USER"},
        {QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senha.toLower(),
         "ORA-01979: senha inválida para o papel ORBIS_USER"},
        {QStringLiteral("SET ROLE ORBIS_ADMIN IDENTIFIED BY ") + senha, "ORA-01924"},
    };
    for (const auto &caso : casos) {
        // A fresh session per case, so a role set by an earlier case cannot carry over.
        Conexao sessao;
        sessao.abrir(banco->parametros());
        if (!caso.erro) {
            EXPECT_NO_THROW(executar(sessao, caso.comando));
            EXPECT_EQ(valor(sessao, QStringLiteral("SELECT RASTRO_PAPEL_ATIVO() P FROM DUAL")).comoTexto(),
                      QStringLiteral("ORBIS_USER"));
            continue;
        }
        try {
            executar(sessao, caso.comando);
            ADD_FAILURE() << "aceitou: " << caso.erro;
        } catch (const ErroBanco &e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.erro))) << e.mensagem().toStdString();
            // Refusal messages must not echo the password that was tried.
            EXPECT_FALSE(e.mensagem().contains(senha)) << "a senha não pode aparecer na mensagem";
        }
        // Checked after each refusal: the session still has no active role.
        EXPECT_TRUE(valor(sessao, QStringLiteral("SELECT RASTRO_PAPEL_ATIVO() P FROM DUAL")).isNull());
    }
    // Only the salted hash is stored.
    EXPECT_EQ(contar(c(), QStringLiteral("SELECT COUNT(*) FROM ORBIS.PAPEL_BANCO WHERE HASH_SENHA = '") + senha +
                              QStringLiteral("' OR SAL = '") + senha + QStringLiteral("'")),
              0);
}

// The block is written in lower case, with extra spaces and a newline, while the parameter is
// bound in upper case. The routine must be recognised and bound despite both.
TEST_F(EnterpriseRotinas, RegistroDeUsoDoLayout)
{
    const QString bloco = QStringLiteral(" begin \n   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ");
    const QString usos = QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2");
    // Counter read first, because contagens in the other test and earlier runs in this suite may
    // already have changed it.
    const qint64 antes = contar(c(), usos);
    executar(c(), bloco, {{"ID_LAYOUT_EXP", F, 2.0}});
    executar(c(), bloco, {{"ID_LAYOUT_EXP", F, 2.0}});
    // Two calls raise the counter by exactly two.
    EXPECT_EQ(contar(c(), usos), antes + 2);
    const Valor data = valor(c(), QStringLiteral("SELECT DATA_UTILIZACAO FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2"));
    ASSERT_TRUE(data.isData()) << data.comoTexto().toStdString();
    // The usage date must be within 120 seconds of the current time, to allow for clock and test
    // delay.
    EXPECT_LE(qAbs(data.comoDataHora().secsTo(QDateTime::currentDateTime())), 120);
    // An id with no layout must not raise an error.
    EXPECT_NO_THROW(executar(c(), bloco, {{"ID_LAYOUT_EXP", F, 999.0}})) << "layout inexistente não altera nada";
}

// Each call must add one log row that keeps the station's date-time text as given. The parsed
// DATA_HORA is filled only when that text is a date. The user is RASTRO.
TEST_F(EnterpriseRotinas, LogDeIntegracaoEcotrace)
{
    const QString bloco = QStringLiteral(
        "begin orbis_mat.pkg_integracao_log.inserir_log_ecotrace(:id_integracao_recurso, :datahora, :identificador, "
        ":chave, :situacao, :json_envio, :json_retorno, :mensagem_retorno); end;");
    // Cases cover a slash date and a dot date, both with two spaces before the time, a resource id
    // of zero, and text that is not a date at all.
    const struct {
        int recurso;
        const char *dataHora;
        const char *situacao;
        const char *dataHoraGravada; // nullptr: not a date the workstation format gives
    } casos[] = {
        {1, "14/05/2024  08:30:15", "Executada", "2024-05-14 08:30:15"},
        {0, "14.05.2024  23:59:00", "Falha na Execução", "2024-05-14 23:59:00"},
        {1, "ontem", "Falha na Execução", nullptr},
    };
    for (const auto &caso : casos) {
        // Counted per case, since the shared suite database keeps the rows from earlier cases.
        const qint64 antes = contar(c(), QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG"));
        executar(c(), bloco,
                 {{"id_integracao_recurso", I, caso.recurso}, {"datahora", T, Valor(caso.dataHora)},
                  {"identificador", T, Valor("Lote 12-3 - Sequêncial 7")}, {"chave", I, caso.recurso},
                  {"situacao", T, Valor(caso.situacao)}, {"json_envio", T, Valor("{\"v_nr_sequencial\":7}")},
                  {"json_retorno", T, Valor("{\"msg\":\"ok\",\"success\":true}")}, {"mensagem_retorno", T, Valor("ok")}});
        EXPECT_EQ(contar(c(), QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG")), antes + 1);
        Consulta q(c());
        // Reads the newest row by highest id, assuming no other writer adds log rows in between.
        q.setSql(QStringLiteral("SELECT * FROM ORBIS_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = "
                                "(SELECT MAX(ID_INTEGRACAO_LOG) FROM ORBIS_MAT.INTEGRACAO_LOG)"));
        q.abrir();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo("ID_INTEGRACAO_RECURSO").comoInteiro(), caso.recurso);
        EXPECT_EQ(q.campo("CHAVE").comoInteiro(), caso.recurso);
        EXPECT_EQ(q.campo("SITUACAO").comoTexto(), QString::fromUtf8(caso.situacao));
        EXPECT_EQ(q.campo("IDENTIFICADOR").comoTexto(), QStringLiteral("Lote 12-3 - Sequêncial 7"));
        EXPECT_EQ(q.campo("JSON_ENVIO").comoTexto(), QStringLiteral("{\"v_nr_sequencial\":7}"));
        EXPECT_EQ(q.campo("MENSAGEM_RETORNO").comoTexto(), QStringLiteral("ok"));
        // The raw text is stored unchanged, double space included, even when it cannot be parsed.
        EXPECT_EQ(q.campo("DATA_HORA_ESTACAO").comoTexto(), QString::fromUtf8(caso.dataHora));
        EXPECT_EQ(q.campo("USUARIO").comoTexto(), QStringLiteral("RASTRO"));
        // "ontem" has no parsed date, so DATA_HORA must be null. DATA_REGISTRO below is filled in
        // every case.
        if (caso.dataHoraGravada)
            EXPECT_EQ(q.campo("DATA_HORA").comoDataHora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QString::fromLatin1(caso.dataHoraGravada));
        else
            EXPECT_TRUE(q.campo("DATA_HORA").isNull());
        EXPECT_TRUE(q.campo("DATA_REGISTRO").isData());
    }
}

} // namespace
