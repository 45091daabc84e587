// scripts/run.sh as a newcomer runs it on a machine with no display: a
// fresh home folder (no role password, no database), free ports, the build
// under test (RASTRO_BUILD_DIR, nothing rebuilt). The run must say there is
// no display, register demo animals headless and print a summary that
// matches the database, the label folder and the ECOTRACE service's record.
#include "banco_frame.h"

#include "conexao.h"
#include "consulta.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs scripts/run.sh in a child bash process as a newcomer would on a machine without a display,
// then checks its printed output against the demo database, the label folder and the local
// ECOTRACE service's request log. Each test starts from an environment stripped of display, XDG
// and RASTRO settings, with HOME pointing at a fresh temporary folder. run launches the script
// with that environment and collects the exit code and merged output into Resultado. lerResumo
// parses the final summary line into Resumo, and the first test then opens the created database to
// cross-check it.
struct Resultado {
    // -1 when the process did not exit normally, including after a kill on timeout.
    int codigo = -1;
    // false means the three-minute guard expired and the process was killed.
    bool terminou = false;
    QString saida;
};

class FrameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameteste::garantirAplicacao();
        ambiente = QProcessEnvironment::systemEnvironment();
        // Drops every variable that could point the script at a display, an existing
        // configuration, password, database, port or station name, so the run behaves as on a
        // clean machine.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_DATA_HOME",
                              "XDG_CONFIG_HOME", "XDG_STATE_HOME", "RASTRO_ROLE_PASSWORD", "RASTRO_LOG_FILE",
                              "RASTRO_DATA_DIR", "RASTRO_DEMO_DB", "RASTRO_PRINTER_PORTS", "RASTRO_PRINTER_PORT",
                              "RASTRO_ECOTRACE_PORT", "RASTRO_ECOTRACE_PASSWORD", "RASTRO_CONEXAO", "ClientName"})
            ambiente.remove(QLatin1String(v));
        // Each test gets its own empty HOME, so the role password and the demo database are
        // created anew there and removed with the QTemporaryDir.
        ambiente.insert(QStringLiteral("HOME"), home.path());
        ambiente.insert(QStringLiteral("RASTRO_BUILD_DIR"), qEnvironmentVariable("RASTRO_BINARY_DIR"));
        // Where the script is expected to place its data under the new HOME; the checks below
        // build their paths from it.
        dados = home.filePath(QStringLiteral(".local/share/rastro"));
    }

    Resultado run(const QStringList &argumentos, const QProcessEnvironment &env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        // stdout and stderr are merged, so the message checks see both in one text.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
                QStringList{qEnvironmentVariable("RASTRO_SOURCE_DIR") + QStringLiteral("/scripts/run.sh")} + argumentos);
        Resultado r;
        // On timeout the process is killed and waited for, so its partial output can still be
        // read.
        r.terminou = p.waitForFinished(180000); // hang guard
        if (!r.terminou) {
            p.kill();
            p.waitForFinished();
        }
        r.saida = QString::fromUtf8(p.readAll());
        // A crash or a kill reports -1 instead of an exit code.
        r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }

    // Runs a COUNT query with the text bound to :T and returns the first column as an integer.
    qint64 contar(rastro::Conexao &c, const QString &sql, const QString &texto)
    {
        rastro::Consulta q(c);
        q.setSql(sql);
        q.setTexto(QStringLiteral("T"), rastro::Valor(texto));
        q.abrir();
        return q.campo(0).comoInteiro();
    }

    QTemporaryDir home;
    QString dados;
    QProcessEnvironment ambiente;
};

struct Resumo {
    // -1 marks a field that was not read, so a missing summary line fails the equality checks
    // instead of matching zero.
    int alimentados = -1, registrados = -1, recusados = -1, etiquetas = -1, correlacionamentos = -1, falhas = -1;
    qint64 noBanco = -1;
    QString lote;
};

Resumo lerResumo(const QString &saida)
{
    // The timing figures are matched but not captured, since they vary between runs. The last
    // capture is the lot, every non-blank character before the closing period.
    static const QRegularExpression re(QStringLiteral(
        "Resumo: (\\d+) animais alimentados, (\\d+) registrados, (\\d+) recusados; (\\d+) etiquetas; (\\d+) "
        "correlacionamentos enviados, (\\d+) com falha; [\\d.]+ ms por animal, [\\d.]+ animais/s; no banco: "
        "(\\d+) novos registros no lote (\\S+)\\."));
    const auto m = re.match(saida);
    Resumo r;
    // No summary line leaves every field at -1.
    if (!m.hasMatch())
        return r;
    r.alimentados = m.captured(1).toInt();
    r.registrados = m.captured(2).toInt();
    r.recusados = m.captured(3).toInt();
    r.etiquetas = m.captured(4).toInt();
    r.correlacionamentos = m.captured(5).toInt();
    r.falhas = m.captured(6).toInt();
    r.noBanco = m.captured(7).toLongLong();
    r.lote = m.captured(8);
    return r;
}

TEST_F(FrameRun, SemTelaRodaAEstacaoHeadlessEConfereComOBanco)
{
    // No --headless is given, so the script must detect the missing display on its own.
    const Resultado r = run({QStringLiteral("--animais"), QStringLiteral("3")}, ambiente);
    ASSERT_TRUE(r.terminou) << r.saida.toStdString();
    ASSERT_EQ(r.codigo, 0) << r.saida.toStdString();
    const std::string saida = r.saida.toStdString();

    // One line about the missing display, then the headless run.
    EXPECT_TRUE(r.saida.contains(QStringLiteral(
        "Sem tela: nenhuma tela disponível (a variável DISPLAY não está definida): rodando a estação sem janela "
        "(--headless).\n")))
        << saida;
    // Where everything goes.
    const QString banco = dados + QStringLiteral("/demo/rastro.db");
    for (const QString &linha :
         {QStringLiteral("Banco de demonstração:      ") + banco, QStringLiteral("Etiquetas (impressora local, porta "),
          QStringLiteral("Serviço ECOTRACE local:     http://127.0.0.1:"),
          QStringLiteral("Log da estação:             ") + dados + QStringLiteral("/logs/rastro.log")})
        EXPECT_TRUE(r.saida.contains(linha)) << linha.toStdString() << "\n" << saida;
    // The first run made the role password, readable by its owner only.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral(".config/rastro/role-password"))));

    const Resumo s = lerResumo(r.saida);
    // ASSERT rather than EXPECT: without a parsed summary, the later checks have nothing to
    // compare.
    ASSERT_EQ(s.alimentados, 3) << saida;
    EXPECT_EQ(s.registrados, 3) << saida;
    EXPECT_EQ(s.recusados, 0) << saida;
    EXPECT_EQ(s.noBanco, 3) << saida;

    // The progress lines, each checked against the database.
    rastro::Conexao c;
    rastro::ParametrosConexao p;
    p.banco = banco;
    p.usuario = QStringLiteral("RASTRO");
    // Opens the demo database the script created, as user RASTRO, to compare each progress line
    // with it.
    c.abrir(p);
    // Captures the step, the four-digit slaughter sequence, the ear tag, the classification in
    // parentheses, the label file name and the correlation status.
    static const QRegularExpression progresso(QStringLiteral(
        "\\[(\\d)/3\\] sequência (\\d{4})  brinco (\\S+)  REGISTRADO \\((\\w*)\\)[^\\n]*  etiqueta (\\S+)  "
        "correlacionamento (\\S+)"));
    int linhas = 0;
    for (auto it = progresso.globalMatch(r.saida); it.hasNext();) {
        const auto m = it.next();
        ++linhas;
        rastro::Consulta q(c);
        q.setSql(QStringLiteral("SELECT R.SEQUENCIA_ABATE, R.RESULTADO_CLASSIFICACAO, L.NUMERO_LOTE "
                                "FROM ORBIS_PEC.REGISTRO_ABATE R JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA "
                                "JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
                                "WHERE D.NUMERO_DIA = :N"));
        // The ear tag text is bound to NUMERO_DIA of the record's day, and exactly one record must
        // join to it.
        q.setTexto(QStringLiteral("N"), rastro::Valor(m.captured(3)));
        q.abrir();
        ASSERT_EQ(q.quantidade(), 1) << m.captured(0).toStdString();
        EXPECT_EQ(q.campo(0).comoInteiro(), m.captured(2).toInt()) << m.captured(0).toStdString();
        EXPECT_EQ(q.campo(1).comoTexto(), m.captured(4)) << m.captured(0).toStdString();
        // Every record belongs to the lot named in the summary.
        EXPECT_EQ(q.campo(2).comoTexto(), s.lote);
        EXPECT_TRUE(QFile::exists(dados + QStringLiteral("/labels/") + m.captured(5))) << m.captured(0).toStdString();
        EXPECT_EQ(m.captured(6), QStringLiteral("Executada")) << m.captured(0).toStdString();
    }
    EXPECT_EQ(linhas, 3) << saida;

    // The summary's figures against the database, the label folder and the
    // service's record.
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE R JOIN ORBIS_PEC.LOTE_ABATE L "
                                       "ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE WHERE L.NUMERO_LOTE = :T"),
                     s.lote),
              s.registrados);
    // The demo database starts with no integration log rows.
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG WHERE SITUACAO = :T"),
                     QStringLiteral("Executada")),
              s.correlacionamentos);
    EXPECT_EQ(s.correlacionamentos, 3);
    EXPECT_EQ(s.falhas, 0);
    // The count of .prn files in the label folder must equal the summary's label count.
    EXPECT_EQ(QDir(dados + QStringLiteral("/labels")).entryList({QStringLiteral("*.prn")}, QDir::Files).size(),
              s.etiquetas);
    EXPECT_EQ(s.etiquetas, 3);
    QFile registro(dados + QStringLiteral("/ecotrace/requisicoes.jsonl"));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    // The text CorrelacionamentoAbate must appear three times in the service's request log, once
    // per animal.
    EXPECT_EQ(registro.readAll().count("CorrelacionamentoAbate"), 3);

    // The final window's picture.
    const QImage imagem(dados + QStringLiteral("/estacao-headless.png"));
    // The headless run saves a picture of the final window; it must load and be wider than 400
    // pixels.
    EXPECT_FALSE(imagem.isNull());
    EXPECT_GT(imagem.width(), 400);

    // A host that unloads the module before destroying its application
    // object, after a run that used the network, exits normally too.
    const Resultado r2 = run({QStringLiteral("--headless"), QStringLiteral("--animais"), QStringLiteral("1"),
                              QStringLiteral("--descarregar-modulo-antes")},
                             ambiente);
    ASSERT_TRUE(r2.terminou) << r2.saida.toStdString();
    EXPECT_EQ(r2.codigo, 0) << r2.saida.toStdString();
    EXPECT_FALSE(r2.saida.contains(QStringLiteral("Sem tela"))) << "--headless asked explicitly";
    const Resumo s2 = lerResumo(r2.saida);
    // The second run shares this test's HOME, and its summary must report only its own single
    // animal.
    EXPECT_EQ(s2.registrados, 1) << r2.saida.toStdString();
    EXPECT_EQ(s2.correlacionamentos, 1) << r2.saida.toStdString();
}

// A burst: every code of a lot (ear tag, species, "900000") written to the
// reader line at once, lot after lot; every animal registered without a
// further scan.
TEST_F(FrameRun, RajadaRegistraTodosSemOutraLeitura)
{
    // A burst run of 60 animals, which the output must show split over at least two lots.
    const Resultado r = run({QStringLiteral("--headless"), QStringLiteral("--rajada"), QStringLiteral("--animais"),
                             QStringLiteral("60")},
                            ambiente);
    ASSERT_TRUE(r.terminou) << r.saida.toStdString();
    EXPECT_EQ(r.codigo, 0) << r.saida.toStdString();
    static const QRegularExpression rajada(QStringLiteral(
        "Rajada no lote (\\S+): (\\d+) animais, (\\d+) registrados sem leitura extra"));
    int animais = 0, lotes = 0;
    // Sums the animals over every burst line; each line must report all of its animals registered
    // without an extra read.
    for (auto it = rajada.globalMatch(r.saida); it.hasNext();) {
        const auto m = it.next();
        ++lotes;
        animais += m.captured(2).toInt();
        EXPECT_EQ(m.captured(3), m.captured(2)) << m.captured(0).toStdString();
    }
    EXPECT_EQ(animais, 60) << r.saida.toStdString();
    EXPECT_GE(lotes, 2) << "a burst per lot, F3 between them";
    // Uses the plural 'nos lotes', matching a run spread over more than one lot.
    static const QRegularExpression resumo(QStringLiteral(
        "Resumo: 60 animais alimentados, 60 registrados, 0 recusados; 60 etiquetas; 60 correlacionamentos enviados, "
        "0 com falha; [\\d.]+ ms por animal, [\\d.]+ animais/s; no banco: 60 novos registros nos lotes "));
    EXPECT_TRUE(resumo.match(r.saida).hasMatch()) << r.saida.toStdString();
    // The reader-line simulator stops with the run (it was left reading its
    // input, and killed, before).
    EXPECT_FALSE(r.saida.contains(QLatin1String("Destroyed while process"))) << r.saida.toStdString();
}

TEST_F(FrameRun, PortaConfiguradaOcupadaEhRecusadaAntesDeComecar)
{
    // Another program listening on the port the settings name.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 4), 0);
    socklen_t n = sizeof a;
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n), 0);
    const QString porta = QString::number(ntohs(a.sin_port));

    // Each port setting is tried in turn with the occupied port. The script must exit with 1, name
    // both the port and the variable, and not create the demo database.
    for (const char *variavel : {"RASTRO_PRINTER_PORT", "RASTRO_ECOTRACE_PORT"}) {
        QProcessEnvironment env = ambiente;
        env.insert(QLatin1String(variavel), porta);
        const Resultado r = run({QStringLiteral("--headless")}, env);
        EXPECT_EQ(r.codigo, 1) << variavel << ": " << r.saida.toStdString();
        EXPECT_TRUE(r.saida.contains(QStringLiteral("a porta %1 (%2) já está em uso").arg(porta, QLatin1String(variavel))))
            << r.saida.toStdString();
        EXPECT_FALSE(QFile::exists(dados + QStringLiteral("/demo/rastro.db"))) << "nothing started";
    }
    ::close(s);
}

} // namespace
