/*
 * Null-aware value comparisons: only the numeric valorIgual and valorDifere convert to numbers,
 * while the text overload compares comoTexto as it is.
 */
#include "station/modelo.h"

namespace rastro {

bool valorIgual(const Valor &v, double numero)
{
    double n = 0;
    // A date never equals a number, whatever paraNumero would make of it.
    return !v.isNull() && !v.isData() && v.paraNumero(&n) && n == numero;
}

bool valorIgual(const Valor &v, const QString &texto)
{
    if (v.isNull())
        return false;
    return v.comoTexto() == texto;
}

bool valorDifere(const Valor &a, const Valor &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() != b.isNull();
    double na = 0, nb = 0;
    if ((a.isNumero() || b.isNumero()) && a.paraNumero(&na) && b.paraNumero(&nb))
        return na != nb;
    return a.comoTexto() != b.comoTexto();
}

bool valorVazio(const Valor &v)
{
    return v.isNull() || v.comoTexto().trimmed().isEmpty();
}

} // namespace rastro
