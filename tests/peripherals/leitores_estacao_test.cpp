// The station's reader components on real pseudo-terminals: start, close,
// setup buttons and packets of both readers.
#include "leitores_estacao.h"

#include "apoio_perifericos.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace rastro;
using teste::esperarAte;

namespace {

// Gives an empty array when the file cannot be opened, so a missing PORT.INI fails the content
// checks instead of stopping the test.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A scripted port dialog. It counts its calls and keeps the settings it was shown. When confirmar
// is set it writes resposta into config and returns true; otherwise it leaves config as it was and
// returns false, as a cancel.
class DialogoRoteirizado : public DialogoConfiguracaoPorta {
public:
    bool configurarPorta(ConfiguracaoPortaSerial &config) override
    {
        ++vezes;
        vista = config;
        if (!confirmar)
            return false;
        config = resposta;
        return true;
    }
    bool confirmar = true;
    ConfiguracaoPortaSerial resposta;
    ConfiguracaoPortaSerial vista;
    int vezes = 0;
};

// tmp is declared first, so TMPDIR already points at the private folder when the readers are
// built. It is destroyed after them, so PORT.INI is written there.
class Leitores : public ::testing::Test {
protected:
    void SetUp() override
    {
        teste::garantirApp();
        // Stops the test early if the system cannot give a pseudo-terminal pair.
        ASSERT_TRUE(pty1.valido());
        ASSERT_TRUE(pty2.valido());
        // Each warning adds two entries, its title and then its message.
        leitores.advertencia = [this](const QString &t, const QString &m) { avisos << t << m; };
        leitores.dialogoPorta = &dialogo;
        QObject::connect(&leitores, &LeitoresEstacao::pacoteLeitor, [this](const QString &c) { codigos << c; });
        QObject::connect(&leitores, &LeitoresEstacao::pacoteRFID, [this](const QString &c) { tags << c; });
        QObject::connect(&leitores, &LeitoresEstacao::indicadoresAlterados, [this] { ++mudancasLampada; });
    }

    // Reader 1 is framed by an end string only, reader 2 by "[" and "]". Port names are the slave
    // paths in upper case, and the tests expect both ports still to open and PORT.INI to record
    // them in that case.
    TParametrizacaoPeriferico parametros() const
    {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.TipoLeitor = QStringLiteral("S");
        p.PortaComunicacaoLeitor = pty1.escravo().toUpper();
        p.StringFimLeitor = QStringLiteral("\r\n");
        p.BitsSegundosLeitor = 9600;
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        p.AtivaLeitor2 = 1;
        p.TipoLeitor2 = QStringLiteral("S");
        p.PortaComunicacaoLeitor2 = pty2.escravo().toUpper();
        p.StringInicioLeitor2 = QStringLiteral("[");
        p.StringFimLeitor2 = QStringLiteral("]");
        p.BitsSegundosLeitor2 = 9600;
        p.BitsDadosLeitor2 = 8;
        p.BitsParadaLeitor2 = 1;
        return p;
    }

    teste::PastaTemporariaUsuario tmp;
    teste::ParPty pty1;
    teste::ParPty pty2;
    LeitoresEstacao leitores;
    DialogoRoteirizado dialogo;
    QStringList avisos;
    QStringList codigos;
    QStringList tags;
    int mudancasLampada = 0;
};

// abre1 and abre2 are the lamp states expected after start-up.
struct CasoTipo {
    const char *nome;
    QString tipoLeitor;
    QString tipoLeitor2;
    qint32 ativaLeitor2;
    qint32 semPortaSerial;
    bool abre1;
    bool abre2;
};

void PrintTo(const CasoTipo &c, std::ostream *os) { *os << c.nome; }

class LeitoresTipo : public Leitores, public ::testing::WithParamInterface<CasoTipo> {};

TEST_P(LeitoresTipo, AtivacaoNaPartida)
{
    const CasoTipo &c = GetParam();
    TParametrizacaoPeriferico p = parametros();
    p.TipoLeitor = c.tipoLeitor;
    p.TipoLeitor2 = c.tipoLeitor2;
    p.AtivaLeitor2 = c.ativaLeitor2;
    p.TerminalSemPortaSerial = c.semPortaSerial;
    leitores.AtivarLeitores(p);
    EXPECT_EQ(leitores.ComLed1Aceso(), c.abre1);
    EXPECT_EQ(leitores.ComLedRFIDAceso(), c.abre2);
    EXPECT_TRUE(avisos.isEmpty());
}

// Only the exact "S" opens a reader; "s" or "S " does not. Reader 2 also needs AtivaLeitor2 = 1. A
// terminal without a serial port opens neither, and no row may raise a warning.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LeitoresTipo,
    ::testing::Values(CasoTipo{"ambos", "S", "S", 1, 0, true, true},
                      CasoTipo{"s_minusculo_nao_abre", "s", "S", 1, 0, false, true},
                      CasoTipo{"S_com_espaco_nao_abre", "S ", "S", 1, 0, false, true},
                      CasoTipo{"vazio_nao_abre", "", "", 1, 0, false, false},
                      CasoTipo{"leitor2_desativado", "S", "S", 0, 0, true, false},
                      CasoTipo{"leitor2_tipo_minusculo", "S", "s", 1, 0, true, false},
                      CasoTipo{"terminal_sem_porta_serial", "S", "S", 1, 1, false, false}),
    [](const ::testing::TestParamInfo<CasoTipo> &i) { return std::string(i.param.nome); });

TEST_F(Leitores, PacotesDeCadaLeitorComSeuEnquadramento)
{
    leitores.AtivarLeitores(parametros());
    ASSERT_TRUE(leitores.ComLed1Aceso());
    ASSERT_TRUE(leitores.ComLedRFIDAceso());
    // One indicator change for each reader opened.
    EXPECT_EQ(mudancasLampada, 2);

    // Reader 1 sends two codes in one write and must split them at CRLF. Reader 2's "xx" before
    // "[" is noise and is dropped.
    ASSERT_TRUE(pty1.enviar("105000000000001\r\n105000000000002\r\n"));
    ASSERT_TRUE(pty2.enviar("xx[982000123456789]"));
    ASSERT_TRUE(esperarAte([&] { return codigos.size() == 2 && tags.size() == 1; }));
    EXPECT_EQ(codigos, QStringList({QStringLiteral("105000000000001"), QStringLiteral("105000000000002")}));
    EXPECT_EQ(tags, QStringList{QStringLiteral("982000123456789")});
}

TEST_F(Leitores, FecharGravaAsDuasSecoes)
{
    const TParametrizacaoPeriferico p = parametros();
    leitores.AtivarLeitores(p);
    leitores.FecharLeitores(p);
    EXPECT_FALSE(leitores.ComLed1Aceso());
    EXPECT_FALSE(leitores.ComLedRFIDAceso());
    const QByteArray ini = lerArquivo(tmp.portIni());
    // PORT.INI starts with [ComPort], lines end in CRLF, and a blank line comes before
    // [ComPortRFID]; both ports are stored in upper case.
    EXPECT_TRUE(ini.startsWith("[ComPort]\r\nPort=" + pty1.escravo().toUpper().toUtf8() + "\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("\r\n\r\n[ComPortRFID]\r\nPort=" + pty2.escravo().toUpper().toUtf8() + "\r\n"))
        << ini.toStdString();
}

TEST_F(Leitores, SemPortaSerialOBotaoAbreEOFechamentoFechaEGrava)
{
    TParametrizacaoPeriferico p = parametros();
    p.TerminalSemPortaSerial = 1;
    // Without a serial port start-up opens nothing, so only the button can open reader 1.
    leitores.AtivarLeitores(p);
    ASSERT_FALSE(leitores.ComLed1Aceso());

    dialogo.resposta.porta = pty1.escravo();
    dialogo.resposta.velocidade = 4800;
    EXPECT_TRUE(leitores.B_PortaClick());
    EXPECT_EQ(dialogo.vezes, 1);
    // The dialog is shown once, with a default-built configuration.
    EXPECT_EQ(dialogo.vista, ConfiguracaoPortaSerial{});  // the design-time settings
    EXPECT_TRUE(leitores.ComLed1Aceso());
    const QByteArray gravado = lerArquivo(tmp.portIni());
    EXPECT_TRUE(gravado.contains("BaudRate=4800\r\n")) << gravado.toStdString();

    // The button's port has no framing from the database: each chunk is a code.
    ASSERT_TRUE(pty1.enviar("777"));
    ASSERT_TRUE(esperarAte([&] { return codigos.size() == 1; }));
    EXPECT_EQ(codigos.first(), QStringLiteral("777"));

    // Removing the file proves that closing writes it again.
    QFile::remove(tmp.portIni());
    leitores.FecharLeitores(p);
    EXPECT_FALSE(leitores.ComLed1Aceso());
    EXPECT_TRUE(lerArquivo(tmp.portIni()).startsWith("[ComPort]\r\n"));
}

// On cancel the configuration stays as it was and the port opens again. PORT.INI is still written,
// and the "[" "]" framing from the database still splits "[1][2]".
TEST_F(Leitores, BotaoCanceladoReabreComOsAjustesAnterioresEMantemOEnquadramento)
{
    const TParametrizacaoPeriferico p = parametros();
    leitores.AtivarLeitores(p);
    ASSERT_TRUE(leitores.ComLedRFIDAceso());
    const ConfiguracaoPortaSerial antes = leitores.ComPortRFID.configuracao();

    dialogo.confirmar = false;
    EXPECT_TRUE(leitores.btnLeitorRFIDClick());
    EXPECT_EQ(leitores.ComPortRFID.configuracao(), antes);
    EXPECT_TRUE(leitores.ComLedRFIDAceso());
    EXPECT_TRUE(lerArquivo(tmp.portIni()).startsWith("[ComPortRFID]\r\n"));

    ASSERT_TRUE(pty2.enviar("[1][2]"));
    ASSERT_TRUE(esperarAte([&] { return tags.size() == 2; }));
    EXPECT_EQ(tags, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(Leitores, BotaoComPortaInexistenteTerminaSilenciosoComLampadaApagada)
{
    // No such port exists here: the button gives false, the lamp stays off and, unlike start-up,
    // no warning is raised.
    dialogo.resposta.porta = QStringLiteral("COM7");
    EXPECT_FALSE(leitores.B_PortaClick());
    EXPECT_FALSE(leitores.ComLed1Aceso());
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(Leitores, PortaDoLeitor1OcupadaAvisaELeitor2SegueFuncionando)
{
    // Another PortaSerial holds reader 1's device first, so the readers cannot open it.
    PortaSerial outroPrograma(QStringLiteral("Outro"));
    outroPrograma.configuracao().porta = pty1.escravo();
    ASSERT_TRUE(outroPrograma.abrir());
    leitores.AtivarLeitores(parametros());
    EXPECT_FALSE(leitores.ComLed1Aceso());
    EXPECT_TRUE(leitores.ComLedRFIDAceso());
    // One warning: its title, then a message that quotes the port name in upper case.
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos[1], QStringLiteral("Porta de Comunicação parametrizada \"") + pty1.escravo().toUpper() +
                             QStringLiteral("\" não existe ou está indisponível."));
}

TEST_F(Leitores, LeitorDesconectadoApagaALampada)
{
    QStringList perdidos;
    QObject::connect(&leitores, &LeitoresEstacao::leitorPerdido,
                     [&](const QString &componente, const QString &) { perdidos << componente; });
    leitores.AtivarLeitores(parametros());
    ASSERT_TRUE(leitores.ComLedRFIDAceso());
    // Closing the master end stands for unplugging the reader. The lamp goes off only when the
    // event loop sees it, hence the wait.
    pty2.fecharMestre();
    ASSERT_TRUE(esperarAte([&] { return !leitores.ComLedRFIDAceso(); }));
    EXPECT_EQ(perdidos, QStringList{QStringLiteral("ComPortRFID")});
    EXPECT_TRUE(leitores.ComLed1Aceso());
}

} // namespace
