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
    return ok && v > 0 ? v : padrao;
}

OpcoesDemo opcoesEscala()
{
    OpcoesDemo o;
    o.documentos = inteiroDoAmbiente("RASTRO_BENCH_DOCUMENTOS", 200000);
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

bool DialogosBancada::ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker)
{
    ++pesquisasLote;
    Consulta &q = picker.Q_PesquisaLote;
    for (q.primeiro(); !q.eof(); q.proximo())
        if (q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro() == loteDesejado)
            return true;
    return false;
}

void DialogosBancada::limpar()
{
    avisos.clear();
    mensagens.clear();
    entradas.clear();
    erros.clear();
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

EstacaoBancada::EstacaoBancada(const OpcoesDemo &opcoes) : m_banco(anunciarBanco(opcoes))
{
    std::fprintf(stderr, "pronto em %.1f s\n", double(relogioBanco.elapsed()) / 1000.0);
    if (!m_pasta.isValid())
        throw Erro(QStringLiteral("Pasta temporária indisponível"));
    qputenv("ClientName", "ESTACAO01");
    DefinirEmpresaSessao(conexao(), 1);
    m_estacao = std::make_unique<TF_PontoControleRastreabilidade1>(conexao(), dialogos);
    e().FormCreate();
    e().FormShow();
    if (!valorIgual(e().Parametros.tipo_leitor, "L") || !valorIgual(e().Parametros.metodoIdentificaAnimalAbate, "E"))
        throw Erro(QStringLiteral("A estação de demonstração não está como esperado (leitor L, etiqueta aqui)."));
    // The printer chosen with "Impressora": a file, in RASTRO_BENCH_ETIQUETAS
    // when set (a port under /dev is a device, so with TMPDIR=/dev/shm the
    // labels must go elsewhere).
    static int estacoes = 0;
    const QString pastaEtiquetas = qEnvironmentVariable("RASTRO_BENCH_ETIQUETAS");
    const QString arquivo =
        QStringLiteral("rastro-bench-%1-%2.prn").arg(QCoreApplication::applicationPid()).arg(++estacoes);
    if (!pastaEtiquetas.isEmpty())
        m_etiquetasFora = QDir(pastaEtiquetas).filePath(arquivo);
    e().Parametros.portaImpressora = m_etiquetasFora.isEmpty() ? m_pasta.filePath(arquivo) : m_etiquetasFora;
}

EstacaoBancada::~EstacaoBancada()
{
    if (!m_etiquetasFora.isEmpty())
        QFile::remove(m_etiquetasFora);
}

std::vector<LoteBancada> EstacaoBancada::lotesDoDia()
{
    std::vector<LoteBancada> lotes;
    Consulta q(conexao());
    q.setSql(QStringLiteral(
        "SELECT L.ID_LOTE_ABATE, (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
        "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS FROM ORBIS_PEC.LOTE_ABATE L "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D ORDER BY L.SEQUENCIA, L.ID_LOTE_ABATE"));
    q.setData(QStringLiteral("D"), Valor(m_banco.dataAbate()));
    q.abrir();
    Consulta d(conexao());
    d.setSql(QStringLiteral(
        "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
        "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
        "WHERE C.ID_LOTE_ABATE = :L AND D.SEXO IS NOT NULL AND D.ID_RACA IS NOT NULL "
        "AND (D.IDADE_MESES IS NOT NULL OR D.DATA_NASCIMENTO IS NOT NULL) "
        "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
        "ORDER BY D.NUMERO_DIA"));
    for (; !q.eof(); q.proximo()) {
        LoteBancada l;
        l.id = q.campo(0).comoInteiro();
        l.cabecas = q.campo(1).comoInteiro();
        d.fechar();
        d.setFloat(QStringLiteral("L"), Valor(l.id));
        d.abrir();
        for (; !d.eof(); d.proximo())
            l.documentos << d.campo(0).comoTexto();
        lotes.push_back(std::move(l));
    }
    return lotes;
}

QStringList EstacaoBancada::documentosPendentes()
{
    QStringList r;
    Consulta q(conexao());
    q.setSql(QStringLiteral("SELECT D.NUMERO_DIA FROM ORBIS_PEC.DIA D WHERE NOT EXISTS "
                            "(SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) ORDER BY D.ID_DIA"));
    q.abrir();
    for (; !q.eof(); q.proximo())
        r << q.campo(0).comoTexto();
    return r;
}

QStringList EstacaoBancada::documentosRegistrados(int limite)
{
    QStringList r;
    Consulta q(conexao());
    q.setSql(QStringLiteral("SELECT D.NUMERO_DIA FROM ORBIS_PEC.REGISTRO_ABATE R "
                            "JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA ORDER BY R.ID_REGISTRO_ABATE"));
    q.abrir();
    for (; !q.eof() && r.size() < limite; q.proximo())
        r << q.campo(0).comoTexto();
    return r;
}

bool EstacaoBancada::escolherLote(qint64 lote)
{
    dialogos.loteDesejado = lote;
    e().ExecutarTratado([&] { e().TeclaPressionada(e().tela.foco, 114, TShiftState{}); });
    return e().operacaoTela.selecionouLoteAbate && e().RegistroAbate.idLoteAbate.comoInteiro() == lote;
}

void EstacaoBancada::lerCodigo(const QString &codigo)
{
    e().ExecutarTratado([&] { e().ComDataPacketPacket(codigo); });
}

qint64 EstacaoBancada::inteiro(const QString &sql)
{
    Consulta q(conexao());
    q.setSql(sql);
    q.abrir();
    return q.campo(0).comoInteiro();
}

} // namespace rastro::bancada
