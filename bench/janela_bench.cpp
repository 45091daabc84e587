// The station's window, offscreen, on the demo database (the tests' small
// one, or RASTRO_BENCH_DOCUMENTOS documents when set): an ear tag
// from the serial reader and its confirmation by the command "900000", each
// handled as one event. Reported with each time: how many times the window
// rendered the screen model per event (the counters renderizacoes_por_*).
// Its own executable: the window needs a QApplication created before
// anything else in the process.
#include "ui/janela_estacao.h"

#include "percentil.h"

#include "db/consulta.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

using namespace rastro;

namespace {

// The picker positioned on the chosen lot.
class DialogosLote : public teste::DialogosRoteiro {
public:
    qint64 lote = 0;
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override
    {
        Consulta &q = picker.Q_PesquisaLote;
        for (q.primeiro(); !q.eof(); q.proximo())
            if (q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro() == lote)
                return true;
        return false;
    }
};

void executar(Conexao &c, const QString &sql)
{
    Consulta q(c);
    q.setSql(sql);
    q.executar();
}

// The tests' small database, or the scaled one of RASTRO_BENCH_DOCUMENTOS
// (and RASTRO_BENCH_DOCUMENTOS_DIA on the slaughter day).
OpcoesDemo opcoesJanela()
{
    OpcoesDemo o = teste::opcoesBancoTeste();
    bool ok = false;
    const int documentos = qEnvironmentVariableIntValue("RASTRO_BENCH_DOCUMENTOS", &ok);
    if (ok && documentos > 0) {
        o.documentos = documentos;
        const int dia = qEnvironmentVariableIntValue("RASTRO_BENCH_DOCUMENTOS_DIA", &ok);
        o.documentosPorDia = ok && dia > 0 ? dia : OpcoesDemo().documentosPorDia;
    }
    return o;
}

// Company 1 at ESTACAO01 (a reader line): no label here, no badge, no
// ECOTRACE, one lot with room for every animal of the run.
struct JanelaBancada {
    teste::BancoDemoTeste banco{opcoesJanela()};
    DialogosLote dialogos;
    std::unique_ptr<TJanelaEstacao> janela;
    int proximo = 0;

    JanelaBancada()
    {
        qputenv("ClientName", "ESTACAO01");
        Conexao &c = banco.conexao();
        DefinirEmpresaSessao(c, 1);
        executar(c, QStringLiteral(
                        "UPDATE ORBIS_PEC.PARAMETROS SET PONTO_LEITURA_CRACHA_RASTREAB = 2, "
                        "METODO_IDENTIFICA_ANIMAL_ABATE = 'C', INFORMAR_VEICULO_PONTO1 = 0, "
                        "INFORMA_GENERO_PRIMEIRO_PONTO = 0, OBRIGA_RACA_PRIMEIRO_PONTO = 0, "
                        "UTILIZA_SEQ_ESCALA_ABATE = 0 WHERE CODIGO_EMPRESA = 1"));
        executar(c, QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE_BANCADA' WHERE NOME = 'ECOTRACE'"));
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT MIN(L.ID_LOTE_ABATE) FROM ORBIS_PEC.LOTE_ABATE L "
                                "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                                "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D"));
        q.setData(QStringLiteral("D"), Valor(banco.dataAbate()));
        q.abrir();
        dialogos.lote = q.campo(0).comoInteiro();
        executar(c, QStringLiteral("UPDATE ORBIS_PEC.LOTE_ABATE_CURRAL SET QUANTIDADE = 1000000 WHERE ID_LOTE_ABATE = %1")
                        .arg(dialogos.lote));
        janela = std::make_unique<TJanelaEstacao>(c, dialogos);
        janela->show();
        QApplication::processEvents();
        e().ExecutarEvento([this] {
            e().operacaoTela.atalhoAcionado = Atalho::F3;
            e().ExecutarAtalho();
        });
    }
    TF_PontoControleRastreabilidade1 &e() { return janela->estacao(); }
    void pacote(const QString &codigo) { e().Leitores.ComDataPacket.receber(codigo.toLatin1()); }
    QString novoBrinco() { return QStringLiteral("9300%1").arg(++proximo, 6, 10, QLatin1Char('0')); }
};

JanelaBancada &bancada()
{
    static JanelaBancada *b = new JanelaBancada;
    return *b;
}

// Timed: the ear tag from the reader, until its verdict is on the screen.
void BM_JanelaLeituraBrinco(benchmark::State &state)
{
    JanelaBancada &b = bancada();
    qint64 renderizacoes = 0, eventos = 0;
    std::vector<double> ms;
    QElapsedTimer relogio;
    for (auto _ : state) {
        const QString brinco = b.novoBrinco();
        const int antes = b.janela->renderizacoes();
        relogio.start();
        b.pacote(brinco);
        ms.push_back(double(relogio.nsecsElapsed()) / 1e6);
        renderizacoes += b.janela->renderizacoes() - antes;
        ++eventos;
        state.PauseTiming();
        if (!b.e().operacaoTela.leuBrinco) {
            state.SkipWithError("ear tag refused");
            break;
        }
        b.pacote(QStringLiteral("900000"));
        state.ResumeTiming();
    }
    state.counters["renderizacoes_por_leitura"] = eventos ? double(renderizacoes) / double(eventos) : 0.0;
    state.counters["leitura_p50_ms"] = rastro::bancada::percentil(ms, 0.50);
    state.counters["leitura_p99_ms"] = rastro::bancada::percentil(ms, 0.99);
}
BENCHMARK(BM_JanelaLeituraBrinco)->Unit(benchmark::kMillisecond)->Iterations(100);

// Timed: "900000" from the reader, until the next animal is on the screen.
void BM_JanelaConfirmacao(benchmark::State &state)
{
    JanelaBancada &b = bancada();
    qint64 renderizacoes = 0, eventos = 0;
    std::vector<double> ms;
    QElapsedTimer relogio;
    for (auto _ : state) {
        state.PauseTiming();
        b.pacote(b.novoBrinco());
        state.ResumeTiming();
        const int antes = b.janela->renderizacoes();
        relogio.start();
        b.pacote(QStringLiteral("900000"));
        ms.push_back(double(relogio.nsecsElapsed()) / 1e6);
        renderizacoes += b.janela->renderizacoes() - antes;
        ++eventos;
        if (b.e().tela.lblMensagem.caption != QLatin1String("CONFIRMADO!")) {
            state.SkipWithError("not registered");
            break;
        }
    }
    state.counters["renderizacoes_por_confirmacao"] = eventos ? double(renderizacoes) / double(eventos) : 0.0;
    state.counters["confirma_p50_ms"] = rastro::bancada::percentil(ms, 0.50);
    state.counters["confirma_p99_ms"] = rastro::bancada::percentil(ms, 0.99);
}
BENCHMARK(BM_JanelaConfirmacao)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
