/*
 * Creates the enterprise database on a PostgreSQL server. It first generates the schema and rows
 * on an in-memory SQLite database, then copies them across. Each SQLite DDL statement is rewritten
 * by converterDdlParaPostgres. Rows are sent as batched INSERT text built from each SQLite value's
 * storage class. Sequences, routines, roles and the public.rastro_banco marker follow, all in one
 * server transaction. resumirBancoPostgres then reports the row count of each table.
 */
#include "banco_postgres.h"

#include "db/configuracao.h"
#include "db/erro.h"
#include "db/motor_postgres.h"
#include "esquema_sqlite.h"
#include "rotinas_sqlite.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace rastro {

namespace {

// Runs server-side text as it is (DDL, PL/pgSQL, bulk inserts): the creator
// speaks PostgreSQL, not the Oracle dialect of the module's statements.
void executar(Conexao &c, const QString &sql)
{
    QSqlQuery q(c.banco());
    // The error text is the cleaned server message followed by the first 300 characters of the
    // statement, with its whitespace simplified.
    if (!q.exec(sql))
        throw ErroBanco(QStringLiteral("%1\n[%2]").arg(limparMensagemPostgres(q.lastError().databaseText()),
                                                        sql.simplified().left(300)));
}

qint64 consultarInteiro(Conexao &c, const QString &sql)
{
    QSqlQuery q(c.banco());
    // A query that runs but returns no row also throws; only the first column of the first row is
    // read.
    if (!q.exec(sql) || !q.next())
        throw ErroBanco(limparMensagemPostgres(q.lastError().databaseText()));
    return q.value(0).toLongLong();
}

QString literal(const QString &t)
{
    // Single quotes are doubled inside the quoted text: O'Neil becomes 'O''Neil'.
    QString r = t;
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

QString valorLiteral(sqlite3_stmt *st, int i)
{
    // The literal follows each value's storage class, not the column's declared type.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        // 17 significant digits let a double survive the round trip through text.
        return QString::number(sqlite3_column_double(st, i), 'g', 17);
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        // Blobs use PostgreSQL's hex bytea form: bytes 01 AB become '\x01ab'.
        return QStringLiteral("'\\x%1'").arg(QString::fromLatin1(b.toHex()));
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const QString t = QString::fromUtf8(p, sqlite3_column_bytes(st, i));
        return t.isEmpty() ? QStringLiteral("NULL") : literal(t); // the empty text is Null, as in Oracle
    }
    }
}

// Copies every row of one table of the generated embedded database.
qint64 copiarTabela(sqlite3 *db, Conexao &c, const QString &tabela)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(tabela).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw ErroBanco(QString::fromUtf8(sqlite3_errmsg(db)));
    // Column names come from the prepared statement, so the INSERT header is built once and lists
    // the columns in SELECT * order.
    const int n = sqlite3_column_count(st);
    QStringList colunas;
    for (int i = 0; i < n; ++i)
        colunas << QString::fromUtf8(sqlite3_column_name(st, i));
    const QString cabecalho = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(tabela, colunas.join(QStringLiteral(", ")));
    qint64 total = 0;
    QStringList lote;
    auto descarregar = [&] {
        if (lote.isEmpty())
            return;
        executar(c, cabecalho + lote.join(QStringLiteral(",\n")));
        lote.clear();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList valores;
        for (int i = 0; i < n; ++i)
            valores << valorLiteral(st, i);
        lote << u'(' + valores.join(QStringLiteral(", ")) + u')';
        ++total;
        // Each INSERT carries at most 500 rows: 1,234 rows are sent as 500, 500 and 234.
        if (lote.size() >= 500)
            descarregar();
    }
    // The SQLite error message is taken before sqlite3_finalize, and the last partial batch is
    // sent only when stepping ended with SQLITE_DONE.
    const QString erro = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!erro.isEmpty())
        throw ErroBanco(erro);
    descarregar();
    return total;
}

bool ehIndice(const QString &comando)
{
    // The converted index statements still begin with these words, so this test works on
    // PostgreSQL text too.
    return comando.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)
           || comando.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive);
}

QStringList esquemasMinusculos()
{
    // PostgreSQL folds unquoted identifiers to lower case, so catalog lookups and schema DDL use
    // the lower-case names.
    QStringList r;
    for (const QString &e : esquemasSqlite())
        r << e.toLower();
    return r;
}

} // namespace

// The PostgreSQL version follows the SQLite one because both are built from the same DDL scripts.
int versaoEsquemaPostgres() { return versaoEsquemaSqlite; }

QString converterDdlParaPostgres(const QString &comandoSqlite, const QString &esquema)
{
    QString s = comandoSqlite;
    static const QRegularExpression numero(QStringLiteral("\\bNUMBER\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression varchar2(QStringLiteral("\\bVARCHAR2\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression data(QStringLiteral("\\bDATE\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clob(QStringLiteral("\\bCLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indice(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\.(\\w+)\\s+ON\\s+(\\w+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression referencia(QStringLiteral("\\bREFERENCES\\s+(\\w+)\\s*(\\([^)]*\\))"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression origemVisao(QStringLiteral("\\b(FROM|JOIN)\\s+(\\w+)(?!\\s*\\.)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression substr(QStringLiteral("\\bSUBSTR\\s*\\("), QRegularExpression::CaseInsensitiveOption);

    // The schema comes from the index name: "CREATE INDEX ORBIS_PEC.IX_A ON DIA (NUMERO)" becomes
    // "CREATE INDEX IX_A ON ORBIS_PEC.DIA (NUMERO)". The text after the opening parenthesis is
    // kept.
    const auto m = indice.match(s);
    if (m.hasMatch()) {
        // PostgreSQL keeps an index in its table's schema and names it unqualified.
        s = QStringLiteral("CREATE %1INDEX %2 ON %3.%4 (")
                .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE "), m.captured(3), m.captured(2),
                     m.captured(4))
            + s.mid(m.capturedEnd());
        // Expression indexes use the engine's SUBSTR, as the statements do.
        s.replace(substr, QStringLiteral("rastro.substr("));
        return s;
    }
    if (s.startsWith(QLatin1String("CREATE VIEW"), Qt::CaseInsensitive)) {
        // Every table after FROM or JOIN gets the schema prefix: with esquema ORBIS_PEC, "FROM DIA
        // d" becomes "FROM ORBIS_PEC.DIA d". Names that already carry a schema fail the look-ahead
        // and are left alone. Views return here, so their types are not rewritten.
        s.replace(origemVisao, QStringLiteral("\\1 %1.\\2").arg(esquema));
        return s;
    }
    // Word boundaries keep longer identifiers untouched, since NUMBER_X or VARCHAR2X have no
    // boundary after the type word.
    s.replace(numero, QStringLiteral("NUMERIC"));
    s.replace(varchar2, QStringLiteral("VARCHAR"));
    s.replace(data, QStringLiteral("TIMESTAMP(0)"));
    s.replace(clob, QStringLiteral("TEXT"));
    // Keys stay within the schema, as on the embedded database; deferrable so
    // the bulk load can insert rows before the rows they refer to, immediate
    // (Oracle's default) for everything else.
    s.replace(referencia, QStringLiteral("REFERENCES %1.\\1 \\2 DEFERRABLE INITIALLY IMMEDIATE").arg(esquema));
    return s;
}

// The prefix is the upper-case schema name, unquoted, so PostgreSQL resolves it to the lower-case
// schema created here.
QStringList ddlEsquemaPostgres(const QString &esquema)
{
    QStringList r;
    for (const QString &cmd : comandosDdl(ddlEsquemaSqlite(esquema)))
        r << converterDdlParaPostgres(cmd, esquema.toUpper());
    return r;
}

ResumoBanco resumirBancoPostgres(Conexao &c)
{
    ResumoBanco r;
    r.caminho = c.parametros().banco;
    for (const QString &e : esquemasSqlite()) {
        QSqlQuery q(c.banco());
        q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
                                 "AND table_type = 'BASE TABLE' ORDER BY table_name"));
        q.addBindValue(e.toLower());
        if (!q.exec())
            throw ErroBanco(limparMensagemPostgres(q.lastError().databaseText()));
        QStringList tabelas;
        // Names come back upper-cased as "SCHEMA.TABLE". They are all collected before any count
        // runs, so each count uses its own query.
        while (q.next())
            tabelas << e + u'.' + q.value(0).toString().toUpper();
        for (const QString &t : std::as_const(tabelas))
            r.tabelas.append({t, consultarInteiro(c, QStringLiteral("SELECT count(*) FROM %1").arg(t))});
    }
    return r;
}

ResumoBanco criarBancoPostgres(const ParametrosConexao &p, const OpcoesDemo &demo, const OpcoesCriacaoPostgres &criacao)
{
    if (p.driver != Driver::Postgres)
        throw Erro(QStringLiteral("criarBancoPostgres: a conexão não é PostgreSQL."));
    // An empty senhaPapel falls back to senhaPapelBanco(). The password is validated before any
    // database is opened.
    const QString senhaPapel = criacao.senhaPapel.isEmpty() ? senhaPapelBanco() : criacao.senhaPapel;
    validarSenhaPapel(senhaPapel);

    // 1. The data, made by the enterprise generator on an embedded database in memory.
    Conexao gerador;
    {
        ParametrosConexao ps;
        ps.driver = Driver::Sqlite;
        ps.banco = QStringLiteral(":memory:");
        ps.usuario = QStringLiteral("RASTRO");
        ps.criarSeAusente = true;
        gerador.abrir(ps);
    }
    sqlite3 *db = handleSqlite(gerador);
    // The generator builds its own schema with indexes, independent of the server DDL that is sent
    // later.
    criarEsquemaSqlite(db, true);
    EstatisticaDemo estatistica;
    // Without demo data the statistics stay zero, and those zeros feed the sequence starts and the
    // DOCUMENTOS item.
    if (criacao.dadosDemo)
        estatistica = carregarDadosDemo(db, demo);
    else
        carregarConfiguracaoBasica(db);
    // The role password is written into the generated database before the copy, so it reaches the
    // server with the rows.
    definirSenhaPapel(db, QStringLiteral("ORBIS_USER"), senhaPapel);

    // 2. The server side, in one transaction.
    Conexao c;
    c.abrir(p);
    // This runs outside the transaction. The converted index statements call rastro.substr.
    instalarFuncoesOraclePostgres(c);
    // A public.rastro_banco table marks a database this creator made.
    const bool nossa = consultarInteiro(c, QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                          "WHERE table_schema = 'public' AND table_name = 'rastro_banco'"))
                       > 0;
    const QStringList esquemas = esquemasMinusculos();
    QStringList listaEsquemas;
    for (const QString &e : esquemas)
        listaEsquemas << literal(e);
    const qint64 existentes = consultarInteiro(
        c, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname IN (%1)").arg(listaEsquemas.join(u',')));
    // Existing ORBIS schemas are replaced silently only in a database marked by rastro. Any other
    // database needs substituir.
    if (existentes > 0 && !nossa && !criacao.substituir)
        throw Erro(QStringLiteral("O banco %1 já tem esquemas ORBIS que não foram criados pelo rastro; use --force para substituí-los.")
                       .arg(p.banco));

    c.iniciarTransacao();
    try {
        // SET LOCAL lasts only for this transaction. Here it silences the notices raised by DROP
        // ... IF EXISTS and CASCADE.
        executar(c, QStringLiteral("SET LOCAL client_min_messages = warning"));
        for (const QString &e : esquemas)
            executar(c, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(e));
        executar(c, QStringLiteral("DROP TABLE IF EXISTS public.rastro_banco"));
        for (const QString &e : esquemas)
            executar(c, QStringLiteral("CREATE SCHEMA %1").arg(e));
        // Indexes are collected and created only after the rows are loaded; tables and views are
        // created first.
        QStringList indices;
        for (const QString &e : esquemasSqlite())
            for (const QString &cmd : ddlEsquemaPostgres(e)) {
                if (ehIndice(cmd))
                    indices << cmd;
                else
                    executar(c, cmd);
            }
        // With every key deferred, tables can be copied in SQLite creation order even when a row
        // refers to a table that is filled later.
        executar(c, QStringLiteral("SET CONSTRAINTS ALL DEFERRED"));
        for (const QString &t : tabelasSqlite(db))
            copiarTabela(db, c, t);
        // Switching back to immediate checks every pending reference now. A dangling key fails
        // here and rolls the whole creation back.
        executar(c, QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
        for (const QString &cmd : std::as_const(indices))
            executar(c, cmd);
        // Each sequence starts at the value sequenciasEnterprise derives from the statistics,
        // after the highest ids the generator drew.
        for (const auto &[nome, proximo] : sequenciasEnterprise(estatistica))
            executar(c, QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(nome).arg(proximo));
        // dblink: the integration log's autonomous transaction (rotinas.sql).
        executar(c, QStringLiteral("CREATE EXTENSION IF NOT EXISTS dblink WITH SCHEMA rastro"));
        executar(c, scriptRotinasPostgres());

        // The role: the privileges every statement of the module needs, given
        // to ORBIS_USER only; station logins get them by enabling it.
        executar(c, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'orbis_user') THEN "
                                   "CREATE ROLE orbis_user NOLOGIN; END IF; END $$"));
        // The schema names are joined with commas so one GRANT covers all of them.
        const QString todos = esquemas.join(QStringLiteral(", "));
        executar(c, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO orbis_user").arg(todos));
        executar(c, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO orbis_user").arg(todos));
        executar(c, QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO orbis_user").arg(todos));
        // orbis.papel_banco is withdrawn again after the blanket table grant.
        executar(c, QStringLiteral("REVOKE ALL ON orbis.papel_banco FROM orbis_user"));
        for (const QString &login : criacao.usuariosEstacao) {
            // The login is spliced into SQL text, so it must be an unquoted identifier of at most
            // 63 characters. It is lower-cased to match PostgreSQL's folding.
            static const QRegularExpression nomeValido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
            if (!nomeValido.match(login).hasMatch())
                throw Erro(QStringLiteral("Nome de usuário de estação inválido: %1").arg(login));
            // A login that already exists is left as it is, but it still gets the grant below.
            executar(c, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = %1) THEN "
                                       "CREATE ROLE %2 LOGIN NOINHERIT; END IF; END $$")
                            .arg(literal(login.toLower()), login.toLower()));
            executar(c, QStringLiteral("GRANT orbis_user TO %1").arg(login.toLower()));
        }

        executar(c, QStringLiteral("CREATE TABLE public.rastro_banco (item VARCHAR(30) NOT NULL PRIMARY KEY, valor VARCHAR(200))"));
        // DATA_ABATE and SEMENTE are recorded even when no demo data was loaded.
        const QList<std::pair<QString, QString>> itens{
            {QStringLiteral("VERSAO_ESQUEMA"), QString::number(versaoEsquemaPostgres())},
            {QStringLiteral("DADOS_DEMO"), criacao.dadosDemo ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("DATA_ABATE"), demo.dataAbate.toString(Qt::ISODate)},
            {QStringLiteral("DOCUMENTOS"), QString::number(estatistica.documentos)},
            {QStringLiteral("SEMENTE"), QString::number(demo.semente)}};
        for (const auto &[item, valor] : itens)
            executar(c, QStringLiteral("INSERT INTO public.rastro_banco (item, valor) VALUES (%1, %2)").arg(literal(item), literal(valor)));
        c.confirmarTransacao();
    } catch (...) {
        // Any failure after the transaction began rolls back every step, and the error is
        // rethrown.
        c.desfazerTransacao();
        throw;
    }
    // ANALYZE runs after the commit and refreshes planner statistics for the newly loaded tables.
    executar(c, QStringLiteral("ANALYZE"));
    ResumoBanco r = resumirBancoPostgres(c);
    c.fechar();
    return r;
}

} // namespace rastro
