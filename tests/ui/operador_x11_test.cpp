// The station driven as a line operator drives it: the host application on a
// fresh demo database, in a real X11 window (Xvfb), with the local label
// printer and ECOTRACE service on free ports and the reader-line simulator
// on a pseudo-terminal. Keys are real X key events (xdotool). Every step is
// checked in the database (registration, history, date, sequence, breed,
// manual flag), in the label files and in the service's record, and the
// colour of the message line by its pixels; a screenshot of the screen is
// saved into the build folder after every step, and kept under a "falha-"
// name when a step fails. Each test starts its own X server (CTest runs
// every test in a process of its own), 1280x1024 unless the test says.
#include "banco_enterprise.h"
#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "enterprise/demo.h"
#include "frame/formato_data.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace rastro;

namespace {

const QString Estacao = QStringLiteral("ESTACAOX11");
const QString TituloJanela = QStringLiteral("Ponto de Controle da Rastreabilidade #1");

QString pastaBuild()
{
    const QString b = qEnvironmentVariable("RASTRO_BINARY_DIR");
    return b.isEmpty() ? QDir::currentPath() : b;
}

// The programs run (the host, the module, the tools): this build's, unless
// RASTRO_X11_PROGRAMAS names another build folder (to run this test against
// another build of the station).
QString pastaProgramas()
{
    const QString p = qEnvironmentVariable("RASTRO_X11_PROGRAMAS");
    return p.isEmpty() ? pastaBuild() : p;
}

QString pastaCapturas()
{
    const QString p = pastaBuild() + QStringLiteral("/operador-x11");
    QDir().mkpath(p);
    return p;
}

// One X server per test process (the screenshots go through this process's
// own connection to it).
struct ServidorX {
    std::unique_ptr<QProcess> xvfb;
    QString display;
    QString erro;
    // The screen of the process's first test (CTest runs each test in a
    // process of its own).
    QSize tamanhoTela{1280, 1024};
    std::unique_ptr<QGuiApplication> app;

    static ServidorX &instancia()
    {
        static ServidorX *s = new ServidorX; // ended by the test environment, never by a static destructor
        return *s;
    }

    bool iniciar(QSize tamanho = {1280, 1024})
    {
        if (!display.isEmpty())
            return true;
        tamanhoTela = tamanho;
        if (!erro.isEmpty())
            return false;
        const QString programa = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (programa.isEmpty()) {
            erro = QStringLiteral("Xvfb não está instalado");
            return false;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            erro = QStringLiteral("xdotool não está instalado");
            return false;
        }
        xvfb = std::make_unique<QProcess>();
        xvfb->setProgram(programa);
        // -displayfd 1: the server picks a free display and writes its number on stdout.
        xvfb->setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"),
                            QStringLiteral("%1x%2x24").arg(tamanhoTela.width()).arg(tamanhoTela.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        xvfb->start();
        if (!xvfb->waitForStarted(5000)) {
            erro = QStringLiteral("Xvfb não iniciou: ") + xvfb->errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        QByteArray saida;
        while (!saida.contains('\n') && t.elapsed() < 10000 && xvfb->state() == QProcess::Running) {
            xvfb->waitForReadyRead(200);
            saida += xvfb->readAllStandardOutput();
        }
        if (!saida.contains('\n')) {
            erro = QStringLiteral("Xvfb não informou o display: ") + QString::fromLocal8Bit(xvfb->readAllStandardError());
            return false;
        }
        display = QLatin1Char(':') + QString::fromLatin1(saida.trimmed());
        // This process's own connection, for the screenshots.
        qputenv("DISPLAY", display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char nome[] = "ui_operador_x11_test";
        static char *argv[] = {nome, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        return true;
    }

    // Before the program ends (a Qt application must not outlive main).
    void encerrar()
    {
        app.reset();
        if (xvfb) {
            xvfb->terminate();
            if (!xvfb->waitForFinished(3000))
                xvfb->kill();
            xvfb->waitForFinished(1000);
            xvfb.reset();
        }
    }
};

class AmbienteX : public testing::Environment {
public:
    void TearDown() override { ServidorX::instancia().encerrar(); }
};
testing::Environment *const ambienteXGlobal = testing::AddGlobalTestEnvironment(new AmbienteX);

QProcessEnvironment ambienteX()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), ServidorX::instancia().display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// Runs xdotool and returns its standard output; empty on a time-out.
QString xdotool(const QStringList &args, int limiteMs = 15000)
{
    QProcess p;
    p.setProcessEnvironment(ambienteX());
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The visible windows whose title matches.
QStringList janelas(const QString &titulo)
{
    const QString s = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                               QStringLiteral("^") + QRegularExpression::escape(titulo) + QStringLiteral("$")},
                              5000);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char('\n'));
}

bool esperar(const std::function<bool()> &condicao, int limiteMs = 15000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limiteMs) {
        if (condicao())
            return true;
        QThread::msleep(100);
    }
    return condicao();
}

class OperadorX11 : public testing::Test {
protected:
    // The screen this test wants (a test of another screen size overrides it).
    virtual QSize tamanhoTela() const { return {1280, 1024}; }

    void SetUp() override
    {
        if (!ServidorX::instancia().iniciar(tamanhoTela()))
            GTEST_SKIP() << "Teste X11 pulado: " << ServidorX::instancia().erro.toStdString();
        if (ServidorX::instancia().tamanhoTela != tamanhoTela())
            GTEST_SKIP() << "a tela deste processo é de outro tamanho: rode este teste sozinho (como o CTest faz)";
        ASSERT_TRUE(pasta.isValid());
        banco = pasta.filePath(QStringLiteral("demo.db"));
        nomeTeste = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        for (const QString &f : QDir(pastaCapturas()).entryList({nomeTeste + QStringLiteral("-*.png"),
                                                                  QStringLiteral("falha-") + nomeTeste + QStringLiteral("-*.png")}))
            QFile::remove(pastaCapturas() + QLatin1Char('/') + f);
        iniciarServicos();
    }

    void TearDown() override
    {
        if (HasFailure()) {
            capturar(QStringLiteral("falha-") + nomeTeste + QStringLiteral("-final"));
            // The host's log and the files of the run stay for the diagnosis.
            pasta.setAutoRemove(false);
            std::cout << "arquivos da execução: " << pasta.path().toStdString() << std::endl;
        }
        for (auto it = processos.rbegin(); it != processos.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000)) {
                (*it)->kill();
                (*it)->waitForFinished(1000);
            }
        }
        processos.clear();
        conexao.reset();
    }

    QProcess *iniciarProcesso(const QString &programa, const QStringList &args, const QProcessEnvironment &env)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProgram(programa);
        p->setArguments(args);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000)) << programa.toStdString() << ": " << p->errorString().toStdString();
        processos.push_back(std::move(p));
        return processos.back().get();
    }

    // The first stdout line that contains the text.
    static QString linhaSaida(QProcess *p, const QString &contem, int limiteMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        QString acumulado;
        while (t.elapsed() < limiteMs) {
            if (p->canReadLine()) {
                const QString l = QString::fromUtf8(p->readLine()).trimmed();
                if (l.contains(contem))
                    return l;
                continue;
            }
            if (p->state() != QProcess::Running)
                break;
            p->waitForReadyRead(100);
        }
        return {};
    }

    void iniciarServicos()
    {
        const QString bin = pastaProgramas();
        // ECOTRACE service on a free port, recording every request.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RASTRO_ECOTRACE_EMAIL"), QStringLiteral("integracao@rastro.local"));
        env.insert(QStringLiteral("RASTRO_ECOTRACE_PASSWORD"), QStringLiteral("ecotrace-x11"));
        registroServico = pasta.filePath(QStringLiteral("ecotrace.jsonl"));
        QProcess *servico = iniciarProcesso(bin + QStringLiteral("/tools/ecotrace_service/rastro-ecotrace-service"),
                                            {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--registro"),
                                             registroServico},
                                            env);
        const QString linhaServico = linhaSaida(servico, QStringLiteral("http://"));
        ASSERT_FALSE(linhaServico.isEmpty()) << "o serviço ECOTRACE não iniciou";
        const QString url = linhaServico.mid(linhaServico.indexOf(QStringLiteral("http://")));

        // Label printer on a free port; every port name of the station goes to it.
        pastaEtiquetas = pasta.filePath(QStringLiteral("etiquetas"));
        QProcess *impressora = iniciarProcesso(bin + QStringLiteral("/tools/label_printer/rastro-label-printer"),
                                               {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"),
                                                pastaEtiquetas},
                                               QProcessEnvironment::systemEnvironment());
        const QString linhaImpressora = linhaSaida(impressora, QStringLiteral("ouvindo em"));
        ASSERT_FALSE(linhaImpressora.isEmpty()) << "a impressora virtual não iniciou";
        const QString porta = linhaImpressora.section(QLatin1Char(':'), 1).section(QLatin1Char(','), 0, 0).trimmed();
        portasImpressora = pasta.filePath(QStringLiteral("printer-ports.ini"));
        QFile ini(portasImpressora);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QTextStream s(&ini);
        s << "[portas]\n";
        for (const char *p : {"TSPRN", "PRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"})
            s << p << "=tcp://127.0.0.1:" << porta << "\n";
        ini.close();

        // A fresh demo database whose ECOTRACE rows point at the service.
        OpcoesDemo demo;
        demo.documentos = 400;
        demo.documentosPorDia = 300;
        demo.estacoes = {Estacao};
        demo.urlEcotrace = url;
        demo.senhaEcotrace = QStringLiteral("ecotrace-x11");
        OpcoesCriacao criacao;
        criacao.senhaPapel = qEnvironmentVariable("RASTRO_ROLE_PASSWORD");
        criarBancoSqlite(banco, demo, criacao);
        dataDemo = demo.dataAbate;

        conexao = std::make_unique<Conexao>();
        ParametrosConexao pc;
        pc.driver = Driver::Sqlite;
        pc.banco = banco;
        pc.usuario = QStringLiteral("rastro");
        conexao->abrir(pc);
    }

    // The reader-line simulator on a pseudo-terminal, pointed at by the
    // station's terminal row; codes are written to its standard input.
    void iniciarLeitorSerial()
    {
        leitor = iniciarProcesso(pastaProgramas() + QStringLiteral("/tools/reader_line/rastro-reader-line"),
                                 {QStringLiteral("--banco"), banco, QStringLiteral("--estacao"), Estacao,
                                  QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--intervalo"),
                                  QStringLiteral("0")},
                                 QProcessEnvironment::systemEnvironment());
        ASSERT_FALSE(linhaSaida(leitor, QStringLiteral("/dev/")).isEmpty()) << "o simulador de leitor não iniciou";
    }

    void lerNoLeitorSerial(const QString &codigo)
    {
        ASSERT_NE(leitor, nullptr);
        leitor->write((codigo + QLatin1Char('\n')).toUtf8());
        leitor->waitForBytesWritten(2000);
    }

    // The species barcode from the serial reader: a species of the demo that
    // the document's sex and age band (as the station reads them) allow.
    void informarEspecie(const QString &numeroDia)
    {
        const int especie = especieDemoDoDocumento(*conexao, numeroDia);
        ASSERT_GT(especie, 0) << "nenhuma espécie para o documento " << numeroDia.toStdString();
        lerNoLeitorSerial(QStringLiteral("G%1").arg(especie));
        QThread::msleep(500);
    }

    void iniciarEstacao(bool gerenciadorJanelas = false)
    {
        if (gerenciadorJanelas) {
            const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
            if (wm.isEmpty())
                FAIL() << "openbox não está instalado (scripts/install-deps.sh)";
            QProcessEnvironment envWm = ambienteX();
            envWm.insert(QStringLiteral("HOME"), pasta.path()); // its own settings
            iniciarProcesso(wm, {QStringLiteral("--sm-disable")}, envWm);
            QThread::msleep(800);
        }
        QProcessEnvironment env = ambienteX();
        // A workstation whose locale writes dates month first: the module's
        // dates must not follow it.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("ClientName"), Estacao);
        env.insert(QStringLiteral("RASTRO_PRINTER_PORTS"), portasImpressora);
        env.insert(QStringLiteral("RASTRO_LOG_FILE"), pasta.filePath(QStringLiteral("rastro.log")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("RASTRO_SOM_ERRO"), pasta.filePath(QStringLiteral("sem-som.wav")));
        host = iniciarProcesso(pastaProgramas() + QStringLiteral("/host/rastro-host"), {QStringLiteral("--demo"), banco},
                               env);
        ASSERT_TRUE(esperar([&] { return !janelas(TituloJanela).isEmpty(); }, 30000))
            << "a janela da estação não apareceu: " << host->readAllStandardError().toStdString();
        janela = janelas(TituloJanela).first();
        if (!gerenciadorJanelas)
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), janela}, 5000);
        else
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), janela}, 5000);
        QThread::msleep(400);
        capturar(nomeTeste + QStringLiteral("-00-inicio"));
        // The whole window lies on the 1280x1024 screen: nothing is cut.
        const QString g = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), janela}, 5000);
        QHash<QString, int> v;
        for (const QString &l : g.split(QLatin1Char('\n')))
            v.insert(l.section(QLatin1Char('='), 0, 0), l.section(QLatin1Char('='), 1).toInt());
        const QSize tela = ServidorX::instancia().tamanhoTela;
        EXPECT_GE(v.value(QStringLiteral("X"), -1), 0) << g.toStdString();
        EXPECT_GE(v.value(QStringLiteral("Y"), -1), 0) << g.toStdString();
        EXPECT_LE(v.value(QStringLiteral("X")) + v.value(QStringLiteral("WIDTH")), tela.width()) << g.toStdString();
        EXPECT_LE(v.value(QStringLiteral("Y")) + v.value(QStringLiteral("HEIGHT")), tela.height()) << g.toStdString();
        geometriaJanela = QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                                v.value(QStringLiteral("HEIGHT")));
    }

    // ---- Keys ------------------------------------------------------------------------------
    void teclas(const QStringList &nomes)
    {
        QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
        args << nomes;
        xdotool(args);
        QThread::msleep(250);
    }
    void digitar(const QString &texto, int atrasoMs = 40)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(atrasoMs), texto});
        QThread::msleep(200);
    }
    // A keyboard-wedge reader: "X", the code and Enter, a few ms apart.
    void leituraTeclado(const QString &codigo)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("8"), QStringLiteral("X") + codigo});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(400);
    }

    // A keyboard-wedge reader at its own speed (0: as fast as the X server
    // takes keys, doubled digits in the same millisecond).
    void leituraTecladoComAtraso(const QString &codigo, int atrasoMs)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(atrasoMs), QStringLiteral("X") + codigo});
        xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QString::number(atrasoMs), QStringLiteral("Return")});
        QThread::msleep(500);
    }

    // Pixels of the main message line (the foot of the window, left of the
    // confirm button) that are plainly red text, and plainly white text.
    struct CoresMensagem {
        int vermelhos = 0;
        int brancos = 0;
    };
    CoresMensagem coresDaMensagem()
    {
        CoresMensagem r;
        QScreen *tela = QGuiApplication::primaryScreen();
        // Where the window is now (it takes its size when the station starts).
        const QString g = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), janela}, 5000);
        QHash<QString, int> v;
        for (const QString &l : g.split(QLatin1Char('\n')))
            v.insert(l.section(QLatin1Char('='), 0, 0), l.section(QLatin1Char('='), 1).toInt());
        if (v.value(QStringLiteral("WIDTH")) > 0)
            geometriaJanela = QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")),
                                    v.value(QStringLiteral("WIDTH")), v.value(QStringLiteral("HEIGHT")));
        if (!tela || geometriaJanela.isEmpty())
            return r;
        const QImage img = tela->grabWindow(0).toImage();
        // The message panel (86 pixels, its upper 50 the main line) ends at
        // the window's last dark row at the left edge.
        const int xBorda = geometriaJanela.left() + 2;
        const auto escuro = [&](int y) {
            const QColor c = img.pixelColor(xBorda, y);
            return qAbs(c.red() - 0x2B) < 12 && qAbs(c.green() - 0x2B) < 12 && qAbs(c.blue() - 0x2B) < 12;
        };
        int fundo = qMin(geometriaJanela.bottom(), img.height() - 1);
        while (fundo > geometriaJanela.top() && !escuro(fundo))
            --fundo;
        if (fundo - 85 < geometriaJanela.top())
            return r;
        const QRect linha(geometriaJanela.left(), fundo - 84, geometriaJanela.width() / 2, 49);
        for (int y = linha.top(); y <= linha.bottom() && y < img.height(); ++y)
            for (int x = linha.left(); x <= linha.right() && x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    ++r.vermelhos;
                else if (c.red() > 245 && c.green() > 245 && c.blue() > 245)
                    ++r.brancos;
            }
        return r;
    }

    // F3 and Enter on the lot picker (the first lot of the day).
    void escolherLote()
    {
        teclas({QStringLiteral("F3")});
        ASSERT_TRUE(esperar([&] { return !janelas(QStringLiteral("Pesquisa Lote")).isEmpty(); }, 10000))
            << "o seletor de lotes não abriu";
        QThread::msleep(300);
        EXPECT_EQ(janelas(QStringLiteral("Pesquisa Lote")).size(), 1) << "o seletor de lotes abriu mais de uma vez";
        capturar(nomeTeste + QStringLiteral("-01-seletor-lote"));
        teclas({QStringLiteral("Return")});
        QThread::msleep(500);
        if (!janelas(QStringLiteral("Pesquisa Lote")).isEmpty()) {
            // Opened a second time by the same F3: a fault; choose again to go on.
            ADD_FAILURE() << "o seletor de lotes abriu de novo depois de escolhido o lote";
            capturar(QStringLiteral("falha-") + nomeTeste + QStringLiteral("-seletor-duas-vezes"));
            teclas({QStringLiteral("Return")});
        }
        ASSERT_TRUE(esperar([&] { return janelas(QStringLiteral("Pesquisa Lote")).isEmpty(); }, 10000))
            << "o seletor de lotes não fechou";
        QThread::msleep(300);
    }

    // Ctrl+Shift+D, the date typed and Enter.
    void alterarDataAbate(const QString &texto)
    {
        const QString titulo = QStringLiteral("Alteração Data Abate");
        teclas({QStringLiteral("ctrl+shift+d")});
        ASSERT_TRUE(esperar([&] { return !janelas(titulo).isEmpty(); }, 10000)) << "a caixa da data não abriu";
        QThread::msleep(300);
        digitar(texto);
        capturar(nomeTeste + QStringLiteral("-data-digitada"));
        teclas({QStringLiteral("Return")});
        QThread::msleep(500);
        EXPECT_TRUE(janelas(titulo).isEmpty()) << "a caixa da data abriu de novo depois de respondida";
        if (!janelas(titulo).isEmpty()) {
            capturar(QStringLiteral("falha-") + nomeTeste + QStringLiteral("-data-duas-vezes"));
            teclas({QStringLiteral("Escape")});
        }
    }

    // ---- Screenshots -----------------------------------------------------------------------
    void capturar(const QString &nome)
    {
        QScreen *tela = QGuiApplication::primaryScreen();
        if (!tela)
            return;
        const QString arquivo = pastaCapturas() + QLatin1Char('/') + nome + QStringLiteral(".png");
        tela->grabWindow(0).save(arquivo);
    }
    // A screenshot after a step; kept as a failure when the step failed.
    void passo(const QString &nome)
    {
        capturar((HasFailure() ? QStringLiteral("falha-") : QString()) + nomeTeste + QLatin1Char('-') + nome);
    }

    // ---- Database --------------------------------------------------------------------------
    std::unique_ptr<Consulta> consulta(const QString &sql)
    {
        auto q = std::make_unique<Consulta>(*conexao);
        q->setSql(sql);
        return q;
    }

    double idLotePrimeiro()
    {
        auto q_ = consulta(QStringLiteral(
            "SELECT L.ID_LOTE_ABATE FROM ORBIS_PEC.LOTE_ABATE L "
            "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE L.DATA = :DATA AND O.CODIGO_EMPRESA = 1 ORDER BY L.SEQUENCIA, L.NUMERO_LOTE"));
        Consulta &q = *q_;
        q.setData(QStringLiteral("DATA"), Valor(dataDemo));
        q.abrir();
        return q.vazia() ? 0 : q.campo(QStringLiteral("ID_LOTE_ABATE")).comoNumero();
    }

    // Unregistered 16-digit documents of the lot, without a corral-register
    // correction, with their breed.
    struct Documento {
        QString numero;
        double idRaca = 0;
    };
    std::vector<Documento> documentosDoLote(double idLote)
    {
        auto q_ = consulta(QStringLiteral(
            "SELECT DISTINCT D.NUMERO_DIA, D.ID_RACA FROM ORBIS_PEC.DIA D "
            "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
            "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
            "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
            "WHERE C.ID_LOTE_ABATE = :LOTE AND LENGTH(D.NUMERO_DIA) = 16 AND D.ID_RACA IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_CURRAL RC WHERE RC.ID_DIA = D.ID_DIA) "
            "ORDER BY D.NUMERO_DIA"));
        Consulta &q = *q_;
        q.setFloat(QStringLiteral("LOTE"), Valor(idLote));
        q.abrir();
        std::vector<Documento> r;
        for (q.primeiro(); !q.eof(); q.proximo())
            r.push_back({q.campo(QStringLiteral("NUMERO_DIA")).comoTexto(), q.campo(QStringLiteral("ID_RACA")).comoNumero()});
        return r;
    }

    struct Registro {
        bool existe = false;
        double id = 0;
        QDate data;
        double sequencia = 0;
        double idLote = 0;
        double idRaca = 0;
        Valor manual;
        QString resultado;
        int historicos = 0;
    };
    // The registration of an ear tag (by its document number).
    Registro registro(const QString &numeroDia)
    {
        Registro r;
        auto q_ = consulta(QStringLiteral(
            "SELECT R.ID_REGISTRO_ABATE, R.DATA_ABATE, R.SEQUENCIA_ABATE, R.ID_LOTE_ABATE, R.ID_RACA, R.MANUAL, "
            "R.RESULTADO_CLASSIFICACAO, "
            "(SELECT COUNT(*) FROM ORBIS_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE) "
            "HISTORICOS FROM ORBIS_PEC.REGISTRO_ABATE R JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA "
            "WHERE D.NUMERO_DIA = :DIA ORDER BY R.ID_REGISTRO_ABATE"));
        Consulta &q = *q_;
        q.setTexto(QStringLiteral("DIA"), Valor(numeroDia));
        q.abrir();
        if (q.vazia())
            return r;
        r.existe = true;
        r.id = q.campo(QStringLiteral("ID_REGISTRO_ABATE")).comoNumero();
        r.data = q.campo(QStringLiteral("DATA_ABATE")).comoData();
        r.sequencia = q.campo(QStringLiteral("SEQUENCIA_ABATE")).comoNumero();
        r.idLote = q.campo(QStringLiteral("ID_LOTE_ABATE")).comoNumero();
        r.idRaca = q.campo(QStringLiteral("ID_RACA")).comoNumero();
        r.manual = q.campo(QStringLiteral("MANUAL"));
        r.resultado = q.campo(QStringLiteral("RESULTADO_CLASSIFICACAO")).comoTexto();
        r.historicos = int(q.campo(QStringLiteral("HISTORICOS")).comoNumero());
        return r;
    }
    int registrosDoDia(const QString &numeroDia)
    {
        auto q_ = consulta(QStringLiteral("SELECT COUNT(*) N FROM ORBIS_PEC.REGISTRO_ABATE R "
                                             "JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA WHERE D.NUMERO_DIA = :DIA"));
        Consulta &q = *q_;
        q.setTexto(QStringLiteral("DIA"), Valor(numeroDia));
        q.abrir();
        return int(q.campo(QStringLiteral("N")).comoNumero());
    }
    int totalRegistros()
    {
        auto q_ = consulta(QStringLiteral("SELECT COUNT(*) N FROM ORBIS_PEC.REGISTRO_ABATE"));
        Consulta &q = *q_;
        q.abrir();
        return int(q.campo(QStringLiteral("N")).comoNumero());
    }
    // The sequence the day's numbering gives next (every company, as company 1's parameters say).
    double proximaSequencia(const QDate &data)
    {
        auto q_ = consulta(QStringLiteral(
            "SELECT NVL(MAX(SEQUENCIA_ABATE), 0) + 1 S FROM ORBIS_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA"));
        Consulta &q = *q_;
        q.setData(QStringLiteral("DATA"), Valor(data));
        q.abrir();
        return q.campo(QStringLiteral("S")).comoNumero();
    }

    // The registration written for the tag, waited for.
    Registro esperarRegistro(const QString &numeroDia)
    {
        Registro r;
        esperar([&] {
            r = registro(numeroDia);
            return r.existe;
        });
        return r;
    }

    // ---- Labels and the service's record ----------------------------------------------------
    QStringList etiquetas()
    {
        QStringList r;
        const QDir d(pastaEtiquetas);
        for (const QString &f : d.entryList({QStringLiteral("*.prn")}, QDir::Files, QDir::Name)) {
            QFile arq(d.filePath(f));
            if (arq.open(QIODevice::ReadOnly))
                r << QString::fromUtf8(arq.readAll());
        }
        return r;
    }
    // The label that carries the tag, waited for.
    QString etiquetaDe(const QString &numeroDia)
    {
        QString achada;
        esperar([&] {
            for (const QString &e : etiquetas())
                if (e.contains(numeroDia))
                    achada = e;
            return !achada.isEmpty();
        }, 10000);
        return achada;
    }
    // Correlation messages the service recorded.
    int correlacionamentos()
    {
        QFile f(registroServico);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.contains("CorrelacionamentoAbate"))
                ++n;
        return n;
    }

    // One animal confirmed: its registration with the expected values, its
    // history, its label and its correlation message.
    void conferirAnimal(const QString &numeroDia, const QDate &data, double sequencia, double idLote, int manual,
                        int correlacoesAntes)
    {
        const Registro r = esperarRegistro(numeroDia);
        ASSERT_TRUE(r.existe) << "nenhum registro de abate para o brinco " << numeroDia.toStdString();
        EXPECT_EQ(registrosDoDia(numeroDia), 1) << numeroDia.toStdString();
        EXPECT_EQ(r.data.toString(Qt::ISODate).toStdString(), data.toString(Qt::ISODate).toStdString())
            << "data de abate do brinco " << numeroDia.toStdString();
        EXPECT_EQ(r.sequencia, sequencia) << "sequência do brinco " << numeroDia.toStdString();
        EXPECT_EQ(r.idLote, idLote);
        if (manual >= 0) {
            EXPECT_EQ(r.manual.comoNumero(), manual) << "MANUAL do brinco " << numeroDia.toStdString();
        }
        // A disqualified animal carries the anomaly history that explains it.
        if (r.resultado == QLatin1String("NE")) {
            EXPECT_GE(r.historicos, 1) << "histórico de anomalias do brinco " << numeroDia.toStdString();
        }
        const QString etiqueta = etiquetaDe(numeroDia);
        EXPECT_FALSE(etiqueta.isEmpty()) << "nenhuma etiqueta com o brinco " << numeroDia.toStdString();
        EXPECT_TRUE(etiqueta.contains(QStringLiteral("ABATE ") + DataParaTexto(data)))
            << "a etiqueta não traz a data " << DataParaTexto(data).toStdString() << ":\n"
            << etiqueta.toStdString();
        EXPECT_TRUE(esperar([&] { return correlacionamentos() > correlacoesAntes; }, 5000))
            << "o serviço ECOTRACE não recebeu o correlacionamento de " << numeroDia.toStdString();
    }

    QTemporaryDir pasta;
    QString nomeTeste;
    QString banco;
    QString registroServico;
    QString pastaEtiquetas;
    QString portasImpressora;
    QDate dataDemo;
    std::unique_ptr<Conexao> conexao;
    std::vector<std::unique_ptr<QProcess>> processos;
    QProcess *leitor = nullptr;
    QProcess *host = nullptr;
    QString janela;
    QRect geometriaJanela;
};

// The line as an operator works it at a terminal with a serial reader (the
// reader-line simulator) and a keyboard-wedge reader, without a window manager.
TEST_F(OperadorX11, LinhaDoOperador)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    const double lote = idLotePrimeiro();
    ASSERT_GT(lote, 0);
    const std::vector<Documento> docs = documentosDoLote(lote);
    ASSERT_GE(docs.size(), 8u) << "documentos insuficientes no primeiro lote";

    // F3 and Enter choose the lot; nothing is written yet.
    const int registrosIniciais = totalRegistros();
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    EXPECT_EQ(totalRegistros(), registrosIniciais);
    passo(QStringLiteral("02-lote"));

    // 1. An ear tag typed and accepted with Enter; stray digits typed
    //    afterwards reach no field (least of all the slaughter date); F12.
    int correlacoes = correlacionamentos();
    double seq = proximaSequencia(dataDemo);
    teclas({QStringLiteral("F2")});
    digitar(docs[0].numero);
    teclas({QStringLiteral("Return")});
    digitar(QStringLiteral("0105"));
    passo(QStringLiteral("03-digitos-soltos"));
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[0].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[0].numero, dataDemo, seq, lote, 1, correlacoes);
    passo(QStringLiteral("04-brinco-digitado"));

    // 2. The next ear tag typed over the field's leftover text: F2 selects it.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    teclas({QStringLiteral("F2")});
    digitar(docs[1].numero);
    teclas({QStringLiteral("Return")});
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[1].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[1].numero, dataDemo, seq, lote, 1, correlacoes);
    passo(QStringLiteral("05-brinco-sobre-texto"));

    // 3. An ear tag from the serial reader; a breed chosen with the keyboard
    //    (F7, then the first letters of another breed); F12.
    auto racas_ = consulta(QStringLiteral(
        "SELECT ID_RACA, DESCRICAO FROM ORBIS_PEC.RACA WHERE ATIVO = 1 AND ID_RACA <> :RACA ORDER BY DESCRICAO"));
    Consulta &racas = *racas_;
    racas.setFloat(QStringLiteral("RACA"), Valor(docs[2].idRaca));
    racas.abrir();
    ASSERT_FALSE(racas.vazia());
    const double racaEscolhida = racas.campo(QStringLiteral("ID_RACA")).comoNumero();
    const QString descricaoRaca = racas.campo(QStringLiteral("DESCRICAO")).comoTexto();
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    lerNoLeitorSerial(docs[2].numero);
    QThread::msleep(800);
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[2].numero));
    teclas({QStringLiteral("F7")});
    digitar(descricaoRaca.left(4).toLower(), 60);
    passo(QStringLiteral("06-raca-digitada"));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[2].numero, dataDemo, seq, lote, 0, correlacoes);
    EXPECT_EQ(registro(docs[2].numero).idRaca, racaEscolhida)
        << "a raça escolhida com o teclado (" << descricaoRaca.toStdString() << ") não foi gravada";
    passo(QStringLiteral("07-leitor-serial-raca"));

    // 4. F7 then Down: the next breed of the list is kept.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    lerNoLeitorSerial(docs[3].numero);
    QThread::msleep(800);
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[3].numero));
    teclas({QStringLiteral("F7"), QStringLiteral("Down")});
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[3].numero, dataDemo, seq, lote, 0, correlacoes);
    EXPECT_NE(registro(docs[3].numero).idRaca, docs[3].idRaca) << "Down no campo Raça não mudou a raça do documento";
    passo(QStringLiteral("08-raca-seta"));

    // 5. A keyboard-wedge read with the focus in the ear-tag field (F2
    //    first); the function keys still work after it: F12.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    teclas({QStringLiteral("F2")});
    leituraTeclado(docs[4].numero);
    passo(QStringLiteral("09-leitura-teclado"));
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[4].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[4].numero, dataDemo, seq, lote, -1, correlacoes);
    passo(QStringLiteral("10-leitura-teclado-f12"));

    // 6. A wedge read with no field focused, confirmed by the "900000"
    //    command from the serial reader.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    leituraTeclado(docs[5].numero);
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[5].numero));
    lerNoLeitorSerial(QStringLiteral("900000"));
    conferirAnimal(docs[5].numero, dataDemo, seq, lote, -1, correlacoes);
    passo(QStringLiteral("11-comando-900000"));

    // 7. A duplicate ear tag is refused: F12 writes nothing.
    const int antes = totalRegistros();
    lerNoLeitorSerial(docs[0].numero);
    QThread::msleep(800);
    passo(QStringLiteral("12-duplicado"));
    teclas({QStringLiteral("F12")});
    QThread::msleep(1500);
    EXPECT_EQ(totalRegistros(), antes) << "um brinco repetido foi registrado";
    EXPECT_EQ(registrosDoDia(docs[0].numero), 1);
    passo(QStringLiteral("13-duplicado-f12"));

    // 8. Ctrl+Shift+D with a date as the module writes dates, whatever the
    //    workstation's locale: the next animal and its label take it.
    const QDate outra(2030, 3, 9);
    ASSERT_NO_FATAL_FAILURE(alterarDataAbate(QStringLiteral("09/03/2030")));
    passo(QStringLiteral("14-data-alterada"));
    correlacoes = correlacionamentos();
    seq = proximaSequencia(outra);
    lerNoLeitorSerial(docs[6].numero);
    QThread::msleep(800);
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[6].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[6].numero, outra, seq, lote, 0, correlacoes);
    passo(QStringLiteral("15-data-alterada-f12"));
}

// Right after start-up on a station that follows the slaughter schedule the
// station waits for the ear tag: a tag typed before F2 goes into the ear-tag
// field (never into the slaughter date); F2, the tag typed again, Enter and
// F12 register it once.
TEST_F(OperadorX11, EscalaDeAbateLogoAposAbrir)
{
    auto u_ = consulta(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET UTILIZA_SEQ_ESCALA_ABATE = 1 WHERE CODIGO_EMPRESA = 1"));
    Consulta &u = *u_;
    u.executar();
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    // The lot the schedule selects: the first of the day.
    const double lote = idLotePrimeiro();
    const std::vector<Documento> docs = documentosDoLote(lote);
    ASSERT_GE(docs.size(), 2u);
    const int correlacoes = correlacionamentos();
    const double seq = proximaSequencia(dataDemo);
    digitar(docs[0].numero);
    teclas({QStringLiteral("Return")});
    passo(QStringLiteral("01-digitado-antes-de-F2"));
    teclas({QStringLiteral("F2")});
    digitar(docs[0].numero);
    teclas({QStringLiteral("Return")});
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[0].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[0].numero, dataDemo, seq, lote, 1, correlacoes);
    passo(QStringLiteral("02-registrado"));
}

// With a window manager: the lot picker and the date box open once each, and
// after each closes the window takes the function keys and Enter again.
TEST_F(OperadorX11, DialogosComGerenciadorDeJanelas)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao(true));
    const double lote = idLotePrimeiro();
    const std::vector<Documento> docs = documentosDoLote(lote);
    ASSERT_GE(docs.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    ASSERT_NO_FATAL_FAILURE(alterarDataAbate(DataParaTexto(dataDemo)));
    const int correlacoes = correlacionamentos();
    const double seq = proximaSequencia(dataDemo);
    teclas({QStringLiteral("F2")});
    digitar(docs[0].numero);
    teclas({QStringLiteral("Return")});
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[0].numero));
    teclas({QStringLiteral("F12")});
    conferirAnimal(docs[0].numero, dataDemo, seq, lote, 1, correlacoes);
    passo(QStringLiteral("02-registrado"));
}

// ---- Keyboard-wedge reads, letters typed, colours ---------------------------------------------

// A keyboard-wedge reader at full speed (xdotool --delay 0) with doubled
// digits, "X900000" from the wedge to confirm, then the next ear tag typed
// without F2 (the station waits for it), then a wedge read while the F8
// list is open: every animal registered, checked in the database.
TEST_F(OperadorX11, LeiturasDoLeitorDeTeclado)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    const double lote = idLotePrimeiro();
    ASSERT_GT(lote, 0);
    std::vector<Documento> docs = documentosDoLote(lote);
    ASSERT_GE(docs.size(), 4u);
    // A number that doubles a digit at least twice ("...55...00..."): a
    // wedge reader types those as two presses of one key in the same
    // millisecond.
    QString dobrado;
    static const QRegularExpression dobra(QStringLiteral("(\\d)\\1.*(\\d)\\2"));
    for (const auto &d : docs)
        if (dobrado.isEmpty() && dobra.match(d.numero).hasMatch())
            dobrado = d.numero;
    ASSERT_FALSE(dobrado.isEmpty()) << "nenhum documento com dígitos dobrados no lote";
    QStringList outros;
    for (const auto &d : docs)
        if (d.numero != dobrado)
            outros << d.numero;
    ASSERT_NO_FATAL_FAILURE(escolherLote());

    // 1. Doubled digits at full speed; 2. "X900000" from the wedge confirms.
    int correlacoes = correlacionamentos();
    double seq = proximaSequencia(dataDemo);
    leituraTecladoComAtraso(dobrado, 0);
    passo(QStringLiteral("01-leitura-sem-atraso"));
    ASSERT_NO_FATAL_FAILURE(informarEspecie(dobrado));
    leituraTecladoComAtraso(QStringLiteral("900000"), 0);
    conferirAnimal(dobrado, dataDemo, seq, lote, -1, correlacoes);
    passo(QStringLiteral("02-confirmado-pelo-leitor-de-teclado"));

    // 3. The next ear tag typed at once (the station waits for it, F2 is
    //    highlighted): the ear-tag field takes it; a manual tag.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    digitar(outros[0]);
    teclas({QStringLiteral("Return")});
    passo(QStringLiteral("03-digitado-sem-F2"));
    ASSERT_NO_FATAL_FAILURE(informarEspecie(outros[0]));
    teclas({QStringLiteral("F12")});
    conferirAnimal(outros[0], dataDemo, seq, lote, 1, correlacoes);

    // 4. F8 opens the motive list; a wedge read there ("X900000") is taken.
    correlacoes = correlacionamentos();
    seq = proximaSequencia(dataDemo);
    lerNoLeitorSerial(outros[1]);
    QThread::msleep(800);
    ASSERT_NO_FATAL_FAILURE(informarEspecie(outros[1]));
    teclas({QStringLiteral("F8")});
    QThread::msleep(400);
    passo(QStringLiteral("04-lista-F8-aberta"));
    leituraTecladoComAtraso(QStringLiteral("900000"), 8);
    conferirAnimal(outros[1], dataDemo, seq, lote, 0, correlacoes);
    passo(QStringLiteral("05-confirmado-com-a-lista-aberta"));
}

// Right after start-up on a station that follows the slaughter schedule, a
// wedge read at 30 ms a key is the ear tag; "X900000" confirms it.
TEST_F(OperadorX11, LeituraDoTecladoLogoAposAbrir)
{
    auto u_ = consulta(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET UTILIZA_SEQ_ESCALA_ABATE = 1 WHERE CODIGO_EMPRESA = 1"));
    u_->executar();
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    const double lote = idLotePrimeiro();
    const std::vector<Documento> docs = documentosDoLote(lote);
    ASSERT_GE(docs.size(), 1u);
    const int correlacoes = correlacionamentos();
    const double seq = proximaSequencia(dataDemo);
    leituraTecladoComAtraso(docs[0].numero, 30);
    passo(QStringLiteral("01-leitura-ao-abrir"));
    ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[0].numero));
    leituraTecladoComAtraso(QStringLiteral("900000"), 30);
    conferirAnimal(docs[0].numero, dataDemo, seq, lote, -1, correlacoes);
    passo(QStringLiteral("02-registrado"));
}

// "X" is a letter the operator types: the lot's pseudo-tag "SB-EX" typed in
// the ear-tag field is read as that pseudo-tag, and the animal registered
// with it (sex, age, breed and species from the reader's command codes).
TEST_F(OperadorX11, PseudoBrincoComXDigitado)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    const double lote = idLotePrimeiro();
    auto q_ = consulta(QStringLiteral(
        "SELECT V.IDENTIFICACAO_SIGLA FROM ORBIS_PEC.V_SIGLA_IDENT_RASTREABILIDADE V "
        "JOIN ORBIS_PEC.LOTE_ABATE LO ON LO.ID_DESTINO_ABATE = V.ID_DESTINO_PROCEDENCIA "
        "WHERE LO.ID_LOTE_ABATE = :LOTE AND V.SIGLA = 'SB-EX'"));
    q_->setFloat(QStringLiteral("LOTE"), Valor(lote));
    q_->abrir();
    ASSERT_FALSE(q_->vazia()) << "o destino do primeiro lote não tem o pseudo-brinco SB-EX";
    const QString pseudo = q_->campo(QStringLiteral("IDENTIFICACAO_SIGLA")).comoTexto();
    ASSERT_TRUE(pseudo.contains(QLatin1Char('X'))) << pseudo.toStdString();
    auto idade_ = consulta(QStringLiteral("SELECT CODIGO_IDADE FROM ORBIS_PEC.IDADE ORDER BY MESES_INICIO"));
    idade_->abrir();
    ASSERT_FALSE(idade_->vazia());
    const int codigoIdade = int(idade_->campo(QStringLiteral("CODIGO_IDADE")).comoNumero());
    const int especie = especieDemo(QStringLiteral("F"), codigoIdade);
    ASSERT_GT(especie, 0);
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    const int antes = totalRegistros();

    teclas({QStringLiteral("F2")});
    digitar(pseudo, 120);
    passo(QStringLiteral("01-pseudo-brinco-digitado"));
    teclas({QStringLiteral("Return")});
    for (const QString &codigo : {QStringLiteral("S2"), QStringLiteral("I%1").arg(codigoIdade), QStringLiteral("R7"),
                                  QStringLiteral("G%1").arg(especie)}) {
        lerNoLeitorSerial(codigo);
        QThread::msleep(500);
    }
    passo(QStringLiteral("02-atributos"));
    teclas({QStringLiteral("F12")});
    auto r_ = consulta(QStringLiteral("SELECT COUNT(*) N FROM ORBIS_PEC.REGISTRO_ABATE "
                                      "WHERE NUMERO_BRINCO = :BRINCO AND ID_LOTE_ABATE = :LOTE"));
    r_->setTexto(QStringLiteral("BRINCO"), Valor(pseudo));
    r_->setFloat(QStringLiteral("LOTE"), Valor(lote));
    EXPECT_TRUE(esperar([&] {
        r_->fechar();
        r_->abrir();
        return r_->campo(QStringLiteral("N")).comoNumero() == 1;
    })) << "nenhum registro com o pseudo-brinco " << pseudo.toStdString();
    EXPECT_EQ(totalRegistros(), antes + 1);
    passo(QStringLiteral("03-registrado"));
}

// A refusal after a white message is red: the slaughter date confirmed (in
// white), then an ear tag without a document ("D.I.A. Não Localizado!").
// Checked by the pixels of the message line.
TEST_F(OperadorX11, RecusaDepoisDeMensagemBrancaEhVermelha)
{
    ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
    ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
    ASSERT_NO_FATAL_FAILURE(escolherLote());
    ASSERT_NO_FATAL_FAILURE(alterarDataAbate(DataParaTexto(dataDemo)));
    QThread::msleep(300);
    const CoresMensagem branca = coresDaMensagem();
    passo(QStringLiteral("01-mensagem-branca"));
    EXPECT_GT(branca.brancos, 100) << "a mensagem da data não está em branco";
    EXPECT_LT(branca.vermelhos, 20);
    lerNoLeitorSerial(QStringLiteral("0105990000000001"));
    QThread::msleep(1000);
    const CoresMensagem recusa = coresDaMensagem();
    passo(QStringLiteral("02-recusa-vermelha"));
    EXPECT_GT(recusa.vermelhos, 100) << "a recusa não está em vermelho";
    EXPECT_LT(recusa.brancos, 20) << "a recusa ficou com a cor da mensagem anterior";
}

// ---- The screen at each size (the screenshots in docs/) ---------------------------------------

// The operator's screen after two animals, a breed with a long name and a
// refused duplicate ear tag: nothing cut (the grid's titles, the breed, the
// red message), at the screen size of the test.
class OperadorX11Tela : public OperadorX11 {
protected:
    void percorrer()
    {
        ASSERT_NO_FATAL_FAILURE(iniciarLeitorSerial());
        ASSERT_NO_FATAL_FAILURE(iniciarEstacao());
        const double lote = idLotePrimeiro();
        const std::vector<Documento> docs = documentosDoLote(lote);
        ASSERT_GE(docs.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(escolherLote());
        for (int i = 0; i < 2; ++i) {
            const int correlacoes = correlacionamentos();
            const double seq = proximaSequencia(dataDemo);
            lerNoLeitorSerial(docs[size_t(i)].numero);
            QThread::msleep(800);
            ASSERT_NO_FATAL_FAILURE(informarEspecie(docs[size_t(i)].numero));
            if (i == 1) {
                lerNoLeitorSerial(QStringLiteral("R7")); // CRUZAMENTO INDUSTRIAL
                QThread::msleep(500);
                passo(QStringLiteral("01-raca-longa"));
            }
            teclas({QStringLiteral("F12")});
            conferirAnimal(docs[size_t(i)].numero, dataDemo, seq, lote, 0, correlacoes);
        }
        lerNoLeitorSerial(docs[0].numero); // already registered: refused in red
        QThread::msleep(1000);
        EXPECT_GT(coresDaMensagem().vermelhos, 100);
        passo(QStringLiteral("02-tela"));
    }
};

class OperadorX11Tela1366x768 : public OperadorX11Tela {
protected:
    QSize tamanhoTela() const override { return {1366, 768}; }
};

TEST_F(OperadorX11Tela, Tela1280x1024)
{
    percorrer();
}

TEST_F(OperadorX11Tela1366x768, Tela1366x768)
{
    percorrer();
}

} // namespace
