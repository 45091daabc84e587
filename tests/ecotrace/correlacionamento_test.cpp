// The registration commit's correlation step on the demo database: the
// registration is written in an open transaction, the correlation is read
// through the same connection and sent to the local service, and a failure
// rolls the registration back, as the station's commit does.
#include "apoio_ecotrace.h"
#include "correlacionamento.h"
#include "db/erro.h"
#include "json_escrita.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Fixture on the demo database, whose ECOTRACE row points at the local service. SetUp keeps the
// ids of the first lot, by id, that has pens, a purchase order, a rural property and a supplier.
// The registrations and the expected body are built from those ids.
class CorrelacionamentoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        garantirApp();
        servico = std::make_unique<ServicoEcotrace>(credenciaisTeste());
        ASSERT_NE(servico->iniciar(0), 0);
        banco.abrir(true, servico->urlBase(), credenciaisTeste().email, credenciaisTeste().senha);
        // A lot of the demo day with pens, purchase order, rural property and supplier.
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral(
            "select la.id_lote_abate, la.sequencia, oc.id_ordem_compra_gado, oc.codigo_empresa, la.data "
            "  from orbis_pec.lote_abate la "
            " inner join orbis_pec.ordem_compra_gado oc on oc.id_ordem_compra_gado = la.id_ordem_compra_gado "
            " inner join orbis_pec.propriedade_rural pr on pr.id_propriedade_rural = oc.id_propriedade_rural "
            " inner join orbis_ven.entidade f on f.id_entidade = oc.id_entidade_proprietario "
            " where exists (select 1 from orbis_pec.lote_abate_curral lc where lc.id_lote_abate = la.id_lote_abate) "
            " order by la.id_lote_abate"));
        q.abrir();
        ASSERT_FALSE(q.eof()) << "the demo data has no complete lot";
        idLote = q.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro();
        sequenciaLote = q.campo(QStringLiteral("SEQUENCIA")).comoInteiro();
        idOrdem = q.campo(QStringLiteral("ID_ORDEM_COMPRA_GADO")).comoInteiro();
        empresa = int(q.campo(QStringLiteral("CODIGO_EMPRESA")).comoInteiro());
        dataAbate = q.campo(QStringLiteral("DATA")).comoData();
        // The lowest species id gives a registration that matches a species row.
        // SemLinhaDeCorrelacionamento passes a null instead to get no correlation row.
        idEspecie = banco.inteiroDe(QStringLiteral("select min(id_especie_gado) from orbis_pec.especie_gado"));
    }

    // Writes a registration of the lot in a new transaction (the commit's
    // steps 4 to 10) and returns its id.
    qint64 registrar(const Valor &especie)
    {
        Conexao &c = banco.conexao();
        // The transaction stays open after registrar returns; correlacionarEConfirmar ends it with
        // a commit or a rollback.
        c.iniciarTransacao();
        const qint64 id = banco.inteiroDe(QStringLiteral("select ORBIS_PEC.SQ_REGISTRO_ABATE.NEXTVAL from dual"));
        // The company's highest slaughter sequence plus one, read inside the open transaction.
        // corpoEsperado and the identificador checks reuse it as the registration's sequence.
        sequencia = banco.inteiroDe(QStringLiteral("select nvl(max(sequencia_abate), 0) + 1 from orbis_pec.registro_abate "
                                                   "where codigo_empresa = %1")
                                        .arg(empresa));
        Consulta ins(c);
        ins.setSql(QStringLiteral("insert into orbis_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, "
                                  "id_lote_abate, sequencia_abate, id_especie, resultado_classificacao) "
                                  "values (:id, :data, :empresa, :lote, :seq, :especie, 'EX')"));
        // Whole numbers are bound through setFloat. especie may be a null Valor, which writes a
        // registration without a species.
        ins.setFloat(QStringLiteral("id"), id);
        ins.setData(QStringLiteral("data"), QDateTime(dataAbate, QTime(0, 0)));
        ins.setFloat(QStringLiteral("empresa"), empresa);
        ins.setFloat(QStringLiteral("lote"), idLote);
        ins.setFloat(QStringLiteral("seq"), sequencia);
        ins.setFloat(QStringLiteral("especie"), especie);
        ins.executar();
        return id;
    }

    // The commit's steps 11 and 13, with its failure handling: true when committed.
    // Sends inside the open transaction, then commits or rolls back; the
    // log rows are counted after the transaction ended (they survive it).
    bool correlacionarEConfirmar(qint64 idRegistro, QString *erro, std::size_t *logsDepois = nullptr)
    {
        Conexao &c = banco.conexao();
        bool ok = true;
        // The send runs before the commit, so a raised Erro can still roll the new registration
        // back. Company, lot and registration ids go to DadosCorrelacionamento, the two ids as
        // doubles.
        try {
            EnviarCorrelacionamentoEcotrace(c, DadosCorrelacionamento{empresa, Valor(double(idLote)), Valor(double(idRegistro))});
            c.confirmarTransacao();
        } catch (const Erro &e) {
            *erro = e.mensagem();
            c.desfazerTransacao();
            ok = false;
        }
        // Counted after the commit or rollback, so the count shows only the log rows that outlived
        // the transaction.
        if (logsDepois)
            *logsDepois = lerLog(c).size();
        return ok;
    }

    qint64 registros(qint64 id)
    {
        // 1 after a commit, 0 after a rollback.
        return banco.inteiroDe(
            QStringLiteral("select count(*) from orbis_pec.registro_abate where id_registro_abate = %1").arg(id));
    }

    // The correlation message computed here from the lot's own rows.
    QByteArray corpoEsperado()
    {
        Consulta q(banco.conexao());
        // The supplier fields take the rural property's CNPJ and producer registration when
        // present, otherwise the entity's; the invoice list comes from CONCATENA_NOTA_PRODUTOR.
        q.setSql(QStringLiteral(
            "select nvl(pr.cnpj_propriedade, f.cpf_cnpj) cnpj, nvl(pr.inscricao_produtor, f.rg_inscricao) ie, "
            "       orbis_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(oc.id_ordem_compra_gado) nfs "
            "  from orbis_pec.ordem_compra_gado oc "
            " inner join orbis_pec.propriedade_rural pr on pr.id_propriedade_rural = oc.id_propriedade_rural "
            " inner join orbis_ven.entidade f on f.id_entidade = oc.id_entidade_proprietario "
            " where oc.id_ordem_compra_gado = :ordem"));
        q.setFloat(QStringLiteral("ordem"), idOrdem);
        q.abrir();
        // v_nr_sequencial_final is the lot's lowest registration sequence plus its head count
        // minus one: lowest 17 with 43 head gives 59. The lowest is read on the same connection,
        // so it counts the uncommitted registration too.
        const qint64 cabecas = banco.inteiroDe(
            QStringLiteral("select sum(quantidade) from orbis_pec.lote_abate_curral where id_lote_abate = %1").arg(idLote));
        const qint64 menor = banco.inteiroDe(
            QStringLiteral("select min(sequencia_abate) from orbis_pec.registro_abate where id_lote_abate = %1").arg(idLote));
        // The first arg call fills %1 to %4 and idOrdem fills %5. sequenciaLote fills both %6: the
        // lot suffix and v_nr_escala_abate. For order 345 and lot sequence 2 that gives "345-2"
        // and 2. Then sequencia fills %7 and the final sequence %8.
        return QStringLiteral("{\"v_dt_abate\":\"%1\",\"v_forn_cpf_cnpj\":\"%2\",\"v_forn_ie\":\"%3\",\"v_forn_nfes\":\"%4\","
                              "\"v_nr_lote_abate\":\"%5-%6\",\"v_nr_sequencial\":%7,\"v_nr_sequencial_final\":%8,"
                              "\"v_nr_escala_abate\":%6}")
            .arg(dataAbate.toString(QStringLiteral("yyyy-MM-dd")),
                 escaparTextoJson(q.campo(QStringLiteral("CNPJ")).comoTexto()),
                 escaparTextoJson(q.campo(QStringLiteral("IE")).comoTexto()),
                 escaparTextoJson(q.campo(QStringLiteral("NFS")).comoTexto()))
            .arg(idOrdem)
            .arg(sequenciaLote)
            .arg(sequencia)
            .arg(menor + cabecas - 1)
            .toUtf8();
    }

    // Keeps only requests whose path maps to EnviaCorrelacionamentoAbate, leaving out the
    // authentications.
    QList<RequisicaoRecebida> correlacoes() const
    {
        QList<RequisicaoRecebida> r;
        for (const auto &req : servico->requisicoes())
            if (ServicoEcotrace::operacaoDoCaminho(req.caminho) == QLatin1String("EnviaCorrelacionamentoAbate"))
                r.append(req);
        return r;
    }

    std::unique_ptr<ServicoEcotrace> servico;
    BancoTeste banco;
    qint64 idLote = 0, sequenciaLote = 0, idOrdem = 0, idEspecie = 0, sequencia = 0;
    int empresa = 0;
    QDate dataAbate;
};

TEST_F(CorrelacionamentoTeste, EnviaOCorpoExatoEConfirma)
{
    // The demo database comes with the integration and its resources configured.
    ASSERT_TRUE(IntegracaoEcotraceConfigurada(banco.conexao()));
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    ASSERT_TRUE(correlacionarEConfirmar(id, &erro)) << erro.toStdString();
    EXPECT_EQ(registros(id), 1);
    const auto enviadas = correlacoes();
    ASSERT_EQ(enviadas.size(), 1);
    EXPECT_EQ(enviadas[0].corpo, corpoEsperado());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    // What it was sent for: lot, sequence, registration, document (the ear
    // tag, none here) and slaughter date.
    EXPECT_EQ(log[0].identificador, QStringLiteral("Lote %1-%2 - Sequêncial %3 - Registro %4 - Brinco  - Abate %5")
                                        .arg(idOrdem)
                                        .arg(sequenciaLote)
                                        .arg(sequencia)
                                        .arg(id)
                                        .arg(dataAbate.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(log[0].situacao, QStringLiteral("Executada"));
    // The log keeps the exact text that went on the wire.
    EXPECT_EQ(log[0].jsonEnvio.toUtf8(), enviadas[0].corpo);
}

// The commit's outcome for what the service does.
struct CasoFalha {
    const char *nome;
    int status;
    // Times the scripted error is served; 0 scripts nothing.
    int vezes;
    // Close every listening socket before the send.
    bool pararServico;
    bool confirma;
    QString erro;
    std::size_t logsMantidos; // log rows kept after the commit or the rollback
};

class CorrelacionamentoFalhaTeste : public CorrelacionamentoTeste,
                                    public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(CorrelacionamentoFalhaTeste, DesfazOuConfirma)
{
    const auto &c = GetParam();
    if (c.pararServico)
        for (QTcpServer *s : servico->servers())
            s->close();
    if (c.vezes > 0) {
        RespostaRoteirizada r;
        r.caminho = QStringLiteral("CorrelacionamentoAbate");
        r.status = c.status;
        // The scripted error is for the correlation; the authentication answers normally. The
        // error key is what the failure text is taken from.
        r.corpo = "{\"error\":\"Escala n\\u00e3o encontrada\"}";
        r.vezes = c.vezes;
        servico->adicionarRoteiro(r);
    }
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    std::size_t logs = 0;
    // Every attempt logs a row, and the rows stay after a rollback. Three errors roll back with
    // the error key's text; two errors and then a success commit with no text. Each way, three
    // rows are kept.
    EXPECT_EQ(correlacionarEConfirmar(id, &erro, &logs), c.confirma);
    EXPECT_EQ(erro, c.erro);
    EXPECT_EQ(registros(id), c.confirma ? 1 : 0);
    EXPECT_EQ(logs, c.logsMantidos);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, CorrelacionamentoFalhaTeste,
    ::testing::Values(
        CasoFalha{"tresFalhasDesfaz", 500, 3, false, false, QStringLiteral("Escala não encontrada"), 3},
        CasoFalha{"duasFalhasConfirma", 500, 2, false, true, QString(), 3},
        CasoFalha{"servicoParadoDesfaz", 0, 0, true, false,
                  QStringLiteral("Autenticação falhou: Socket Error - Servidor não Localizado"), 3}),
    [](const auto &info) { return std::string(info.param.nome); });

// Without the resource, the send logs one row with resource id 0 and returns normally. The
// registration then commits, and nothing reaches the service.
TEST_F(CorrelacionamentoTeste, RecursoAusenteConfirmaSemEnviar)
{
    banco.executar(QStringLiteral("delete from orbis_mat.integracao_recurso where nome_recurso = 'EnviaCorrelacionamentoAbate'"));
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    ASSERT_TRUE(correlacionarEConfirmar(id, &erro)) << erro.toStdString();
    EXPECT_EQ(registros(id), 1);
    EXPECT_TRUE(servico->requisicoes().isEmpty());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].idRecurso, 0);
}

TEST_F(CorrelacionamentoTeste, UrlComCaminhoDepoisDaPorta)
{
    // The service under a path: the authentication goes below it, and the
    // resource (a path from the root) to the same scheme, host and port.
    banco.executar(QStringLiteral("update orbis_mat.integracao_api set url = '%1/api' where nome = 'ECOTRACE'")
                       .arg(servico->urlBase()));
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    ASSERT_TRUE(correlacionarEConfirmar(id, &erro)) << erro.toStdString();
    EXPECT_EQ(registros(id), 1);
    const auto &req = servico->requisicoes();
    // Two requests: the authentication under /api, and the correlation at the resource's own path
    // from the root.
    ASSERT_EQ(req.size(), 2);
    EXPECT_EQ(req[0].caminho, QStringLiteral("/api/Ecotrace/Autenticacao"));
    EXPECT_EQ(ServicoEcotrace::operacaoDoCaminho(req[1].caminho), QStringLiteral("EnviaCorrelacionamentoAbate"));
}

TEST_F(CorrelacionamentoTeste, UrlSemPortaUsaADoEsquema)
{
    // No port: the scheme's own (80 here, where nothing of these tests
    // listens). The correlation is attempted three times, each logged, and
    // its failure rolls the registration back; no conversion error stops it
    // before.
    banco.executar(QStringLiteral("update orbis_mat.integracao_api set url = 'http://127.0.0.1' where nome = 'ECOTRACE'"));
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    std::size_t logs = 0;
    EXPECT_FALSE(correlacionarEConfirmar(id, &erro, &logs));
    // The failure text must not be a message about an integer.
    EXPECT_FALSE(erro.contains(QStringLiteral("inteiro"))) << erro.toStdString();
    EXPECT_EQ(logs, 3u);
    EXPECT_EQ(registros(id), 0);
    EXPECT_TRUE(servico->requisicoes().isEmpty());
}

// A URL that is not HTTP fails before any attempt. The error quotes the URL, no log row is
// written, and the registration is rolled back.
TEST_F(CorrelacionamentoTeste, UrlQueNaoEHttpDesfazSemTentar)
{
    banco.executar(QStringLiteral("update orbis_mat.integracao_api set url = 'ftp://eco.example' where nome = 'ECOTRACE'"));
    const qint64 id = registrar(Valor(double(idEspecie)));
    QString erro;
    std::size_t logs = 0;
    EXPECT_FALSE(correlacionarEConfirmar(id, &erro, &logs));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("URL do serviço ECOTRACE inválida: \"ftp://eco.example\""))) << erro.toStdString();
    EXPECT_EQ(logs, 0u);
    EXPECT_EQ(registros(id), 0);
}

TEST_F(CorrelacionamentoTeste, SemLinhaDeCorrelacionamentoNadaEnviaERegistraOMotivo)
{
    // A registration whose species matches no row gives no correlation row:
    // a message of nulls and zeros is not sent; one failure row says why and
    // the registration is committed.
    const qint64 id = registrar(Valor());
    QString erro;
    ASSERT_TRUE(correlacionarEConfirmar(id, &erro)) << erro.toStdString();
    EXPECT_TRUE(correlacoes().isEmpty());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.at(0).identificador, QStringLiteral("Lote %1-%2 - Sequêncial %3 - Registro %4 - Brinco  - Abate %5")
                                           .arg(idOrdem)
                                           .arg(sequenciaLote)
                                           .arg(sequencia)
                                           .arg(id)
                                           .arg(dataAbate.toString(QStringLiteral("dd/MM/yyyy"))));
    EXPECT_EQ(log.at(0).jsonEnvio, QStringLiteral("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO"));
    EXPECT_TRUE(log.at(0).jsonRetorno.contains(QStringLiteral("espécie não cadastrada"))) << log.at(0).jsonRetorno.toStdString();
    EXPECT_NE(log.at(0).situacao, QStringLiteral("Executada"));
}

// With no resource and no API rows, IntegracaoEcotraceConfigurada returns false.
TEST_F(CorrelacionamentoTeste, IntegracaoNaoConfigurada)
{
    banco.executar(QStringLiteral("delete from orbis_mat.integracao_recurso"));
    banco.executar(QStringLiteral("delete from orbis_mat.integracao_api"));
    EXPECT_FALSE(IntegracaoEcotraceConfigurada(banco.conexao()));
}

} // namespace
