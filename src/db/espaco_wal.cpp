// The embedded database's write-ahead logs after a write failed for lack of
// space: copied into their files and cut back, so that the space they held
// is free for the next write.
#include "conexao.h"

#include "log.h"
#include "motor_sqlite.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace rastro {

namespace {
// One file's log into its file, then the log cut to nothing.
void truncarLog(sqlite3 *db, const char *esquema, const QString &arquivo)
{
    int quadros = 0, copiados = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, esquema, SQLITE_CHECKPOINT_TRUNCATE, &quadros, &copiados);
    if (rc == SQLITE_OK)
        qCInfo(lcDb) << "write-ahead log of" << arquivo << "checkpointed and truncated";
    else
        qCWarning(lcDb).noquote() << "write-ahead log of" << arquivo << "not truncated:" << sqlite3_errmsg(db);
}
} // namespace

void Conexao::liberarEspacoWal()
{
    if (!m_sqlite || m_emTransacao)
        return;
    for (int i = 0; const char *nome = sqlite3_db_name(m_sqlite, i); ++i) {
        const char *arquivo = sqlite3_db_filename(m_sqlite, nome);
        if (qstrcmp(nome, "temp") == 0 || !arquivo || !*arquivo)
            continue;
        truncarLog(m_sqlite, nome, QString::fromUtf8(arquivo));
    }
    // The sequences file is reached through its own handle, idle between
    // draws: a short-lived one checkpoints it.
    const QString sequencias = caminhoSequenciasSqlite(m_param.banco);
    if (sequencias.isEmpty() || !QFileInfo::exists(sequencias))
        return;
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(sequencias.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(h, 10000);
        truncarLog(h, "main", sequencias);
    }
    sqlite3_close_v2(h);
}

} // namespace rastro
