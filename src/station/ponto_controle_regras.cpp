// Animal attributes and disqualification rules: the destination's motives,
// the GTA and reception counts, sex, age band (with the tolerance and the
// chronology limit) and breed judged against the document or flipped by the
// operator, the species list by age band, the slaughter line and the stamps.
#include "station/ponto_controle.h"

#include "db/erro.h"
#include "frame/rotinas.h"

#include <optional>

namespace rastro {

namespace {

const QString SqlIdade = QStringLiteral(
    "SELECT I.* FROM ORBIS_PEC.IDADE I WHERE ((:MES = 1) and (:IDADE_MESES BETWEEN I.MESES_INICIO AND "
    "I.MESES_FIM)) or ((:MES = 0) and (I.CODIGO_IDADE = :CODIGO_IDADE))");

// Whether a motive disqualifies an animal for a destination.
const QString SqlMotivoDesclassifica = QStringLiteral(
    "SELECT DM.DESCLASSIFICA\n"
    "  FROM ORBIS_PEC.DESTINO_ABATE_MOTIVO DM, ORBIS_PEC.DESTINO_ABATE D, ORBIS_PEC.MOTIVO_DESCLASSIFICACAO M\n"
    " WHERE DM.MOTIVO_DESCLASSIFICACAO = :SIGLA_MOTIVO\n"
    "   AND D.SIGLA = :SIGLA_DESTINO\n"
    "   AND M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO\n"
    "   AND NVL(M.ATIVO, 1) = 1\n"
    "   AND D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE");

// The heads declared per age band and sex on the lot's transit guides (each
// guide once, however many of its reception's items are penned in the lot),
// and the documents on them.
const QString SqlGta = QStringLiteral(
    "SELECT SUM(G.FAIXA1_M) FAIXA1_M, SUM(G.FAIXA1_F) FAIXA1_F,\n"
    "       SUM(G.FAIXA2_M) FAIXA2_M, SUM(G.FAIXA2_F) FAIXA2_F,\n"
    "       SUM(G.FAIXA3_M) FAIXA3_M, SUM(G.FAIXA3_F) FAIXA3_F,\n"
    "       SUM(G.FAIXA4_M) FAIXA4_M, SUM(G.FAIXA4_F) FAIXA4_F,\n"
    "       SUM(G.FAIXA5_M) FAIXA5_M, SUM(G.FAIXA5_F) FAIXA5_F,\n"
    "       SUM(NVL(G.FAIXA1_M, 0) + NVL(G.FAIXA2_M, 0) + NVL(G.FAIXA3_M, 0) + NVL(G.FAIXA4_M, 0)\n"
    "           + NVL(G.FAIXA5_M, 0)) QTD_MACHO,\n"
    "       SUM(NVL(G.FAIXA1_F, 0) + NVL(G.FAIXA2_F, 0) + NVL(G.FAIXA3_F, 0) + NVL(G.FAIXA4_F, 0)\n"
    "           + NVL(G.FAIXA5_F, 0)) QTD_FEMEA,\n"
    "       SUM(G.QUANTIDADE_DIA) QUANTIDADE_DIA\n"
    "  FROM (SELECT DISTINCT GT.ID_GTA,\n"
    "               GT.FAIXA1_M, GT.FAIXA1_F, GT.FAIXA2_M, GT.FAIXA2_F, GT.FAIXA3_M, GT.FAIXA3_F,\n"
    "               GT.FAIXA4_M, GT.FAIXA4_F, GT.FAIXA5_M, GT.FAIXA5_F,\n"
    "               NVL((SELECT COUNT(DISTINCT D.ID_DIA)\n"
    "                      FROM ORBIS_PEC.DIA D\n"
    "                     WHERE D.ID_GTA = GT.ID_GTA), 0) QUANTIDADE_DIA\n"
    "          FROM ORBIS_PEC.GTA GT\n"
    "          JOIN ORBIS_PEC.RECEBIMENTO_GADO RG ON GT.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = LC.ID_LOTE_ABATE\n"
    "         WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE) G");

const QString SqlFaixaAnimaisAbatidos = QStringLiteral(
    "SELECT SUM(decode(R.SEXO,'M',1,0)) QTD_MACHO, SUM(decode(R.SEXO,'F',1,0)) QTD_FEMEA "
    "FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = :ID_LOTE_ABATE");

// The genders a species (0: any) may have in an age band (0: any): those
// the band is listed for, and those restricted to no band at all.
const QString SqlValidaIdadeGenero = QStringLiteral(
    "SELECT DISTINCT ID_GENERO\n"
    "  FROM (SELECT G.ID_GENERO\n"
    "          FROM ORBIS_PEC.GENERO G, ORBIS_PEC.GENERO_IDADE GI, ORBIS_PEC.IDADE I, ORBIS_PEC.ESPECIE_GADO E\n"
    "         WHERE E.ID_GENERO = G.ID_GENERO\n"
    "           AND E.ID_ESPECIE_GADO = DECODE(:ID_ESPECIE_GADO, 0, E.ID_ESPECIE_GADO, :ID_ESPECIE_GADO)\n"
    "           AND GI.ID_GENERO = G.ID_GENERO\n"
    "           AND GI.ID_IDADE = I.ID_IDADE\n"
    "           AND GI.ID_IDADE = DECODE(:ID_IDADE, 0, GI.ID_IDADE, :ID_IDADE)\n"
    "        UNION\n"
    "        SELECT G.ID_GENERO\n"
    "          FROM ORBIS_PEC.GENERO G, ORBIS_PEC.ESPECIE_GADO E\n"
    "         WHERE E.ID_GENERO = G.ID_GENERO\n"
    "           AND E.ID_ESPECIE_GADO = DECODE(:ID_ESPECIE_GADO, 0, E.ID_ESPECIE_GADO, :ID_ESPECIE_GADO)\n"
    "           AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.GENERO_IDADE GX WHERE GX.ID_GENERO = G.ID_GENERO)) X\n"
    " ORDER BY ID_GENERO");

// The active species of the genders in key 10 of ORBIS.CLAUSULA_IN, of the
// sex asked ("X": any); when the company slaughters only the species it
// negotiated, those of the lot's purchase order.
const QString SqlGenero = QStringLiteral(
    "SELECT X.ID_ESPECIE_GADO, X.DESCRICAO\n"
    "  FROM (SELECT E.ID_ESPECIE_GADO, E.DESCRICAO\n"
    "          FROM ORBIS_PEC.ESPECIE_GADO E\n"
    "          JOIN ORBIS_PEC.GENERO G ON G.ID_GENERO = E.ID_GENERO\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "          JOIN ORBIS_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    "         WHERE E.ATIVO = 1\n"
    "           AND G.ID_GENERO IN (SELECT C.NUMERO FROM ORBIS.CLAUSULA_IN C WHERE C.CHAVE = 10)\n"
    "           AND E.SEXO = DECODE(:SEXO, 'X', E.SEXO, :SEXO)\n"
    "           AND P.ABATE_GENERO_NAO_NEGOCIADO = 1\n"
    "        UNION\n"
    "        SELECT E.ID_ESPECIE_GADO, E.DESCRICAO\n"
    "          FROM ORBIS_PEC.ESPECIE_GADO E\n"
    "          JOIN ORBIS_PEC.GENERO G ON G.ID_GENERO = E.ID_GENERO\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "          JOIN ORBIS_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    "          JOIN ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
    "            ON I.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO AND I.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO\n"
    "         WHERE E.ATIVO = 1\n"
    "           AND G.ID_GENERO IN (SELECT C.NUMERO FROM ORBIS.CLAUSULA_IN C WHERE C.CHAVE = 10)\n"
    "           AND E.SEXO = DECODE(:SEXO, 'X', E.SEXO, :SEXO)\n"
    "           AND P.ABATE_GENERO_NAO_NEGOCIADO = 0) X\n"
    " ORDER BY X.DESCRICAO");

// The breed's slaughter line, or the default line when the breed has none.
const QString SqlLinhaAbate = QStringLiteral(
    "SELECT R.ID_LINHA_ABATE\n"
    "  FROM ORBIS_PEC.RACA R\n"
    "  JOIN ORBIS_PEC.LINHA_ABATE L ON L.ID_LINHA_ABATE = R.ID_LINHA_ABATE\n"
    " WHERE R.ID_RACA = :ID_RACA\n"
    "UNION ALL\n"
    "SELECT L.ID_LINHA_ABATE\n"
    "  FROM ORBIS_PEC.LINHA_ABATE L\n"
    " WHERE L.PADRAO = 1\n"
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM ORBIS_PEC.RACA R\n"
    "                     JOIN ORBIS_PEC.LINHA_ABATE LR ON LR.ID_LINHA_ABATE = R.ID_LINHA_ABATE\n"
    "                    WHERE R.ID_RACA = :ID_RACA)");

// One row per reception stamp of the vehicles that brought the lot's cattle.
const QString SqlCarimbo = QStringLiteral(
    "SELECT E.CARIMBO_RECEPCAO, LC.ID_LOTE_ABATE, MIN(R.ID_RECEBIMENTO_GADO) ID_RECEBIMENTO_GADO\n"
    "  FROM ORBIS_FRO.EQUIPAMENTO E, ORBIS_PEC.RECEBIMENTO_GADO R, ORBIS_PEC.ITEM_RECEBIMENTO_GADO IR,\n"
    "       ORBIS_PEC.LOTE_ABATE_CURRAL LC\n"
    " WHERE E.CODIGO_EQUIPAMENTO = R.EQUIPAMENTO_CODIGO\n"
    "   AND R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO\n"
    "   AND IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
    "   AND LC.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    " GROUP BY E.CARIMBO_RECEPCAO, LC.ID_LOTE_ABATE\n"
    " ORDER BY E.CARIMBO_RECEPCAO");

const QString SqlIdadeCadastrada =
    QStringLiteral("Select 1 from orbis_pec.idade i where i.codigo_idade = :id_dade");
const QString SqlExisteClassificacaoPesagem = QStringLiteral(
    "select 1 from orbis_pec.classificacao_pesagem c\n"
    " where c.codigo_empresa = :codigo_empresa and c.id_especie_gado = :id_especie_gado");
const QString SqlSexoConfereGenero =
    QStringLiteral("select sexo sexo_genero from orbis_pec.especie_gado e where e.id_especie_gado = :id_especie_gado");

// The data sets' texts are set on first use: the station's constructor
// belongs to the start-up.
void garantirSql(Consulta &q, const QString &sql)
{
    if (q.sql() != sql)
        q.setSql(sql);
}

// The automatic judgement: sex, age and breed against the document.
bool modoAutomatico(const TParametros &p)
{
    return valorIgual(p.modoDesclassificacaoRastreab, 2);
}

// A flag parameter is on when it holds a number other than 0.
bool parametroLigado(const Valor &v)
{
    double n = 0;
    return !v.isNull() && v.paraNumero(&n) && n != 0;
}

// A number of a value; nullopt for Null or a text that is not a number.
std::optional<double> numeroDe(const Valor &v)
{
    double n = 0;
    if (v.isNull() || !v.paraNumero(&n))
        return std::nullopt;
    return n;
}

// A Null sum reads as 0.
Valor somaOuZero(const Valor &v)
{
    return v.isNull() ? Valor(0) : v;
}

} // namespace

// ---- Per lot ----------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::CarregarTotaisGta()
{
    Consulta &q = Q_Gta;
    q.fechar();
    garantirSql(q, SqlGta);
    q.setFloat(QStringLiteral("ID_LOTE_ABATE"), RegistroAbate.idLoteAbate);
    q.abrir();
    q.primeiro();
    TGta &g = RegistroAbate.Gta;
    g.qtdMacho = int(q.campo(QStringLiteral("QTD_MACHO")).comoInteiro());
    g.qtdFemea = int(q.campo(QStringLiteral("QTD_FEMEA")).comoInteiro());
    const struct {
        const char *coluna;
        Valor *membro;
    } faixas[] = {{"FAIXA1_M", &g.faixa1_m}, {"FAIXA1_F", &g.faixa1_f}, {"FAIXA2_M", &g.faixa2_m},
                  {"FAIXA2_F", &g.faixa2_f}, {"FAIXA3_M", &g.faixa3_m}, {"FAIXA3_F", &g.faixa3_f},
                  {"FAIXA4_M", &g.faixa4_m}, {"FAIXA4_F", &g.faixa4_f}, {"FAIXA5_M", &g.faixa5_m},
                  {"FAIXA5_F", &g.faixa5_f}};
    for (const auto &f : faixas)
        *f.membro = somaOuZero(q.campo(QString::fromLatin1(f.coluna)));
    g.qtdDIAGTA = q.campo(QStringLiteral("QUANTIDADE_DIA")).comoNumero();
}

void TF_PontoControleRastreabilidade1::CarregarRegrasDestino()
{
    TRegistroAbate &r = RegistroAbate;
    TAnomalia &a = r.anomalias;
    // Nothing disqualifies until the destination says so.
    a.validarPreAbate = true;
    for (TAnomaliaItem *item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->validar = false;

    // Only with a lot whose destination is known.
    if (r.idLoteAbate.isNull() || valorVazio(r.destino.siglaDestinoAbate))
        return;
    Consulta &q = Q_MotivoDesclassifica;
    const auto desclassifica = [&](TAnomaliaItem &item, const Valor &motivo) {
        q.fechar();
        garantirSql(q, SqlMotivoDesclassifica);
        q.setTexto(QStringLiteral("SIGLA_DESTINO"), r.destino.siglaDestinoAbate);
        q.setTexto(QStringLiteral("SIGLA_MOTIVO"), motivo);
        q.abrir();
        if (!q.vazia()) {
            q.primeiro();
            item.validar = valorIgual(q.campo(QStringLiteral("DESCLASSIFICA")), 1);
        }
    };
    for (TAnomaliaItem *item : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca})
        desclassifica(*item, Valor(item->siglaMotivo));
    if (!r.destino.motivoDesclassCronologia.isNull())
        desclassifica(a.cronologia, Valor(r.destino.motivoDesclassCronologia.comoTexto()));
    a.formaClassificacao = a.DIA.validar ? QStringLiteral("DIA") : QStringLiteral("GTA");
}

Valor TF_PontoControleRastreabilidade1::DesclassificaMotivoDestino(const QString &siglaMotivo)
{
    Consulta &q = Q_MotivoDesclassifica;
    q.fechar();
    garantirSql(q, SqlMotivoDesclassifica);
    q.setTexto(QStringLiteral("SIGLA_DESTINO"), RegistroAbate.destino.siglaDestinoAbate);
    q.setTexto(QStringLiteral("SIGLA_MOTIVO"), Valor(siglaMotivo));
    q.abrir();
    if (q.vazia())
        return Valor();
    q.primeiro();
    const Valor v = q.campo(QStringLiteral("DESCLASSIFICA"));
    return v.isNull() ? Valor(0) : v;
}

// ---- Sex ----------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ValidarSexo()
{
    TRegistroAbate &r = RegistroAbate;
    TAnomalia &a = r.anomalias;
    // An empty field is a sex not informed.
    const QString sexo = tela.edtSexo.texto().trimmed();
    r.sexo.value = sexo.isEmpty() ? Valor() : Valor(sexo);

    // The sex judged against the guides, the document or the operator.
    if (a.formaClassificacao != QLatin1String("DIA"))
        a.sexo.desclassificado = SexoForaDaGta(QStringLiteral("SEXO"));
    else if (modoAutomatico(Parametros))
        a.sexo.desclassificado = valorDifere(r.sexo.value, r.DIA.sexo.value) && !r.DIA.sexo.value.isNull();
    else
        a.sexo.desclassificado = !a.sexo.desclassificado;

    // Without a document, the reception's head count of the sex.
    if (r.DIA.idDIA.isNull()) {
        Consulta &q = Q_FaixaAnimaisAbatidos;
        q.fechar();
        garantirSql(q, SqlFaixaAnimaisAbatidos);
        q.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
        q.abrir();
        q.primeiro();
        if (sexo == QLatin1String("M"))
            a.sexoRecebimento.desclassificado =
                r.qtdeMachoRecebimento.comoNumero() < q.campo(QStringLiteral("QTD_MACHO")).comoNumero() + 1;
        else if (sexo == QLatin1String("F"))
            a.sexoRecebimento.desclassificado =
                r.qtdeFemeaRecebimento.comoNumero() < q.campo(QStringLiteral("QTD_FEMEA")).comoNumero() + 1;
    }

    // The window shows the result.
    PintarAnomalias();
}

bool TF_PontoControleRastreabilidade1::SexoForaDaGta(const QString &texto)
{
    if (texto != QLatin1String("SEXO"))
        return false;
    Consulta &q = Q_FaixaAnimaisAbatidos;
    q.fechar();
    garantirSql(q, SqlFaixaAnimaisAbatidos);
    q.setFloat(QStringLiteral("ID_LOTE_ABATE"), RegistroAbate.idLoteAbate);
    q.abrir();
    q.primeiro();
    const TGta &g = RegistroAbate.Gta;
    // The GTAs declare fewer animals of the sex than the lot's registrations
    // of that sex plus this one.
    if (valorIgual(RegistroAbate.sexo.value, "M"))
        return g.qtdMacho < q.campo(QStringLiteral("QTD_MACHO")).comoNumero() + 1;
    if (valorIgual(RegistroAbate.sexo.value, "F"))
        return g.qtdFemea < q.campo(QStringLiteral("QTD_FEMEA")).comoNumero() + 1;
    return false;
}

// ---- Age band -----------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::AbrirFaixaIdade(int mes, const Valor &idadeMeses, const Valor &codigoIdade)
{
    Consulta &q = Q_Idade;
    q.fechar();
    garantirSql(q, SqlIdade);
    q.setInteiro(QStringLiteral("MES"), Valor(mes));
    // A value that is not a number finds no band.
    const std::optional<double> meses = numeroDe(idadeMeses);
    const std::optional<double> codigo = numeroDe(codigoIdade);
    q.setInteiro(QStringLiteral("IDADE_MESES"), meses ? Valor(*meses) : Valor());
    q.setInteiro(QStringLiteral("CODIGO_IDADE"), codigo ? Valor(*codigo) : Valor());
    q.abrir();
    q.primeiro();
}

void TF_PontoControleRastreabilidade1::ResolverFaixaIdade()
{
    // Only once an ear tag is read.
    if (!operacaoTela.leuBrinco)
        return;
    TIdade &idade = RegistroAbate.idade;
    // The code typed.
    const QString codigo = tela.edtIdade.texto().trimmed();
    idade.codigoFaixa = codigo.isEmpty() ? Valor() : Valor(codigo);
    // Its age band.
    AbrirFaixaIdade(0, Valor(), idade.codigoFaixa);
    const bool achou = !Q_Idade.vazia();
    idade.idFaixa = Q_Idade.campo(QStringLiteral("ID_IDADE"));
    idade.faixaInicial = Q_Idade.campo(QStringLiteral("MESES_INICIO"));
    idade.faixaFinal = Q_Idade.campo(QStringLiteral("MESES_FIM"));
    // The species list follows the band.
    LimparClausulaIn(m_conexao, 10);
    if (achou)
        CarregarGenerosPorIdade(0, idade.idFaixa.comoNumero());
    CarregarGeneros();
}

void TF_PontoControleRastreabilidade1::ValidarIdade()
{
    // Only once an ear tag is read.
    if (!operacaoTela.leuBrinco)
        return;
    TRegistroAbate &r = RegistroAbate;
    TAnomalia &a = r.anomalias;
    // The age band.
    ResolverFaixaIdade();

    // A comparison with an unknown value (a band that could not be
    // resolved, a document without age) never holds.
    if (!modoAutomatico(Parametros)) {
        a.idade.desclassificado = !a.idade.desclassificado;
    } else if (parametroLigado(Parametros.utiliza_tolerancia_descl_idade)) {
        const double tolerancia = Parametros.tolerancia_mes.comoNumero();
        const std::optional<double> inicio = numeroDe(r.idade.faixaInicial);
        const std::optional<double> fim = numeroDe(r.idade.faixaFinal);
        const std::optional<double> meses = numeroDe(r.idade.meses);
        const bool dentro = inicio && fim && meses && *meses >= *inicio - tolerancia && *meses <= *fim + tolerancia;
        a.idade.desclassificado = dentro ? false : !r.DIA.idade.idFaixa.isNull();
    } else {
        a.idade.desclassificado = valorDifere(r.idade.idFaixa, r.DIA.idade.idFaixa) && !r.DIA.idade.idFaixa.isNull();
    }

    // The destination's chronology limit, applied at this point.
    const TDestino &d = r.destino;
    if (valorIgual(Parametros.ponto_desclass_cronologia, "CAL") && valorIgual(d.exigenciaCronologia, 1)
        && !d.motivoDesclassCronologia.isNull()) {
        const std::optional<double> inicio = numeroDe(r.idade.faixaInicial);
        const std::optional<double> maximo = numeroDe(d.mesMaximoCronologia);
        // An unknown age band is not judged (no chronology motive).
        if (!inicio || (maximo && *inicio < *maximo)) {
            a.cronologia.desclassificado = false;
            a.cronologia.siglaMotivo.clear();
        } else {
            a.cronologia.siglaMotivo = d.motivoDesclassCronologia.comoTexto();
            a.cronologia.desclassificado = true;
        }
    }

    // The window shows the result.
    PintarAnomalias();
}

// ---- Breed and slaughter line ---------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ValidarRaca()
{
    TRegistroAbate &r = RegistroAbate;
    // The breed chosen.
    CapturarRaca();
    // Judged against the document, or flipped by the operator.
    if (modoAutomatico(Parametros))
        r.anomalias.raca.desclassificado =
            valorDifere(r.raca.idRaca, r.DIA.Raca.idRaca) && !r.DIA.Raca.idRaca.isNull();
    else
        r.anomalias.raca.desclassificado = !r.anomalias.raca.desclassificado;
    // The window shows the result and the slaughter line.
    PintarAnomalias();
    DefinirLinhaAbate();
}

void TF_PontoControleRastreabilidade1::DefinirLinhaAbate()
{
    Consulta &q = Q_LinhaAbate;
    q.fechar();
    garantirSql(q, SqlLinhaAbate);
    const std::optional<double> raca = numeroDe(RegistroAbate.raca.idRaca);
    q.setFloat(QStringLiteral("ID_RACA"), Valor(raca ? *raca : 0.0));
    q.abrir();
    if (!q.vazia()) {
        q.primeiro();
        RegistroAbate.idLinhaAbate = q.campo(QStringLiteral("ID_LINHA_ABATE"));
    }
}

// ---- Species --------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::CarregarGenerosPorIdade(double idEspecieGado, double idIdade)
{
    Consulta &q = Q_ValidaIdadeGenero;
    q.fechar();
    garantirSql(q, SqlValidaIdadeGenero);
    q.setFloat(QStringLiteral("ID_ESPECIE_GADO"), Valor(idEspecieGado));
    q.setFloat(QStringLiteral("ID_IDADE"), Valor(idIdade));
    q.abrir();
    for (q.primeiro(); !q.eof(); q.proximo())
        InserirClausulaIn(m_conexao, 10, QVariant(q.campo(QStringLiteral("ID_GENERO")).comoNumero()));
}

void TF_PontoControleRastreabilidade1::CarregarGeneros()
{
    // The F9 step reopens the species list too.
    garantirSql(Q_Genero, SqlGenero);
    if (!valorIgual(Parametros.informa_genero_primeiro_ponto, 1))
        return;
    tela.pnlGeneroContainer.visivel = true;
    CDS_Genero.fechar();
    Q_Genero.fechar();
    const QString sexo = tela.edtSexo.texto().trimmed();
    Q_Genero.setTexto(QStringLiteral("SEXO"), Valor(sexo.isEmpty() ? QStringLiteral("X") : sexo));
    Q_Genero.setFloat(QStringLiteral("ID_LOTE_ABATE"), RegistroAbate.idLoteAbate);
    Q_Genero.abrir();
    CDS_Genero.carregar(Q_Genero);
    // A species the list no longer offers is dropped.
    Valor &especie = RegistroAbate.especie.idEspecieGado;
    if (especie.comoInteiro() > 0 && CDS_Genero.procurar(QStringLiteral("ID_ESPECIE_GADO"), especie) < 0)
        especie = Valor();
}

void TF_PontoControleRastreabilidade1::AtualizarGenero()
{
    TEspecieGado &e = RegistroAbate.especie;
    if (valorIgual(Parametros.informa_genero_primeiro_ponto, 1)) {
        e.idEspecieGado = tela.DBLkGenero.chave;
        const QString texto = tela.DBLkGenero.texto();
        e.descricao = texto.isEmpty() ? Valor() : Valor(texto);
    } else {
        e.idEspecieGado = Valor();
        e.descricao = Valor();
    }
}

void TF_PontoControleRastreabilidade1::DBLkGeneroExit()
{
    tela.KeyPreview = true;
    // The species under the list's cursor: the one chosen in the lookup.
    if (!tela.DBLkGenero.chave.isNull())
        CDS_Genero.localizar(QStringLiteral("ID_ESPECIE_GADO"), tela.DBLkGenero.chave);
    if (!CDS_Genero.ativa() || CDS_Genero.eof() || !CDS_Genero.possuiCampo(QStringLiteral("ID_ESPECIE_GADO")))
        return; // no species to check the band against
    const Valor especie = CDS_Genero.campo(QStringLiteral("ID_ESPECIE_GADO"));
    if (especie.isNull())
        return;

    Consulta &q = Q_ValidaIdadeGenero;
    q.fechar();
    garantirSql(q, SqlValidaIdadeGenero);
    const std::optional<double> faixa = numeroDe(RegistroAbate.idade.idFaixa);
    q.setFloat(QStringLiteral("ID_IDADE"), Valor(faixa ? *faixa : 0.0));
    q.setFloat(QStringLiteral("ID_ESPECIE_GADO"), especie);
    q.abrir();
    if (q.vazia()) {
        // The species' gender does not accept the band: the age is asked again.
        tela.edtIdade.setTexto(QString());
        tela.lblDescricaoIdadeMeses.caption.clear();
        RegistroAbate.idade.codigoFaixa = Valor();
        RegistroAbate.idade.idFaixa = Valor();
    }
}

// ---- Lookups of the confirm action ----------------------------------------------------------

bool TF_PontoControleRastreabilidade1::GeneroPermitidoNaFaixa(const Valor &idEspecieGado)
{
    Consulta q(m_conexao);
    q.setSql(SqlValidaIdadeGenero);
    const std::optional<double> faixa = numeroDe(RegistroAbate.idade.idFaixa);
    q.setFloat(QStringLiteral("ID_IDADE"), Valor(faixa ? *faixa : 0.0));
    q.setFloat(QStringLiteral("ID_ESPECIE_GADO"), idEspecieGado);
    q.abrir();
    return !q.vazia();
}

bool TF_PontoControleRastreabilidade1::IdadeCadastrada(const QString &codigoIdade)
{
    Consulta q(m_conexao);
    q.setSql(SqlIdadeCadastrada);
    q.setTexto(QStringLiteral("id_dade"), Valor(codigoIdade));
    q.abrir();
    return !q.vazia();
}

bool TF_PontoControleRastreabilidade1::ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado)
{
    Consulta q(m_conexao);
    q.setSql(SqlExisteClassificacaoPesagem);
    q.setInteiro(QStringLiteral("codigo_empresa"), Valor(codigoEmpresa));
    q.setInteiro(QStringLiteral("id_especie_gado"), Valor(idEspecieGado));
    q.abrir();
    return !q.vazia();
}

bool TF_PontoControleRastreabilidade1::SexoConfereGenero(int idEspecieGado, const QString &sexo)
{
    Consulta q(m_conexao);
    q.setSql(SqlSexoConfereGenero);
    q.setInteiro(QStringLiteral("id_especie_gado"), Valor(idEspecieGado));
    q.abrir();
    if (q.vazia())
        return true;
    q.primeiro();
    return q.campo(QStringLiteral("SEXO_GENERO")).comoTexto() == sexo;
}

// ---- Stamps -------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::CarregarCarimbos(double idLoteAbate)
{
    if (!valorIgual(Parametros.informar_veiculo_ponto1, 1))
        return;
    CDS_Carimbo.fechar();
    Consulta &q = Q_Carimbo;
    q.fechar();
    garantirSql(q, SqlCarimbo);
    q.setFloat(QStringLiteral("ID_LOTE_ABATE"), Valor(idLoteAbate));
    q.abrir();
    CDS_Carimbo.carregar(q);
}

} // namespace rastro
