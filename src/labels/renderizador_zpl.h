#pragma once
// The ZPL renderer: turns the label text the station sends to a Zebra label
// printer into images, as the printer would print them, for the preview
// command, the virtual printer and the station window. Plain library code
// (QImage and QPainter, no widgets); barcodes are encoded by libzint.
//
// Commands drawn: ^XA/^XZ, ^LH, ^LL, ^PW, ^PO, ^LR, ^FO, ^FT, ^FW, ^A/^A@,
// ^CF, ^FD/^FV, ^FS, ^FB, ^FR, ^FH, ^CI, ^GB, ^GF (ASCII hex), ^BY, ^BC,
// ^B3, ^BE, ^B2, ^BQ, ^XG/^IM with ~DG graphics kept in the printer memory,
// and ^CC/~CC/^CT/~CT. Printer settings that do not change the image (^PQ,
// ^PR, ^MD, ~SD, ^MM, ^MN, ...) are accepted silently; any other command is
// listed in a warning and skipped. Sizes are bounded (LimitesRenderizacaoZpl),
// so hostile input costs bounded time and memory.
//
// Text needs a QGuiApplication (fonts); without one, fields of text are
// skipped with a warning and everything else is drawn.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace rastro {

// Dots per inch of a printer resolution code of the workstation ("1" = 203,
// "2" = 300, "3" = 600); 0 for any other code.
int DpiDaResolucao(const QString &codigoResolucao);

// Field data bytes as text under a ^CI value: 28 UTF-8, 29/30 UTF-16 (big /
// little endian), 27 code page 1252, anything else the 8-bit default (ASCII
// with code page 850 above 0x7F).
QString DecodificarTextoZpl(const QByteArray &bytes, int ci);

// Limits that keep hostile input bounded.
struct LimitesRenderizacaoZpl {
    qsizetype bytesEntrada = 32 * 1024 * 1024;      // input beyond this is ignored
    int ladoMaximo = 8000;                           // dots, each side of a label image
    qint64 areaMaxima = 24'000'000;                  // dots of one label image
    int etiquetasMaximas = 200;                      // labels drawn from one input
    int camposMaximos = 20000;                       // fields drawn on one label
    int bytesCampoMaximos = 16384;                   // field data kept per field
    int alturaFonteMaxima = 4000;                    // dots
    qint64 bytesGraficosMaximos = 64 * 1024 * 1024;  // printer memory for ~DG graphics
    qint64 pontosPintadosMaximos = 240'000'000;      // dots painted on one label, all its fields
    int linhasBlocoMaximas = 10000;                  // lines one ^FB text is broken into
};

// What an input cost, counted as it is drawn (the limits above act on
// these; the tests bound the work with them, never with a clock).
struct TrabalhoRenderizacaoZpl {
    qint64 caracteresMedidos = 0; // character widths added up to place and break texts
    qint64 pontosPintados = 0;    // dots covered by the fields painted (each field's box on its label)
};

// One label drawn: one pixel a dot, black on white (no grey: the printer
// prints dots or nothing).
struct EtiquetaRenderizada {
    QImage imagem;
    int dpi = 203;
};

struct ResultadoRenderizacaoZpl {
    std::vector<EtiquetaRenderizada> etiquetas; // one per ^XA ... ^XZ, in order
    QStringList avisos;                         // unknown commands, data refused, limits reached
    TrabalhoRenderizacaoZpl trabalho;
};

class ExecucaoZpl;

// A printer: its resolution and its memory of graphics (~DG), which
// outlives one label as it does on the printer (the "Carregar GRF" sender
// loads the graphics once; labels recall them with ^XG).
class RenderizadorZpl {
public:
    explicit RenderizadorZpl(int dpi = 203, LimitesRenderizacaoZpl limites = {});

    int dpi() const { return m_dpi; }

    // Runs the text as the printer would: ~DG stores graphics, each format
    // (^XA ... ^XZ) becomes one image.
    ResultadoRenderizacaoZpl Renderizar(const QByteArray &zpl);

    // Names of the graphics in memory ("E:RASTRO.GRF", ...), sorted.
    QStringList Graficos() const;
    // A stored graphic as an image (null when absent); `nome` as ^XG takes
    // it ("E:RASTRO.GRF", "RASTRO", ...).
    QImage Grafico(const QString &nome) const;
    void LimparGraficos();

private:
    struct GraficoMemoria {
        int bytesPorLinha = 0;
        int linhas = 0;
        QByteArray bits; // rows of whole bytes, most significant bit first, 1 = a dot
    };
    const GraficoMemoria *buscarGrafico(const QString &nome) const;

    int m_dpi;
    LimitesRenderizacaoZpl m_limites;
    std::map<QString, GraficoMemoria> m_graficos;
    qint64 m_bytesGraficos = 0;
    int m_codificacao = 0; // ^CI holds from one format to the next
    friend class ExecucaoZpl;
};

// One-shot rendering, without printer memory kept afterwards.
ResultadoRenderizacaoZpl RenderizarEtiquetaZpl(const QByteArray &zpl, int dpi = 203);

// The first label of `zpl` scaled to fit `largura` x `altura` (proportions
// kept, smoothed for a screen), or a null image when the text holds no
// label. Warnings go to `avisos` when given.
QImage MiniaturaEtiquetaZpl(const QByteArray &zpl, int largura, int altura, int dpi = 203,
                            QStringList *avisos = nullptr);

} // namespace rastro
