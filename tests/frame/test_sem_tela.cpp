// Hosts on a machine with no display (a plant server, a CI machine): the
// module connects and checks the connection, refuses the station with a
// clear message instead of aborting its host, and says that the station
// needs DBSyncXE when it is called first. Each case runs a host process in
// an environment without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
#include "banco_frame.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Selects the executable a case starts: HostC gets the module file and the description file before
// the case's own arguments, while RastroHost gets only the case's arguments.
enum class Programa { HostC, RastroHost };

struct Caso {
    const char *nome;
    Programa programa;
    QStringList argumentos; // "%DESCRICAO%" stands for the description file
    int codigo;             // the process's exit code (a crash or abort never matches)
    QStringList trechos;    // texts the output (stdout + stderr) must hold
    // Texts the output must not hold; empty by default, so most cases list none.
    QStringList ausentes = {};
};

// gtest calls this to print a Caso in a failure report, which then shows only its name.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

class FrameSemTela : public ::testing::TestWithParam<Caso> {
protected:
    // The application and the database are set up once and shared by every case; each case only
    // writes its own description file pointing at that database.
    static void SetUpTestSuite()
    {
        frameteste::garantirAplicacao();
        banco = new frameteste::BancoFrame;
    }
    // Deletes the shared database after the last case and clears the pointer, so no later code
    // sees a freed object.
    static void TearDownTestSuite()
    {
        delete banco;
        banco = nullptr;
    }
    static frameteste::BancoFrame *banco;
    // A fresh temporary directory per case holds the description and the log, so cases never read
    // each other's files.
    QTemporaryDir dir;
};

frameteste::BancoFrame *FrameSemTela::banco = nullptr;

TEST_P(FrameSemTela, NaoDerrubaOHost)
{
    const Caso &c = GetParam();
    const QString descricao = dir.filePath(QStringLiteral("conexao.txt"));
    {
        // The inner scope closes the QFile, so the description is fully written before the host
        // process reads it.
        QFile f(descricao);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(banco->descricao("DEFAULT COMPANY=4"));
    }
    // Starts from the test's own environment and removes each variable through which a display
    // could be found, plus RASTRO_CONEXAO, so the connection can only come from the description
    // given to the host.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "RASTRO_CONEXAO"})
        ambiente.remove(QLatin1String(v));
    // The host needs the role password to connect; its log goes into the case's directory.
    ambiente.insert(QStringLiteral("RASTRO_ROLE_PASSWORD"), QLatin1String(frameteste::senhaPapelTeste()));
    ambiente.insert(QStringLiteral("RASTRO_LOG_FILE"), dir.filePath(QStringLiteral("rastro.log")));

    QStringList argumentos;
    QString programa;
    // For HostC the module and description come first and the case's steps follow, e.g.
    // host_c_conecta_e_verifica runs: module, description, DBSyncXE, VerificarConexao, LibExit,
    // unload.
    if (c.programa == Programa::HostC) {
        programa = QStringLiteral(RASTRO_HOST_C_ARQUIVO);
        argumentos << QStringLiteral(RASTRO_MODULO_ARQUIVO) << descricao;
    } else {
        programa = QStringLiteral(RASTRO_HOST_ARQUIVO);
    }
    // "%DESCRICAO%" is replaced by this case's description path; any other argument passes
    // unchanged.
    for (const QString &a : c.argumentos)
        argumentos << (a == QLatin1String("%DESCRICAO%") ? descricao : a);

    QProcess p;
    p.setProcessEnvironment(ambiente);
    // Merged channels put stdout and stderr into one string, so each text is found wherever the
    // host writes it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    // A host still running after 60 seconds fails the case instead of blocking the suite.
    ASSERT_TRUE(p.waitForFinished(60000)) << "host did not finish";
    const QString saida = QString::fromUtf8(p.readAll());
    // NormalExit is checked first, so an abort or crash is reported as such rather than compared
    // as an exit code.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "host crashed (signal " << p.exitCode() << "):\n"
                                                    << saida.toStdString();
    EXPECT_EQ(p.exitCode(), c.codigo) << saida.toStdString();
    for (const QString &t : c.trechos)
        EXPECT_TRUE(saida.contains(t)) << "missing \"" << t.toStdString() << "\" in:\n" << saida.toStdString();
    // E.g. rastro_host_estacao_sem_tela forbids the display-connection message, which would show
    // the host had tried to open a display.
    for (const QString &t : c.ausentes)
        EXPECT_FALSE(saida.contains(t)) << "unexpected \"" << t.toStdString() << "\" in:\n" << saida.toStdString();
}

// The station's refusal text, expected right after "Ex_F 1 " in host_c_estacao_sem_tela.
const QString semTela = QStringLiteral("Não é possível abrir a estação: nenhuma tela disponível (a variável DISPLAY não "
                                       "está definida). Sem tela, a estação roda com QT_QPA_PLATFORM=offscreen.");

// Each Caso becomes one test named by its nome. HostC cases expect exit code 0 even when Ex_F
// fails, because the failure shows in the output as "Ex_F 1 ..." and the host keeps going;
// "Empresa: 4" comes from DEFAULT COMPANY=4 in the description. RastroHost exits 1 when the
// station is refused.
INSTANTIATE_TEST_SUITE_P(
    Hosts, FrameSemTela,
    ::testing::Values(
        Caso{"host_c_conecta_e_verifica",
             Programa::HostC,
             {QStringLiteral("DBSyncXE"), QStringLiteral("VerificarConexao"), QStringLiteral("LibExit"),
              QStringLiteral("unload")},
             0,
             {QStringLiteral("DBSyncXE 0 \n"), QStringLiteral("Empresa: 4\n"), QStringLiteral("LibExit 0 \n"),
              QStringLiteral("unload 0\n")}},
        Caso{"host_c_estacao_sem_tela",
             Programa::HostC,
             {QStringLiteral("DBSyncXE"), QStringLiteral("Ex_F"), QStringLiteral("VerificarConexao"),
              QStringLiteral("LibExit"), QStringLiteral("unload")},
             0,
             {QStringLiteral("DBSyncXE 0 \n"), QStringLiteral("Ex_F 1 ") + semTela + u'\n',
              QStringLiteral("Empresa: 4\n"), QStringLiteral("LibExit 0 \n"), QStringLiteral("unload 0\n")}},
        Caso{"host_c_estacao_antes_de_dbsyncxe",
             Programa::HostC,
             {QStringLiteral("Ex_F"), QStringLiteral("DBSyncXE"), QStringLiteral("LibExit"), QStringLiteral("unload")},
             0,
             {QStringLiteral("Ex_F 1 O módulo não está conectado ao banco de dados: chame DBSyncXE antes de "
                             "Ex_F_PontoControleRastreabilidade1.\n"),
              QStringLiteral("DBSyncXE 0 \n"), QStringLiteral("unload 0\n")}},
        Caso{"host_c_estacao_depois_de_libexit",
             Programa::HostC,
             {QStringLiteral("DBSyncXE"), QStringLiteral("LibExit"), QStringLiteral("Ex_F"), QStringLiteral("LibExit"),
              QStringLiteral("unload")},
             0,
             {QStringLiteral("Ex_F 1 O módulo não está conectado ao banco de dados: chame DBSyncXE antes de "
                             "Ex_F_PontoControleRastreabilidade1.\n"),
              QStringLiteral("unload 0\n")}},
        Caso{"rastro_host_verifica",
             Programa::RastroHost,
             {QStringLiteral("--conexao"), QStringLiteral("%DESCRICAO%"), QStringLiteral("--verificar")},
             0,
             {QStringLiteral("Empresa: 4\n")}},
        Caso{"rastro_host_estacao_sem_tela",
             Programa::RastroHost,
             {QStringLiteral("--conexao"), QStringLiteral("%DESCRICAO%")},
             1,
             {QStringLiteral("Sem tela: nenhuma tela disponível (a variável DISPLAY não está definida). Para rodar "
                             "a estação sem tela: scripts/run.sh --headless")},
             {QStringLiteral("could not connect to display")}},
        Caso{"rastro_host_verificar_tela",
             Programa::RastroHost,
             {QStringLiteral("--verificar-tela")},
             1,
             {QStringLiteral("Sem tela: nenhuma tela disponível (a variável DISPLAY não está definida).")}}),
    [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

} // namespace
