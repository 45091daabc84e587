// The ZPL renderer, one command at a time: boxes and their corners, field
// origins and label home, reverse fields, stored graphics and their
// compression, field blocks (wrapping, lines, justification), character
// sets and hex escapes, barcodes that read back and whose bars are zint's,
// warnings for unknown commands and bounds for hostile input.
#include "renderizador_zpl.h"
#include "impressora_virtual.h"

#include "apoio_imagem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iconv.h>
#include <zint.h>

#include <algorithm>

using namespace rastro;
using teste::ponto;

namespace {

QImage renderizar(const QByteArray &zpl, QStringList *avisos = nullptr, int dpi = 203)
{
    const ResultadoRenderizacaoZpl r = RenderizarEtiquetaZpl(zpl, dpi);
    if (avisos)
        *avisos = r.avisos;
    return r.etiquetas.empty() ? QImage() : r.etiquetas.front().imagem;
}

// ---------------------------------------------------------------- dots of boxes and graphics

struct Ponto {
    int x, y;
    bool tinta;
};

struct CasoPontos {
    const char *nome;
    const char *zpl;
    std::vector<Ponto> pontos;
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoPontos &c, std::ostream *os) { *os << c.nome; }

class RenderizadorPontos : public ::testing::TestWithParam<CasoPontos> {};

TEST_P(RenderizadorPontos, DesenhaOsPontosEsperados)
{
    QStringList avisos;
    const QImage img = renderizar(GetParam().zpl, &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    for (const Ponto &p : GetParam().pontos)
        EXPECT_EQ(ponto(img, p.x, p.y), p.tinta) << "(" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorPontos,
    ::testing::Values(
        // A 100 x 50 box, 3 dots thick, at 20,30: corners inside, outside, the hollow.
        CasoPontos{"caixa_cantos", "^XA^PW200^LL200^FO20,30^GB100,50,3^FS^XZ",
                   {{20, 30, true}, {119, 30, true}, {20, 79, true}, {119, 79, true}, {19, 30, false}, {20, 29, false},
                    {120, 79, false}, {119, 80, false}, {22, 32, true}, {23, 33, false}, {70, 55, false}, {117, 55, true}}},
        // Thickness of half the height or more fills the box.
        CasoPontos{"caixa_cheia", "^XA^PW200^LL200^FO10,10^GB60,40,20^FS^XZ",
                   {{10, 10, true}, {40, 30, true}, {69, 49, true}, {70, 30, false}, {40, 50, false}}},
        // A line: width 150, height 0 becomes the thickness.
        CasoPontos{"linha", "^XA^PW200^LL100^FO0,50^GB150,0,4^FS^XZ",
                   {{0, 50, true}, {149, 53, true}, {150, 50, false}, {75, 54, false}, {75, 49, false}}},
        // ^LH moves every field origin.
        CasoPontos{"casa_da_etiqueta", "^XA^PW200^LL200^LH30,40^FO10,10^GB20,20,20^FS^XZ",
                   {{40, 50, true}, {59, 69, true}, {39, 50, false}, {10, 10, false}}},
        // ^FT puts a box's bottom-left corner on the origin.
        CasoPontos{"caixa_tipografica", "^XA^PW200^LL200^FT10,60^GB20,20,20^FS^XZ",
                   {{10, 40, true}, {29, 59, true}, {10, 39, false}, {10, 60, false}}},
        // A reverse box flips what lies below it.
        CasoPontos{"campo_reverso", "^XA^PW300^LL300^FO0,0^GB100,100,100^FS^FO50,50^FR^GB100,100,100^FS^XZ",
                   {{25, 25, true}, {75, 75, false}, {125, 125, true}, {75, 25, true}, {160, 160, false}}},
        // A white box erases.
        CasoPontos{"caixa_branca", "^XA^PW200^LL200^FO0,0^GB100,100,100^FS^FO25,25^GB50,50,50,W^FS^XZ",
                   {{10, 10, true}, {50, 50, false}, {80, 80, true}}},
        // ^POI turns the label upside down.
        CasoPontos{"etiqueta_invertida", "^XA^POI^PW200^LL100^FO0,0^GB10,10,10^FS^XZ",
                   {{0, 0, false}, {199, 99, true}, {190, 90, true}, {189, 89, false}}},
        // A graphic in printer memory, recalled twice as large: 80 C0 FF 01.
        CasoPontos{"grafico_ampliado", "~DGR:TESTE.GRF,4,1,80C0FF01^XA^PW100^LL100^FO10,10^XGR:TESTE.GRF,2,2^FS^XZ",
                   {{10, 10, true}, {11, 11, true}, {12, 10, false}, {12, 12, true}, {14, 12, false}, {10, 14, true},
                    {25, 15, true}, {22, 16, false}, {24, 16, true}, {25, 17, true}, {26, 17, false}, {10, 18, false}}},
        // Compressed graphic data: "HF," = FF then zeros; "!" = a row of ones; ":" repeats it.
        CasoPontos{"grafico_comprimido", "~DGR:COMP.GRF,6,2,HF,!:^XA^PW100^LL100^FO0,0^XGCOMP.GRF,1,1^FS^XZ",
                   {{0, 0, true}, {7, 0, true}, {8, 0, false}, {15, 0, false}, {15, 1, true}, {15, 2, true}, {0, 3, false}}},
        // ^GF draws its data in place.
        CasoPontos{"campo_grafico", "^XA^PW100^LL100^FO5,5^GFA,2,2,1,F00F^FS^XZ",
                   {{5, 5, true}, {8, 5, true}, {9, 5, false}, {5, 6, false}, {12, 6, true}}}),
    [](const ::testing::TestParamInfo<CasoPontos> &i) { return std::string(i.param.nome); });

TEST(LabelsRenderizador, TamanhoDaEtiquetaSegundoPwLlEResolucao)
{
    EXPECT_EQ(renderizar("^XA^PW812^LL406^XZ").size(), QSize(812, 406));
    // Without ^PW the printhead's width at the resolution; without ^LL as long as the fields reach.
    const QImage semPw = renderizar("^XA^FO0,0^GB10,300,10^FS^XZ", nullptr, 300);
    EXPECT_EQ(semPw.width(), 1230);
    EXPECT_GE(semPw.height(), 300);
    EXPECT_LE(semPw.height(), 320);
    EXPECT_EQ(DpiDaResolucao(QStringLiteral("1")), 203);
    EXPECT_EQ(DpiDaResolucao(QStringLiteral("2")), 300);
    EXPECT_EQ(DpiDaResolucao(QStringLiteral("3")), 600);
    EXPECT_EQ(DpiDaResolucao(QStringLiteral("4")), 0);
}

TEST(LabelsRenderizador, GraficoFicaNaMemoriaEntreEtiquetas)
{
    RenderizadorZpl impressora(203);
    EXPECT_TRUE(impressora.Renderizar("~DGE:LOGO.GRF,2,1,FFFF").etiquetas.empty());
    EXPECT_EQ(impressora.Graficos(), QStringList{QStringLiteral("E:LOGO.GRF")});
    const ResultadoRenderizacaoZpl r = impressora.Renderizar("^XA^PW50^LL50^FO0,0^XGE:LOGO.GRF,1,1^FS^XZ");
    ASSERT_EQ(r.etiquetas.size(), 1u);
    EXPECT_TRUE(r.avisos.isEmpty());
    EXPECT_TRUE(ponto(r.etiquetas[0].imagem, 7, 1));
    // A graphic the printer does not hold is a warning, not a crash.
    QStringList avisos;
    const QImage img = renderizar("^XA^PW50^LL50^FO0,0^XGE:LOGO.GRF,1,1^FS^XZ", &avisos);
    EXPECT_FALSE(ponto(img, 0, 0));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("E:LOGO.GRF"))) << avisos[0].toStdString();
}

// ---------------------------------------------------------------- field blocks

struct CasoBloco {
    const char *nome;
    const char *zpl;
    int linhas;     // bands of text
    int xMinimo;    // ink from here
    int xMaximo;    // ink up to here (exclusive)
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoBloco &c, std::ostream *os) { *os << c.nome; }

class RenderizadorBloco : public ::testing::TestWithParam<CasoBloco> {};

TEST_P(RenderizadorBloco, QuebraEAlinhaDentroDoBloco)
{
    const QImage img = renderizar(GetParam().zpl);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(teste::faixasComTinta(img), GetParam().linhas);
    const QRect tinta = teste::limitesTinta(img);
    EXPECT_GE(tinta.left(), GetParam().xMinimo);
    EXPECT_LT(tinta.right(), GetParam().xMaximo);
}

#define TEXTO_LONGO "RASTREABILIDADE BOVINA LOTE SEQUENCIA BRINCO"

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorBloco,
    ::testing::Values(
        // Without a block the text runs on one line past 250 dots.
        CasoBloco{"sem_bloco", "^XA^PW1000^LL300^CF0,30^FO10,10^FD" TEXTO_LONGO "^FS^XZ", 1, 10, 1000},
        // Wrapped at 250 dots into at most 4 lines, all inside the block.
        CasoBloco{"quebra_em_linhas", "^XA^PW1000^LL300^CF0,30^FO10,10^FB250,4,0,L^FD" TEXTO_LONGO "^FS^XZ", 3, 10, 260},
        // One line only: the rest overprints the same line.
        CasoBloco{"uma_linha_sobrepoe", "^XA^PW1000^LL300^CF0,30^FO10,10^FB250,1,0,L^FD" TEXTO_LONGO "^FS^XZ", 1, 10, 260},
        // \& breaks the line.
        CasoBloco{"quebra_forcada", "^XA^PW1000^LL300^CF0,30^FO10,10^FB900,3^FDUM\\&DOIS^FS^XZ", 2, 10, 910},
        // Right-justified: the ink ends at the block's right edge.
        CasoBloco{"justificado_direita", "^XA^PW1000^LL300^CF0,30^FO10,10^FB500,1,0,R^FDSEQ 17^FS^XZ", 1, 300, 511},
        // Centred: a short text in the middle of the block.
        CasoBloco{"centralizado", "^XA^PW1000^LL300^CF0,30^FO0,10^FB600,1,0,C^FDSEQ 17^FS^XZ", 1, 200, 400}),
    [](const ::testing::TestParamInfo<CasoBloco> &i) { return std::string(i.param.nome); });

TEST(LabelsRenderizador, BlocoCentralizadoTemMargensIguais)
{
    const QRect t = teste::limitesTinta(renderizar("^XA^PW1000^LL300^CF0,40^FO100,10^FB600,1,0,C^FDLOTE 100001^FS^XZ"));
    const int esquerda = t.left() - 100;
    const int direita = 700 - (t.right() + 1);
    EXPECT_NEAR(esquerda, direita, 6);
}

TEST(LabelsRenderizador, FonteDoCampoTemAAlturaPedida)
{
    for (int altura : {20, 60, 120}) {
        // Capital letters fill most of the cell; nothing above the origin or below the cell.
        const QRect t = teste::limitesTinta(
            renderizar(QStringLiteral("^XA^PW1000^LL400^FO10,100^A0N,%1,%1^FDEH^FS^XZ").arg(altura).toLatin1()));
        EXPECT_GE(t.top(), 100) << altura;
        EXPECT_LE(t.bottom(), 100 + altura) << altura;
        EXPECT_GE(t.height(), altura * 3 / 4 - 1) << altura;
        EXPECT_LE(t.height(), altura * 4 / 5 + 1) << altura;
    }
    // ^FT sets the baseline: capitals sit on it.
    const QRect t = teste::limitesTinta(renderizar("^XA^PW1000^LL400^FT10,200^A0N,60,60^FDEH^FS^XZ"));
    EXPECT_NEAR(t.bottom(), 199, 2);
    // A wider width parameter gives wider text.
    const QRect estreito = teste::limitesTinta(renderizar("^XA^PW1000^LL400^FO10,10^A0N,50,30^FDLOTE^FS^XZ"));
    const QRect largo = teste::limitesTinta(renderizar("^XA^PW1000^LL400^FO10,10^A0N,50,90^FDLOTE^FS^XZ"));
    EXPECT_GT(largo.width(), estreito.width() * 2);
    EXPECT_NEAR(largo.height(), estreito.height(), 2);
}

TEST(LabelsRenderizador, CampoGiradoCorreNaVertical)
{
    const QRect normal = teste::limitesTinta(renderizar("^XA^PW600^LL600^FO100,100^A0N,40,40^FDBRINCO^FS^XZ"));
    const QRect girado = teste::limitesTinta(renderizar("^XA^PW600^LL600^FO100,100^A0R,40,40^FDBRINCO^FS^XZ"));
    EXPECT_GT(normal.width(), normal.height());
    EXPECT_GT(girado.height(), girado.width());
    EXPECT_NEAR(girado.height(), normal.width(), 6);
    EXPECT_GE(girado.left(), 100);
    EXPECT_GE(girado.top(), 100);
}

// ---------------------------------------------------------------- character sets and ^FH

TEST(LabelsRenderizador, PaginasDeCodigoConferemComIconv)
{
    // The 8-bit default is code page 850; ^CI27 is code page 1252.
    for (const auto &[ci, nome] : {std::pair{0, "CP850"}, std::pair{27, "CP1252"}}) {
        iconv_t cd = iconv_open("UTF-8", nome);
        ASSERT_NE(cd, iconv_t(-1)) << nome;
        for (int b = 0x20; b <= 0xFF; ++b) {
            char entrada = char(b);
            char saida[8] = {};
            char *pe = &entrada, *ps = saida;
            size_t ne = 1, ns = sizeof saida;
            if (iconv(cd, &pe, &ne, &ps, &ns) == size_t(-1)) {
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                continue; // a byte the code page leaves undefined
            }
            const QString esperado = QString::fromUtf8(saida, int(sizeof saida - ns));
            EXPECT_EQ(DecodificarTextoZpl(QByteArray(1, char(b)), ci), esperado) << nome << " byte " << b;
        }
        iconv_close(cd);
    }
    EXPECT_EQ(DecodificarTextoZpl(QByteArray("Frigor\xc3\xad" "fico"), 28), QStringLiteral("Frigorífico"));
    EXPECT_EQ(DecodificarTextoZpl(QByteArray("\x00\xe9", 2), 29), QStringLiteral("é"));
    EXPECT_EQ(DecodificarTextoZpl(QByteArray("\xe9\x00", 2), 30), QStringLiteral("é"));
}

TEST(LabelsRenderizador, TextoIgualPorUtf8Cp850EEscapeHexadecimal)
{
    const QImage utf8 = renderizar("^XA^CI28^PW400^LL100^FO10,10^A0N,40,40^FDAÇÃO é^FS^XZ");
    const QImage cp850 = renderizar("^XA^CI0^PW400^LL100^FO10,10^A0N,40,40^FDA\x80\xC7O \x82^FS^XZ");
    const QImage hex = renderizar("^XA^CI28^PW400^LL100^FO10,10^A0N,40,40^FH^FDA_C3_87_C3_83O _C3_A9^FS^XZ");
    const QImage outroIndicador = renderizar("^XA^CI28^PW400^LL100^FO10,10^A0N,40,40^FH#^FDA#C3#87#C3#83O #C3#A9^FS^XZ");
    const QImage semAcento = renderizar("^XA^CI28^PW400^LL100^FO10,10^A0N,40,40^FDACAO e^FS^XZ");
    EXPECT_EQ(teste::fracaoDiferente(utf8, cp850), 0.0);
    EXPECT_EQ(teste::fracaoDiferente(utf8, hex), 0.0);
    EXPECT_EQ(teste::fracaoDiferente(utf8, outroIndicador), 0.0);
    EXPECT_GT(teste::fracaoDiferente(utf8, semAcento), 0.0);
}

// ---------------------------------------------------------------- barcodes

struct CasoCodigo {
    const char *nome;
    const char *campo; // ^BY, the barcode command and its ^FD
    const char *lido;  // what zbarimg reads
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoCodigo &c, std::ostream *os) { *os << c.nome; }

class RenderizadorCodigo : public ::testing::TestWithParam<CasoCodigo> {};

TEST_P(RenderizadorCodigo, LeituraDevolveOsDados)
{
    QStringList avisos;
    const QImage img = renderizar(QByteArray("^XA^PW900^LL700^FO40,40") + GetParam().campo + "^FS^XZ", &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    QString erro;
    const QStringList lidos = teste::lerCodigos(img, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(lidos.contains(QString::fromUtf8(GetParam().lido))) << lidos.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorCodigo,
    ::testing::Values(
        CasoCodigo{"code128", "^BY2^BCN,80,Y,N,N^FD0037-ABC", "CODE-128:0037-ABC"},
        CasoCodigo{"code128_cracha", "^BY3^BCN,70,Y,N,N^FD0001", "CODE-128:0001"},
        CasoCodigo{"code128_subconjunto_c", "^BY2^BCN,80,N,N,N^FD>;123456", "CODE-128:123456"},
        CasoCodigo{"code128_escape_hex", "^BY2^BCN,80,Y,N,N^FH^FDA_5FB", "CODE-128:A_B"},
        CasoCodigo{"code128_girado", "^BY2^BCR,80,Y,N,N^FDLOTE17", "CODE-128:LOTE17"},
        CasoCodigo{"code39", "^BY2,3^B3N,N,80,Y,N^FDRASTRO-17", "CODE-39:RASTRO-17"},
        CasoCodigo{"code39_razao_2", "^BY3,2.0^B3N,N,80,Y,N^FD105", "CODE-39:105"},
        CasoCodigo{"ean13", "^BY3^BEN,80,Y,N^FD789123456789", "EAN-13:7891234567895"},
        CasoCodigo{"interleaved_2_de_5", "^BY3^B2N,80,Y,N,N^FD12345670", "I2/5:12345670"},
        CasoCodigo{"qr", "^BQN,2,5^FDQA,LOTE 100001 SEQ 17", "QR-Code:LOTE 100001 SEQ 17"},
        CasoCodigo{"qr_manual", "^BQN,2,5^FDHM,N0123456789", "QR-Code:0123456789"}),
    [](const ::testing::TestParamInfo<CasoCodigo> &i) { return std::string(i.param.nome); });

// Without a start code the printer encodes Code 128 in subset B, as zint's
// subset B encoder does: each module becomes ^BY's width in dots.
TEST(LabelsRenderizador, BarrasSaoOsModulosDoZint)
{
    for (int largura : {1, 2, 3}) {
        const QByteArray zpl = QStringLiteral("^XA^PW1200^LL200^FO0,0^BY%1^BCN,50,N,N,N^FDRASTRO 0037^FS^XZ").arg(largura).toLatin1();
        const QImage img = renderizar(zpl);
        zint_symbol *s = ZBarcode_Create();
        s->symbology = BARCODE_CODE128B;
        ASSERT_LT(ZBarcode_Encode(s, reinterpret_cast<const unsigned char *>("RASTRO 0037"), 11), ZINT_ERROR);
        std::vector<std::pair<bool, int>> esperado;
        for (int c = 0; c < s->width; ++c) {
            const bool m = (s->encoded_data[0][c >> 3] >> (c & 7)) & 1;
            if (!esperado.empty() && esperado.back().first == m)
                esperado.back().second += largura;
            else
                esperado.emplace_back(m, largura);
        }
        const int total = s->width * largura;
        ZBarcode_Delete(s);
        EXPECT_EQ(teste::corridas(img, 25, 0, total), esperado) << "largura " << largura;
        EXPECT_FALSE(ponto(img, total + 1, 25));
        // The bars are as tall as asked.
        EXPECT_TRUE(ponto(img, 0, 49));
        EXPECT_FALSE(ponto(img, 0, 50));
    }
}

// Code 128 as the printer encodes it: subset B unless a start code says
// otherwise, invocations in the data, the ^BC mode. Widths in dots from the
// first bar to the end of the stop (modules x ^BY), and what a scanner reads.
struct CasoCode128 {
    const char *nome;
    const char *campo; // ^BY, ^BC and ^FD
    int largura;       // dots
    const char *lido;  // what zbarimg reads
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoCode128 &c, std::ostream *os) { *os << c.nome; }

class RenderizadorCode128 : public ::testing::TestWithParam<CasoCode128> {};

TEST_P(RenderizadorCode128, LarguraEmPontosELeitura)
{
    QStringList avisos;
    const QImage img = renderizar(QByteArray("^XA^PW1200^LL300^FO40,40") + GetParam().campo + "^FS^XZ", &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    int primeiro = -1, ultimo = -1;
    for (int x = 0; x < img.width(); ++x)
        if (ponto(img, x, 60)) {
            if (primeiro < 0)
                primeiro = x;
            ultimo = x;
        }
    EXPECT_EQ(primeiro, 40);
    EXPECT_EQ(ultimo - primeiro + 1, GetParam().largura);
    QString erro;
    const QStringList lidos = teste::lerCodigos(img, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(lidos.contains(QString::fromUtf8(GetParam().lido))) << lidos.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorCode128,
    ::testing::Values(
        // The demo's badge: start B, four characters, check, stop = 79 modules.
        CasoCode128{"cracha_subconjunto_b", "^BY2^BCN,80,Y,N,N^FD0001", 158, "CODE-128:0001"},
        CasoCode128{"cracha_by3", "^BY3^BCN,80,Y,N,N^FD0001", 237, "CODE-128:0001"},
        CasoCode128{"texto_e_digitos", "^BY2^BCN,80,Y,N,N^FDRASTRO 0037", 312, "CODE-128:RASTRO 0037"},
        // Automatic mode: the printer picks subset C for the digits (57 modules).
        CasoCode128{"modo_automatico", "^BY2^BCN,80,Y,N,N,A^FD0001", 114, "CODE-128:0001"},
        CasoCode128{"modo_automatico_misto", "^BY2^BCN,80,Y,N,N,A^FDLOTE123456", 246, "CODE-128:LOTE123456"},
        // Start codes and subset changes in the data.
        CasoCode128{"inicio_c", "^BY2^BCN,80,N,N,N^FD>;123456", 136, "CODE-128:123456"},
        CasoCode128{"inicio_a", "^BY2^BCN,80,N,N,N^FD>9ABC", 136, "CODE-128:ABC"},
        CasoCode128{"troca_para_c", "^BY2^BCN,80,N,N,N^FDAB>5123456", 202, "CODE-128:AB123456"},
        CasoCode128{"c_volta_para_b", "^BY2^BCN,80,N,N,N^FD>;1234>6AB", 180, "CODE-128:1234AB"},
        // >0 is '>' and >< is '^' (the prefix characters cannot be data).
        CasoCode128{"invocacoes_de_caracteres", "^BY2^BCN,80,N,N,N^FDA>0B><C", 180, "CODE-128:A>B^C"},
        CasoCode128{"escape_hexadecimal", "^BY2^BCN,80,Y,N,N^FH^FDA_5FB", 136, "CODE-128:A_B"}),
    [](const ::testing::TestParamInfo<CasoCode128> &i) { return std::string(i.param.nome); });

// The UCC/EAN modes start with FNC1 in subset C: GS1-128.
TEST(LabelsRenderizador, Code128ModosUccComecamComFnc1)
{
    for (const auto &[campo, modulos] : {std::pair{"^BCN,80,N,N,N,D^FD(01)12345678901231", 134},
                                         std::pair{"^BCN,80,N,N,N,U^FD1234", 156}}) {
        const QImage img = renderizar(QByteArray("^XA^PW1200^LL300^FO40,40^BY2") + campo + "^FS^XZ");
        const auto runs = teste::corridas(img, 60, 40, 40 + 2 * modulos + 10);
        // Start C (211232) then FNC1 (411131), at 2 dots a module.
        const std::vector<std::pair<bool, int>> inicio{{true, 4}, {false, 2}, {true, 2}, {false, 4}, {true, 6}, {false, 4},
                                                       {true, 8}, {false, 2}, {true, 2}, {false, 2}, {true, 6}, {false, 2}};
        ASSERT_GE(runs.size(), inicio.size()) << campo;
        EXPECT_EQ(std::vector(runs.begin(), runs.begin() + long(inicio.size())), inicio) << campo;
        // The stop's last bar ends at 2 dots a module: then white.
        EXPECT_EQ(runs.back(), (std::pair{false, 10})) << campo;
    }
}

TEST(LabelsRenderizador, RazaoDoByDefineAsBarrasLargas)
{
    // Code 39 with ^BY2,3: narrow 2 dots, wide 6.
    const QImage img = renderizar("^XA^PW1200^LL200^FO0,0^BY2,3^B3N,N,50,N,N^FD1^FS^XZ");
    std::vector<int> larguras;
    for (const auto &[escuro, n] : teste::corridas(img, 25, 0, img.width()))
        larguras.push_back(n);
    larguras.pop_back(); // the white after the code
    for (int n : larguras)
        EXPECT_TRUE(n == 2 || n == 6) << n;
    EXPECT_NE(std::find(larguras.begin(), larguras.end(), 6), larguras.end());
}

TEST(LabelsRenderizador, CodigoComDadosInvalidosAvisa)
{
    QStringList avisos;
    const QImage img = renderizar("^XA^PW400^LL200^FO0,0^B2N,50,Y,N,N^FDABC^FS^FO0,100^GB10,10,10^FS^XZ", &avisos);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("^B2"))) << avisos[0].toStdString();
    EXPECT_TRUE(ponto(img, 5, 105)); // the rest of the label is drawn
}

// ---------------------------------------------------------------- Data Matrix, circles, base 64 graphics

struct CasoDataMatrix {
    const char *nome;
    const char *campo; // ^BX and ^FD
    QSize tamanho;     // the symbol in dots
    const char *lido;  // what dmtxread reads
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoDataMatrix &c, std::ostream *os) { *os << c.nome; }

class RenderizadorDataMatrix : public ::testing::TestWithParam<CasoDataMatrix> {};

TEST_P(RenderizadorDataMatrix, SimboloLidoDeVolta)
{
    QStringList avisos;
    const QImage img = renderizar(QByteArray("^XA^PW800^LL800^FO30,40") + GetParam().campo + "^FS^XZ", &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The finder pattern: the left column and the bottom row are solid.
    const QRect tinta = teste::limitesTinta(img);
    EXPECT_EQ(tinta, QRect(QPoint(30, 40), GetParam().tamanho));
    QString erro;
    const QStringList lidos = teste::lerDataMatrix(img, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(lidos, QStringList{QString::fromUtf8(GetParam().lido)});
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorDataMatrix,
    ::testing::Values(
        // 18 characters: the smallest square that holds them is 18 x 18 modules.
        CasoDataMatrix{"quadrado_automatico", "^BXN,6,200^FDLOTE 100001 SEQ 17", QSize(108, 108), "LOTE 100001 SEQ 17"},
        // Columns and rows asked for: 24 x 24 modules of 4 dots.
        CasoDataMatrix{"tamanho_pedido", "^BXN,4,200,24,24^FD0001", QSize(96, 96), "0001"},
        // Rectangular (aspect 2): 32 columns x 8 rows.
        CasoDataMatrix{"retangular", "^BXN,5,200,32,8,,,2^FDBRINCO 17", QSize(160, 40), "BRINCO 17"},
        // The escape character: _d066 is "B", __ is "_".
        CasoDataMatrix{"escape", "^BXN,6,200,,,,_^FDA_d066C__D", QSize(72, 72), "ABC_D"},
        // Without h, the ^BY height spread over the rows: 60 / 12 = 5 dots.
        CasoDataMatrix{"altura_do_by", "^BY2,3,60^BXN,,200^FDSEQ 17", QSize(60, 60), "SEQ 17"}),
    [](const ::testing::TestParamInfo<CasoDataMatrix> &i) { return std::string(i.param.nome); });

TEST(LabelsRenderizador, DataMatrixGiradoEAvisos)
{
    // Rotated a quarter turn: same symbol, same reading.
    QStringList avisos;
    const QImage img = renderizar("^XA^PW400^LL400^FO50,50^BXR,6,200^FDSEQ 17^FS^XZ", &avisos);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(teste::limitesTinta(img), QRect(50, 50, 72, 72));
    QString erro;
    EXPECT_EQ(teste::lerDataMatrix(img, &erro), QStringList{QStringLiteral("SEQ 17")}) << erro.toStdString();
    // An old quality level is drawn in ECC 200, with a warning.
    renderizar("^XA^PW400^LL400^FO50,50^BXN,6,140^FDSEQ 17^FS^XZ", &avisos);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("ECC 200"))) << avisos[0].toStdString();
    // A size too small for the data: the data's size, with a warning.
    const QImage grande = renderizar("^XA^PW400^LL400^FO0,0^BXN,2,200,10,10^FD" + QByteArray(40, '7') + "^FS^XZ", &avisos);
    EXPECT_GT(teste::limitesTinta(grande).width(), 20);
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("não cabem"))) << avisos[0].toStdString();
}

struct CasoForma {
    const char *nome;
    const char *zpl;
    std::vector<Ponto> pontos;
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoForma &c, std::ostream *os) { *os << c.nome; }

class RenderizadorForma : public ::testing::TestWithParam<CasoForma> {};

TEST_P(RenderizadorForma, DesenhaOsPontosEsperados)
{
    QStringList avisos;
    const QImage img = renderizar(GetParam().zpl, &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    for (const Ponto &p : GetParam().pontos)
        EXPECT_EQ(ponto(img, p.x, p.y), p.tinta) << "(" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorForma,
    ::testing::Values(
        // A circle 100 across, 10 thick, at 50,50: the ring, the hollow, the corners outside.
        CasoForma{"circulo", "^XA^PW300^LL300^FO50,50^GC100,10^FS^XZ",
                  {{100, 51, true}, {100, 58, true}, {100, 62, false}, {100, 100, false}, {51, 100, true}, {148, 100, true},
                   {100, 148, true}, {52, 52, false}, {147, 147, false}, {100, 49, false}, {150, 100, false}}},
        // A line as thick as the radius fills it.
        CasoForma{"circulo_cheio", "^XA^PW300^LL300^FO50,50^GC100,50^FS^XZ",
                  {{100, 100, true}, {75, 75, true}, {100, 51, true}, {52, 52, false}}},
        // White erases what is below.
        CasoForma{"circulo_branco", "^XA^PW300^LL300^FO0,0^GB300,300,300^FS^FO50,50^GC100,50,W^FS^XZ",
                  {{100, 100, false}, {10, 10, true}, {52, 52, true}}},
        // An ellipse 200 x 80, 6 thick.
        CasoForma{"elipse", "^XA^PW300^LL300^FO20,20^GE200,80,6^FS^XZ",
                  {{120, 21, true}, {120, 30, false}, {21, 60, true}, {218, 60, true}, {120, 60, false}, {22, 22, false}}}),
    [](const ::testing::TestParamInfo<CasoForma> &i) { return std::string(i.param.nome); });

// ^GF data as label-design programs write it (":Z64:" compressed, ":B64:"
// plain) draws the same dots as the same graphic in hex.
TEST(LabelsRenderizador, GraficoEmBase64IgualAoHexadecimal)
{
    // A 48 x 40 graphic: a frame and a diagonal.
    const int porLinha = 6, linhas = 40;
    QByteArray bits(porLinha * linhas, '\0');
    for (int y = 0; y < linhas; ++y)
        for (int x = 0; x < porLinha * 8; ++x)
            if (y == 0 || y == linhas - 1 || x == 0 || x == porLinha * 8 - 1 || x == y)
                bits[y * porLinha + x / 8] = char(uchar(bits[y * porLinha + x / 8]) | (0x80 >> (x % 8)));
    const QByteArray cabecalho = QByteArray("^GFA,") + QByteArray::number(bits.size()) + "," + QByteArray::number(bits.size()) + "," +
                                 QByteArray::number(porLinha) + ",";
    auto etiqueta = [&](const QByteArray &dados) {
        QStringList avisos;
        const QImage img = renderizar("^XA^PW200^LL100^FO20,10" + cabecalho + dados + "^FS^XZ", &avisos);
        EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('|')).toStdString();
        return img;
    };
    const QImage hex = etiqueta(bits.toHex().toUpper());
    const QByteArray zlib = qCompress(bits).mid(4); // qCompress puts the size before the zlib stream
    const QImage z64 = etiqueta(":Z64:" + zlib.toBase64() + ":1A2B");
    const QImage b64 = etiqueta(":B64:" + bits.toBase64() + ":1A2B");
    EXPECT_TRUE(ponto(hex, 20, 10));
    EXPECT_TRUE(ponto(hex, 35, 25));
    EXPECT_FALSE(ponto(hex, 40, 25));
    EXPECT_EQ(teste::fracaoDiferente(hex, z64), 0.0);
    EXPECT_EQ(teste::fracaoDiferente(hex, b64), 0.0);
    // Data that is not base 64 or not zlib: a warning, nothing drawn.
    for (const QByteArray &ruim : {QByteArray(":Z64:@@@@:0000"), QByteArray(":Z64:") + QByteArray("nao e zlib").toBase64() + ":0000"}) {
        QStringList avisos;
        const QImage img = renderizar("^XA^PW200^LL100^FO20,10" + cabecalho + ruim + "^FS^XZ", &avisos);
        EXPECT_TRUE(teste::limitesTinta(img).isNull());
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].contains(QStringLiteral("^GF"))) << avisos[0].toStdString();
    }
    // Compressed data of a graphic far larger than declared stops at the declared size.
    const QByteArray bomba = qCompress(QByteArray(50 * 1024 * 1024, '\xFF')).mid(4);
    const ResultadoRenderizacaoZpl r = RenderizarEtiquetaZpl("^XA^PW200^LL100^FO0,0" + cabecalho + ":Z64:" + bomba.toBase64() + ":0000^FS^XZ");
    ASSERT_EQ(r.etiquetas.size(), 1u);
    EXPECT_EQ(teste::limitesTinta(r.etiquetas[0].imagem), QRect(0, 0, 48, 40));
}

// ---------------------------------------------------------------- text and symbol metrics

// The scalable font's capitals stand 0.75 to 0.79 of the height asked for,
// their tops just below a ^FO origin, as on the printer (^A0N,40: 30 dots).
TEST(LabelsRenderizador, CapitularesDaFonteEscalavel)
{
    for (int altura : {20, 26, 30, 40, 60, 90, 120, 180}) {
        const QRect t = teste::limitesTinta(
            renderizar(QStringLiteral("^XA^PW2000^LL400^FO10,100^A0N,%1,%1^FDHEL^FS^XZ").arg(altura).toLatin1()));
        EXPECT_GE(t.height(), std::floor(0.75 * altura)) << altura;
        EXPECT_LE(t.height(), std::ceil(0.79 * altura)) << altura;
        EXPECT_GE(t.top(), 100) << altura;
        EXPECT_LE(t.top(), 100 + std::ceil(0.06 * altura)) << altura;
    }
    EXPECT_NEAR(teste::limitesTinta(renderizar("^XA^PW800^LL200^FO10,10^A0N,40,40^FDEH^FS^XZ")).height(), 30, 1);
}

// A bitmap font's character advances its cell plus the blank between
// characters: measured from the ink of 1 and of 11 letters.
struct CasoFonteBitmap {
    const char *fonte; // ^A command
    int avanco;        // dots a character
};

// Test names and failure messages show the font.
[[maybe_unused]] void PrintTo(const CasoFonteBitmap &c, std::ostream *os) { *os << c.fonte; }

class RenderizadorFonteBitmap : public ::testing::TestWithParam<CasoFonteBitmap> {};

TEST_P(RenderizadorFonteBitmap, AvancoDaCelulaMaisOEspaco)
{
    auto largura = [](const QByteArray &texto) {
        return teste::limitesTinta(renderizar("^XA^PW2000^LL300^FO10,10" + QByteArray(GetParam().fonte) + "^FD" + texto + "^FS^XZ"))
            .width();
    };
    EXPECT_EQ(largura("HHHHHHHHHHH") - largura("H"), 10 * GetParam().avanco);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorFonteBitmap,
    ::testing::Values(CasoFonteBitmap{"^AAN,9,5", 6}, CasoFonteBitmap{"^ABN,11,7", 9}, CasoFonteBitmap{"^ADN,18,10", 12},
                      CasoFonteBitmap{"^AEN,28,15", 20}, CasoFonteBitmap{"^AFN,26,13", 16}, CasoFonteBitmap{"^AGN,60,40", 48},
                      CasoFonteBitmap{"^AHN,21,13", 19},
                      // Twice the cell: twice the blank.
                      CasoFonteBitmap{"^ADN,36,20", 24}),
    [](const ::testing::TestParamInfo<CasoFonteBitmap> &i) { return std::string(1, i.param.fonte[2]) + std::to_string(i.param.avanco); });

// A QR Code from ^FO starts 10 dots below the origin, as printers place it;
// from ^FT its bottom sits on the origin.
TEST(LabelsRenderizador, QrCodeAbaixoDaOrigem)
{
    const QRect fo = teste::limitesTinta(renderizar("^XA^PW400^LL400^FO50,50^BQN,2,4^FDQA,LOTE 17^FS^XZ"));
    EXPECT_EQ(fo.topLeft(), QPoint(50, 60));
    const QRect ft = teste::limitesTinta(renderizar("^XA^PW400^LL400^FT50,300^BQN,2,4^FDQA,LOTE 17^FS^XZ"));
    EXPECT_EQ(ft.left(), 50);
    EXPECT_EQ(ft.bottom(), 299);
    EXPECT_EQ(ft.size(), fo.size());
}

// ---------------------------------------------------------------- warnings and hostile input

TEST(LabelsRenderizador, ComandoDesconhecidoViraAviso)
{
    QStringList avisos;
    const QImage img = renderizar("^XA^PW100^LL100^ZZ1,2^ZZ^FO0,0^GB10,10,10^FS~QQ^XZ", &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(ponto(img, 5, 5));
    EXPECT_TRUE(avisos.contains(QStringLiteral("Comando ZPL não reconhecido: ^ZZ (2 vezes)"))) << avisos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(avisos.contains(QStringLiteral("Comando ZPL não reconhecido: ~QQ"))) << avisos.join(QLatin1Char('|')).toStdString();
    // Printer settings are not warnings.
    renderizar("^XA^PQ2^PR4^MD10^MMT^FX comentario^XZ~SD15", &avisos);
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('|')).toStdString();
}

struct CasoHostil {
    const char *nome;
    QByteArray zpl;
    const char *aviso; // a warning holding this text
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoHostil &c, std::ostream *os) { *os << c.nome; }

class RenderizadorHostil : public ::testing::TestWithParam<CasoHostil> {};

TEST_P(RenderizadorHostil, TerminaDentroDosLimites)
{
    const LimitesRenderizacaoZpl lim;
    const ResultadoRenderizacaoZpl r = RenderizarEtiquetaZpl(GetParam().zpl, 203);
    ASSERT_LE(int(r.etiquetas.size()), lim.etiquetasMaximas);
    for (const EtiquetaRenderizada &e : r.etiquetas) {
        EXPECT_LE(e.imagem.width(), lim.ladoMaximo);
        EXPECT_LE(e.imagem.height(), lim.ladoMaximo);
        EXPECT_LE(qint64(e.imagem.width()) * e.imagem.height(), lim.areaMaxima);
    }
    const bool achou = std::any_of(r.avisos.begin(), r.avisos.end(),
                                   [](const QString &a) { return a.contains(QString::fromUtf8(GetParam().aviso)); });
    EXPECT_TRUE(achou) << r.avisos.join(QLatin1Char('|')).toStdString();
    // The work, whatever the input: dots painted within the bound of each
    // label, characters measured linear in the data kept.
    EXPECT_LE(r.trabalho.pontosPintados, lim.pontosPintadosMaximos * qMax<qint64>(1, qint64(r.etiquetas.size())));
    EXPECT_LE(r.trabalho.caracteresMedidos, 8 * qint64(GetParam().zpl.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorHostil,
    ::testing::Values(
        CasoHostil{"etiqueta_enorme", "^XA^PW32000^LL32000^FO0,0^GB32000,32000,32000^FS^XZ", "limitada"},
        CasoHostil{"campo_sem_fim", QByteArray("^XA^FO0,0^A0N,30,30^FD") + QByteArray(2 * 1024 * 1024, 'A'), "cortados"},
        CasoHostil{"fonte_gigante", "^XA^PW800^LL800^FO0,0^A0N,32000,32000^FDABC^FS^XZ^XA^ZZ^XZ", "^ZZ"},
        CasoHostil{"grafico_gigante", "~DGR:X.GRF,99999999999,1,00^XA^XZ", "X.GRF"},
        CasoHostil{"grafico_largo", "~DGR:Y.GRF,200000,100000,00^XA^XZ", "Y.GRF"},
        CasoHostil{"bloco_de_muitas_linhas",
                   QByteArray("^XA^PW400^LL400^CF0,10^FO0,0^FB50,9999,0,L^FD") + QByteArray(8000, 'W').replace("WWWW", "WWW ") +
                       "^FS^XZ^XA^ZZ^XZ",
                   "^ZZ"},
        CasoHostil{"muitas_etiquetas", QByteArray("^XA^XZ").repeated(1000), "etiquetas"},
        CasoHostil{"muitos_campos", QByteArray("^XA^PW100^LL100") + QByteArray("^FO1,1^GB1,1,1^FS").repeated(30000) + "^XZ",
                   "campos"},
        CasoHostil{"grafico_repetido",
                   QByteArray("~DGR:G.GRF,3000000,1000,,^XA^PW800^LL800") +
                       QByteArray("^FO0,0^XGR:G.GRF,10,10^FS").repeated(5000) + "^XZ",
                   "Gráficos demais"},
        CasoHostil{"qr_grande_demais", "^XA^BQN,2,10^FDQA," + QByteArray(8000, '9') + "^FS^XZ", "QR Code"},
        // Data Matrix modules as large as a label, data beyond the largest symbol.
        CasoHostil{"data_matrix_gigante",
                   "^XA^PW800^LL800^FO0,0^BXN,4000,200^FD" + QByteArray(4000, 'Z') + "^FS^FO0,0^BXN,4000,200^FDA^FS^XZ",
                   "Data Matrix"},
        // A block one dot wide: one character a line, more lines than are drawn.
        CasoHostil{"bloco_de_um_ponto", "^XA^PW400^LL400^CF0,10^FO0,0^FB1,9999^FD" + QByteArray(16000, 'W') + "^FS^XZ",
                   "mais de 10000 linhas"},
        // Reverse fields as large as a label may be, as many as the field
        // bound allows: the label stops at the dots it may paint.
        CasoHostil{"reversos_sem_fim",
                   QByteArray("^XA^PW8000^LL3000") + QByteArray("^FO0,0^FR^GB8000,3000,3000^FS").repeated(20000) + "^XZ",
                   "pontos a pintar"}),
    [](const ::testing::TestParamInfo<CasoHostil> &i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------- the work of one label

// Breaking a ^FB text costs work linear in its length, however long its
// words: characters added up per character of text, for growing lengths.
struct CasoTrabalhoTexto {
    const char *nome;
    QByteArray (*zpl)(int n); // a label with a text of n characters
    int largura;              // the block's width: ink stays within it
};

// Test names and failure messages show the case's name.
[[maybe_unused]] void PrintTo(const CasoTrabalhoTexto &c, std::ostream *os) { *os << c.nome; }

class RenderizadorTrabalhoTexto : public ::testing::TestWithParam<CasoTrabalhoTexto> {};

TEST_P(RenderizadorTrabalhoTexto, CaracteresMedidosCrescemComOTexto)
{
    for (int n : {1000, 4000, 16000}) {
        const ResultadoRenderizacaoZpl r = RenderizarEtiquetaZpl(GetParam().zpl(n), 203);
        ASSERT_EQ(r.etiquetas.size(), 1u) << n;
        EXPECT_TRUE(r.avisos.isEmpty()) << n << ": " << r.avisos.join(QLatin1Char('|')).toStdString();
        // Measured once to place it, once to break it, once to cut it: a
        // small constant per character (the quadratic search added up
        // about n * n / 2 at 16000 characters).
        EXPECT_LE(r.trabalho.caracteresMedidos, 6 * qint64(n)) << n;
        EXPECT_GE(r.trabalho.caracteresMedidos, qint64(n)) << n;
        const QRect tinta = teste::limitesTinta(r.etiquetas[0].imagem);
        EXPECT_GE(tinta.left(), 10) << n;
        EXPECT_LT(tinta.right(), 10 + GetParam().largura) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RenderizadorTrabalhoTexto,
    ::testing::Values(
        // One word as long as the text, cut into lines of the block's width.
        CasoTrabalhoTexto{"palavra_sem_espacos",
                          [](int n) {
                              return "^XA^PW800^LL8000^CF0,12^FO10,0^FB300,9999,0,L^FD" + QByteArray(n, 'W') + "^FS^XZ";
                          },
                          300},
        // Many short words wrapped into a wide block.
        CasoTrabalhoTexto{"palavras_curtas",
                          [](int n) {
                              return "^XA^PW1400^LL8000^CF0,12^FO10,0^FB1200,9999,0,J^FD" + QByteArray(n, 'A').replace("AAAA", "AAA ") +
                                     "^FS^XZ";
                          },
                          1200},
        // Words longer than the block among short ones, right-justified.
        CasoTrabalhoTexto{"palavras_longas_e_curtas",
                          [](int n) {
                              QByteArray d(n, 'M');
                              for (int i = 0; i < n; i += 97)
                                  d[i] = ' ';
                              return "^XA^PW800^LL8000^CF0,12^FO10,0^FB200,9999,0,R^FD" + d + "^FS^XZ";
                          },
                          200}),
    [](const ::testing::TestParamInfo<CasoTrabalhoTexto> &i) { return std::string(i.param.nome); });

TEST(LabelsRenderizador, PontosPintadosContamACaixaDeCadaCampo)
{
    // Two boxes, one reversed: their boxes on the label, as painted.
    const ResultadoRenderizacaoZpl r =
        RenderizarEtiquetaZpl("^XA^PW400^LL300^FO0,0^GB100,50,50^FS^FO50,0^FR^GB200,100,100^FS^XZ", 203);
    ASSERT_EQ(r.etiquetas.size(), 1u);
    // Each field's box grows by 2 dots a side (antialiasing margin), then
    // is cut at the label's edges.
    EXPECT_EQ(r.trabalho.pontosPintados, qint64(102 * 52) + qint64(204 * 102));
}

// ---------------------------------------------------------------- the virtual printer

// The virtual printer keeps a label's file as soon as its connection ends and
// draws the images on its own thread: a label slow to draw (reverse fields
// filling the largest label, to the bound of dots) never holds up the file
// of the next one, and the images still come out in order.
TEST(LabelsRenderizador, ImpressoraVirtualDesenhaForaDoLacoDeEventos)
{
    QTemporaryDir dir;
    QStringList eventos;
    auto impressora = std::make_unique<ImpressoraVirtual>(dir.path());
    QObject::connect(impressora.get(), &ImpressoraVirtual::etiquetaRecebida,
                     [&](const QString &a, qint64) { eventos << QStringLiteral("recebida ") + QFileInfo(a).fileName(); });
    QObject::connect(impressora.get(), &ImpressoraVirtual::imagemGravada,
                     [&](const QString &a) { eventos << QStringLiteral("imagem ") + QFileInfo(a).fileName(); });
    QString erro;
    ASSERT_TRUE(impressora->iniciar(QHostAddress::LocalHost, 0, &erro)) << erro.toStdString();
    auto enviar = [&](const QByteArray &dados) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, impressora->porta());
        ASSERT_TRUE(s.waitForConnected(10000));
        s.write(dados);
        ASSERT_TRUE(s.waitForBytesWritten(10000));
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(10000);
    };
    // Both connections are over before the printer's event loop runs.
    enviar(QByteArray("^XA^PW8000^LL3000") + QByteArray("^FO0,0^FR^GB8000,3000,3000^FS").repeated(10) + "^XZ");
    enviar("^XA^PW200^LL100^FO10,10^GB50,50,50^FS^XZ");
    QElapsedTimer relogio;
    relogio.start();
    while (eventos.count(QStringLiteral("recebida etiqueta-000002.prn")) == 0 && relogio.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(eventos.contains(QStringLiteral("recebida etiqueta-000002.prn"))) << eventos.join(QLatin1Char('|')).toStdString();
    // The second file was kept while the first label was still being drawn.
    EXPECT_FALSE(eventos.contains(QStringLiteral("imagem etiqueta-000001.png"))) << eventos.join(QLatin1Char('|')).toStdString();
    // A printer that goes draws what it holds first.
    impressora.reset();
    const QImage primeira(dir.filePath(QStringLiteral("etiqueta-000001.png")));
    const QImage segunda(dir.filePath(QStringLiteral("etiqueta-000002.png")));
    EXPECT_EQ(primeira.size(), QSize(8000, 3000));
    EXPECT_EQ(segunda.size(), QSize(200, 100));
    EXPECT_TRUE(ponto(segunda, 30, 30));
}

// ---------------------------------------------------------------- the preview command on a label file

TEST(LabelsRenderizador, PreviaDesenhaArquivoDeEtiqueta)
{
    QTemporaryDir dir;
    const QString zpl = dir.filePath(QStringLiteral("etiqueta.prn"));
    {
        QFile f(zpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("^XA^PW400^LL200^FO10,10^GB50,50,50^FS^XZ\r\n^XA^PW400^LL300^FO10,10^BY2^BCN,60,Y,N,N^FD0042^FS^XZ\r\n");
    }
    const QString png = dir.filePath(QStringLiteral("previa.png"));
    QProcess p;
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            {QStringLiteral("--zpl"), zpl, QStringLiteral("--png"), png, QStringLiteral("--dpi"), QStringLiteral("300")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage primeira(png);
    const QImage segunda(dir.filePath(QStringLiteral("previa-2.png")));
    EXPECT_EQ(primeira.size(), QSize(400, 200));
    EXPECT_TRUE(ponto(primeira, 30, 30));
    EXPECT_EQ(segunda.size(), QSize(400, 300));
    QString erro;
    EXPECT_TRUE(teste::lerCodigos(segunda, &erro).contains(QStringLiteral("CODE-128:0042"))) << erro.toStdString();

    // No label in the file: an error, no image.
    QFile vazio(dir.filePath(QStringLiteral("vazio.prn")));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.write("~DGR:A.GRF,1,1,FF");
    vazio.close();
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            {QStringLiteral("--zpl"), vazio.fileName(), QStringLiteral("--png"), dir.filePath(QStringLiteral("nada.png"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nada.png"))));
}

// Several label files in one call, into a folder: each file's labels under
// its name; graphics one file loads stay for the files after it.
TEST(LabelsRenderizador, PreviaDeVariosArquivosNumaPasta)
{
    QTemporaryDir dir;
    auto gravar = [&](const QString &nome, const QByteArray &dados) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
        return f.fileName();
    };
    const QString grafico = gravar(QStringLiteral("logo.grf"), "~DGE:LOGO.GRF,8,1,FFFFFFFFFFFFFFFF");
    const QString a = gravar(QStringLiteral("a.prn"), "^XA^PW300^LL100^FO10,10^XGE:LOGO.GRF,2,2^FS^XZ");
    const QString b = gravar(QStringLiteral("b.zpl"), "^XA^PW300^LL150^FO10,10^GB20,20,20^FS^XZ^XA^PW300^LL200^XZ");
    const QString pasta = dir.filePath(QStringLiteral("imagens"));
    QProcess p;
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN), {QStringLiteral("--zpl"), grafico, QStringLiteral("--zpl"), a, QStringLiteral("--zpl"),
                                                        b, QStringLiteral("--pasta"), pasta});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString saida = QString::fromUtf8(p.readAllStandardError());
    // The graphics file holds no label: reported, the others drawn.
    EXPECT_EQ(p.exitCode(), 1) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("3 arquivo(s), 3 imagem(ns)"))) << saida.toStdString();
    const QImage imgA(QDir(pasta).filePath(QStringLiteral("a.png")));
    EXPECT_EQ(imgA.size(), QSize(300, 100));
    // The graphic loaded by the first file, twice as large.
    EXPECT_TRUE(ponto(imgA, 25, 25));
    EXPECT_FALSE(ponto(imgA, 26, 10));
    EXPECT_EQ(QImage(QDir(pasta).filePath(QStringLiteral("b.png"))).size(), QSize(300, 150));
    EXPECT_EQ(QImage(QDir(pasta).filePath(QStringLiteral("b-2.png"))).size(), QSize(300, 200));
    // Several files need a folder.
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            {QStringLiteral("--zpl"), a, QStringLiteral("--zpl"), b, QStringLiteral("--png"), dir.filePath(QStringLiteral("x.png"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
