// One version everywhere: every program prints the project's version with
// --version, a host also the version its module reports, and the module
// writes it once to the log at start-up. A host copied into an installation
// layout (bin/ and lib/rastro/) finds the module there, relative to itself.
#include "banco_frame.h"
#include "support/nome_parametro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Resultado {
    // Stays -1 when the process crashed or was killed, so it never matches an expected exit code.
    int codigo = -1;
    QString saida;
    QString erros;
};

// Collects stdout and stderr separately; a process still running after 120 seconds is killed and
// waited for, which yields codigo -1.
Resultado executar(const QString &programa, const QStringList &argumentos,
                   const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

const QString versao = QStringLiteral(RASTRO_VERSAO_PROJETO);

struct Programa {
    const char *nome;
    const char *arquivo;
    bool carregaModulo; // a host: prints the module's version too
};

class VersaoDosProgramas : public ::testing::TestWithParam<Programa> { };

// The first line is "<nome> <versao>"; a host adds a second line, "módulo <absolute
// path>/librastro_modulo.so <versao>", and every other program prints just the one line.
TEST_P(VersaoDosProgramas, DizAVersaoDoProjeto)
{
    const Programa &p = GetParam();
    const Resultado r = executar(QString::fromUtf8(p.arquivo), {QStringLiteral("--version")});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // trimmed drops the final newline, so split leaves no empty last element to inflate the line
    // count.
    const QStringList linhas = r.saida.trimmed().split(u'\n');
    EXPECT_EQ(linhas.value(0), QString::fromUtf8(p.nome) + u' ' + versao) << r.saida.toStdString();
    if (p.carregaModulo) {
        ASSERT_EQ(linhas.size(), 2) << r.saida.toStdString();
        EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("módulo /"))) << linhas[1].toStdString();
        EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("/librastro_modulo.so ") + versao)) << linhas[1].toStdString();
    } else {
        EXPECT_EQ(linhas.size(), 1) << r.saida.toStdString();
    }
}

// Only rastro-host and rastro-headless load the module and print its line; the other five print
// their own version alone.
INSTANTIATE_TEST_SUITE_P(Programas, VersaoDosProgramas,
                         ::testing::Values(Programa{"rastro-host", RASTRO_HOST_ARQUIVO, true},
                                           Programa{"rastro-headless", RASTRO_HEADLESS_ARQUIVO, true},
                                           Programa{"rastro-db", RASTRO_DB_ARQUIVO, false},
                                           Programa{"rastro-reader-line", RASTRO_LEITOR_ARQUIVO, false},
                                           Programa{"rastro-label-printer", RASTRO_IMPRESSORA_ARQUIVO, false},
                                           Programa{"rastro-label-preview", RASTRO_PREVIA_ARQUIVO, false},
                                           Programa{"rastro-ecotrace-service", RASTRO_ECOTRACE_ARQUIVO, false}),
                         [](const ::testing::TestParamInfo<Programa> &i) {
                             return rastro::teste::nomeCaso(QString::fromUtf8(i.param.nome));
                         });

// A copy of the host in <prefix>/bin with the module in <prefix>/lib/rastro,
// far from the build folder.
class HostInstalado : public ::testing::Test {
protected:
    // Builds <dir>/usr/bin/rastro-host and computes the module path in usr/lib/rastro beside bin
    // without copying it, so a test can run the host with or without it; config, state, log and
    // demo database all point into dir, and the role password and RASTRO_CONEXAO are dropped.
    void SetUp() override
    {
        frameteste::garantirAplicacao();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("usr/bin"))));
        host = dir.filePath(QStringLiteral("usr/bin/rastro-host"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RASTRO_HOST_ARQUIVO), host));
        modulo = dir.filePath(QStringLiteral("usr/lib/rastro/librastro_modulo.so"));
        ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove(QStringLiteral("RASTRO_ROLE_PASSWORD"));
        ambiente.remove(QStringLiteral("RASTRO_CONEXAO"));
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        ambiente.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
        ambiente.insert(QStringLiteral("RASTRO_LOG_FILE"), dir.filePath(QStringLiteral("rastro.log")));
        ambiente.insert(QStringLiteral("RASTRO_DEMO_DB"), dir.filePath(QStringLiteral("demo/rastro.db")));
    }
    // Copies the module to the installed path computed in SetUp; tests that expect the host to
    // find it must call this first.
    void instalarModulo()
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(modulo).absolutePath()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RASTRO_MODULO_ARQUIVO), modulo));
    }
    QTemporaryDir dir;
    QString host;
    QString modulo;
    QProcessEnvironment ambiente;
};

TEST_F(HostInstalado, AchaOModuloEmLibRastroAoLadoDeBin)
{
    instalarModulo();
    const Resultado r = executar(host, {QStringLiteral("--version")}, ambiente);
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    // E.g. "rastro-host <versao>\nmódulo <dir>/usr/lib/rastro/librastro_modulo.so <versao>\n",
    // proving the module was loaded from the installed layout and not the build folder.
    EXPECT_EQ(r.saida, QStringLiteral("rastro-host %1\nmódulo %2 %1\n").arg(versao, modulo));
}

TEST_F(HostInstalado, SemOModuloDizOndeOProcurou)
{
    // Without instalarModulo the host still prints its own version on stdout, then exits 1 and
    // names on stderr the path it tried.
    const Resultado r = executar(host, {QStringLiteral("--version")}, ambiente);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.saida, QStringLiteral("rastro-host %1\n").arg(versao));
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Não foi possível carregar o módulo ") + modulo))
        << r.erros.toStdString();
}

TEST_F(HostInstalado, OLogDizAVersaoUmaVezNaPartida)
{
    instalarModulo();
    // Connect, check, and connect again in the same run would need another
    // host: two runs give two start-ups, each logged once.
    for (int i = 0; i < 2; ++i) {
        // Each run connects to the demo database and checks the connection, one start-up per run.
        const Resultado r = executar(host, {QStringLiteral("--demo"), QStringLiteral("--verificar")}, ambiente);
        ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    }
    QFile log(dir.filePath(QStringLiteral("rastro.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(log.readAll()).split(u'\n');
    const QString esperado = QStringLiteral("INFO rastro.frame: rastro %1 (módulo %2)").arg(versao, modulo);
    // Lines are matched by their ending, since each log line carries text before the message.
    int vezes = 0;
    for (const QString &l : linhas)
        vezes += l.endsWith(esperado) ? 1 : 0;
    EXPECT_EQ(vezes, 2) << "linha esperada: " << esperado.toStdString();
    // It is the first line of each start-up (nothing logged before it).
    EXPECT_TRUE(linhas.value(0).endsWith(esperado)) << linhas.value(0).toStdString();
}

} // namespace
