// The host application, run as an operator or a plant's IT would run it.
#include "banco_frame.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `codigo` stays -1 when the process did not exit normally, for example after being killed.
struct Resultado {
    int codigo = -1;
    QString saida;
    QString erros;
};

// Runs the host executable whose path is fixed at build time through RASTRO_HOST_ARQUIVO, with the
// given environment.
Resultado executarHost(const QStringList &argumentos, const QProcessEnvironment &ambiente)
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(RASTRO_HOST_ARQUIVO), argumentos);
    // After 120 seconds the process is killed and awaited, so it does not outlive the test; its
    // exit status is then not NormalExit and the code becomes -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    // Standard output and error are read and decoded separately, so tests can check the report and
    // the messages apart.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class FrameHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameteste::garantirAplicacao();
        // Start from the real environment, but drop variables that could supply a connection or
        // role password from the developer's own session.
        ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("RASTRO_ROLE_PASSWORD"));
        ambiente.remove(QStringLiteral("RASTRO_CONEXAO"));
        ambiente.remove(QStringLiteral("ClientName"));
        // XDG directories point into the temporary directory, so the role-password file and the
        // workstation connection file never touch the user's home.
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        ambiente.insert(QStringLiteral("RASTRO_LOG_FILE"), dir.filePath(QStringLiteral("rastro.log")));
        // The default path of the database that --demo creates when no file is given.
        ambiente.insert(QStringLiteral("RASTRO_DEMO_DB"), dir.filePath(QStringLiteral("demo/rastro.db")));
    }
    // Declared before `ambiente` and recreated for each test, so every test starts with empty
    // config and state directories.
    QTemporaryDir dir;
    QProcessEnvironment ambiente;
};

TEST_F(FrameHost, DemoCriaOBancoConectaEVerifica)
{
    const Resultado r = executarHost({QStringLiteral("--demo"), QStringLiteral("--verificar")}, ambiente);
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // Trimming drops the final newline, so exactly three lines are expected: server time, company
    // and station.
    const QStringList linhas = r.saida.trimmed().split(u'\n');
    ASSERT_EQ(linhas.size(), 3) << r.saida.toStdString();
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Data/hora do servidor: ")));
    EXPECT_EQ(linhas[1], QStringLiteral("Empresa: 1"));
    EXPECT_TRUE(linhas[2].startsWith(QStringLiteral(u"Estação: ")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("demo/rastro.db"))));
    // The first demo run writes the role password, readable by its owner only.
    const QFile senha(dir.filePath(QStringLiteral("config/rastro/role-password")));
    ASSERT_TRUE(senha.exists());
    // Masking with the group and other read bits must leave no bit set.
    EXPECT_EQ(senha.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A second run reuses the database, and changes the company.
    const Resultado r2 = executarHost(
        {QStringLiteral("--demo"), QStringLiteral("--verificar"), QStringLiteral("--empresa"), QStringLiteral("2")},
        ambiente);
    ASSERT_EQ(r2.codigo, 0) << r2.erros.toStdString();
    EXPECT_TRUE(r2.saida.contains(QStringLiteral("\nEmpresa: 2\n"))) << r2.saida.toStdString();
    // No "Criando" on the second run's error output shows that the existing database was reused,
    // not recreated.
    EXPECT_FALSE(r2.erros.contains(QStringLiteral("Criando")));

    // "--demo <file>" names the database.
    const QString outro = dir.filePath(QStringLiteral("outro/demo.db"));
    const Resultado r3 = executarHost({QStringLiteral("--demo"), outro, QStringLiteral("--verificar")}, ambiente);
    ASSERT_EQ(r3.codigo, 0) << r3.erros.toStdString();
    EXPECT_TRUE(QFile::exists(outro));
}

TEST_F(FrameHost, ConexaoPorArquivoArgumentoOuAmbiente)
{
    frameteste::BancoFrame banco;
    // This must be the password that BancoFrame created the database with, or the connection is
    // refused.
    ambiente.insert(QStringLiteral("RASTRO_ROLE_PASSWORD"), QLatin1String(frameteste::senhaPapelTeste()));
    // Company 7 replaces the default extra line, so "Empresa: 7" in the output proves the
    // description reached the module by each route.
    const QByteArray descricao = banco.descricao("DEFAULT COMPANY=7");
    const QString arquivo = dir.filePath(QStringLiteral("conexao.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(descricao);
    }
    struct Caso {
        const char *nome;
        QStringList argumentos;
        bool viaAmbiente;
    };
    const std::vector<Caso> casos = {
        {"arquivo", {QStringLiteral("--conexao"), arquivo, QStringLiteral("--verificar")}, false},
        {"argumento",
         {QStringLiteral("--descricao"), QString::fromUtf8(descricao), QStringLiteral("--verificar")},
         false},
        {"ambiente", {QStringLiteral("--verificar")}, true},
    };
    for (const auto &c : casos) {
        // A copy per case keeps RASTRO_CONEXAO from leaking into cases that must not see it.
        QProcessEnvironment env = ambiente;
        if (c.viaAmbiente)
            env.insert(QStringLiteral("RASTRO_CONEXAO"), QString::fromUtf8(descricao));
        const Resultado r = executarHost(c.argumentos, env);
        EXPECT_EQ(r.codigo, 0) << c.nome << ": " << r.erros.toStdString();
        EXPECT_TRUE(r.saida.contains(QStringLiteral("\nEmpresa: 7\n"))) << c.nome << ": " << r.saida.toStdString();
    }
}

TEST_F(FrameHost, FalhasSaemComCodigoEMensagem)
{
    struct Caso {
        const char *nome;
        QStringList argumentos;
        int codigo;
        const char *trecho;
    };
    // The cases fix the exit codes. Code 1 means the module refused the connection, here because
    // x.db does not exist. Code 2 means the host stopped before connecting: no connection given,
    // an unreadable file, a module that cannot be loaded, an extra argument, or a company that is
    // not a number.
    const std::vector<Caso> casos = {
        {"banco_ausente",
         {QStringLiteral("--descricao"), QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("x.db")),
          QStringLiteral("--verificar")},
         1, "DBSyncXE falhou: "},
        {"sem_conexao", {QStringLiteral("--verificar")}, 2, "Informe a conexão"},
        {"arquivo_ilegivel", {QStringLiteral("--conexao"), dir.filePath(QStringLiteral("nada.txt"))}, 2, "conexão"},
        {"modulo_ausente",
         {QStringLiteral("--modulo"), dir.filePath(QStringLiteral("nada.so")), QStringLiteral("--descricao"),
          QStringLiteral("SERVER NAME=x")},
         2, "carregar o módulo"},
        {"argumento_sobrando",
         {QStringLiteral("--descricao"), QStringLiteral("SERVER NAME=x"), QStringLiteral("demais")},
         2, "Argumento desconhecido: demais"},
        {"empresa_invalida",
         {QStringLiteral("--descricao"), QStringLiteral("SERVER NAME=x"), QStringLiteral("--empresa"),
          QStringLiteral("abc")},
         2, "Empresa inválida"},
    };
    for (const auto &c : casos) {
        const Resultado r = executarHost(c.argumentos, ambiente);
        EXPECT_EQ(r.codigo, c.codigo) << c.nome << ": " << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << r.erros.toStdString();
    }
}

// The workstation's own connection file (what the menu entry relies on):
// used when no other is given, and a description given otherwise wins.
TEST_F(FrameHost, ConexaoDoArquivoDaEstacao)
{
    frameteste::BancoFrame banco;
    ambiente.insert(QStringLiteral("RASTRO_ROLE_PASSWORD"), QLatin1String(frameteste::senhaPapelTeste()));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config/rastro"))));
    {
        // Under XDG_CONFIG_HOME, this is the workstation's own file, read when no other connection
        // is given.
        QFile f(dir.filePath(QStringLiteral("config/rastro/conexao.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(banco.descricao("DEFAULT COMPANY=9"));
    }
    const Resultado r = executarHost({QStringLiteral("--verificar")}, ambiente);
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains(QStringLiteral("\nEmpresa: 9\n"))) << r.saida.toStdString();

    // With RASTRO_CONEXAO also set, the output must show company 4, not 9, so the variable takes
    // precedence over the file.
    QProcessEnvironment comVariavel = ambiente;
    comVariavel.insert(QStringLiteral("RASTRO_CONEXAO"), QString::fromUtf8(banco.descricao("DEFAULT COMPANY=4")));
    const Resultado r2 = executarHost({QStringLiteral("--verificar")}, comVariavel);
    ASSERT_EQ(r2.codigo, 0) << r2.erros.toStdString();
    EXPECT_TRUE(r2.saida.contains(QStringLiteral("\nEmpresa: 4\n"))) << r2.saida.toStdString();
}

} // namespace
