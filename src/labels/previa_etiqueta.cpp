/*
 * Builds a label preview from the database without printing. It loads one registro_abate row and
 * the active layout's SQL, then binds that registration's id, badge, slaughter date and company
 * into the SQL. NOVO_LAYOUT decides the path: the template path collects the bound parameters and
 * generates ZPL labels, and the field-by-field path renders text in the printer's code page.
 * GraficosDoLayout separately lists the graphic files linked to the layout.
 */
#include "previa_etiqueta.h"

#include "etiqueta_zpl.h"
#include "impressao_estacao.h"
#include "layout_campos.h"

#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "frame/rotinas.h"

namespace rastro {

PreviaEtiqueta GerarPreviaEtiqueta(Conexao &c, double idLayout, double idRegistroAbate, const QString &resolucao)
{
    Consulta qRegistro(c);
    qRegistro.setSql(QStringLiteral("select * from orbis_pec.registro_abate where id_registro_abate = :id_registro_abate"));
    qRegistro.setFloat(QStringLiteral("id_registro_abate"), Valor(idRegistroAbate));
    qRegistro.abrir();
    // Checked before the layout query, so a missing registration is reported first.
    if (qRegistro.eof())
        throw Erro(QStringLiteral("Registro de abate %1 não encontrado.").arg(TextoIdLayout(idRegistroAbate)));

    Consulta qLayout(c);
    qLayout.setSql(QStringLiteral("select L.SQL, L.NOVO_LAYOUT from orbis_ven.layout_exp L "
                                  "where L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP and L.ATIVO = 1"));
    qLayout.setFloat(QStringLiteral("ID_LAYOUT_EXP"), Valor(idLayout));
    qLayout.abrir();
    // A blank SQL counts as a missing layout, since there would be nothing to bind or run.
    if (qLayout.eof() || qLayout.campo(QStringLiteral("SQL")).comoTexto().trimmed().isEmpty())
        throw Erro(QStringLiteral("Layout %1 não encontrado, inativo ou sem SQL.").arg(TextoIdLayout(idLayout)));

    const Valor id(idRegistroAbate);
    const Valor cracha = qRegistro.campo(QStringLiteral("CRACHA"));
    const QDate data = qRegistro.campo(QStringLiteral("DATA_ABATE")).comoData();
    const Valor empresa = qRegistro.campo(QStringLiteral("CODIGO_EMPRESA"));
    // One set of bindings serves twice: on qSql here, and inside GerarTextoLayoutCampos through
    // this lambda.
    const auto vincular = [&](Consulta &q) { VincularParametrosEtiqueta(q, id, cracha, data, empresa); };

    Consulta qSql(c);
    qSql.setSql(qLayout.campo(QStringLiteral("SQL")).comoTexto());
    vincular(qSql);

    PreviaEtiqueta previa;
    double novo = 0;
    // Only a NOVO_LAYOUT that converts to exactly 1 selects the template path; a null or
    // non-numeric value gives false.
    previa.novoLayout = qLayout.campo(QStringLiteral("NOVO_LAYOUT")).paraNumero(&novo) && novo == 1;
    // An empty resolucao falls back to the station's configured resolution.
    previa.resolucao = resolucao.isEmpty() ? ResolucaoImpressoraEstacao(c) : resolucao;
    if (previa.novoLayout) {
        TParametrosEtiquetaList lista;
        ListaParametrosDaConsulta(qSql, lista);
        const QStringList etiquetas = GerarEtiquetasZPL(c, lista, idLayout, previa.resolucao);
        // Blank labels add no bytes but still count in etiquetas.
        for (const QString &e : etiquetas)
            if (!e.trimmed().isEmpty())
                previa.bytes += BytesEtiqueta(e);
        previa.etiquetas = int(etiquetas.size());
    } else {
        previa.bytes = CodificarPaginaCodigo(GerarTextoLayoutCampos(c, qSql, idLayout, vincular), PaginaCodigoImpressora());
        // Here etiquetas holds the row count of the layout's query, not a label count.
        previa.etiquetas = qSql.quantidade();
    }
    return previa;
}

QList<QByteArray> GraficosDoLayout(Conexao &c, double idLayout)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT G.ARQUIVO FROM ORBIS_VEN.LAYOUT_EXP_GRF EXG, ORBIS_PCP.ARQUIVOS_GRF G "
                            "WHERE G.ID_PACOTE_GRF = EXG.ID_PACOTE_GRF AND EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "
                            "ORDER BY EXG.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF"));
    q.setFloat(QStringLiteral("ID_LAYOUT_EXP"), Valor(idLayout));
    q.abrir();
    QList<QByteArray> out;
    // Rows come in package order, then file order; each ARQUIVO text is returned as UTF-8 bytes.
    for (q.primeiro(); !q.eof(); q.proximo())
        out << q.campo(QStringLiteral("ARQUIVO")).comoTexto().toUtf8();
    return out;
}

} // namespace rastro
