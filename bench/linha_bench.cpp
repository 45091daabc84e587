// The line's figures per animal, on the scaled demo database on disk: the
// scan (the ear tag from the reader to the station's verdict) and the
// confirmation ("900000": the registration written, its label printed), each
// timed per animal with its 50th and 99th percentiles; the fsyncs per animal
// (counted by a VFS that wraps SQLite's own, over every handle: the
// station's connection, the sequences file, the integration log); and a bare
// baseline measured in the same run: the rows the confirmation wrote
// (registration, anomaly history, label use), inserted again with plain
// statements in one transaction on the same connection, files and settings.
#include "apoio_bancada.h"
#include "percentil.h"
#include "support/vfs_contador.h"

#include "banco_enterprise.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <sqlite3.h>
#include <vector>

using namespace rastro;
using namespace rastro::bancada;
using rastro::teste::VfsContador;

namespace {

// The calling thread's CPU time in ms: what a step costs apart from waiting
// (storage, other processes on a loaded machine).
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One row read as it is stored, to be written again with other keys.
struct Linha {
    std::vector<QString> colunas;
    std::vector<sqlite3_value *> valores;
    Linha() = default;
    Linha(const Linha &) = delete;
    Linha(Linha &&o) noexcept : colunas(std::move(o.colunas)), valores(std::move(o.valores)) {}
    ~Linha()
    {
        for (sqlite3_value *v : valores)
            sqlite3_value_free(v);
    }
};

void falhar(sqlite3 *db, const char *onde)
{
    throw Erro(QStringLiteral("%1: %2").arg(QLatin1String(onde), QString::fromUtf8(sqlite3_errmsg(db))));
}

std::vector<Linha> ler(sqlite3 *db, const QString &sql, qint64 chave)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        falhar(db, "preparar leitura");
    sqlite3_bind_int64(st, 1, chave);
    std::vector<Linha> r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Linha l;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            l.colunas.push_back(QString::fromUtf8(sqlite3_column_name(st, i)));
            l.valores.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
        }
        r.push_back(std::move(l));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        falhar(db, "ler");
    return r;
}

// INSERT of a row with some columns replaced.
void inserir(sqlite3 *db, const QString &tabela, const Linha &l, const std::map<QString, qint64> &trocas,
             const std::map<QString, QString> &trocasTexto = {})
{
    QStringList marcas;
    for (size_t i = 0; i < l.colunas.size(); ++i)
        marcas << QStringLiteral("?%1").arg(i + 1);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(tabela, QStringList(l.colunas.begin(), l.colunas.end()).join(u','), marcas.join(u','));
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        falhar(db, "preparar inserção");
    for (size_t i = 0; i < l.colunas.size(); ++i) {
        const int n = int(i + 1);
        if (auto t = trocas.find(l.colunas[i]); t != trocas.end())
            sqlite3_bind_int64(st, n, t->second);
        else if (auto x = trocasTexto.find(l.colunas[i]); x != trocasTexto.end())
            sqlite3_bind_text(st, n, x->second.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_value(st, n, l.valores[i]);
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        falhar(db, "inserir");
}

void executar(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        falhar(db, sql);
}

// The confirmation's writes again, bare: the registration and its history
// rows copied under new keys (a far date, so no key of the day's is touched)
// and the label's use recorded, in one transaction. Returns its time in ms;
// the rows are removed afterwards (not timed, not counted).
double linhaDeBase(sqlite3 *db, qint64 idRegistro, qint64 idLayout, long &syncs)
{
    static qint64 proximo = 2000000000;
    const auto registro = ler(db, QStringLiteral("SELECT * FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = ?1"),
                              idRegistro);
    const auto historico = ler(db, QStringLiteral("SELECT * FROM ORBIS_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = ?1"),
                               idRegistro);
    if (registro.size() != 1)
        throw Erro(QStringLiteral("Registro %1 não encontrado").arg(idRegistro));
    const qint64 id = ++proximo;
    const long antes = VfsContador::syncs();
    QElapsedTimer t;
    t.start();
    executar(db, "BEGIN");
    inserir(db, QStringLiteral("ORBIS_PEC.REGISTRO_ABATE"), registro[0],
            {{QStringLiteral("ID_REGISTRO_ABATE"), id}, {QStringLiteral("SEQUENCIA_ABATE"), id - 2000000000}},
            {{QStringLiteral("DATA_ABATE"), QStringLiteral("2099-01-01 00:00:00")}});
    for (const Linha &h : historico)
        inserir(db, QStringLiteral("ORBIS_PEC.HISTORICO_ANOMALIA"), h,
                {{QStringLiteral("ID_HISTORICO_ANOMALIA"), ++proximo}, {QStringLiteral("ID_REGISTRO_ABATE"), id}});
    if (idLayout > 0) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE ORBIS_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = RASTRO_SYSDATE(), "
                           "QUANTIDADE_UTILIZACOES = QUANTIDADE_UTILIZACOES + 1 WHERE ID_LAYOUT_EXP = ?1",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, idLayout);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            falhar(db, "uso do layout");
    }
    executar(db, "COMMIT");
    const double ms = double(t.nsecsElapsed()) / 1e6;
    syncs += VfsContador::syncs() - antes;
    executar(db, "BEGIN");
    const QByteArray limpar = QStringLiteral("DELETE FROM ORBIS_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = %1; "
                                             "DELETE FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                                  .arg(id)
                                  .toUtf8();
    executar(db, limpar.constData());
    executar(db, "COMMIT");
    return ms;
}

void BM_LinhaPorAnimal(benchmark::State &state)
{
    VfsContador::instalar(); // before the station's connection opens
    EstacaoBancada b(opcoesEscala());
    TF_PontoControleRastreabilidade1 &e = b.e();
    sqlite3 *db = handleSqlite(b.conexao());
    const std::vector<LoteBancada> lotes = b.lotesDoDia();
    const QString contagem = QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE");
    const qint64 registrosAntes = b.inteiro(contagem);
    const qint64 idLayout = e.Parametros.idLayoutEtqIdentificaAbate.isNull()
                                ? 0
                                : qint64(e.Parametros.idLayoutEtqIdentificaAbate.comoNumero());

    size_t lote = 0;
    int documento = 0;
    bool escolher = true;
    int lotesEscolhidos = 0;
    int animais = 0;
    std::vector<double> leitura, confirmacao, base, leituraCpu, confirmacaoCpu;
    long syncsLeitura = 0, syncsConfirmacao = 0, syncsBase = 0;
    QElapsedTimer relogio;

    for (auto _ : state) {
        if (escolher) {
            state.PauseTiming();
            if (lotesEscolhidos > 0)
                ++lote;
            bool ok = false;
            for (; lote < lotes.size() && !ok; ++lote)
                if (!lotes[lote].documentos.isEmpty() && b.escolherLote(lotes[lote].id)) {
                    ok = true;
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
        const long s0 = VfsContador::syncs();
        double c0 = cpuMs();
        relogio.start();
        b.lerCodigo(l.documentos[documento]);
        leitura.push_back(double(relogio.nsecsElapsed()) / 1e6);
        leituraCpu.push_back(cpuMs() - c0);
        // The species barcode (untimed; its syncs count with the reading).
        b.informarEspecie();
        const long s1 = VfsContador::syncs();
        c0 = cpuMs();
        relogio.start();
        b.lerCodigo(QStringLiteral("900000"));
        confirmacao.push_back(double(relogio.nsecsElapsed()) / 1e6);
        confirmacaoCpu.push_back(cpuMs() - c0);
        const long s2 = VfsContador::syncs();
        syncsLeitura += s1 - s0;
        syncsConfirmacao += s2 - s1;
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

        state.PauseTiming();
        try {
            const qint64 id = b.inteiro(QStringLiteral("SELECT MAX(ID_REGISTRO_ABATE) FROM ORBIS_PEC.REGISTRO_ABATE "
                                                       "WHERE ID_REGISTRO_ABATE < 2000000000"));
            base.push_back(linhaDeBase(db, id, idLayout, syncsBase));
        } catch (const std::exception &x) {
            state.SkipWithError(x.what());
            break;
        }
        const bool encerrado = e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro() >= l.cabecas;
        if (encerrado || documento >= l.documentos.size())
            escolher = true;
        state.ResumeTiming();
    }

    if (!state.error_occurred() && b.inteiro(contagem) - registrosAntes != animais)
        state.SkipWithError("A contagem de registros não confere com os animais lidos");
    state.SetItemsProcessed(animais);
    const double n = animais > 0 ? double(animais) : 1.0;
    state.counters["leitura_p50_ms"] = percentil(leitura, 0.50);
    state.counters["leitura_p99_ms"] = percentil(leitura, 0.99);
    state.counters["confirma_p50_ms"] = percentil(confirmacao, 0.50);
    state.counters["confirma_p99_ms"] = percentil(confirmacao, 0.99);
    state.counters["leitura_cpu_p50_ms"] = percentil(leituraCpu, 0.50);
    state.counters["leitura_cpu_p99_ms"] = percentil(leituraCpu, 0.99);
    state.counters["confirma_cpu_p50_ms"] = percentil(confirmacaoCpu, 0.50);
    state.counters["confirma_cpu_p99_ms"] = percentil(confirmacaoCpu, 0.99);
    state.counters["base_p50_ms"] = percentil(base, 0.50);
    state.counters["base_p99_ms"] = percentil(base, 0.99);
    state.counters["confirma_base_p50"] = percentil(confirmacao, 0.50) / std::max(percentil(base, 0.50), 1e-9);
    state.counters["confirma_base_p99"] = percentil(confirmacao, 0.99) / std::max(percentil(base, 0.99), 1e-9);
    state.counters["fsync_animal"] = double(syncsLeitura + syncsConfirmacao) / n;
    state.counters["fsync_leitura"] = double(syncsLeitura) / n;
    state.counters["fsync_confirma"] = double(syncsConfirmacao) / n;
    state.counters["fsync_base"] = double(syncsBase) / n;
    state.counters["lotes"] = lotesEscolhidos;
}

} // namespace

// One iteration is one animal (scan + confirmation; the baseline and the
// lot picks are outside the timing); the percentiles are in the counters.
BENCHMARK(BM_LinhaPorAnimal)
    ->Iterations(inteiroDoAmbiente("RASTRO_BENCH_ANIMAIS", 300))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
