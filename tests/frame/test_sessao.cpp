// The global data module: connecting from the description and the session
// set-up every connect runs (role, NLS parameters, company, in this order).
#include "banco_frame.h"

#include "configuracao.h"
#include "consulta.h"
#include "descricao_conexao.h"
#include "erro.h"
#include "global_library.h"
#include "rotinas.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace rastro;
using frameteste::BancoFrame;
using frameteste::GravadorSessao;

namespace {

// GravadorSessao is installed once, before the shared database is created; each test then reads
// the session commands it lists and can make one engine routine fail.
class FrameSessao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GravadorSessao::instalar();
        banco = new BancoFrame;
    }
    static void TearDownTestSuite()
    {
        delete banco;
        banco = nullptr;
    }
    // Every test starts with the test role password set, no routine made to fail (empty name, zero
    // arguments) and an empty command list, so a test that changes any of these does not leak into
    // the next.
    void SetUp() override
    {
        qputenv("RASTRO_ROLE_PASSWORD", frameteste::senhaPapelTeste());
        GravadorSessao::falharRotina(QString(), 0);
        GravadorSessao::iniciar();
    }

    // Runs a one-column query and returns its first field as text; used to read back the state the
    // connect left in the session.
    static QString consultarTexto(Conexao &c, const QString &sql)
    {
        Consulta q(c);
        q.setSql(sql);
        q.abrir();
        return q.campo(0).comoTexto();
    }

    static BancoFrame *banco;
};

BancoFrame *FrameSessao::banco = nullptr;

struct CasoEmpresa {
    const char *nome;
    // Appended to the description after the database lines; empresa is what EmpresaCorrente must
    // report after connecting.
    QByteArray linhas; // description lines after the database's
    int empresa;
};

void PrintTo(const CasoEmpresa &c, std::ostream *os) { *os << c.nome; }

// Joins the shared fixture to the CasoEmpresa parameter.
class FrameSessaoEmpresa : public FrameSessao, public ::testing::WithParamInterface<CasoEmpresa> {};

TEST_P(FrameSessaoEmpresa, TresComandosEmOrdemEEstadoDaSessao)
{
    TGlobal_Library g;
    g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao(GetParam().linhas)));
    ASSERT_TRUE(g.DBXConnection.aberta());

    // Exactly three commands per connect, in the order role, NLS parameters, company; a fourth
    // would mean a step ran twice.
    const QStringList cmds = GravadorSessao::comandos();
    ASSERT_EQ(cmds.size(), 3) << cmds.join(u'\n').toStdString();
    EXPECT_TRUE(cmds[0].contains(QStringLiteral("RASTRO_SET_ROLE('ORBIS_USER'"))) << cmds[0].toStdString();
    EXPECT_TRUE(cmds[1].contains(QStringLiteral("ORBIS__SET_NLS_PARAMETERS()"))) << cmds[1].toStdString();
    EXPECT_TRUE(cmds[2].contains(QStringLiteral("ORBIS__PKG_ORBIS__SET_EMPRESA("))) << cmds[2].toStdString();

    // Role and date format are read back from the session itself, showing the commands took effect
    // and not only that they were sent.
    EXPECT_EQ(consultarTexto(g.DBXConnection, QStringLiteral("SELECT RASTRO_PAPEL_ATIVO() FROM DUAL")),
              QStringLiteral("ORBIS_USER"));
    EXPECT_EQ(consultarTexto(g.DBXConnection,
                             QStringLiteral("SELECT RASTRO_NLS_PARAMETRO('NLS_DATE_FORMAT') FROM DUAL")),
              QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(EmpresaCorrente(g.DBXConnection), GetParam().empresa);
}

// Key names match in any case, blanks around the value are trimmed (" 3 " gives 3), and a missing,
// empty or non-numeric value gives company 0 instead of failing the connect.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameSessaoEmpresa,
    ::testing::Values(CasoEmpresa{"empresa_12", "DEFAULT COMPANY=12", 12},
                      CasoEmpresa{"nomes_minusculos", "default company=7", 7},
                      CasoEmpresa{"sem_default_company", "", 0},
                      CasoEmpresa{"empresa_vazia", "DEFAULT COMPANY=", 0},
                      CasoEmpresa{"empresa_nao_numerica", "DEFAULT COMPANY=abc", 0},
                      CasoEmpresa{"empresa_com_brancos", "DEFAULT COMPANY= 3 ", 3}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FrameSessao, DescricaoComNomesMinusculosConecta)
{
    TGlobal_Library g;
    // Every key is lower case here, so driver, server and user names are matched in any case too,
    // not only DEFAULT COMPANY.
    const QByteArray d = "driver=SQLITE\nserver name=" + banco->caminho().toUtf8() + "\nuser name=x\ndefault company=5";
    g.Conectar(DescricaoConexao::deTexto8Bits(d));
    EXPECT_EQ(EmpresaCorrente(g.DBXConnection), 5);
}

TEST_F(FrameSessao, ReconexaoRepeteAConfiguracao)
{
    TGlobal_Library g;
    g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao("DEFAULT COMPANY=2")));
    // The company is changed to 9 on the open session; the second Conectar on the same object must
    // rerun all three steps and bring it back to the description's 4.
    DefinirEmpresaSessao(g.DBXConnection, 9);
    EXPECT_EQ(EmpresaCorrente(g.DBXConnection), 9);
    g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao("DEFAULT COMPANY=4")));
    EXPECT_EQ(GravadorSessao::comandos().size(), 7); // 3 + SetEmpresa + 3
    EXPECT_EQ(EmpresaCorrente(g.DBXConnection), 4);
    EXPECT_EQ(consultarTexto(g.DBXConnection, QStringLiteral("SELECT RASTRO_PAPEL_ATIVO() FROM DUAL")),
              QStringLiteral("ORBIS_USER"));
}

// rotina and argumentos name the engine routine made to fail and its argument count; senhaPapel,
// when not empty, replaces the role password; comandosEnviados counts commands sent before the
// failure; trecho is text the error must hold.
struct CasoFalha {
    const char *nome;
    QString rotina; // engine routine made to fail
    int argumentos;
    QByteArray senhaPapel;
    int comandosEnviados;
    const char *trecho;
};

void PrintTo(const CasoFalha &c, std::ostream *os) { *os << c.nome; }

class FrameSessaoFalha : public FrameSessao, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FrameSessaoFalha, FalhaDeUmPassoPropagaEFechaAConexao)
{
    const auto &c = GetParam();
    GravadorSessao::falharRotina(c.rotina, c.argumentos);
    // An empty senhaPapel keeps the password set in SetUp.
    if (!c.senhaPapel.isEmpty())
        qputenv("RASTRO_ROLE_PASSWORD", c.senhaPapel);
    TGlobal_Library g;
    try {
        g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao()));
        FAIL() << "conectou";
    } catch (const Erro &e) {
        EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.what();
        // The role password never shows in a message.
        EXPECT_FALSE(e.mensagem().contains(QString::fromLatin1(c.senhaPapel.isEmpty() ? frameteste::senhaPapelTeste()
                                                                                        : c.senhaPapel.constData())))
            << e.what();
    }
    // Whatever step fails, the connection ends closed, and the command count shows where the
    // sequence stopped.
    EXPECT_FALSE(g.DBXConnection.aberta());
    EXPECT_EQ(GravadorSessao::comandos().size(), c.comandosEnviados);
}

// Counts trace where each case stops: a wrong password fails on the first command (1), a password
// with quotes is refused before anything is sent (0), and failing role, NLS or company routines
// leave 1, 2 and 3 sent.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameSessaoFalha,
    ::testing::Values(
        CasoFalha{"senha_do_papel_errada", QString(), 0, "SENHAERRADA", 1, "ORA-01979"},
        CasoFalha{"senha_do_papel_com_aspas", QString(), 0, "X') --", 0, "senha do papel ORBIS_USER"},
        CasoFalha{"papel", QStringLiteral("RASTRO_SET_ROLE"), 2, {}, 1, "ORA-20999"},
        CasoFalha{"nls", QStringLiteral("ORBIS__SET_NLS_PARAMETERS"), 0, {}, 2, "ORA-20999"},
        CasoFalha{"empresa", QStringLiteral("ORBIS__PKG_ORBIS__SET_EMPRESA"), 1, {}, 3, "ORA-20999"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The role password goes into SET ROLE between double quotes, as Oracle
// allows: a leading digit, '_', '$', '#' and other symbols are fine; what
// cannot be quoted (or is longer than Oracle takes) is refused on every
// engine, without showing the password.
struct CasoSenhaPapel {
    const char *nome;
    QString senha;
    // Whether both validarSenhaPapel and citarSenhaPapel accept the password.
    bool aceita;
};

void PrintTo(const CasoSenhaPapel &c, std::ostream *os) { *os << c.nome; }

class FrameSenhaPapel : public ::testing::TestWithParam<CasoSenhaPapel> {};

TEST_P(FrameSenhaPapel, RegraUnicaParaTodosOsBancos)
{
    const auto &c = GetParam();
    if (c.aceita) {
        EXPECT_NO_THROW(validarSenhaPapel(c.senha));
        // An accepted password is quoted by wrapping it unchanged in double quotes, e.g. $S#1
        // becomes "$S#1".
        EXPECT_EQ(citarSenhaPapel(c.senha), u'"' + c.senha + u'"');
        return;
    }
    // For a refused password both functions are run, and each must throw an Erro that names the
    // role password.
    for (const auto &verificar : {std::function<void()>([&] { validarSenhaPapel(c.senha); }),
                                  std::function<void()>([&] { citarSenhaPapel(c.senha); })}) {
        try {
            verificar();
            ADD_FAILURE() << "aceitou";
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String("senha do papel ORBIS_USER"))) << e.what();
            // The leak check needs more than one character: the empty password is contained in
            // every message.
            if (c.senha.size() > 1)
                EXPECT_FALSE(e.mensagem().contains(c.senha)) << e.what();
        }
    }
}

// The limits shown: 30 characters are accepted and 31 refused; a double quote, space, colon,
// question mark, tab or accented letter is refused, while a leading digit, '_', '$', '#' and the
// other listed symbols pass.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameSenhaPapel,
    ::testing::Values(CasoSenhaPapel{"letras_e_digitos", QStringLiteral("SENHA2024"), true},
                      CasoSenhaPapel{"digito_inicial", QStringLiteral("1SENHA"), true},
                      CasoSenhaPapel{"sublinhado_inicial", QStringLiteral("_SENHA"), true},
                      CasoSenhaPapel{"cifrao_e_cerquilha", QStringLiteral("$S#1"), true},
                      CasoSenhaPapel{"minusculas_e_simbolos", QStringLiteral("a!%&*+-./;<=>@[]^{|}~'(),"), true},
                      CasoSenhaPapel{"trinta_caracteres", QString(30, u'A'), true},
                      CasoSenhaPapel{"vazia", QString(), false},
                      CasoSenhaPapel{"trinta_e_um_caracteres", QString(31, u'A'), false},
                      CasoSenhaPapel{"aspas_duplas", QStringLiteral("AB\"C"), false},
                      CasoSenhaPapel{"espaco", QStringLiteral("AB C"), false},
                      CasoSenhaPapel{"dois_pontos", QStringLiteral("AB:C"), false},
                      CasoSenhaPapel{"interrogacao", QStringLiteral("AB?C"), false},
                      CasoSenhaPapel{"tabulacao", QStringLiteral("AB\tC"), false},
                      CasoSenhaPapel{"acento", QStringLiteral("SENHÃ"), false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FrameSessao, SenhaDoPapelComDigitoInicialESimbolosConecta)
{
    // A second BancoFrame built with this password shows the quoting works in a real connect, not
    // only in citarSenhaPapel.
    const QString senha = QStringLiteral("9a_$#!%&*+-./;<=>@[]^{|}~'z");
    BancoFrame outro(senha);
    qputenv("RASTRO_ROLE_PASSWORD", senha.toLatin1());
    TGlobal_Library g;
    g.Conectar(DescricaoConexao::deTexto8Bits(outro.descricao()));
    ASSERT_TRUE(g.DBXConnection.aberta());
    EXPECT_EQ(consultarTexto(g.DBXConnection, QStringLiteral("SELECT RASTRO_PAPEL_ATIVO() FROM DUAL")),
              QStringLiteral("ORBIS_USER"));
}

TEST_F(FrameSessao, SemSenhaDoPapelConfiguradaNaoConecta)
{
    // With no password in the environment and XDG_CONFIG_HOME pointing at an empty directory, no
    // source of the role password remains, so the connect must throw before sending any command.
    QTemporaryDir config;
    qunsetenv("RASTRO_ROLE_PASSWORD");
    const QByteArray xdgAnterior = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    TGlobal_Library g;
    EXPECT_THROW(g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao())), Erro);
    EXPECT_FALSE(g.DBXConnection.aberta());
    EXPECT_TRUE(GravadorSessao::comandos().isEmpty());
    // Restores XDG_CONFIG_HOME so later tests see the value they started with.
    if (xdgAnterior.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgAnterior);
}

// Each description must fail with a message naming its problem: an unsupported driver, a database
// file that does not exist, or a missing SERVER NAME key.
TEST_F(FrameSessao, ErrosDeConexaoDizemQual)
{
    struct Caso {
        QByteArray descricao;
        const char *trecho;
    };
    QTemporaryDir vazio;
    const std::vector<Caso> casos = {
        {"DRIVER=MYSQL\nSERVER NAME=" + banco->caminho().toUtf8(), "MYSQL"},
        {"DRIVER=SQLITE\nSERVER NAME=" + vazio.filePath(QStringLiteral("nao_existe.db")).toUtf8(), "não encontrado"},
        {"DRIVER=SQLITE\nUSER NAME=x", "SERVER NAME"},
    };
    for (const auto &c : casos) {
        TGlobal_Library g;
        try {
            g.Conectar(DescricaoConexao::deTexto8Bits(c.descricao));
            ADD_FAILURE() << "conectou: " << c.descricao.constData();
        } catch (const Erro &e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.what();
        }
        EXPECT_FALSE(g.DBXConnection.aberta());
    }
    // A missing file is not created by a failed connect.
    EXPECT_FALSE(QFile::exists(vazio.filePath(QStringLiteral("nao_existe.db"))));
}

// Without the module's global object, routines taking no explicit connection throw Erro;
// CriarGlobalLibrary returns the same object on repeated calls, and those routines use its
// connection until LiberarGlobalLibrary frees it again.
TEST_F(FrameSessao, GlobalDoModuloERotinasSemConexaoExplicita)
{
    LiberarGlobalLibrary();
    EXPECT_EQ(Global_Library(), nullptr);
    EXPECT_THROW(ConexaoPrincipal(), Erro);
    EXPECT_THROW(EmpresaCorrente(), Erro);

    TGlobal_Library &g = CriarGlobalLibrary();
    EXPECT_EQ(&CriarGlobalLibrary(), &g); // created once
    g.Conectar(DescricaoConexao::deTexto8Bits(banco->descricao("DEFAULT COMPANY=6")));
    EXPECT_EQ(EmpresaCorrente(), 6);
    DefinirEmpresaSessao(8);
    EXPECT_EQ(EmpresaCorrente(), 8);
    LiberarGlobalLibrary();
    EXPECT_THROW(EmpresaCorrente(), Erro);
}

} // namespace
