#pragma once
// The module's database connection. The driver is chosen by the connection
// description; statements are written in Oracle SQL and translated for the
// embedded SQLite database and for PostgreSQL (see dialeto.h).
#include "dialeto.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace rastro {

enum class Driver { Oracle, Sqlite, Postgres };

Driver driverPorNome(const QString &nome); // "ORACLE", "SQLITE", "POSTGRES"; throws on others
QString nomeDriver(Driver d);

struct ParametrosConexao {
    Driver driver = Driver::Sqlite;
    // SQLite: path of the main database file (the schemas are attached files
    // beside it, see enterprise). PostgreSQL: "host:port/dbname" or a dbname.
    // Oracle: the TNS name or "host:port/service".
    QString banco;
    QString usuario;
    QString senha;
    // SQLite: create missing files (the database creator); otherwise a
    // missing main file is an error.
    bool criarSeAusente = false;
};

class Conexao {
public:
    Conexao();
    ~Conexao();
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    // Opens the connection and runs the after-connect handler; a failure of
    // either leaves the connection closed and propagates.
    void abrir(const ParametrosConexao &p);
    void fechar();
    bool aberta() const;

    Driver driver() const { return m_param.driver; }
    const ParametrosConexao &parametros() const { return m_param; }
    Dialeto dialeto() const;
    QSqlDatabase banco() const;

    // Runs after every successful connect (the session set-up).
    std::function<void(Conexao &)> aposConectar;

    // Explicit transaction: the one place where automatic commit is off.
    void iniciarTransacao();
    void confirmarTransacao();
    void desfazerTransacao();
    bool emTransacao() const { return m_emTransacao; }

    // Runs one statement with no parameters and no result (DDL, set-up).
    void executarDireto(const QString &sqlOracle);

private:
    QString m_nome;
    ParametrosConexao m_param;
    bool m_emTransacao = false;
};

} // namespace rastro
