#pragma once
// What the benchmarks share: the demo database scaled up, the station as
// company 1's operator at ESTACAO01 works it (reader line, labels printed
// here to a file, no ECOTRACE rows), and the lots and documents the
// benchmarks read. Everything here runs outside the timed loops.
//
// Environment:
//   RASTRO_BENCH_DOCUMENTOS      documents in the database (default 200000)
//   RASTRO_BENCH_DOCUMENTOS_DIA  of them on the slaughter day (default 2400,
//                                the generator's own); the rest fill earlier,
//                                fully registered days
//   RASTRO_BENCH_ANIMAIS         animals registered end to end (default 300)
//   RASTRO_BENCH_ETIQUETAS       folder of the label file (default: beside the
//                                database copy, in the temporary folder)
#include "conducao_estacao.h"
#include "support/banco_teste.h"

#include <QStringList>
#include <QTemporaryDir>

namespace rastro::bancada {

// A positive integer from the environment; the default when unset or invalid.
int inteiroDoAmbiente(const char *nome, int padrao);

// The scaled demo (see the environment above).
OpcoesDemo opcoesEscala();
// The small demo of the tests: 800 documents, 600 on the slaughter day.
OpcoesDemo opcoesPequeno();

// The serial an ear tag carries: positions 8 to 13 of a 14-character number,
// 10 to 15 of a 16-character one; empty for any other length.
QString serialSisbov(const QString &numero);

// The station driving shared with the crash campaign (tools/conducao_estacao).
using LoteBancada = conducao::LoteConduzido;
using DialogosBancada = conducao::DialogosConducao;

namespace detalhe {
// The database copy and the label folder, built before the station.
struct BancoBancada {
    explicit BancoBancada(const OpcoesDemo &opcoes);
    teste::BancoDemoTeste m_banco;
    QTemporaryDir m_pasta;
    QString m_etiquetas;      // the label file
    QString m_etiquetasFora;  // the label file outside m_pasta, removed at the end
};
} // namespace detalhe

// A fresh copy of the demo database and the station shown on it (see
// conducao::EstacaoConduzida for what it drives).
class EstacaoBancada : private detalhe::BancoBancada, public conducao::EstacaoConduzida {
public:
    explicit EstacaoBancada(const OpcoesDemo &opcoes);
    ~EstacaoBancada();
};

} // namespace rastro::bancada
