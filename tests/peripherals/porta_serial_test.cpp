// Reader ports on a real pseudo-terminal pair, the settings table, the
// availability test and "PORT.INI".
#include "arquivo_port_ini.h"
#include "pacote_dados_serial.h"
#include "porta_serial.h"
#include "rotinas_leitor.h"

#include "apoio_perifericos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace rastro;
using teste::esperarAte;

namespace {

// When the file cannot be opened, "<missing>" is returned so the byte comparison fails visibly
// instead of matching an empty expectation.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ---------------------------------------------------------------- settings table

struct CasoAplicar {
    // nome becomes the generated test name. The next five fields are inputs to
    // AplicarParametrosPorta and the last five are the expected configuration.
    const char *nome;
    qint32 bitsSegundos;
    qint32 bitsDados;
    double bitsParada;
    TParidadePeriferico paridade;
    TControleFluxo fluxo;
    qint32 velocidade;
    QSerialPort::DataBits dados;
    QSerialPort::StopBits parada;
    QSerialPort::Parity par;
    FluxoPorta fluxoPorta;
};

void PrintTo(const CasoAplicar &c, std::ostream *os) { *os << c.nome; }

class AplicarParametros : public ::testing::TestWithParam<CasoAplicar> {};

TEST_P(AplicarParametros, SobreAConfiguracaoDeFabrica)
{
    const CasoAplicar &c = GetParam();
    ConfiguracaoPortaSerial cfg;  // the design-time settings: COM1, 9600, 8, 1, none, none
    AplicarParametrosPorta(cfg, QStringLiteral("COM4"), c.bitsSegundos, c.bitsDados, c.bitsParada, c.paridade,
                           c.fluxo);
    EXPECT_EQ(cfg.porta, QStringLiteral("COM4"));
    EXPECT_EQ(cfg.velocidade, c.velocidade);
    EXPECT_EQ(cfg.bitsDados, c.dados);
    EXPECT_EQ(cfg.bitsParada, c.parada);
    EXPECT_EQ(cfg.paridade, c.par);
    EXPECT_EQ(cfg.fluxo, c.fluxoPorta);
}

// Rates 2400, 14400 and 38400 are applied, while 57600, 115200, 1200 and 0 keep the default 9600.
// Data bits 5 to 8 apply, while 9, 0 and 4 keep Data8. Stop bits 1 and 1.5 map directly, and 0,
// 1.2 and 2 all give TwoStop. Parity and flow map one to one.
INSTANTIATE_TEST_SUITE_P(
    Tabela, AplicarParametros,
    ::testing::Values(
        CasoAplicar{"r2400", 2400, 8, 1, ppNenhum, cfNenhum, 2400, QSerialPort::Data8, QSerialPort::OneStop,
                    QSerialPort::NoParity, FluxoPorta::Nenhum},
        CasoAplicar{"r14400", 14400, 8, 1, ppNenhum, cfNenhum, 14400, QSerialPort::Data8, QSerialPort::OneStop,
                    QSerialPort::NoParity, FluxoPorta::Nenhum},
        CasoAplicar{"r38400", 38400, 5, 1, ppPar, cfHardware, 38400, QSerialPort::Data5, QSerialPort::OneStop,
                    QSerialPort::EvenParity, FluxoPorta::Hardware},
        CasoAplicar{"r57600_mantem", 57600, 6, 1.5, ppImpar, cfSoftware, 9600, QSerialPort::Data6,
                    QSerialPort::OneAndHalfStop, QSerialPort::OddParity, FluxoPorta::Software},
        CasoAplicar{"r115200_mantem", 115200, 7, 2, ppMarca, cfNenhum, 9600, QSerialPort::Data7,
                    QSerialPort::TwoStop, QSerialPort::MarkParity, FluxoPorta::Nenhum},
        CasoAplicar{"r1200_mantem", 1200, 9, 0, ppEspaco, cfNenhum, 9600, QSerialPort::Data8, QSerialPort::TwoStop,
                    QSerialPort::SpaceParity, FluxoPorta::Nenhum},
        CasoAplicar{"zeros", 0, 0, 0, ppNenhum, cfNenhum, 9600, QSerialPort::Data8, QSerialPort::TwoStop,
                    QSerialPort::NoParity, FluxoPorta::Nenhum},
        CasoAplicar{"parada_1_2", 9600, 4, 1.2, ppNenhum, cfNenhum, 9600, QSerialPort::Data8, QSerialPort::TwoStop,
                    QSerialPort::NoParity, FluxoPorta::Nenhum}),
    [](const ::testing::TestParamInfo<CasoAplicar> &i) { return std::string(i.param.nome); });

// Starting from 19200 and Data7, a rejected rate and data-bit count leave the existing values, not
// the defaults.
TEST(AplicarParametros, ValorInvalidoMantemOAtual)
{
    ConfiguracaoPortaSerial cfg;
    cfg.velocidade = 19200;
    cfg.bitsDados = QSerialPort::Data7;
    AplicarParametrosPorta(cfg, QStringLiteral("COM1"), 57600, 0, 1, ppNenhum, cfNenhum);
    EXPECT_EQ(cfg.velocidade, 19200);
    EXPECT_EQ(cfg.bitsDados, QSerialPort::Data7);
}

// ---------------------------------------------------------------- device names

TEST(CaminhoDispositivo, NomesDePorta)
{
    // An empty name stays empty. "COM1" is prefixed with /dev/ and keeps its case. "/DEV/NULL" and
    // "NULL" resolve to the existing /dev/null, and a name matching no device is returned
    // unchanged.
    EXPECT_EQ(CaminhoDispositivoPorta(QString()), QString());
    EXPECT_EQ(CaminhoDispositivoPorta(QStringLiteral("COM1")), QStringLiteral("/dev/COM1"));
    EXPECT_EQ(CaminhoDispositivoPorta(QStringLiteral("/DEV/NULL")), QStringLiteral("/dev/null"));
    EXPECT_EQ(CaminhoDispositivoPorta(QStringLiteral("NULL")), QStringLiteral("/dev/null"));
    EXPECT_EQ(CaminhoDispositivoPorta(QStringLiteral("/DEV/NAO_EXISTE_7")), QStringLiteral("/DEV/NAO_EXISTE_7"));

    teste::garantirApp();
    teste::ParPty pty;
    ASSERT_TRUE(pty.valido());
    // An upper-cased pty slave name resolves back to the real lower-case device path.
    EXPECT_EQ(CaminhoDispositivoPorta(pty.escravo().toUpper()), pty.escravo());
}

// ---------------------------------------------------------------- the port on a pty

class PortaNoPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        teste::garantirApp();
        ASSERT_TRUE(pty.valido());
    }

    // Describes a configured reader on the pty slave at 19200-8-1 with no parity or flow control.
    // Reader 2 is pointed at the same port at 9600.
    TParametrizacaoPeriferico parametros(const QString &inicio, const QString &fim) const
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.TipoLeitor = QStringLiteral("S");
        // As the loader delivers it: upper-cased.
        p.PortaComunicacaoLeitor = pty.escravo().toUpper();
        p.StringInicioLeitor = inicio;
        p.StringFimLeitor = fim;
        p.BitsSegundosLeitor = 19200;
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        p.ParidadeLeitor = ppNenhum;
        p.ControleFluxoLeitor = cfNenhum;
        p.PortaComunicacaoLeitor2 = p.PortaComunicacaoLeitor;
        p.BitsSegundosLeitor2 = 9600;
        p.BitsDadosLeitor2 = 8;
        p.BitsParadaLeitor2 = 1;
        return p;
    }

    teste::PastaTemporariaUsuario tmp;
    teste::ParPty pty;
    // The port's name "ComPort" becomes its section header in PORT.INI.
    PortaSerial porta{QStringLiteral("ComPort")};
    PacoteDadosSerial pacote;
    QStringList avisos;
    // Each warning appends its title and its message, so one warning adds two entries.
    FuncaoAdvertencia advertencia = [this](const QString &t, const QString &m) { avisos << t << m; };
};

TEST_F(PortaNoPty, CodigosEnquadradosChegamAoProcessamento)
{
    // The station's read-code processing stands at the end of the packet event.
    QStringList processados;
    QObject::connect(&pacote, &PacoteDadosSerial::pacoteRecebido,
                     [&](const QString &codigo) { processados << codigo; });

    ASSERT_TRUE(ConfigurarLeitorSerial(porta, pacote, parametros(QStringLiteral("\x02"), QStringLiteral("\r\n")),
                                       advertencia));
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(porta.aberta());
    EXPECT_EQ(porta.configuracao().velocidade, 19200);
    EXPECT_EQ(porta.configuracao().bitsParada, QSerialPort::OneStop);

    // The bytes "ruido" before the start string are discarded. The first code ends at CRLF, and
    // the second code is split across two writes, so the packetiser must keep partial data between
    // reads.
    ASSERT_TRUE(pty.enviar("ruido\x02" "105123456789012\r\n\x02" "10512"));
    ASSERT_TRUE(esperarAte([&] { return processados.size() == 1; }));
    ASSERT_TRUE(pty.enviar("3456789013\r\n"));
    ASSERT_TRUE(esperarAte([&] { return processados.size() == 2; }));
    EXPECT_EQ(processados, QStringList({QStringLiteral("105123456789012"), QStringLiteral("105123456789013")}));
}

TEST_F(PortaNoPty, PortaAusenteMostraAdvertenciaEFicaFechada)
{
    TParametrizacaoPeriferico p = parametros(QString(), QStringLiteral("\r"));
    p.PortaComunicacaoLeitor = QStringLiteral("COM9");
    // COM9 does not exist: configuring returns false, leaves the port closed and raises exactly
    // one warning naming the port.
    EXPECT_FALSE(ConfigurarLeitorSerial(porta, pacote, p, advertencia));
    EXPECT_FALSE(porta.aberta());
    EXPECT_EQ(avisos, QStringList({QStringLiteral(".:: Advertência ::."),
                                   QStringLiteral("Porta de Comunicação parametrizada \"COM9\" não existe ou está "
                                                  "indisponível.")}));
}

TEST_F(PortaNoPty, PortaOcupadaPelaPropriaEstacaoEIndisponivel)
{
    // A port opened by another PortaSerial in the same process counts as unavailable, and
    // configuring on it fails with one warning. Closing that port makes it available again.
    EXPECT_TRUE(PortaSerialDisponivel(pty.escravo()));
    PortaSerial outra(QStringLiteral("ComPortRFID"));
    outra.configuracao().porta = pty.escravo();
    ASSERT_TRUE(outra.abrir());
    EXPECT_FALSE(PortaSerialDisponivel(pty.escravo()));
    EXPECT_FALSE(ConfigurarLeitorSerial(porta, pacote, parametros(QString(), QStringLiteral("\r")), advertencia));
    EXPECT_EQ(avisos.size(), 2);
    outra.fechar();
    EXPECT_TRUE(PortaSerialDisponivel(pty.escravo()));
}

TEST_F(PortaNoPty, PortaOcupadaPorOutroProgramaEIndisponivel)
{
    const QString ferramenta =
        teste::diretorioBinario() + QStringLiteral("/tools/reader_line/rastro-reader-line");
    if (!QFile::exists(ferramenta))
        GTEST_SKIP() << "reader line simulator not built";
    QProcess outro;
    // The simulator holds the slave from another process. It is started with --repetir 0, a long
    // --intervalo and code 1, and its "Leitor simulado" line shows the port is open.
    outro.start(ferramenta, {QStringLiteral("--porta"), pty.escravo(), QStringLiteral("--repetir"),
                             QStringLiteral("0"), QStringLiteral("--intervalo"), QStringLiteral("100000"),
                             QStringLiteral("1")});
    ASSERT_TRUE(outro.waitForStarted());
    ASSERT_TRUE(esperarAte([&] {
        outro.waitForReadyRead(10);
        return outro.readAllStandardOutput().contains("Leitor simulado");
    }));
    EXPECT_FALSE(PortaSerialDisponivel(pty.escravo()));
    outro.terminate();
    ASSERT_TRUE(outro.waitForFinished());
    EXPECT_TRUE(PortaSerialDisponivel(pty.escravo()));
}

TEST_F(PortaNoPty, DisponibilidadeDeNomesQueNaoSaoPortas)
{
    // An empty name, a nonexistent name, /dev/null and a regular file are all reported
    // unavailable.
    EXPECT_FALSE(PortaSerialDisponivel(QString()));
    EXPECT_FALSE(PortaSerialDisponivel(QStringLiteral("COM9")));
    EXPECT_FALSE(PortaSerialDisponivel(QStringLiteral("/dev/null")));  // a device, not a serial line
    const QString arquivo = tmp.caminho() + QStringLiteral("/arquivo");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(PortaSerialDisponivel(arquivo));
}

TEST_F(PortaNoPty, Leitor2SemStringsMantemAsDoEmpacotadorEAvisaFalhaAoAbrir)
{
    // Empty start and end strings in the parameters leave the packetiser's existing "#" and "$" in
    // place.
    pacote.setStringInicio(QStringLiteral("#"));
    pacote.setStringFim(QStringLiteral("$"));
    TParametrizacaoPeriferico p = parametros(QString(), QString());
    ASSERT_TRUE(ConfigurarLeitorSerial2(porta, pacote, p, advertencia));
    EXPECT_EQ(pacote.stringInicio(), QStringLiteral("#"));
    EXPECT_EQ(pacote.stringFim(), QStringLiteral("$"));
    EXPECT_TRUE(avisos.isEmpty());

    // A missing second port returns false, leaves the port closed and warns with the same text as
    // reader 1.
    p.PortaComunicacaoLeitor2 = QStringLiteral("COM8");
    EXPECT_FALSE(ConfigurarLeitorSerial2(porta, pacote, p, advertencia));
    EXPECT_FALSE(porta.aberta());
    EXPECT_EQ(avisos, QStringList({QStringLiteral(".:: Advertência ::."),
                                   QStringLiteral("Porta de Comunicação parametrizada \"COM8\" não existe ou está "
                                                  "indisponível.")}));
}

TEST_F(PortaNoPty, LeitorDesconectadoFechaAPortaSemPerderPacoteCompleto)
{
    QStringList processados;
    QObject::connect(&pacote, &PacoteDadosSerial::pacoteRecebido, [&](const QString &c) { processados << c; });
    QList<bool> lampada;
    // lampada records each estadoAlterado value: true when the port opens, false when it is lost.
    // portaPerdida must fire exactly once.
    QObject::connect(&porta, &PortaSerial::estadoAlterado, [&](bool a) { lampada << a; });
    int perdas = 0;
    QObject::connect(&porta, &PortaSerial::portaPerdida, [&](const QString &) { ++perdas; });

    ASSERT_TRUE(ConfigurarLeitorSerial(porta, pacote, parametros(QString(), QStringLiteral("\r")), advertencia));
    ASSERT_TRUE(pty.enviar("111\r222\r33"));
    ASSERT_TRUE(esperarAte([&] { return processados.size() == 2; }));
    // Unplugged in the middle of a code: the partial code is not a packet.
    pty.fecharMestre();
    ASSERT_TRUE(esperarAte([&] { return !porta.aberta(); }));
    EXPECT_EQ(processados, QStringList({QStringLiteral("111"), QStringLiteral("222")}));
    EXPECT_EQ(lampada, QList<bool>({true, false}));
    EXPECT_EQ(perdas, 1);
    // Closing afterwards is harmless and writes nothing (the port is closed).
    FecharPortaSerial(porta);
    EXPECT_FALSE(QFile::exists(tmp.portIni()));
}

TEST_F(PortaNoPty, FecharGravaPortIniEFecha)
{
    ASSERT_TRUE(ConfigurarLeitorSerial(porta, pacote, parametros(QString(), QStringLiteral("\r")), advertencia));
    FecharPortaSerial(porta);
    EXPECT_FALSE(porta.aberta());
    // The section is written with CRLF endings in a fixed key order: Port, BaudRate, StopBits,
    // DataBits, Parity, FlowControl. Port holds the name as configured, upper-cased.
    const QByteArray esperado = "[ComPort]\r\nPort=" + pty.escravo().toUpper().toUtf8() +
                                "\r\nBaudRate=19200\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\n"
                                "FlowControl=None\r\n";
    EXPECT_EQ(lerArquivo(tmp.portIni()), esperado);
}

TEST_F(PortaNoPty, FecharMesmoQuandoOArquivoNaoPodeSerGravado)
{
    ASSERT_TRUE(ConfigurarLeitorSerial(porta, pacote, parametros(QString(), QStringLiteral("\r")), advertencia));
    // A directory where the file should be makes the writing fail.
    ASSERT_TRUE(QDir().mkpath(tmp.portIni()));
    FecharPortaSerial(porta);
    EXPECT_FALSE(porta.aberta());
}

// ---------------------------------------------------------------- PORT.INI

TEST(PortIni, PastaConfiguracaoLocalNaPastaTemporaria)
{
    teste::PastaTemporariaUsuario tmp;
    // The folder is a fixed subfolder of the temporary user folder, ending with a slash, and it
    // exists once this call returns.
    const QString pasta = PastaConfiguracaoLocal();
    EXPECT_EQ(pasta, tmp.caminho() + QStringLiteral("/KORVEL/"));
    EXPECT_TRUE(QDir(pasta).exists());
}

// Pairs a configuration with the exact bytes expected in the file.
struct CasoPortIni {
    const char *nome;
    ConfiguracaoPortaSerial config;
    QByteArray texto;
};

void PrintTo(const CasoPortIni &c, std::ostream *os) { *os << c.nome; }

class PortIniTabela : public ::testing::TestWithParam<CasoPortIni> {};

TEST_P(PortIniTabela, GravaELeDeVoltaByteAByte)
{
    teste::PastaTemporariaUsuario tmp;
    PortaSerial porta(QStringLiteral("ComPortRFID"));
    porta.setConfiguracao(GetParam().config);
    // A folder of only spaces still writes to the default PORT.INI path.
    ASSERT_TRUE(GravarConfiguracaoPorta(porta, QStringLiteral("  "), QStringLiteral("PORT.INI")));
    EXPECT_EQ(lerArquivo(tmp.portIni()), GetParam().texto);

    // The read target is pre-filled with "X" and 1, so equality proves the reader overwrote every
    // field.
    ConfiguracaoPortaSerial lida;
    lida.porta = QStringLiteral("X");
    lida.velocidade = 1;
    ASSERT_TRUE(LerConfiguracaoPorta(tmp.portIni(), QStringLiteral("ComPortRFID"), lida));
    EXPECT_EQ(lida, GetParam().config);

    PortaSerial copia(QStringLiteral("ComPortRFID"));
    copia.setConfiguracao(lida);
    const QString outraPasta = tmp.caminho() + QStringLiteral("/copia/");
    ASSERT_TRUE(QDir().mkpath(outraPasta));
    // Writing the read-back configuration into a second folder must reproduce identical bytes,
    // which makes the round trip lossless.
    ASSERT_TRUE(GravarConfiguracaoPorta(copia, outraPasta, QStringLiteral("PORT.INI")));
    EXPECT_EQ(lerArquivo(outraPasta + QStringLiteral("PORT.INI")), GetParam().texto);
}

ConfiguracaoPortaSerial cfg(const char *porta, qint32 vel, QSerialPort::DataBits d, QSerialPort::StopBits s,
                            QSerialPort::Parity p, FluxoPorta f)
{
    ConfiguracaoPortaSerial c;
    c.porta = QString::fromLatin1(porta);
    c.velocidade = vel;
    c.bitsDados = d;
    c.bitsParada = s;
    c.paridade = p;
    c.fluxo = f;
    return c;
}

// 250000 is written as "BaudRate=Custom" plus a CustomBaudRate line, while 256000 and 110 are
// written directly. 1.5 stop bits are written as "1.5".
INSTANTIATE_TEST_SUITE_P(
    Casos, PortIniTabela,
    ::testing::Values(
        CasoPortIni{"padrao", ConfiguracaoPortaSerial{},
                    "[ComPortRFID]\r\nPort=COM1\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\n"
                    "FlowControl=None\r\n"},
        CasoPortIni{"meia_parada_impar_hardware",
                    cfg("COM2", 38400, QSerialPort::Data7, QSerialPort::OneAndHalfStop, QSerialPort::OddParity,
                        FluxoPorta::Hardware),
                    "[ComPortRFID]\r\nPort=COM2\r\nBaudRate=38400\r\nStopBits=1.5\r\nDataBits=7\r\nParity=Odd\r\n"
                    "FlowControl=Hardware\r\n"},
        CasoPortIni{"duas_paradas_marca_software",
                    cfg("/DEV/PTS/3", 256000, QSerialPort::Data5, QSerialPort::TwoStop, QSerialPort::MarkParity,
                        FluxoPorta::Software),
                    "[ComPortRFID]\r\nPort=/DEV/PTS/3\r\nBaudRate=256000\r\nStopBits=2\r\nDataBits=5\r\n"
                    "Parity=Mark\r\nFlowControl=Software\r\n"},
        CasoPortIni{"velocidade_personalizada",
                    cfg("COM3", 250000, QSerialPort::Data6, QSerialPort::OneStop, QSerialPort::SpaceParity,
                        FluxoPorta::Nenhum),
                    "[ComPortRFID]\r\nPort=COM3\r\nBaudRate=Custom\r\nCustomBaudRate=250000\r\nStopBits=1\r\n"
                    "DataBits=6\r\nParity=Space\r\nFlowControl=None\r\n"},
        CasoPortIni{"par", cfg("COM4", 110, QSerialPort::Data8, QSerialPort::OneStop, QSerialPort::EvenParity,
                               FluxoPorta::Nenhum),
                    "[ComPortRFID]\r\nPort=COM4\r\nBaudRate=110\r\nStopBits=1\r\nDataBits=8\r\nParity=Even\r\n"
                    "FlowControl=None\r\n"}),
    [](const ::testing::TestParamInfo<CasoPortIni> &i) { return std::string(i.param.nome); });

// Rewriting ComPort replaces its section in place, keeping it first and separated from ComPortRFID
// by an empty CRLF line. The earlier custom rate leaves no CustomBaudRate line, and an empty
// folder uses the default path.
TEST(PortIni, DuasSecoesConvivemERegravarSubstitui)
{
    teste::PastaTemporariaUsuario tmp;
    PortaSerial leitor1(QStringLiteral("ComPort"));
    PortaSerial leitor2(QStringLiteral("ComPortRFID"));
    leitor1.configuracao().velocidade = 250000;  // custom first, then a named rate
    ASSERT_TRUE(GravarConfiguracaoPorta(leitor1, QString(), QStringLiteral("PORT.INI")));
    ASSERT_TRUE(GravarConfiguracaoPorta(leitor2, QString(), QStringLiteral("PORT.INI")));
    leitor1.configuracao().velocidade = 4800;
    leitor1.configuracao().porta = QStringLiteral("COM5");
    ASSERT_TRUE(GravarConfiguracaoPorta(leitor1, QString(), QStringLiteral("PORT.INI")));
    EXPECT_EQ(lerArquivo(tmp.portIni()),
              QByteArray("[ComPort]\r\nPort=COM5\r\nBaudRate=4800\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\n"
                         "FlowControl=None\r\n\r\n"
                         "[ComPortRFID]\r\nPort=COM1\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\n"
                         "FlowControl=None\r\n"));
}

TEST(PortIni, OutrasSecoesEmOitoBitsVoltamByteAByte)
{
    // Another program's section in Windows-1252 ("Balança", "Próxima"): a rewrite of
    // our section must keep its bytes, not re-encode them.
    teste::PastaTemporariaUsuario tmp;
    // These bytes are not valid UTF-8, so the rewrite must copy the foreign section through
    // untouched.
    const QByteArray alheia("[Balan\xe7" "a]\r\nNome=Pr\xf3xima linha\r\n;coment\xe1rio\r\n\r\n");
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(tmp.portIni()).absolutePath()));
        QFile f(tmp.portIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The existing ComPort section has a Port value and an unknown key Extra holding a raw
        // 0xE9 byte.
        f.write(alheia + "[ComPort]\r\nPort=COM9\r\nExtra=\xe9\r\n");
    }
    PortaSerial leitor(QStringLiteral("ComPort"));
    leitor.configuracao().porta = QStringLiteral("COM2");
    ASSERT_TRUE(GravarConfiguracaoPorta(leitor, QString(), QStringLiteral("PORT.INI")));
    // Known keys are rewritten in the standard order, and the unknown Extra line is kept after
    // them with its byte intact.
    EXPECT_EQ(lerArquivo(tmp.portIni()),
              alheia + QByteArray("[ComPort]\r\nPort=COM2\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\n"
                                  "Parity=None\r\nFlowControl=None\r\nExtra=\xe9\r\n"));
    // The section name and value are decoded from Windows-1252 on read. value(0).second is the
    // value of the section's first key.
    EXPECT_EQ(LerSecaoIni(tmp.portIni(), QStringLiteral("Balan\u00e7a")).value(0).second,
              QStringLiteral("Pr\u00f3xima linha"));
}

TEST(PortIni, FalhaAoGravarEEngolida)
{
    teste::PastaTemporariaUsuario tmp;
    PortaSerial porta(QStringLiteral("ComPort"));
    // A nonexistent folder makes the write fail, and the failure is reported only through the
    // return value.
    EXPECT_FALSE(GravarConfiguracaoPorta(porta, tmp.caminho() + QStringLiteral("/nao/existe/"),
                                         QStringLiteral("PORT.INI")));
}

} // namespace
