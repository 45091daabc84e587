#pragma once
// The label text a print would send, for people setting up a station: the
// layout filled for one registration, without sending it and without
// recording the layout's use.
#include <QByteArray>
#include <QList>
#include <QString>

namespace rastro {

class Conexao;

struct PreviaEtiqueta {
    bool novoLayout = false; // template layout (true) or field-by-field
    int etiquetas = 0;       // labels (template layout) or rows (field-by-field)
    QByteArray bytes;        // what the printer would receive, byte for byte: a
                             // template in UTF-8 when it selects it (^CI28),
                             // else in the code page, as the station sends it
    QString resolucao;       // the resolution code the template was taken for
};

// Fills layout `idLayout` for the registration `idRegistroAbate` as the
// station binds it (ID_REGISTRO_ABATE, CRACHA, DATA_ABATE and EMPRESA of
// that registration). `resolucao` empty means the workstation's. Raises Erro
// when the registration or the active layout does not exist, and the
// engine's errors.
PreviaEtiqueta GerarPreviaEtiqueta(Conexao &c, double idLayout, double idRegistroAbate,
                                   const QString &resolucao = QString());

// The printer graphics (~DG texts of ORBIS_PCP.ARQUIVOS_GRF) of the packages
// linked to layout `idLayout`: what "Carregar GRF" sends to the printer
// before it prints that layout's labels, in package and file order.
QList<QByteArray> GraficosDoLayout(Conexao &c, double idLayout);

} // namespace rastro
