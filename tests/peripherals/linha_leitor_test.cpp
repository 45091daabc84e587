// The reader-line simulator feeding the station's readers: a terminal row in
// a real SQLite database pointed at the simulator's pseudo-terminal, the
// parameters loaded, the readers opened, the codes received.
#include "conexao.h"
#include "consulta.h"
#include "leitores_estacao.h"
#include "parametrizacao_periferico.h"

#include "apoio_perifericos.h"
#include "tabela_parametro_balanca.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rastro;
using teste::esperarAte;

namespace {

// Each test gets a fresh temporary directory holding a SQLite database with one parameter row for
// ESTACAO02. It also gets a simulator process, which TearDown stops if it is still running.
class LinhaLeitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        teste::garantirApp();
        // The simulator is a separately built binary under the build directory. When it is absent
        // the test is skipped rather than failed, so builds without the tool still pass.
        ferramenta = teste::diretorioBinario() + QStringLiteral("/tools/reader_line/rastro-reader-line");
        if (!QFile::exists(ferramenta))
            GTEST_SKIP() << "reader line simulator not built";
        ASSERT_TRUE(dir.isValid());
        banco = dir.filePath(QStringLiteral("demo.db"));
        ParametrosConexao p;
        p.banco = banco;
        p.usuario = QStringLiteral("rastro");
        p.criarSeAusente = true;
        c.abrir(p);
        teste::criarTabelaParametroBalanca(c);
        Consulta q(c);
        // The seeded row has tipo_leitor 'L', port /dev/ttyUSB0 and terminal_sem_porta_serial 1.
        // The first test expects 'S', 0 and the simulator's own device once the simulator has run,
        // so the seed must differ from those values for the change to show.
        q.setSql(QStringLiteral(
            "insert into orbis_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor, tipo_leitor, "
            "string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor, "
            "paridade_leitor, controle_fluxo_leitor, terminal_sem_porta_serial) "
            "values (1, 'ESTACAO02', '/dev/ttyUSB0', 'L', :inicio, :fim, 9600, 8, 1, 'Nenhum', 'Nenhum', 1)"));
        // The framing strings are bound as parameters rather than spliced into the SQL, because
        // the start string is a control character.
        q.setTexto(QStringLiteral("inicio"), QStringLiteral("\x02"));
        q.setTexto(QStringLiteral("fim"), QStringLiteral("\r"));
        q.executar();
    }

    void TearDown() override
    {
        // The state check matters because the second test's simulator exits on its own. The wait
        // keeps the process from outliving the fixture and its database directory.
        if (simulador.state() != QProcess::NotRunning) {
            simulador.terminate();
            simulador.waitForFinished();
        }
    }

    QString ferramenta;
    QTemporaryDir dir;
    QString banco;
    // Members are destroyed in reverse order, so the connection closes before the temporary
    // directory holding its file is removed.
    Conexao c;
    QProcess simulador;
    teste::PastaTemporariaUsuario tmp;
};

TEST_F(LinhaLeitor, BrincosDoSimuladorChegamAoLeitorDoTerminal)
{
    simulador.start(ferramenta, {QStringLiteral("--banco"), banco, QStringLiteral("--estacao"),
                                 QStringLiteral("ESTACAO02"), QStringLiteral("--intervalo"), QStringLiteral("5"),
                                 QStringLiteral("105350000000011"), QStringLiteral("105350000000029"),
                                 QStringLiteral("105350000000037")});
    ASSERT_TRUE(simulador.waitForStarted());
    QByteArray saida;
    // Each poll waits at most 10 ms for output and appends it, since the expected line may arrive
    // split over several reads. On timeout both streams are printed to explain the failure.
    ASSERT_TRUE(esperarAte([&] {
        simulador.waitForReadyRead(10);
        saida += simulador.readAllStandardOutput();
        return saida.contains("Terminal ESTACAO02");
    })) << saida.toStdString() << simulador.readAllStandardError().toStdString();
    // The device path is whatever follows "Leitor simulado em" up to the first whitespace.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Leitor simulado em (\\S+)")).match(QString::fromUtf8(saida));
    ASSERT_TRUE(m.hasMatch());

    // The station's start: load the terminal's row and open its readers.
    const TParametrizacaoPeriferico p = CarregarParametrizacaoPeriferico(c, 1, QStringLiteral("ESTACAO02"));
    // The loader upper-cases port names, so the captured device path is compared upper-cased.
    EXPECT_EQ(p.TipoLeitor, QStringLiteral("S"));
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, m.captured(1).toUpper());

    LeitoresEstacao leitores;
    QStringList avisos;
    // Warnings are collected only so a failed open can report them in the assertion message.
    leitores.advertencia = [&](const QString &t, const QString &x) { avisos << t << x; };
    QStringList codigos;
    // The slot is connected before the readers open, so no code sent right after opening is lost.
    QObject::connect(&leitores, &LeitoresEstacao::pacoteLeitor, [&](const QString &s) { codigos << s; });
    leitores.AtivarLeitores(p);
    ASSERT_TRUE(leitores.ComLed1Aceso()) << avisos.join(QLatin1Char(' ')).toStdString();

    // This waits up to 10000 ms for exactly three codes, then checks that they arrived in the
    // order they were given to the simulator.
    ASSERT_TRUE(esperarAte([&] { return codigos.size() == 3; }, 10000)) << codigos.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(codigos, QStringList({QStringLiteral("105350000000011"), QStringLiteral("105350000000029"),
                                    QStringLiteral("105350000000037")}));
    leitores.FecharLeitores(p);
    EXPECT_FALSE(leitores.ComLed1Aceso());
}

TEST_F(LinhaLeitor, TerminalInexistenteNoBancoFalha)
{
    // ESTACAO99 has no row in the database. The simulator is expected to exit with code 2 within
    // 10 s and name the missing station on stderr.
    simulador.start(ferramenta, {QStringLiteral("--banco"), banco, QStringLiteral("--estacao"),
                                 QStringLiteral("ESTACAO99"), QStringLiteral("--sair"), QStringLiteral("1")});
    ASSERT_TRUE(simulador.waitForFinished(10000));
    EXPECT_EQ(simulador.exitCode(), 2);
    EXPECT_TRUE(simulador.readAllStandardError().contains("ESTACAO99"));
}

} // namespace
