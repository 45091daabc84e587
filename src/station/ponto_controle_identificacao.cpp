// Animal identification by ear tag, badge and RFID tag, with document lookup:
// the read codes (commands, prefix commands, identification codes), the ear
// tag turned into the document number and judged (duplicates, pre-slaughter
// anomalies, corral corrections), the badge and the RFID tag.
#include "station/ponto_controle.h"

#include "db/erro.h"
#include "frame/rotinas.h"

#include <QLocale>
#include <optional>
#include <utility>

namespace rastro {

namespace {

// The documents not yet registered whose SISBOV serial is the given one
// (positions 8 to 13 of a 14-character number, 10 to 15 of a 16-character
// one), with how many of them share the purchase order's slaughter date;
// the latest date first.
const QString Sql14Digitos = QStringLiteral(
    "SELECT X.NUMERO_DIA, X.SISBOV, X.DATA_ABATE,\n"
    "       COUNT(1) OVER (PARTITION BY X.DATA_ABATE) QTDE_DATA\n"
    "  FROM (SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 8, 6) SISBOV, O.DATA_ABATE\n"
    "          FROM ORBIS_PEC.DIA D\n"
    "          JOIN ORBIS_PEC.GTA GTA ON D.ID_GTA = GTA.ID_GTA\n"
    "          JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON GTA.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "         WHERE LENGTH(D.NUMERO_DIA) = 14\n"
    "           AND SUBSTR(D.NUMERO_DIA, 8, 6) = :SISBOV\n"
    "           AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)\n"
    "        UNION\n"
    "        SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6) SISBOV, O.DATA_ABATE\n"
    "          FROM ORBIS_PEC.DIA D\n"
    "          JOIN ORBIS_PEC.GTA GTA ON D.ID_GTA = GTA.ID_GTA\n"
    "          JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON GTA.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "         WHERE LENGTH(D.NUMERO_DIA) = 16\n"
    "           AND SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "           AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)) X\n"
    " ORDER BY X.DATA_ABATE DESC, X.NUMERO_DIA");

// The unregistered documents with the serial (positions 10 to 15, or 8 to
// 13 of a 14-character number) among the company's purchase orders
// slaughtered on the date, with how many there are.
const QString SqlSISBOV = QStringLiteral(
    "SELECT X.NUMERO_DIA, COUNT(1) OVER () QUANTIDADE\n"
    "  FROM (SELECT DISTINCT D.NUMERO_DIA\n"
    "          FROM ORBIS_PEC.DIA D\n"
    "          JOIN ORBIS_PEC.GTA G ON D.ID_GTA = G.ID_GTA\n"
    "          JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
    "         WHERE O.DATA_ABATE = :DATA_ABATE\n"
    "           AND O.CODIGO_EMPRESA = :EMPRESA\n"
    "           AND (SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "                OR (LENGTH(D.NUMERO_DIA) = 14 AND SUBSTR(D.NUMERO_DIA, 8, 6) = :SISBOV))\n"
    "           AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)) X\n"
    " ORDER BY X.NUMERO_DIA");

// The unregistered documents with the serial whose reception is penned in
// the lot, with how many there are.
const QString SqlSISBOVLote = QStringLiteral(
    "SELECT X.NUMERO_DIA, COUNT(1) OVER () QUANTIDADE\n"
    "  FROM (SELECT DISTINCT D.NUMERO_DIA\n"
    "          FROM ORBIS_PEC.DIA D\n"
    "          JOIN ORBIS_PEC.GTA G ON D.ID_GTA = G.ID_GTA\n"
    "          JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO\n"
    "         WHERE C.ID_LOTE_ABATE = :LOTE\n"
    "           AND (SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "                OR (LENGTH(D.NUMERO_DIA) = 14 AND SUBSTR(D.NUMERO_DIA, 8, 6) = :SISBOV))\n"
    "           AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)) X\n"
    " ORDER BY X.NUMERO_DIA");

// The document of the ear tag (its whole number or its serial) among the
// lot's documents: through the pens of the lot, or, when the company
// registers the GTAs on the lot itself, through the GTA.
const QString SqlVerificaDia = QStringLiteral(
    "SELECT D.ID_DIA, D.SEXO,\n"
    "       NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) IDADE_MESES,\n"
    "       D.ID_RACA, RACA.DESCRICAO DESCRICAO_RACA\n"
    "  FROM ORBIS_PEC.DIA D\n"
    "  LEFT JOIN ORBIS_PEC.RACA RACA ON D.ID_RACA = RACA.ID_RACA\n"
    "  JOIN ORBIS_PEC.GTA G ON D.ID_GTA = G.ID_GTA\n"
    "  JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "  JOIN ORBIS_PEC.ORDEM_COMPRA_GADO OC ON R.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
    "  JOIN ORBIS_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    " WHERE PR.CADASTRAR_GTA_LOTE_ABATE = 0\n"
    "   AND ((D.NUMERO_DIA = :DIA) OR (SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA))\n"
    "   AND EXISTS (SELECT 1\n"
    "                 FROM ORBIS_PEC.ITEM_RECEBIMENTO_GADO I\n"
    "                 JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "                  AND C.ID_LOTE_ABATE = :LOTE)\n"
    "UNION\n"
    "SELECT D.ID_DIA, D.SEXO,\n"
    "       NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) IDADE_MESES,\n"
    "       D.ID_RACA, RACA.DESCRICAO DESCRICAO_RACA\n"
    "  FROM ORBIS_PEC.DIA D\n"
    "  LEFT JOIN ORBIS_PEC.RACA RACA ON D.ID_RACA = RACA.ID_RACA\n"
    "  JOIN ORBIS_PEC.GTA G ON D.ID_GTA = G.ID_GTA\n"
    "  JOIN ORBIS_PEC.RECEBIMENTO_GADO R ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO\n"
    "  JOIN ORBIS_PEC.ORDEM_COMPRA_GADO OC ON R.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO\n"
    "  JOIN ORBIS_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
    " WHERE PR.CADASTRAR_GTA_LOTE_ABATE = 1\n"
    "   AND ((D.NUMERO_DIA = :DIA) OR (SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA))\n"
    "   AND G.ID_LOTE_ABATE = :LOTE");

// Registrations that make the ear tag a duplicate on the slaughter date:
// - one of the lot's pseudo-tags (TIPO 'SIGLA'): the same one in the lot,
//   unless the lot's destination defines it as one of its identifications;
// - a real ear tag (TIPO 'BRINCO'): the same tag in any lot of the company,
//   unless it was a pseudo-tag of that registration's own lot;
// - and, whatever the tag, the document (ID_DIA) in any lot.
const QString SqlRegistroAbate = QStringLiteral(
    "SELECT V.ID_REGISTRO_ABATE, COUNT(1) OVER () QUANTIDADE\n"
    "  FROM (SELECT R.ID_REGISTRO_ABATE\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE R\n"
    "         WHERE :TIPO = 'SIGLA'\n"
    "           AND R.DATA_ABATE = :DATA_ABATE\n"
    "           AND R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
    "           AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    "           AND R.NUMERO_BRINCO NOT IN (SELECT S.IDENTIFICACAO_SIGLA\n"
    "                                         FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE S\n"
    "                                         JOIN ORBIS_PEC.LOTE_ABATE L ON S.ID_DESTINO_PROCEDENCIA = L.ID_DESTINO_ABATE\n"
    "                                        WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE)\n"
    "        UNION\n"
    "        SELECT R.ID_REGISTRO_ABATE\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE R\n"
    "         WHERE :TIPO = 'BRINCO'\n"
    "           AND R.DATA_ABATE = :DATA_ABATE\n"
    "           AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
    "           AND R.NUMERO_BRINCO NOT IN (SELECT S.IDENTIFICACAO_SIGLA\n"
    "                                         FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE S\n"
    "                                         JOIN ORBIS_PEC.LOTE_ABATE L ON S.ID_DESTINO_PROCEDENCIA = L.ID_DESTINO_ABATE\n"
    "                                        WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE)\n"
    "        UNION\n"
    "        SELECT R.ID_REGISTRO_ABATE\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE R\n"
    "         WHERE R.DATA_ABATE = :DATA_ABATE\n"
    "           AND R.ID_DIA = :ID_DIA) V");

// The document's pre-slaughter anomalies (of its GTA, when the GTA is
// disqualified and penned in the lot, and of the document itself, when it is
// disqualified) whose motive disqualifies for the destination; every row
// carries the motives and their descriptions joined with ',' in motive order
// (LISTAGG: Oracle 12c and later have no WM_CONCAT).
const QString SqlDesclassificacao = QStringLiteral(
    "SELECT DISTINCT MOTIVO,\n"
    "       CAST(LISTAGG(MOTIVO, ',') WITHIN GROUP (ORDER BY MOTIVO) OVER () AS VARCHAR2(40)) MOTIVOS_AB,\n"
    "       CAST(LISTAGG(DESCRICAO, ',') WITHIN GROUP (ORDER BY MOTIVO) OVER () AS VARCHAR2(100)) DESCRICAO,\n"
    "       RESULTADO_CLASSIFICACAO,\n"
    "       COUNT(1) OVER () QTDE_LINHAS\n"
    "  FROM (SELECT HD.MOTIVO_DESCLASSIFICACAO MOTIVO, HD.RESULTADO_CLASSIFICACAO, M.DESCRICAO\n"
    "          FROM ORBIS_PEC.HISTORICO_ANOMALIA_GTA HD\n"
    "          JOIN ORBIS_PEC.GTA GTA ON HD.ID_GTA = GTA.ID_GTA\n"
    "          JOIN ORBIS_PEC.DIA DIA ON GTA.ID_GTA = DIA.ID_GTA\n"
    "          JOIN ORBIS_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HD.MOTIVO_DESCLASSIFICACAO\n"
    "         WHERE DIA.ID_DIA = :DIA\n"
    "           AND GTA.DESCLASSIFICADO = 1\n"
    "           AND EXISTS (SELECT 1\n"
    "                         FROM ORBIS_PEC.ITEM_RECEBIMENTO_GADO IT\n"
    "                         JOIN ORBIS_PEC.LOTE_ABATE_CURRAL LC\n"
    "                           ON IT.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
    "                        WHERE GTA.ID_RECEBIMENTO_GADO = IT.ID_RECEBIMENTO_GADO\n"
    "                          AND LC.ID_LOTE_ABATE = :ID_LOTE_ABATE)\n"
    "           AND EXISTS (SELECT 1\n"
    "                         FROM ORBIS_PEC.DESTINO_ABATE_MOTIVO DM\n"
    "                         JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
    "                        WHERE DM.MOTIVO_DESCLASSIFICACAO = HD.MOTIVO_DESCLASSIFICACAO\n"
    "                          AND DM.DESCLASSIFICA = 1\n"
    "                          AND D.SIGLA = :SIGLA_DESTINO)\n"
    "        UNION\n"
    "        SELECT HD.MOTIVO_DESCLASSIFICACAO MOTIVO, HD.RESULTADO_CLASSIFICACAO, M.DESCRICAO\n"
    "          FROM ORBIS_PEC.HISTORICO_ANOMALIA_DIA HD\n"
    "          JOIN ORBIS_PEC.DIA DIA ON HD.ID_DIA = DIA.ID_DIA\n"
    "          JOIN ORBIS_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HD.MOTIVO_DESCLASSIFICACAO\n"
    "         WHERE HD.ID_DIA = :DIA\n"
    "           AND DIA.DESCLASSIFICADO = 1\n"
    "           AND EXISTS (SELECT 1\n"
    "                         FROM ORBIS_PEC.DESTINO_ABATE_MOTIVO DM\n"
    "                         JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE\n"
    "                        WHERE DM.MOTIVO_DESCLASSIFICACAO = HD.MOTIVO_DESCLASSIFICACAO\n"
    "                          AND DM.DESCLASSIFICA = 1\n"
    "                          AND D.SIGLA = :SIGLA_DESTINO)) X\n"
    " ORDER BY MOTIVO");

// What the corral register observed for the lot's animal of this ear tag.
const QString SqlVerificaDiaCurral = QStringLiteral(
    "SELECT RC.ID_DIA, RC.SEXO, I.CODIGO_IDADE,\n"
    "       NVL(RC.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) IDADE_MESES,\n"
    "       RC.ID_RACA, RC.ID_IDADE, RACA.DESCRICAO DESCRICAO_RACA\n"
    "  FROM ORBIS_PEC.REGISTRO_CURRAL RC\n"
    "  JOIN ORBIS_PEC.DIA D ON RC.ID_DIA = D.ID_DIA\n"
    "  JOIN ORBIS_PEC.IDADE I ON RC.ID_IDADE = I.ID_IDADE\n"
    "  LEFT JOIN ORBIS_PEC.RACA RACA ON RC.ID_RACA = RACA.ID_RACA\n"
    " WHERE RC.ID_LOTE_ABATE = :LOTE\n"
    "   AND ((D.NUMERO_DIA = :DIA) OR (SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA))");

const QString SqlVerificaCracha =
    QStringLiteral("SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.CRACHA = :BRINCO AND R.DATA_ABATE = :DATA");

const QString SqlVerificaIdentificadorRFIDLote = QStringLiteral(
    "SELECT RA.ID_LOTE_ABATE FROM ORBIS_PEC.REGISTRO_ABATE RA WHERE RA.ID_LOTE_ABATE = :LOTE AND RA.TAG_RFID = :TAG_RFID");

const QString CampoCodigoRaca = QStringLiteral("CODIGO_RACA");

// The data sets' texts are set on first use: the station's constructor
// belongs to the start-up.
void garantirSql(Consulta &q, const QString &sql)
{
    if (q.sql() != sql)
        q.setSql(sql);
}

// A value of the registration as an Oracle text: an empty text is Null.
Valor textoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? Valor() : Valor(texto);
}

bool loteEsgotado(const TRegistroAbate &r)
{
    double abatidos = 0, cabecas = 0;
    return !r.quantidadeCbAbatidaLote.isNull() && !r.quantidadeCbLote.isNull()
           && r.quantidadeCbAbatidaLote.paraNumero(&abatidos) && r.quantidadeCbLote.paraNumero(&cabecas)
           && abatidos >= cabecas;
}

// A command's value read with the workstation's decimal format.
std::optional<double> converterNumero(const QString &texto)
{
    bool ok = false;
    const double n = QLocale().toDouble(texto, &ok);
    if (!ok) {
        // Plain digits with a dot are read as well.
        const double c = QLocale::c().toDouble(texto, &ok);
        if (!ok)
            return std::nullopt;
        return c;
    }
    return n;
}

// A number written back as the workstation writes it (3 for "03").
QString numeroComoTexto(double n)
{
    return QLocale().toString(n, 'g', QLocale::FloatingPointShortest);
}

// The prefix commands, in the order they are tested.
enum class Prefixo { Nenhum, Sexo, Idade, Raca, Tipificacao, Qualidade, Genero, Motivo, Brinco };

Prefixo prefixoComando(const QString &codigo)
{
    if (codigo.startsWith(u'S') && !(codigo.size() > 1 && codigo.at(1) == u'B'))
        return Prefixo::Sexo;
    if (codigo.startsWith(u'I'))
        return Prefixo::Idade;
    if (codigo.startsWith(u'R'))
        return Prefixo::Raca;
    if (codigo.startsWith(u'T'))
        return Prefixo::Tipificacao;
    if (codigo.startsWith(u'Q'))
        return Prefixo::Qualidade;
    if (codigo.startsWith(u'G'))
        return Prefixo::Genero;
    if (codigo.startsWith(QLatin1String("DM")))
        return Prefixo::Motivo;
    if (codigo.startsWith(QLatin1String("BC")))
        return Prefixo::Brinco;
    return Prefixo::Nenhum;
}

} // namespace

// ---- Read codes -----------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ProcessarCodigoLido(const QString &codigoLido)
{
    TTela &t = tela;
    TOperacao &op = operacaoTela;

    // The previous messages go.
    t.lblMensagem.caption.clear();
    t.lblMensagemTecnica.caption.clear();
    const QString codigo = codigoLido.trimmed();

    const auto despachar = [&](int atalho) {
        op.atalhoAcionado = atalho;
        ExecutarAtalho();
    };

    // The next step after an ear tag: the badge when it is read here, else
    // the sex; without an accepted tag (or at the second point) the station
    // keeps waiting for the ear tag.
    const auto proximoPasso = [&]() {
        if (op.leuBrinco && valorIgual(Parametros.pontoLeituraCracha, 1))
            op.atalhoAcionado = valorIgual(Parametros.metodoIdentificaAnimalAbate, "C") && !op.leuCracha
                                    ? Atalho::F4
                                    : Atalho::F5;
    };

    // Whole-code commands.
    static const struct {
        const char *codigo;
        int atalho;
    } comandos[] = {{"900000", Atalho::F12}, {"F1", Atalho::F1}, {"F2", Atalho::F2}, {"F3", Atalho::F3},
                    {"F4", Atalho::F4},     {"F5", Atalho::F5}, {"F6", Atalho::F6}, {"F7", Atalho::F7},
                    {"F8", Atalho::F8},     {"F9", Atalho::F9}, {"F11", Atalho::F11}};
    int comando = 0;
    for (const auto &c : comandos)
        if (codigo == QLatin1String(c.codigo))
            comando = c.atalho;

    if (comando != 0) {
        despachar(comando);
    } else if (const Prefixo prefixo = prefixoComando(codigo); prefixo != Prefixo::Nenhum) {
        // Prefix commands: dispatch, value step, judgement.
        const bool duasLetras = prefixo == Prefixo::Motivo || prefixo == Prefixo::Brinco;
        const QString resto = codigo.mid(duasLetras ? 2 : 1).trimmed();
        const std::optional<double> numero = converterNumero(resto);
        // The value step: a value that does not convert, is not found or
        // fails leaves the field as it was.
        const auto passoValor = [&](const std::function<void(double)> &passo) {
            if (!numero)
                return;
            try {
                passo(*numero);
            } catch (const std::exception &) {
            }
        };
        const auto localizarChave = [&](TListaDados &lista, const QString &campo, TLookup &lookup,
                                        const QString &campoChave) {
            passoValor([&](double n) {
                if (lista.localizar(campo, Valor(n)))
                    lookup.chave = lista.campo(campoChave);
            });
        };

        switch (prefixo) {
        case Prefixo::Sexo:
            despachar(Atalho::F5);
            passoValor([&](double n) {
                if (n == 1)
                    t.edtSexo.setTexto(QStringLiteral("M"));
                else if (n == 2)
                    t.edtSexo.setTexto(QStringLiteral("F"));
            });
            ValidarSexo();
            break;
        case Prefixo::Idade:
            despachar(Atalho::F6);
            passoValor([&](double n) { t.edtIdade.setTexto(numeroComoTexto(n)); });
            ValidarIdade();
            break;
        case Prefixo::Raca:
            despachar(Atalho::F7);
            localizarChave(CDS_Raca, CampoCodigoRaca, t.dblkRaca, QStringLiteral("ID_RACA"));
            ValidarRaca();
            break;
        case Prefixo::Tipificacao:
            despachar(Atalho::F1);
            localizarChave(CDS_Tipificacao, QStringLiteral("ID_TIPIFICACAO_CARCACA"), t.DBLkTipificacao,
                           QStringLiteral("ID_TIPIFICACAO_CARCACA"));
            AtualizarTipificacao();
            break;
        case Prefixo::Qualidade:
            despachar(Atalho::F11);
            localizarChave(CDS_Qualidade, QStringLiteral("ID_QUALIDADE_CARCACA"), t.DBLkQualidade,
                           QStringLiteral("ID_QUALIDADE_CARCACA"));
            AtualizarQualidade();
            break;
        case Prefixo::Genero:
            CarregarGeneros();
            despachar(Atalho::F9);
            localizarChave(CDS_Genero, QStringLiteral("ID_ESPECIE_GADO"), t.DBLkGenero,
                           QStringLiteral("ID_ESPECIE_GADO"));
            AtualizarGenero();
            break;
        case Prefixo::Motivo: {
            despachar(Atalho::F8);
            try {
                TListaMarcavel &box = t.dblkDesclassificacao;
                if (box.itens.size() > 8) {
                    box.visivel = false;
                    box.limpar();
                    box.visivel = true;
                }
                bool existe = false;
                for (const auto &linha : Q_MotivoDesclassificacao.linhas()) {
                    const int i = Q_MotivoDesclassificacao.indiceCampo(QStringLiteral("SIGLA"));
                    if (i >= 0 && size_t(i) < linha.size() && linha[size_t(i)].comoTexto() == resto)
                        existe = true;
                }
                if (existe) {
                    box.adicionar(resto);
                    box.marcarTodos();
                }
            } catch (const std::exception &) {
            }
            MarcarDesclassificacaoManual();
            AvisarDesclassificacaoSemRegra();
            break;
        }
        case Prefixo::Brinco:
            despachar(Atalho::F2);
            t.edtBrinco.setTexto(resto);
            IdentificarBrinco(resto);
            proximoPasso();
            break;
        case Prefixo::Nenhum:
            break;
        }
    } else {
        // An identification code, by the state the station is in. After a
        // failed confirmation the station waits for the next animal too:
        // an ear tag read now is that animal's.
        if (!m_brincoNaoRegistrado.isEmpty() && op.atalhoAcionado != Atalho::F2 && op.atalhoAcionado != Atalho::F4)
            op.atalhoAcionado = Atalho::F2;
        const QString numero = NormalizarNumeroBrinco(codigo);
        if (!numero.trimmed().isEmpty()) {
            if (op.atalhoAcionado == Atalho::F2) {
                t.edtBrinco.setTexto(numero);
                IdentificarBrinco(numero);
                proximoPasso();
            } else if (op.atalhoAcionado == Atalho::F4) {
                t.edtCracha.setTexto(numero);
                IdentificarCracha(numero);
                if (op.leuCracha)
                    op.atalhoAcionado = Atalho::F5;
            } else if (!op.selecionouLoteAbate) {
                // Not waiting for it: the operator is told, never silently.
                MostrarMensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Vermelho);
            } else if (op.leuBrinco) {
                MostrarMensagem(QStringLiteral("Leitura \"%1\" ignorada: confirme o animal atual (F12) ou pressione "
                                               "F2 para ler outro brinco.")
                                    .arg(codigo),
                                Cor::Vermelho);
            } else {
                MostrarMensagem(
                    QStringLiteral("Leitura \"%1\" ignorada: pressione F2 para ler o brinco.").arg(codigo),
                    Cor::Vermelho);
            }
        }
    }

    // Every input panel ends disabled; the highlight shows the next step.
    RestaurarPaineis();
    PintarAnomalias();
    AtualizarBotaoConfirma();
}

QString TF_PontoControleRastreabilidade1::NormalizarNumeroBrinco(const QString &codigoLido)
{
    const QString codigo = codigoLido.trimmed();
    if (operacaoTela.atalhoAcionado != Atalho::F2)
        return codigo;

    // The lot's pseudo-tags.
    const TSiglaRastreabilidade &s = SiglaRastreabilidade;
    if (codigo.left(3) == QLatin1String("SB "))
        return s.SB;
    if (codigo.left(5) == s.SB_EX)
        return s.SB_EX;
    if (codigo.left(2) == s.NR)
        return s.NR;

    QString resultado = codigo;
    // A SISBOV serial alone: the unregistered documents of the lot being
    // worked first, then those of the company's slaughter date, and only
    // then every unregistered document, latest slaughter date first. A
    // serial that stands for more than one document where it is found
    // must be read whole.
    if (codigo.size() == 6) {
        const auto ambiguo = [&]() {
            m_dialogos.MostrarAviso(QStringLiteral("Operação não permitida! ") + QChar(u'\r')
                                        + QStringLiteral("Identificado mais de um brinco com o número informado.")
                                        + QChar(u'\r') + QStringLiteral("Informe o brinco inteiro."),
                                    15, false);
            throw AbortoSilencioso();
        };
        // The first row of a search, or nothing; more than one row is ambiguous.
        const auto unico = [&](Consulta &q, const QString &coluna) -> std::optional<QString> {
            if (q.vazia())
                return std::nullopt;
            q.primeiro();
            if (q.campo(coluna).comoNumero() > 1)
                ambiguo();
            return q.campo(QStringLiteral("NUMERO_DIA")).comoTexto();
        };

        Consulta &ql = Q_SISBOVLote;
        ql.fechar();
        garantirSql(ql, SqlSISBOVLote);
        ql.setTexto(QStringLiteral("SISBOV"), Valor(codigo));
        ql.setFloat(QStringLiteral("LOTE"), RegistroAbate.idLoteAbate);
        ql.abrir();
        std::optional<QString> achado = unico(ql, QStringLiteral("QUANTIDADE"));
        if (!achado) {
            Consulta &qs = Q_SISBOV;
            qs.fechar();
            garantirSql(qs, SqlSISBOV);
            qs.setTexto(QStringLiteral("SISBOV"), Valor(codigo));
            qs.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
            qs.setFloat(QStringLiteral("EMPRESA"), Parametros.defaultCompany);
            qs.abrir();
            achado = unico(qs, QStringLiteral("QUANTIDADE"));
        }
        if (!achado) {
            Consulta &q = Q_14Digitos;
            q.fechar();
            garantirSql(q, Sql14Digitos);
            q.setTexto(QStringLiteral("SISBOV"), Valor(codigo));
            q.abrir();
            achado = unico(q, QStringLiteral("QTDE_DATA"));
        }
        if (achado)
            resultado = *achado;
    }

    // A 15-character number is a 16-character one without its leading zero.
    if (resultado.size() == 15)
        resultado.prepend(u'0');
    return resultado;
}

// ---- Ear tag --------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::IdentificarBrinco(const QString &brinco)
{
    TTela &t = tela;
    TOperacao &op = operacaoTela;
    TRegistroAbate &r = RegistroAbate;
    TAnomalia &a = r.anomalias;

    // An animal whose confirmation failed is left behind by this one.
    m_registroRecemGravado = false;
    const QString naoRegistrado = std::exchange(m_brincoNaoRegistrado, QString());
    const bool outroAnimal = !naoRegistrado.isEmpty()
                             && (naoRegistrado != brinco || SiglaRastreabilidade.ehPseudoBrinco(brinco));

    // The previous animal goes.
    LimparAnimal();
    t.pnlAguardandoBrinco.visivel = false;

    const auto etapas = [&]() {
        // A lot must be chosen first.
        if (!op.selecionouLoteAbate) {
            MostrarMensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Vermelho);
            return;
        }
        if (loteEsgotado(r)) {
            MostrarMensagem(QStringLiteral("Lote Esgotado !"), Cor::Vermelho);
            return;
        }
        const QString aparado = brinco.trimmed();
        if (aparado.isEmpty() || aparado == QLatin1String("?")) {
            op.atalhoAcionado = Atalho::F2;
            MostrarMensagem(QStringLiteral("Informe o Número do BRINCO antes!"), Cor::Branco);
            return;
        }

        // The document among the lot's.
        Consulta &qd = Q_VerificaDia;
        qd.fechar();
        garantirSql(qd, SqlVerificaDia);
        qd.setTexto(QStringLiteral("DIA"), textoOuNulo(brinco));
        qd.setFloat(QStringLiteral("LOTE"), r.idLoteAbate);
        qd.abrir();
        qd.primeiro();
        r.DIA.idDIA = qd.campo(QStringLiteral("ID_DIA"));
        r.DIA.sexo.value = qd.campo(QStringLiteral("SEXO"));
        r.DIA.idade.meses = qd.campo(QStringLiteral("IDADE_MESES"));
        r.DIA.Raca.idRaca = qd.campo(QStringLiteral("ID_RACA"));
        r.DIA.Raca.descricao = qd.campo(QStringLiteral("DESCRICAO_RACA"));
        if (!r.DIA.idade.meses.isNull()) {
            // The band that holds the document's age in months.
            AbrirFaixaIdade(1, r.DIA.idade.meses, Valor());
            r.DIA.idade.idFaixa = Q_Idade.campo(QStringLiteral("ID_IDADE"));
            r.DIA.idade.codigoFaixa = Q_Idade.campo(QStringLiteral("CODIGO_IDADE"));
            LimparClausulaIn(m_conexao, 10);
            // A document whose age falls in no band allows every gender.
            CarregarGenerosPorIdade(0, r.DIA.idade.idFaixa.isNull() ? 0 : r.DIA.idade.idFaixa.comoNumero());
            CarregarGeneros();
        }

        // The document's values, unless the tag stands for an animal
        // without ear tag.
        r.numeroBrinco = textoOuNulo(brinco);
        const bool pseudo = SiglaRastreabilidade.ehPseudoBrinco(brinco);
        if (!pseudo) {
            r.sexo.value = r.DIA.sexo.value;
            r.idade.idFaixa = r.DIA.idade.idFaixa;
            r.idade.codigoFaixa = r.DIA.idade.codigoFaixa;
            r.idade.meses = r.DIA.idade.meses;
            r.raca.idRaca = r.DIA.Raca.idRaca;
            r.raca.descricao = r.DIA.Raca.descricao;
            t.edtIdade.setTexto(r.idade.codigoFaixa.comoTexto());
            t.lblDescricaoIdadeMeses.caption = r.idade.meses.comoTexto();
            t.edtSexo.setTexto(r.sexo.value.comoTexto());
            t.dblkRaca.chave = r.raca.idRaca;
            t.DBLkGenero.chave = r.especie.idEspecieGado;
        }

        if (!r.DIA.idDIA.isNull()) {
            // The document: already registered on the date, or accepted
            // with its pre-slaughter anomalies.
            if (BrincoJaRegistrado(brinco)) {
                op.leuBrinco = false;
                MostrarMensagem(QStringLiteral("Brinco já foi lido"), Cor::Vermelho);
            } else {
                op.leuBrinco = true;
                Consulta &qa = Q_Desclassificacao;
                qa.fechar();
                garantirSql(qa, SqlDesclassificacao);
                qa.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
                qa.setFloat(QStringLiteral("DIA"), r.DIA.idDIA);
                qa.setTexto(QStringLiteral("SIGLA_DESTINO"), r.destino.siglaDestinoAbate);
                qa.abrir();
                if (!qa.vazia()) {
                    qa.primeiro();
                    MostrarMensagem(qa.campo(QStringLiteral("DESCRICAO")).comoTexto(), Cor::Vermelho);
                    a.desclassificadoPreAbate = true;
                    const qint64 linhas = qa.campo(QStringLiteral("QTDE_LINHAS")).comoInteiro();
                    a.preAbate.assign(size_t(std::max<qint64>(linhas, 0)), TAnomaliaItem());
                    size_t i = 0;
                    for (qa.primeiro(); !qa.eof() && i < a.preAbate.size(); qa.proximo(), ++i) {
                        a.preAbate[i].siglaMotivo = qa.campo(QStringLiteral("MOTIVO")).comoTexto();
                        a.preAbate[i].resultadoClassificacao =
                            qa.campo(QStringLiteral("RESULTADO_CLASSIFICACAO")).comoTexto();
                    }
                } else {
                    MostrarMensagem(QStringLiteral("Brinco OK"), Cor::Branco);
                }
            }
        } else {
            // No document: the four items are marked and the tag itself
            // must not repeat in the lot on the date.
            a.DIA.desclassificado = true;
            // The automatic judgement compares sex, age and breed with the
            // document: without one there is nothing to compare, and the DIA
            // item carries the judgement (each rule recomputes its own item).
            // The operator's judgement starts from all four marked.
            if (!valorIgual(Parametros.modoDesclassificacaoRastreab, 2)) {
                a.sexo.desclassificado = true;
                a.idade.desclassificado = true;
                a.raca.desclassificado = true;
            }
            if (BrincoJaRegistrado(brinco)) {
                op.leuBrinco = false;
                MostrarMensagem(QStringLiteral("Brinco já foi lido"), Cor::Vermelho);
            } else {
                op.leuBrinco = true;
                const TSiglaRastreabilidade &s = SiglaRastreabilidade;
                // A refusal is red whatever the line showed before.
                if (!pseudo)
                    MostrarMensagem(QStringLiteral("D.I.A. Não Localizado!"), Cor::Vermelho);
                else if (brinco == s.SB_EX)
                    MostrarMensagem(QStringLiteral("Animal sem Brinco - Exportável!"), Cor::Branco);
                else if (brinco == s.SB)
                    MostrarMensagem(QStringLiteral("Animal Sem Brinco!"), Cor::Branco);
                else
                    MostrarMensagem(QStringLiteral("Animal Não Rastreado!"), Cor::Branco);
            }
        }

        // The corral register corrects sex, age and breed.
        Consulta &qc = Q_VerificaDiaCurral;
        qc.fechar();
        garantirSql(qc, SqlVerificaDiaCurral);
        qc.setFloat(QStringLiteral("LOTE"), r.idLoteAbate);
        qc.setTexto(QStringLiteral("DIA"), textoOuNulo(brinco));
        qc.abrir();
        if (!qc.vazia()) {
            qc.primeiro();
            const Valor sexo = qc.campo(QStringLiteral("SEXO"));
            const Valor idIdade = qc.campo(QStringLiteral("ID_IDADE"));
            const Valor codigoIdade = qc.campo(QStringLiteral("CODIGO_IDADE"));
            const Valor idRaca = qc.campo(QStringLiteral("ID_RACA"));
            if (valorDifere(sexo, r.DIA.sexo.value)) {
                t.edtSexo.setTexto(sexo.comoTexto());
                ExecutarAtalho();
            }
            if (valorDifere(idIdade, r.DIA.idade.idFaixa)) {
                t.edtIdade.setTexto(codigoIdade.comoTexto());
                ValidarIdade();
                ExecutarAtalho();
            }
            if (valorDifere(idRaca, r.DIA.Raca.idRaca)) {
                t.dblkRaca.chave = idRaca;
                ValidarRaca();
                ExecutarAtalho();
            }
        }

        // Sex judged, then the species that follows it.
        ValidarSexo();
        AtualizarGenero();
    };
    etapas();
    if (outroAnimal) {
        const QString leitura = t.lblMensagem.caption;
        MostrarMensagem(QStringLiteral("ANIMAL ANTERIOR NÃO REGISTRADO (brinco %1)!").arg(naoRegistrado)
                            + (leitura.isEmpty() ? QString() : QStringLiteral(" ") + leitura),
                        Cor::Vermelho);
    }

    // The window shows the result.
    PintarAnomalias();
    AtualizarBotaoConfirma();
    DefinirLinhaAbate();
    ProcessarMensagensPendentes();
}

bool TF_PontoControleRastreabilidade1::BrincoJaRegistrado(const QString &brinco)
{
    const TRegistroAbate &r = RegistroAbate;
    const bool pseudo = SiglaRastreabilidade.ehPseudoBrinco(brinco);
    Consulta &qr = Q_RegistroAbate;
    qr.fechar();
    garantirSql(qr, SqlRegistroAbate);
    qr.setTexto(QStringLiteral("TIPO"), Valor(pseudo ? QStringLiteral("SIGLA") : QStringLiteral("BRINCO")));
    qr.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
    qr.setFloat(QStringLiteral("CODIGO_EMPRESA"), Parametros.defaultCompany);
    qr.setTexto(QStringLiteral("NUMERO_BRINCO"), textoOuNulo(brinco));
    qr.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
    qr.setFloat(QStringLiteral("ID_DIA"), r.DIA.idDIA);
    qr.abrir();
    return !qr.vazia();
}

// ---- Badge ----------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::IdentificarCracha(const QString &cracha)
{
    TOperacao &op = operacaoTela;
    // No badge until this one is accepted.
    op.leuCracha = false;
    if (!op.leuBrinco) {
        // An ear tag must be read first.
        RestaurarPaineis();
        PintarAnomalias();
        op.atalhoAcionado = Atalho::F2;
        MostrarMensagem(QStringLiteral("Informe o BRINCO para poder continuar!"), Cor::Branco);
    } else if (valorIgual(Parametros.metodoIdentificaAnimalAbate, "E")) {
        // A label is printed instead of a badge.
        RestaurarPaineis();
        PintarAnomalias();
        op.atalhoAcionado = Atalho::F5;
    } else {
        // A badge is used once per slaughter date.
        Consulta &q = Q_VerificaCracha;
        q.fechar();
        garantirSql(q, SqlVerificaCracha);
        q.setTexto(QStringLiteral("BRINCO"), textoOuNulo(cracha));
        q.setData(QStringLiteral("DATA"), Valor(DataAbate()));
        q.abrir();
        op.leuCracha = q.vazia();
        if (!op.leuCracha) {
            RegistroAbate.numeroCracha = Valor();
            MostrarMensagem(QStringLiteral("Crachá já lido nesta data de abate (")
                                + DataAbate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(") !"),
                            Cor::Vermelho);
        } else {
            RegistroAbate.numeroCracha = textoOuNulo(cracha);
            RestaurarPaineis();
            PintarAnomalias();
            op.atalhoAcionado = Atalho::F5;
        }
    }
    // The confirm button follows what was read.
    AtualizarBotaoConfirma();
    ProcessarMensagensPendentes();
}

// ---- Typed codes ----------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ValidarCodigoDigitado()
{
    TOperacao &op = operacaoTela;
    if (op.atalhoAcionado == Atalho::F2) {
        const QString texto = tela.edtBrinco.texto().trimmed();
        const bool vazio = texto.isEmpty() || texto == QLatin1String("?");
        if (vazio || (PossuiNaoDigito(texto) && !SiglaRastreabilidade.ehPseudoBrinco(texto))) {
            op.atalhoAcionado = Atalho::F2;
            MostrarMensagem(QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"), Cor::Vermelho);
        } else {
            ProcessarCodigoLido(tela.edtBrinco.texto());
        }
    } else if (op.atalhoAcionado == Atalho::F4) {
        const QString texto = tela.edtCracha.texto().trimmed();
        if (texto.isEmpty() || texto == QLatin1String("?")) {
            op.atalhoAcionado = Atalho::F4;
            MostrarMensagem(QStringLiteral("NÚMERO DO CRACHÁ INVÁLIDO!"), Cor::Vermelho);
        } else {
            ProcessarCodigoLido(tela.edtCracha.texto());
        }
    }
}

// ---- RFID tag -------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ProcessarTagRFID(const QString &codigo)
{
    // While waiting for the ear tag its field is entered again.
    if (operacaoTela.atalhoAcionado == Atalho::F2) {
        tela.KeyPreview = true;
        operacaoTela.atalhoAcionado = Atalho::F2;
        ExecutarAtalho();
    }
    // The field is upper case and holds 15 characters.
    TEdit &edt = tela.edtIdentificadorRFID;
    QString tag = NormalizarCodigoLido(codigo);
    if (edt.maiusculas)
        tag = tag.toUpper();
    edt.setTexto(tag);
    RegistroAbate.tagRFID = textoOuNulo(edt.texto());
    // The tag must belong to the lot.
    VerificarTagRFIDLote();
}

bool TF_PontoControleRastreabilidade1::VerificarTagRFIDLote()
{
    TTela &t = tela;
    // The field loses the previous error's colours.
    operacaoTela.erroLeituraRFID = false;
    for (TControle *c : std::initializer_list<TControle *>{&t.pnlEdtIdentificadorRFID, &t.edtIdentificadorRFID}) {
        c->cor = Cor::FaceBotao;
        c->corFonte = Cor::Azul;
    }
    // Only with the second reader active.
    if (parametroPeriferico.AtivaLeitor2 != 1)
        return true;
    // The lot's tags.
    Consulta &q = Q_VerificaIdentificadorRFIDLote;
    q.fechar();
    garantirSql(q, SqlVerificaIdentificadorRFIDLote);
    q.setFloat(QStringLiteral("LOTE"), RegistroAbate.idLoteAbate);
    q.setTexto(QStringLiteral("TAG_RFID"), RegistroAbate.tagRFID);
    q.abrir();
    if (q.vazia())
        return true;
    // Refused: the field stays red until the message timer clears it.
    MostrarMensagem(QStringLiteral("O Identificador RFID já foi lido neste lote!"), Cor::Vermelho);
    operacaoTela.erroLeituraRFID = true;
    for (TControle *c : std::initializer_list<TControle *>{&t.pnlEdtIdentificadorRFID, &t.edtIdentificadorRFID}) {
        c->cor = Cor::Vermelho;
        c->corFonte = Cor::Branco;
    }
    RegistroAbate.tagRFID = Valor();
    t.TimerLimpaMensagem.habilitado = true;
    AtualizarBotaoConfirma();
    return false;
}

} // namespace rastro
