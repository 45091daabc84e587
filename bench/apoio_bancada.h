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
#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"
#include "support/banco_teste.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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

// A lot of company 1 on the demo day and its unregistered documents that
// carry sex, breed and age, in number order.
struct LoteBancada {
    qint64 id = 0;
    qint64 cabecas = 0;
    QStringList documentos;
};

// Scripted dialogs whose lot picker chooses the lot asked for.
class DialogosBancada : public teste::DialogosRoteiro {
public:
    qint64 loteDesejado = 0;
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override;
    // Drops what was recorded (the lists would grow over many iterations).
    void limpar();
};

// A fresh copy of the demo database and the station shown on it.
class EstacaoBancada {
public:
    explicit EstacaoBancada(const OpcoesDemo &opcoes);
    ~EstacaoBancada();
    EstacaoBancada(const EstacaoBancada &) = delete;
    EstacaoBancada &operator=(const EstacaoBancada &) = delete;

    TF_PontoControleRastreabilidade1 &e() { return *m_estacao; }
    Conexao &conexao() { return m_banco.conexao(); }
    DialogosBancada dialogos;

    // Lots of company 1 on the day, in sequence order, with their documents.
    std::vector<LoteBancada> lotesDoDia();
    // Numbers of every unregistered document.
    QStringList documentosPendentes();
    // Numbers of up to `limite` registered documents of earlier days.
    QStringList documentosRegistrados(int limite);

    // F3 and the picker's row of the lot; false when the picker does not
    // list it or the station did not take it.
    bool escolherLote(qint64 lote);
    // A code as the serial reader delivers it.
    void lerCodigo(const QString &codigo);
    // The first column of the first row of a statement without parameters.
    qint64 inteiro(const QString &sql);

private:
    teste::BancoDemoTeste m_banco;
    QTemporaryDir m_pasta;
    QString m_etiquetasFora; // the label file outside m_pasta, removed at the end
    std::unique_ptr<TF_PontoControleRastreabilidade1> m_estacao;
};

} // namespace rastro::bancada
