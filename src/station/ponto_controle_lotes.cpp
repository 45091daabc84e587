// Slaughter lots and slaughter sequence numbering: the lot chosen in the
// picker or by the slaughter schedule, the lot's counters and pseudo-tags,
// the next slaughter sequence, what is cleared between animals and the grid
// of the sequences generated on the date.
#include "station/ponto_controle.h"

#include "db/erro.h"
#include "frame/rotinas.h"
#include "station/pesquisa_lote.h"

namespace rastro {

namespace {

// The lots of the date whose block of sequence numbers holds the day's next
// sequence. On a date the lots follow their SEQUENCIA; each owns as many
// consecutive numbers as it has heads, so its block ends at the running sum
// of the heads (MAXIMA_SEQ_LOTE) and starts that many numbers earlier.
const QString SqlLoteAbateAutomaticoEscala = QStringLiteral(
    "SELECT Z.*,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "         WHERE RA.ID_LOTE_ABATE = Z.ID_LOTE_ABATE\n"
    "           AND RA.DATA_ABATE = :DATA_ABATE) QUANTIDADE_CABECAS_ABATIDAS\n"
    "  FROM (SELECT Y.*,\n"
    "               Y.MAXIMA_SEQ_LOTE - Y.QUANTIDADE_CABECAS + 1 MINIMA_SEQ,\n"
    "               CASE WHEN Y.SEQUENCIA_LIDA BETWEEN Y.MAXIMA_SEQ_LOTE - Y.QUANTIDADE_CABECAS + 1\n"
    "                                              AND Y.MAXIMA_SEQ_LOTE\n"
    "                    THEN 1 ELSE 0 END ACHOU\n"
    "          FROM (SELECT X.*,\n"
    "                       NVL(D.SIGLA, X.SIGLA_DESTINO) SIGLA_DESTINO_REBAIXADA,\n"
    "                       SUM(X.QUANTIDADE_CABECAS) OVER (ORDER BY X.SEQUENCIA_LOTE, X.ID_LOTE_ABATE\n"
    "                                                       ROWS UNBOUNDED PRECEDING) MAXIMA_SEQ_LOTE,\n"
    "                       (SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) + 1\n"
    "                          FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "                         WHERE RA.DATA_ABATE = :DATA_ABATE\n"
    "                           AND RA.CODIGO_EMPRESA = DECODE(:EMPRESA_SEQUENCIA, 0, RA.CODIGO_EMPRESA,\n"
    "                                                          :EMPRESA_SEQUENCIA)) SEQUENCIA_LIDA\n"
    "                  FROM (SELECT L.ID_LOTE_ABATE,\n"
    "                               L.SEQUENCIA SEQUENCIA_LOTE,\n"
    "                               L.NUMERO_LOTE,\n"
    "                               SUM(C.QUANTIDADE) QUANTIDADE_CABECAS,\n"
    "                               L.ID_ORDEM_COMPRA_GADO,\n"
    "                               DL.SIGLA SIGLA_DESTINO,\n"
    "                               DL.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA,\n"
    "                               DL.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
    "                               DL.EXIGENCIA_CRONOLOGIA,\n"
    "                               DL.MES_MININO_CRONOLOGIA,\n"
    "                               DL.MES_MAXIMO_CRONOLOGIA,\n"
    "                               DL.MOTIVO_DESCLASS_CRONOLOGIA,\n"
    "                               ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)\n"
    "                                 ID_DESTINO_ABATE_REBAIXADO,\n"
    "                               SUM(CASE WHEN E.SEXO = 'M' THEN C.QUANTIDADE ELSE 0 END) QTDE_MACHO,\n"
    "                               SUM(CASE WHEN E.SEXO = 'F' THEN C.QUANTIDADE ELSE 0 END) QTDE_FEMEA\n"
    "                          FROM ORBIS_PEC.RECEBIMENTO_GADO R\n"
    "                          JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                          JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                          JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE\n"
    "                          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
    "                          JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
    "                          LEFT JOIN ORBIS_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
    "                         WHERE O.CODIGO_EMPRESA = :EMPRESA\n"
    "                           AND L.DATA = :DATA_ABATE\n"
    "                         GROUP BY L.ID_LOTE_ABATE, L.SEQUENCIA, L.NUMERO_LOTE, L.ID_ORDEM_COMPRA_GADO,\n"
    "                                  DL.SIGLA, DL.UTILIZA_CRONOLOGIA, DL.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
    "                                  DL.EXIGENCIA_CRONOLOGIA, DL.MES_MININO_CRONOLOGIA,\n"
    "                                  DL.MES_MAXIMO_CRONOLOGIA, DL.MOTIVO_DESCLASS_CRONOLOGIA) X\n"
    "                  LEFT JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = X.ID_DESTINO_ABATE_REBAIXADO) Y) Z\n"
    " WHERE Z.ACHOU = 1\n"
    " ORDER BY Z.SEQUENCIA_LOTE, Z.ID_LOTE_ABATE");

// One lot, one row per pen item, every row with the same values.
const QString SqlLoteAbate = QStringLiteral(
    "SELECT L.ID_LOTE_ABATE,\n"
    "       L.SEQUENCIA SEQUENCIA_LOTE,\n"
    "       L.NUMERO_LOTE,\n"
    "       L.ID_ORDEM_COMPRA_GADO,\n"
    "       DL.SIGLA SIGLA_DESTINO,\n"
    "       NVL(D_REBAIXA.SIGLA, DL.SIGLA) SIGLA_DESTINO_REBAIXADA,\n"
    "       DL.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA,\n"
    "       DL.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
    "       DL.EXIGENCIA_CRONOLOGIA,\n"
    "       DL.MES_MININO_CRONOLOGIA,\n"
    "       DL.MES_MAXIMO_CRONOLOGIA,\n"
    "       DL.MOTIVO_DESCLASS_CRONOLOGIA,\n"
    "       SUM(C.QUANTIDADE) OVER (PARTITION BY L.SEQUENCIA) QUANTIDADE_CABECAS,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "         WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS,\n"
    "       SUM(CASE WHEN E.SEXO = 'M' THEN C.QUANTIDADE ELSE 0 END) OVER (PARTITION BY L.ID_LOTE_ABATE) QTDE_MACHO,\n"
    "       SUM(CASE WHEN E.SEXO = 'F' THEN C.QUANTIDADE ELSE 0 END) OVER (PARTITION BY L.ID_LOTE_ABATE) QTDE_FEMEA\n"
    "  FROM ORBIS_PEC.LOTE_ABATE_CURRAL C\n"
    "  JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE\n"
    "  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO IT ON IT.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO\n"
    "  JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO\n"
    "  LEFT JOIN ORBIS_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
    "  LEFT JOIN (SELECT :ID_LOTE_ABATE ID_LOTE_ABATE,\n"
    "                    DR.SIGLA,\n"
    "                    DR.UTILIZA_CRONOLOGIA,\n"
    "                    DR.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
    "                    DR.EXIGENCIA_CRONOLOGIA,\n"
    "                    DR.MES_MININO_CRONOLOGIA,\n"
    "                    DR.MES_MAXIMO_CRONOLOGIA,\n"
    "                    DR.MOTIVO_DESCLASS_CRONOLOGIA\n"
    "               FROM ORBIS_PEC.DESTINO_ABATE DR\n"
    "              WHERE DR.ID_DESTINO_ABATE =\n"
    "                    ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, :ID_LOTE_ABATE)) D_REBAIXA\n"
    "    ON D_REBAIXA.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
    " WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE");

const QString SqlSiglaRastreabilidade = QStringLiteral(
    "SELECT V.SIGLA, V.IDENTIFICACAO_SIGLA\n"
    "  FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE V\n"
    "  JOIN ORBIS_PEC.LOTE_ABATE LO ON LO.ID_DESTINO_ABATE = V.ID_DESTINO_PROCEDENCIA\n"
    " WHERE LO.ID_LOTE_ABATE = :ID_LOTE_ABATE");

// The lot's block among the company's lots whose purchase order is
// slaughtered on the date, and the highest sequence the lot already has.
const QString SqlSeqLote = QStringLiteral(
    "SELECT Y.SEQ_LIDA_LOTE,\n"
    "       Y.MAXIMA_SEQ_LOTE - Y.QUANTIDADE + 1 MINIMA_SEQ\n"
    "  FROM (SELECT X.*,\n"
    "               SUM(X.QUANTIDADE) OVER (ORDER BY X.SEQUENCIA, X.ID_LOTE_ABATE\n"
    "                                       ROWS UNBOUNDED PRECEDING) MAXIMA_SEQ_LOTE,\n"
    "               (SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0)\n"
    "                  FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "                 WHERE RA.ID_LOTE_ABATE = X.ID_LOTE_ABATE) SEQ_LIDA_LOTE\n"
    "          FROM (SELECT L.SEQUENCIA,\n"
    "                       L.ID_LOTE_ABATE,\n"
    "                       R.ID_ORDEM_COMPRA_GADO,\n"
    "                       SUM(C.QUANTIDADE) QUANTIDADE\n"
    "                  FROM ORBIS_PEC.RECEBIMENTO_GADO R\n"
    "                  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                  JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE\n"
    "                  JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
    "                 WHERE O.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "                   AND O.DATA_ABATE = :DATA\n"
    "                 GROUP BY L.SEQUENCIA, L.ID_LOTE_ABATE, R.ID_ORDEM_COMPRA_GADO) X) Y\n"
    " WHERE Y.ID_LOTE_ABATE = :ID_LOTE_ABATE");

// The highest sequence of the date, of one company or (0) of all.
const QString SqlSeqGlobal = QStringLiteral(
    "SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) SEQUENCIAL_ABATE\n"
    "  FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    " WHERE RA.DATA_ABATE = :DATA\n"
    "   AND RA.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, RA.CODIGO_EMPRESA, :CODIGO_EMPRESA)");

// The registrations of the date and company, newest first; a lot without a
// destination shows no acronym.
const QString SqlSequenciaGerada = QStringLiteral(
    "SELECT X.SEQUENCIA_ABATE, X.NUMERO_LOTE, X.NUMERO_BRINCO, X.SIGLA, X.ID_REGISTRO_ABATE, X.ID_LOTE_ABATE\n"
    "  FROM (SELECT R.SEQUENCIA_ABATE, LA.SEQUENCIA NUMERO_LOTE, R.NUMERO_BRINCO, D.SIGLA,\n"
    "               R.ID_REGISTRO_ABATE, LA.ID_LOTE_ABATE\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE R\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "          JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, LA.ID_DESTINO_ABATE)\n"
    "         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND R.DATA_ABATE = :DATA_ABATE\n"
    "           AND LA.ID_DESTINO_ABATE IS NOT NULL\n"
    "        UNION ALL\n"
    "        SELECT R.SEQUENCIA_ABATE, LA.SEQUENCIA NUMERO_LOTE, R.NUMERO_BRINCO, NULL SIGLA,\n"
    "               R.ID_REGISTRO_ABATE, LA.ID_LOTE_ABATE\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE R\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND R.DATA_ABATE = :DATA_ABATE\n"
    "           AND LA.ID_DESTINO_ABATE IS NULL) X\n"
    " ORDER BY X.ID_REGISTRO_ABATE DESC");

// The data sets' texts are set on first use: the station's constructor
// belongs to the start-up.
void garantirSql(Consulta &q, const QString &sql)
{
    if (q.sql() != sql)
        q.setSql(sql);
}

// The lot columns every lot read copies (the refresh keeps the lot id).
void copiarLote(const Consulta &q, TRegistroAbate &r, bool comIdLote)
{
    r.idOrdemCompraGado = q.campo(QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    if (comIdLote)
        r.idLoteAbate = q.campo(QStringLiteral("ID_LOTE_ABATE"));
    r.numeroLoteAbate = q.campo(QStringLiteral("NUMERO_LOTE"));
    r.quantidadeCbLote = q.campo(QStringLiteral("QUANTIDADE_CABECAS"));
    r.quantidadeCbAbatidaLote = q.campo(QStringLiteral("QUANTIDADE_CABECAS_ABATIDAS"));
    r.sequenciaLote = q.campo(QStringLiteral("SEQUENCIA_LOTE"));
    r.destino.siglaDestinoAbate = q.campo(QStringLiteral("SIGLA_DESTINO_REBAIXADA"));
    r.destino.siglaDestinoRebaixada = r.destino.siglaDestinoAbate;
    r.destino.exigenciaCronologia = q.campo(QStringLiteral("EXIGENCIA_CRONOLOGIA"));
    r.destino.mesMinimoCronologia = q.campo(QStringLiteral("MES_MININO_CRONOLOGIA"));
    r.destino.mesMaximoCronologia = q.campo(QStringLiteral("MES_MAXIMO_CRONOLOGIA"));
    r.destino.motivoDesclassCronologia = q.campo(QStringLiteral("MOTIVO_DESCLASS_CRONOLOGIA"));
    r.qtdeMachoRecebimento = q.campo(QStringLiteral("QTDE_MACHO"));
    r.qtdeFemeaRecebimento = q.campo(QStringLiteral("QTDE_FEMEA"));
}

void anularLote(TRegistroAbate &r)
{
    for (Valor *v : {&r.idOrdemCompraGado, &r.idLoteAbate, &r.numeroLoteAbate, &r.quantidadeCbLote,
                     &r.quantidadeCbAbatidaLote, &r.sequenciaLote, &r.destino.siglaDestinoAbate,
                     &r.destino.siglaDestinoRebaixada, &r.destino.exigenciaCronologia,
                     &r.destino.mesMinimoCronologia, &r.destino.mesMaximoCronologia,
                     &r.destino.motivoDesclassCronologia, &r.qtdeMachoRecebimento, &r.qtdeFemeaRecebimento})
        *v = Valor();
}

// A configuration flag is set when it holds a non-zero number.
bool valorVerdadeiro(const Valor &v)
{
    double n = 0;
    return !v.isNull() && v.paraNumero(&n) && n != 0;
}

Valor numeroInteiro(double n)
{
    return Valor(qint64(n));
}

} // namespace

// ---- Lot choice -------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::Q_LoteAbateAfterOpen()
{
    CarregarGeneros();
}

void TF_PontoControleRastreabilidade1::PesquisarLote()
{
    // The previous animal and RFID tag go.
    LimparAnimal();
    LimparRFID();

    // The operator picks a lot of the date.
    TF_PontoControlePesquisaLote picker(m_conexao);
    picker.AbrirPesquisa(Parametros.defaultCompany.comoTexto(), DataAbate());
    const bool ok = m_dialogos.ExibirPesquisaLote(picker);

    // OK with no row under the cursor chooses nothing, as a cancel.
    if (ok && !picker.Q_PesquisaLote.eof()) {
        copiarLote(picker.Q_PesquisaLote, RegistroAbate, true);
        if (RegistroAbate.idLoteAbate.isNull())
            RegistroAbate.idLoteAbate = Valor(0);
        CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate.comoNumero());
    }

    // The ear tag is asked for next where tags are read.
    operacaoTela.selecionouLoteAbate = !RegistroAbate.idLoteAbate.isNull();
    if (valorIgual(Parametros.tipo_leitor, "L")) {
        operacaoTela.atalhoAcionado = Atalho::F2;
        ExecutarAtalho();
    }
    picker.Q_PesquisaLote.fechar();
    CarregarTotaisGta();
    CarregarRegrasDestino();
    CarregarGeneros();
    AtualizarSequenciasGeradas();
}

void TF_PontoControleRastreabilidade1::SelecionarLoteAutomatico()
{
    // The previous animal and RFID tag go.
    LimparAnimal();
    LimparRFID();

    // The lots of the date in slaughter order.
    const bool porEmpresa = valorIgual(Parametros.tipo_sequencia_abate, "E");
    Consulta &q = Q_LoteAbateAutomaticoEscala;
    q.fechar();
    garantirSql(q, SqlLoteAbateAutomaticoEscala);
    q.setTexto(QStringLiteral("EMPRESA"), Valor(Parametros.defaultCompany.comoTexto()));
    q.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
    q.setFloat(QStringLiteral("EMPRESA_SEQUENCIA"), porEmpresa ? Valor(Parametros.defaultCompany.comoNumero()) : Valor(0.0));
    q.abrir();

    // The first lot whose block holds the next sequence.
    if (!q.vazia()) {
        q.primeiro();
        copiarLote(q, RegistroAbate, true);
        CarregarSiglasRastreabilidade(RegistroAbate.idLoteAbate.comoNumero());
    } else {
        anularLote(RegistroAbate);
    }

    // With a lot, its guides, species and destination rules.
    operacaoTela.selecionouLoteAbate = !RegistroAbate.idLoteAbate.isNull();
    if (operacaoTela.selecionouLoteAbate) {
        CarregarTotaisGta();
        CarregarGeneros();
        CarregarRegrasDestino();
    }
}

void TF_PontoControleRastreabilidade1::AtualizarLote()
{
    // The chosen lot read again.
    if (operacaoTela.selecionouLoteAbate) {
        Consulta &q = Q_LoteAbate;
        q.fechar();
        garantirSql(q, SqlLoteAbate);
        q.setFloat(QStringLiteral("ID_LOTE_ABATE"), RegistroAbate.idLoteAbate);
        q.abrir();
        Q_LoteAbateAfterOpen();
        q.primeiro();
        copiarLote(q, RegistroAbate, false);
        MostrarRotulosLote();
        tela.lblDescricaoDestino.caption = q.campo(QStringLiteral("SIGLA_DESTINO_REBAIXADA")).comoTexto();
    }
    // Its guides and destination rules.
    CarregarTotaisGta();
    CarregarRegrasDestino();
}

void TF_PontoControleRastreabilidade1::CarregarSiglasRastreabilidade(double idLoteAbate)
{
    Consulta &q = Q_SiglaRastreabilidade;
    q.fechar();
    garantirSql(q, SqlSiglaRastreabilidade);
    q.setFloat(QStringLiteral("ID_LOTE_ABATE"), Valor(idLoteAbate));
    q.abrir();
    TSiglaRastreabilidade &s = SiglaRastreabilidade;
    if (q.vazia()) {
        s.NR = QStringLiteral("NR");
        s.SB = QStringLiteral("SB");
        s.SB_EX = QStringLiteral("SB-EX");
        return;
    }
    // An acronym no row names keeps what the previous lot gave it.
    for (q.primeiro(); !q.eof(); q.proximo()) {
        const QString sigla = q.campo(QStringLiteral("SIGLA")).comoTexto();
        const QString identificacao = q.campo(QStringLiteral("IDENTIFICACAO_SIGLA")).comoTexto();
        if (sigla == QLatin1String("NR"))
            s.NR = identificacao;
        else if (sigla == QLatin1String("SB"))
            s.SB = identificacao;
        else if (sigla == QLatin1String("SB-EX"))
            s.SB_EX = identificacao;
    }
}

// ---- Sequence ---------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::CalcularSequenciaAbate()
{
    const bool porEmpresa = valorIgual(Parametros.tipo_sequencia_abate, "E");
    double sequencia = 0;
    if (valorVerdadeiro(Parametros.buscaSequenciaRastreabilidade) && porEmpresa) {
        // Within the lot's block.
        Consulta &q = Q_SeqLote;
        q.fechar();
        garantirSql(q, SqlSeqLote);
        q.setData(QStringLiteral("DATA"), Valor(DataAbate()));
        q.setFloat(QStringLiteral("CODIGO_EMPRESA"), Valor(Parametros.defaultCompany.comoNumero()));
        q.setFloat(QStringLiteral("ID_LOTE_ABATE"), RegistroAbate.idLoteAbate);
        q.abrir();
        q.primeiro();
        const double lida = q.campo(QStringLiteral("SEQ_LIDA_LOTE")).comoNumero();
        sequencia = lida != 0 ? lida + 1 : q.campo(QStringLiteral("MINIMA_SEQ")).comoNumero();
    } else {
        // The day's numbering, of the company or of every company.
        Consulta &q = Q_SeqGlobal;
        q.fechar();
        garantirSql(q, SqlSeqGlobal);
        q.setData(QStringLiteral("DATA"), Valor(DataAbate()));
        q.setFloat(QStringLiteral("CODIGO_EMPRESA"),
                   porEmpresa ? Valor(Parametros.defaultCompany.comoNumero()) : Valor(0.0));
        q.abrir();
        sequencia = q.vazia() ? 1 : q.campo(QStringLiteral("SEQUENCIAL_ABATE")).comoNumero() + 1;
    }
    RegistroAbate.sequenciaAbate = numeroInteiro(sequencia);

    // Companies of that country identify the carcass by its sequence.
    if (valorIgual(BuscarConfiguracao(m_conexao, QStringLiteral("CODIGO_PAIS_EMPRESA")), "5860"))
        RegistroAbate.numeroBrinco = Valor(RegistroAbate.sequenciaAbate.comoTexto());

    // The sequence shown.
    tela.lblDescricaoSeqAbate.caption = RegistroAbate.sequenciaAbate.comoTexto();
}

// ---- Between animals --------------------------------------------------------------------

bool TF_PontoControleRastreabilidade1::BrincoAnteriorPseudo() const
{
    return !vDIAOld.isEmpty() && SiglaRastreabilidade.ehPseudoBrinco(vDIAOld);
}

void TF_PontoControleRastreabilidade1::LimparAnimal()
{
    TRegistroAbate &r = RegistroAbate;
    // The registration's values cleared.
    r.idRegistroAbate = Valor();
    r.resultadoClassificacao = Valor();
    r.idLinhaAbate = Valor();

    // Consecutive animals without ear tag keep the pseudo-tag and the
    // attributes, unless the station clears them after every animal.
    if (!BrincoAnteriorPseudo() || valorIgual(Parametros.limpa_brinco_primeiro_ponto, 1)) {
        r.numeroBrinco = Valor();
        r.sexo.value = Valor();
        r.idade = TIdade();
        r.raca = TRaca();
        r.DIA.sexo.value = Valor();
        r.DIA.idade.idFaixa = Valor();
        r.DIA.idade.codigoFaixa = Valor();
        r.DIA.idade.meses = Valor();
        r.DIA.Raca = TRaca();
        // What the screen stops showing the record stops holding: the badge,
        // the typification and the quality belong to one animal.
        r.numeroCracha = Valor();
        r.Tipificacao = TTipificacao();
        r.Qualidade = TQualidade();
        tela.dblkRaca.limpar();
        tela.DBLkGenero.limpar();
        tela.dblkCarimbo.limpar();
        tela.DBLkTipificacao.limpar();
        tela.DBLkQualidade.limpar();
        // The species and the stamp carry over to the next animal (the stamp
        // until another lot is chosen): the lookups keep showing them.
        tela.DBLkGenero.chave = r.especie.idEspecieGado;
        tela.dblkCarimbo.chave = r.id_recebimento_gado;
        tela.edtCracha.setTexto(QStringLiteral("?"));
        tela.edtSexo.setTexto(QString());
        tela.edtIdade.setTexto(QString());
        tela.lblDescricaoIdadeMeses.caption.clear();
    }

    // The box also stops showing the manual motive of the previous animal.
    tela.dblkDesclassificacao.limpar();
    tela.dblkDesclassificacao.texto.clear();
    DesmarcarDesclassificacoes();
    r.DIA.idDIA = Valor();
    TAnomalia &a = r.anomalias;
    a.desclassificadoPreAbate = false;
    for (TAnomaliaItem &item : a.preAbate)
        item.desclassificado = false;
    for (TAnomaliaItem *item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->desclassificado = false;
    a.desclassificadoCanaleta = false;
    operacaoTela.leuBrinco = false;
}

void TF_PontoControleRastreabilidade1::LimparRFID()
{
    RegistroAbate.tagRFID = Valor();
    tela.edtIdentificadorRFID.setTexto(QStringLiteral("?"));
    operacaoTela.erroLeituraRFID = false;
}

void TF_PontoControleRastreabilidade1::DesmarcarDesclassificacoes()
{
    tela.dblkDesclassificacao.desmarcarTodos();
}

// ---- Labels and the generated-sequences grid -------------------------------------------

void TF_PontoControleRastreabilidade1::MostrarRotulosLote()
{
    const TRegistroAbate &r = RegistroAbate;
    // The lot number, as the lot picker, the label and the tag lists name
    // the lot; its place in the slaughter schedule (the picker's "Seq") in
    // the title, so the operator matches the lot at a glance.
    tela.lblDescricaoLote.caption = (r.numeroLoteAbate.isNull() ? r.sequenciaLote : r.numeroLoteAbate).comoTexto();
    tela.lblTopoLote.caption = r.sequenciaLote.isNull() || r.numeroLoteAbate.isNull()
                                   ? QStringLiteral("Lote")
                                   : QStringLiteral("Lote (Seq. %1)").arg(r.sequenciaLote.comoTexto());
    tela.lblDescricaoQtd.caption = r.quantidadeCbAbatidaLote.comoTexto() + QStringLiteral(" - ")
                                   + r.quantidadeCbLote.comoTexto();
    tela.lblDescricaoDestino.caption = r.destino.siglaDestinoRebaixada.comoTexto();
}

void TF_PontoControleRastreabilidade1::AtualizarSequenciasGeradas()
{
    if (!tela.pnlSequenciaGerada.visivel)
        return;
    Consulta &q = Q_SequenciaGerada;
    q.fechar();
    garantirSql(q, SqlSequenciaGerada);
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), Valor(Parametros.defaultCompany.comoNumero()));
    q.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
    q.abrir();
    tela.grdSequenciaGerada.dados.fechar();
    tela.grdSequenciaGerada.dados.carregar(q);
}

} // namespace rastro
