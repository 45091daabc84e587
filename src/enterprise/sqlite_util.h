#pragma once
// Thin helpers over the sqlite3 API for the enterprise database's own work
// (schema creation, bulk loading of the demo data, the stored routines):
// statements that fail raise ErroBanco with SQLite's message.
#include "db/erro.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace rastro::sqlite {

[[noreturn]] void falhar(sqlite3 *db, const QString &contexto);

// Runs one or more statements separated by semicolons.
void executar(sqlite3 *db, const QString &sql);

// A prepared statement, finalised by the destructor. Parameters are 1-based,
// columns 0-based, as in the sqlite3 API.
class Comando {
public:
    Comando(sqlite3 *db, const QString &sql);
    // A statement the caller keeps compiled: the destructor resets it and
    // clears its values instead of finalising it.
    struct Emprestado {};
    Comando(sqlite3 *db, sqlite3_stmt *guardado, Emprestado);
    ~Comando();
    Comando(const Comando &) = delete;
    Comando &operator=(const Comando &) = delete;

    Comando &nulo(int i);
    Comando &inteiro(int i, qint64 v);
    Comando &real(int i, double v);
    Comando &texto(int i, const QString &v); // an empty text binds as NULL, as in Oracle
    Comando &texto(int i, const QByteArray &utf8);
    Comando &texto(int i, const char *utf8);
    Comando &valorSqlite(int i, sqlite3_value *v);

    // Steps once; true when a row is available.
    bool proximo();
    // Steps to the end, then resets the statement and clears its bindings.
    void executar();
    void reiniciar();

    int colunas() const;
    bool ehNulo(int coluna) const;
    qint64 inteiro(int coluna) const;
    double real(int coluna) const;
    QString texto(int coluna) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_emprestado = false;
};

// The value of a one-row, one-column query, or Null-as-empty when no row.
QString consultarTexto(sqlite3 *db, const QString &sql);
qint64 consultarInteiro(sqlite3 *db, const QString &sql);

} // namespace rastro::sqlite
