#pragma once
// How data-set rows become ECOTRACE messages: a field list names, in order,
// the column read, the JSON member written and the conversion between them.
#include "conjunto_dados.h"

#include <QString>
#include <vector>

namespace rastro {

enum class TJSONTipoCampo : quint8 {
    tpString,
    tpNumeric,
    tpInteger,
    tpBoolean,
    tpDate,
    tpDateTime,
    tpMoney,
};

// One entry of a field list.
struct TDeDadosParaJSON {
    QString NomeColunaDataSet; // column read (found case-insensitively)
    QString NomeColunaAPI;     // JSON member written
    TJSONTipoCampo TipoDoCampoJSON = TJSONTipoCampo::tpString;
};

// An ordered field list; the same column may appear more than once.
using TListaCampos = std::vector<TDeDadosParaJSON>;

// The JSON object of the data set's current row. With `comArray`, a last
// member "notas_fiscais" holds `notasFiscais`, which must be a JSON array.
// A null data set gives the empty text. Conversion failures (a text that is
// not a date, for instance) raise Erro.
QString MontarJSONDoDataSet(const ConjuntoDados *dataSet, const TListaCampos &campos,
                            const QString &notasFiscais = {}, bool comArray = false);

// One object per row, from the first, as a JSON array; the current row is
// left after the last. A null data set gives the empty text.
QString MontarJSONArrayDoDataSet(ConjuntoDados *dataSet, const TListaCampos &campos);

// The object of the current row with the invoice array appended (used by the
// schedule, whose every item carries the same invoices).
QString MontarJSONArrayDoDataSetComNotas(ConjuntoDados *dataSet, const TListaCampos &campos,
                                         const QString &notasFiscais);

} // namespace rastro
