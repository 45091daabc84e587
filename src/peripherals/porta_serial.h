#pragma once
// A reader's serial port: the settings the station keeps for it (what
// "PORT.INI" stores), opened as a QSerialPort. Bytes arrive on the thread
// that owns the object (the user-interface thread) through dadosRecebidos;
// each notification reads until the port holds no more bytes, also those
// that came in while a handler of dadosRecebidos was running.
//
// Port names are device names. A name that begins with "/" is a device path;
// any other name ("COM1", "ttyUSB0") is looked up under /dev, so "COM1" is
// the device /dev/COM1 (a udev rule or a symbolic link gives a reader that
// name). Names read from the database come upper-cased, so a path that does
// not exist as written is matched against the file system ignoring case
// ("/DEV/TTYUSB0" opens /dev/ttyUSB0) when exactly one entry matches.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace rastro {

enum class FluxoPorta { Nenhum, Hardware, Software };

struct ConfiguracaoPortaSerial {
    QString porta = QStringLiteral("COM1");
    qint32 velocidade = 9600;
    QSerialPort::DataBits bitsDados = QSerialPort::Data8;
    QSerialPort::StopBits bitsParada = QSerialPort::OneStop;
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    FluxoPorta fluxo = FluxoPorta::Nenhum;

    bool operator==(const ConfiguracaoPortaSerial &) const = default;
};

// The device path a port name stands for (see above); empty for an empty name.
QString CaminhoDispositivoPorta(const QString &nomePorta);

class PortaSerial : public QObject {
    Q_OBJECT
public:
    // nomeComponente names the port's section in "PORT.INI" ("ComPort",
    // "ComPortRFID").
    explicit PortaSerial(const QString &nomeComponente, QObject *parent = nullptr);
    ~PortaSerial() override;

    const QString &nomeComponente() const { return m_nomeComponente; }

    const ConfiguracaoPortaSerial &configuracao() const { return m_config; }
    void setConfiguracao(const ConfiguracaoPortaSerial &c) { m_config = c; }
    ConfiguracaoPortaSerial &configuracao() { return m_config; }

    // Opens the device with the current settings, DTR off. Settings a
    // pseudo-terminal cannot take (modem lines) do not fail the open.
    // False with ultimoErro() when the device cannot be opened.
    bool abrir();
    void fechar();
    bool aberta() const;
    // Empties the input and output buffers of an open port.
    void limparBuffers();

    QString ultimoErro() const { return m_ultimoErro; }
    QString caminhoDispositivo() const { return CaminhoDispositivoPorta(m_config.porta); }

signals:
    void dadosRecebidos(const QByteArray &bytes);
    // The connection lamp: true when the port opens, false when it closes
    // (also when the device goes away while open).
    void estadoAlterado(bool aberta);
    // The device went away while open (a USB reader unplugged); the port is
    // closed already.
    void portaPerdida(const QString &mensagem);

private:
    void lerDisponiveis();
    void tratarErro(QSerialPort::SerialPortError erro);
    bool linhaDesligada() const;

    QString m_nomeComponente;
    ConfiguracaoPortaSerial m_config;
    QSerialPort m_porta;
    QString m_ultimoErro;
};

} // namespace rastro
