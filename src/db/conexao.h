#pragma once
// The module's database connection. The driver is chosen by the connection
// description; statements are written in Oracle SQL and translated for the
// embedded SQLite database and for PostgreSQL (see dialeto.h).
#include "dialeto.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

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
    // Runs once when the connection closes, before the handle goes (what an
    // engine extension compiled on it is released there); dropped then.
    void aoFechar(std::function<void()> f) { m_aoFechar.push_back(std::move(f)); }

    // Explicit transaction: the one place where automatic commit is off.
    void iniciarTransacao();
    void confirmarTransacao();
    void desfazerTransacao();
    bool emTransacao() const { return m_emTransacao; }

    // Runs one statement with no parameters and no result (DDL, set-up).
    void executarDireto(const QString &sqlOracle);

    // SQLite and PostgreSQL: the statement of this engine text compiled
    // once on this connection and run again with new values (the station
    // runs the same statements for every animal; compiling them was most of
    // its work on SQLite, and on PostgreSQL each compilation and release is a
    // round trip of its own). *preparado says whether it is compiled already;
    // the caller prepares it otherwise. Null when that statement is lent out
    // already (run a fresh one then) or on Oracle. The caller resets it and
    // gives it back with devolverComando (manter false drops it, after an
    // error). Kept statements are dropped when the connection closes.
    QSqlQuery *emprestarComando(const QString &sqlMotor, bool *preparado);
    void devolverComando(const QString &sqlMotor, bool manter);
    int comandosGuardados() const;

    // PostgreSQL: the engine texts whose parameters the server could not
    // type from their place ("? IS NULL", an overloaded function); they are
    // sent with the types bound from then on.
    bool exigeTipos(const QString &sqlMotor) const;
    void marcarExigeTipos(const QString &sqlMotor);

    // PostgreSQL runs a failed statement's transaction into an aborted state
    // (nothing more runs until it rolls back); Oracle and SQLite undo only
    // the statement. So, on PostgreSQL, each statement of an open
    // transaction runs under a savepoint of its own (two more round trips),
    // except while an IsolamentoComandos(c, false) lives: a block whose every
    // failure rolls the whole transaction back (the registration commit)
    // needs none. IsolamentoComandos(c, true) inside it turns them back on
    // for a part that catches a failure and works on (the ECOTRACE client).
    class IsolamentoComandos {
    public:
        IsolamentoComandos(Conexao &c, bool isolar) : m_c(c), m_anterior(c.m_isolar) { m_c.m_isolar = isolar; }
        ~IsolamentoComandos() { m_c.m_isolar = m_anterior; }
        IsolamentoComandos(const IsolamentoComandos &) = delete;
        IsolamentoComandos &operator=(const IsolamentoComandos &) = delete;

    private:
        Conexao &m_c;
        bool m_anterior;
    };
    bool comandosIsolados() const { return m_isolar; }
    // Statements compiled on this connection so far (kept or not): a kept
    // statement run again adds nothing.
    quint64 comandosCompilados() const { return m_compilados; }
    void contarCompilacao() { ++m_compilados; }

    // SQLite: brings the connection's copy of the files' table definitions
    // up to date (another connection may have changed a table since it was
    // read). A statement whose columns come from a "*" is compiled against
    // that copy; compiled against an old one, SQLite recompiles it when it
    // runs and its number of columns changes under the driver, which reads
    // them into the room it made for the old ones.
    void atualizarEsquema();

    // SQLite: after a write failed for lack of space, copies every file's
    // write-ahead log into its file and cuts the log to nothing (checkpoint
    // TRUNCATE; the sequences file too), giving its space back, so the next
    // write finds room once the disk has some again. Outside a transaction;
    // a log another connection still reads stays (logged). No-op elsewhere.
    void liberarEspacoWal();

    // ---- Reconnection (reconexao.cpp) ----------------------------------------
    // PostgreSQL: the server ended this connection (stopped, restarted, the
    // backend terminated). Reads what the server sent meanwhile, without a
    // round trip. Always false on the other engines.
    bool conexaoPerdida();
    // Between operations (never inside a transaction): when the connection
    // was lost, opens it again with the same parameters, which repeats the
    // session set-up (aposConectar: role, language settings, the default
    // company) and creates the session tables, then restores what the
    // session was given since (lembrarNaSessao). Restabelecida when it
    // reconnected now, Aberta when nothing was lost, Indisponivel (with the
    // reason in *motivo) while the server does not answer; the next call
    // tries again.
    enum class SituacaoConexao { Aberta, Restabelecida, Indisponivel };
    SituacaoConexao restabelecerSePerdida(QString *motivo = nullptr);
    // Session state a reconnection restores, in the order given: the
    // working company, the session tables' rows. Entries of one key are
    // replayed together; esquecerDaSessao drops them. Cleared by abrir().
    void lembrarNaSessao(const QString &chave, std::function<void(Conexao &)> restaurar);
    void esquecerDaSessao(const QString &chave);

private:
    struct ComandosGuardados;
    std::vector<std::pair<QString, std::function<void(Conexao &)>>> m_estadoSessao;
    bool m_reconectar = false; // lost, and the last attempt to reconnect failed
    QString m_nome;
    ParametrosConexao m_param;
    bool m_emTransacao = false;
    quint64 m_compilados = 0;
    bool m_isolar = true;
    std::unique_ptr<ComandosGuardados> m_comandos;
    std::vector<std::function<void()>> m_aoFechar;
    sqlite3 *m_sqlite = nullptr;            // SQLite's own handle while open
    sqlite3_stmt *m_sondaEsquema = nullptr; // see atualizarEsquema
};

} // namespace rastro
