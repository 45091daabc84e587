#pragma once
// Reader-port routines: configuring and opening the two serial readers from
// the terminal's parameters, closing them (saving "PORT.INI"), the
// availability test of a device and the local configuration folder.
#include "parametrizacao_periferico.h"
#include "porta_serial.h"

#include <QString>
#include <functional>

namespace rastro {

class PacoteDadosSerial;

// Caption of the device warnings.
QString TituloAdvertencia(); // ".:: Advertência ::."
// "Porta de Comunicação parametrizada "<porta>" não existe ou está indisponível."
QString MensagemPortaIndisponivel(const QString &porta);
// The settings file of the reader ports, in PastaConfiguracaoLocal().
QString NomeArquivoConfiguracaoPorta(); // "PORT.INI"

// Shows a warning message box (warning icon) with a caption and a text.
using FuncaoAdvertencia = std::function<void(const QString &titulo, const QString &texto)>;

// Applies one reader's database parameters over the port's current
// settings: only the rates 2400, 4800, 9600, 14400, 19200 and 38400 and the
// data bits 5 to 8 replace the current value; stop bits exactly 1 or 1.5,
// two otherwise.
void AplicarParametrosPorta(ConfiguracaoPortaSerial &c, const QString &porta, qint32 bitsSegundos,
                            qint32 bitsDados, double bitsParada, TParidadePeriferico paridade,
                            TControleFluxo fluxo);

// Reader 1: closes the port, refuses a missing or held device with the
// warning, applies the parameters, binds the framer with the start and end
// strings verbatim, opens the port and empties its buffers. True when open;
// a failure to open is silent.
bool ConfigurarLeitorSerial(PortaSerial &porta, PacoteDadosSerial &pacote, const TParametrizacaoPeriferico &p,
                            const FuncaoAdvertencia &advertencia);

// Reader 2: as reader 1 without the availability test; the start and end
// strings are set only when not empty; a failure to open shows the warning.
bool ConfigurarLeitorSerial2(PortaSerial &porta, PacoteDadosSerial &pacote, const TParametrizacaoPeriferico &p,
                             const FuncaoAdvertencia &advertencia);

// An open port: saves its settings to "PORT.INI" (a failure is ignored),
// empties its buffers and closes it. A closed port: nothing.
void FecharPortaSerial(PortaSerial &porta);

// Writes the port's settings to its section of pasta + arquivo; a blank
// folder means PastaConfiguracaoLocal(). Failures are swallowed; the result
// tells whether the file was written.
bool GravarConfiguracaoPorta(const PortaSerial &porta, const QString &pasta, const QString &arquivo);

// True when the named port is an existing device that can be opened for
// reading and writing with no one else holding it (another program, or
// this one); it is closed again at once.
bool PortaSerialDisponivel(const QString &nomePorta);

// The user's temporary folder with the sub-folder "KORVEL", created when
// missing; always ends with "/".
QString PastaConfiguracaoLocal();

} // namespace rastro
