// The lot picker: the day's lots of the company and how the picker closes.
#include "station/pesquisa_lote.h"

#include "station/ponto_controle.h"

namespace rastro {

namespace {

// One row per lot of the date and company. The head counts are taken over
// the order's received items penned in the lot; the rancher and the origin
// come from the lot when it names its own, else from the purchase order.
const QString SqlPesquisaLote = QStringLiteral(
    "SELECT X.ID_LOTE_ABATE, X.SEQUENCIA_LOTE, X.NUMERO_LOTE, X.RASTREADO, X.DESCRICAO_RASTREADO,\n"
    "       X.CURRAL, X.QUANTIDADE_CABECAS, NVL(X.QTDE_MACHO, 0) QTDE_MACHO, NVL(X.QTDE_FEMEA, 0) QTDE_FEMEA,\n"
    "       X.QUANTIDADE_CABECAS_ABATIDAS, X.ID_ORDEM_COMPRA_GADO, X.PECUARISTA, X.PROCEDENCIA,\n"
    "       X.PROPRIEDADE_RURAL, X.SIGLA_DESTINO, X.DESTINO_UTILIZA_CRONOLOGIA,\n"
    "       X.FORMA_CLASSIFICACAO_CRONOLOGIA, X.QUANTIDADE_ESPECIE, X.ESPECIE, X.ID_DESTINO_ABATE_REBAIXADO,\n"
    "       X.SEQUENCIA, X.EXIGENCIA_CRONOLOGIA, X.MES_MININO_CRONOLOGIA, X.MES_MAXIMO_CRONOLOGIA,\n"
    "       X.MOTIVO_DESCLASS_CRONOLOGIA,\n"
    "       NVL(D.SIGLA, X.SIGLA_DESTINO) SIGLA_DESTINO_REBAIXADA\n"
    "  FROM (SELECT L.ID_LOTE_ABATE,\n"
    "               L.SEQUENCIA SEQUENCIA_LOTE,\n"
    "               L.NUMERO_LOTE,\n"
    "               L.RASTREADO,\n"
    "               CASE WHEN L.RASTREADO = 1 THEN 'RASTR.' ELSE NULL END DESCRICAO_RASTREADO,\n"
    "               SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,\n"
    "               (SELECT SUM(C.QUANTIDADE)\n"
    "                  FROM ORBIS_PEC.RECEBIMENTO_GADO R\n"
    "                  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                 WHERE R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "                   AND C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS,\n"
    "               (SELECT SUM(C.QUANTIDADE)\n"
    "                  FROM ORBIS_PEC.RECEBIMENTO_GADO R\n"
    "                  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
    "                 WHERE R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "                   AND C.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    "                   AND E.SEXO = 'M') QTDE_MACHO,\n"
    "               (SELECT SUM(C.QUANTIDADE)\n"
    "                  FROM ORBIS_PEC.RECEBIMENTO_GADO R\n"
    "                  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
    "                 WHERE R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "                   AND C.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    "                   AND E.SEXO = 'F') QTDE_FEMEA,\n"
    "               (SELECT COUNT(*)\n"
    "                  FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "                 WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    "                   AND RA.DATA_ABATE = :DATA_ABATE) QUANTIDADE_CABECAS_ABATIDAS,\n"
    "               L.ID_ORDEM_COMPRA_GADO,\n"
    "               NVL(CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME\n"
    "                        ELSE SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200) END,\n"
    "                   CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME\n"
    "                        ELSE SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(O.ID_ORDEM_COMPRA_GADO), 1, 200) END)\n"
    "                 PECUARISTA,\n"
    "               NVL(SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), 1, 200),\n"
    "                   SUBSTR(ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(O.ID_ORDEM_COMPRA_GADO), 1, 200)) PROCEDENCIA,\n"
    "               PR.DESCRICAO PROPRIEDADE_RURAL,\n"
    "               DL.SIGLA SIGLA_DESTINO,\n"
    "               DL.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA,\n"
    "               DL.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
    "               (SELECT COUNT(DISTINCT I.ID_ESPECIE_GADO)\n"
    "                  FROM ORBIS_PEC.LOTE_ABATE_CURRAL C\n"
    "                  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO\n"
    "                 WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_ESPECIE,\n"
    "               SUBSTR(ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(O.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)\n"
    "                 ESPECIE,\n"
    "               ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)\n"
    "                 ID_DESTINO_ABATE_REBAIXADO,\n"
    "               L.SEQUENCIA,\n"
    "               DL.EXIGENCIA_CRONOLOGIA,\n"
    "               DL.MES_MININO_CRONOLOGIA,\n"
    "               DL.MES_MAXIMO_CRONOLOGIA,\n"
    "               DL.MOTIVO_DESCLASS_CRONOLOGIA\n"
    "          FROM ORBIS_PEC.LOTE_ABATE L\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "          JOIN ORBIS_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "          LEFT JOIN ORBIS_VEN.ENTIDADE A ON A.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR\n"
    "          LEFT JOIN ORBIS_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL\n"
    "          LEFT JOIN ORBIS_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
    "         WHERE L.DATA = :DATA_ABATE\n"
    "           AND O.CODIGO_EMPRESA = :EMPRESA) X\n"
    "  LEFT JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = X.ID_DESTINO_ABATE_REBAIXADO\n"
    " ORDER BY X.SEQUENCIA, X.NUMERO_LOTE");

} // namespace

// The query is built on the station's connection and given its statement once, here. Each
// AbrirPesquisa then only rebinds and reopens it, so later searches reuse the same statement text
// with new parameter values.
TF_PontoControlePesquisaLote::TF_PontoControlePesquisaLote(Conexao &conexao) : Q_PesquisaLote(conexao)
{
    // The statement needs :EMPRESA and :DATA_ABATE bound before it is opened. Its rows come
    // ordered by the lot's SEQUENCIA, then by NUMERO_LOTE.
    Q_PesquisaLote.setSql(SqlPesquisaLote);
}

// Each call restarts the picker. An earlier outcome is discarded and resultado goes back to
// Aberto, so the same object can be shown again for another company or date.
void TF_PontoControlePesquisaLote::AbrirPesquisa(const QString &empresa, const QDate &dataAbate)
{
    // The query is closed before binding so that reopening runs the statement with the new values
    // instead of keeping the previous search's rows.
    Q_PesquisaLote.fechar();
    // The company is bound as text, so the statement compares O.CODIGO_EMPRESA against a string
    // value.
    Q_PesquisaLote.setTexto(QStringLiteral("EMPRESA"), Valor(empresa));
    // The date feeds two places in the statement: it picks the lots of that date, and it limits
    // the count of registrations already made for each lot (QUANTIDADE_CABECAS_ABATIDAS).
    Q_PesquisaLote.setData(QStringLiteral("DATA_ABATE"), Valor(dataAbate));
    Q_PesquisaLote.abrir();
    // The picker starts on the first lot, the one with the lowest SEQUENCIA. If OK is pressed
    // before the grid moves, that lot is the one chosen.
    Q_PesquisaLote.primeiro();
    // OK on an empty grid would choose no lot at all.
    B_OkHabilitado = !Q_PesquisaLote.vazia();
    resultado = TResultado::Aberto;
}

// Key is passed in and out: setting it to 0 tells the caller the key was consumed. Enter and F12
// are tested before Escape and F11. A key whose button is disabled is left unchanged for other
// handlers.
void TF_PontoControlePesquisaLote::FormKeyDown(int &Key)
{
    // Example: with no lots, B_OkHabilitado is false. Enter then falls through to the Escape test,
    // which it does not match, so Key stays 13 and the picker stays open.
    if ((Key == Tecla::Enter || Key == Tecla::F12) && B_OkHabilitado) {
        Key = 0;
        B_OkClick();
    } else if ((Key == Tecla::Escape || Key == Atalho::F11) && B_SairHabilitado) {
        Key = 0;
        B_SairClick();
    }
}

// OK only records the outcome. The chosen lot is the row Q_PesquisaLote is on at this moment,
// which the caller reads once fechado() turns true.
void TF_PontoControlePesquisaLote::B_OkClick()
{
    resultado = TResultado::Ok;
}

// Cancel only records the outcome; the query's rows and its current row are left as they are.
void TF_PontoControlePesquisaLote::B_SairClick()
{
    resultado = TResultado::Cancelado;
}

void TF_PontoControlePesquisaLote::gridLotesDblClick(int linha)
{
    // Out-of-range rows, such as -1 or quantidade(), are ignored. The current row does not move
    // and the picker stays open.
    if (linha < 0 || linha >= Q_PesquisaLote.quantidade())
        return;
    // The row is made current before OK is pressed, so the outcome refers to the lot that was
    // double-clicked rather than the one selected before.
    Q_PesquisaLote.irPara(linha);
    // With OK disabled, the double click still moves the current row but does not close the
    // picker.
    if (B_OkHabilitado)
        B_OkClick();
}

// Keeps the query's current row in step with the grid's highlight, so OK pressed by key or button
// takes the highlighted lot.
void TF_PontoControlePesquisaLote::gridLotesLinhaAlterada(int linha)
{
    // An out-of-range index leaves the current row unchanged rather than sending the query to eof.
    if (linha >= 0 && linha < Q_PesquisaLote.quantidade())
        Q_PesquisaLote.irPara(linha);
}

} // namespace rastro
