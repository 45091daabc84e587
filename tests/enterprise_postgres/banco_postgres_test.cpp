// The enterprise database on PostgreSQL against the embedded one: the same
// objects and data, the same constraints, the same routine results, and the
// role and the company per session.
#include "apoio_pg.h"
#include "esquema_sqlite.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Runs `sql` and reports "OK" or the error's message.
QString tentar(Conexao &c, const QString &sql)
{
    // Only ErroBanco is caught, so any other exception ends the test instead of counting as a
    // refusal; the error's message is returned so a failed expectation shows why the engine
    // refused.
    try {
        Consulta q(c);
        q.setSql(sql);
        q.executar();
        return QStringLiteral("OK");
    } catch (const ErroBanco &e) {
        return e.mensagem();
    }
}

// Results from both engines are compared as text, so a null gets its own marker and cannot match
// an empty string.
QString textoDe(const Valor &v)
{
    if (v.isNull())
        return QStringLiteral("<NULL>");
    // Dates are checked before the text fallback and formatted to the second, so the same date
    // reads the same on both engines.
    if (v.isData())
        return v.comoDataHora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.comoTexto();
}

} // namespace

TEST(EnterprisePostgres, ConversaoDoDdl)
{
    // Each pair is an embedded DDL statement and the PostgreSQL text expected from it, with
    // ORBIS_PEC as the default schema. NUMBER, DATE, VARCHAR2 and CLOB change type, and
    // unqualified tables gain ORBIS_PEC while ORBIS.U keeps its schema. An index's schema moves
    // from its name to its table, and a foreign key becomes DEFERRABLE INITIALLY IMMEDIATE.
    const std::vector<std::pair<const char *, const char *>> casos = {
        {"CREATE TABLE ORBIS_PEC.X (ID NUMBER(10) NOT NULL PRIMARY KEY, D DATE, T VARCHAR2(5), C CLOB, "
         "R NUMBER(10) REFERENCES Y (ID_Y))",
         "CREATE TABLE ORBIS_PEC.X (ID NUMERIC(10) NOT NULL PRIMARY KEY, D TIMESTAMP(0), T VARCHAR(5), C TEXT, "
         "R NUMERIC(10) REFERENCES ORBIS_PEC.Y (ID_Y) DEFERRABLE INITIALLY IMMEDIATE)"},
        {"CREATE UNIQUE INDEX ORBIS_PEC.UK_X ON X (A, B) WHERE B = 1", "CREATE UNIQUE INDEX UK_X ON ORBIS_PEC.X (A, B) WHERE B = 1"},
        {"CREATE INDEX ORBIS_PEC.IX_DIA ON DIA (SUBSTR(NUMERO_DIA, 8, 6))",
         "CREATE INDEX IX_DIA ON ORBIS_PEC.DIA (rastro.substr(NUMERO_DIA, 8, 6))"},
        {"CREATE VIEW ORBIS_PEC.V AS SELECT I.A FROM T I JOIN ORBIS.U D ON D.X = I.X JOIN W ON 1 = 1",
         "CREATE VIEW ORBIS_PEC.V AS SELECT I.A FROM ORBIS_PEC.T I JOIN ORBIS.U D ON D.X = I.X JOIN ORBIS_PEC.W ON 1 = 1"},
    };
    // Compared as std::string so that gtest prints both statements in full when they differ.
    for (const auto &[sqlite, pg] : casos)
        EXPECT_EQ(converterDdlParaPostgres(QString::fromUtf8(sqlite), QStringLiteral("ORBIS_PEC")).toStdString(), std::string(pg));
}

TEST(EnterprisePostgres, MesmosObjetosEDadosQueOEmbutido)
{
    RASTRO_EXIGIR_POSTGRES();
    // Both databases are built from the same default demo options, so their row counts must match
    // exactly.
    BancoEnterprise pg, lite;
    ASSERT_TRUE(pg.criar(Motor::Postgres));
    ASSERT_TRUE(lite.criar(Motor::Sqlite));
    Conexao cp, cl;
    pg.conectar(cp);
    lite.conectar(cl);

    // Every table with the same number of rows (read as the owner: the role
    // does not see the password hashes).
    Conexao dono;
    // Opened with abrir rather than conectar, so no session set-up runs and no role is set.
    dono.abrir(pg.parametros());
    const ResumoBanco rp = resumirBancoPostgres(dono);
    const ResumoBanco rl = resumirBancoSqlite(cl);
    QStringList tp, tl;
    for (const auto &t : rp.tabelas)
        tp << t.first;
    for (const auto &t : rl.tabelas)
        tl << t.first;
    // Sorted so that the order in which each engine lists its tables does not matter; joined so
    // that a mismatch shows both whole lists.
    tp.sort();
    tl.sort();
    ASSERT_EQ(tp.join(u' ').toStdString(), tl.join(u' ').toStdString());
    for (const auto &[tabela, n] : rl.tabelas)
        EXPECT_EQ(rp.linhas(tabela), n) << tabela.toStdString();
    // Guards against two empty databases, which would pass every count above.
    EXPECT_GT(rl.linhas(QStringLiteral("ORBIS_PEC.DIA")), 0);

    // Every named index of the embedded schema, with its uniqueness.
    sqlite3 *db = handleSqlite(cl);
    for (const QString &e : esquemasSqlite()) {
        sqlite3_stmt *st = nullptr;
        // sqlite_master keeps no SQL for the indexes SQLite makes itself for PRIMARY KEY and
        // UNIQUE, so only named indexes are listed. Uniqueness is read from the start of their
        // DDL.
        const QByteArray sql = QStringLiteral("SELECT name, sql LIKE 'CREATE UNIQUE%' FROM %1.sqlite_master "
                                              "WHERE type = 'index' AND sql IS NOT NULL").arg(e).toUtf8();
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            const bool unico = sqlite3_column_int(st, 1) != 0;
            Consulta q(cp);
            q.setSql(QStringLiteral("SELECT INDEXDEF FROM PG_INDEXES WHERE SCHEMANAME = :E AND INDEXNAME = :I"));
            // Lowercased because PostgreSQL folds unquoted identifiers to lower case in its
            // catalogue.
            q.setTexto(QStringLiteral("E"), e.toLower());
            q.setTexto(QStringLiteral("I"), nome.toLower());
            q.abrir();
            // Exactly one index of that name in that schema must exist on the server.
            ASSERT_EQ(q.quantidade(), 1) << e.toStdString() << "." << nome.toStdString();
            EXPECT_EQ(q.campo(0).comoTexto().startsWith(QLatin1String("CREATE UNIQUE")), unico) << nome.toStdString();
        }
        sqlite3_finalize(st);
    }

    // The view and the sequences, which start after the demo's ids.
    const QString visao = QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE");
    EXPECT_EQ(um(cp, visao).comoInteiro(), um(cl, visao).comoInteiro());
    // NEXTVAL advances each sequence once on both engines, so equal values mean both start at the
    // same point after the demo ids.
    for (const char *seq : {"ORBIS_PEC.SQ_REGISTRO_ABATE", "ORBIS_PEC.SQ_HISTORICO_ANOMALIA", "ORBIS_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO",
                            "ORBIS_MAT.SQ_INTEGRACAO_LOG"}) {
        const QString sql = QStringLiteral("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(QLatin1String(seq));
        EXPECT_EQ(um(cp, sql).comoInteiro(), um(cl, sql).comoInteiro()) << seq;
    }
}

// Each test gets a new database on its engine and a connection c set up for company 1.
class EnterpriseNosDoisMotores : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motor::Postgres)
            RASTRO_EXIGIR_POSTGRES();
        ASSERT_TRUE(banco.criar(GetParam()));
        banco.conectar(c);
    }
    BancoEnterprise banco;
    Conexao c;
};

TEST_P(EnterpriseNosDoisMotores, RestricoesRecusamOQueOEsquemaProibe)
{
    const QString lote = um(c, QStringLiteral("SELECT MIN(ID_LOTE_ABATE) FROM ORBIS_PEC.LOTE_ABATE")).comoTexto();
    // Ids are offset by 900000 to stay clear of the demo's rows. For example, registro(2, 1) gives
    // id 900002 with sequence 1 on the same date and company as registro(1, 1), so it collides.
    auto registro = [&](int id, int seq, const char *resultado = "EX") {
        return QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                              "ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO) VALUES (%1, "
                              "TO_DATE('01/01/2030', 'DD/MM/YYYY'), 1, %2, %3, '%4')")
            .arg(id + 900000)
            .arg(lote)
            .arg(seq)
            .arg(QLatin1String(resultado));
    };
    // The registration id is offset the same way, so historico(4, 77) points at 900077, which is
    // never inserted.
    auto historico = [](int id, int reg, const char *motivo) {
        return QStringLiteral("INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                              "RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (%1, %2, 'NE', '%3', 'CAL')")
            .arg(id + 900000)
            .arg(reg + 900000)
            .arg(QLatin1String(motivo));
    };
    struct Caso {
        QString sql;
        bool aceito;
    };
    const std::vector<Caso> casos = {
        {registro(1, 1), true},
        {registro(2, 1), false},        // one slaughter sequence per date and company
        {registro(3, 0), false},        // sequence > 0
        {registro(4, 2, "XX"), false},  // classification result
        {registro(5, 2), true},
        {historico(1, 1, "B#D.I.A."), true},
        {historico(2, 1, "B#D.I.A."), false}, // one row per registration, motive and control point
        {historico(3, 1, "R#D.I.A."), true},
        {historico(4, 77, "B#D.I.A."), false}, // the registration must exist
        {QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                        "ID_LOTE_ABATE, SEQUENCIA_ABATE) VALUES (999999, SYSDATE, 1, -5, 9)"),
         false}, // the lot must exist
    };
    // The cases run in order and share one connection. Each refusal depends on the accepted rows
    // before it, so reordering them changes the outcome.
    for (const Caso &k : casos) {
        const QString r = tentar(c, k.sql);
        if (k.aceito)
            EXPECT_EQ(r, QStringLiteral("OK")) << k.sql.toStdString();
        else
            EXPECT_NE(r, QStringLiteral("OK")) << k.sql.toStdString();
    }
    // Only 900001 and 900005 were accepted, so a count of two also shows that no refused insert
    // left a row.
    EXPECT_EQ(um(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE > 900000")).comoInteiro(), 2);
}

TEST_P(EnterpriseNosDoisMotores, EmpresaPorSessaoENovoPapel)
{
    Conexao outra;
    // A second session on the same database starts with company 3.
    banco.conectar(outra, 3);
    const QString empresa = QStringLiteral("select ORBIS.PKG_ORBIS.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(um(c, empresa).comoInteiro(), 1);
    EXPECT_EQ(um(outra, empresa).comoInteiro(), 3);
    // Changing the company in one session must not reach the other, which keeps company 1.
    Consulta q(outra);
    q.setSql(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END;"));
    q.setFloat(QStringLiteral("empresa"), 2.0);
    q.executar();
    EXPECT_EQ(um(outra, empresa).comoInteiro(), 2);
    EXPECT_EQ(um(c, empresa).comoInteiro(), 1);

    // A wrong role password is refused even on a session that already holds the role, with the
    // same Oracle-style message on both engines.
    try {
        c.executarDireto(QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY SENHAERRADA123"));
        ADD_FAILURE() << "senha errada aceita";
    } catch (const ErroBanco &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ORA-01979: senha inválida para o papel ORBIS_USER"));
    }
}

// The stored routines answer the same on both engines for the demo's rows.
TEST_P(EnterpriseNosDoisMotores, RotinasSobreOsDadosDemo)
{
    // The lot is taken from those that have pens, so CURRAIS and the other lot routines have rows
    // to work on.
    const QString lote = um(c, QStringLiteral("SELECT MIN(L.ID_LOTE_ABATE) FROM ORBIS_PEC.LOTE_ABATE L "
                                              "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE"))
                             .comoTexto();
    const QString ordem = um(c, QStringLiteral("SELECT ID_ORDEM_COMPRA_GADO FROM ORBIS_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = ") + lote)
                              .comoTexto();
    ASSERT_FALSE(lote.isEmpty());
    // The second element of each pair is never read; only the call text is used.
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS(%1)").arg(lote), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(%1)").arg(lote), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(%1)").arg(lote), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(%1)").arg(ordem), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(%1)").arg(ordem), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(%1, NULL, %2)").arg(ordem, lote), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(%1, NULL, NULL)").arg(ordem), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR(%1)").arg(ordem), QString()},
        {QStringLiteral("ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, %1)").arg(lote), QString()},
    };
    QStringList obtidos;
    // Each line names the call beside its result, so a difference in the joined text points at the
    // routine.
    for (const auto &[chamada, _] : casos)
        obtidos << chamada + QStringLiteral(" = ") + textoDe(um(c, QStringLiteral("SELECT %1 R FROM DUAL").arg(chamada)));
    // Compare against the embedded engine computed here, in this process.
    BancoEnterprise referencia;
    // On the Sqlite parameter this compares the embedded engine with itself. There, only the
    // non-null checks below say anything.
    ASSERT_TRUE(referencia.criar(Motor::Sqlite));
    Conexao r;
    referencia.conectar(r);
    QStringList esperados;
    for (const auto &[chamada, _] : casos)
        esperados << chamada + QStringLiteral(" = ") + textoDe(um(r, QStringLiteral("SELECT %1 R FROM DUAL").arg(chamada)));
    EXPECT_EQ(obtidos.join(u'\n').toStdString(), esperados.join(u'\n').toStdString());
    // And the answers are not all empty: the demo lot has pens, a rancher and species.
    EXPECT_FALSE(obtidos[0].endsWith(QLatin1String("<NULL>"))) << obtidos[0].toStdString();
    EXPECT_FALSE(obtidos[5].endsWith(QLatin1String("<NULL>"))) << obtidos[5].toStdString();

    // A procedure that writes: the layout's use is recorded.
    const QString layout = um(c, QStringLiteral("SELECT MIN(ID_LAYOUT_EXP) FROM ORBIS_VEN.LAYOUT_EXP")).comoTexto();
    Consulta q(c);
    // The same block text the station sends, including its lower case and spacing.
    q.setSql(QStringLiteral(" begin \n   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; "));
    q.setFloat(QStringLiteral("ID_LAYOUT_EXP"), layout.toDouble());
    q.executar();
    EXPECT_FALSE(um(c, QStringLiteral("SELECT DATA_UTILIZACAO FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = ") + layout).isNull());

    // The integration log row is an autonomous transaction on a database in
    // files: it stays when the caller's transaction rolls back.
    c.iniciarTransacao();
    q.setSql(QStringLiteral("BEGIN orbis_mat.pkg_integracao_log.inserir_log_ecotrace(:recurso, :datahora, :ident, :chave, "
                            ":situacao, :envio, :retorno, :mensagem); END;"));
    q.setFloat(QStringLiteral("recurso"), Valor());
    q.setTexto(QStringLiteral("datahora"), QStringLiteral("05/12/2026 08:03:09"));
    q.setTexto(QStringLiteral("ident"), QStringLiteral("teste-log"));
    q.setFloat(QStringLiteral("chave"), 42.0);
    q.setTexto(QStringLiteral("situacao"), QStringLiteral("OK"));
    q.setTexto(QStringLiteral("envio"), QStringLiteral("{}"));
    q.setTexto(QStringLiteral("retorno"), QStringLiteral("{}"));
    q.setTexto(QStringLiteral("mensagem"), QString());
    q.executar();
    c.desfazerTransacao();
    Consulta l(c);
    l.setSql(QStringLiteral("SELECT DATA_HORA, DATA_HORA_ESTACAO, USUARIO FROM ORBIS_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR = 'teste-log'"));
    l.abrir();
    ASSERT_EQ(l.quantidade(), 1);
    // The text is read day first: "05/12/2026 08:03:09" becomes 5 December 2026 at 08:03:09.
    // DATA_HORA_ESTACAO keeps the text as it was given.
    EXPECT_EQ(l.campo(QStringLiteral("DATA_HORA")).comoDataHora(), QDateTime(QDate(2026, 12, 5), QTime(8, 3, 9)));
    EXPECT_EQ(l.campo(QStringLiteral("DATA_HORA_ESTACAO")).comoTexto(), QStringLiteral("05/12/2026 08:03:09"));
    // USUARIO holds the login name in upper case. On Sqlite that login is ESTACAO, as set by
    // criar.
    EXPECT_EQ(l.campo(QStringLiteral("USUARIO")).comoTexto(), c.parametros().usuario.toUpper());
}

// nomeMotor makes each test name end in Sqlite or Postgres.
INSTANTIATE_TEST_SUITE_P(Motores, EnterpriseNosDoisMotores, ::testing::Values(Motor::Sqlite, Motor::Postgres), nomeMotor);

// A station login holds no privilege until the session set-up enables the
// role with its password; a wrong password never reaches the server's log.
TEST(EnterprisePostgres, LoginDeEstacaoSoComOPapel)
{
    RASTRO_EXIGIR_POSTGRES();
    BancoEnterprise banco;
    // The database is created with the login estacao_teste, which the connection below uses.
    ASSERT_TRUE(banco.criar(Motor::Postgres, demoPequena(), {QStringLiteral("estacao_teste")}));
    ParametrosConexao p = banco.parametros();
    // Opened with abrir, not conectar, so no SET ROLE runs and the first read must fail.
    p.usuario = QStringLiteral("estacao_teste");
    Conexao c;
    c.abrir(p);
    const QString ler = QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.LOTE_ABATE");
    EXPECT_THROW(um(c, ler), ErroBanco);
    // The password carries the current milliseconds, so its text is unique and a search of the log
    // cannot match an earlier run.
    const QString errada = QStringLiteral("SENHAERRADA%1").arg(QDateTime::currentMSecsSinceEpoch());
    try {
        c.executarDireto(QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + errada);
        ADD_FAILURE() << "senha errada aceita";
    } catch (const ErroBanco &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("ORA-01979: senha inválida para o papel ORBIS_USER"));
    }
    // A failed SET ROLE grants nothing, so the same read still fails.
    EXPECT_THROW(um(c, ler), ErroBanco);
    // Only the role's real password lets the login read the tables.
    c.executarDireto(QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senhaPapelBanco());
    EXPECT_GT(um(c, ler).comoInteiro(), 0);
    // USER answers in upper case, though the login was given in lower case.
    EXPECT_EQ(um(c, QStringLiteral("SELECT USER FROM DUAL")).comoTexto(), QStringLiteral("ESTACAO_TESTE"));
    // The hashes stay with the owner.
    EXPECT_THROW(um(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS.PAPEL_BANCO")), ErroBanco);

    // The whole server log is read after the failed attempt to check what it recorded.
    QFile log(ServidorPostgres::instancia()->arquivoLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    EXPECT_TRUE(texto.contains("ORA-01979")) << "the failure itself is logged";
    // The message code appears in the log, but the wrong password's text does not.
    EXPECT_FALSE(texto.contains(errada.toUtf8()));
}
