#include "conexao.h"

#include "erro.h"
#include "log.h"
#include "motor_postgres.h"
#include "motor_sqlite.h"
#include "verificacao_sqlite.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace rastro {

namespace {
QAtomicInt g_contador;

QString textoErro(const QSqlError &e, Driver d)
{
    if (d == Driver::Postgres && !e.databaseText().trimmed().isEmpty())
        return limparMensagemPostgres(e.databaseText());
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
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

// The name is unique in the process even when several copies of this layer
// (the host's and the module's) share Qt's connection registry.
Conexao::Conexao()
    : m_nome(QStringLiteral("rastro_%1_%2").arg(quintptr(this), 0, 16).arg(g_contador.fetchAndAddRelaxed(1)))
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
            if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) || !q.exec(QStringLiteral("PRAGMA busy_timeout = 10000")))
                throw ErroBanco(textoErro(q.lastError(), m_param.driver));
            // Built-in functions can be replaced only with no statement pending.
            q.finish();
            q.clear();
            const QVariant h = db.driver()->handle();
            if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
                throw ErroBanco(QStringLiteral("Driver SQLite sem acesso ao handle nativo"));
            sqlite3 *nativo = *static_cast<sqlite3 *const *>(h.data());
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
    } catch (...) {
        fechar();
        throw;
    }
}

void Conexao::fechar()
{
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
    QSqlDatabase db = banco();
    if (!db.rollback())
        throw ErroBanco(QStringLiteral("Falha ao desfazer a transação: %1").arg(textoErro(db.lastError(), m_param.driver)));
}

void Conexao::executarDireto(const QString &sqlOracle)
{
    const SqlTraduzido t = traduzirSql(sqlOracle, dialeto());
    if (!t.parametros.isEmpty())
        throw ErroBanco(QStringLiteral("Comando com parâmetros: use Consulta"));
    QSqlQuery q(banco());
    if (!q.exec(t.sql))
        throw ErroBanco(textoErro(q.lastError(), m_param.driver));
}

} // namespace rastro
