// The ECOTRACE client against the local service as a real HTTP peer on
// loopback, with the integration log written by the enterprise database's
// stored routine.
#include "cliente_fixture.h"
#include "fmx_ecotrace.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

const QString kCorpoCorrelacionamento = QStringLiteral(
    "{\"v_dt_abate\":\"2024-05-20\",\"v_forn_cpf_cnpj\":\"12.345.678\\u002F0001-90\","
    "\"v_forn_ie\":\"ISENTO\\u00201\",\"v_forn_nfes\":\"1001\\u002C1002\",\"v_nr_lote_abate\":\"345-2\","
    "\"v_nr_sequencial\":17,\"v_nr_sequencial_final\":59,\"v_nr_escala_abate\":2}");

// One in-memory row shaped like the correlation query's result. The 06:15 time of DATA_ABATE never
// reaches the body, and ID_REGISTRO_ABATE (900) has no key in kCorpoCorrelacionamento.
std::unique_ptr<ConjuntoMemoria> linhaCorrelacionamento()
{
    auto ds = std::make_unique<ConjuntoMemoria>(
        QStringList{"DATA_ABATE", "ST_FORN_CPF_CNPJ", "ST_FORN_IE", "FORN_NFS", "NR_LOTE_ABATE", "NR_SEQUENCIAL",
                    "NR_SEQUENCIAL_FINAL", "ID_ESCALA_ABATE", "ID_REGISTRO_ABATE"},
        std::vector<TipoCampo>{TipoCampo::DataHora, TipoCampo::Texto, TipoCampo::Texto, TipoCampo::Texto,
                               TipoCampo::Texto, TipoCampo::Inteiro32, TipoCampo::Inteiro32, TipoCampo::Inteiro32,
                               TipoCampo::Inteiro32});
    ds->adicionarLinha({Valor(QDateTime(QDate(2024, 5, 20), QTime(6, 15))), Valor("12.345.678/0001-90"),
                        Valor("ISENTO 1"), Valor("1001,1002"), Valor("345-2"), Valor(17), Valor(59), Valor(2),
                        Valor(900)});
    return ds;
}

// QJsonDocument::fromJson gives an empty document for text that is not JSON. A malformed log field
// then reads as an empty object, and the caller's value check fails instead of crashing.
QJsonObject objeto(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Nothing is scripted, so the service answers normally: one authentication, one send and exactly
// one log row.
TEST_F(ClienteEcotraceTeste, CorrelacionamentoNoFio)
{
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    ASSERT_TRUE(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get()));

    const auto &req = servico->requisicoes();
    ASSERT_EQ(req.size(), 2);
    EXPECT_EQ(req[0].metodo, "POST");
    EXPECT_EQ(req[0].caminho, QStringLiteral("/Ecotrace/Autenticacao"));
    EXPECT_EQ(req[0].cabecalho("Cache-Control"), "no-cache");
    EXPECT_EQ(req[0].cabecalho("Content-Type"), "application/json");
    // The fixture's CGC, 12.345.678/0001-90, goes out as 14 digits with the punctuation stripped.
    // The e-mail and password are the ones stored in INTEGRACAO_API.
    EXPECT_EQ(req[0].corpo,
              "{\"cnpj\":\"12345678000190\",\"email\":\"integracao@teste.local\",\"password\":\"s3nh@-do-servico\"}");

    EXPECT_EQ(req[1].metodo, "POST");
    EXPECT_EQ(req[1].caminho, QStringLiteral("/Ecotrace/EnviaCorrelacionamentoAbate"));
    EXPECT_EQ(req[1].cabecalho("Cache-Control"), "no-cache");
    // The header is looked up here with a lower-case t. The loop below counts Content-Type names
    // without regard to case, so two differently cased copies would break the count of one.
    EXPECT_EQ(req[1].cabecalho("Content-type"), "application/json");
    int tiposDeConteudo = 0;
    for (const auto &[nome, valor] : req[1].cabecalhos)
        tiposDeConteudo += nome.compare("Content-Type", Qt::CaseInsensitive) == 0 ? 1 : 0;
    EXPECT_EQ(tiposDeConteudo, 1);
    // The token issued by the authentication comes back only in x-access-token; no Authorization
    // header is sent.
    const QByteArray token = req[1].cabecalho("x-access-token");
    EXPECT_EQ(token.size(), 48);
    EXPECT_FALSE(req[1].possuiCabecalho("Authorization"));
    EXPECT_EQ(req[1].corpo, kCorpoCorrelacionamento.toUtf8());

    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    // The resource id and the log key are both 71, the INTEGRACAO_RECURSO id the fixture gave
    // EnviaCorrelacionamentoAbate.
    EXPECT_EQ(log[0].idRecurso, 71);
    EXPECT_EQ(log[0].chave, 71);
    EXPECT_EQ(log[0].situacao, QStringLiteral("Executada"));
    EXPECT_EQ(log[0].identificador, QStringLiteral("Lote 345-2 - Sequêncial 17"));
    EXPECT_EQ(log[0].jsonEnvio, kCorpoCorrelacionamento);
    // The stored reply is the client's own MSGRetorno, and it must not contain the token sent in
    // the header.
    EXPECT_EQ(log[0].jsonRetorno, cliente->MSGRetorno());
    EXPECT_EQ(log[0].mensagemRetorno, QStringLiteral("EnviaCorrelacionamentoAbate recebido"));
    EXPECT_FALSE(log[0].dataHoraEstacao.isEmpty());
    EXPECT_FALSE(log[0].jsonRetorno.contains(QString::fromLatin1(token)));
}

// What the service answers and how the correlation ends.
struct CasoCorrelacionamento {
    const char *nome;
    QString caminho; // the scripted answers' path
    int status;
    QByteArray corpo;
    // How many times the scripted answer is served. In duasFalhasDepoisSucesso, 2 leaves the third
    // attempt to the service's normal answer.
    int vezes;
    // Delay before answering; 1500 in servicoParado exceeds the client's 1000 ms read limit.
    int atrasoMs;
    // Drop the connection without sending any answer.
    bool fechar;
    bool levanta;        // the last error reaches the caller
    QString textoErro;   // its text
    // SITUACAO of every log row in order, one row per attempt.
    QStringList situacoes;
    QString ultimaMensagem; // MENSAGEM_RETORNO of the last log row
    // Total requests the service saw. Each attempt costs an authentication plus, when that passes,
    // the correlation: three failed sends give 6 and three refused authentications give 3. A
    // negative value skips the check.
    int requisicoes;
};

class CorrelacionamentoFalhas : public ClienteEcotraceTeste,
                                public ::testing::WithParamInterface<CasoCorrelacionamento> {};

TEST_P(CorrelacionamentoFalhas, TentativasLogETexto)
{
    const auto &c = GetParam();
    // Bodies that do not start with '{' are served as text/html, so the non-JSON cases also carry
    // a non-JSON content type.
    roteiro(c.caminho, c.status, c.corpo, c.vezes, c.atrasoMs, c.fechar,
            c.corpo.startsWith('{') ? QByteArray("application/json") : QByteArray("text/html"));
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    // When the client gives up it raises Erro. Otherwise it returns true, even when the only log
    // row is a failure, as in the success-false cases.
    if (c.levanta) {
        try {
            cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get());
            ADD_FAILURE() << "no error raised";
        } catch (const Erro &e) {
            EXPECT_EQ(e.mensagem(), c.textoErro);
        }
    } else {
        EXPECT_TRUE(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get()));
    }
    const auto log = lerLog(banco.conexao());
    QStringList situacoes;
    // Every attempt logs the same sent body against resource 71, whatever the answer was.
    for (const auto &l : log) {
        situacoes << l.situacao;
        EXPECT_EQ(l.jsonEnvio, kCorpoCorrelacionamento);
        EXPECT_EQ(l.idRecurso, 71);
    }
    EXPECT_EQ(situacoes, c.situacoes);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().mensagemRetorno, c.ultimaMensagem);
    if (c.levanta) {
        // The last row's reply is the raised text wrapped by MontarJSONErro, not the service's raw
        // body.
        EXPECT_EQ(log.back().jsonRetorno, TFMXEcoTrace::MontarJSONErro(c.textoErro));
    }
    if (c.requisicoes >= 0) {
        EXPECT_EQ(servico->requisicoes().size(), c.requisicoes);
    }
}

const QString kFalha = QStringLiteral("Falha na Execução");
const QString kOk = QStringLiteral("Executada");
const QString kCorr = QStringLiteral("EnviaCorrelacionamentoAbate");
const QString kAut = QStringLiteral("Autenticacao");

// A 2xx answer is logged as one failure, without retry or raise, when its success is false
// (boolean or the text "false") or when it is not JSON. An error answer's text comes from its
// error, message or code key, or from the whole body when it is not JSON. Only a non-JSON
// authentication answer gets the "Autenticação falhou: " prefix. autenticacaoSemToken fails its
// first attempt and passes on the second: Falha then Executada over 3 requests.
INSTANTIATE_TEST_SUITE_P(
    Tabela, CorrelacionamentoFalhas,
    ::testing::Values(
        CasoCorrelacionamento{"tresFalhasComError", kCorr, 500, "{\"error\":\"Lote inexistente\"}", 3, 0, false, true,
                              "Lote inexistente", {kFalha, kFalha, kFalha}, "Lote inexistente", 6},
        CasoCorrelacionamento{"duasFalhasDepoisSucesso", kCorr, 500, "{\"error\":\"Lote inexistente\"}", 2, 0, false,
                              false, "", {kFalha, kFalha, kOk}, "EnviaCorrelacionamentoAbate recebido", 6},
        CasoCorrelacionamento{"sucessoComSuccessFalse", kCorr, 200,
                              "{\"msg\":\"Sequencial j\\u00e1 correlacionado\",\"success\":false}", 1, 0, false, false,
                              "", {kFalha}, QStringLiteral("Sequencial já correlacionado"), 2},
        CasoCorrelacionamento{"sucessoComSuccessTextoFalse", kCorr, 201, "{\"msg\":\"x\",\"success\":\"false\"}", 1, 0,
                              false, false, "", {kFalha}, "x", 2},
        CasoCorrelacionamento{"sucessoSemJson", kCorr, 200, "OK", 1, 0, false, false, "", {kFalha}, "OK", 2},
        CasoCorrelacionamento{"erroComMessage", kCorr, 400, "{\"message\":\"Campo obrigat\\u00f3rio\"}", 3, 0, false,
                              true, QStringLiteral("Campo obrigatório"), {kFalha, kFalha, kFalha},
                              QStringLiteral("Campo obrigatório"), 6},
        CasoCorrelacionamento{"erroComCode", kCorr, 422, "{\"code\":\"E42\"}", 3, 0, false, true, "E42",
                              {kFalha, kFalha, kFalha}, "E42", 6},
        CasoCorrelacionamento{"erroHtml", kCorr, 502, "<html><body>Bad gateway</body></html>", 3, 0, false, true,
                              "<html><body>Bad gateway</body></html>", {kFalha, kFalha, kFalha},
                              "<html><body>Bad gateway</body></html>", 6},
        // A service that was reached and dropped the connection is not one
        // that could not be found; each attempt sends its request once.
        CasoCorrelacionamento{"conexaoDerrubada", kCorr, 0, "", 3, 0, true, true,
                              QStringLiteral("O serviço encerrou a conexão sem responder"), {kFalha, kFalha, kFalha},
                              QStringLiteral("O serviço encerrou a conexão sem responder"), 6},
        CasoCorrelacionamento{"autenticacaoRecusada", kAut, 401, "{\"error\":\"Usu\\u00e1rio ou senha inv\\u00e1lidos\"}",
                              3, 0, false, true, QStringLiteral("Usuário ou senha inválidos"),
                              {kFalha, kFalha, kFalha}, QStringLiteral("Usuário ou senha inválidos"), 3},
        CasoCorrelacionamento{"autenticacaoSemJson", kAut, 503, "Servidor em manutencao", 3, 0, false, true,
                              QStringLiteral("Autenticação falhou: Servidor em manutencao"), {kFalha, kFalha, kFalha},
                              QStringLiteral("Autenticação falhou: Servidor em manutencao"), 3},
        CasoCorrelacionamento{"autenticacaoSemToken", kAut, 200, "{\"success\":true}", 1, 0, false, false, "",
                              {kFalha, kOk}, "EnviaCorrelacionamentoAbate recebido", 3},
        CasoCorrelacionamento{"servicoParado", kCorr, 0, "", 3, 1500, false, true,
                              QStringLiteral("Tempo de leitura esgotado (1000 ms)"), {kFalha, kFalha, kFalha},
                              QStringLiteral("Tempo de leitura esgotado (1000 ms)"), 6}),
    [](const auto &info) { return std::string(info.param.nome); });

// With every listening socket closed nothing answers. Each of the three attempts logs a row, and
// the raised text prefixes the authentication failure.
TEST_F(ClienteEcotraceTeste, ServicoFora)
{
    for (QTcpServer *s : servico->servers())
        s->close();
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    try {
        cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get());
        ADD_FAILURE() << "no error raised";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Autenticação falhou: Socket Error - Servidor não Localizado"));
    }
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 3u);
    // Here success is the boolean false, while the missing-resource row below writes it as the
    // string "false".
    EXPECT_EQ(log[2].jsonRetorno,
              QStringLiteral("{\"msg\":\"Autenticação falhou: Socket Error - Servidor não Localizado\",\"success\":false}"));
}

// With the resource row deleted, the client logs one failure with resource id 0 and a fixed sent
// text. It returns false and sends nothing, without raising.
TEST_F(ClienteEcotraceTeste, RecursoAusenteRegistraComIdZeroENaoLevanta)
{
    banco.executar(QStringLiteral("DELETE FROM ORBIS_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'EnviaCorrelacionamentoAbate'"));
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    EXPECT_FALSE(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get()));
    EXPECT_TRUE(servico->requisicoes().isEmpty());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].idRecurso, 0);
    EXPECT_EQ(log[0].jsonEnvio, QStringLiteral("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO"));
    EXPECT_EQ(log[0].jsonRetorno, QStringLiteral("{\"msg\":\"EnviaCorrelacionamentoAbate , Recurso não encontrado/não "
                                                 "cadastrado\",\"success\":\"false\"}"));
    EXPECT_EQ(log[0].situacao, QStringLiteral("Falha na Execução"));
}

// A null data set is refused before any request, leaving one log row that says the JSON could not
// be built.
TEST_F(ClienteEcotraceTeste, SemConjuntoNadaSaiEUmaLinhaDeLog)
{
    auto cliente = novoCliente();
    EXPECT_FALSE(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));
    EXPECT_TRUE(servico->requisicoes().isEmpty());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].mensagemRetorno,
              QStringLiteral("Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO."));
}

TEST_F(ClienteEcotraceTeste, SegredosNuncaChegamAoLogNemAoErro)
{
    // A service that echoes what it got: the password and the token must be
    // masked wherever the answer goes.
    roteiro(kAut, 401, "{\"error\":\"senha s3nh@-do-servico recusada\"}", 3);
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    try {
        cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get());
        ADD_FAILURE() << "no error raised";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("senha ******** recusada"));
    }
    // Requests are cleared so the tokens gathered below come only from the second client's
    // attempts, one per correlation request.
    servico->limparRequisicoes();
    roteiro(kCorr, 500, "{\"error\":\"token ${token} expirado\"}", 3);
    // A new client for the second round; the data set is reused.
    cliente = novoCliente();
    try {
        cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get());
        ADD_FAILURE() << "no error raised";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("token ******** expirado"));
    }
    QStringList tokens;
    for (const auto &r : servico->requisicoes())
        if (r.possuiCabecalho("x-access-token"))
            tokens << QString::fromLatin1(r.cabecalho("x-access-token"));
    ASSERT_EQ(tokens.size(), 3);
    // Every log row of both rounds is searched for the password and for each issued token, in its
    // sent body, reply and message.
    for (const auto &l : lerLog(banco.conexao())) {
        for (const QString &campo : {l.jsonEnvio, l.jsonRetorno, l.mensagemRetorno}) {
            EXPECT_FALSE(campo.contains(credenciaisTeste().senha)) << campo.toStdString();
            for (const QString &token : tokens)
                EXPECT_FALSE(campo.contains(token)) << campo.toStdString();
        }
    }
}

// An error text holding quotes must stay valid JSON once wrapped for the log. The stored reply
// parses, and its msg gives the quotes back unescaped.
TEST_F(ClienteEcotraceTeste, TextoNoJsonDeErroFicaValido)
{
    roteiro(kCorr, 500, "{\"error\":\"campo \\\"lote\\\" inv\\u00e1lido\"}", 3);
    auto cliente = novoCliente();
    auto ds = linhaCorrelacionamento();
    EXPECT_THROW(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get()), Erro);
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(objeto(log[0].jsonRetorno.toUtf8()).value(QStringLiteral("msg")).toString(),
              QStringLiteral("campo \"lote\" inválido"));
    EXPECT_EQ(log[0].mensagemRetorno, QStringLiteral("campo \"lote\" inválido"));
}

} // namespace
