/*
 * Holds the two serial reader ports and their packet framers, opens and closes them according to
 * the station's peripheral parameters, and runs the operator's port setup. The constructor binds
 * each framer to its port and forwards packets, port state changes and lost devices as this
 * object's signals.
 */
#include "leitores_estacao.h"

#include <QSerialPortInfo>

namespace rastro {

// The same fifteen rates the INI writer writes as plain numbers.
QList<qint32> VelocidadesPorta()
{
    return {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
}

QStringList PortasSeriaisDisponiveis()
{
    QStringList r;
    const auto portas = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : portas)
        r.append(info.systemLocation());
    // Sorted as text, so "COM10" comes before "COM2".
    r.sort();
    return r;
}

LeitoresEstacao::LeitoresEstacao(QObject *parent) : QObject(parent)
{
    ComDataPacket.setPorta(&ComPort);
    ComDataPacketRFID.setPorta(&ComPortRFID);
    connect(&ComDataPacket, &PacoteDadosSerial::pacoteRecebido, this, &LeitoresEstacao::pacoteLeitor);
    connect(&ComDataPacketRFID, &PacoteDadosSerial::pacoteRecebido, this, &LeitoresEstacao::pacoteRFID);
    connect(&ComPort, &PortaSerial::estadoAlterado, this, &LeitoresEstacao::indicadoresAlterados);
    connect(&ComPortRFID, &PortaSerial::estadoAlterado, this, &LeitoresEstacao::indicadoresAlterados);
    connect(&ComPort, &PortaSerial::portaPerdida, this,
            [this](const QString &m) { emit leitorPerdido(ComPort.nomeComponente(), m); });
    connect(&ComPortRFID, &PortaSerial::portaPerdida, this,
            [this](const QString &m) { emit leitorPerdido(ComPortRFID.nomeComponente(), m); });
}

void LeitoresEstacao::AtivarLeitorCodigoBarras(const TParametrizacaoPeriferico &p)
{
    // Exact, case-sensitive comparison: "s" does not enable the reader.
    if (p.TipoLeitor == QStringLiteral("S"))
        ConfigurarLeitorSerial(ComPort, ComDataPacket, p, advertencia);
}

void LeitoresEstacao::AtivarLeitorRFID(const TParametrizacaoPeriferico &p)
{
    if (p.TipoLeitor2 == QStringLiteral("S") && p.AtivaLeitor2 == 1)
        ConfigurarLeitorSerial2(ComPortRFID, ComDataPacketRFID, p, advertencia);
}

void LeitoresEstacao::AtivarLeitores(const TParametrizacaoPeriferico &p)
{
    // Any non-zero value skips both readers.
    if (p.TerminalSemPortaSerial != 0)
        return;
    AtivarLeitorCodigoBarras(p);
    AtivarLeitorRFID(p);
}

void LeitoresEstacao::FecharLeitores(const TParametrizacaoPeriferico &p)
{
    if (p.TipoLeitor == QStringLiteral("S"))
        FecharPortaSerial(ComPort);
    if (p.TipoLeitor2 == QStringLiteral("S") && p.AtivaLeitor2 == 1)
        FecharPortaSerial(ComPortRFID);
}

bool LeitoresEstacao::B_PortaClick() { return configurarPeloOperador(ComPort); }

bool LeitoresEstacao::btnLeitorRFIDClick() { return configurarPeloOperador(ComPortRFID); }

// The port is closed before the dialog so the settings apply when it reopens. The configuration is
// saved whether or not the operator confirms. After any exception, the result is just whether the
// port is open.
bool LeitoresEstacao::configurarPeloOperador(PortaSerial &porta)
{
    try {
        porta.fechar();
        if (dialogoPorta)
            dialogoPorta->configurarPorta(porta.configuracao());
        GravarConfiguracaoPorta(porta, PastaConfiguracaoLocal(), NomeArquivoConfiguracaoPorta());
        return porta.abrir();
    } catch (...) {
        return porta.aberta();
    }
}

} // namespace rastro
