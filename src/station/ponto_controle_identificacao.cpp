// Animal identification by ear tag, badge and RFID tag, with document lookup.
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

void TF_PontoControleRastreabilidade1::ProcessarCodigoLido(const QString & /*codigo*/)
{
    naoImplementado("ProcessarCodigoLido");
}

void TF_PontoControleRastreabilidade1::ProcessarTagRFID(const QString & /*codigo*/)
{
    naoImplementado("ProcessarTagRFID");
}

void TF_PontoControleRastreabilidade1::ValidarCodigoDigitado()
{
    naoImplementado("ValidarCodigoDigitado");
}

void TF_PontoControleRastreabilidade1::IdentificarBrinco(const QString & /*brinco*/)
{
    naoImplementado("IdentificarBrinco");
}

void TF_PontoControleRastreabilidade1::IdentificarCracha(const QString & /*cracha*/)
{
    naoImplementado("IdentificarCracha");
}

QString TF_PontoControleRastreabilidade1::NormalizarNumeroBrinco(const QString & /*codigo*/)
{
    naoImplementado("NormalizarNumeroBrinco");
}

bool TF_PontoControleRastreabilidade1::VerificarTagRFIDLote()
{
    naoImplementado("VerificarTagRFIDLote");
}

} // namespace rastro
