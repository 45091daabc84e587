#pragma once
// The named values a label layout's SQL is bound with.
#include "db/consulta.h"
#include "db/valor.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace rastro {

struct TParametrosEtiqueta {
    QString nome;                          // as written in the SQL, without the colon
    Valor valor;                           // may be Null
    std::optional<TipoParametro> tipoDados; // none: the parameter was never bound
};
using PParametrosEtiqueta = TParametrosEtiqueta *;

// Owns its records.
class TParametrosEtiquetaList {
public:
    int Add(const TParametrosEtiqueta &valor); // returns the index
    int Add(const QString &nome, TipoParametro tipo, const Valor &valor);
    PParametrosEtiqueta Get(int indice) const;
    // The first record whose name equals paramName once both are upper-cased
    // with the locale's rules (accented letters included); nullptr when none.
    PParametrosEtiqueta GetParam(const QString &paramName) const;
    int Count() const { return int(m_itens.size()); }

    PParametrosEtiqueta Items(int indice) const { return Get(indice); }
    PParametrosEtiqueta Params(const QString &nome) const { return GetParam(nome); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> m_itens;
};

// Letter-by-letter ASCII upper case (other characters unchanged).
QString MaiusculasAscii(const QString &s);

} // namespace rastro
