/*
 * Reads the demo database for the headless run. It reads the stored demo day and picks a lot with
 * enough pending documents for its missing heads. It also returns the newest integration log id,
 * and later reads a document's registration together with the log rows written after that id.
 */
#include "lote_demo.h"

#include "conexao.h"
#include "consulta.h"
#include "demo.h"

namespace rastro::headless {

QDate diaAbateDemo(Conexao &c)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT VALOR FROM RASTRO_BANCO WHERE ITEM = 'DATA_ABATE'"));
    q.abrir();
    if (q.vazia())
        return QDate();
    // The value may be stored as a date or as text; text is cut to its first ten characters and
    // read as an ISO date.
    const Valor v = q.campo(0);
    return v.isData() ? v.comoData() : QDate::fromString(v.comoTexto().left(10), Qt::ISODate);
}

LoteDemo escolherLoteDemo(Conexao &c, int empresa, const QDate &dia, bool maior)
{
    Consulta q(c);
    // ORDER BY 3 sorts on CABECAS, ascending or, with `maior`, descending, and ties fall back to
    // the lot id. So the first lot that qualifies is the smallest or the largest.
    q.setSql(QStringLiteral(
        "SELECT L.ID_LOTE_ABATE, L.NUMERO_LOTE, "
        "(SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS, "
        "(SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) REGISTRADOS "
        "FROM ORBIS_PEC.LOTE_ABATE L "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = :DIA ORDER BY 3%1, 1").arg(maior ? QStringLiteral(" DESC") : QString()));
    q.setInteiro(QStringLiteral("EMPRESA"), empresa);
    q.setData(QStringLiteral("DIA"), Valor(dia));
    q.abrir();
    for (; !q.eof(); q.proximo()) {
        LoteDemo lote;
        lote.idLote = q.campo(0).comoInteiro();
        lote.numeroLote = q.campo(1).comoTexto();
        lote.cabecas = q.campo(2).comoInteiro();
        lote.registrados = q.campo(3).comoInteiro();
        // A lot with 10 heads and 7 registered lacks 3. It qualifies only with at least 3 pending
        // documents, and brincos gets the first 3.
        const qint64 faltam = lote.cabecas - lote.registrados;
        if (faltam <= 0)
            continue;
        const QStringList documentos = documentosDemoPendentesDoLote(c, lote.idLote);
        if (documentos.size() < faltam)
            continue;
        lote.brincos = documentos.mid(0, faltam);
        return lote;
    }
    return {};
}

qint64 ultimoLogIntegracao(Conexao &c)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT MAX(ID_INTEGRACAO_LOG) FROM ORBIS_MAT.INTEGRACAO_LOG"));
    q.abrir();
    // 0 when the query returns no row.
    return q.vazia() ? 0 : q.campo(0).comoInteiro();
}

RegistroDemo lerRegistro(Conexao &c, const QString &brinco, qint64 logAntes)
{
    RegistroDemo r;
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT R.SEQUENCIA_ABATE, R.RESULTADO_CLASSIFICACAO FROM ORBIS_PEC.REGISTRO_ABATE R "
                            "JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA WHERE D.NUMERO_DIA = :N"));
    q.setTexto(QStringLiteral("N"), Valor(brinco));
    q.abrir();
    if (q.vazia())
        return r;
    r.existe = true;
    r.sequencia = q.campo(0).comoInteiro();
    r.resultado = q.campo(1).comoTexto();
    // The log query is not filtered by document: the newest row with an id above logAntes is
    // taken, whichever correlation wrote it.
    Consulta l(c);
    // The commit writes the correlation's log rows (one per attempt) in its
    // transaction: the last one tells how it ended.
    l.setSql(QStringLiteral("SELECT SITUACAO FROM ORBIS_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > :ANTES "
                            "ORDER BY ID_INTEGRACAO_LOG DESC"));
    l.setFloat(QStringLiteral("ANTES"), Valor(logAntes));
    l.abrir();
    if (!l.vazia())
        r.situacaoEcotrace = l.campo(0).comoTexto();
    return r;
}

} // namespace rastro::headless
