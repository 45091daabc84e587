// The local service as its own process, as the demo runs it: credentials
// from the environment, an ephemeral port, the control endpoints and the
// request record with its secrets masked.
#include "apoio_ecotrace.h"
#include "cliente_http.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// Starts the local service as a separate process with credentials in its environment and port 0.
// It reads the port from the first line the process prints, then talks to it over HTTP. One test
// authenticates, sends a correlation, scripts a 503 through the control endpoint and reads the
// request list. It then checks the request log file, which has one line per request and never
// contains the password or the token. The other test checks that bad startup conditions end the
// process with exit code 2 and a message on stderr.
class ServicoProcesso : public ::testing::Test {
protected:
    void SetUp() override { garantirApp(); }
    void TearDown() override
    {
        // The process is killed only if still running, with a 5 s wait so it does not outlive the
        // test.
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }

    // Inherited credential variables are always removed first, so the result depends only on
    // comCredenciais and not on the developer's shell.
    QProcessEnvironment ambiente(bool comCredenciais) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("RASTRO_ECOTRACE_EMAIL"));
        env.remove(QStringLiteral("RASTRO_ECOTRACE_PASSWORD"));
        env.remove(QStringLiteral("RASTRO_ECOTRACE_CNPJ"));
        if (comCredenciais) {
            env.insert(QStringLiteral("RASTRO_ECOTRACE_EMAIL"), QStringLiteral("demo@rastro.local"));
            env.insert(QStringLiteral("RASTRO_ECOTRACE_PASSWORD"), QStringLiteral("senha-do-processo"));
            env.insert(QStringLiteral("RASTRO_ECOTRACE_CNPJ"), QStringLiteral("12345678000190"));
        }
        return env;
    }

    // Starts the service and returns its port (0 on failure).
    int iniciar(const QStringList &argumentos)
    {
        processo.setProcessEnvironment(ambiente(true));
        processo.start(QStringLiteral(RASTRO_ECOTRACE_SERVICE), argumentos);
        if (!processo.waitForStarted(5000) || !processo.waitForReadyRead(10000))
            return 0;
        const QString linha = QString::fromUtf8(processo.readLine());
        const auto m = QRegularExpression(QStringLiteral("escutando em http://127\\.0\\.0\\.1:(\\d+)")).match(linha);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    QProcess processo;
    // Holds the request log file. It is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ServicoProcesso, AutenticaRecebeERegistra)
{
    const QString registro = dir.filePath(QStringLiteral("requisicoes.jsonl"));
    const int porta = iniciar({QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--registro"), registro});
    ASSERT_GT(porta, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(porta);

    ClienteHttp http;
    http.setTempoLeituraMs(5000);
    http.setTempoConexaoMs(5000);
    // Headers added to http stay on every later request, including the token added below.
    http.adicionarCabecalho("Content-Type", "application/json");
    // Wrong CNPJ, then the right credentials.
    try {
        http.requisitar("POST", QUrl(base + "/Ecotrace/Autenticacao"),
                        R"({"cnpj":"1","email":"demo@rastro.local","password":"senha-do-processo"})");
        ADD_FAILURE() << "wrong CNPJ accepted";
    } catch (const ErroHttp &e) {
        EXPECT_EQ(e.status(), 401);
    }
    const RespostaHttp aut = http.requisitar(
        "POST", QUrl(base + "/Ecotrace/Autenticacao"),
        R"({"cnpj":"12345678000190","email":"demo@rastro.local","password":"senha-do-processo"})");
    const QString token = QJsonDocument::fromJson(aut.corpo).object().value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());

    http.adicionarCabecalho("x-access-token", token.toUtf8());
    const RespostaHttp corr = http.requisitar("POST", QUrl(base + "/Ecotrace/CorrelacionamentoAbate"), R"({"v_nr_sequencial":1})");
    EXPECT_EQ(QJsonDocument::fromJson(corr.corpo).object().value(QStringLiteral("success")).toBool(), true);

    // Scripted failure through the control endpoint.
    ClienteHttp controle;
    // The script applies to the next request whose path contains "Correlacionamento": status 503
    // with body "fora".
    controle.requisitar("POST", QUrl(base + "/_controle/roteiro"), R"({"caminho":"Correlacionamento","status":503,"corpo":"fora"})");
    try {
        http.requisitar("POST", QUrl(base + "/Ecotrace/CorrelacionamentoAbate"), R"({"v_nr_sequencial":2})");
        ADD_FAILURE() << "scripted failure not applied";
    } catch (const ErroHttp &e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_EQ(e.corpo(), "fora");
    }

    const RespostaHttp lista = controle.requisitar("GET", QUrl(base + "/_controle/requisicoes"));
    const QJsonArray recebidas = QJsonDocument::fromJson(lista.corpo).array();
    // Four requests are recorded: the refused and the accepted authentication, the first
    // correlation and the scripted failure. The control calls are not among them, so index 2 is
    // the first correlation.
    ASSERT_EQ(recebidas.size(), 4);
    EXPECT_EQ(recebidas.at(2).toObject().value(QStringLiteral("corpo")).toString(), QStringLiteral("{\"v_nr_sequencial\":1}"));

    QFile arquivo(registro);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    // One line per request. The password and token must be masked, while ordinary body fields stay
    // readable.
    EXPECT_EQ(conteudo.count('\n'), 4);
    EXPECT_FALSE(conteudo.contains("senha-do-processo"));
    EXPECT_FALSE(conteudo.contains(token.toUtf8()));
    EXPECT_TRUE(conteudo.contains("v_nr_sequencial"));
}

TEST_F(ServicoProcesso, RecusaSemCredenciaisOuForaDoLoopback)
{
    struct Caso {
        bool credenciais;
        QStringList argumentos;
        QByteArray mensagem;
    };
    // The cases cover no credentials, a non-loopback address, and port 99999, which is out of the
    // valid range.
    const std::vector<Caso> casos{
        {false, {QStringLiteral("--porta"), QStringLiteral("0")}, "Credenciais não informadas"},
        {true, {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--endereco"), QStringLiteral("0.0.0.0")},
         "só escuta em loopback"},
        {true, {QStringLiteral("--porta"), QStringLiteral("99999")}, "Porta ou endereço inválido"},
    };
    for (const auto &c : casos) {
        QProcess p;
        p.setProcessEnvironment(ambiente(c.credenciais));
        p.start(QStringLiteral(RASTRO_ECOTRACE_SERVICE), c.argumentos);
        // The process must exit on its own within 10 s, since none of these cases may start
        // listening.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().contains(c.mensagem)) << c.mensagem.toStdString();
    }
}

} // namespace
