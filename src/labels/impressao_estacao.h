#pragma once
// The station's label print: the label of the registration just written,
// the last label of the slaughter date ("Ultima Etiqueta") and a second copy
// of a sequence of the date ("Segunda Via"). The station window forwards its
// buttons, its Enter key and the commit's print step to it.
#include "impressora.h"

#include "db/valor.h"

#include <QDate>
#include <QString>

namespace rastro {

class Conexao;
class Consulta;

// What the label print needs from the station window.
class TelaImpressaoEtiqueta {
public:
    virtual ~TelaImpressaoEtiqueta() = default;
    virtual QDate dataAbate() const = 0;              // edtDataAbate
    virtual double sequenciaSegundaVia() const = 0;   // value of edtSequenciaAbate (0 when empty)
    virtual void limparSequenciaSegundaVia() = 0;     // clear edtSequenciaAbate
    virtual void exibirPainelSequencia(bool visivel) = 0; // PanelSequenciaAbate
    virtual void prepararSequenciaSegundaVia() = 0;   // blue font in edtSequenciaAbate, focus it
    // The warning dialog TF_Aviso.
    virtual void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro) = 0;
    // A plain information box.
    virtual void mostrarInformacao(const QString &texto) = 0;
};

// The station's parameters and the registration in progress, as they stand
// when the print runs (Parametros and RegistroAbate).
struct DadosEtiquetaEstacao {
    Valor metodoIdentificaAnimalAbate;
    Valor idLayoutEtqIdentificaAbate;
    Valor layout_etiqueta_ativo;
    Valor novo_layout;
    Valor defaultCompany;
    QString portaImpressora;
    Valor idRegistroAbate; // RegistroAbate.idRegistroAbate
    Valor numeroCracha;    // RegistroAbate.numeroCracha
};

// The label print of one station window. It works on the window's own
// one-shot requests (`segundaVia`: the next print is the second copy of the
// sequence in edtSequenciaAbate; `ultimaEtiqueta`: the next print is the
// last label of the slaughter date), so the window's methods are one-line
// forwards.
class ImpressaoEtiquetaEstacao {
public:
    ImpressaoEtiquetaEstacao(Conexao &conexao, TelaImpressaoEtiqueta &tela, bool &segundaVia, bool &ultimaEtiqueta);

    // Prints according to the requests (neither: the current registration).
    // Raises the engine's errors, or a silent abort after a warning about
    // the station's layout configuration. A second copy that does not exist
    // and a layout query without rows are normal returns. However it ends,
    // the second-copy field is cleared and its panel hidden (when a second
    // copy was requested) and both requests are cleared.
    void ImprimirEtiqueta(const DadosEtiquetaEstacao &d);

    // "Ultima Etiqueta": with identification method "E", prints the last
    // label of the date; otherwise does nothing.
    void B_UltimaEtiquetaClick(const DadosEtiquetaEstacao &d);
    // "Segunda Via": with identification method "E", enters second-copy mode
    // (shows the sequence panel, blue font, focus); otherwise does nothing.
    void B_SegundaViaClick(const DadosEtiquetaEstacao &d);
    // The Enter key of the station window: prints the second copy of the
    // typed sequence when it is above zero; otherwise leaves second-copy mode.
    void TeclaEnterSegundaVia(const DadosEtiquetaEstacao &d);

    // Where labels are sent (the port's target by default); tests and the
    // preview replace it.
    void setFabricaAlvo(FabricaAlvoImpressao fabrica) { m_fabrica = std::move(fabrica); }

private:
    Conexao &m_conexao;
    TelaImpressaoEtiqueta &m_tela;
    bool &segundaVia;
    bool &ultimaEtiqueta;
    FabricaAlvoImpressao m_fabrica;
};

// The statements of the last-label and second-copy requests.
QString SqlUltimaEtiqueta();
QString SqlSegundaVia();

// Binds a layout's SQL as the station does (the parameters it contains among
// ID_REGISTRO_ABATE, CRACHA, DATA_ABATE and EMPRESA; others stay unbound).
void VincularParametrosEtiqueta(Consulta &q, const Valor &idRegistroAbate, const Valor &cracha,
                                const QDate &dataAbate, const Valor &empresa);

} // namespace rastro
