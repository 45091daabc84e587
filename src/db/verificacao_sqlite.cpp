/*
 * Refuses an embedded database at connect when its folder or files cannot be written, or when a
 * file fails SQLite's quick check. The permission check walks the main file, one file per
 * enterprise schema from caminhoEsquemaSqlite, and the sequences file when present. The integrity
 * check queries main and each enterprise schema by name on the open connection.
 */
#include "verificacao_sqlite.h"

#include "erro.h"
#include "motor_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

namespace rastro {

namespace {

// Schema files are listed whether or not they exist, and the caller tests existence; the sequences
// file is listed only when it exists.
QStringList arquivosBanco(const QString &principal)
{
    QStringList arquivos = {principal};
    for (const QString &e : esquemasEnterprise())
        arquivos << caminhoEsquemaSqlite(principal, e);
    const QString sequencias = caminhoEsquemaSqlite(principal, QStringLiteral("sequences"));
    if (QFileInfo::exists(sequencias))
        arquivos << sequencias;
    return arquivos;
}

// 32 × 1024 × 1024 = 33 554 432 bytes; a file above this skips the full check.
constexpr qint64 LimiteVerificacaoCompleta = 32LL * 1024 * 1024;

// access() with W_OK tests write permission for the process's real user and group; it returns 0
// when writing is allowed.
bool gravavel(const QString &caminho) { return ::access(QFile::encodeName(caminho).constData(), W_OK) == 0; }

} // namespace

void verificarPermissaoGravacaoSqlite(const QString &principal)
{
    const QString pasta = QFileInfo(principal).absolutePath();
    // The folder is tested first because the engine creates its journal files there, even when
    // every file is writable.
    if (!gravavel(pasta))
        throw ErroBanco(QStringLiteral("Sem permissão de gravação na pasta do banco de dados %1 (banco %2): o "
                                       "ponto de controle grava os registros e os arquivos de diário nessa pasta.")
                            .arg(pasta, principal));
    // Files that do not exist are skipped; only existing files must be writable.
    for (const QString &arquivo : arquivosBanco(principal))
        if (QFileInfo::exists(arquivo) && !gravavel(arquivo))
            throw ErroBanco(QStringLiteral("Sem permissão de gravação no arquivo do banco de dados %1 (pasta %2).")
                                .arg(arquivo, pasta));
}

void verificarIntegridadeSqlite(sqlite3 *db, const QString &principal)
{
    QStringList nomes = {QStringLiteral("main")};
    nomes << esquemasEnterprise();
    for (const QString &nome : nomes) {
        const QString arquivo = nome == QLatin1String("main") ? principal : caminhoEsquemaSqlite(principal, nome);
        // The check reads every page: bounded so that start-up stays quick on a plant's
        // large registration file (about 1 s per 100 MB on a line terminal).
        if (QFileInfo(arquivo).size() > LimiteVerificacaoCompleta)
            continue;
        // quick_check(1) stops at the first problem and returns one row, the text "ok" when none
        // is found. The schema name is double-quoted as an identifier.
        const QByteArray sql = QStringLiteral("PRAGMA \"%1\".quick_check(1)").arg(nome).toUtf8();
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        QString resultado;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                resultado = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        // A failed prepare or step yields the engine's message. Finalizing the null statement left
        // by a failed prepare does nothing.
        const QString erro = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        // Any result other than "ok" also refuses the connection, quoting that result as the
        // reason.
        if (!erro.isEmpty() || resultado != QLatin1String("ok"))
            throw ErroBanco(QStringLiteral("O arquivo do banco de dados %1 está danificado (%2); restaure-o da cópia "
                                           "de segurança.")
                                .arg(arquivo, erro.isEmpty() ? resultado : erro));
    }
}

} // namespace rastro
