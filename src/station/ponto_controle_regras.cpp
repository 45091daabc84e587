// Animal attributes and disqualification rules.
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

void TF_PontoControleRastreabilidade1::DBLkGeneroExit()
{
    naoImplementado("DBLkGeneroExit");
}

void TF_PontoControleRastreabilidade1::CarregarTotaisGta()
{
    naoImplementado("CarregarTotaisGta");
}

void TF_PontoControleRastreabilidade1::CarregarRegrasDestino()
{
    naoImplementado("CarregarRegrasDestino");
}

void TF_PontoControleRastreabilidade1::ValidarSexo()
{
    naoImplementado("ValidarSexo");
}

bool TF_PontoControleRastreabilidade1::SexoForaDaGta(const QString & /*texto*/)
{
    naoImplementado("SexoForaDaGta");
}

void TF_PontoControleRastreabilidade1::ResolverFaixaIdade()
{
    naoImplementado("ResolverFaixaIdade");
}

void TF_PontoControleRastreabilidade1::ValidarIdade()
{
    naoImplementado("ValidarIdade");
}

void TF_PontoControleRastreabilidade1::ValidarRaca()
{
    naoImplementado("ValidarRaca");
}

void TF_PontoControleRastreabilidade1::DefinirLinhaAbate()
{
    naoImplementado("DefinirLinhaAbate");
}

void TF_PontoControleRastreabilidade1::CarregarGenerosPorIdade(double /*idEspecieGado*/, double /*idIdade*/)
{
    naoImplementado("CarregarGenerosPorIdade");
}

void TF_PontoControleRastreabilidade1::CarregarGeneros()
{
    naoImplementado("CarregarGeneros");
}

void TF_PontoControleRastreabilidade1::AtualizarGenero()
{
    naoImplementado("AtualizarGenero");
}

bool TF_PontoControleRastreabilidade1::IdadeCadastrada(const QString & /*codigoIdade*/)
{
    naoImplementado("IdadeCadastrada");
}

bool TF_PontoControleRastreabilidade1::ExisteClassificacaoPesagem(int /*codigoEmpresa*/, int /*idEspecieGado*/)
{
    naoImplementado("ExisteClassificacaoPesagem");
}

bool TF_PontoControleRastreabilidade1::SexoConfereGenero(int /*idEspecieGado*/, const QString & /*sexo*/)
{
    naoImplementado("SexoConfereGenero");
}

void TF_PontoControleRastreabilidade1::CarregarCarimbos(double /*idLoteAbate*/)
{
    naoImplementado("CarregarCarimbos");
}

} // namespace rastro
