/*
 * Builds the embedded SQLite enterprise database in one transaction and reports its row counts.
 * criarBancoSqlite validates the path and the role password, removes or reuses the files, and
 * opens the connection. It then relaxes durability for the bulk load; creates the schema, data and
 * indexes; checks foreign keys; writes the marker rows; and commits. Afterwards it restores WAL
 * and full synchronisation and creates the sequences. The helpers map a path to its files, tell an
 * empty database from a foreign one, and reach the native handle behind a Conexao.
 */
#include "banco_enterprise.h"

#include "db/conexao.h"
#include "db/configuracao.h"
#include "db/motor_sqlite.h"
#include "esquema_sqlite.h"
#include "rotinas_sqlite.h"
#include "sqlite_util.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>

namespace rastro {

namespace {

// Every file of a database at caminho: the main file, one per schema, and the sequences file, each
// with its journal, WAL and shared-memory companions. For "/tmp/demo.db" the sequences file is
// "/tmp/demo.sequences.db"; a path without ".db" just gets the suffix appended.
QStringList arquivosBanco(const QString &caminho)
{
    QStringList r{caminho};
    for (const QString &e : esquemasEnterprise())
        r << caminhoEsquemaSqlite(caminho, e);
    QString base = caminho;
    if (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        base.chop(3);
    r << base + QStringLiteral(".sequences.db");
    QStringList comDiarios;
    for (const QString &a : std::as_const(r))
        comDiarios << a << a + QStringLiteral("-journal") << a + QStringLiteral("-wal") << a + QStringLiteral("-shm");
    return comDiarios;
}

// Stops at the first file that exists but cannot be removed; files after it stay in place.
void removerArquivos(const QString &caminho)
{
    for (const QString &a : arquivosBanco(caminho))
        if (QFileInfo::exists(a) && !QFile::remove(a))
            throw Erro(QStringLiteral("Não foi possível remover o arquivo %1.").arg(a));
}

// True when the handle's schemas hold no object at all.
bool bancoVazio(sqlite3 *db)
{
    // main is checked along with the attached schemas, so a file holding any table, index or view
    // anywhere counts as not empty.
    QStringList nomes{QStringLiteral("main")};
    nomes << esquemasSqlite();
    for (const QString &e : std::as_const(nomes))
        if (sqlite::consultarInteiro(db, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(e)) > 0)
            return false;
    return true;
}

// Reports only the first violation found, schema by schema: the table, the row id and the
// referenced table from the first row foreign_key_check returns.
void verificarChavesEstrangeiras(sqlite3 *db)
{
    for (const QString &e : esquemasSqlite()) {
        sqlite::Comando c(db, QStringLiteral("PRAGMA %1.foreign_key_check").arg(e));
        if (c.proximo())
            throw ErroBanco(QStringLiteral("Chave estrangeira violada em %1.%2 (linha %3, referência a %4)")
                                .arg(e, c.texto(0), c.texto(1), c.texto(2)));
    }
}

// Opens a SQLite connection that creates the file when it is missing. A file that is not a
// database makes abrir throw, and criarBancoSqlite turns that into the --force message.
void abrirParaCriar(Conexao &c, const QString &caminho)
{
    ParametrosConexao p;
    p.driver = Driver::Sqlite;
    p.banco = caminho;
    p.usuario = QStringLiteral("RASTRO");
    p.criarSeAusente = true;
    c.abrir(p);
}

} // namespace

sqlite3 *handleSqlite(Conexao &c)
{
    const QVariant v = c.banco().driver()->handle();
    // The Qt SQLite driver exposes its handle as a QVariant holding a sqlite3 pointer. The type
    // name is compared first, so a connection to another engine is refused rather than misread.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw ErroBanco(QStringLiteral("A conexão não é de um banco SQLite."));
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Table names compare case-insensitively; -1 means the table is not in the summary.
qint64 ResumoBanco::linhas(const QString &tabela) const
{
    for (const auto &[nome, n] : tabelas)
        if (nome.compare(tabela, Qt::CaseInsensitive) == 0)
            return n;
    return -1;
}

QString ResumoBanco::texto() const
{
    QString t = QStringLiteral("Banco de dados: %1\n").arg(caminho);
    // A negative field width left-aligns the name in 42 columns; the count is right-aligned in 10.
    for (const auto &[nome, n] : tabelas)
        t += QStringLiteral("  %1 %2\n").arg(nome, -42).arg(n, 10);
    return t;
}

ResumoBanco resumirBancoSqlite(Conexao &c)
{
    sqlite3 *db = handleSqlite(c);
    ResumoBanco r;
    r.caminho = c.parametros().banco;
    for (const QString &t : tabelasSqlite(db))
        r.tabelas.append({t, sqlite::consultarInteiro(db, QStringLiteral("SELECT count(*) FROM %1").arg(t))});
    return r;
}

QList<std::pair<QString, qint64>> sequenciasEnterprise(const EstatisticaDemo &e)
{
    // Each sequence starts one past the highest id the demo data used, so the first value drawn
    // does not collide with a demo row.
    return {{QStringLiteral("ORBIS_PEC.SQ_REGISTRO_ABATE"), e.maiorRegistroAbate + 1},
            {QStringLiteral("ORBIS_PEC.SQ_HISTORICO_ANOMALIA"), e.maiorHistoricoAnomalia + 1},
            {QStringLiteral("ORBIS_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO"), e.maiorArquivoGrfImpressao + 1},
            {QStringLiteral("ORBIS_MAT.SQ_INTEGRACAO_LOG"), e.maiorIntegracaoLog + 1}};
}

QString gerarSenhaPapel()
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    // Each of the 29 characters is drawn independently by the system generator from the 36 capital
    // letters and digits.
    for (int i = 0; i < 29; ++i)
        s += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(36)]);
    return s;
}

ResumoBanco criarBancoSqlite(const QString &caminho, const OpcoesDemo &demo, const OpcoesCriacao &criacao)
{
    // The database is a set of files beside the main one, so an empty path and an in-memory
    // database are both refused.
    if (caminho.trimmed().isEmpty() || caminho == QLatin1String(":memory:"))
        throw Erro(QStringLiteral("Informe o caminho do arquivo do banco de dados."));
    const QString senhaPapel = criacao.senhaPapel.isEmpty() ? senhaPapelBanco() : criacao.senhaPapel;
    // The password is validated before any file is touched, so a bad password leaves an existing
    // database as it was.
    validarSenhaPapel(senhaPapel);
    instalarRotinasEnterpriseSqlite();

    if (criacao.substituir)
        removerArquivos(caminho);
    Conexao c;
    try {
        abrirParaCriar(c, caminho);
    } catch (const Erro &e) {
        throw Erro(QStringLiteral("O arquivo %1 não é um banco de dados do rastro (%2); use --force para substituí-lo.")
                       .arg(caminho, e.mensagem()));
    }
    sqlite3 *db = handleSqlite(c);
    // A database made here is always emptied and rebuilt. Any other non-empty file is refused
    // unless substituir has already removed it.
    if (possuiMarcaRastro(db)) {
        removerObjetosSqlite(db);
    } else if (!bancoVazio(db)) {
        c.fechar();
        throw Erro(QStringLiteral("O arquivo %1 não é um banco de dados do rastro; use --force para substituí-lo.").arg(caminho));
    }

    // For the bulk load, durability is traded for speed. A negative cache_size is in KiB, so
    // ORBIS_PEC gets 256 MiB and the other schemas 8 MiB.
    for (const QString &e : esquemasSqlite())
        sqlite::executar(db, QStringLiteral("PRAGMA %1.synchronous = OFF; PRAGMA %1.journal_mode = MEMORY; "
                                            "PRAGMA %1.cache_size = %2")
                                 .arg(e)
                                 .arg(e == QLatin1String("ORBIS_PEC") ? -262144 : -8192));
    sqlite::executar(db, QStringLiteral("PRAGMA temp_store = MEMORY"));
    // Keys are checked once, after the bulk load, rather than row by row.
    sqlite::executar(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    EstatisticaDemo estatistica;
    sqlite::executar(db, QStringLiteral("BEGIN"));
    try {
        criarEsquemaSqlite(db, false);
        if (criacao.dadosDemo) {
            estatistica = carregarDadosDemo(db, demo);
        } else {
            carregarConfiguracaoBasica(db);
        }
        // Indexes are built after the data, so the load does not maintain them row by row.
        criarIndicesSqlite(db);
        verificarChavesEstrangeiras(db);
        definirSenhaPapel(db, QStringLiteral("ORBIS_USER"), senhaPapel);
        // The marker rows record how the database was built: schema version, demo flag, slaughter
        // date, document count and seed.
        sqlite::Comando marca(db, QStringLiteral("INSERT INTO main.RASTRO_BANCO (ITEM, VALOR) VALUES (?1, ?2)"));
        const QList<std::pair<const char *, QString>> itens{
            {"VERSAO_ESQUEMA", QString::number(versaoEsquemaSqlite)},
            {"DADOS_DEMO", criacao.dadosDemo ? QStringLiteral("1") : QStringLiteral("0")},
            {"DATA_ABATE", demo.dataAbate.toString(Qt::ISODate)},
            {"DOCUMENTOS", QString::number(estatistica.documentos)},
            {"SEMENTE", QString::number(demo.semente)}};
        for (const auto &[item, valor] : itens) {
            marca.texto(1, item).texto(2, valor);
            marca.executar();
        }
        sqlite::executar(db, QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback goes through the raw API, so a failing rollback cannot replace the original
        // exception, which is rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite::executar(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // Back to how every connection runs (see Conexao): WAL, fully synchronised.
    for (const QString &e : esquemasSqlite())
        sqlite::executar(db, QStringLiteral("PRAGMA %1.journal_mode = WAL; PRAGMA %1.synchronous = FULL").arg(e));
    // Runs after the commit and the journal switch. Without demo data, estatistica keeps its
    // defaults.
    for (const auto &[nome, proximo] : sequenciasEnterprise(estatistica))
        criarSequencia(c, nome, proximo);
    ResumoBanco r = resumirBancoSqlite(c);
    c.fechar();
    return r;
}

} // namespace rastro
