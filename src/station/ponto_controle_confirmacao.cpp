// The slaughter registration commit.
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

void TF_PontoControleRastreabilidade1::btnConfirmaClick()
{
    naoImplementado("btnConfirmaClick");
}

void TF_PontoControleRastreabilidade1::EnviarCorrelacionamentoEcotrace()
{
    naoImplementado("EnviarCorrelacionamentoEcotrace");
}

} // namespace rastro
