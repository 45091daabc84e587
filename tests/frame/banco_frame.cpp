/*
 * Creates SQLite enterprise test databases and records the session statements that connections
 * run. BancoFrame builds a fresh schema without demo data in a temporary directory. It then sets
 * NLS_DATE_FORMAT to DD/MM/YYYY through a direct connection, and descricao() turns the file path
 * into a connection description. GravadorSessao shares file-scope state with an SQLite trace
 * callback. instalar() registers, once per process, an extension run on each new connection that
 * attaches the trace and can override one routine with a failing function. falharRotina() must
 * therefore be called before the connection opens, and iniciar() before the statements to be
 * recorded.
 */
#include "banco_frame.h"

#include "banco_enterprise.h"
#include "conexao.h"
#include "motor_sqlite.h"
#include "rotinas_sqlite.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace frameteste {

void garantirAplicacao()
{
    // An existing application object is left alone, so tests that create or delete their own are
    // not disturbed.
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps references to argc and argv, so they must outlive this
    // call.
    static int argc = 1;
    static char nome[] = "frame_test";
    static char *argv[] = {nome, nullptr};
    new QCoreApplication(argc, argv); // lives until the process ends
}

BancoFrame::BancoFrame(const QString &senhaPapel)
{
    garantirAplicacao();
    // m_dir is built before the body runs, so the database file lives inside it and is removed
    // with it.
    m_caminho = m_dir.filePath(QStringLiteral("frame.db"));
    rastro::OpcoesCriacao criacao;
    criacao.senhaPapel = senhaPapel;
    criacao.dadosDemo = false;
    rastro::criarBancoSqlite(m_caminho, {}, criacao);
    // Delete first so that exactly one NLS_DATE_FORMAT row remains, whatever the creation step
    // wrote.
    executar(QStringLiteral("DELETE FROM ORBIS.PARAMETRO_NLS WHERE PARAMETRO = 'NLS_DATE_FORMAT'"));
    executar(QStringLiteral("INSERT INTO ORBIS.PARAMETRO_NLS (PARAMETRO, VALOR) VALUES ('NLS_DATE_FORMAT', 'DD/MM/YYYY')"));
}

QByteArray BancoFrame::descricao(const QByteArray &extra) const
{
    // Lines end in CRLF and the password is empty; `extra` follows the last CRLF, so by default
    // the text ends with "DEFAULT COMPANY=12" and no line break.
    QByteArray d = "DRIVER=SQLITE\r\nSERVER NAME=" + m_caminho.toUtf8() + "\r\nUSER NAME=TESTE\r\nPASSWORD=\r\n";
    return d + extra;
}

void BancoFrame::executar(const QString &sql) const
{
    // A new connection for each call, closed when it goes out of scope.
    rastro::Conexao c;
    rastro::ParametrosConexao p;
    p.driver = rastro::Driver::Sqlite;
    p.banco = m_caminho;
    c.abrir(p);
    c.executarDireto(sql);
}

namespace {

// False until iniciar(), so statements from earlier connections are ignored.
bool g_gravando = false;
QStringList g_comandos;
QByteArray g_rotinaComFalha;
int g_argumentosFalha = 0;

int rastrear(unsigned tipo, void *, void *p, void *)
{
    if (tipo != SQLITE_TRACE_STMT || !g_gravando)
        return 0;
    // The expanded text shows bound values but can be null; then the original SQL with its
    // placeholders is recorded instead.
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
    const QString texto = QString::fromUtf8(sql ? sql : sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
    sqlite3_free(sql);
    // Only statements that call one of the three session routines are kept, and the break records
    // each statement once even if it names several.
    for (const char *rotina : {"RASTRO_SET_ROLE(", "ORBIS__SET_NLS_PARAMETERS(", "ORBIS__PKG_ORBIS__SET_EMPRESA("})
        if (texto.contains(QLatin1String(rotina))) {
            g_comandos << texto;
            break;
        }
    return 0;
}

void falhar(sqlite3_context *ctx, int, sqlite3_value **)
{
    // A length of -1 makes SQLite read the message up to its terminating NUL.
    sqlite3_result_error(ctx, "ORA-20999: falha provocada pelo teste", -1);
}

} // namespace

void GravadorSessao::instalar()
{
    // The static initializer runs once even if instalar() is called many times, so the extension
    // is never registered twice.
    static const bool instalado = [] {
        // The enterprise routines first, so that a failing routine of the
        // test replaces the real one.
        rastro::instalarRotinasEnterpriseSqlite();
        rastro::registrarExtensaoSqlite([](sqlite3 *db, rastro::Conexao &) {
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, rastrear, nullptr);
            // Read when each connection opens, so a falharRotina() call affects only connections
            // opened after it.
            if (!g_rotinaComFalha.isEmpty())
                sqlite3_create_function_v2(db, g_rotinaComFalha.constData(), g_argumentosFalha, SQLITE_UTF8, nullptr,
                                           falhar, nullptr, nullptr, nullptr);
        });
        return true;
    }();
    (void)instalado;
}

void GravadorSessao::iniciar()
{
    // The list is cleared before recording is switched on, so comandos() holds only statements run
    // after this call.
    g_comandos.clear();
    g_gravando = true;
}

QStringList GravadorSessao::comandos()
{
    return g_comandos;
}

void GravadorSessao::falharRotina(const QString &nomeEngine, int argumentos)
{
    // Stored as UTF-8 because SQLite takes function names as UTF-8 bytes; SQLite tells functions
    // apart by name and argument count, so `argumentos` must match the routine being replaced.
    g_rotinaComFalha = nomeEngine.toUtf8();
    g_argumentosFalha = argumentos;
}

} // namespace frameteste
