/*
 * Sets up the station's serial readers from the terminal's database parameters.
 * AplicarParametrosPorta copies one reader's values onto the settings a PortaSerial keeps between
 * openings. The two Configurar routines first close the port through FecharPortaSerial, which
 * saves the settings in use to "PORT.INI" in the local folder. They then apply the new values,
 * point the framer at the port, open it and empty its buffers. PortaSerialDisponivel tests a
 * device by opening it once.
 */
#include "rotinas_leitor.h"

#include "arquivo_port_ini.h"
#include "pacote_dados_serial.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

#include <sys/stat.h>

namespace rastro {

QString TituloAdvertencia() { return QStringLiteral(".:: Advertência ::."); }

QString MensagemPortaIndisponivel(const QString &porta)
{
    return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
           QStringLiteral("\" não existe ou está indisponível.");
}

QString NomeArquivoConfiguracaoPorta() { return QStringLiteral("PORT.INI"); }

void AplicarParametrosPorta(ConfiguracaoPortaSerial &c, const QString &porta, qint32 bitsSegundos,
                            qint32 bitsDados, double bitsParada, TParidadePeriferico paridade,
                            TControleFluxo fluxo)
{
    c.porta = porta;
    // Any other rate keeps what the port already had: 57600 leaves the 9600 of a fresh
    // configuration, or the value of an earlier call.
    switch (bitsSegundos) {
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
        c.velocidade = bitsSegundos;
        break;
    default:
        break;
    }
    // QSerialPort's Data5 to Data8 are the numbers 5 to 8, so the value is cast directly.
    if (bitsDados >= 5 && bitsDados <= 8)
        c.bitsDados = QSerialPort::DataBits(bitsDados);
    // The comparisons are exact, so an unset 0 or a 2.0 both give two stop bits.
    if (bitsParada == 1.0)
        c.bitsParada = QSerialPort::OneStop;
    else if (bitsParada == 1.5)
        c.bitsParada = QSerialPort::OneAndHalfStop;
    else
        c.bitsParada = QSerialPort::TwoStop;
    switch (paridade) {
    case ppNenhum:
        c.paridade = QSerialPort::NoParity;
        break;
    case ppPar:
        c.paridade = QSerialPort::EvenParity;
        break;
    case ppImpar:
        c.paridade = QSerialPort::OddParity;
        break;
    case ppMarca:
        c.paridade = QSerialPort::MarkParity;
        break;
    case ppEspaco:
        c.paridade = QSerialPort::SpaceParity;
        break;
    }
    switch (fluxo) {
    case cfNenhum:
        c.fluxo = FluxoPorta::Nenhum;
        break;
    case cfHardware:
        c.fluxo = FluxoPorta::Hardware;
        break;
    case cfSoftware:
        c.fluxo = FluxoPorta::Software;
        break;
    }
}

namespace {

void avisar(const FuncaoAdvertencia &advertencia, const QString &porta)
{
    if (advertencia)
        advertencia(TituloAdvertencia(), MensagemPortaIndisponivel(porta));
}

} // namespace

bool ConfigurarLeitorSerial(PortaSerial &porta, PacoteDadosSerial &pacote, const TParametrizacaoPeriferico &p,
                            const FuncaoAdvertencia &advertencia)
{
    // Closing comes first because the availability test fails on a device this process holds open.
    // Reconfiguring a port left open would otherwise always raise the warning.
    FecharPortaSerial(porta);
    if (!PortaSerialDisponivel(p.PortaComunicacaoLeitor)) {
        avisar(advertencia, p.PortaComunicacaoLeitor);
        return false;
    }
    AplicarParametrosPorta(porta.configuracao(), p.PortaComunicacaoLeitor, p.BitsSegundosLeitor,
                           p.BitsDadosLeitor, p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor);
    // The framer is bound even when the open below fails.
    pacote.setPorta(&porta);
    pacote.setStringInicio(p.StringInicioLeitor);
    pacote.setStringFim(p.StringFimLeitor);
    // A failed open leaves the reason in porta.ultimoErro() and shows nothing.
    if (!porta.abrir())
        return false;
    // Discards bytes that reached the device before this setup, so the framer starts on a clean
    // stream.
    porta.limparBuffers();
    return true;
}

bool ConfigurarLeitorSerial2(PortaSerial &porta, PacoteDadosSerial &pacote, const TParametrizacaoPeriferico &p,
                             const FuncaoAdvertencia &advertencia)
{
    // There is no availability test, so a missing or held device only fails at abrir below, which
    // shows the warning.
    FecharPortaSerial(porta);
    AplicarParametrosPorta(porta.configuracao(), p.PortaComunicacaoLeitor2, p.BitsSegundosLeitor2,
                           p.BitsDadosLeitor2, p.BitsParadaLeitor2, p.ParidadeLeitor2, p.ControleFluxoLeitor2);
    pacote.setPorta(&porta);
    // Empty strings leave the framer's previous start and end strings in place.
    if (!p.StringInicioLeitor2.isEmpty())
        pacote.setStringInicio(p.StringInicioLeitor2);
    if (!p.StringFimLeitor2.isEmpty())
        pacote.setStringFim(p.StringFimLeitor2);
    if (!porta.abrir()) {
        avisar(advertencia, p.PortaComunicacaoLeitor2);
        return false;
    }
    porta.limparBuffers();
    return true;
}

void FecharPortaSerial(PortaSerial &porta)
{
    if (!porta.aberta())
        return;
    // An empty folder selects PastaConfiguracaoLocal(). The result is ignored, so closing goes on
    // even if the file cannot be written.
    GravarConfiguracaoPorta(porta, QString(), NomeArquivoConfiguracaoPorta());
    porta.limparBuffers();
    porta.fechar();
}

bool GravarConfiguracaoPorta(const PortaSerial &porta, const QString &pasta, const QString &arquivo)
{
    try {
        // A given folder is joined without a separator, so it must end with "/": "/etc/x" would
        // give "/etc/xPORT.INI".
        QString dir = pasta.trimmed().isEmpty() ? PastaConfiguracaoLocal() : pasta;
        return GravarSecaoIni(dir + arquivo, porta.nomeComponente(), ChavesConfiguracaoPorta(porta.configuracao()),
                              {QStringLiteral("CustomBaudRate")});
    } catch (...) {
        return false;
    }
}

bool PortaSerialDisponivel(const QString &nomePorta)
{
    const QString caminho = CaminhoDispositivoPorta(nomePorta);
    if (caminho.isEmpty())
        return false;
    struct stat st {};
    // Refuses anything that is not a character device, such as a plain file or directory of that
    // name, before an open is tried.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // QSerialPort takes the device's lock file and opens it exclusively, so a
    // port held by any process (this one included) fails here.
    QSerialPort teste;
    teste.setPortName(caminho);
    if (!teste.open(QIODevice::ReadWrite))
        return false;
    teste.close();
    return true;
}

QString PastaConfiguracaoLocal()
{
    const QString temporaria = QDir::tempPath();
    // With no temporary folder, the fallback is TEMP/ORBIS under the root rather than the KORVEL
    // sub-folder. The result of mkpath is not checked.
    QString pasta = temporaria.isEmpty() ? QDir::rootPath() + QStringLiteral("TEMP/ORBIS")
                                         : QDir(temporaria).filePath(QStringLiteral("KORVEL"));
    QDir().mkpath(pasta);
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

} // namespace rastro
