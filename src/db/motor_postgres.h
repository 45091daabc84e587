#pragma once
// The PostgreSQL engine: Oracle's built-in functions with Oracle's results
// (schema "rastro", on top of the orafce extension), the session set-up of
// every connection and the error texts of the server.
#include <QString>

class QSqlError;

namespace rastro {

class Conexao;
enum class Driver;

// Schema of the engine functions; searched before pg_catalog.
inline constexpr const char *esquemaFuncoesPostgres = "rastro";

// The search path every connection sets: the engine functions first, then
// the built-ins. orafce's schema "oracle" stays out (its functions are
// called by qualified name where they match Oracle).
QString caminhoBuscaPostgres();

// The script that creates (or replaces) the engine functions in a database:
// CREATE EXTENSION orafce, schema "rastro", functions, aggregates and
// operators. Needs the right to create an extension (a superuser, or the
// database owner once orafce is trusted).
QString scriptFuncoesOraclePostgres();
void instalarFuncoesOraclePostgres(Conexao &c);

// True when the connected database has the engine functions.
bool possuiFuncoesOraclePostgres(Conexao &c);

// The server's message without the severity prefix, the SQLSTATE and the
// CONTEXT/LINE lines ("ERROR:  ORA-01979: ...\nCONTEXT: ..." -> "ORA-01979: ...").
QString limparMensagemPostgres(const QString &texto);

// The text of a driver error the operator is shown: the server's message
// (cleaned as above when it comes from PostgreSQL: a connection on that
// driver, or an error the QPSQL driver raised), else the driver's text, else
// the error's whole text.
QString textoErro(const QSqlError &e, Driver d);

// The SQLSTATE at the end of a driver message ("... (23505)"), or empty.
QString codigoEstadoPostgres(const QString &texto);

} // namespace rastro
