#pragma once
// The demo on the embedded database, shared by rastro-host --demo and the
// headless run: one default path, created when missing and made again when
// it was made on an earlier day (the demo's slaughter day is today).
#include <QByteArray>
#include <QString>

// RASTRO_DEMO_DB, else $RASTRO_DATA_DIR/demo/rastro.db, else
// $XDG_DATA_HOME/rastro/demo/rastro.db (~/.local/share/rastro/demo/rastro.db).
QString caminhoBancoDemoPadrao();

struct OpcoesBancoDemo {
    // When not empty, the address the demo's ECOTRACE integration row
    // (ORBIS_MAT.INTEGRACAO_API) points at: the local service's port.
    QString urlEcotrace;
};

// Creates the demo database at `caminho` (empty: caminhoBancoDemoPadrao())
// when its main file is missing or its slaughter day is not today, with a
// terminal row for this machine, and returns its path. Without a
// configured role password (RASTRO_ROLE_PASSWORD or the role-password file)
// it first writes a fresh one to the role-password file, readable by its
// owner only. Throws on failure.
QString prepararBancoDemo(const QString &caminho = QString(), const OpcoesBancoDemo &opcoes = {});

// The connection description of the demo database.
QByteArray descricaoBancoDemo(const QString &caminho);
