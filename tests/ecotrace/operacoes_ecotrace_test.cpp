// The client's other operations, each a family member of the correlation:
// what goes on the wire, how often, what is logged and how each one ends.
#include "cliente_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Runs each client operation other than the correlation against the scripted local service. For
// every operation it checks the HTTP method, the path and the exact body or query, the number of
// requests a row or a failure causes, and which rows reach the log table. Each test fills an
// in-memory data set, takes a fresh client from the fixture, and reads back the recorded requests
// and log rows. The log table is shared within a test, so row counts accumulate across clients.
// roteiro scripts a status and body for the next N requests whose path matches. kAbate appears in
// the bodies as the date alone, 2024-05-20.
const QDateTime kAbate(QDate(2024, 5, 20), QTime(0, 0));

class OperacoesTeste : public ClienteEcotraceTeste {
protected:
    // The requests other than the authentications.
    QList<RequisicaoRecebida> operacoes() const
    {
        QList<RequisicaoRecebida> r;
        for (const auto &req : servico->requisicoes())
            if (!req.caminho.endsWith(QLatin1String("/Autenticacao")) && !req.caminho.endsWith(QLatin1String("/get-token")))
                r.append(req);
        return r;
    }
};

// The one-row weight operations: body from the current (or last) row.
struct CasoPeso {
    const char *nome;
    // A pointer to member lets one table row choose which client method the shared test body
    // calls.
    bool (TFMXEcoTrace::*operacao)(ConjuntoDados *);
    QString caminho;
    QByteArray corpo;
    QString textoSemConjunto; // json_envio logged for a null data set
};

class OperacoesPeso : public OperacoesTeste, public ::testing::WithParamInterface<CasoPeso> {};

TEST_P(OperacoesPeso, CorpoDaLinhaELog)
{
    const auto &c = GetParam();
    // Two rows are added, and the test positions on the first. The update operations read that
    // current row (17, band 2), while the cancellation reads the last row (18, band 1).
    ConjuntoMemoria ds({"DATA_ABATE", "SEQUENCIA", "CARCACA", "PESO", "ID_LOTE_ECOTRACE"},
                       {TipoCampo::DataHora, TipoCampo::Inteiro32, TipoCampo::Inteiro32, TipoCampo::Float, TipoCampo::Texto});
    ds.adicionarLinha({Valor(kAbate), Valor(17), Valor(2), Valor(128.4), Valor("345-2")});
    ds.adicionarLinha({Valor(kAbate), Valor(18), Valor(1), Valor(130.0), Valor("345-2")});
    ds.primeiro();
    auto cliente = novoCliente();
    // Calls the chosen method through the member pointer on the raw client.
    EXPECT_TRUE((cliente.get()->*c.operacao)(&ds));
    const auto ops = operacoes();
    // A single POST is expected even though the data set has two rows, because these operations
    // send one row per call.
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].metodo, "POST");
    EXPECT_EQ(ops[0].caminho, c.caminho);
    EXPECT_EQ(ops[0].corpo, c.corpo);
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].situacao, QStringLiteral("Executada"));
    // The logged json_envio must be byte-for-byte the body that went out. PESO 128.4 shows up as
    // the string "128.40".
    EXPECT_EQ(log[0].jsonEnvio.toUtf8(), c.corpo);

    // No data set: nothing goes out and one failure row is logged.
    servico->limparRequisicoes();
    auto outro = novoCliente();
    // With a null data set the call returns false before any request, and the failure is still
    // logged.
    EXPECT_FALSE((outro.get()->*c.operacao)(nullptr));
    EXPECT_TRUE(servico->requisicoes().isEmpty());
    const auto depois = lerLog(banco.conexao());
    // The first case's row stays in the shared log, so the new failure row is at index 1.
    ASSERT_EQ(depois.size(), 2u);
    EXPECT_EQ(depois[1].jsonEnvio, c.textoSemConjunto);
    EXPECT_EQ(depois[1].situacao, QStringLiteral("Falha na Execução"));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, OperacoesPeso,
    ::testing::Values(
        CasoPeso{"AtualizaPesoResgate", &TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO, "/Ecotrace/AtualizaPesoResgate",
                 "{\"in_dt_abate\":\"2024-05-20\",\"in_nr_sequencial\":17,\"in_nr_banda\":2,\"in_peso\":\"128.40\","
                 "\"in_nr_lote_abate\":\"345-2\"}",
                 "Problema com a geração do JSON em AtualizaPesoResgateMETODO"},
        CasoPeso{"AtualizaPeso", &TFMXEcoTrace::AtualizaPesoEcotraceMETODO, "/Ecotrace/AtualizaPeso",
                 "{\"in_dt_abate\":\"2024-05-20\",\"in_nr_sequencial\":17,\"in_nr_banda\":2,\"in_peso\":\"128.40\"}",
                 "Problema com a geração do JSON em AtualizaPesoMETODO"},
        // The cancellation takes the data set's last row.
        CasoPeso{"CancelaPeso", &TFMXEcoTrace::CancelaPesoEcotraceMETODO, "/Ecotrace/CancelaPeso",
                 "{\"in_dt_abate\":\"2024-05-20\",\"in_nr_sequencial\":18,\"in_nr_banda\":1,\"in_nr_lote_abate\":\"345-2\"}",
                 "Problema com a geração do JSON em CancelaPesoMETODO"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(OperacoesTeste, ClassificacaoDaLinhaAtualAteOFim)
{
    ConjuntoMemoria ds({"ID_ACABAMENTO", "DATA_ABATE", "PESO", "NR_SEQUENCIAL", "ST_SISBOV", "ID_DESTINO_MERCADO"},
                       {TipoCampo::Inteiro32, TipoCampo::DataHora, TipoCampo::Float, TipoCampo::Inteiro32,
                        TipoCampo::Texto, TipoCampo::Inteiro32});
    for (int seq : {5, 6, 7})
        ds.adicionarLinha({Valor(2), Valor(kAbate), Valor(251.75), Valor(seq), Valor("BR 105"), Valor(3)});
    // irPara is zero-based, which is why the expected sequence is 6 + i.
    ds.irPara(1);
    auto cliente = novoCliente();
    EXPECT_TRUE(cliente->EnviaClassificaoAbateEcotraceMETODO(&ds));
    const auto ops = operacoes();
    ASSERT_EQ(ops.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ops[i].caminho, QStringLiteral("/Ecotrace/EnviaClassificacaoAbate"));
        EXPECT_EQ(ops[i].corpo,
                  QStringLiteral("{\"in_id_acabamento\":2,\"in_id_conformacao\":0,\"in_flag_contusao\":0,"
                                 "\"in_dt_abate\":\"2024-05-20\",\"in_id_destino_abate\":0,\"in_id_destino_mercado\":3,"
                                 "\"in_st_genero_animal\":\"\",\"in_st_forn_cpf_cnpj\":\"\",\"in_nr_escala_abate\":0,"
                                 "\"in_id_empresa_abate\":\"\",\"in_st_forn_ie\":\"\",\"in_id_status_integracao\":0,"
                                 "\"in_nr_banda\":0,\"in_id_maturidade\":0,\"in_nr_lote_abate\":\"\",\"in_id_raca\":0,"
                                 "\"in_nr_sequencial\":%1,\"in_nr_sequencial_final\":0,\"in_st_sisbov\":\"BR\\u0020105\","
                                 "\"in_st_chip\":\"\",\"in_peso\":\"251.75\",\"in_dif\":\"\",\"in_cod_barra_ind\":\"\"}")
                      .arg(6 + i)
                      .toUtf8());
    }
    EXPECT_EQ(lerLog(banco.conexao()).size(), 2u);

    // Every row failing three times: false, three rows per animal, no error.
    servico->limparRequisicoes();
    // Three scripted 500s are enough to exhaust every attempt the operation makes for one row.
    roteiro(QStringLiteral("EnviaClassificacaoAbate"), 500, "{\"error\":\"x\"}", 3);
    // Only the last row remains, so its three failed attempts add three log rows to the earlier
    // two, giving 5. The call returns false instead of throwing.
    ds.irPara(2);
    auto outro = novoCliente();
    EXPECT_FALSE(outro->EnviaClassificaoAbateEcotraceMETODO(&ds));
    EXPECT_EQ(lerLog(banco.conexao()).size(), 5u);
    // A null data set returns false without adding a log row, unlike the weight operations.
    EXPECT_FALSE(outro->EnviaClassificaoAbateEcotraceMETODO(nullptr));
    EXPECT_EQ(lerLog(banco.conexao()).size(), 5u);
}

// The barcode request is a GET with four query parameters and an empty body. The second row shows
// that a null date is written as the literal null. It also shows that "&" and the space in the lot
// text are percent-encoded, so the query still has exactly four items and the value decodes back
// intact.
TEST_F(OperacoesTeste, CodigoDeBarrasPorConsulta)
{
    ConjuntoMemoria ds({"DT_ABATE", "NR_SEQUENCIAL", "NR_LOTE_ABATE", "NR_LADO", "ID_CARCACA_PESAGEM"},
                       {TipoCampo::DataHora, TipoCampo::Inteiro32, TipoCampo::Texto, TipoCampo::Inteiro32,
                        TipoCampo::Inteiro32});
    ds.adicionarLinha({Valor(kAbate), Valor(17), Valor("345-2"), Valor(1), Valor(900)});
    // A value cannot add parameters of its own.
    ds.adicionarLinha({Valor(), Valor(18), Valor("1&x=2 b"), Valor(2), Valor(901)});
    auto cliente = novoCliente();
    EXPECT_TRUE(cliente->SolicitaCodigoBarrasEcotraceMETODO(&ds));
    const auto ops = operacoes();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].metodo, "GET");
    EXPECT_EQ(ops[0].caminho, QStringLiteral("/Ecotrace/SolicitaCodigoBarras"));
    // The parameters appear in this fixed order.
    EXPECT_EQ(ops[0].consulta, QStringLiteral("in_dt_abate=2024-05-20&in_nr_sequencial=17&in_nr_lote_abate=345-2&in_nr_lado=1"));
    EXPECT_TRUE(ops[0].corpo.isEmpty());
    const QUrlQuery segunda(ops[1].consulta);
    EXPECT_EQ(segunda.queryItems().size(), 4);
    EXPECT_EQ(segunda.queryItemValue(QStringLiteral("in_dt_abate")), QStringLiteral("null"));
    EXPECT_EQ(segunda.queryItemValue(QStringLiteral("in_nr_lote_abate"), QUrl::FullyDecoded), QStringLiteral("1&x=2 b"));

    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 2u);
    // The identifier combines sequence, side and lot, and the logged json_envio is the query
    // string, since there is no body.
    EXPECT_EQ(log[0].identificador, QStringLiteral("Sequência: 17 Banda: 1 Lote: 345-2"));
    EXPECT_EQ(log[0].mensagemRetorno, QStringLiteral("Código Solicitado com Sucesso"));
    EXPECT_EQ(log[0].jsonEnvio, ops[0].consulta);
    EXPECT_EQ(log[0].idRecurso, 73);
}

// The carcass column is read only after the answer, so the call still reaches the service. Three
// requests go out and three rows are logged, and the last row names the missing column and marks a
// failure.
TEST_F(OperacoesTeste, CodigoDeBarrasSemColunaDaCarcacaFalhaDepoisDoEnvio)
{
    ConjuntoMemoria ds({"DT_ABATE", "NR_SEQUENCIAL", "NR_LOTE_ABATE", "NR_LADO"});
    ds.adicionarLinha({Valor(kAbate), Valor(17), Valor("345-2"), Valor(1)});
    auto cliente = novoCliente();
    EXPECT_FALSE(cliente->SolicitaCodigoBarrasEcotraceMETODO(&ds));
    EXPECT_EQ(operacoes().size(), 3);
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].mensagemRetorno, QStringLiteral("Campo 'ID_CARCACA_PESAGEM' não encontrado"));
    EXPECT_EQ(log[2].situacao, QStringLiteral("Falha na Execução"));
}

// The scale is one POST of a JSON array with one object per scale row. Text is escaped only
// minimally, so "São José" and "€" appear literally. Absent columns come out as "" or null. Every
// object nests the whole notes data set as its last member, and each note number becomes a string.
TEST_F(OperacoesTeste, EscalaComNotasEAcentosLegiveis)
{
    ConjuntoMemoria escala({"NUMERO_ORDEM_PRODUCAO", "DATA_ABATE", "PROPRIEDADE_RURAL", "QUANTIDADE", "SEQUENCIA"},
                           {TipoCampo::Texto, TipoCampo::DataHora, TipoCampo::Texto, TipoCampo::Inteiro32,
                            TipoCampo::Inteiro32});
    escala.adicionarLinha({Valor("OP-1"), Valor(kAbate), Valor("Fazenda São José"), Valor(12), Valor(2)});
    escala.adicionarLinha({Valor("OP-2"), Valor(kAbate), Valor("Sítio €"), Valor(3), Valor(3)});
    ConjuntoMemoria notas({"CHAVE_ACESSO", "NUMERO_NOTA_FISCAL_PRODUTOR", "SERIE"});
    notas.adicionarLinha({Valor("3524"), Valor(15), Valor("1")});
    notas.adicionarLinha({Valor("3525"), Valor(16), Valor("1")});
    auto cliente = novoCliente();
    EXPECT_TRUE(cliente->EscalaAbateEcotraceMETODO(&escala, &notas));
    const auto ops = operacoes();
    ASSERT_EQ(ops.size(), 1);
    const QString corpo = QString::fromUtf8(ops[0].corpo);
    // The prefix pins the member order at the start of each object.
    EXPECT_TRUE(corpo.startsWith(QStringLiteral("[{\"nr_op\":\"OP-1\",\"dt_abate\":\"2024-05-20\",\"cnpj_emp_destino\":\"\","
                                                "\"faz_nome\":\"Fazenda São José\",")))
        << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"faz_nome\":\"Sítio €\"")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"faz_num_lar_lau\":\"\"")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"qtde\":12,")));
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"dt_alteracao_escala\":null,\"id_monitoramento\":\"\",\"notas_fiscais\":"
                                              "[{\"chave\":\"3524\",\"numero\":\"15\",\"serie\":\"1\"},"
                                              "{\"chave\":\"3525\",\"numero\":\"16\",\"serie\":\"1\"}]}")));
    // Parsing the body proves the minimally escaped output is still valid JSON: two objects, the
    // second with both notes.
    const QJsonDocument doc = QJsonDocument::fromJson(ops[0].corpo);
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().size(), 2);
    EXPECT_EQ(doc.array().at(1).toObject().value(QStringLiteral("notas_fiscais")).toArray().size(), 2);
}

TEST_F(OperacoesTeste, EscalaSemLinhasEComFalha)
{
    ConjuntoMemoria vazia({"NUMERO_ORDEM_PRODUCAO"});
    auto cliente = novoCliente();
    // An empty scale generates no JSON, so no request is sent and one log row records fixed
    // generation messages. The return column holds a built msg/success object.
    EXPECT_FALSE(cliente->EscalaAbateEcotraceMETODO(&vazia, nullptr));
    EXPECT_TRUE(servico->requisicoes().isEmpty());
    auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].jsonEnvio, QStringLiteral("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"));
    EXPECT_EQ(log[0].jsonRetorno,
              QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.\",\"success\":false}"));

    ConjuntoMemoria escala({"NUMERO_ORDEM_PRODUCAO"});
    escala.adicionarLinha({Valor("OP-1")});
    // Three scripted 500s give three log rows after the first, 4 in total. The last message joins
    // the fixed advice and the service's error text with a carriage return.
    roteiro(QStringLiteral("EscalaAbate"), 500, "{\"error\":\"Escala fechada\"}", 3);
    auto outro = novoCliente();
    EXPECT_FALSE(outro->EscalaAbateEcotraceMETODO(&escala, nullptr));
    log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3].mensagemRetorno,
              QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                             "Por favor, contacte o Setor de TI!\rEscala fechada"));
}

// The dead-weight cancellation sends an empty body, and a successful exchange writes no log row.
TEST_F(OperacoesTeste, CancelaPesoMorto)
{
    auto cliente = novoCliente();
    EXPECT_TRUE(cliente->CancelaPesoMortoEcotraceMETODO());
    const auto ops = operacoes();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].caminho, QStringLiteral("/Ecotrace/CancelaPesoMorto"));
    EXPECT_TRUE(ops[0].corpo.isEmpty());
    EXPECT_TRUE(lerLog(banco.conexao()).empty()); // the exchange is not logged

    // Without a token: three logged authentication failures and false.
    roteiro(QStringLiteral("Autenticacao"), 401, "{\"error\":\"Usu\\u00e1rio ou senha inv\\u00e1lidos\"}", 3);
    auto outro = novoCliente();
    EXPECT_FALSE(outro->CancelaPesoMortoEcotraceMETODO());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 3u);
    for (const auto &l : log) {
        EXPECT_EQ(l.jsonEnvio, QStringLiteral("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "));
        EXPECT_EQ(l.jsonRetorno, QStringLiteral("{\"msg\": \"Usuário ou senha inválidos\", \"success\": false}"));
    }

    // A request error after a token is raised to the caller.
    roteiro(QStringLiteral("CancelaPesoMorto"), 500, "{\"error\":\"Peso inexistente\"}", 1);
    auto terceiro = novoCliente();
    try {
        terceiro->CancelaPesoMortoEcotraceMETODO();
        ADD_FAILURE() << "no error raised";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Peso inexistente"));
    }
}

// This query uses the other authentication style: a JSON email/password POST to /auth/get-token,
// then a GET carrying a Bearer header. The date is sent as slaughterDt, and the response body is
// copied into retorno.
TEST_F(OperacoesTeste, ConsultaSequencialPeloCaminhoRest)
{
    auto cliente = novoCliente();
    QString retorno;
    EXPECT_TRUE(cliente->ConsultaSequencialMETODO_IA(QDate(2024, 5, 20), QStringLiteral("17"), 1, retorno));
    const auto &req = servico->requisicoes();
    // Unfiltered requests are used here, so the token request is counted too.
    ASSERT_EQ(req.size(), 2);
    EXPECT_EQ(req[0].caminho, QStringLiteral("/auth/get-token"));
    EXPECT_EQ(req[0].corpo, "{\"email\":\"integracao@teste.local\",\"password\":\"s3nh@-do-servico\"}");
    EXPECT_EQ(req[1].metodo, "GET");
    EXPECT_EQ(req[1].caminho, QStringLiteral("/api/ConsultaSequencial"));
    EXPECT_EQ(req[1].consulta, QStringLiteral("sequenceNr=17&sideNr=1&slaughterDt=2024-05-20"));
    EXPECT_TRUE(req[1].cabecalho("Authorization").startsWith("Bearer "));
    EXPECT_EQ(QJsonDocument::fromJson(retorno.toUtf8()).object().value(QStringLiteral("found")).toBool(), true);
}

// Each case fails three times and adds three log rows. A 201 with an empty body is still a
// failure. A missing message becomes "Erro desconhecido", and the authentication text has two
// spaces before it.
TEST_F(OperacoesTeste, ConsultaSequencialFalhas)
{
    struct Caso {
        QString caminho;
        int status;
        QByteArray corpo;
        QString texto;
    };
    const std::vector<Caso> casos{
        {QStringLiteral("ConsultaSequencial"), 500, "{\"message\":\"Sem dados\"}",
         QStringLiteral("O Serviço (/api/ConsultaSequencial) falhou. Código: 500 Mensagem: Sem dados")},
        {QStringLiteral("ConsultaSequencial"), 201, "", 
         QStringLiteral("O Serviço (/api/ConsultaSequencial) falhou. Código: 201 Mensagem: Erro desconhecido")},
        {QStringLiteral("get-token"), 401, "", QStringLiteral("Autenticação falhou. Código: 401 Mensagem:  Erro desconhecido")},
    };
    std::size_t linhas = 0;
    for (const auto &c : casos) {
        roteiro(c.caminho, c.status, c.corpo, 3);
        auto cliente = novoCliente();
        // Preset so that the check below proves a failure clears retorno.
        QString retorno = QStringLiteral("antes");
        EXPECT_FALSE(cliente->ConsultaSequencialMETODO_IA(QDate(2024, 5, 20), QStringLiteral("17"), 1, retorno));
        EXPECT_TRUE(retorno.isEmpty());
        const auto log = lerLog(banco.conexao());
        linhas += 3;
        ASSERT_EQ(log.size(), linhas);
        EXPECT_EQ(log.back().mensagemRetorno, c.texto);
    }
    // A missing resource reaches the caller.
    banco.executar(QStringLiteral("DELETE FROM ORBIS_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'ConsultaSequencial'"));
    auto cliente = novoCliente();
    QString retorno;
    EXPECT_THROW(cliente->ConsultaSequencialMETODO_IA(QDate(2024, 5, 20), QStringLiteral("17"), 1, retorno), Erro);
}

} // namespace
