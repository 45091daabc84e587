#pragma once
// The host's demo mode: the embedded demo database, created when missing.
#include <QByteArray>
#include <QString>

// RASTRO_DEMO_DB, else $XDG_DATA_HOME/rastro/demo/rastro.db.
QString caminhoBancoDemoPadrao();

// Creates the demo database at `caminho` (empty: caminhoBancoDemoPadrao())
// when its main file is missing, and returns its path. Without a configured role password (RASTRO_ROLE_PASSWORD or the
// role-password file) it first writes a fresh one to the role-password file,
// readable by its owner only. Throws on failure.
QString prepararBancoDemo(const QString &caminho = QString());

// The connection description of the demo database.
QByteArray descricaoBancoDemo(const QString &caminho);
