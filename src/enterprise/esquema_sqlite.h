#pragma once
// The enterprise schema on the embedded SQLite database: one DDL script per
// schema (resources :/enterprise/sql/sqlite/<schema>.sql), run on a handle
// that has every schema attached under its name.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace rastro {

// Version written to main.RASTRO_BANCO; raise it when the DDL changes.
inline constexpr int versaoEsquemaSqlite = 1;

// ORBIS, ORBIS_FIS, ORBIS_FRO, ORBIS_VEN, ORBIS_PCP, ORBIS_MAT, ORBIS_PEC.
const QStringList &esquemasSqlite();

// The DDL script of one schema (upper-case name); throws Erro when unknown.
QString ddlEsquemaSqlite(const QString &esquema);

// Creates every table, index and view, plus the marker table main.RASTRO_BANCO
// that tells a database made here from any other file. With comIndices false
// the indexes are left for criarIndicesSqlite (faster bulk loading).
void criarEsquemaSqlite(sqlite3 *db, bool comIndices = true);
void criarIndicesSqlite(sqlite3 *db);

// The statements of a DDL script (split at a semicolon that ends a line).
QStringList comandosDdl(const QString &script);

// Drops every table and view of the enterprise schemas and the marker table.
void removerObjetosSqlite(sqlite3 *db);

// True when the handle's main database carries the marker table.
bool possuiMarcaRastro(sqlite3 *db);

// Every table of the enterprise schemas as "SCHEMA.TABLE", in creation order.
QStringList tabelasSqlite(sqlite3 *db);

} // namespace rastro
