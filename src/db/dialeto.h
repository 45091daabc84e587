#pragma once
// Oracle-to-engine statement translation. The statements of the module are
// written in Oracle SQL; for SQLite and PostgreSQL a closed set of Oracle
// constructs is rewritten (the list is in docs/architecture.md, "Database
// layer", under `dialeto.h`). String literals and comments are never
// rewritten; an unknown construct is refused with an error naming it.
#include <QString>
#include <QStringList>
#include <vector>

namespace rastro {

enum class Dialeto { Oracle, Sqlite, Postgres };

struct SqlTraduzido {
    QString sql;             // text for the engine, parameters as positional '?'
                             // (Oracle keeps its ':name' parameters)
    QStringList parametros;  // parameter names (upper case) in positional order
    // The text is an anonymous block whose last statement is COMMIT
    // ("BEGIN insert ...; COMMIT; END;"): the engines get the statement
    // alone, and whoever runs it commits the connection's open transaction
    // afterwards (Consulta::executar does).
    bool confirmar = false;
    // The result columns come from a "*" (see expandeColunas).
    bool colunasExpandidas = false;
};

// Throws ErroBanco naming the construct that cannot be translated.
SqlTraduzido traduzirSql(const QString &oracle, Dialeto d);

// Whether the statement's result columns come from a `*` expansion
// ("SELECT *", "T.*", ", *", "RETURNING *", in any of its parts, outside
// literals and comments): their number then follows the tables' current
// definitions. COUNT(*) and products are not expansions.
bool expandeColunas(const QString &sql);

// Name an Oracle stored routine "SCHEMA.PACKAGE.ROUTINE" (or "SCHEMA.ROUTINE")
// gets on the engines: upper case, dots replaced by "__"
// (ORBIS.PKG_ORBIS.GET_EMPRESA -> ORBIS__PKG_ORBIS__GET_EMPRESA).
QString nomeRotinaEngine(const QString &nomeOracle);

// What an Oracle server refuses and SQLite and PostgreSQL forgive, checked
// on a statement's Oracle text: a ';' ending a plain statement, more than one
// statement in a text, a PL/SQL block not ending in "END;", a query block
// (SELECT) without FROM, a reserved word as a bind name (ORA-01745), a name
// longer than 30 characters (ORA-00972) and a bind name repeated in a PL/SQL
// block. One message per fault found; empty when there is none.
QStringList conferirRegrasOracle(const QString &sql);

// The columns the statement's bind variables are compared with or written
// to: "COL = :P", ":P <> T.COL", "SET COL = :P", and the pairs of
// "INSERT INTO T (COL, ...) VALUES (:P, ...)". Column names upper case and
// without their qualifier; a bind may appear with several columns.
struct ParametroColuna {
    QString parametro;
    QString coluna;
};
std::vector<ParametroColuna> colunasDosParametros(const QString &sql);

} // namespace rastro
