// Slaughter lots and slaughter sequence numbering.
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

void TF_PontoControleRastreabilidade1::Q_LoteAbateAfterOpen()
{
    naoImplementado("Q_LoteAbateAfterOpen");
}

void TF_PontoControleRastreabilidade1::PesquisarLote()
{
    naoImplementado("PesquisarLote");
}

void TF_PontoControleRastreabilidade1::SelecionarLoteAutomatico()
{
    naoImplementado("SelecionarLoteAutomatico");
}

void TF_PontoControleRastreabilidade1::AtualizarLote()
{
    naoImplementado("AtualizarLote");
}

void TF_PontoControleRastreabilidade1::CarregarSiglasRastreabilidade(double /*idLoteAbate*/)
{
    naoImplementado("CarregarSiglasRastreabilidade");
}

void TF_PontoControleRastreabilidade1::CalcularSequenciaAbate()
{
    naoImplementado("CalcularSequenciaAbate");
}

void TF_PontoControleRastreabilidade1::LimparAnimal()
{
    naoImplementado("LimparAnimal");
}

void TF_PontoControleRastreabilidade1::LimparRFID()
{
    naoImplementado("LimparRFID");
}

void TF_PontoControleRastreabilidade1::DesmarcarDesclassificacoes()
{
    naoImplementado("DesmarcarDesclassificacoes");
}

void TF_PontoControleRastreabilidade1::AtualizarSequenciasGeradas()
{
    naoImplementado("AtualizarSequenciasGeradas");
}

} // namespace rastro
