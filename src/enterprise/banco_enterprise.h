#pragma once
// Creating the embedded enterprise database: schema, stored routines, demo
// data and sequences in one call. Used by tools/rastro-db, the host's demo
// mode, the test fixtures (tests/support/banco_teste.h) and the benchmarks.
//
//   rastro::OpcoesDemo demo;            // demo.h: date, documents, seed, stations, ECOTRACE rows
//   demo.documentos = 1000000;
//   rastro::ResumoBanco r = rastro::criarBancoSqlite("/tmp/demo.db", demo);
//   qDebug().noquote() << r.texto();
//
// The database is the main file plus one file per schema beside it
// (demo.orbis_pec.db, ...) and the sequences file (demo.sequences.db).
#include "demo.h"

#include <QList>
#include <QString>
#include <utility>

struct sqlite3;

namespace rastro {

class Conexao;

struct OpcoesCriacao {
    // Replace files that are not a database made here (any other file at the
    // path, or a damaged one). A database made here is always rebuilt.
    bool substituir = false;
    // Password of the role ORBIS_USER; empty: senhaPapelBanco() (the
    // deployment setting, src/db/configuracao.h).
    QString senhaPapel;
    // Load the demo data (otherwise only the schema, the NLS settings and the role).
    bool dadosDemo = true;
};

struct ResumoBanco {
    QString caminho;
    QList<std::pair<QString, qint64>> tabelas; // "SCHEMA.TABLE", rows
    qint64 linhas(const QString &tabela) const;
    QString texto() const; // one line per table, for the operator
};

// Creates the database at `caminho` (or rebuilds one made here) and returns
// what it holds. Throws Erro with a Portuguese message on failure.
ResumoBanco criarBancoSqlite(const QString &caminho, const OpcoesDemo &demo = {}, const OpcoesCriacao &criacao = {});

// Rows per table of an open enterprise database.
ResumoBanco resumirBancoSqlite(Conexao &c);

// The native handle of an open SQLite connection.
sqlite3 *handleSqlite(Conexao &c);

// The sequences the statements draw from, with the values they start at
// after the demo data.
QList<std::pair<QString, qint64>> sequenciasEnterprise(const EstatisticaDemo &e);

// A fresh role password as deployments use them: 29 capital letters and digits.
QString gerarSenhaPapel();

} // namespace rastro
