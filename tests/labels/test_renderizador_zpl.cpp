// The ZPL renderer, one command at a time: boxes and their corners, field
// origins and label home, reverse fields, stored graphics and their
// compression, field blocks (wrapping, lines, justification), character
// sets and hex escapes, barcodes that read back and whose bars are zint's,
// warnings for unknown commands and bounds for hostile input.
#include "renderizador_zpl.h"

#include "apoio_imagem.h"

#include <QFile>
#include <QProcess>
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
        EXPECT_GE(t.height(), altura / 2) << altura;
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

// zint's encoder is the reference: each module becomes ^BY's width in dots.
TEST(LabelsRenderizador, BarrasSaoOsModulosDoZint)
{
    for (int largura : {1, 2, 3}) {
        const QByteArray zpl = QStringLiteral("^XA^PW1200^LL200^FO0,0^BY%1^BCN,50,N,N,N^FDRASTRO 0037^FS^XZ").arg(largura).toLatin1();
        const QImage img = renderizar(zpl);
        zint_symbol *s = ZBarcode_Create();
        s->symbology = BARCODE_CODE128;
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
        CasoHostil{"qr_grande_demais", "^XA^BQN,2,10^FDQA," + QByteArray(8000, '9') + "^FS^XZ", "QR Code"}),
    [](const ::testing::TestParamInfo<CasoHostil> &i) { return std::string(i.param.nome); });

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

} // namespace
