/*
 * Builds and sends the ECOTRACE correlation message for one slaughter record and logs the cases
 * where it is not sent or is undone afterwards. EnviarCorrelacionamentoEcotrace reads the ECOTRACE
 * authentication settings, derives the port from the base URL, prepares a TFMXEcoTrace client
 * tagged with a readable identifier, then runs the correlation query. An empty result is logged as
 * a failure without sending; otherwise the query row reaches the client through ConjuntoConsulta.
 * RegistrarCorrelacionamentoDesfeito writes the log row for a record rolled back after its message
 * was received.
 */
#include "correlacionamento.h"

#include "conjunto_dados.h"
#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "fmx_autenticacao.h"
#include "fmx_ecotrace.h"

#include <QUrl>

namespace rastro {

QString sqlCorrelacionamento()
{
    // The window runs over the whole lot before the outer filter keeps one record; filtering
    // inside would make the minimum the record's own sequence. With a first sequence of 101 and 20
    // head, nr_sequencial_final is 101 + 20 - 1 = 120. The inner joins drop the record when the
    // property, supplier or species is missing, which yields the empty result handled by the
    // caller.
    return QStringLiteral(
        "select x.*\n"
        "  from (select r.data_abate,\n"
        "               nvl(pr.cnpj_propriedade, fornecedor.cpf_cnpj) st_forn_cpf_cnpj,\n"
        "               nvl(pr.inscricao_produtor, fornecedor.rg_inscricao) st_forn_ie,\n"
        "               orbis_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(oc.id_ordem_compra_gado) forn_nfs,\n"
        "               lote.id_ordem_compra_gado || '-' || lote.sequencia nr_lote_abate,\n"
        "               r.sequencia_abate nr_sequencial,\n"
        "               min(r.sequencia_abate) over (partition by lote.id_lote_abate order by r.sequencia_abate)\n"
        "                 + lote.quantidade_cabecas - 1 nr_sequencial_final,\n"
        "               lote.sequencia id_escala_abate,\n"
        "               r.id_registro_abate\n"
        "          from orbis_pec.registro_abate r\n"
        "         inner join orbis_pec.especie_gado e on e.id_especie_gado = r.id_especie\n"
        "         inner join (select ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia,\n"
        "                            sum(lc.quantidade) quantidade_cabecas\n"
        "                       from orbis_pec.lote_abate ll\n"
        "                      inner join orbis_pec.lote_abate_curral lc on lc.id_lote_abate = ll.id_lote_abate\n"
        "                      where ll.id_lote_abate = :id_lote_abate_1\n"
        "                      group by ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia) lote\n"
        "            on lote.id_lote_abate = r.id_lote_abate\n"
        "         inner join orbis_pec.ordem_compra_gado oc on lote.id_ordem_compra_gado = oc.id_ordem_compra_gado\n"
        "         inner join orbis_pec.propriedade_rural pr on pr.id_propriedade_rural = oc.id_propriedade_rural\n"
        "         inner join orbis_ven.entidade fornecedor on oc.id_entidade_proprietario = fornecedor.id_entidade\n"
        "         where r.id_lote_abate = :id_lote_abate_2) x\n"
        " where x.id_registro_abate = :id_registro_abate");
}

int PortaServicoEcotrace(const QString &baseUrl)
{
    // Surrounding spaces are ignored, and the scheme is compared case-insensitively.
    const QUrl url(baseUrl.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    const bool tls = esquema == QLatin1String("https");
    if (!url.isValid() || url.host().isEmpty() || (!tls && esquema != QLatin1String("http")))
        throw Erro(QStringLiteral("URL do serviço ECOTRACE inválida: \"%1\" (informe http://servidor[:porta][/caminho] "
                                  "ou https://servidor[:porta][/caminho])")
                       .arg(baseUrl));
    return url.port(tls ? 443 : 80);
}

bool IntegracaoEcotraceConfigurada(Conexao &conexao)
{
    Consulta q(conexao);
    q.setSql(QStringLiteral("select id_integracao_api from orbis_mat.integracao_api where nome = 'ECOTRACE'"));
    q.abrir();
    // Configured when at least one integration row is named ECOTRACE.
    return !q.vazia();
}

QString IdentificadorCorrelacionamento(Conexao &conexao, const Valor &idRegistroAbate)
{
    Consulta q(conexao);
    q.setSql(QStringLiteral(
        "SELECT R.SEQUENCIA_ABATE, R.NUMERO_BRINCO, R.DATA_ABATE, D.NUMERO_DIA, L.ID_ORDEM_COMPRA_GADO, L.SEQUENCIA\n"
        "  FROM ORBIS_PEC.REGISTRO_ABATE R\n"
        "  JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
        "  LEFT JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA\n"
        " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"));
    q.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), idRegistroAbate);
    q.abrir();
    const QString id = idRegistroAbate.comoTexto();
    // An unknown record still gets a label, so the log row is never left unnamed.
    if (q.vazia())
        return QStringLiteral("Registro %1").arg(id);
    const Valor documento = q.campo(QStringLiteral("NUMERO_DIA"));
    // The day document is preferred; the ear tag stands in only when the LEFT JOIN found no DIA
    // row.
    return QStringLiteral("Lote %1-%2 - Sequêncial %3 - Registro %4 - %5 - Abate %6")
        .arg(q.campo(QStringLiteral("ID_ORDEM_COMPRA_GADO")).comoTexto(), q.campo(QStringLiteral("SEQUENCIA")).comoTexto(),
             q.campo(QStringLiteral("SEQUENCIA_ABATE")).comoTexto(), id,
             documento.isNull() ? QStringLiteral("Brinco ") + q.campo(QStringLiteral("NUMERO_BRINCO")).comoTexto()
                                : QStringLiteral("DIA ") + documento.comoTexto(),
             q.campo(QStringLiteral("DATA_ABATE")).comoData().toString(QStringLiteral("dd/MM/yyyy")));
}

QString EnvioCorrelacionamentoDesfeito()
{
    return QStringLiteral("Registro de abate desfeito após o envio do correlacionamento");
}

ResultadoCorrelacionamento EnviarCorrelacionamentoEcotrace(Conexao &conexao, const DadosCorrelacionamento &dados)
{
    // Inside the registration's transaction the client works past failures
    // it logs (a resource not found, a failed attempt): each of its
    // statements undoes only itself when it fails.
    const Conexao::IsolamentoComandos isolamento(conexao, true);
    const int empresa = dados.codigoEmpresa;
    ResultadoCorrelacionamento resultado;

    const TFMXAutenticacao acesso(conexao, empresa, QStringLiteral("ECOTRACE"), 0);
    // An invalid base URL throws here, before any client is built or anything is logged.
    const int porta = PortaServicoEcotrace(acesso.BASEURL);

    // The host comes from the HOST setting, but the port is derived from BASEURL.
    TFMXEcoTrace cliente(acesso.HOST, porta);
    cliente.CodigoEmpresaAutenticacao = empresa;
    cliente.setSQLConexao(&conexao);
    // Every row this step logs names what it was sent for.
    resultado.identificador = IdentificadorCorrelacionamento(conexao, dados.idRegistroAbate);
    cliente.Identificador = resultado.identificador;

    Consulta q(conexao);
    q.setSql(sqlCorrelacionamento());
    // The lot id fills two placeholders with the same value: one restricts the lot subquery, the
    // other the slaughter records.
    q.setFloat(QStringLiteral("id_lote_abate_1"), dados.idLoteAbate);
    q.setFloat(QStringLiteral("id_lote_abate_2"), dados.idLoteAbate);
    q.setFloat(QStringLiteral("id_registro_abate"), dados.idRegistroAbate);
    q.abrir();
    // Places the current row on the one correlation row, which the client reads through
    // ConjuntoConsulta.
    q.primeiro();

    // No correlation row (a species that matches no ESPECIE_GADO row, a
    // purchase order without rural property or supplier): a message of
    // nulls and zeros would be accepted as a correlation. Nothing is sent;
    // one failure row says why, and the registration is committed.
    if (q.vazia()) {
        try {
            // The resource lookup only adds its ids to the log row, so it runs only when the
            // client has resources.
            if (cliente.Recursos())
                cliente.Recursos()->BuscarRecurso(QStringLiteral("EnviaCorrelacionamentoAbate"));
        } catch (const std::exception &) {
            // The row is logged without the resource's ids.
        }
        cliente.GravarLogIntegracao(
            QStringLiteral("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO"),
            TFMXEcoTrace::MontarJSONErro(
                QStringLiteral("Correlacionamento não enviado: o registro de abate %1 do lote %2 não tem dados de "
                               "correlacionamento (espécie não cadastrada, ou ordem de compra sem propriedade rural "
                               "ou fornecedor).")
                    .arg(dados.idRegistroAbate.comoTexto(), dados.idLoteAbate.comoTexto())));
        // Returns with the identifier set but without touching enviado.
        return resultado;
    }

    // Wraps q by reference, so q must stay alive through the send call below.
    ConjuntoConsulta linha(q);
    resultado.enviado = cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&linha);
    return resultado;
}

void RegistrarCorrelacionamentoDesfeito(Conexao &conexao, const DadosCorrelacionamento &dados,
                                        const QString &identificador, const QString &motivo)
{
    try {
        // Built without host or port; here it only looks up the resource and writes a log row.
        TFMXEcoTrace cliente;
        cliente.CodigoEmpresaAutenticacao = dados.codigoEmpresa;
        cliente.setSQLConexao(&conexao);
        // Takes the identifier from the send step, so the undo row names the same record as the
        // row logged when it was sent.
        cliente.Identificador = identificador;
        try {
            if (cliente.Recursos())
                cliente.Recursos()->BuscarRecurso(QStringLiteral("EnviaCorrelacionamentoAbate"));
        } catch (const std::exception &) {
            // The row is logged without the resource's ids.
        }
        cliente.GravarLogIntegracao(
            EnvioCorrelacionamentoDesfeito(),
            TFMXEcoTrace::MontarJSONErro(
                QStringLiteral("Registro de abate %1 desfeito (não gravado) depois que o ECOTRACE recebeu o "
                               "correlacionamento: %2")
                    .arg(dados.idRegistroAbate.comoTexto(), motivo)));
    } catch (const std::exception &) {
        // As the log itself: never interrupts the caller.
    }
}

} // namespace rastro
