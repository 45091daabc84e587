/*
 * Builds the benchmark station and its inputs: option sets for a scaled or small demo database,
 * read from the environment, and the ear-tag serial cut from a document number. EstacaoBancada
 * derives first from BancoBancada, so the database copy, temporary folder and label path exist
 * before the EstacaoConduzida base receives them. The shared clock times each database build
 * between anunciarBanco and the BancoBancada constructor body.
 */
#include "apoio_bancada.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "frame/rotinas.h"
#include "station/pesquisa_lote.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace rastro::bancada {

int inteiroDoAmbiente(const char *nome, int padrao)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(nome, &ok);
    // Zero, negatives and unparsable values all fall back to padrao, so "0" gives the default.
    return ok && v > 0 ? v : padrao;
}

OpcoesDemo opcoesEscala()
{
    OpcoesDemo o;
    o.documentos = inteiroDoAmbiente("RASTRO_BENCH_DOCUMENTOS", 200000);
    // Passing the current value as default keeps OpcoesDemo's own figure when the variable is
    // unset.
    o.documentosPorDia = inteiroDoAmbiente("RASTRO_BENCH_DOCUMENTOS_DIA", o.documentosPorDia);
    o.integracaoEcotrace = false;
    return o;
}

OpcoesDemo opcoesPequeno()
{
    OpcoesDemo o = teste::opcoesBancoTeste();
    o.integracaoEcotrace = false;
    return o;
}

QString serialSisbov(const QString &numero)
{
    if (numero.size() == 14)
        return numero.mid(7, 6);
    if (numero.size() == 16)
        return numero.mid(9, 6);
    return QString();
}

namespace {

QElapsedTimer relogioBanco;

// Announces the database before BancoDemoTeste builds it (once per process
// for each set of options; every station gets a copy).
const OpcoesDemo &anunciarBanco(const OpcoesDemo &opcoes)
{
    std::fprintf(stderr, "Banco de demonstração: %d documentos, %d no dia de abate... ", opcoes.documentos,
                 qMin(opcoes.documentos, opcoes.documentosPorDia));
    std::fflush(stderr);
    relogioBanco.start();
    return opcoes;
}

} // namespace

namespace detalhe {

BancoBancada::BancoBancada(const OpcoesDemo &opcoes) : m_banco(anunciarBanco(opcoes))
{
    // m_banco was built in the initializer list right after anunciarBanco started the clock, so
    // this figure covers the database build only.
    std::fprintf(stderr, "pronto em %.1f s\n", double(relogioBanco.elapsed()) / 1000.0);
    if (!m_pasta.isValid())
        throw Erro(QStringLiteral("Pasta temporária indisponível"));
    // The label file, in RASTRO_BENCH_ETIQUETAS when set (a port under /dev
    // is a device, so with TMPDIR=/dev/shm the labels must go elsewhere).
    static int estacoes = 0;
    const QString pastaEtiquetas = qEnvironmentVariable("RASTRO_BENCH_ETIQUETAS");
    // The process id plus a per-process counter keeps each station's file distinct, e.g.
    // rastro-bench-4321-2.prn for the second station.
    const QString arquivo =
        QStringLiteral("rastro-bench-%1-%2.prn").arg(QCoreApplication::applicationPid()).arg(++estacoes);
    if (!pastaEtiquetas.isEmpty())
        m_etiquetasFora = QDir(pastaEtiquetas).filePath(arquivo);
    m_etiquetas = m_etiquetasFora.isEmpty() ? m_pasta.filePath(arquivo) : m_etiquetasFora;
}

} // namespace detalhe

// BancoBancada is listed first among the bases, so its members are constructed before they are
// passed to EstacaoConduzida.
EstacaoBancada::EstacaoBancada(const OpcoesDemo &opcoes)
    : detalhe::BancoBancada(opcoes), conducao::EstacaoConduzida(m_banco.conexao(), m_banco.dataAbate(), m_etiquetas)
{
}

EstacaoBancada::~EstacaoBancada()
{
    if (!m_etiquetasFora.isEmpty())
        QFile::remove(m_etiquetasFora);
}

} // namespace rastro::bancada
