#pragma once
// Printer targets: where a label's bytes go. One interface for the print
// spooler (CUPS, raw job to the default destination), a device or file, and a
// network label printer's raw port (tcp://host:port).
//
// A port name is resolved as follows:
//   "TSPRN"          the spooler (unless the port settings file maps it)
//   "tcp://host:port" a network label printer's raw port
//   a name listed in the port settings file  -> the path or tcp:// it maps to
//   PRN, LPT1..LPT4, COM1..COM4 (not listed) -> the default device paths
//   anything else    a file path, created or emptied
#include "db/erro.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace rastro {

// An input/output failure of a printer target. The message is the platform's
// (the device path and the system's reason); the label engine translates it
// into the operator's text where the print path asks for that.
class ErroEntradaSaida : public Erro {
public:
    enum class Etapa { Nome, Abertura, Escrita, Fechamento };
    ErroEntradaSaida(Etapa etapa, const QString &mensagem) : Erro(mensagem), m_etapa(etapa) {}
    Etapa etapa() const { return m_etapa; }

private:
    Etapa m_etapa;
};

// Where one print goes. Opened once, written any number of times, closed once.
// Every method throws ErroEntradaSaida on failure.
class AlvoImpressao {
public:
    virtual ~AlvoImpressao() = default;
    virtual void abrir() = 0;
    virtual void escrever(const QByteArray &dados) = 0;
    virtual void fechar() = 0;
    // True for the spooler: its text is encoded like the workstation's own
    // documents; device, file and network ports get UTF-8.
    virtual bool ehSpooler() const { return false; }
};

// The port settings file: maps the port names offered to the operator to
// device paths or network printers, and sets the network time-outs.
//
//   [portas]
//   LPT1=/dev/usb/lp0
//   COM1=/dev/ttyS0
//   PRN=tcp://192.168.0.50:9100
//
//   [rede]
//   tempoConexaoMs=3000
//   tempoEscritaMs=10000
//
// Port names are matched without regard to case. The file is
// $RASTRO_PRINTER_PORTS when set, else $XDG_CONFIG_HOME/rastro/printer-ports.ini
// (~/.config/rastro/printer-ports.ini); a missing file means the defaults.
struct ConfiguracaoPortasImpressora {
    std::map<QString, QString> portas; // upper-case name -> path or tcp:// address
    int tempoConexaoMs = 3000;
    int tempoEscritaMs = 10000;

    static QString caminhoPadrao();
    static ConfiguracaoPortasImpressora carregar(); // from caminhoPadrao()
    static ConfiguracaoPortasImpressora carregar(const QString &arquivo);
    // The device path a reserved name (PRN, LPT1..4, COM1..4) has when the
    // settings file does not list it; empty for other names.
    static QString dispositivoPadrao(const QString &portaMaiuscula);
};

// The target a port name designates. Throws ErroEntradaSaida (Etapa::Nome)
// when the name cannot designate any target (empty, control characters, a
// malformed tcp:// address).
std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta,
                                                  const ConfiguracaoPortasImpressora &cfg);
std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta);

// Individual targets, for callers that know what they want.
std::unique_ptr<AlvoImpressao> CriarAlvoArquivo(const QString &caminho, bool somenteExistente);
std::unique_ptr<AlvoImpressao> CriarAlvoRede(const QString &host, quint16 porta, int tempoConexaoMs,
                                             int tempoEscritaMs);
std::unique_ptr<AlvoImpressao> CriarAlvoSpooler();

// True when this build can print through the spooler.
bool spoolerDisponivel();

using FabricaAlvoImpressao = std::function<std::unique_ptr<AlvoImpressao>(const QString &porta)>;

// Sends one label text to a port: nothing when the text is blank; otherwise
// opens the port's target, writes the text and one line end, and closes it.
// On a device, file or network port the bytes are UTF-8 and the line end is
// CR LF; the text's own line breaks travel unchanged. Failures raise Erro
// with the operator's texts:
//   "Problemas ao abrir conexão com a porta <porta> da impressora !"
//   "Problemas ao abrir a porta <porta> da impressora !"
//   "Problemas ao enviar dados para a impressora !"
//   "Problemas ao fechar a conexão com a impressora !"
void EnviarImpressora(const QString &texto, const QString &porta);
void EnviarImpressora(const QString &texto, const QString &porta, const FabricaAlvoImpressao &fabrica);

// The bytes a text becomes on a target (encoding and the closing CR LF).
QByteArray BytesEtiqueta(const QString &texto, bool spooler);

} // namespace rastro
