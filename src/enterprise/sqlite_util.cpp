/*
 * Wraps the sqlite3 C API so that every failure becomes an ErroBanco carrying SQLite's message.
 * falhar builds that exception and executar runs a whole script. Comando owns or borrows one
 * prepared statement, chains its parameter binds and reads columns of the current row. The
 * consultar helpers read the first column of the first row. A Comando finalises its statement when
 * destroyed, or, when borrowed, only resets it and clears its bindings so that the owner can reuse
 * it.
 */
#include "sqlite_util.h"

namespace rastro::sqlite {

// Reads the handle's most recent error text. contexto, when not empty, is appended in parentheses.
void falhar(sqlite3 *db, const QString &contexto)
{
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    if (contexto.isEmpty())
        throw ErroBanco(msg);
    throw ErroBanco(msg + QStringLiteral(" (") + contexto + QLatin1Char(')'));
}

void executar(sqlite3 *db, const QString &sql)
{
    char *erro = nullptr;
    // On failure sqlite3_exec may allocate erro. It is freed with sqlite3_free before the throw,
    // and the handle's own message is used when none was allocated.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QString msg = erro ? QString::fromUtf8(erro) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(erro);
        throw ErroBanco(msg);
    }
}

Comando::Comando(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray texto = sql.toUtf8();
    // The context is the SQL with its whitespace collapsed and cut to 120 characters. Because the
    // throw leaves the constructor, the destructor never runs for a statement that failed to
    // compile.
    if (sqlite3_prepare_v2(db, texto.constData(), int(texto.size()), &m_stmt, nullptr) != SQLITE_OK)
        falhar(db, sql.simplified().left(120));
}

Comando::Comando(sqlite3 *db, sqlite3_stmt *guardado, Emprestado) : m_db(db), m_stmt(guardado), m_emprestado(true) {}

Comando::~Comando()
{
    if (m_emprestado)
        reiniciar();
    else
        sqlite3_finalize(m_stmt);
}

Comando &Comando::nulo(int i)
{
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

Comando &Comando::inteiro(int i, qint64 v)
{
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Comando &Comando::real(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

Comando &Comando::texto(int i, const QString &v)
{
    // Null and empty QStrings both bind NULL, so '' never reaches the database from this overload.
    return v.isEmpty() ? nulo(i) : texto(i, v.toUtf8());
}

Comando &Comando::texto(int i, const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return nulo(i);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary QByteArray made by the
    // QString overload can die once this returns.
    sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Comando &Comando::texto(int i, const char *utf8)
{
    if (!utf8 || !*utf8)
        return nulo(i);
    sqlite3_bind_text(m_stmt, i, utf8, -1, SQLITE_TRANSIENT);
    return *this;
}

Comando &Comando::valorSqlite(int i, sqlite3_value *v)
{
    sqlite3_bind_value(m_stmt, i, v);
    return *this;
}

bool Comando::proximo()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString sql = QString::fromUtf8(sqlite3_sql(m_stmt)).simplified().left(120);
    // The statement is reset before the throw so that it can be stepped again. falhar never
    // returns, so no value follows.
    sqlite3_reset(m_stmt);
    falhar(m_db, sql);
}

void Comando::executar()
{
    // Drains every row, so a statement that yields rows still runs to completion before the reset.
    while (proximo()) {
    }
    reiniciar();
}

void Comando::reiniciar()
{
    sqlite3_reset(m_stmt);
    // Clearing the bindings as well means a reused statement starts with every parameter NULL, not
    // with the previous call's values.
    sqlite3_clear_bindings(m_stmt);
}

int Comando::colunas() const
{
    return sqlite3_column_count(m_stmt);
}

bool Comando::ehNulo(int coluna) const
{
    return sqlite3_column_type(m_stmt, coluna) == SQLITE_NULL;
}

qint64 Comando::inteiro(int coluna) const
{
    return sqlite3_column_int64(m_stmt, coluna);
}

double Comando::real(int coluna) const
{
    return sqlite3_column_double(m_stmt, coluna);
}

QString Comando::texto(int coluna) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, coluna));
    // The length is read after sqlite3_column_text, so a text with embedded NUL bytes keeps its
    // full length. A NULL column gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, coluna)) : QString();
}

QString consultarTexto(sqlite3 *db, const QString &sql)
{
    Comando c(db, sql);
    return c.proximo() ? c.texto(0) : QString();
}

qint64 consultarInteiro(sqlite3 *db, const QString &sql)
{
    Comando c(db, sql);
    // Only the first row is read. No row gives 0, just as a NULL or zero value does, so the three
    // cases cannot be told apart.
    return c.proximo() ? c.inteiro(0) : 0;
}

} // namespace rastro::sqlite
