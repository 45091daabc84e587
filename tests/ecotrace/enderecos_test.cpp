// Access data and resources: HOST and PORTA of the integration's URL, the
// access-data statement (by name or by id), and the resource registry.
#include "apoio_ecotrace.h"
#include "db/erro.h"
#include "correlacionamento.h"
#include "fmx_autenticacao.h"
#include "fmx_recursos_api.h"

#include "support/nome_parametro.h"

#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// One table row: the URL handed to separarHostPorta and the host and porta strings it must write
// back.
struct CasoUrl {
    QString url;
    QString host;
    QString porta;
};

class HostPorta : public ::testing::TestWithParam<CasoUrl> {};

// separarHostPorta is static and writes both parts through out-parameters. The table shows that a
// URL without a colon after the scheme keeps the rest as host with an empty porta, and that an
// empty URL leaves both empty.
TEST_P(HostPorta, Separa)
{
    QString host, porta;
    TFMXAutenticacao::separarHostPorta(GetParam().url, &host, &porta);
    EXPECT_EQ(host, GetParam().host);
    EXPECT_EQ(porta, GetParam().porta);
}

// Each instance is named from its index and URL, so a failing row can be found in the output.
INSTANTIATE_TEST_SUITE_P(
    Tabela, HostPorta,
    ::testing::Values(CasoUrl{"http://127.0.0.1:18080", "127.0.0.1", "18080"},
                      CasoUrl{"https://eco.example:8443/api/v1", "eco.example", "8443/api/v"},
                      CasoUrl{"http://eco.example/api", "eco.example/api", ""},
                      CasoUrl{"http://eco.example:", "eco.example", ""},
                      CasoUrl{"", "", ""}),
    [](const ::testing::TestParamInfo<CasoUrl> &i) { return teste::nomeCaso(i.index, i.param.url); });

struct CasoPorta {
    const char *nome;
    QString url;
    // The test checks the sign only, so any negative value marks a refused address.
    int porta; // -1: the address is refused
};

// gtest finds this overload by argument-dependent lookup and prints only the case name in failure
// messages.
void PrintTo(const CasoPorta &c, std::ostream *os)
{
    *os << c.nome;
}

class PortaDoServico : public ::testing::TestWithParam<CasoPorta> {};

TEST_P(PortaDoServico, PortaEscritaOuADoEsquema)
{
    const CasoPorta &c = GetParam();
    if (c.porta < 0) {
        EXPECT_THROW(PortaServicoEcotrace(c.url), Erro);
        return;
    }
    EXPECT_EQ(PortaServicoEcotrace(c.url), c.porta);
}

// gtest requires these names to be unique and alphanumeric (underscores allowed), hence the
// hand-written nome field.
INSTANTIATE_TEST_SUITE_P(
    Tabela, PortaDoServico,
    ::testing::Values(CasoPorta{"httpComPorta", "http://127.0.0.1:18080", 18080},
                      CasoPorta{"httpsSemPorta", "https://eco.example", 443},
                      CasoPorta{"httpSemPorta", "http://eco.example", 80},
                      CasoPorta{"httpSemPortaComBarra", "http://eco.example/", 80},
                      CasoPorta{"portaECaminho", "http://eco.example:8080/api", 8080},
                      CasoPorta{"httpsCaminhoSemPorta", "https://eco.example/api/v1", 443},
                      CasoPorta{"esquemaMaiusculo", "HTTPS://eco.example:8443", 8443},
                      CasoPorta{"portaNaoNumerica", "http://eco.example:abc", -1},
                      CasoPorta{"outroEsquema", "ftp://eco.example", -1},
                      CasoPorta{"semEsquema", "eco.example:80", -1},
                      CasoPorta{"vazia", "", -1}),
    [](const auto &info) { return std::string(info.param.nome); });

// Every test starts from company 3 and two integrations. Integration 1 owns resources 11 and 12,
// and integration 2 owns resource 21 under the same resource name as 11.
class AcessoERecursos : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco.abrir();
        // The CGC is stored punctuated; TFMXAutenticacao must expose it as digits only,
        // 98765432000110.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) "
                                      "VALUES (3, 'Frigorífico Três', '98.765.432/0001-10')"));
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                      "VALUES (1, 'ECOTRACE', 'http://10.0.0.9:9000', 'login-a', 'senha-a')"));
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                      "VALUES (2, 'OUTRA', 'https://outra.example', 'login-b', 'senha-b')"));
        // Surrounding spaces are stored deliberately: EscalaAbate must come back trimmed.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                                      "NOME_RECURSO, STORED_PROCEDURE) VALUES (11, 1, 'EscalaAbate', '  /Ecotrace/EscalaAbate  ')"));
        // A blank procedure counts as not registered, so AtualizaPeso lookups fail.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                                      "NOME_RECURSO, STORED_PROCEDURE) VALUES (12, 1, 'AtualizaPeso', '  ')"));
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                                      "NOME_RECURSO, STORED_PROCEDURE) VALUES (21, 2, 'EscalaAbate', 'https://outra.example/e')"));
    }
    BancoTeste banco;
};

TEST_F(AcessoERecursos, DadosDeAcessoPorNomeOuPorId)
{
    // With id 0 the integration is chosen by name; HOST and PORTA come from splitting the stored
    // URL.
    const TFMXAutenticacao porNome(banco.conexao(), 3, QStringLiteral("ECOTRACE"), 0);
    EXPECT_EQ(porNome.CNPJ, QStringLiteral("98765432000110"));
    EXPECT_EQ(porNome.EMAIL, QStringLiteral("login-a"));
    EXPECT_EQ(porNome.SENHA, QStringLiteral("senha-a"));
    EXPECT_EQ(porNome.BASEURL, QStringLiteral("http://10.0.0.9:9000"));
    EXPECT_EQ(porNome.HOST, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(porNome.PORTA, QStringLiteral("9000"));

    // A non-zero id overrides the name: id 2 yields OUTRA's login even though "ECOTRACE" is
    // passed. Its https URL has no explicit port, so PORTA stays empty.
    const TFMXAutenticacao porId(banco.conexao(), 3, QStringLiteral("ECOTRACE"), 2);
    EXPECT_EQ(porId.EMAIL, QStringLiteral("login-b"));
    EXPECT_EQ(porId.PORTA, QString());

    // An unknown company and name raise nothing; every field is simply left empty.
    const TFMXAutenticacao nenhuma(banco.conexao(), 99, QStringLiteral("NENHUMA"), 0);
    EXPECT_TRUE(nenhuma.CNPJ.isEmpty());
    EXPECT_TRUE(nenhuma.BASEURL.isEmpty());
    EXPECT_TRUE(nenhuma.SENHA.isEmpty());
}

TEST_F(AcessoERecursos, BuscarRecurso)
{
    // The lowercase name still reaches the ECOTRACE rows. ULTIMOIDINTEGRACAO is 0 until a lookup
    // succeeds, then holds the found resource's id, 11.
    TFMXRecursosAPI ecotrace(banco.conexao(), QStringLiteral("ecotrace"), 0);
    EXPECT_EQ(ecotrace.ULTIMOIDINTEGRACAO(), 0);
    EXPECT_EQ(ecotrace.EscalaAbate(), QStringLiteral("/Ecotrace/EscalaAbate"));
    EXPECT_EQ(ecotrace.ULTIMOIDINTEGRACAO(), 11);

    const std::vector<std::pair<QString, QString>> ausentes{
        {QStringLiteral("EnviaCorrelacionamentoAbate"),
         QStringLiteral("EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado")},
        {QStringLiteral("AtualizaPeso"), QStringLiteral("AtualizaPeso , Recurso não encontrado/não cadastrado")},
        // A name cannot widen the lookup.
        {QStringLiteral("x' OR '1'='1"), QStringLiteral("x' OR '1'='1 , Recurso não encontrado/não cadastrado")},
    };
    // Each failed lookup throws Erro whose message is the name, " , " and the fixed reason. It
    // also resets ULTIMOIDINTEGRACAO to 0 instead of keeping the previous 11.
    for (const auto &[nome, texto] : ausentes) {
        try {
            ecotrace.BuscarRecurso(nome);
            ADD_FAILURE() << nome.toStdString();
        } catch (const Erro &e) {
            EXPECT_EQ(e.mensagem(), texto);
        }
        EXPECT_EQ(ecotrace.ULTIMOIDINTEGRACAO(), 0);
    }

    // Selecting integration 2 by id returns its own EscalaAbate row, 21, with the stored URL
    // untouched.
    TFMXRecursosAPI porId(banco.conexao(), QStringLiteral("ECOTRACE"), 2);
    EXPECT_EQ(porId.EscalaAbate(), QStringLiteral("https://outra.example/e"));
    EXPECT_EQ(porId.ULTIMOIDINTEGRACAO(), 21);
}

} // namespace
