// The ear-tag lookup alone on the scaled demo database.
//
// NormalizarNumeroBrinco turns what the reader sent into a document number:
// a 6-character SISBOV serial is looked up among the unregistered documents
// (Q_14Digitos, on the serial expression indexes of ORBIS_PEC.DIA) and, when
// none is found, among the company's documents of the date (Q_SISBOV); a
// full number needs no lookup there (a 15-character one gains its zero).
// The document itself is then found by IdentificarBrinco (Q_VerificaDia on
// the number index or the serial index, the duplicate check, the document's
// pre-slaughter anomalies and the corral register), measured here by whole
// number and by serial, without confirming.
#include "apoio_bancada.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <memory>

using namespace rastro;
using namespace rastro::bancada;

namespace {

// The station the lookups share: lookups write nothing that changes what
// they find, so one copy of the database serves them all.
struct Consultas {
    std::unique_ptr<EstacaoBancada> b;
    QStringList seriaisUnicos, numerosUnicos; // serials of one unregistered document, and those documents
    QStringList seriaisSemPendente;           // serials of registered documents only
    QStringList numerosDoLote;                // documents of the lot picked
};

std::unique_ptr<Consultas> &consultasCompartilhadas()
{
    static std::unique_ptr<Consultas> c;
    return c;
}

Consultas &consultas()
{
    std::unique_ptr<Consultas> &c = consultasCompartilhadas();
    if (c)
        return *c;
    c = std::make_unique<Consultas>();
    c->b = std::make_unique<EstacaoBancada>(opcoesEscala());
    EstacaoBancada &b = *c->b;

    QHash<QString, QStringList> pendentes;
    for (const QString &n : b.documentosPendentes())
        pendentes[serialSisbov(n)] << n;
    for (auto it = pendentes.cbegin(); it != pendentes.cend(); ++it)
        if (!it.key().isEmpty() && it.value().size() == 1) {
            c->seriaisUnicos << it.key();
            c->numerosUnicos << it.value().first();
        }
    for (const QString &n : b.documentosRegistrados(5000)) {
        const QString s = serialSisbov(n);
        if (!s.isEmpty() && !pendentes.contains(s))
            c->seriaisSemPendente << s;
    }
    // The first lot with documents, picked as the operator picks it.
    for (const LoteBancada &l : b.lotesDoDia())
        if (l.documentos.size() >= 4 && b.escolherLote(l.id)) {
            c->numerosDoLote = l.documentos;
            break;
        }
    return *c;
}

// Normalises `codigos[i]` in turn, checking each result against `esperados[i]`.
void normalizar(benchmark::State &state, const QStringList &codigos, const QStringList &esperados)
{
    Consultas &c = consultas();
    TF_PontoControleRastreabilidade1 &e = c.b->e();
    if (codigos.isEmpty()) {
        state.SkipWithError("Nenhum código para este caso no banco de demonstração");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        e.operacaoTela.atalhoAcionado = Atalho::F2;
        const QString r = e.NormalizarNumeroBrinco(codigos[i]);
        if (r != esperados[i]) {
            state.SkipWithError(("Resultado inesperado para " + codigos[i] + ": " + r).toStdString().c_str());
            break;
        }
        i = (i + 1) % codigos.size();
    }
    state.counters["codigos"] = double(codigos.size());
}

void BM_NormalizarSerialComDocumento(benchmark::State &state)
{
    Consultas &c = consultas();
    normalizar(state, c.seriaisUnicos, c.numerosUnicos);
}

void BM_NormalizarSerialSemDocumentoPendente(benchmark::State &state)
{
    Consultas &c = consultas();
    normalizar(state, c.seriaisSemPendente, c.seriaisSemPendente);
}

void BM_NormalizarNumeroInteiro(benchmark::State &state)
{
    Consultas &c = consultas();
    normalizar(state, c.numerosUnicos, c.numerosUnicos);
}

void BM_NormalizarNumeroDe15(benchmark::State &state)
{
    Consultas &c = consultas();
    QStringList quinze, dezesseis;
    for (const QString &n : c.numerosUnicos)
        if (n.size() == 16 && n.startsWith(u'0')) {
            quinze << n.mid(1);
            dezesseis << n;
        }
    normalizar(state, quinze, dezesseis);
}

// IdentificarBrinco on the lot's documents, by whole number (arg 0) or by
// the serial of its 16-character ones (arg 1); every read must find its
// document.
void BM_IdentificarBrinco(benchmark::State &state)
{
    Consultas &c = consultas();
    TF_PontoControleRastreabilidade1 &e = c.b->e();
    // The lookup matches a serial at the place a 16-character number has it.
    QStringList codigos;
    for (const QString &n : c.numerosDoLote)
        if (state.range(0) == 0)
            codigos << n;
        else if (n.size() == 16)
            codigos << serialSisbov(n);
    if (codigos.isEmpty()) {
        state.SkipWithError("Nenhum lote com documentos no dia de abate");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        e.operacaoTela.atalhoAcionado = Atalho::F2;
        e.ExecutarTratado([&] { e.IdentificarBrinco(codigos[i]); });
        if (!e.operacaoTela.leuBrinco || e.RegistroAbate.DIA.idDIA.isNull()) {
            state.SkipWithError(("Documento não encontrado: " + codigos[i] + " " + e.tela.lblMensagem.caption)
                                    .toStdString()
                                    .c_str());
            break;
        }
        c.b->dialogos.limpar();
        i = (i + 1) % codigos.size();
    }
    state.SetLabel(state.range(0) == 0 ? "numero inteiro" : "serial");
}

} // namespace

BENCHMARK(BM_NormalizarSerialComDocumento)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalizarSerialSemDocumentoPendente)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalizarNumeroInteiro)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalizarNumeroDe15)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdentificarBrinco)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace rastro::bancada {
// Called by main before the process ends (the station and its database copy
// go before the shared demo template and the application object).
void liberarConsultas()
{
    consultasCompartilhadas().reset();
}
} // namespace rastro::bancada
