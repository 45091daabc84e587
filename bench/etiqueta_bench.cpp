// The ZPL renderer's cost on hostile and ordinary labels: a ^FB text made of
// one long word (the line breaking's work grows with the text, once per
// character), reverse fields filling the largest label (bounded by the dots
// one label may paint) and the demo's label as the station prints it.
// Reported with each time: the work counters of the render
// (caracteres_medidos, pontos_pintados). Its own executable: text needs a
// QGuiApplication created before anything else in the process.
#include "labels/renderizador_zpl.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace rastro;

namespace {

void contar(benchmark::State &state, const ResultadoRenderizacaoZpl &r)
{
    state.counters["caracteres_medidos"] = double(r.trabalho.caracteresMedidos);
    state.counters["pontos_pintados"] = double(r.trabalho.pontosPintados);
    state.counters["avisos"] = double(r.avisos.size());
}

// A ^FB block 300 dots wide holding one word of n characters.
void BM_BlocoPalavraLonga(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray zpl = "^XA^PW800^LL8000^CF0,12^FO10,0^FB300,9999,0,L^FD" + QByteArray(n, 'W') + "^FS^XZ";
    RenderizadorZpl r(203);
    ResultadoRenderizacaoZpl res;
    for (auto _ : state) {
        res = r.Renderizar(zpl);
        if (res.etiquetas.size() != 1) {
            state.SkipWithError("no label");
            break;
        }
    }
    contar(state, res);
    state.SetComplexityN(n);
}
BENCHMARK(BM_BlocoPalavraLonga)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(16384)->Unit(benchmark::kMillisecond)->Complexity();

// Reverse fields as large as a label may be (8000 x 3000 dots), as many as
// given: the label stops at the dots it may paint (about ten of them).
void BM_CamposReversos(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray zpl =
        QByteArray("^XA^PW8000^LL3000") + QByteArray("^FO0,0^FR^GB8000,3000,3000^FS").repeated(n) + "^XZ";
    RenderizadorZpl r(203);
    ResultadoRenderizacaoZpl res;
    for (auto _ : state) {
        res = r.Renderizar(zpl);
        if (res.etiquetas.size() != 1) {
            state.SkipWithError("no label");
            break;
        }
    }
    contar(state, res);
}
BENCHMARK(BM_CamposReversos)->Arg(1)->Arg(10)->Arg(20000)->Unit(benchmark::kMillisecond);

// The demo's label (texts, a Code 128 badge, a graphic) at 203 dpi.
void BM_EtiquetaDemo(benchmark::State &state)
{
    const QByteArray zpl = "~DGE:RASTRO.GRF,96,8," + QByteArray(192, 'A') +
                           "^XA^CI28^PW812^LL406"
                           "^FO30,20^A0N,30,30^FDFRIGORIFICO DEMO LTDA^FS"
                           "^FO30,55^A0N,24,24^FDSIF 1234 - Frigorífico^FS"
                           "^FO30,95^A0N,60,60^FDSEQ 17^FS^FO560,95^A0N,60,60^FDUE^FS"
                           "^FO30,170^A0N,26,26^FDLOTE 100001 (1) - ABATE 14/12/2026^FS"
                           "^FO30,205^A0N,26,26^FDBRINCO 105000123456789 - A^FS"
                           "^FO30,240^A0N,26,26^FDSEXO M  IDADE 2  RACA NELORE^FS"
                           "^FO30,285^BY2^BCN,70,Y,N,N^FD0001^FS"
                           "^FO640,285^XGE:RASTRO.GRF,1,1^FS^XZ";
    RenderizadorZpl r(203);
    ResultadoRenderizacaoZpl res;
    for (auto _ : state) {
        res = r.Renderizar(zpl);
        if (res.etiquetas.size() != 1 || !res.avisos.isEmpty()) {
            state.SkipWithError("label not drawn cleanly");
            break;
        }
    }
    contar(state, res);
}
BENCHMARK(BM_EtiquetaDemo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
