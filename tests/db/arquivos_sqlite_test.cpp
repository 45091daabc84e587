// The embedded database's files: every file in WAL mode with full
// synchronisation (one durable commit, no super-journal), the sequences
// file (a drawn id is durable before it is handed out and never handed out
// twice, whatever holds the file; a missing file is an error naming it),
// and the super-journals old crashes left behind.
#include "apoio_db.h"
#include "consulta.h"
#include "erro.h"
#include "motor_sqlite.h"
#include "support/vfs_contador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

qint64 proximoValor(Conexao &c, const char *sequencia = "ORBIS_PEC.SQ_TESTE")
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT %1.NEXTVAL V FROM DUAL").arg(QLatin1String(sequencia)));
    q.abrir();
    return q.campo(0).comoInteiro();
}

// A handle of another program on a file (the sqlite3 shell, another station).
class OutroPrograma {
public:
    explicit OutroPrograma(const QString &arquivo)
    {
        EXPECT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~OutroPrograma() { sqlite3_close_v2(m_db); }
    // Runs statements; returns the first column of the last row, if any.
    QString exec(const char *sql)
    {
        QString r;
        char *erro = nullptr;
        const int rc = sqlite3_exec(
            m_db, sql,
            [](void *p, int, char **v, char **) {
                *static_cast<QString *>(p) = QString::fromUtf8(v[0] ? v[0] : "");
                return 0;
            },
            &r, &erro);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (erro ? erro : "");
        sqlite3_free(erro);
        return r;
    }

private:
    sqlite3 *m_db = nullptr;
};

class ArquivosSqlite : public BancoVazioTeste {
protected:
    void SetUp() override
    {
        VfsContador::instalar();
        abrirBanco(QStringLiteral("operador"));
        criarSequencia(c, QStringLiteral("ORBIS_PEC.SQ_TESTE"), 2457);
    }
    void TearDown() override
    {
        VfsContador::falharSync({});
        definirEsperaSequencias(10000);
    }
    QString arquivoSequencias() const { return caminhoSequenciasSqlite(p.banco); }
    // The next value recorded in the file, as another program reads it.
    qint64 proximoNoArquivo()
    {
        OutroPrograma leitor(arquivoSequencias());
        return leitor.exec("SELECT PROXIMO FROM SEQUENCIAS WHERE NOME = 'ORBIS_PEC.SQ_TESTE'").toLongLong();
    }
};

TEST_F(ArquivosSqlite, TodoArquivoEmWalComSincronizacaoTotal)
{
    QStringList esquemas{QStringLiteral("main")};
    esquemas << esquemasEnterprise();
    for (const QString &e : std::as_const(esquemas)) {
        SCOPED_TRACE(e.toStdString());
        Consulta q(c);
        q.setSql(QStringLiteral("PRAGMA %1.journal_mode").arg(e));
        q.abrir();
        EXPECT_EQ(q.campo(0).comoTexto().toLower(), QStringLiteral("wal"));
        q.setSql(QStringLiteral("PRAGMA %1.synchronous").arg(e));
        q.abrir();
        EXPECT_EQ(q.campo(0).comoInteiro(), 2) << "FULL";
    }
    OutroPrograma outro(arquivoSequencias());
    EXPECT_EQ(outro.exec("PRAGMA journal_mode").toLower(), QStringLiteral("wal"));
}

// A transaction over two files commits each file's log once, with no
// super-journal (the rollback-journal mode wrote one, and a crash could
// leave it behind).
TEST_F(ArquivosSqlite, CommitEmDoisArquivosSemSuperDiario)
{
    c.executarDireto(QStringLiteral("CREATE TABLE ORBIS_PEC.T1 (A NUMBER)"));
    c.executarDireto(QStringLiteral("CREATE TABLE ORBIS_VEN.T2 (A NUMBER)"));
    VfsContador::zerar();
    c.iniciarTransacao();
    c.executarDireto(QStringLiteral("INSERT INTO ORBIS_PEC.T1 VALUES (1)"));
    c.executarDireto(QStringLiteral("INSERT INTO ORBIS_VEN.T2 VALUES (2)"));
    c.confirmarTransacao();
    const auto porArquivo = VfsContador::porArquivo();
    for (const auto &[nome, n] : porArquivo) {
        EXPECT_FALSE(nome.contains(QLatin1String("-mj"))) << "super-diário: " << nome.toStdString();
        EXPECT_FALSE(nome.endsWith(QLatin1String("-journal"))) << "diário: " << nome.toStdString();
    }
    // One sync per written file's log, nothing else.
    const ContagemArquivo syncs = VfsContador::total();
    EXPECT_EQ(syncs.syncs, 2);
    EXPECT_EQ(VfsContador::total([](const QString &n) { return n.endsWith(QLatin1String("orbis_pec.db-wal")); }).syncs, 1);
    EXPECT_EQ(VfsContador::total([](const QString &n) { return n.endsWith(QLatin1String("orbis_ven.db-wal")); }).syncs, 1);
}

TEST_F(ArquivosSqlite, SuperDiariosAntigosSaoRemovidosAoConectar)
{
    c.fechar();
    const QStringList antigos = {p.banco + QStringLiteral("-mj0A1B2C9D"), p.banco + QStringLiteral("-mj44DD0E9F")};
    for (const QString &a : antigos) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArrayLiteral("/tmp/x.db-journal"));
    }
    const QString outro = dir.filePath(QStringLiteral("outro.db-mj12345678")); // another database's: kept
    {
        QFile f(outro);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    p.criarSeAusente = false;
    c.abrir(p);
    for (const QString &a : antigos)
        EXPECT_FALSE(QFileInfo::exists(a)) << a.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outro));
}

TEST_F(ArquivosSqlite, ArquivoDeSequenciasAusenteFalhaAConexaoENaoECriado)
{
    EXPECT_EQ(proximoValor(c), 2457);
    c.fechar();
    ASSERT_TRUE(QFile::remove(arquivoSequencias()));
    p.criarSeAusente = false;
    try {
        c.abrir(p);
        FAIL() << "conectou sem o arquivo de sequências";
    } catch (const ErroBanco &e) {
        EXPECT_TRUE(e.mensagem().contains(arquivoSequencias())) << e.what();
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("sequências"))) << e.what();
    }
    EXPECT_FALSE(c.aberta());
    EXPECT_FALSE(QFileInfo::exists(arquivoSequencias()));
}

TEST_F(ArquivosSqlite, ValorSorteadoJaEstaGravadoQuandoEEntregue)
{
    for (qint64 esperado = 2457; esperado < 2460; ++esperado) {
        EXPECT_EQ(proximoValor(c), esperado);
        EXPECT_EQ(proximoNoArquivo(), esperado + 1);
    }
    // Also inside a transaction that rolls back (as on Oracle).
    c.iniciarTransacao();
    EXPECT_EQ(proximoValor(c), 2460);
    c.desfazerTransacao();
    EXPECT_EQ(proximoValor(c), 2461);
}

// Another program reading the sequences file (an open read transaction)
// does not hold the draws up, and no value is handed out twice.
TEST_F(ArquivosSqlite, LeitorNoArquivoDeSequenciasNaoRepeteValor)
{
    OutroPrograma leitor(arquivoSequencias());
    leitor.exec("BEGIN; SELECT PROXIMO FROM SEQUENCIAS");
    QSet<qint64> entregues;
    for (int i = 0; i < 3; ++i) {
        qint64 v = 0;
        try {
            v = proximoValor(c);
        } catch (const Erro &) {
            continue; // an error hands nothing out
        }
        EXPECT_FALSE(entregues.contains(v)) << "valor " << v << " entregue duas vezes";
        entregues.insert(v);
    }
    leitor.exec("COMMIT");
    EXPECT_EQ(entregues.size(), 3) << "um leitor não impede o sorteio";
    const qint64 depois = proximoValor(c);
    EXPECT_FALSE(entregues.contains(depois)) << "valor " << depois << " entregue duas vezes";
    EXPECT_EQ(proximoNoArquivo(), depois + 1);
}

// Another program holding the write lock: the draw waits, then fails with
// a message naming the sequence and the file; the value is not handed out,
// and nothing is handed out twice afterwards.
TEST_F(ArquivosSqlite, BloqueioDeEscritaNoArquivoDeSequenciasFalhaSemEntregarValor)
{
    c.fechar();
    definirEsperaSequencias(150);
    p.criarSeAusente = false;
    c.abrir(p);
    const qint64 primeiro = proximoValor(c);
    {
        OutroPrograma escritor(arquivoSequencias());
        escritor.exec("BEGIN IMMEDIATE");
        try {
            const qint64 v = proximoValor(c);
            FAIL() << "entregou " << v << " sem poder gravá-lo";
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(prefixoFalhaSequencia())) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("ORBIS_PEC.SQ_TESTE"))) << e.what();
            EXPECT_TRUE(e.mensagem().contains(arquivoSequencias())) << e.what();
        }
        escritor.exec("COMMIT");
    }
    const qint64 segundo = proximoValor(c);
    EXPECT_GT(segundo, primeiro);
    EXPECT_EQ(proximoNoArquivo(), segundo + 1);
}

// The disk cannot make the draw durable (its fsync fails): an error, the
// value is not handed out; once the disk works again every value handed
// out is new.
TEST_F(ArquivosSqlite, FalhaAoTornarOValorDuravelNaoEntregaOValor)
{
    QSet<qint64> entregues{proximoValor(c)};
    const QString seq = arquivoSequencias();
    VfsContador::falharSync([seq](const QString &nome) { return nome.startsWith(seq); });
    for (int i = 0; i < 2; ++i) {
        try {
            const qint64 v = proximoValor(c);
            ADD_FAILURE() << "entregou " << v << " sem torná-lo durável";
            entregues.insert(v);
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(prefixoFalhaSequencia())) << e.what();
        }
    }
    VfsContador::falharSync({});
    for (int i = 0; i < 3; ++i) {
        const qint64 v = proximoValor(c);
        EXPECT_FALSE(entregues.contains(v)) << "valor " << v << " entregue duas vezes";
        entregues.insert(v);
        EXPECT_EQ(proximoNoArquivo(), v + 1);
    }
}

// Two connections (two stations on one host) draw from one file.
TEST_F(ArquivosSqlite, DuasConexoesNuncaRecebemOMesmoValor)
{
    Conexao outra;
    ParametrosConexao p2 = p;
    p2.criarSeAusente = false;
    outra.abrir(p2);
    QSet<qint64> entregues;
    for (int i = 0; i < 20; ++i)
        for (Conexao *k : {&c, &outra}) {
            const qint64 v = proximoValor(*k);
            EXPECT_FALSE(entregues.contains(v)) << v;
            entregues.insert(v);
        }
    EXPECT_EQ(entregues.size(), 40);
}

} // namespace
