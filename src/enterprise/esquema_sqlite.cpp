/*
 * Builds and removes the enterprise schema on an SQLite handle from one DDL script per schema,
 * stored as Qt resources. Each script is read by ddlEsquemaSqlite, split into statements by
 * comandosDdl and run schema by schema in the fixed order of esquemasSqlite. Index statements can
 * be held back and run later by criarIndicesSqlite. The table main.RASTRO_BANCO marks a database
 * built here, and removerObjetosSqlite drops it together with every view and table of the schemas.
 * Every schema must already be attached under its own name, since the statements use the names as
 * prefixes.
 */
#include "esquema_sqlite.h"

#include "sqlite_util.h"

#include <QFile>

// Resources of a static library must be initialised from code that is linked in.
static void iniciarRecursosEnterprise()
{
    Q_INIT_RESOURCE(enterprise);
}

namespace rastro {

const QStringList &esquemasSqlite()
{
    static const QStringList lista{
        QStringLiteral("ORBIS"),     QStringLiteral("ORBIS_FIS"), QStringLiteral("ORBIS_FRO"),
        QStringLiteral("ORBIS_VEN"), QStringLiteral("ORBIS_PCP"), QStringLiteral("ORBIS_MAT"),
        QStringLiteral("ORBIS_PEC")};
    return lista;
}

QString ddlEsquemaSqlite(const QString &esquema)
{
    iniciarRecursosEnterprise();
    // The name is lower-cased for the resource path: "ORBIS_PEC" opens
    // ":/enterprise/sql/sqlite/orbis_pec.sql".
    QFile f(QStringLiteral(":/enterprise/sql/sqlite/%1.sql").arg(esquema.toLower()));
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Esquema %1 desconhecido.").arg(esquema));
    return QString::fromUtf8(f.readAll());
}

QStringList comandosDdl(const QString &script)
{
    QStringList comandos;
    QString atual;
    for (const QString &linha : script.split(QLatin1Char('\n'))) {
        const QString limpa = linha.trimmed();
        // Comment lines are dropped wherever they appear; blank lines are dropped only between
        // statements and kept inside one.
        if (limpa.startsWith(QLatin1String("--")) || (limpa.isEmpty() && atual.isEmpty()))
            continue;
        atual += linha + QLatin1Char('\n');
        // Only a semicolon that ends a trimmed line closes a statement, and chopped(1) removes it:
        // "CREATE TABLE A (\n X NUMBER);" gives "CREATE TABLE A (\n X NUMBER)". A semicolon in the
        // middle of a line does not split.
        if (limpa.endsWith(QLatin1Char(';'))) {
            comandos << atual.trimmed().chopped(1);
            atual.clear();
        }
    }
    // Trailing text with no closing semicolon still becomes a final statement.
    if (!atual.trimmed().isEmpty())
        comandos << atual.trimmed();
    return comandos;
}

namespace {
bool ehIndice(const QString &comando)
{
    return comando.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)
           || comando.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive);
}
} // namespace

void criarEsquemaSqlite(sqlite3 *db, bool comIndices)
{
    for (const QString &e : esquemasSqlite())
        for (const QString &cmd : comandosDdl(ddlEsquemaSqlite(e)))
            if (comIndices || !ehIndice(cmd))
                sqlite::executar(db, cmd);
    // The marker table is created only after every schema script has run.
    sqlite::executar(db, QStringLiteral(
        "CREATE TABLE main.RASTRO_BANCO (ITEM VARCHAR2(30) NOT NULL PRIMARY KEY, VALOR VARCHAR2(200))"));
}

void criarIndicesSqlite(sqlite3 *db)
{
    for (const QString &e : esquemasSqlite())
        for (const QString &cmd : comandosDdl(ddlEsquemaSqlite(e)))
            if (ehIndice(cmd))
                sqlite::executar(db, cmd);
}

bool possuiMarcaRastro(sqlite3 *db)
{
    return sqlite::consultarInteiro(db, QStringLiteral(
        "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = 'RASTRO_BANCO'")) > 0;
}

void removerObjetosSqlite(sqlite3 *db)
{
    // Foreign keys are off so that the tables can be dropped in any order without reference checks
    // getting in the way.
    sqlite::executar(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    for (const QString &e : esquemasSqlite()) {
        QStringList comandos;
        // "ORDER BY type = 'table'" sorts views (false, 0) before tables (true, 1), so views go
        // before the tables they read.
        sqlite::Comando c(db, QStringLiteral(
            "SELECT type, name FROM %1.sqlite_master WHERE type IN ('view', 'table') "
            "AND name NOT LIKE 'sqlite_%' ORDER BY type = 'table'").arg(e));
        // All names are gathered before any drop runs, so sqlite_master does not change while it
        // is being read.
        while (c.proximo())
            comandos << QStringLiteral("DROP %1 IF EXISTS %2.\"%3\"").arg(c.texto(0).toUpper(), e, c.texto(1));
        for (const QString &cmd : comandos)
            sqlite::executar(db, cmd);
    }
    sqlite::executar(db, QStringLiteral("DROP TABLE IF EXISTS main.RASTRO_BANCO"));
    sqlite::executar(db, QStringLiteral("PRAGMA foreign_keys = ON"));
}

QStringList tabelasSqlite(sqlite3 *db)
{
    QStringList r;
    for (const QString &e : esquemasSqlite()) {
        sqlite::Comando c(db, QStringLiteral(
            "SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid").arg(e));
        while (c.proximo())
            r << e + QLatin1Char('.') + c.texto(0);
    }
    return r;
}

} // namespace rastro
