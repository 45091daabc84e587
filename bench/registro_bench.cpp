// The station registering animals end to end on the scaled demo database,
// as company 1's operator at ESTACAO01 works it: per animal the ear tag
// arrives from the reader and the command barcode "900000" (F12) confirms;
// the registration is written, its label printed (to a file) and the
// station is ready for the next animal. When a lot closes (or has no more
// documents to read) F3 picks the next one; that pick is timed apart.
#include "apoio_bancada.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

using namespace rastro;
using namespace rastro::bancada;

namespace {

void BM_RegistrarAnimal(benchmark::State &state)
{
    EstacaoBancada b(opcoesEscala());
    TF_PontoControleRastreabilidade1 &e = b.e();
    const std::vector<LoteBancada> lotes = b.lotesDoDia();
    const QString contagem = QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE");
    const qint64 registrosAntes = b.inteiro(contagem);
    qint64 disponiveis = 0; // animals the day's documents allow
    for (const LoteBancada &l : lotes)
        disponiveis += qMin<qint64>(l.cabecas, l.documentos.size());

    size_t lote = 0;        // index into lotes of the lot being worked
    int documento = 0;      // next document of that lot
    bool escolher = true;   // the next animal needs a lot picked first
    int lotesEscolhidos = 0;
    qint64 nsEscolha = 0;
    int animais = 0;
    QElapsedTimer relogio;

    for (auto _ : state) {
        if (escolher) {
            state.PauseTiming();
            if (lotesEscolhidos > 0)
                ++lote;
            bool ok = false;
            for (; lote < lotes.size(); ++lote) {
                if (lotes[lote].documentos.isEmpty())
                    continue;
                relogio.start();
                ok = b.escolherLote(lotes[lote].id);
                nsEscolha += relogio.nsecsElapsed();
                if (ok)
                    break;
            }
            if (!ok) {
                state.SkipWithError("Documentos do dia esgotados: diminua RASTRO_BENCH_ANIMAIS "
                                    "ou aumente RASTRO_BENCH_DOCUMENTOS_DIA");
                break;
            }
            ++lotesEscolhidos;
            documento = 0;
            escolher = false;
            state.ResumeTiming();
        }

        const LoteBancada &l = lotes[lote];
        const qint64 abatidosAntes = e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro();
        b.lerCodigo(l.documentos[documento]);
        b.informarEspecie();
        b.lerCodigo(QStringLiteral("900000"));
        if (e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro() != abatidosAntes + 1) {
            const QString motivo = QStringLiteral("Animal %1 não registrado: %2 %3 %4")
                                       .arg(l.documentos[documento], e.tela.lblMensagem.caption,
                                            e.tela.lblMensagemTecnica.caption, b.dialogos.erros.join(QStringLiteral(" | ")));
            state.SkipWithError(motivo.toStdString().c_str());
            break;
        }
        ++animais;
        ++documento;
        b.dialogos.limpar();
        const bool encerrado = e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro() >= l.cabecas;
        if (encerrado || documento >= l.documentos.size())
            escolher = true;
    }

    if (!state.error_occurred()) {
        // Every animal is in the database.
        const qint64 novos = b.inteiro(contagem) - registrosAntes;
        if (novos != animais)
            state.SkipWithError("A contagem de registros não confere com os animais lidos");
    }
    state.SetItemsProcessed(animais);
    state.counters["lotes"] = lotesEscolhidos;
    state.counters["animais_disponiveis"] = double(disponiveis);
    state.counters["ms_por_lote_escolhido"] =
        lotesEscolhidos > 0 ? double(nsEscolha) / 1e6 / lotesEscolhidos : 0.0;
}

} // namespace

// One iteration is one animal; the count is fixed so the day's documents
// are not used up by the library's own calibration runs.
BENCHMARK(BM_RegistrarAnimal)
    ->Iterations(inteiroDoAmbiente("RASTRO_BENCH_ANIMAIS", 300))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
