// The benchmarks' entry point: Google Benchmark's own, plus the release of
// the shared stations before the process ends.
#include "apoio_bancada.h"

#include <benchmark/benchmark.h>

namespace rastro::bancada {
void liberarConsultas();
void liberarColheita();
} // namespace rastro::bancada

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const rastro::OpcoesDemo o = rastro::bancada::opcoesEscala();
    benchmark::AddCustomContext("documentos", std::to_string(o.documentos));
    benchmark::AddCustomContext("documentos_no_dia", std::to_string(qMin(o.documentos, o.documentosPorDia)));
#ifdef RASTRO_BENCH_BUILD_TYPE
    benchmark::AddCustomContext("rastro_build_type", RASTRO_BENCH_BUILD_TYPE);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rastro::bancada::liberarConsultas();
    rastro::bancada::liberarColheita();
    return 0;
}
