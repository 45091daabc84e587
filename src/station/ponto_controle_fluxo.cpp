// Operator input flow: the shortcut dispatcher, the panels and the field handlers.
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

void TF_PontoControleRastreabilidade1::ExecutarAtalho()
{
    naoImplementado("ExecutarAtalho");
}

void TF_PontoControleRastreabilidade1::RestaurarPaineis()
{
    naoImplementado("RestaurarPaineis");
}

void TF_PontoControleRastreabilidade1::PintarAnomalias()
{
    naoImplementado("PintarAnomalias");
}

void TF_PontoControleRastreabilidade1::DestacarAtalhos()
{
    naoImplementado("DestacarAtalhos");
}

void TF_PontoControleRastreabilidade1::AtualizarBotaoConfirma()
{
    naoImplementado("AtualizarBotaoConfirma");
}

void TF_PontoControleRastreabilidade1::MarcarDesclassificacaoManual()
{
    naoImplementado("MarcarDesclassificacaoManual");
}

void TF_PontoControleRastreabilidade1::CapturarRaca()
{
    naoImplementado("CapturarRaca");
}

void TF_PontoControleRastreabilidade1::CapturarTipificacao()
{
    naoImplementado("CapturarTipificacao");
}

void TF_PontoControleRastreabilidade1::CapturarQualidade()
{
    naoImplementado("CapturarQualidade");
}

void TF_PontoControleRastreabilidade1::AtualizarTipificacao()
{
    naoImplementado("AtualizarTipificacao");
}

void TF_PontoControleRastreabilidade1::AtualizarQualidade()
{
    naoImplementado("AtualizarQualidade");
}

void TF_PontoControleRastreabilidade1::AlterarDataAbate()
{
    naoImplementado("AlterarDataAbate");
}

void TF_PontoControleRastreabilidade1::ProcessarEnterSegundaVia()
{
    naoImplementado("ProcessarEnterSegundaVia");
}

void TF_PontoControleRastreabilidade1::FormKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("FormKeyDown");
}

void TF_PontoControleRastreabilidade1::FormKeyPress(QChar & /*Key*/)
{
    naoImplementado("FormKeyPress");
}

void TF_PontoControleRastreabilidade1::edtBrincoEnter()
{
    naoImplementado("edtBrincoEnter");
}

void TF_PontoControleRastreabilidade1::edtBrincoExit()
{
    naoImplementado("edtBrincoExit");
}

void TF_PontoControleRastreabilidade1::edtBrincoKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("edtBrincoKeyDown");
}

void TF_PontoControleRastreabilidade1::edtBrincoChange()
{
    naoImplementado("edtBrincoChange");
}

void TF_PontoControleRastreabilidade1::edtCrachaEnter()
{
    naoImplementado("edtCrachaEnter");
}

void TF_PontoControleRastreabilidade1::edtCrachaExit()
{
    naoImplementado("edtCrachaExit");
}

void TF_PontoControleRastreabilidade1::edtCrachaKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("edtCrachaKeyDown");
}

void TF_PontoControleRastreabilidade1::edtCrachaChange()
{
    naoImplementado("edtCrachaChange");
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDEnter()
{
    naoImplementado("edtIdentificadorRFIDEnter");
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDExit()
{
    naoImplementado("edtIdentificadorRFIDExit");
}

void TF_PontoControleRastreabilidade1::edtIdentificadorRFIDKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("edtIdentificadorRFIDKeyDown");
}

void TF_PontoControleRastreabilidade1::edtSexoEnter()
{
    naoImplementado("edtSexoEnter");
}

void TF_PontoControleRastreabilidade1::edtSexoExit()
{
    naoImplementado("edtSexoExit");
}

void TF_PontoControleRastreabilidade1::edtSexoKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("edtSexoKeyDown");
}

void TF_PontoControleRastreabilidade1::edtSexoKeyPress(QChar & /*Key*/)
{
    naoImplementado("edtSexoKeyPress");
}

void TF_PontoControleRastreabilidade1::edtIdadeEnter()
{
    naoImplementado("edtIdadeEnter");
}

void TF_PontoControleRastreabilidade1::edtIdadeExit()
{
    naoImplementado("edtIdadeExit");
}

void TF_PontoControleRastreabilidade1::edtIdadeKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("edtIdadeKeyDown");
}

void TF_PontoControleRastreabilidade1::edtIdadeKeyPress(QChar & /*Key*/)
{
    naoImplementado("edtIdadeKeyPress");
}

void TF_PontoControleRastreabilidade1::dblkRacaEnter()
{
    naoImplementado("dblkRacaEnter");
}

void TF_PontoControleRastreabilidade1::dblkRacaExit()
{
    naoImplementado("dblkRacaExit");
}

void TF_PontoControleRastreabilidade1::dblkRacaKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("dblkRacaKeyDown");
}

void TF_PontoControleRastreabilidade1::dblkRacaCloseUp()
{
    naoImplementado("dblkRacaCloseUp");
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoEnter()
{
    naoImplementado("DBLkTipificacaoEnter");
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoExit()
{
    naoImplementado("DBLkTipificacaoExit");
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("DBLkTipificacaoKeyDown");
}

void TF_PontoControleRastreabilidade1::DBLkTipificacaoCloseUp()
{
    naoImplementado("DBLkTipificacaoCloseUp");
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeEnter()
{
    naoImplementado("DBLkQualidadeEnter");
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeExit()
{
    naoImplementado("DBLkQualidadeExit");
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("DBLkQualidadeKeyDown");
}

void TF_PontoControleRastreabilidade1::DBLkQualidadeCloseUp()
{
    naoImplementado("DBLkQualidadeCloseUp");
}

void TF_PontoControleRastreabilidade1::DBLkGeneroEnter()
{
    naoImplementado("DBLkGeneroEnter");
}

void TF_PontoControleRastreabilidade1::DBLkGeneroKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("DBLkGeneroKeyDown");
}

void TF_PontoControleRastreabilidade1::DBLkGeneroCloseUp()
{
    naoImplementado("DBLkGeneroCloseUp");
}

void TF_PontoControleRastreabilidade1::dblkCarimboEnter()
{
    naoImplementado("dblkCarimboEnter");
}

void TF_PontoControleRastreabilidade1::dblkCarimboExit()
{
    naoImplementado("dblkCarimboExit");
}

void TF_PontoControleRastreabilidade1::dblkCarimboKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("dblkCarimboKeyDown");
}

void TF_PontoControleRastreabilidade1::dblkCarimboCloseUp()
{
    naoImplementado("dblkCarimboCloseUp");
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoEnter()
{
    naoImplementado("dblkDesclassificacaoEnter");
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoExit()
{
    naoImplementado("dblkDesclassificacaoExit");
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoKeyDown(int & /*Key*/, TShiftState /*Shift*/)
{
    naoImplementado("dblkDesclassificacaoKeyDown");
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoCloseUp()
{
    naoImplementado("dblkDesclassificacaoCloseUp");
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer()
{
    naoImplementado("TimerLimpaMensagemTimer");
}

} // namespace rastro
