#pragma once
// The label engine: fills a layout's ZPL template from the rows of the
// layout's own SQL and sends one label per row to the printer.
#include "impressora.h"
#include "parametros_etiqueta.h"

#include "db/consulta.h"
#include "db/valor.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

namespace rastro {

class Conexao;

// A value as a label shows it: Null gives an empty text; numbers follow the
// regional settings (decimal separator); dates are the module's dd/mm/yyyy
// whatever the locale (and the time of day, when there is one, as HH:mm:ss).
QString TextoValorEtiqueta(const Valor &v, const QLocale &local = QLocale::system());

// Fills the placeholders of one row, column by column in column order:
// "<<N>>" and "<<UNICODE N>>" (N = the column name as reported). A kind of
// placeholder is filled only when the text holds it spelled exactly as the
// column is named; then every occurrence is replaced whatever its letter
// case. UNICODE values are hexadecimal UTF-16 (HexParaTexto). Placeholders of
// no column stay as they are.
QString PreencherEtiqueta(const QString &modelo, const QStringList &colunas, const std::vector<Valor> &valores,
                          const QLocale &local = QLocale::system());

// The layout id as the messages show it: its shortest decimal form.
QString TextoIdLayout(double idLayout);

// The workstation's printer resolution code ("1", "2", "3", ...): the
// RESOLUCAO_IMPRESSORA_ZEBRA of this station in ORBIS_PCP.PARAMETRO_BALANCA
// for the session's company, "1" when the station has no row.
QString ResolucaoImpressoraEstacao(Conexao &c);

// Prints the template layout `idLayout` with the parameter values of `lista`
// on `porta`: one label per row of the layout's SQL, each sent by itself.
// Returns true once all were sent; raises Erro otherwise. From the moment the
// layout's statement is created, the layout's use is recorded however the
// print ends.
bool ImprimirEtiquetaZPL(Conexao &c, const TParametrosEtiquetaList &lista, const QString &porta, double idLayout);
bool ImprimirEtiquetaZPL(Conexao &c, const TParametrosEtiquetaList &lista, const QString &porta, double idLayout,
                         const FabricaAlvoImpressao &fabrica);

// As ImprimirEtiquetaZPL, taking the parameters (names, types and values)
// from a query bound with them, in the order of its parameters; a parameter
// the query leaves unbound is passed on unbound.
bool ImprimirEtiquetaQuery(Conexao &c, const Consulta &q, const QString &porta, double idLayout);
bool ImprimirEtiquetaQuery(Conexao &c, const Consulta &q, const QString &porta, double idLayout,
                           const FabricaAlvoImpressao &fabrica);

// The records ImprimirEtiquetaQuery hands to the engine.
void ListaParametrosDaConsulta(const Consulta &q, TParametrosEtiquetaList &lista);

// The label texts a print would send, in row order, without sending them and
// without recording the layout's use (for previews). `resolucao` empty means
// the workstation's.
QStringList GerarEtiquetasZPL(Conexao &c, const TParametrosEtiquetaList &lista, double idLayout,
                              const QString &resolucao = QString());

} // namespace rastro
