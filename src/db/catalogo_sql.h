#pragma once
// The statement catalogue: what the module sends to Oracle, recorded while a
// catalogue run is on (tests/catalogo, docs/oracle-statements.sql). Every
// text a query object runs is noted as written (Oracle SQL) with the types
// its parameters were bound with; where a statement has an Oracle text and
// a variant for the other engines, the Oracle text is noted whichever runs.
// Off, the recorder costs one atomic read per statement.
#include "consulta.h"

#include <QString>
#include <map>
#include <vector>

namespace rastro::catalogo {

// One statement as Oracle receives it: its text and, per bind name (upper
// case), the types it was bound with.
struct ComandoCatalogado {
    QString sql;
    std::map<QString, std::vector<TipoParametro>> tipos;
};

void iniciarGravacao(); // clears what was recorded and starts
void pararGravacao();
void continuarGravacao(); // after pararGravacao, keeping what was recorded
bool gravando();

// Called by Consulta for every statement it runs. The password of
// "SET ROLE ... IDENTIFIED BY" is masked before it is kept.
void registrar(const QString &sqlOracle, const std::map<QString, TipoParametro> &tipos);

// The statements recorded, each text once (the types of all its runs).
std::vector<ComandoCatalogado> comandos();

// `oracle` when `usarOracle`, else `alternativo` (a variant of the same
// statement for the engines that cannot run the Oracle text). The catalogue
// counts `oracle` either way and leaves `alternativo` out.
const QString &textoPorMotor(bool usarOracle, const QString &oracle, const QString &alternativo);

} // namespace rastro::catalogo
