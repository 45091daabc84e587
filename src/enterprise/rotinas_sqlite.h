#pragma once
// The enterprise database's stored routines on the embedded SQLite database.
// Each Oracle routine is an SQLite function named as the dialect layer calls it
// (upper case, dots -> "__"); procedures return NULL. Per-session state (the
// working company, the NLS settings, the enabled role) belongs to the sqlite3
// handle, so every connection has its own.
//
//   ORBIS.PKG_ORBIS.SET_EMPRESA(empresa)      sets the session's working company (a number or
//                                              NULL; a text that is no number raises ORA-06502)
//   ORBIS.PKG_ORBIS.GET_EMPRESA                the company last set on this session, NULL before
//   ORBIS.SET_NLS_PARAMETERS                   loads ORBIS.PARAMETRO_NLS into the session
//   RASTRO_SET_ROLE(papel, senha)              SET ROLE ... IDENTIFIED BY: checks the password
//                                              against ORBIS.PAPEL_BANCO (salted SHA-256);
//                                              "ORA-01979: senha inválida para o papel X" when
//                                              wrong, ORA-01924 when the role does not exist
//   ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS(lote)     the lot's pen codes, ", "-separated, in order
//     .NOME_PECUARISTA_LOTE(lote)              name of the lot's own rancher (LOTE_ABATE)
//     .PROPRIEDADE_RURAL_LOTE(lote)            "<property> - <city>/<UF>" of the lot's own property
//     .NOME_PECUARISTA(ordem)                  name of the purchase order's rancher
//     .PROPRIEDADE_RURAL(ordem)                the purchase order's property, as above
//   ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(ordem, recebimento, lote)
//                                              distinct species descriptions, ", "-separated:
//                                              of the items penned in the lot when a lot is
//                                              given (only of that reception when one is given),
//                                              else of the reception, else of the order's items
//   ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(dia, gta, lote)
//                                              the destination the lot is downgraded to: the
//                                              pre-slaughter motives considered are those of the
//                                              document (dia <> 0), of the GTA (gta <> 0), or of
//                                              the lot's disqualified GTAs (both 0); while one of
//                                              them disqualifies for the current destination
//                                              (DESTINO_ABATE_MOTIVO.DESCLASSIFICA = 1) the lot
//                                              moves to ID_DESTINO_ABATE_REBAIXADO. NULL when the
//                                              lot stays on its own destination
//   ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR(ordem)
//                                              the order's producer invoice numbers, ","-separated
//   ORBIS_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO(layout)
//                                              one ORBIS_PEC.USO_LAYOUT_EXP row (committed with
//                                              the registration), then DATA_UTILIZACAO := SYSDATE
//                                              and one more use in ORBIS_VEN.LAYOUT_EXP
//   ORBIS_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE(id_integracao_recurso, datahora,
//       identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno)
//                                              one ORBIS_MAT.INTEGRACAO_LOG row (id from the
//                                              sequence ORBIS_MAT.SQ_INTEGRACAO_LOG), written in
//                                              a transaction of its own on purpose: the row
//                                              stays when the caller's transaction (the
//                                              registration) rolls back
//   RASTRO_NLS_PARAMETRO(nome), RASTRO_PAPEL_ATIVO()   the session's NLS value and enabled role
#include <QString>

struct sqlite3;

namespace rastro {

class Conexao;

// Registers (once per process) the hook that installs the routines on every
// SQLite connection opened afterwards. Idempotent.
void instalarRotinasEnterpriseSqlite();

// Installs the routines on one handle and turns foreign-key enforcement on.
// With the handle's connection, the routines keep their statements compiled
// for the session and release them when the connection closes.
void instalarRotinasEnterprise(sqlite3 *db, Conexao *conexao = nullptr);

// Counts in ORBIS_VEN.LAYOUT_EXP the label-layout uses recorded in
// ORBIS_PEC.USO_LAYOUT_EXP but not counted yet (the ORBIS_VEN part of a
// commit that was cut short), creating the two tables in a database made
// before them. Runs on every connection (instalarRotinasEnterprise); a
// failure is logged and left for the next use or connection.
void repararUsosLayout(sqlite3 *db);

// Stores the role's password as a salted SHA-256 hash in ORBIS.PAPEL_BANCO.
void definirSenhaPapel(sqlite3 *db, const QString &papel, const QString &senha);

// The SQLite function name of an Oracle routine ("ORBIS.PKG_ORBIS.SET_EMPRESA"
// -> "ORBIS__PKG_ORBIS__SET_EMPRESA").
QString nomeFuncaoRotina(const QString &nomeOracle);

} // namespace rastro
