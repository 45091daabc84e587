#pragma once
// A throw-away PostgreSQL 15 cluster for tests: one per test process, on a
// Unix socket in a private temporary folder (no TCP port), started on first
// use and stopped when the process ends. initdb runs once per machine into a
// cached template that each process copies; as root the server runs as the
// "postgres" user. Every test database is created from a model database that
// already holds orafce and the engine functions (src/db/motor_postgres.h).
//
//   RASTRO_EXIGIR_POSTGRES();                 // skips the test, with the reason, when the
//                                             // server binaries are not installed
//   auto p = rastro::teste::ServidorPostgres::instancia()->novoBanco();
//   rastro::Conexao c; c.abrir(p);
//
// Environment: RASTRO_PG_BINDIR overrides the folder of initdb/pg_ctl.
#include "db/conexao.h"
#include "db/erro.h"
#include "db/motor_postgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace rastro::teste {

class ServidorPostgres {
public:
    // The process's server, started on first call; nullptr when it cannot
    // run here, with the reason in *motivo.
    // *instalado is false when the server binaries are missing (skip); a
    // server that is installed but fails to start is a test failure.
    static ServidorPostgres *instancia(QString *motivo = nullptr, bool *instalado = nullptr)
    {
        static std::once_flag once;
        static std::unique_ptr<ServidorPostgres> servidor;
        static QString falha;
        static bool binarios = true;
        std::call_once(once, [] {
            garantirAplicacao();
            auto s = std::unique_ptr<ServidorPostgres>(new ServidorPostgres);
            binarios = !localizarBinarios().isEmpty();
            try {
                s->iniciar();
                servidor = std::move(s);
            } catch (const Erro &e) {
                falha = e.mensagem();
            }
        });
        if (!servidor && motivo)
            *motivo = falha;
        if (instalado)
            *instalado = binarios;
        return servidor.get();
    }

    ~ServidorPostgres() { parar(); }

    const QString &diretorioSocket() const { return m_socket; }
    QString arquivoLog() const { return m_dir + QStringLiteral("/server.log"); }
    int porta() const { return m_porta; }

    // Connection parameters for a database of this server ("host:port/name").
    ParametrosConexao parametros(const QString &banco, const QString &usuario = QStringLiteral("postgres"),
                                 const QString &senha = QString()) const
    {
        ParametrosConexao p;
        p.driver = Driver::Postgres;
        p.banco = QStringLiteral("%1:%2/%3").arg(m_socket).arg(m_porta).arg(banco);
        p.usuario = usuario;
        p.senha = senha;
        return p;
    }

    // A fresh, empty database with the engine functions; returns its parameters.
    ParametrosConexao novoBanco(const QString &prefixo = QStringLiteral("teste"))
    {
        const QString nome = QStringLiteral("%1_%2").arg(prefixo.toLower()).arg(++m_contador);
        executarComoAdministrador(QStringLiteral("CREATE DATABASE %1 TEMPLATE rastro_modelo").arg(nome));
        return parametros(nome);
    }

    // Stops the server as an administrator does (connections are ended), or
    // starts it again on the same folder, socket and port; reiniciar does
    // both. Tests that take the server away use these.
    void pararServidor()
    {
        QString saida;
        if (rodar(comoDono({binario(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                            QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")}),
                  &saida)
            != 0)
            throw Erro(QStringLiteral("o servidor PostgreSQL não parou: %1").arg(saida));
        m_iniciado = false;
    }
    void iniciarServidor()
    {
        QString saida;
        if (rodar(comoDono({binario(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                            QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"), QStringLiteral("-o"), m_opcoes,
                            QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}),
                  &saida)
            != 0)
            throw Erro(QStringLiteral("o servidor PostgreSQL não reiniciou: %1").arg(saida));
        m_iniciado = true;
    }
    void reiniciar()
    {
        pararServidor();
        iniciarServidor();
    }

    // Runs statements as the cluster's superuser on the database "postgres".
    void executarComoAdministrador(const QString &sql, const QString &banco = QStringLiteral("postgres"))
    {
        Conexao c;
        c.abrir(parametros(banco));
        c.executarDireto(sql);
    }

    // Path of a server binary (initdb, pg_ctl, psql).
    QString binario(const QString &nome) const { return m_bin + u'/' + nome; }

    // The command line that runs a server binary as the cluster's owner.
    QStringList comoDono(const QStringList &argv) const
    {
        if (::geteuid() == 0)
            return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + argv;
        return argv;
    }

private:
    ServidorPostgres() = default;

    static void garantirAplicacao()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char nome[] = "rastro-teste";
        static char *argv[] = {nome, nullptr};
        new QCoreApplication(argc, argv);
    }

    static QString localizarBinarios()
    {
        QStringList candidatos;
        const QString env = qEnvironmentVariable("RASTRO_PG_BINDIR");
        if (!env.isEmpty())
            candidatos << env;
        candidatos << QStringLiteral("/usr/lib/postgresql/15/bin");
        for (const QString &d : candidatos)
            if (QFileInfo(d + QStringLiteral("/initdb")).isExecutable() && QFileInfo(d + QStringLiteral("/pg_ctl")).isExecutable())
                return d;
        return {};
    }

    int rodar(const QStringList &argv, QString *saida = nullptr, int timeoutMs = 120000) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(argv.first(), argv.mid(1));
        if (!p.waitForStarted(10000))
            throw Erro(QStringLiteral("não foi possível executar %1").arg(argv.first()));
        p.waitForFinished(timeoutMs);
        if (saida)
            *saida = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    void entregarAoDono(const QString &caminho) const
    {
        if (::geteuid() != 0)
            return;
        QString saida;
        if (rodar({QStringLiteral("chown"), QStringLiteral("-R"), QStringLiteral("postgres:"), caminho}, &saida) != 0)
            throw Erro(QStringLiteral("chown de %1 falhou: %2").arg(caminho, saida));
    }

    // Stops clusters left behind by test processes that died without stopping them.
    void limparAbandonados(const QString &base) const
    {
        const QDir d(base);
        for (const QString &n : d.entryList({QStringLiteral("rastro-pg-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString dir = d.filePath(n);
            QFile f(dir + QStringLiteral("/dono.pid"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const qint64 pid = f.readAll().trimmed().toLongLong();
            if (pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            rodar(comoDono({binario(QStringLiteral("pg_ctl")), QStringLiteral("-D"), dir + QStringLiteral("/data"),
                            QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")}));
            QDir(dir).removeRecursively();
        }
    }

    // initdb once per machine (and user) into a cached template.
    QString modelo(const QString &base) const
    {
        const QString dir = QStringLiteral("%1/rastro-pg-modelo-15-%2").arg(base).arg(::geteuid());
        QDir().mkpath(dir);
        QFile trava(dir + QStringLiteral(".lock"));
        if (!trava.open(QIODevice::ReadWrite))
            throw Erro(QStringLiteral("não foi possível abrir %1").arg(trava.fileName()));
        ::flock(trava.handle(), LOCK_EX);
        const QString data = dir + QStringLiteral("/data");
        if (!QFileInfo::exists(data + QStringLiteral("/PG_VERSION"))) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
            entregarAoDono(dir);
            QString saida;
            const int rc = rodar(comoDono({binario(QStringLiteral("initdb")), QStringLiteral("-D"), data, QStringLiteral("-U"),
                                           QStringLiteral("postgres"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                                           QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")}),
                                 &saida);
            if (rc != 0) {
                QDir(dir).removeRecursively();
                ::flock(trava.handle(), LOCK_UN);
                throw Erro(QStringLiteral("initdb falhou: %1").arg(saida.right(2000)));
            }
        }
        ::flock(trava.handle(), LOCK_UN);
        return data;
    }

    void iniciar()
    {
        m_bin = localizarBinarios();
        if (m_bin.isEmpty())
            throw Erro(QStringLiteral("PostgreSQL 15 não está instalado (initdb/pg_ctl não encontrados em /usr/lib/postgresql/15/bin "
                                      "nem em RASTRO_PG_BINDIR); instale postgresql-15 e postgresql-15-orafce com scripts/install-deps.sh"));
        if (::geteuid() == 0 && rodar({QStringLiteral("id"), QStringLiteral("-u"), QStringLiteral("postgres")}) != 0)
            throw Erro(QStringLiteral("o usuário postgres não existe (o servidor não roda como root)"));
        const QString base = QDir::tempPath();
        limparAbandonados(base);
        const QString modeloData = modelo(base);

        m_dir = QStringLiteral("%1/rastro-pg-%2-%3").arg(base).arg(::getpid()).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        QDir().mkpath(m_dir);
        {
            QFile f(m_dir + QStringLiteral("/dono.pid"));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray::number(qint64(::getpid())));
        }
        QString saida;
        if (rodar({QStringLiteral("cp"), QStringLiteral("-a"), modeloData, m_dir + QStringLiteral("/data")}, &saida) != 0)
            throw Erro(QStringLiteral("cópia do modelo do cluster falhou: %1").arg(saida));
        m_socket = m_dir;
        m_porta = 5432;
        entregarAoDono(m_dir);
        QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString opcoes = QStringLiteral("-p %1 -k %2 -c listen_addresses='' -c fsync=off -c synchronous_commit=off "
                                              "-c full_page_writes=off -c max_connections=60")
                                   .arg(m_porta)
                                   .arg(m_socket);
        m_opcoes = opcoes;
        const int rc = rodar(comoDono({binario(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                                       QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"), QStringLiteral("-o"), opcoes,
                                       QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}),
                             &saida);
        if (rc != 0) {
            QFile log(m_dir + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            const QString texto = saida + QString::fromLocal8Bit(log.readAll()).right(2000);
            QDir(m_dir).removeRecursively();
            m_dir.clear();
            throw Erro(QStringLiteral("o servidor PostgreSQL não iniciou: %1").arg(texto));
        }
        m_iniciado = true;
        // The model database: orafce and the engine functions, copied by every test database.
        executarComoAdministrador(QStringLiteral("CREATE DATABASE rastro_modelo"));
        Conexao c;
        c.abrir(parametros(QStringLiteral("rastro_modelo")));
        instalarFuncoesOraclePostgres(c);
    }

    void parar()
    {
        if (m_iniciado) {
            rodar(comoDono({binario(QStringLiteral("pg_ctl")), QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                            QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")}));
            m_iniciado = false;
        }
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
    }

    QString m_bin;
    QString m_opcoes; // the server's command-line options (iniciarServidor)
    QString m_dir;
    QString m_socket;
    int m_porta = 0;
    int m_contador = 0;
    bool m_iniciado = false;
};

} // namespace rastro::teste

// Skips the current test, naming the reason, when no PostgreSQL server can run here.
// Fails it when the server is installed but does not start.
#define RASTRO_EXIGIR_POSTGRES()                                                                                  \
    do {                                                                                                          \
        QString motivoPg_;                                                                                        \
        bool instaladoPg_ = true;                                                                                 \
        if (!::rastro::teste::ServidorPostgres::instancia(&motivoPg_, &instaladoPg_)) {                           \
            if (!instaladoPg_)                                                                                    \
                GTEST_SKIP() << "PostgreSQL indisponível: " << motivoPg_.toStdString();                           \
            FAIL() << "PostgreSQL instalado mas não iniciou: " << motivoPg_.toStdString();                        \
        }                                                                                                         \
    } while (0)
