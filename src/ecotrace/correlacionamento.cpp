#include "correlacionamento.h"

#include "conjunto_dados.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "fmx_autenticacao.h"
#include "fmx_ecotrace.h"

#include <QUrl>

namespace rastro {

QString sqlCorrelacionamento()
{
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
    return !q.vazia();
}

void EnviarCorrelacionamentoEcotrace(Conexao &conexao, const DadosCorrelacionamento &dados)
{
    const int empresa = dados.codigoEmpresa;

    const TFMXAutenticacao acesso(conexao, empresa, QStringLiteral("ECOTRACE"), 0);
    const int porta = PortaServicoEcotrace(acesso.BASEURL);

    TFMXEcoTrace cliente(acesso.HOST, porta);
    cliente.CodigoEmpresaAutenticacao = empresa;
    cliente.setSQLConexao(&conexao);

    Consulta q(conexao);
    q.setSql(sqlCorrelacionamento());
    q.setFloat(QStringLiteral("id_lote_abate_1"), dados.idLoteAbate);
    q.setFloat(QStringLiteral("id_lote_abate_2"), dados.idLoteAbate);
    q.setFloat(QStringLiteral("id_registro_abate"), dados.idRegistroAbate);
    q.abrir();
    q.primeiro();

    // No correlation row (a species that matches no ESPECIE_GADO row, a
    // purchase order without rural property or supplier): a message of
    // nulls and zeros would be accepted as a correlation. Nothing is sent;
    // one failure row says why, and the registration is committed.
    if (q.vazia()) {
        cliente.Identificador = QStringLiteral("Registro de abate %1").arg(dados.idRegistroAbate.comoTexto());
        try {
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
        return;
    }

    cliente.Identificador = QStringLiteral("Lote %1 - Sequêncial %2")
                                .arg(q.campo(QStringLiteral("nr_lote_abate")).comoTexto())
                                .arg(q.campo(QStringLiteral("nr_sequencial")).comoInteiro());
    ConjuntoConsulta linha(q);
    cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&linha);
}

} // namespace rastro
