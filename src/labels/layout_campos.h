#pragma once
// The field-by-field label layout: records (lines) and fields stored in
// ORBIS_VEN.LAYOUT_EXP_REGISTRO / LAYOUT_EXP_CAMPO, turned by a generated
// statement over the layout's SQL into fixed-width text lines.
#include "impressora.h"

#include "db/consulta.h"
#include "db/valor.h"

#include <QString>
#include <functional>

namespace rastro {

class Conexao;

// One row of Q_Campos: a field of a layout record.
struct CampoLayoutExp {
    Valor ordemRegistro; // ORDEM_REGISTRO: the record (line) order
    Valor tipo;          // "V" = variable; anything else = constant text
    Valor formato;       // Oracle number or date mask of a variable field
    Valor tamanho;       // width in characters
    Valor conteudo;      // constant text, or the column of the layout's SQL
    Valor nome;          // the field's name (not used by the output)
};

// Q_Campos: the fields of a layout, ordered by record and field order.
QString SqlCamposLayout();

// The select-list item of a field, given the data type the layout's SQL
// delivers for its column; empty when the field yields no item (a variable
// field whose column is neither a 32-bit integer, a float, a date-time nor
// a text).
QString ItemColunaLayout(const CampoLayoutExp &campo, TipoCampo tipoColuna);

// Appends the field's item to the statement being built ("SELECT " before
// the first item, ", " before each later one). For a variable field the
// column type comes from qSql (opened on the layout's SQL); a column it does
// not have raises the query's "field not found" error.
void MontarColunaLayout(QString &comando, const CampoLayoutExp &campo, const Consulta &qSql);

// The generated statement: the items over the layout's SQL, or a single
// empty column LINHA when no field produced an item.
QString SqlLayoutCampos(const QString &itens, const QString &sqlLayout);

// The group of a result column: its name up to the first "_" (X1, X1_1 and
// X1_2 are all group X1).
QString GrupoColunaLayout(const QString &nomeColuna);

// The text lines of one result row: one line per group of adjacent columns,
// each the concatenation of its values, trimmed of blanks and control
// characters at both ends.
QStringList LinhasLayoutCampos(const QStringList &colunas, const std::vector<Valor> &valores);

// Prints the field-by-field layout `idLayout`. `qSql` holds the layout's SQL
// bound with the print's parameters; `vincularParametros` binds them again
// after the statement's text is replaced. All rows go to one opening of the
// port's target, in the label code page (PaginaCodigoImpressora, the
// workstation's ANSI code page) with CR LF line ends, on a port as through
// the spooler. Target
// failures raise ErroEntradaSaida with the platform's message. The layout's
// use is recorded after the target is closed, also when writing failed but
// closing succeeded.
void ImprimirLayoutCampos(Conexao &c, Consulta &qSql, double idLayout,
                          const std::function<void(Consulta &)> &vincularParametros, const QString &porta,
                          const FabricaAlvoImpressao &fabrica);

// The text the field-by-field layout would print, without printing it and
// without recording the layout's use (for previews).
QString GerarTextoLayoutCampos(Conexao &c, Consulta &qSql, double idLayout,
                               const std::function<void(Consulta &)> &vincularParametros);

} // namespace rastro
