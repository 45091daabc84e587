#pragma once
// The database's refusals in the operator's language. The engines answer in
// English ("duplicate key value violates unique constraint ...", "UNIQUE
// constraint failed: ...", "server closed the connection unexpectedly");
// the station shows every refusal in Portuguese, naming the constraint,
// column or file involved and, on PostgreSQL, the SQLSTATE. Messages the
// database's own routines raise (already Portuguese) pass unchanged.
#include "conexao.h"

#include <QSqlError>
#include <QString>

namespace rastro {

// The message of a failed statement, commit or connect: Portuguese for the
// refusals the engines word in English, the server's own text otherwise.
QString mensagemErroBanco(const QSqlError &erro, Driver driver);

// The same for a PostgreSQL failure given by its SQLSTATE (may be empty,
// for a failure of the connection itself) and the server's text.
QString mensagemErroPostgres(const QString &sqlstate, const QString &texto);
// The same for an SQLite failure given by its text.
QString mensagemErroSqlite(const QString &texto);

// The message (as worded here) says the database's disk is full, or that
// the connection to the database is gone or not open.
bool mensagemDeDiscoCheio(const QString &mensagem);
bool mensagemDeConexaoPerdida(const QString &mensagem);

// The failure says that the connection to the server is gone (the server
// was stopped or restarted, the backend was ended, the network dropped).
bool falhaDeConexao(const QSqlError &erro, Driver driver);

} // namespace rastro
