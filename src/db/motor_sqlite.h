#pragma once
// The embedded SQLite engine: Oracle functions with Oracle's semantics,
// sequences kept outside the transaction, and hooks through which the
// enterprise database installs its stored routines.
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace rastro {

class Conexao;

using ExtensaoSqlite = std::function<void(sqlite3 *, Conexao &)>;

// Every SQLite connection opened after this call runs the hook right after
// attaching the schemas.
void registrarExtensaoSqlite(ExtensaoSqlite hook);

// Installs the Oracle engine functions on a handle (done by Conexao::abrir).
void registrarFuncoesOracle(sqlite3 *db, Conexao &c);

// Creates (or resets) a sequence; the next NEXTVAL returns `proximo`.
void criarSequencia(Conexao &c, const QString &nome, qint64 proximo = 1);

// The schemas of the enterprise database, attached on every SQLite connection,
// and the file that holds one of them beside the main file.
const QStringList &esquemasEnterprise();
QString caminhoEsquemaSqlite(const QString &principal, const QString &esquema);

// Runs the registered hooks on a freshly opened handle (Conexao::abrir).
void executarExtensoesSqlite(sqlite3 *db, Conexao &c);

// The sequences file beside the main file ("<db>.sequences.db"). Every
// connection opens it at connect; a missing file fails the connection with a
// message naming it, unless the connection creates missing files (the
// database creator). Draws are committed to it (WAL, fully synchronised)
// before their value is handed out.
QString caminhoSequenciasSqlite(const QString &principal);
// How a failed draw's error message begins (the value was not handed out).
QString prefixoFalhaSequencia();
// How long a draw waits for another connection's lock on the sequences file
// (10 s; tests shorten it). Applies to connections opened afterwards.
void definirEsperaSequencias(int milissegundos);

// The size a file's write-ahead log is cut back to once a checkpoint has
// copied it into the file (PRAGMA journal_size_limit, on every file of the
// embedded database, the sequences file and the integration log's handle):
// the logs stay bounded instead of keeping their largest size for good.
inline constexpr qint64 limiteLogWalBytes = 4 * 1024 * 1024;

// Test seam: RASTRO_SYSDATE (the server clock) runs this many seconds ahead
// of the local clock.
void definirDeslocamentoRelogioServidor(qint64 segundos);
qint64 deslocamentoRelogioServidor(); // also applied to PostgreSQL connections opened afterwards

} // namespace rastro
