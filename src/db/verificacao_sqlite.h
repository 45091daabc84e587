#pragma once
// Checks of the embedded database's files made once at connect, so that a station
// that cannot write, or a damaged file, is refused with the file's name before the
// operator works on it.
#include <QString>

struct sqlite3;

namespace rastro {

// The folder and every file of the database (main, schemas, sequences) must be
// writable by this process: a station writes registrations, and the engine creates
// its journal files in the folder. Throws ErroBanco naming the file or folder.
void verificarPermissaoGravacaoSqlite(const QString &principal);

// PRAGMA quick_check on the main file and every attached schema up to 32 MB (the
// check reads every page; larger files are left to the engine's own checks as
// pages are read): a damaged page refuses the connection naming the file.
void verificarIntegridadeSqlite(sqlite3 *db, const QString &principal);

} // namespace rastro
