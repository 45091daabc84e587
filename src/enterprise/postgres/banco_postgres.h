#pragma once
// The enterprise database on a PostgreSQL server: the same schemas, tables,
// keys, constraints, indexes, view and sequences as the embedded one (its DDL
// is derived from the SQLite scripts), the stored routines in PL/pgSQL
// (rotinas.sql; the integration log is an autonomous transaction through
// dblink), the role ORBIS_USER with the privileges the statements need,
// and the demo data made by the enterprise generator (demo.h) and copied over.
//
//   rastro::ParametrosConexao p;          // a superuser (or the owner with orafce trusted)
//   p.driver = rastro::Driver::Postgres;
//   p.banco = "/run/postgresql:5432/rastro";
//   rastro::OpcoesCriacaoPostgres o;
//   o.usuariosEstacao = {"estacao01"};     // logins that may enable ORBIS_USER
//   qDebug().noquote() << rastro::criarBancoPostgres(p, {}, o).texto();
#include "banco_enterprise.h"
#include "db/conexao.h"

#include <QStringList>

namespace rastro {

struct OpcoesCriacaoPostgres : OpcoesCriacao {
    // Login roles created (when missing, NOINHERIT) and made members of
    // ORBIS_USER: they hold no privilege until the session set-up enables it.
    QStringList usuariosEstacao;
};

// Version written to rastro.rastro_banco; follows the embedded schema's.
int versaoEsquemaPostgres();

// The DDL of one schema for PostgreSQL, statement by statement, derived from
// the embedded database's script: NUMBER -> NUMERIC, VARCHAR2 -> VARCHAR,
// DATE -> TIMESTAMP(0) (Oracle's date has a time of day), CLOB -> TEXT;
// references, index targets and view sources qualified with their schema.
QStringList ddlEsquemaPostgres(const QString &esquema);
// One statement of an embedded DDL script in PostgreSQL form.
QString converterDdlParaPostgres(const QString &comandoSqlite, const QString &esquema);

// The PL/pgSQL routines (rotinas.sql).
QString scriptRotinasPostgres();

// Creates the enterprise database in the connected PostgreSQL database (or
// rebuilds one made here) in one transaction and returns what it holds.
// A database holding other ORBIS objects is refused unless `substituir`.
ResumoBanco criarBancoPostgres(const ParametrosConexao &p, const OpcoesDemo &demo = {},
                               const OpcoesCriacaoPostgres &criacao = {});

// Rows per table of an enterprise database on PostgreSQL.
ResumoBanco resumirBancoPostgres(Conexao &c);

} // namespace rastro
