// The connection description handed to DBSyncXE.
#include "conexao.h"
#include "descricao_conexao.h"
#include "erro.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One parametrized case: `nome` labels it in the output, `texto` is the raw 8-bit description,
// `chave` is the name looked up, and `esperado` is the value expected.
struct CasoDescricao {
    const char *nome;
    QByteArray texto;
    const char *chave;
    QString esperado;
};

// gtest finds PrintTo by argument-dependent lookup; printing only the name keeps failure messages
// short instead of dumping the struct's bytes.
void PrintTo(const CasoDescricao &c, std::ostream *os) { *os << c.nome; }

class FrameDescricaoConexaoTeste : public ::testing::TestWithParam<CasoDescricao> {};

TEST_P(FrameDescricaoConexaoTeste, ValorDoNome)
{
    const auto &c = GetParam();
    const DescricaoConexao d = DescricaoConexao::deTexto8Bits(c.texto);
    EXPECT_EQ(d.valor(QString::fromUtf8(c.chave)), c.esperado);
}

// The last line has no line break, and the PASSWORD value contains '=', so a line is split only at
// its first '='.
const QByteArray completa = "SERVER NAME=/dados/rastro.db\r\nUSER NAME=operador\r\nPASSWORD=s3=gr=edo\r\n"
                            "DEFAULT COMPANY=12\r\nDRIVER=SQLITE";

// Together the cases fix the parsing rules. Names match in any letter case but are not trimmed,
// and values are kept untrimmed. CR, LF and CRLF each end a line, and the first occurrence of a
// name wins. A missing or empty value compares equal to an empty string. Bytes that are not valid
// UTF-8, such as a lone 0xE3, are read as Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameDescricaoConexaoTeste,
    ::testing::Values(
        CasoDescricao{"crlf_servidor", completa, "SERVER NAME", QStringLiteral("/dados/rastro.db")},
        CasoDescricao{"crlf_ultima_sem_quebra", completa, "DRIVER", QStringLiteral("SQLITE")},
        CasoDescricao{"igual_no_valor", completa, "PASSWORD", QStringLiteral("s3=gr=edo")},
        CasoDescricao{"nome_minusculo", completa, "default company", QStringLiteral("12")},
        CasoDescricao{"nomes_minusculos_no_texto", "server name=x.db\nuser name=u", "SERVER NAME", QStringLiteral("x.db")},
        CasoDescricao{"caixa_mista", "Server Name=x.db", "SERVER NAME", QStringLiteral("x.db")},
        CasoDescricao{"so_lf", "USER NAME=a\nPASSWORD=b\nDEFAULT COMPANY=3", "PASSWORD", QStringLiteral("b")},
        CasoDescricao{"so_cr", "USER NAME=a\rPASSWORD=b\rDEFAULT COMPANY=3", "DEFAULT COMPANY", QStringLiteral("3")},
        CasoDescricao{"quebras_misturadas", "USER NAME=a\r\n\nPASSWORD=b\rDEFAULT COMPANY=3\r\n", "PASSWORD",
                      QStringLiteral("b")},
        CasoDescricao{"cr_lf_nao_sobra_no_valor", "USER NAME=a\r\nPASSWORD=b", "USER NAME", QStringLiteral("a")},
        CasoDescricao{"nome_ausente", "USER NAME=a", "DEFAULT COMPANY", QString()},
        CasoDescricao{"texto_vazio", "", "USER NAME", QString()},
        CasoDescricao{"valor_nao_aparado", "USER NAME=  a b  ", "USER NAME", QStringLiteral("  a b  ")},
        CasoDescricao{"nome_nao_aparado", " USER NAME=a", "USER NAME", QString()},
        CasoDescricao{"valor_vazio", "DEFAULT COMPANY=", "DEFAULT COMPANY", QString()},
        CasoDescricao{"linha_sem_igual", "USER NAME\nPASSWORD=b", "USER NAME", QString()},
        CasoDescricao{"primeira_ocorrencia_vence", "USER NAME=a\nUSER NAME=b", "USER NAME", QStringLiteral("a")},
        CasoDescricao{"utf8", "USER NAME=jo\xc3\xa3o", "USER NAME", QStringLiteral(u"joão")},
        CasoDescricao{"latin1", "USER NAME=jo\xe3o", "USER NAME", QStringLiteral(u"joão")}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(FrameDescricaoConexao, ParametrosDaConexao)
{
    const auto d = DescricaoConexao::deTexto8Bits(completa);
    // criarSeAusente stays false: a description never asks for a missing database to be created.
    const ParametrosConexao p = parametrosDaDescricao(d);
    EXPECT_EQ(p.driver, Driver::Sqlite);
    EXPECT_EQ(p.banco, QStringLiteral("/dados/rastro.db"));
    EXPECT_EQ(p.usuario, QStringLiteral("operador"));
    EXPECT_EQ(p.senha, QStringLiteral("s3=gr=edo"));
    EXPECT_FALSE(p.criarSeAusente);
}

TEST(FrameDescricaoConexao, DriverPorNome)
{
    struct Caso {
        QByteArray texto;
        Driver esperado;
    };
    // Driver names are matched in any case and trimmed, so " SQLITE " still selects SQLite, unlike
    // the raw values that valor() returns.
    const std::vector<Caso> casos = {
        {"SERVER NAME=x\nDRIVER=postgres", Driver::Postgres},
        {"SERVER NAME=x\ndriver=Oracle", Driver::Oracle},
        {"SERVER NAME=x\nDRIVER=SQLITE", Driver::Sqlite},
        {"SERVER NAME=x\nDRIVER= SQLITE ", Driver::Sqlite},
    };
    for (const auto &c : casos)
        EXPECT_EQ(parametrosDaDescricao(DescricaoConexao::deTexto8Bits(c.texto)).driver, c.esperado)
            << c.texto.constData();
    // Without DRIVER the build's default applies.
    EXPECT_EQ(parametrosDaDescricao(DescricaoConexao::deTexto8Bits("SERVER NAME=x")).driver,
              driverPorNome(nomeDriverPadrao()));
}

TEST(FrameDescricaoConexao, DescricaoInvalidaDizOQueFalta)
{
    struct Caso {
        QByteArray texto;
        const char *trecho;
    };
    // Each invalid description must throw an Erro whose message names what is wrong: the unknown
    // driver, or a SERVER NAME that is missing or made only of spaces.
    const std::vector<Caso> casos = {
        {"SERVER NAME=x\nDRIVER=MYSQL", "MYSQL"},
        {"USER NAME=a\nDRIVER=SQLITE", "SERVER NAME"},
        {"SERVER NAME=   \nDRIVER=SQLITE", "SERVER NAME"},
    };
    for (const auto &c : casos) {
        try {
            parametrosDaDescricao(DescricaoConexao::deTexto8Bits(c.texto));
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "sem erro para " << c.texto.constData();
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(c.trecho))) << e.what();
        }
    }
}

TEST(FrameDescricaoConexao, EmpresaDoTexto)
{
    struct Caso {
        QString texto;
        double esperado;
    };
    // The cases define empresaDoTexto(). Surrounding spaces are trimmed, and decimals and
    // negatives are accepted. Empty text, non-numbers, trailing letters, nan and inf all give 0.
    // EXPECT_EQ compares doubles exactly, which holds because every expected value is exactly
    // representable.
    const std::vector<Caso> casos = {
        {QStringLiteral("12"), 12}, {QStringLiteral(" 7 "), 7},     {QString(), 0},
        {QStringLiteral("abc"), 0}, {QStringLiteral("12abc"), 0},   {QStringLiteral("nan"), 0},
        {QStringLiteral("inf"), 0}, {QStringLiteral("3.5"), 3.5},   {QStringLiteral("-1"), -1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(empresaDoTexto(c.texto), c.esperado) << c.texto.toStdString();
}

} // namespace
