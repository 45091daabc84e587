#include "conexao.h"

#include "erro.h"
#include "log.h"
#include "motor_postgres.h"
#include "motor_sqlite.h"
#include "recusas_banco.h"
#include "tabelas_sessao.h"
#include "verificacao_sqlite.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <sqlite3.h>
#include <unordered_map>

namespace rastro {

namespace {
QAtomicInt g_contador;

// Every file of the embedded database in WAL mode, fully synchronised: a
// commit is one append to each written file's log and one fsync of it, with
// no journal files and no super-journal; readers never block the writer.
// The mode is kept in the files; synchronous is per connection. Several
// connections on one host share the files (WAL needs shared memory, so not
// over a network file system: several hosts use PostgreSQL).
void ativarWal(QSqlQuery &q, const QString &principal)
{
    QStringList esquemas{QStringLiteral("main")};
    esquemas << esquemasEnterprise();
    for (const QString &e : std::as_const(esquemas)) {
        const QString arquivo = e == QLatin1String("main") ? principal : caminhoEsquemaSqlite(principal, e);
        QString modo;
        if (q.exec(QStringLiteral("PRAGMA %1.journal_mode").arg(e)) && q.next())
            modo = q.value(0).toString();
        q.finish();
        if (modo.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            modo.clear();
            if (q.exec(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(e)) && q.next())
                modo = q.value(0).toString();
            const QString erro = q.lastError().isValid() ? textoErro(q.lastError(), Driver::Sqlite) : QString();
            q.finish();
            if (modo.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw ErroBanco(QStringLiteral("Não foi possível ativar o modo WAL no arquivo %1: %2")
                                    .arg(arquivo, erro.isEmpty() ? QStringLiteral("modo %1").arg(modo) : erro));
        }
        if (!q.exec(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(e))
            || !q.exec(QStringLiteral("PRAGMA %1.journal_size_limit = %2").arg(e).arg(limiteLogWalBytes)))
            throw ErroBanco(QStringLiteral("Arquivo %1: %2").arg(arquivo, textoErro(q.lastError(), Driver::Sqlite)));
        q.finish();
    }
}

// Super-journals ("<db>-mj...") were left behind by multi-file commits that
// a crash interrupted before the last step. In WAL mode none is written any
// more; once no rollback journal is left beside any file of the database
// (the WAL switch above has played back any hot one), no super-journal can
// be needed and the old ones are removed.
void removerSuperDiariosAntigos(const QString &principal)
{
    const QFileInfo info(principal);
    QDir pasta = info.absoluteDir();
    QStringList arquivos{principal};
    for (const QString &e : esquemasEnterprise())
        arquivos << caminhoEsquemaSqlite(principal, e);
    for (const QString &a : std::as_const(arquivos))
        if (QFileInfo::exists(a + QStringLiteral("-journal")))
            return;
    const QStringList antigos = pasta.entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString &nome : antigos) {
        if (pasta.remove(nome))
            qCInfo(lcDb) << "removed stale super-journal" << pasta.filePath(nome);
        else
            qCWarning(lcDb) << "could not remove stale super-journal" << pasta.filePath(nome);
    }
}
} // namespace

Driver driverPorNome(const QString &nome)
{
    const QString n = nome.trimmed().toUpper();
    if (n == QLatin1String("ORACLE") || n == QLatin1String("ORA") || n == QLatin1String("QOCI"))
        return Driver::Oracle;
    if (n == QLatin1String("SQLITE") || n == QLatin1String("QSQLITE"))
        return Driver::Sqlite;
    if (n == QLatin1String("POSTGRES") || n == QLatin1String("POSTGRESQL") || n == QLatin1String("PG")
        || n == QLatin1String("QPSQL"))
        return Driver::Postgres;
    throw ErroBanco(QStringLiteral("Driver de banco de dados desconhecido: \"%1\" (use ORACLE, SQLITE ou POSTGRES)").arg(nome));
}

QString nomeDriver(Driver d)
{
    switch (d) {
    case Driver::Oracle:
        return QStringLiteral("ORACLE");
    case Driver::Sqlite:
        return QStringLiteral("SQLITE");
    case Driver::Postgres:
        return QStringLiteral("POSTGRES");
    }
    return {};
}

// The statements kept on a connection, by engine text. Bounded: statements
// built with literal values would otherwise pile up; when full, the one
// used longest ago (and not lent out) goes.
struct Conexao::ComandosGuardados {
    static constexpr int limite = 128;
    struct Entrada {
        std::unique_ptr<QSqlQuery> comando;
        bool preparado = false;
        bool emprestado = false;
        quint64 ultimoUso = 0;
    };
    std::unordered_map<QString, Entrada> entradas;
    quint64 relogio = 0;
    QSet<QString> exigemTipos; // PostgreSQL, see Conexao::exigeTipos
};

// The name is unique in the process even when several copies of this layer
// (the host's and the module's) share Qt's connection registry.
Conexao::Conexao()
    : m_nome(QStringLiteral("rastro_%1_%2").arg(quintptr(this), 0, 16).arg(g_contador.fetchAndAddRelaxed(1)))
    , m_comandos(std::make_unique<ComandosGuardados>())
{
}

Conexao::~Conexao()
{
    fechar();
}

Dialeto Conexao::dialeto() const
{
    switch (m_param.driver) {
    case Driver::Oracle:
        return Dialeto::Oracle;
    case Driver::Sqlite:
        return Dialeto::Sqlite;
    case Driver::Postgres:
        return Dialeto::Postgres;
    }
    return Dialeto::Oracle;
}

QSqlDatabase Conexao::banco() const
{
    return QSqlDatabase::database(m_nome, false);
}

bool Conexao::aberta() const
{
    return QSqlDatabase::contains(m_nome) && banco().isOpen();
}

void Conexao::abrir(const ParametrosConexao &p)
{
    fechar();
    m_param = p;
    m_estadoSessao.clear();
    m_reconectar = false;
    const char *plugin = p.driver == Driver::Sqlite ? "QSQLITE" : p.driver == Driver::Postgres ? "QPSQL" : "QOCI";
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(plugin)))
        throw ErroBanco(QStringLiteral("O driver de banco de dados %1 não está instalado").arg(nomeDriver(p.driver)));

    if (p.driver == Driver::Sqlite && p.banco != QLatin1String(":memory:") && !p.criarSeAusente
        && !QFileInfo::exists(p.banco))
        throw ErroBanco(QStringLiteral("Banco de dados não encontrado: %1").arg(p.banco));
    if (p.driver == Driver::Sqlite && p.banco != QLatin1String(":memory:") && !p.criarSeAusente)
        verificarPermissaoGravacaoSqlite(p.banco);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(plugin), m_nome);
        if (p.driver == Driver::Postgres) {
            // "host:port/dbname" or a plain dbname; the host may be the
            // folder of the server's socket ("/run/postgresql:5432/rastro").
            QString alvo = p.banco;
            QString nome = alvo;
            const int barra = alvo.lastIndexOf(u'/');
            if (barra >= 0) {
                nome = alvo.mid(barra + 1);
                const QString hp = alvo.left(barra);
                const int dp = hp.lastIndexOf(u':');
                db.setHostName(dp >= 0 ? hp.left(dp) : hp);
                if (dp >= 0)
                    db.setPort(hp.mid(dp + 1).toInt());
            }
            db.setDatabaseName(nome);
        } else {
            db.setDatabaseName(p.banco);
        }
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        if (!db.open()) {
            const QString e = textoErro(db.lastError(), m_param.driver);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_nome);
            throw ErroBanco(QStringLiteral("Falha ao conectar ao banco de dados: %1").arg(e));
        }
    }
    qCInfo(lcDb) << "connected" << nomeDriver(p.driver) << p.banco << "as" << p.usuario;
    try {
        if (p.driver == Driver::Sqlite) {
            QSqlDatabase db = banco();
            QSqlQuery q(db);
            for (const QString &esquema : esquemasEnterprise()) {
                const QString arquivo = caminhoEsquemaSqlite(p.banco, esquema);
                if (arquivo != QLatin1String(":memory:") && !p.criarSeAusente && !QFileInfo::exists(arquivo))
                    throw ErroBanco(QStringLiteral("Arquivo do esquema %1 não encontrado: %2").arg(esquema, arquivo));
                q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(esquema));
                q.addBindValue(arquivo);
                if (!q.exec())
                    throw ErroBanco(QStringLiteral("Falha ao anexar o esquema %1: %2").arg(esquema, textoErro(q.lastError(), m_param.driver)));
            }
            if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) || !q.exec(QStringLiteral("PRAGMA busy_timeout = 10000"))
                || !q.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
                throw ErroBanco(textoErro(q.lastError(), m_param.driver));
            if (p.banco != QLatin1String(":memory:")) {
                ativarWal(q, p.banco);
                removerSuperDiariosAntigos(p.banco);
            }
            // Built-in functions can be replaced only with no statement pending.
            q.finish();
            q.clear();
            const QVariant h = db.driver()->handle();
            if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
                throw ErroBanco(QStringLiteral("Driver SQLite sem acesso ao handle nativo"));
            sqlite3 *nativo = *static_cast<sqlite3 *const *>(h.data());
            m_sqlite = nativo;
            if (p.banco != QLatin1String(":memory:") && !p.criarSeAusente)
                verificarIntegridadeSqlite(nativo, p.banco);
            registrarFuncoesOracle(nativo, *this);
            executarExtensoesSqlite(nativo, *this);
        } else if (p.driver == Driver::Postgres) {
            // The engine functions first (they replace built-ins of the same
            // name), ISO dates (how the driver reads them back), and the test
            // seam of the server clock.
            QSqlQuery q(banco());
            QStringList ajustes = {QStringLiteral("SET search_path = ") + caminhoBuscaPostgres(),
                                   QStringLiteral("SET DateStyle = ISO, DMY")};
            if (const qint64 s = deslocamentoRelogioServidor())
                ajustes << QStringLiteral("SET rastro.deslocamento_relogio = '%1'").arg(s);
            for (const QString &a : ajustes)
                if (!q.exec(a))
                    throw ErroBanco(textoErro(q.lastError(), p.driver));
        }
        if (aposConectar)
            aposConectar(*this);
        // The session's own scratch tables (tabelas_sessao.h).
        criarTabelasSessao(*this);
    } catch (...) {
        fechar();
        throw;
    }
}

void Conexao::fechar()
{
    // An open transaction ends first: on PostgreSQL a kept statement is
    // released on the server, which a failed transaction refuses.
    if (m_emTransacao && QSqlDatabase::contains(m_nome)) {
        QSqlDatabase db = QSqlDatabase::database(m_nome, false);
        if (db.isOpen())
            db.rollback();
        m_emTransacao = false;
    }
    // Kept statements go before the connection they were compiled on.
    const auto aoFechar = std::move(m_aoFechar);
    m_aoFechar.clear();
    for (const auto &f : aoFechar)
        f();
    m_comandos->entradas.clear();
    m_comandos->exigemTipos.clear();
    sqlite3_finalize(m_sondaEsquema);
    m_sondaEsquema = nullptr;
    m_sqlite = nullptr;
    if (!QSqlDatabase::contains(m_nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_nome, false);
        if (db.isOpen()) {
            if (m_emTransacao)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_nome);
    m_emTransacao = false;
}

void Conexao::iniciarTransacao()
{
    if (!aberta())
        throw ErroBanco(QStringLiteral("Conexão com o banco de dados não está aberta"));
    if (m_emTransacao)
        throw ErroBanco(QStringLiteral("Já existe uma transação aberta"));
    QSqlDatabase db = banco();
    if (!db.transaction())
        throw ErroBanco(QStringLiteral("Falha ao iniciar a transação: %1").arg(textoErro(db.lastError(), m_param.driver)));
    m_emTransacao = true;
}

void Conexao::confirmarTransacao()
{
    if (!m_emTransacao)
        throw ErroBanco(QStringLiteral("Nenhuma transação aberta para confirmar"));
    QSqlDatabase db = banco();
    if (!db.commit())
        throw ErroBanco(QStringLiteral("Falha ao confirmar a transação: %1").arg(textoErro(db.lastError(), m_param.driver)));
    m_emTransacao = false;
}

void Conexao::desfazerTransacao()
{
    if (!m_emTransacao)
        return;
    m_emTransacao = false;
    // SQLite ends the transaction itself after some failures (a full disk,
    // an I/O error during the commit): nothing is left to roll back.
    if (m_sqlite && sqlite3_get_autocommit(m_sqlite))
        return;
    QSqlDatabase db = banco();
    if (!db.rollback())
        throw ErroBanco(QStringLiteral("Falha ao desfazer a transação: %1").arg(textoErro(db.lastError(), m_param.driver)));
}

QSqlQuery *Conexao::emprestarComando(const QString &sqlMotor, bool *preparado)
{
    if (m_param.driver == Driver::Oracle || !aberta())
        return nullptr;
    auto &cache = *m_comandos;
    auto it = cache.entradas.find(sqlMotor);
    if (it == cache.entradas.end()) {
        if (cache.entradas.size() >= ComandosGuardados::limite) {
            auto velha = cache.entradas.end();
            for (auto e = cache.entradas.begin(); e != cache.entradas.end(); ++e)
                if (!e->second.emprestado && (velha == cache.entradas.end() || e->second.ultimoUso < velha->second.ultimoUso))
                    velha = e;
            if (velha == cache.entradas.end())
                return nullptr;
            cache.entradas.erase(velha);
        }
        ComandosGuardados::Entrada nova;
        nova.comando = std::make_unique<QSqlQuery>(banco());
        it = cache.entradas.emplace(sqlMotor, std::move(nova)).first;
    } else if (it->second.emprestado) {
        return nullptr;
    }
    ComandosGuardados::Entrada &e = it->second;
    e.emprestado = true;
    e.ultimoUso = ++cache.relogio;
    *preparado = e.preparado;
    e.preparado = true; // from here on the caller has prepared it, or gives it back to be dropped
    return e.comando.get();
}

void Conexao::devolverComando(const QString &sqlMotor, bool manter)
{
    auto it = m_comandos->entradas.find(sqlMotor);
    if (it == m_comandos->entradas.end())
        return;
    if (manter)
        it->second.emprestado = false;
    else
        m_comandos->entradas.erase(it);
}

void Conexao::atualizarEsquema()
{
    sqlite3 *nativo = m_sqlite;
    if (!nativo)
        return;
    if (!m_sondaEsquema) {
        // One read of every attached file's schema: starting it compares
        // each file's schema cookie with the copy, and SQLite reloads the
        // copies that are out of date before it runs.
        QStringList tabelas;
        for (int i = 0; const char *nome = sqlite3_db_name(nativo, i); ++i)
            if (qstrcmp(nome, "temp") != 0)
                tabelas << QStringLiteral("\"%1\".sqlite_master").arg(QString::fromUtf8(nome));
        const QByteArray sql = QStringLiteral("SELECT 1 FROM %1 LIMIT 0").arg(tabelas.join(QStringLiteral(", "))).toUtf8();
        if (sqlite3_prepare_v2(nativo, sql.constData(), int(sql.size()), &m_sondaEsquema, nullptr) != SQLITE_OK) {
            qCWarning(lcDb) << "schema probe not prepared:" << sqlite3_errmsg(nativo);
            sqlite3_finalize(m_sondaEsquema);
            m_sondaEsquema = nullptr;
            return;
        }
    }
    while (sqlite3_step(m_sondaEsquema) == SQLITE_ROW) {
    }
    sqlite3_reset(m_sondaEsquema);
}

int Conexao::comandosGuardados() const
{
    return int(m_comandos->entradas.size());
}

bool Conexao::exigeTipos(const QString &sqlMotor) const
{
    return m_comandos->exigemTipos.contains(sqlMotor);
}

void Conexao::marcarExigeTipos(const QString &sqlMotor)
{
    m_comandos->exigemTipos.insert(sqlMotor);
}

void Conexao::executarDireto(const QString &sqlOracle)
{
    const SqlTraduzido t = traduzirSql(sqlOracle, dialeto());
    if (!t.parametros.isEmpty())
        throw ErroBanco(QStringLiteral("Comando com parâmetros: use Consulta"));
    QSqlQuery q(banco());
    if (!q.exec(redirecionarTabelasSessao(t.sql, dialeto())))
        throw ErroBanco(textoErro(q.lastError(), m_param.driver));
}

} // namespace rastro
