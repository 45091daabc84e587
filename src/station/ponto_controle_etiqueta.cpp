// Label printing and the printer and printer-graphics buttons.
// Members still to be written raise "<name> ainda não implementado".
#include "station/ponto_controle.h"

#include "db/erro.h"

namespace rastro {

namespace {
[[noreturn]] void naoImplementado(const char *nome)
{
    throw Erro(QStringLiteral("%1 ainda não implementado").arg(QString::fromLatin1(nome)));
}
} // namespace

void TF_PontoControleRastreabilidade1::ImprimirEtiqueta()
{
    naoImplementado("ImprimirEtiqueta");
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick()
{
    naoImplementado("B_UltimaEtiquetaClick");
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick()
{
    naoImplementado("B_SegundaViaClick");
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick()
{
    naoImplementado("B_ImpressoraClick");
}

void TF_PontoControleRastreabilidade1::B_CarregarGRFClick()
{
    naoImplementado("B_CarregarGRFClick");
}

} // namespace rastro
