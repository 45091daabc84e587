/*
 * Drives the traceability station without a window, for scripted runs. The constructor builds and
 * shows the station on the caller's connection, checks two of its parameters, and sends label
 * printing to a file. The query methods list the day's lots, pending documents and registered
 * documents. escolherLote stores the wanted lot on the dialogs object and then presses the key, so
 * the picker callback ExibirPesquisaLote can match that lot. lerCodigo feeds codes in as the
 * serial reader would. mensagens gathers the screen's message captions and the recorded error
 * boxes.
 */
#include "conducao_estacao.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "enterprise/demo.h"
#include "frame/rotinas.h"
#include "station/pesquisa_lote.h"

namespace rastro::conducao {

// Counts every call in pesquisasLote. Walks the picker's query from its first row and returns true
// at the first row whose ID_LOTE_ABATE equals loteDesejado, which leaves the query positioned on
// that row. Returns false when no row matches, including when the query is empty.
bool DialogosConducao::ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker)
{
    ++pesquisasLote;
    Consulta &q = picker.Q_PesquisaLote;
    for (q.primeiro(); !q.eof(); q.proximo())
        if (q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro() == loteDesejado)
            return true;
    return false;
}

// Empties all four recorded lists. The campaign calls this after each animal, so the lists only
// ever hold what one animal produced.
void DialogosConducao::limpar()
{
    avisos.clear();
    mensagens.clear();
    entradas.clear();
    erros.clear();
}

EstacaoConduzida::EstacaoConduzida(Conexao &conexao, const QDate &dataAbate, const QString &arquivoEtiquetas)
    : m_conexao(conexao), m_dataAbate(dataAbate)
{
    qputenv("ClientName", "ESTACAO01");
    DefinirEmpresaSessao(m_conexao, 1);
    // The station keeps a reference to dialogos. Dialogos is declared before m_estacao, so it is
    // built before the station and destroyed after it.
    m_estacao = std::make_unique<TF_PontoControleRastreabilidade1>(m_conexao, dialogos);
    e().FormCreate();
    e().FormShow();
    // The check comes after FormCreate and FormShow, so it sees the values they leave in
    // Parametros. The constructor throws unless tipo_leitor is "L" and metodoIdentificaAnimalAbate
    // is "E".
    if (!valorIgual(e().Parametros.tipo_leitor, "L") || !valorIgual(e().Parametros.metodoIdentificaAnimalAbate, "E"))
        throw Erro(QStringLiteral("A estação de demonstração não está como esperado (leitor L, etiqueta aqui)."));
    // The printer chosen with "Impressora": a file (a port under /dev is a
    // device, so the file must live elsewhere).
    e().Parametros.portaImpressora = arquivoEtiquetas;
}

EstacaoConduzida::~EstacaoConduzida() = default;

// Each lot's head count is the sum of its pen quantities. The documents come from one extra query
// per lot, in the statement's sequence order.
std::vector<LoteConduzido> EstacaoConduzida::lotesDoDia()
{
    std::vector<LoteConduzido> lotes;
    Consulta q(m_conexao);
    q.setSql(QStringLiteral(
        "SELECT L.ID_LOTE_ABATE, (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
        "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS FROM ORBIS_PEC.LOTE_ABATE L "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D ORDER BY L.SEQUENCIA, L.ID_LOTE_ABATE"));
    q.setData(QStringLiteral("D"), Valor(m_dataAbate));
    q.abrir();
    for (; !q.eof(); q.proximo()) {
        LoteConduzido l;
        l.id = q.campo(0).comoInteiro();
        l.cabecas = q.campo(1).comoInteiro();
        l.documentos = documentosDemoPendentesDoLote(m_conexao, l.id);
        lotes.push_back(std::move(l));
    }
    return lotes;
}

// No date or company filter applies here: this is every DIA row that has no REGISTRO_ABATE, in
// ID_DIA order.
QStringList EstacaoConduzida::documentosPendentes()
{
    QStringList r;
    Consulta q(m_conexao);
    q.setSql(QStringLiteral("SELECT D.NUMERO_DIA FROM ORBIS_PEC.DIA D WHERE NOT EXISTS "
                            "(SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) ORDER BY D.ID_DIA"));
    q.abrir();
    for (; !q.eof(); q.proximo())
        r << q.campo(0).comoTexto();
    return r;
}

// Rows come in registration id order. Reading stops once r holds limite entries, so a limite of 0
// or less returns an empty list.
QStringList EstacaoConduzida::documentosRegistrados(int limite)
{
    QStringList r;
    Consulta q(m_conexao);
    q.setSql(QStringLiteral("SELECT D.NUMERO_DIA FROM ORBIS_PEC.REGISTRO_ABATE R "
                            "JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA ORDER BY R.ID_REGISTRO_ABATE"));
    q.abrir();
    for (; !q.eof() && r.size() < limite; q.proximo())
        r << q.campo(0).comoTexto();
    return r;
}

// loteDesejado must be set before the key is pressed, because the picker callback reads it.
// Success needs both the screen's selection flag and the registration's lot id to equal the
// requested lot.
bool EstacaoConduzida::escolherLote(qint64 lote)
{
    dialogos.loteDesejado = lote;
    e().ExecutarTratado([&] { e().TeclaPressionada(e().tela.foco, 114, TShiftState{}); });
    return e().operacaoTela.selecionouLoteAbate && e().RegistroAbate.idLoteAbate.comoInteiro() == lote;
}

void EstacaoConduzida::lerCodigo(const QString &codigo)
{
    e().ExecutarTratado([&] { e().ComDataPacketPacket(codigo); });
}

// Returns true without sending anything when informa_genero_primeiro_ponto is not 1. Otherwise the
// species comes from the animal's sex text and age band code: 0 means none and returns false, and
// for example 3 sends "G3".
bool EstacaoConduzida::informarEspecie()
{
    TF_PontoControleRastreabilidade1 &s = e();
    if (s.Parametros.informa_genero_primeiro_ponto.comoInteiro() != 1)
        return true;
    const int especie = especieDemo(s.RegistroAbate.sexo.value.comoTexto(), s.RegistroAbate.idade.codigoFaixa.comoInteiro());
    if (especie == 0)
        return false;
    lerCodigo(QStringLiteral("G%1").arg(especie));
    return true;
}

// Reads column 0 of the row that abrir leaves current. No parameters are bound.
qint64 EstacaoConduzida::inteiro(const QString &sql)
{
    Consulta q(m_conexao);
    q.setSql(sql);
    q.abrir();
    return q.campo(0).comoInteiro();
}

// Joins the two captions and the " | "-joined error list with single spaces. Empty parts still
// contribute their separating space.
QString EstacaoConduzida::mensagens() const
{
    const TF_PontoControleRastreabilidade1 &s = *m_estacao;
    return QStringList{s.tela.lblMensagem.caption, s.tela.lblMensagemTecnica.caption,
                       dialogos.erros.join(QStringLiteral(" | "))}
        .join(u' ');
}

} // namespace rastro::conducao
