#pragma once
// Session-private scratch tables: the enterprise database's global temporary
// tables (on Oracle, rows visible only to the session that wrote them). On
// SQLite and PostgreSQL each connection gets its own temporary table when it
// opens, and the statements' schema-qualified name is pointed at it: two
// stations never see or overwrite each other's rows, and filling the table
// writes nothing to the database files (SQLite keeps it in memory; PostgreSQL
// does not log temporary tables).
#include "dialeto.h"

#include <QString>
#include <QStringList>

namespace rastro {

class Conexao;

struct TabelaSessao {
    QString esquema;   // "ORBIS"
    QString nome;      // "CLAUSULA_IN"
    QString colunasSqlite;   // column list (Oracle type names: SQLite takes their affinity)
    QString colunasPostgres; // the same columns in PostgreSQL types
    QString indice;          // index name and its columns
    QString colunasIndice;
};

// The global temporary tables of the enterprise database (ORBIS.CLAUSULA_IN).
const QList<TabelaSessao> &tabelasSessao();

// The engine text with every reference to a session table ("ORBIS.CLAUSULA_IN",
// any case, outside literals, quoted names and comments) pointed at the
// connection's temporary table ("temp.CLAUSULA_IN" on SQLite,
// "pg_temp.CLAUSULA_IN" on PostgreSQL). Oracle text is returned unchanged.
QString redirecionarTabelasSessao(const QString &sqlMotor, Dialeto d);

// Creates the connection's temporary tables (Conexao::abrir does it on SQLite
// and PostgreSQL connections).
void criarTabelasSessao(Conexao &c);

} // namespace rastro
