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
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace rastro {

// An input/output failure of a printer target. The message is the platform's
// (the device path and the system's reason, or the time-out that ran out);
// the label engine translates it into the operator's text where the print
// path asks for that. `complemento`, when not empty, is a sentence for the
// operator that the operator's text carries after its own (a time-out, a
// printer name the network does not know).
class ErroEntradaSaida : public Erro {
public:
    enum class Etapa { Nome, Abertura, Escrita, Fechamento };
    ErroEntradaSaida(Etapa etapa, const QString &mensagem, const QString &complemento = {})
        : Erro(mensagem), m_etapa(etapa), m_complemento(complemento) {}
    Etapa etapa() const { return m_etapa; }
    const QString &complemento() const { return m_complemento; }

private:
    Etapa m_etapa;
    QString m_complemento;
};

// Where one print goes. Opened once, written any number of times, closed once.
// Every method throws ErroEntradaSaida on failure.
class AlvoImpressao {
public:
    virtual ~AlvoImpressao() = default;
    virtual void abrir() = 0;
    virtual void escrever(const QByteArray &dados) = 0;
    virtual void fechar() = 0;
    // True for the spooler. A label's bytes do not depend on it: they follow
    // what the label declares (BytesEtiqueta).
    virtual bool ehSpooler() const { return false; }
};

// The port settings file: maps the port names offered to the operator to
// device paths or network printers, bounds every wait of a print, and sets
// the code page of label text.
//
//   [portas]
//   LPT1=/dev/usb/lp0
//   COM1=/dev/ttyS0
//   PRN=tcp://192.168.0.50:9100
//
//   [tempos]
//   tempoConexaoMs=3000    ; finding a network printer by name and connecting
//   tempoEscritaMs=10000   ; writing one print and closing the target, for
//                          ; every target (device, file, spooler, network)
//
//   [impressao]
//   paginaCodigo=windows-1252
//
// The time-outs may also sit in a section [rede] (older files). paginaCodigo
// is the workstation's ANSI code page: the bytes of template labels that do
// not select UTF-8, of field-by-field layouts and of printer graphics files,
// on every target (windows-1252 by default; also utf-8 and the names the
// system's converter knows, such as iso-8859-1 or ibm850). A template label
// that selects UTF-8 (^CI28) is always UTF-8.
//
// Port names are matched without regard to case. The file is
// $RASTRO_PRINTER_PORTS when set, else $XDG_CONFIG_HOME/rastro/printer-ports.ini
// (~/.config/rastro/printer-ports.ini); a missing file means the defaults.
struct ConfiguracaoPortasImpressora {
    std::map<QString, QString> portas; // upper-case name -> path or tcp:// address
    int tempoConexaoMs = 3000;
    int tempoEscritaMs = 10000;
    QString paginaCodigo = QStringLiteral("windows-1252");

    static QString caminhoPadrao();
    static ConfiguracaoPortasImpressora carregar(); // from caminhoPadrao()
    static ConfiguracaoPortasImpressora carregar(const QString &arquivo);
    // The device path a reserved name (PRN, LPT1..4, COM1..4) has when the
    // settings file does not list it; empty for other names.
    static QString dispositivoPadrao(const QString &portaMaiuscula);
};

// The code page of the settings (paginaCodigo).
QString PaginaCodigoImpressora();
// The text in a code page; a character the code page lacks becomes "?"
// (windows-1252) or the converter's substitute. Raises Erro for a code page
// that is not known.
QByteArray CodificarPaginaCodigo(const QString &texto, const QString &pagina);
// The text in the Windows-1252 code page (the plants' workstations); a
// character the code page lacks becomes "?".
QByteArray CodificarWindows1252(const QString &texto);

// How a network printer's name becomes addresses: the system's resolver,
// unless a test put another in its place (an empty function restores the
// system's). It runs on a thread of its own, so a lookup that never ends
// only costs the print its connect time-out.
using ResolvedorNomesImpressora = std::function<QList<QHostAddress>(const QString &host)>;
void DefinirResolvedorNomesImpressora(ResolvedorNomesImpressora resolvedor);

// The target a port name designates. Throws ErroEntradaSaida (Etapa::Nome)
// when the name cannot designate any target (empty, control characters, a
// malformed tcp:// address).
std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta,
                                                  const ConfiguracaoPortasImpressora &cfg);
std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta);

// Individual targets, for callers that know what they want.
// Every target bounds its waits: a print's writing and closing together take
// at most tempoEscritaMs (from the opening on), finding and connecting a
// network printer at most tempoConexaoMs; a wait that runs out fails the
// step with ErroEntradaSaida (its complemento tells the operator).
std::unique_ptr<AlvoImpressao> CriarAlvoArquivo(const QString &caminho, bool somenteExistente,
                                                int tempoEscritaMs = 10000);
std::unique_ptr<AlvoImpressao> CriarAlvoRede(const QString &host, quint16 porta, int tempoConexaoMs,
                                             int tempoEscritaMs);
std::unique_ptr<AlvoImpressao> CriarAlvoSpooler(int tempoConexaoMs = 3000, int tempoEscritaMs = 10000);

// True when this build can print through the spooler.
bool spoolerDisponivel();

using FabricaAlvoImpressao = std::function<std::unique_ptr<AlvoImpressao>(const QString &porta)>;

// Sends one label text to a port: nothing when the text is blank; otherwise
// opens the port's target, writes the text and one line end (CR LF), and
// closes it. The bytes follow what the label declares, the same on every
// target (BytesEtiqueta). The text's own line breaks travel unchanged. A
// network printer that closes the connection once it has the label is not a
// failure. Failures raise Erro with the operator's texts:
//   "Problemas ao abrir conexão com a porta <porta> da impressora !"
//   "Problemas ao abrir a porta <porta> da impressora !"
//   "Problemas ao enviar dados para a impressora !"
//   "Problemas ao fechar a conexão com a impressora !"
// followed, for a time-out or a printer name the network does not know, by a
// sentence that says so.
void EnviarImpressora(const QString &texto, const QString &porta);
void EnviarImpressora(const QString &texto, const QString &porta, const FabricaAlvoImpressao &fabrica);

// True when the label selects UTF-8: its last ^CI command (ZPL's character
// set) is ^CI28.
bool EtiquetaDeclaraUtf8(const QString &texto);
// The bytes a template label becomes, with its closing CR LF, on every
// target: UTF-8 when the label selects it (^CI28), else the code page
// (`paginaCodigo`, or the settings' PaginaCodigoImpressora). Raises Erro for
// a code page that is not known.
QByteArray BytesEtiqueta(const QString &texto);
QByteArray BytesEtiqueta(const QString &texto, const QString &paginaCodigo);

} // namespace rastro
