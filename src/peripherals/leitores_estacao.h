#pragma once
// The reader components of the station window and their start, close and
// setup-button rules: reader 1 (barcode) on ComPort with its framer
// ComDataPacket, reader 2 (RFID) on ComPortRFID with ComDataPacketRFID, and
// the keyboard-wedge capture. The station owns one of these, connects
// pacoteLeitor to its ComDataPacketPacket and pacoteRFID to its
// ComDataPacketRFIDPacket, and renders the lamps ComLed1 / ComLedRFID from
// ComLed1Aceso() / ComLedRFIDAceso() whenever indicadoresAlterados fires.
#include "leitor_teclado.h"
#include "pacote_dados_serial.h"
#include "parametrizacao_periferico.h"
#include "porta_serial.h"
#include "rotinas_leitor.h"

#include <QObject>
#include <QStringList>

namespace rastro {

// The serial component's modal port setup dialog (port, rate, data bits,
// stop bits, parity, flow control; OK and Cancel). The ui layer implements
// it with a real dialog; tests script it.
class DialogoConfiguracaoPorta {
public:
    virtual ~DialogoConfiguracaoPorta() = default;
    // Shows the dialog over `config`; changes it only when the operator
    // confirms. True on OK.
    virtual bool configurarPorta(ConfiguracaoPortaSerial &config) = 0;
};

// Choices the setup dialog offers.
QList<qint32> VelocidadesPorta();       // 110 ... 256000, as "PORT.INI" names them
QStringList PortasSeriaisDisponiveis(); // device paths of the serial ports the system lists

class LeitoresEstacao : public QObject {
    Q_OBJECT
public:
    explicit LeitoresEstacao(QObject *parent = nullptr);

    PortaSerial ComPort{QStringLiteral("ComPort")};
    PacoteDadosSerial ComDataPacket;
    PortaSerial ComPortRFID{QStringLiteral("ComPortRFID")};
    PacoteDadosSerial ComDataPacketRFID;
    // vCodigoBarraUSB lives here.
    CapturaLeitorTeclado leitorTeclado;

    // The warning message box and the setup dialog (set by the station).
    FuncaoAdvertencia advertencia;
    DialogoConfiguracaoPorta *dialogoPorta = nullptr;

    // Start: TipoLeitor exactly "S" configures and opens reader 1.
    void AtivarLeitorCodigoBarras(const TParametrizacaoPeriferico &p);
    // Start: TipoLeitor2 exactly "S" and AtivaLeitor2 = 1 open reader 2.
    void AtivarLeitorRFID(const TParametrizacaoPeriferico &p);
    // The start's step: both readers when TerminalSemPortaSerial = 0.
    void AtivarLeitores(const TParametrizacaoPeriferico &p);
    // Close of the window: FecharPortaSerial on each reader its type enables
    // (also one the operator opened through a setup button).
    void FecharLeitores(const TParametrizacaoPeriferico &p);

    // Setup buttons "Leitor CodBar" and "Leitor RFID": close, dialog, save
    // "PORT.INI", open. Failures end silently; true when the port ended open.
    bool B_PortaClick();
    bool btnLeitorRFIDClick();

    bool ComLed1Aceso() const { return ComPort.aberta(); }
    bool ComLedRFIDAceso() const { return ComPortRFID.aberta(); }

signals:
    void pacoteLeitor(const QString &pacote); // a complete packet of reader 1
    void pacoteRFID(const QString &pacote);   // a complete packet of reader 2
    void indicadoresAlterados();              // a lamp changed
    // A reader's device went away while open; mensagem is the system's text.
    void leitorPerdido(const QString &componente, const QString &mensagem);

private:
    bool configurarPeloOperador(PortaSerial &porta);
};

} // namespace rastro
