/*
 * Installs and detects the PostgreSQL engine functions and turns server error texts into the
 * messages the operator sees. Installation runs the whole function script in one exec and then
 * sets the session search path. Detection asks the catalog whether one known function exists.
 * Message cleaning and SQLSTATE extraction both read the five-character code in parentheses at the
 * end of the text.
 */
#include "motor_postgres.h"
#include "recusas_banco.h"

#include "conexao.h"
#include "erro.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace rastro {

QString caminhoBuscaPostgres()
{
    // With the schema constant this gives "rastro, pg_catalog, public".
    return QStringLiteral("%1, pg_catalog, public").arg(QLatin1String(esquemaFuncoesPostgres));
}

void instalarFuncoesOraclePostgres(Conexao &c)
{
    if (c.driver() != Driver::Postgres)
        throw ErroBanco(QStringLiteral("As funções Oracle do PostgreSQL só se instalam numa conexão PostgreSQL"));
    QSqlQuery q(c.banco());
    // One simple-protocol round trip runs the whole script.
    if (!q.exec(scriptFuncoesOraclePostgres()))
        throw ErroBanco(QStringLiteral("Falha ao instalar as funções Oracle no PostgreSQL: %1")
                            .arg(limparMensagemPostgres(q.lastError().databaseText())));
    // Set after the script, so the newly created schema is searched first on this same connection
    // without reconnecting.
    if (!q.exec(QStringLiteral("SET search_path = ") + caminhoBuscaPostgres()))
        throw ErroBanco(limparMensagemPostgres(q.lastError().databaseText()));
}

bool possuiFuncoesOraclePostgres(Conexao &c)
{
    QSqlQuery q(c.banco());
    // False when the query fails, returns no row, or rastro.rastro_sysdate() is not registered.
    // That one function stands for the whole set.
    return q.exec(QStringLiteral("SELECT to_regprocedure('rastro.rastro_sysdate()') IS NOT NULL")) && q.next()
           && q.value(0).toBool();
}

QString limparMensagemPostgres(const QString &texto)
{
    static const QRegularExpression severidade(QStringLiteral("^(ERROR|FATAL|PANIC|ERRO|WARNING):\\s+"));
    static const QRegularExpression estado(QStringLiteral("\\s*\\(([0-9A-Z]{5})\\)\\s*$"));
    QString t = texto.trimmed();
    // The code is removed before splitting into lines: "ERROR:  x (23505)" becomes "ERROR:  x" and
    // then "x".
    t.remove(estado);
    const QStringList linhas = t.split(u'\n');
    QString primeira = linhas.isEmpty() ? QString() : linhas.first().trimmed();
    primeira.remove(severidade);
    // When the first line is empty after stripping, the whole trimmed text is returned instead.
    return primeira.isEmpty() ? texto.trimmed() : primeira;
}

QString textoErro(const QSqlError &e, Driver d)
{
    const QString banco = e.databaseText().trimmed();
    const bool postgres = d == Driver::Postgres || e.driverText().contains(QLatin1String("QPSQL"));
    // In Portuguese (recusas_banco.h).
    (void)banco;
    // PostgreSQL cleaning is chosen also for errors whose driver text names QPSQL, whatever driver
    // the caller passed.
    return mensagemErroBanco(e, postgres ? Driver::Postgres : d);
}

QString codigoEstadoPostgres(const QString &texto)
{
    // Only a code at the very end counts; a parenthesised code followed by more text gives an
    // empty result.
    static const QRegularExpression estado(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*$"));
    const auto m = estado.match(texto.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace rastro
