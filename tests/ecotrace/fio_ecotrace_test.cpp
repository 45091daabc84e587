// The ECOTRACE client on the wire, against the local service as a real peer:
// one authentication and one request per attempt (a service that closes the
// connection after reading the request gets nothing sent again), bounded
// waits (a trickled answer, answers just under and just over the 1000 ms
// read limit), bounded reads (answers past the size limit, excerpts in the
// log and the error text), an interim "100 Continue", a token with a line
// break, the empty token, the wording of a service that was reached and then
// dropped the connection, a base URL with a path, and https with a
// deployment CA bundle beside the system's roots.
#include "cliente_fixture.h"
#include "fmx_ecotrace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

const QString kFalha = QStringLiteral("Falha na Execução");
const QString kOk = QStringLiteral("Executada");
const QString kCorr = QStringLiteral("EnviaCorrelacionamentoAbate");
const QString kAut = QStringLiteral("Autenticacao");

std::unique_ptr<ConjuntoMemoria> linhaCorrelacionamento()
{
    auto ds = std::make_unique<ConjuntoMemoria>(
        QStringList{"DATA_ABATE", "NR_LOTE_ABATE", "NR_SEQUENCIAL"},
        std::vector<TipoCampo>{TipoCampo::DataHora, TipoCampo::Texto, TipoCampo::Inteiro32});
    ds->adicionarLinha({Valor(QDateTime(QDate(2024, 5, 20), QTime(6, 15))), Valor("345-2"), Valor(17)});
    return ds;
}

// The client's settings file of one test, through RASTRO_ECOTRACE_CONFIG.
class ConfiguracaoTeste {
public:
    explicit ConfiguracaoTeste(const QByteArray &conteudo)
    {
        m_anterior = qgetenv("RASTRO_ECOTRACE_CONFIG");
        const QString caminho = m_dir.filePath(QStringLiteral("ecotrace.ini"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        f.close();
        qputenv("RASTRO_ECOTRACE_CONFIG", caminho.toUtf8());
    }
    ~ConfiguracaoTeste() { qputenv("RASTRO_ECOTRACE_CONFIG", m_anterior); }

private:
    QTemporaryDir m_dir;
    QByteArray m_anterior;
};

int contar(const QList<RequisicaoRecebida> &lista, const QString &operacao)
{
    int n = 0;
    for (const auto &r : lista)
        n += r.caminho.contains(operacao) ? 1 : 0;
    return n;
}

class FioEcotrace : public ClienteEcotraceTeste {
protected:
    // Sends the correlation; the error's text, or empty when it was sent.
    QString enviar(qint64 *ms = nullptr)
    {
        auto cliente = novoCliente();
        auto ds = linhaCorrelacionamento();
        QElapsedTimer relogio;
        relogio.start();
        QString erro;
        try {
            EXPECT_TRUE(cliente->EnviaCorrelacionamentoAbateEcotraceMETODO(ds.get()));
        } catch (const Erro &e) {
            erro = e.mensagem();
        }
        if (ms)
            *ms = relogio.elapsed();
        return erro;
    }

    QStringList situacoes()
    {
        QStringList r;
        for (const auto &l : lerLog(banco.conexao()))
            r << l.situacao;
        return r;
    }
};

// ---------------------------------------------------------------- one request per attempt

enum class Acao { Encerra, Derruba, Responde };

struct CasoFechamento {
    const char *nome;
    QString caminho;      // the request the service answers as scripted
    Acao acao;            // closes (FIN), drops (reset) or answers
    int vezes;            // how many attempts it does so
    int autenticacoes;    // requests that reach the service
    int correlacoes;
    QStringList situacoes;
    QString erro;         // raised after the third failure; empty: sent
    int status = 0;       // with Acao::Responde: the status and body, or
    QByteArray corpo = {}; // the raw bytes of the whole answer
    QByteArray bruto = {};
};

void PrintTo(const CasoFechamento &c, std::ostream *os)
{
    *os << c.nome;
}

class UmaRequisicaoPorTentativa : public FioEcotrace, public ::testing::WithParamInterface<CasoFechamento> {};

TEST_P(UmaRequisicaoPorTentativa, NadaSaiDeNovoEOLogConfere)
{
    const CasoFechamento &c = GetParam();
    RespostaRoteirizada r;
    r.caminho = c.caminho;
    r.vezes = c.vezes;
    r.fecharConexao = c.acao == Acao::Derruba;
    r.encerrarConexao = c.acao == Acao::Encerra;
    r.status = c.status;
    r.corpo = c.corpo;
    r.bruto = c.bruto;
    r.tipoConteudo = c.corpo.startsWith('<') ? "text/html" : "application/json";
    servico->adicionarRoteiro(r);

    const QString erro = enviar();
    EXPECT_EQ(erro, c.erro);
    // The operator's technical line gets an excerpt, never a whole page.
    EXPECT_LE(erro.size(), LimiteTrechoResposta + 40);
    const auto &req = servico->requisicoes();
    EXPECT_EQ(contar(req, kAut), c.autenticacoes);
    EXPECT_EQ(contar(req, kCorr), c.correlacoes);
    // Every attempt is one log row: as many as authentications went out.
    EXPECT_EQ(situacoes(), c.situacoes);
    EXPECT_EQ(int(lerLog(banco.conexao()).size()), c.autenticacoes);
    for (const LinhaLog &l : lerLog(banco.conexao())) {
        EXPECT_LE(l.mensagemRetorno.size(), LimiteTrechoResposta + 80);
        EXPECT_LE(l.jsonRetorno.size(), LimiteTrechoResposta + 80);
    }
    // Nothing the service said made a header of its own.
    for (const auto &q : req)
        EXPECT_FALSE(q.possuiCabecalho("X-Injetado")) << q.caminho.toStdString();
    // Each attempt authenticates once and its correlation carries that
    // attempt's own token.
    QList<QByteArray> tokens;
    for (const auto &q : req)
        if (q.caminho.contains(kCorr))
            tokens << q.cabecalho("x-access-token");
    for (int i = 0; i < tokens.size(); ++i)
        for (int j = i + 1; j < tokens.size(); ++j)
            EXPECT_NE(tokens[i], tokens[j]);
}

const QString kEncerrou = QStringLiteral("O serviço encerrou a conexão sem responder");

const QByteArray kRespostaCorrelacao = "{\"msg\":\"Correlacionamento recebido\",\"success\":true}";

// An interim answer and the final one in the same bytes.
const QByteArray kContinuarEResposta = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                       "Content-Length: "
                                       + QByteArray::number(kRespostaCorrelacao.size()) + "\r\n\r\n"
                                       + kRespostaCorrelacao;

// A page of `bytes` bytes, as a misconfigured proxy would answer.
QByteArray paginaHtml(qsizetype bytes)
{
    QByteArray p = "<html><body><p>Erro interno do servidor</p>";
    p += QByteArray(bytes - p.size() - 14, 'x');
    p += "</body></html>";
    return p;
}

const QString kGrande200 = ClienteHttp::textoRespostaGrande(200);
const QString kGrande500 = ClienteHttp::textoRespostaGrande(500);
const QString kTokenRecusado = QStringLiteral(
    "Autenticação falhou: o token recebido do serviço contém caracteres de controle (quebra de linha) e foi recusado");

INSTANTIATE_TEST_SUITE_P(
    Tabela, UmaRequisicaoPorTentativa,
    ::testing::Values(
        CasoFechamento{"correlacaoEncerradaTresVezes", kCorr, Acao::Encerra, 3, 3, 3, {kFalha, kFalha, kFalha},
                       kEncerrou},
        CasoFechamento{"correlacaoDerrubadaTresVezes", kCorr, Acao::Derruba, 3, 3, 3, {kFalha, kFalha, kFalha},
                       kEncerrou},
        CasoFechamento{"correlacaoEncerradaDuasVezesDepoisAceita", kCorr, Acao::Encerra, 2, 3, 3,
                       {kFalha, kFalha, kOk}, QString()},
        CasoFechamento{"autenticacaoEncerradaTresVezes", kAut, Acao::Encerra, 3, 3, 0, {kFalha, kFalha, kFalha},
                       QStringLiteral("Autenticação falhou: ") + kEncerrou},
        CasoFechamento{"autenticacaoDerrubadaUmaVez", kAut, Acao::Derruba, 1, 2, 1, {kFalha, kOk}, QString()},
        // An interim answer is skipped, also when the final one came with it.
        CasoFechamento{"continuarEARespostaNoMesmoPacote", kCorr, Acao::Responde, 3, 1, 1, {kOk}, QString(), 0, {},
                       kContinuarEResposta},
        // Past the size limit: the attempt fails with the reason, the rest
        // of the answer is not read.
        CasoFechamento{"respostaDe5MB", kCorr, Acao::Responde, 3, 3, 3, {kFalha, kFalha, kFalha}, kGrande200, 200,
                       "{\"msg\":\"" + QByteArray(5 * 1024 * 1024, 'a') + "\",\"success\":true}"},
        CasoFechamento{"respostaSemTamanhoDe2MB", kCorr, Acao::Responde, 3, 3, 3, {kFalha, kFalha, kFalha},
                       kGrande200, 0, {},
                       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"msg\":\""
                           + QByteArray(2 * 1024 * 1024, 'a') + "\",\"success\":true}"},
        CasoFechamento{"respostaEmBlocosDe2MB", kCorr, Acao::Responde, 3, 3, 3, {kFalha, kFalha, kFalha},
                       kGrande200, 0, {},
                       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n200000\r\n"
                           + QByteArray(0x200000, 'a') + "\r\n10\r\n" + QByteArray(16, 'a') + "\r\n0\r\n\r\n"},
        CasoFechamento{"erroComPaginaDe5MB", kCorr, Acao::Responde, 3, 3, 3, {kFalha, kFalha, kFalha}, kGrande500,
                       500, paginaHtml(5 * 1024 * 1024)},
        // Within the limit, the page reaches the log and the error only as
        // an excerpt.
        CasoFechamento{"erroComPaginaDe900KB", kCorr, Acao::Responde, 3, 3, 3, {kFalha, kFalha, kFalha},
                       TrechoResposta(QString::fromLatin1(paginaHtml(900 * 1024))), 500, paginaHtml(900 * 1024)},
        // A token that would write a header of its own is refused: nothing
        // carries it.
        CasoFechamento{"tokenComQuebraDeLinha", kAut, Acao::Responde, 3, 3, 0, {kFalha, kFalha, kFalha},
                       kTokenRecusado, 200, "{\"token\":\"abc\\r\\nX-Injetado: 1\"}"}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- bounded waits

TEST_F(FioEcotrace, RespostaGotejadaTerminaNoLimiteDaTentativa)
{
    // One byte every 300 ms: no single read waits 1000 ms, so only the
    // attempt's overall limit ends it.
    ConfiguracaoTeste cfg("[tempos]\ntentativaMs=2500\n");
    RespostaRoteirizada r;
    r.caminho = kCorr;
    r.status = 200;
    r.corpo = "{\"msg\":\"recebido devagar, byte a byte, por um servi\\u00e7o lento\",\"success\":true}";
    r.gotejarMs = 300;
    servico->adicionarRoteiro(r);

    qint64 ms = 0;
    EXPECT_EQ(enviar(&ms), QString());
    const auto log = lerLog(banco.conexao());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].mensagemRetorno,
              QStringLiteral("Tempo limite da tentativa esgotado (2500 ms): o serviço não concluiu a resposta"));
    EXPECT_EQ(log[1].situacao, kOk);
    EXPECT_EQ(contar(servico->requisicoes(), kCorr), 2);
    // Hang guard: the trickle alone would take about 40 s.
    EXPECT_LT(ms, 20000);
}

struct CasoAtraso {
    const char *nome;
    int atrasoMs;
    QStringList situacoes;
    QString erro;
    int gotejarMs = 0; // the answer one byte at a time, this far apart
    int correlacoes = 0; // correlations the service receives (0: one per row of situacoes)
};

void PrintTo(const CasoAtraso &c, std::ostream *os)
{
    *os << c.nome;
}

class LimiteDeLeitura : public FioEcotrace, public ::testing::WithParamInterface<CasoAtraso> {};

TEST_P(LimiteDeLeitura, RespostaLenta)
{
    const CasoAtraso &c = GetParam();
    RespostaRoteirizada r;
    r.caminho = kCorr;
    r.atrasoMs = c.atrasoMs;
    r.vezes = 3;
    r.gotejarMs = c.gotejarMs;
    if (c.gotejarMs > 0) {
        r.status = 200;
        r.corpo = "{\"msg\":\"Correlacionamento recebido, um byte por vez\",\"success\":true}";
    }
    servico->adicionarRoteiro(r);
    qint64 ms = 0;
    EXPECT_EQ(enviar(&ms), c.erro);
    EXPECT_EQ(situacoes(), c.situacoes);
    // A correlation goes out again only as a new attempt.
    EXPECT_EQ(contar(servico->requisicoes(), kCorr), c.correlacoes ? c.correlacoes : int(c.situacoes.size()));
    if (!c.erro.isEmpty()) {
        // Three reads that each waited the whole limit, never less.
        EXPECT_GE(ms, 3 * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, LimiteDeLeitura,
    ::testing::Values(CasoAtraso{"logoAbaixoDoLimite", 900, {kOk}, QString()},
                      CasoAtraso{"logoAcimaDoLimite", 1100, {kFalha, kFalha, kFalha},
                                 QStringLiteral("Tempo de leitura esgotado (1000 ms)")},
                      // About 150 bytes 45 ms apart: some 7 s in all, yet no
                      // read waits long. The answer is read to its end and
                      // the correlation goes out once.
                      CasoAtraso{"gotejadaDentroDoLimitePorLeitura", 0, {kOk}, QString(), 45, 1}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- a base URL with a path

struct CasoBase {
    const char *nome;
    QString sufixo; // after the service's address in the integration's URL
    QString autenticacao;
    QString correlacao;
};

void PrintTo(const CasoBase &c, std::ostream *os)
{
    *os << c.nome;
}

class RecursosSobAUrlBase : public FioEcotrace, public ::testing::WithParamInterface<CasoBase> {};

TEST_P(RecursosSobAUrlBase, AutenticacaoECorrelacaoNoMesmoCaminho)
{
    const CasoBase &c = GetParam();
    banco.executar(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = '%1'").arg(servico->urlBase() + c.sufixo));
    EXPECT_EQ(enviar(), QString());
    QStringList caminhos;
    for (const auto &q : servico->requisicoes())
        caminhos << q.caminho;
    EXPECT_EQ(caminhos, (QStringList{c.autenticacao, c.correlacao}));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, RecursosSobAUrlBase,
    ::testing::Values(CasoBase{"semCaminho", "", "/Ecotrace/Autenticacao", "/Ecotrace/EnviaCorrelacionamentoAbate"},
                      CasoBase{"barraFinal", "/", "/Ecotrace/Autenticacao", "/Ecotrace/EnviaCorrelacionamentoAbate"},
                      CasoBase{"comCaminho", "/base", "/base/Ecotrace/Autenticacao",
                               "/base/Ecotrace/EnviaCorrelacionamentoAbate"},
                      CasoBase{"caminhoComBarraFinal", "/api/v1/", "/api/v1/Ecotrace/Autenticacao",
                               "/api/v1/Ecotrace/EnviaCorrelacionamentoAbate"}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- the empty token

TEST_F(FioEcotrace, TokenVazioSaiComoCabecalhoVazio)
{
    // An authentication answered with an empty body leaves the token empty;
    // the request still goes out, with the header and no value.
    RespostaRoteirizada r;
    r.caminho = kAut;
    r.status = 200;
    r.vezes = 3;
    servico->adicionarRoteiro(r);
    EXPECT_EQ(enviar(), QStringLiteral("Token inválido ou ausente"));
    int correlacoes = 0;
    for (const auto &q : servico->requisicoes()) {
        if (!q.caminho.contains(kCorr))
            continue;
        ++correlacoes;
        EXPECT_TRUE(q.possuiCabecalho("x-access-token"));
        EXPECT_EQ(q.cabecalho("x-access-token"), QByteArray());
    }
    EXPECT_EQ(correlacoes, 3);
}

// ---------------------------------------------------------------- https with a CA bundle

// A private CA and a certificate for localhost signed by it, made here.
class CertificadosTeste {
public:
    bool gerar(QString *motivo)
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            *motivo = QStringLiteral("openssl not found (scripts/install-deps.sh installs it)");
            return false;
        }
        QFile ext(caminho("servidor.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n");
        ext.close();
        const QList<QStringList> passos{
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Rastro Teste CA",
             "-keyout", caminho("ca.key"), "-out", caminho("ca.pem")},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", caminho("servidor.key"),
             "-out", caminho("servidor.csr")},
            {"x509", "-req", "-in", caminho("servidor.csr"), "-CA", caminho("ca.pem"), "-CAkey", caminho("ca.key"),
             "-CAcreateserial", "-days", "2", "-extfile", caminho("servidor.ext"), "-out", caminho("servidor.pem")},
        };
        for (const QStringList &args : passos) {
            QProcess p;
            p.start(openssl, args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                *motivo = QString::fromLocal8Bit(p.readAllStandardError());
                return false;
            }
        }
        return true;
    }
    // A second CA that has nothing to do with the service's certificate.
    bool gerarOutraAutoridade(QString *motivo)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("openssl")),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Outra CA da Planta",
                 "-keyout", caminho("outra-ca.key"), "-out", caminho("outra-ca.pem")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            *motivo = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }
    QString caminho(const char *nome) const { return m_dir.filePath(QString::fromLatin1(nome)); }
    QSslCertificate certificado() const { return QSslCertificate::fromPath(caminho("servidor.pem")).value(0); }
    QSslKey chave() const
    {
        QFile f(caminho("servidor.key"));
        f.open(QIODevice::ReadOnly);
        return QSslKey(f.readAll(), QSsl::Rsa);
    }

private:
    QTemporaryDir m_dir;
};

class FioEcotraceTls : public FioEcotrace {
protected:
    void SetUp() override
    {
        FioEcotrace::SetUp();
        QString motivo;
        ASSERT_TRUE(certificados.gerar(&motivo)) << motivo.toStdString();
        seguro = std::make_unique<ServicoEcotrace>(credenciaisTeste());
        seguro->tlsConfigurar(certificados.certificado(), certificados.chave());
        ASSERT_NE(seguro->iniciar(0), 0);
        banco.executar(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = '%1'").arg(seguro->urlBase()));
    }

    CertificadosTeste certificados;
    std::unique_ptr<ServicoEcotrace> seguro;
};

TEST_F(FioEcotraceTls, SemOPacoteDeAutoridadesOCertificadoERecusado)
{
    // The reason, in the operator's language.
    const QString erro = enviar();
    EXPECT_EQ(erro, QStringLiteral("Autenticação falhou: Falha na conexão segura com o serviço: o certificado do "
                                   "serviço não foi emitido por uma autoridade certificadora confiável"));
    EXPECT_TRUE(seguro->requisicoes().isEmpty());
    EXPECT_EQ(situacoes(), (QStringList{kFalha, kFalha, kFalha}));
}

TEST_F(FioEcotraceTls, PacoteDeAutoridadesPelaVariavelDeAmbiente)
{
    qputenv("RASTRO_ECOTRACE_CA_BUNDLE", certificados.caminho("ca.pem").toUtf8());
    const QString erro = enviar();
    qunsetenv("RASTRO_ECOTRACE_CA_BUNDLE");
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(contar(seguro->requisicoes(), kCorr), 1);
    EXPECT_EQ(situacoes(), QStringList{kOk});
}

TEST_F(FioEcotraceTls, PacoteDeAutoridadesPeloArquivoDeConfiguracao)
{
    ConfiguracaoTeste cfg("[tls]\ncaBundle=" + certificados.caminho("ca.pem").toUtf8() + "\n");
    EXPECT_EQ(enviar(), QString());
    EXPECT_EQ(contar(seguro->requisicoes(), kCorr), 1);

    // The bundle does not switch verification off: the certificate names
    // localhost only, so the same service by its address is refused.
    banco.executar(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = 'https://127.0.0.1:%1'").arg(seguro->porta()));
    const QString erro = enviar();
    EXPECT_EQ(erro, QStringLiteral("Autenticação falhou: Falha na conexão segura com o serviço: o certificado do "
                                   "serviço não vale para o nome \"127.0.0.1\""));
    EXPECT_EQ(contar(seguro->requisicoes(), kCorr), 1);
}

// The bundle adds to the system's roots: with a private root store that
// trusts the service and a bundle of an unrelated plant CA, the service is
// still trusted.
TEST_F(FioEcotraceTls, PacoteDeAutoridadesSomaSeAsRaizesDoSistema)
{
    QString motivo;
    ASSERT_TRUE(certificados.gerarOutraAutoridade(&motivo)) << motivo.toStdString();
    const QList<QSslCertificate> raizes = QSslCertificate::fromPath(certificados.caminho("ca.pem"));
    ASSERT_EQ(raizes.size(), 1);
    ClienteHttp::DefinirRaizesSistema([raizes] { return raizes; });
    ConfiguracaoTeste cfg("[tls]\ncaBundle=" + certificados.caminho("outra-ca.pem").toUtf8() + "\n");
    const QString erro = enviar();
    ClienteHttp::DefinirRaizesSistema({});
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(contar(seguro->requisicoes(), kCorr), 1);
    EXPECT_EQ(situacoes(), QStringList{kOk});
}

// The same on this machine's own trust store: with a bundle, every system
// root is still trusted (the TLS library's on-demand loading stops as soon
// as certificates are added).
TEST_F(FioEcotraceTls, PacoteDeAutoridadesMantemAsRaizesDaMaquina)
{
    const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
    if (sistema.isEmpty())
        GTEST_SKIP() << "this machine has no system CA certificates (ca-certificates)";
    QString motivo;
    ASSERT_TRUE(certificados.gerarOutraAutoridade(&motivo)) << motivo.toStdString();
    ClienteHttp cliente;
    cliente.setCaBundle(certificados.caminho("outra-ca.pem"));
    const QList<QSslCertificate> confiaveis = cliente.configuracaoTls().caCertificates();
    int faltando = 0;
    for (const QSslCertificate &c : sistema)
        faltando += confiaveis.contains(c) ? 0 : 1;
    EXPECT_EQ(faltando, 0) << "of " << sistema.size() << " system roots";
    EXPECT_TRUE(confiaveis.contains(QSslCertificate::fromPath(certificados.caminho("outra-ca.pem")).value(0)));
}

} // namespace
