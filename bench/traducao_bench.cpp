// The Oracle translator on the station's own statements, and the ECOTRACE
// JSON writer on a slaughter-correlation message.
//
// The statements are taken from the station's data sets after it worked one
// animal on the small demo database (serial lookup, ear tag, confirmation),
// so they are exactly the texts it sends. Dialeto::Oracle measures what every
// parameter assignment costs (Consulta reads the parameter names through the
// translator), Sqlite and Postgres the full rewrite.
#include "apoio_bancada.h"

#include "db/dialeto.h"
#include "db/erro.h"
#include "ecotrace/campos_ecotrace.h"
#include "ecotrace/conjunto_dados.h"
#include "ecotrace/correlacionamento.h"
#include "ecotrace/de_dados_para_json.h"
#include "ecotrace/json_escrita.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace rastro;
using namespace rastro::bancada;

namespace {

struct Colheita {
    std::unique_ptr<EstacaoBancada> b;
    std::map<std::string, QString> sql; // data set name -> statement
    // The correlation row of a registration, open.
    std::unique_ptr<Consulta> correlacao;
};

std::unique_ptr<Colheita> &colheitaCompartilhada()
{
    static std::unique_ptr<Colheita> c;
    return c;
}

Colheita &colheita()
{
    std::unique_ptr<Colheita> &c = colheitaCompartilhada();
    if (c)
        return *c;
    c = std::make_unique<Colheita>();
    c->b = std::make_unique<EstacaoBancada>(opcoesPequeno());
    EstacaoBancada &b = *c->b;
    TF_PontoControleRastreabilidade1 &e = b.e();
    for (const LoteBancada &l : b.lotesDoDia()) {
        if (l.documentos.isEmpty() || !b.escolherLote(l.id))
            continue;
        // The serial of the first document, then the document itself, confirmed.
        b.lerCodigo(serialSisbov(l.documentos.first()));
        e.operacaoTela.atalhoAcionado = Atalho::F2;
        b.lerCodigo(l.documentos.first());
        b.informarEspecie();
        b.lerCodigo(QStringLiteral("900000"));
        break;
    }
    const std::pair<const char *, Consulta *> fontes[] = {
        {"Q_14Digitos", &e.Q_14Digitos},           {"Q_VerificaDia", &e.Q_VerificaDia},
        {"Q_RegistroAbate", &e.Q_RegistroAbate},   {"Q_Desclassificacao", &e.Q_Desclassificacao},
        {"Q_InsereRegistro", &e.Q_InsereRegistro}, {"Q_LoteAbate", &e.Q_LoteAbate},
    };
    for (const auto &[nome, q] : fontes)
        if (!q->sql().trimmed().isEmpty())
            c->sql[nome] = q->sql();
    c->sql["Q_Correlacionamento"] = sqlCorrelacionamento();

    // A registration of an earlier day whose lot has an owner and a property
    // (the correlation joins both).
    Consulta r(b.conexao());
    r.setSql(QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, R.ID_LOTE_ABATE FROM ORBIS_PEC.REGISTRO_ABATE R "
        "JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "WHERE O.ID_ENTIDADE_PROPRIETARIO IS NOT NULL AND O.ID_PROPRIEDADE_RURAL IS NOT NULL "
        "ORDER BY R.ID_REGISTRO_ABATE"));
    r.abrir();
    if (!r.vazia()) {
        c->correlacao = std::make_unique<Consulta>(b.conexao());
        Consulta &q = *c->correlacao;
        q.setSql(sqlCorrelacionamento());
        q.setFloat(QStringLiteral("id_lote_abate_1"), r.campo(1));
        q.setFloat(QStringLiteral("id_lote_abate_2"), r.campo(1));
        q.setFloat(QStringLiteral("id_registro_abate"), r.campo(0));
        q.abrir();
    }
    return *c;
}

void BM_TraduzirSql(benchmark::State &state, const char *nome, Dialeto dialeto)
{
    Colheita &c = colheita();
    const auto it = c.sql.find(nome);
    if (it == c.sql.end()) {
        state.SkipWithError("A estação não usou este comando no roteiro de colheita");
        return;
    }
    const QString &sql = it->second;
    try {
        for (auto _ : state) {
            SqlTraduzido t = traduzirSql(sql, dialeto);
            benchmark::DoNotOptimize(t);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
    state.counters["caracteres"] = double(sql.size());
}

// The correlation message of the row as the station sends it: from the open
// query (arg 0) or from an in-memory copy of the same row (arg 1).
void BM_MontarJSONCorrelacionamento(benchmark::State &state)
{
    Colheita &c = colheita();
    if (!c.correlacao || c.correlacao->vazia()) {
        state.SkipWithError("Nenhuma linha de correlacionamento no banco de demonstração");
        return;
    }
    Consulta &q = *c.correlacao;
    q.primeiro();
    ConjuntoConsulta daConsulta(q);
    ConjuntoMemoria emMemoria;
    std::vector<Valor> linha;
    for (const TDeDadosParaJSON &campo : CamposCorrelacionamento()) {
        const int i = daConsulta.indiceCampo(campo.NomeColunaDataSet);
        emMemoria.adicionarCampo(campo.NomeColunaDataSet, i >= 0 ? daConsulta.tipoCampo(i) : TipoCampo::Desconhecido);
        linha.push_back(i >= 0 ? daConsulta.campo(i) : Valor());
    }
    emMemoria.adicionarLinha(linha);
    ConjuntoDados *ds = state.range(0) == 0 ? static_cast<ConjuntoDados *>(&daConsulta) : &emMemoria;
    QString json;
    try {
        for (auto _ : state) {
            json = MontarJSONDoDataSet(ds, CamposCorrelacionamento());
            benchmark::DoNotOptimize(json);
        }
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    if (!json.startsWith(u'{') || !json.contains(QStringLiteral("\"v_nr_sequencial\"")))
        state.SkipWithError(("JSON inesperado: " + json).toStdString().c_str());
    state.counters["bytes_json"] = double(json.toUtf8().size());
    state.SetLabel(state.range(0) == 0 ? "da consulta" : "em memoria");
}

// Escaping a producer's name with accents, as every text member is escaped.
void BM_EscaparTextoJson(benchmark::State &state)
{
    const QString texto = QStringLiteral("FAZENDA SÃO JOÃO II - JOSÉ DA SILVA \"ZÉ\" / PARAÍSO DO TOCANTINS");
    for (auto _ : state) {
        QString r = escaparTextoJson(texto);
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

#define RASTRO_TRADUCAO(nome)                                                                               \
    BENCHMARK_CAPTURE(BM_TraduzirSql, nome##_Oracle, #nome, Dialeto::Oracle)->Unit(benchmark::kMicrosecond);  \
    BENCHMARK_CAPTURE(BM_TraduzirSql, nome##_Sqlite, #nome, Dialeto::Sqlite)->Unit(benchmark::kMicrosecond);  \
    BENCHMARK_CAPTURE(BM_TraduzirSql, nome##_Postgres, #nome, Dialeto::Postgres)->Unit(benchmark::kMicrosecond)

RASTRO_TRADUCAO(Q_14Digitos);
RASTRO_TRADUCAO(Q_VerificaDia);
RASTRO_TRADUCAO(Q_Desclassificacao);
RASTRO_TRADUCAO(Q_InsereRegistro);
RASTRO_TRADUCAO(Q_Correlacionamento);

BENCHMARK(BM_MontarJSONCorrelacionamento)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EscaparTextoJson)->Unit(benchmark::kMicrosecond);

namespace rastro::bancada {
void liberarColheita()
{
    colheitaCompartilhada().reset();
}
} // namespace rastro::bancada
