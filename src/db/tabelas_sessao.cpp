/*
 * Gives SQLite and PostgreSQL session-private temporary copies of tables that the SQL addresses by
 * an Oracle schema name. tabelasSessao lists those tables with their per-engine column and index
 * definitions. criarTabelasSessao creates them in the connection's session, and
 * redirecionarTabelasSessao rewrites each SCHEMA.TABLE reference to the session's temporary
 * schema, skipping literals, quoted names and comments. On Oracle both leave things untouched, and
 * redirected statements can run only once the tables have been created on that session.
 */
#include "tabelas_sessao.h"

#include "conexao.h"
#include "erro.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rastro {

namespace {

// Characters of an unquoted name, where any Unicode letter or digit counts.
bool caractereNome(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

qsizetype pularEspacos(const QString &s, qsizetype i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// End of the name starting at i (i itself when none starts there).
qsizetype fimNome(const QString &s, qsizetype i)
{
    while (i < s.size() && caractereNome(s.at(i)))
        ++i;
    return i;
}

// Requiring the exact length keeps ORBIS from matching a prefix of ORBISX; the comparison ignores
// case.
bool mesmoNome(const QString &s, qsizetype inicio, qsizetype fim, const QString &nome)
{
    return fim - inicio == nome.size() && QStringView(s).mid(inicio, fim - inicio).compare(nome, Qt::CaseInsensitive) == 0;
}

// "pg_temp" names the PostgreSQL session's own temporary schema.
QString prefixoTemporario(Dialeto d)
{
    return d == Dialeto::Sqlite ? QStringLiteral("temp") : QStringLiteral("pg_temp");
}

} // namespace

// The list is built on first call and returned by reference for the life of the program.
const QList<TabelaSessao> &tabelasSessao()
{
    // Rows of an IN list grouped by CHAVE (the station uses keys 1, 10 and 99).
    static const QList<TabelaSessao> t = {
        {QStringLiteral("ORBIS"), QStringLiteral("CLAUSULA_IN"),
         QStringLiteral("CHAVE NUMBER(10) NOT NULL, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000)"),
         QStringLiteral("CHAVE NUMERIC(10) NOT NULL, NUMERO NUMERIC, DATA TIMESTAMP(0), CARACTER VARCHAR(4000)"),
         QStringLiteral("IX_CLAUSULA_IN_CHAVE"), QStringLiteral("CHAVE, NUMERO")},
    };
    return t;
}

QString redirecionarTabelasSessao(const QString &sql, Dialeto d)
{
    if (d == Dialeto::Oracle)
        return sql;
    // This is a cheap pre-check. A mention inside a literal or comment still triggers the scan,
    // which then copies that text unchanged.
    bool mencionada = false;
    for (const TabelaSessao &t : tabelasSessao())
        mencionada = mencionada || sql.contains(t.nome, Qt::CaseInsensitive);
    if (!mencionada)
        return sql;

    // r is rebuilt by appending each token span [i, j); the reserve only allows for the longer
    // prefix.
    QString r;
    r.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        qsizetype j = i + 1;
        if (c == u'\'') { // literal; '' is a quote inside it
            // An unterminated literal runs to the end of the SQL, so nothing after it is
            // rewritten.
            while (j < n) {
                if (sql.at(j) == u'\'') {
                    if (j + 1 < n && sql.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        } else if (c == u'"') { // quoted name
            j = sql.indexOf(u'"', i + 1);
            // An unclosed quote likewise swallows the rest of the SQL.
            j = j < 0 ? n : j + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            j = sql.indexOf(u'\n', i);
            // The line comment stops before the newline, which is then copied as an ordinary
            // character.
            j = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
        } else if (caractereNome(c)) {
            // The whole name token is consumed, so i is always at the start of a name here.
            j = fimNome(sql, i);
            // SCHEMA . TABLE, not itself part of a longer dotted name.
            const bool inicioNome = i == 0 || sql.at(i - 1) != u'.';
            for (const TabelaSessao &t : tabelasSessao()) {
                if (!inicioNome || !mesmoNome(sql, i, j, t.esquema))
                    continue;
                // Spaces are allowed around the dot, so "orbis . clausula_in" also matches.
                const qsizetype ponto = pularEspacos(sql, j);
                if (ponto >= n || sql.at(ponto) != u'.')
                    continue;
                const qsizetype inicioTabela = pularEspacos(sql, ponto + 1);
                const qsizetype fimTabela = fimNome(sql, inicioTabela);
                if (!mesmoNome(sql, inicioTabela, fimTabela, t.nome))
                    continue;
                if (fimTabela < n && sql.at(fimTabela) == u'.')
                    continue; // a column of the table, ORBIS.CLAUSULA_IN.NUMERO: not written so in the statements
                // This writes the stored name, not the SQL's spelling: "orbis.clausula_in" becomes
                // "pg_temp.CLAUSULA_IN" on PostgreSQL.
                r += prefixoTemporario(d) + u'.' + t.nome;
                i = fimTabela;
                // j = -1 flags the replacement, so the span copy below is skipped; i has already
                // moved past the table name.
                j = -1;
                break;
            }
            if (j < 0)
                continue;
        }
        // Any other character gives j = i + 1 and is copied alone.
        r += QStringView(sql).mid(i, j - i);
        i = j;
    }
    return r;
}

void criarTabelasSessao(Conexao &c)
{
    if (c.driver() == Driver::Oracle)
        return;
    // A single query object runs every table's commands.
    QSqlQuery q(c.banco());
    for (const TabelaSessao &t : tabelasSessao()) {
        QStringList comandos;
        if (c.driver() == Driver::Sqlite) {
            // In SQLite the schema qualifier goes on the index name and the table stays
            // unqualified. IF NOT EXISTS lets a repeated call on the same session succeed.
            comandos << QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(t.nome, t.colunasSqlite)
                     << QStringLiteral("CREATE INDEX IF NOT EXISTS temp.%1 ON %2 (%3)").arg(t.indice, t.nome, t.colunasIndice);
        } else {
            // Only this session sees its temporary tables; whichever role the
            // session enables later (SET ROLE) may use them.
            comandos << QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(t.nome, t.colunasPostgres)
                     << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON pg_temp.%2 (%3)").arg(t.indice, t.nome, t.colunasIndice)
                     << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON pg_temp.%1 TO PUBLIC").arg(t.nome);
            // One round trip, one implicit transaction (one commit).
            comandos = QStringList{comandos.join(QStringLiteral("; "))};
        }
        // The first failure throws ErroBanco, so later tables are not created. The message prefers
        // the database's text over the driver's.
        for (const QString &sql : std::as_const(comandos))
            if (!q.exec(sql))
                throw ErroBanco(QStringLiteral("Falha ao criar a tabela temporária %1.%2 da sessão: %3")
                                    .arg(t.esquema, t.nome, q.lastError().databaseText().trimmed().isEmpty()
                                                                ? q.lastError().text()
                                                                : q.lastError().databaseText().trimmed()));
    }
}

} // namespace rastro
