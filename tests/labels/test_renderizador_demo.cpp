// The demo's label drawn as the printer prints it: golden images of the
// demo template at 203, 300 and 600 dpi (compared with a tolerance), its
// barcode read back, the preview command's --png, the virtual printer's
// image beside each label, and the station window showing the last label.
//
// To regenerate the goldens after an intended change of the drawing:
//   RASTRO_REGENERAR_GOLDENS=1 ctest --test-dir build -R RenderizadorDemo
// (writes tests/labels/golden/*.png in the source tree; look at them before
// committing).
#include "etiqueta_zpl.h"
#include "impressora.h"
#include "previa_etiqueta.h"
#include "renderizador_zpl.h"

#include "apoio_imagem.h"
#include "impressora_virtual_processo.h"

#include "db/consulta.h"
#include "frame/global_library.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "support/banco_teste.h"
#include "ui/janela_estacao.h"
#include "ui/previa_ultima_etiqueta.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace rastro;

// Test names and messages show the resolution code as text.
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace {

// The demo's ZPL layout and one registration of the fixed demo database.
constexpr double kLayoutDemo = 1;
constexpr double kRegistroDemo = 1;
// Dots that may differ from the golden with no dot of the golden beside
// them (font hinting moves edges by a dot; those do not count).
constexpr double kTolerancia = 0.0005;

OpcoesDemo opcoesGolden()
{
    OpcoesDemo o = teste::opcoesBancoTeste();
    o.dataAbate = QDate(2026, 12, 14); // labels print the slaughter date: keep it fixed
    o.integracaoEcotrace = false;
    return o;
}

QString pastaGolden()
{
    return qEnvironmentVariable("RASTRO_SOURCE_DIR") + QStringLiteral("/tests/labels/golden");
}

bool regenerar()
{
    return qEnvironmentVariable("RASTRO_REGENERAR_GOLDENS") == QLatin1String("1");
}

class RenderizadorDemo : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        DefinirEmpresaSessao(banco.conexao(), 1);
    }

    // The label as the station would print it, with the layout's graphics
    // loaded first (as "Carregar GRF" does).
    QImage desenhar(const QString &resolucao, QStringList *avisos)
    {
        const PreviaEtiqueta previa = GerarPreviaEtiqueta(banco.conexao(), kLayoutDemo, kRegistroDemo, resolucao);
        EXPECT_TRUE(previa.novoLayout);
        RenderizadorZpl r(DpiDaResolucao(resolucao));
        for (const QByteArray &g : GraficosDoLayout(banco.conexao(), kLayoutDemo))
            r.Renderizar(g);
        const ResultadoRenderizacaoZpl res = r.Renderizar(previa.bytes);
        *avisos = res.avisos;
        return res.etiquetas.empty() ? QImage() : res.etiquetas.front().imagem;
    }

    QString cracha()
    {
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral("select CRACHA from ORBIS_PEC.REGISTRO_ABATE where ID_REGISTRO_ABATE = 1"));
        q.abrir();
        return q.campo(QStringLiteral("CRACHA")).comoTexto();
    }

    teste::BancoDemoTeste banco{opcoesGolden()};
};

TEST_P(RenderizadorDemo, EtiquetaConfereComAImagemDeReferencia)
{
    const QString resolucao = GetParam();
    const int dpi = DpiDaResolucao(resolucao);
    QStringList avisos;
    const QImage img = desenhar(resolucao, &avisos);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The template's ^PW812 ^LL406 scaled to the resolution.
    const double escala = dpi == 203 ? 1.0 : dpi == 300 ? 1.5 : 3.0;
    EXPECT_EQ(img.size(), QSize(qRound(812 * escala), qRound(406 * escala)));

    // The badge's barcode reads back.
    QString erro;
    const QStringList lidos = teste::lerCodigos(img, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(lidos.contains(QStringLiteral("CODE-128:") + cracha())) << lidos.join(QLatin1Char('|')).toStdString();

    const QString golden = pastaGolden() + QStringLiteral("/etiqueta_demo_%1dpi.png").arg(dpi);
    if (regenerar()) {
        ASSERT_TRUE(QDir().mkpath(pastaGolden()));
        ASSERT_TRUE(img.save(golden));
        std::cout << "golden regenerated: " << golden.toStdString() << std::endl;
        return;
    }
    const QImage referencia(golden);
    ASSERT_FALSE(referencia.isNull()) << "missing " << golden.toStdString()
                                      << " (RASTRO_REGENERAR_GOLDENS=1 writes it)";
    const double diferenca = teste::fracaoSemPar(img, referencia);
    if (diferenca > kTolerancia) {
        const QString atual = qEnvironmentVariable("RASTRO_BINARY_DIR") + QStringLiteral("/etiqueta_demo_%1dpi.png").arg(dpi);
        img.save(atual);
        ADD_FAILURE() << "differs from " << golden.toStdString() << " in " << diferenca * 100 << "% of the dots (tolerance " << kTolerancia * 100 << "%); drawn: "
                      << atual.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, RenderizadorDemo,
                         ::testing::Values(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")),
                         [](const ::testing::TestParamInfo<QString> &i) {
                             return std::to_string(DpiDaResolucao(i.param)) + "dpi";
                         });

// A missing field or a shifted block is more than the tolerance.
TEST(LabelsRenderizadorDemo, ToleranciaPercebeUmCampoAMenos)
{
    const QByteArray zpl = "^XA^CI28^PW812^LL406^FO30,95^A0N,60,60^FDSEQ 17^FS^FO30,170^A0N,26,26^FDLOTE 100001 (1)^FS^XZ";
    QByteArray semLote = zpl;
    semLote.replace("^FO30,170^A0N,26,26^FDLOTE 100001 (1)^FS", "");
    QByteArray deslocado = zpl;
    deslocado.replace("^FO30,95", "^FO40,95");
    const QImage base = RenderizarEtiquetaZpl(zpl).etiquetas.at(0).imagem;
    EXPECT_GT(teste::fracaoSemPar(base, RenderizarEtiquetaZpl(semLote).etiquetas.at(0).imagem), kTolerancia);
    EXPECT_GT(teste::fracaoSemPar(base, RenderizarEtiquetaZpl(deslocado).etiquetas.at(0).imagem), kTolerancia);
    EXPECT_EQ(teste::fracaoSemPar(base, RenderizarEtiquetaZpl(zpl).etiquetas.at(0).imagem), 0.0);
    // A field one dot off is within the tolerance.
    QByteArray umPonto = zpl;
    umPonto.replace("^FO30,95", "^FO31,95");
    EXPECT_LE(teste::fracaoSemPar(base, RenderizarEtiquetaZpl(umPonto).etiquetas.at(0).imagem), kTolerancia);
}

// ---------------------------------------------------------------- the preview command and the virtual printer

TEST(LabelsRenderizadorDemo, PreviaPngDoBancoIgualAoDesenhoDaEstacao)
{
    teste::BancoDemoTeste banco{opcoesGolden()};
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("previa.png"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO01"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            {QStringLiteral("--banco"), banco.caminho(), QStringLiteral("--driver"), QStringLiteral("SQLITE"),
             QStringLiteral("--usuario"), QStringLiteral("RASTRO"), QStringLiteral("--layout"), QStringLiteral("1"),
             QStringLiteral("--registro"), QStringLiteral("1"), QStringLiteral("--resolucao"), QStringLiteral("2"),
             QStringLiteral("--png"), png});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString saida = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << saida.toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull()) << saida.toStdString();
    EXPECT_FALSE(saida.contains(QStringLiteral("aviso"))) << saida.toStdString();
    const QImage golden(pastaGolden() + QStringLiteral("/etiqueta_demo_300dpi.png"));
    if (!regenerar())
        EXPECT_LE(teste::fracaoSemPar(img, golden), kTolerancia);
}

// One call draws the labels of many registrations into a folder, each as
// the single preview draws it; a registration that does not exist is
// reported and the others are drawn.
TEST(LabelsRenderizadorDemo, PreviaDeVariosRegistrosNumaPasta)
{
    teste::BancoDemoTeste banco{opcoesGolden()};
    QTemporaryDir dir;
    const QString pasta = dir.filePath(QStringLiteral("previas"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ClientName"), QStringLiteral("ESTACAO01"));
    p.setProcessEnvironment(env);
    const QStringList base{QStringLiteral("--banco"), banco.caminho(), QStringLiteral("--driver"), QStringLiteral("SQLITE"),
                           QStringLiteral("--usuario"), QStringLiteral("RASTRO"), QStringLiteral("--layout"), QStringLiteral("1"),
                           QStringLiteral("--resolucao"), QStringLiteral("2")};
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            base + QStringList{QStringLiteral("--registro"), QStringLiteral("1,2-3,999999"), QStringLiteral("--pasta"), pasta});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString saida = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << saida.toStdString(); // one registration failed
    EXPECT_TRUE(saida.contains(QStringLiteral("registro-999999:"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("4 registro(s), 3 imagem(ns)"))) << saida.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(QStringLiteral("registro-999999.png"))));
    // The first is the golden's registration, drawn as the single preview draws it.
    const QImage primeira(QDir(pasta).filePath(QStringLiteral("registro-1.png")));
    ASSERT_FALSE(primeira.isNull()) << saida.toStdString();
    if (!regenerar()) {
        EXPECT_LE(teste::fracaoSemPar(primeira, QImage(pastaGolden() + QStringLiteral("/etiqueta_demo_300dpi.png"))), kTolerancia);
    }
    for (int id : {2, 3}) {
        const QImage img(QDir(pasta).filePath(QStringLiteral("registro-%1.png").arg(id)));
        ASSERT_FALSE(img.isNull()) << id;
        EXPECT_EQ(img.size(), QSize(1218, 609)) << id;
        QString erro;
        const QStringList lidos = teste::lerCodigos(img, &erro);
        EXPECT_EQ(lidos.size(), 1) << id << ": " << lidos.join(QLatin1Char('|')).toStdString() << erro.toStdString();
    }
    // A list that is not one: an error before any work.
    p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
            base + QStringList{QStringLiteral("--registro"), QStringLiteral("5-2"), QStringLiteral("--pasta"), pasta});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("registro inválido")));
}

TEST(LabelsRenderizadorDemo, ImpressoraVirtualGravaAImagemAoLadoDaEtiqueta)
{
    ImpressoraVirtualProcesso impressora;
    QString motivo;
    ASSERT_TRUE(impressora.iniciar(&motivo)) << motivo.toStdString();
    // The graphic first (as "Carregar GRF"), then a label that recalls it.
    EnviarImpressora(QStringLiteral("~DGE:LOGO.GRF,8,1,FFFFFFFFFFFFFFFF"), impressora.endereco());
    const QString etiqueta = QStringLiteral("^XA^CI28^PW400^LL200^FO10,10^A0N,30,30^FDSEQ 7 - Ação^FS"
                                            "^FO300,20^XGE:LOGO.GRF,4,4^FS^FO10,80^BY2^BCN,60,Y,N,N^FD0042^FS^XZ");
    EnviarImpressora(etiqueta, impressora.endereco());
    ASSERT_TRUE(impressora.aguardarEtiquetas(2));
    const QStringList arquivos = impressora.etiquetas();
    ASSERT_EQ(arquivos.size(), 2);
    // Graphics only: no label, no image.
    EXPECT_FALSE(QFile::exists(QString(arquivos[0]).replace(QStringLiteral(".prn"), QStringLiteral(".png"))));
    // The label's image, with the same name, appears beside it.
    const QString png = QString(arquivos[1]).replace(QStringLiteral(".prn"), QStringLiteral(".png"));
    QImage img;
    for (int i = 0; i < 200 && img.isNull(); ++i) {
        QTest::qWait(50);
        img = QImage(png);
    }
    ASSERT_FALSE(img.isNull()) << png.toStdString();
    EXPECT_EQ(img.size(), QSize(400, 200));
    // Drawn with the graphic the printer kept from the first connection.
    RenderizadorZpl local(203);
    local.Renderizar("~DGE:LOGO.GRF,8,1,FFFFFFFFFFFFFFFF");
    EXPECT_EQ(teste::fracaoDiferente(img, local.Renderizar(etiqueta.toUtf8()).etiquetas.at(0).imagem), 0.0);
    EXPECT_TRUE(teste::ponto(img, 330, 40));
    QString erro;
    EXPECT_TRUE(teste::lerCodigos(img, &erro).contains(QStringLiteral("CODE-128:0042"))) << erro.toStdString();
}

// ---------------------------------------------------------------- the station window

TEST(LabelsRenderizadorDemo, JanelaMostraAUltimaEtiquetaImpressa)
{
    teste::BancoDemoTeste banco;
    qputenv("ClientName", "ESTACAO01");
    DefinirEmpresaSessao(banco.conexao(), 1);
    {
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET METODO_IDENTIFICA_ANIMAL_ABATE = 'E' WHERE CODIGO_EMPRESA = 1"));
        q.executar();
    }
    QDate dataComRegistros;
    {
        Consulta q(banco.conexao());
        q.setSql(QStringLiteral("select max(DATA_ABATE) D from ORBIS_PEC.REGISTRO_ABATE where CODIGO_EMPRESA = 1"));
        q.abrir();
        dataComRegistros = q.campo(QStringLiteral("D")).comoData();
    }
    ASSERT_TRUE(dataComRegistros.isValid());

    teste::DialogosRoteiro dialogos;
    TJanelaEstacao janela(banco.conexao(), dialogos);
    try {
        janela.PrepararExibicao();
    } catch (const Erro &e) {
        FAIL() << e.mensagem().toStdString();
    }
    janela.show();
    QApplication::processEvents();
    auto *previa = janela.findChild<PreviaUltimaEtiqueta *>(QStringLiteral("imgUltimaEtiqueta"));
    ASSERT_NE(previa, nullptr);
    // A station that prints labels shows the box from the start, empty.
    EXPECT_TRUE(previa->isVisible());
    EXPECT_TRUE(previa->imagem().isNull());
    QWidget *grade = janela.widget(QStringLiteral("grdSequenciaGerada"));
    ASSERT_NE(grade, nullptr);
    EXPECT_LE(grade->geometry().bottom(), previa->geometry().top());
    EXPECT_EQ(grade->width(), previa->width());

    QTemporaryDir dir;
    TF_PontoControleRastreabilidade1 &e = janela.estacao();
    e.Parametros.portaImpressora = dir.filePath(QStringLiteral("etiqueta.prn"));
    e.tela.edtDataAbate.data = dataComRegistros;

    // "Ultima Etiqueta": the label is printed, then drawn beside the grid.
    QSignalSpy desenhada(previa, &PreviaUltimaEtiqueta::imagemAtualizada);
    auto *botao = qobject_cast<QAbstractButton *>(janela.widget(QStringLiteral("B_UltimaEtiqueta")));
    ASSERT_NE(botao, nullptr);
    botao->click();
    EXPECT_TRUE(dialogos.erros.empty()) << dialogos.erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(e.etiquetasImpressas, 1u);
    QFile impressa(e.Parametros.portaImpressora);
    ASSERT_TRUE(impressa.open(QIODevice::ReadOnly));
    EXPECT_EQ(impressa.readAll(), e.ultimaEtiquetaImpressa);
    ASSERT_TRUE(desenhada.wait(30000) || desenhada.count() > 0);
    EXPECT_EQ(previa->numeroExibido(), 1u);
    ASSERT_FALSE(previa->imagem().isNull());
    EXPECT_EQ(previa->imagem().size(), QSize(812, 406));
    EXPECT_FALSE(previa->pixmap().isNull());
    EXPECT_LE(previa->pixmap().width(), previa->width());
    // What the window shows is the label that was printed.
    const ResultadoRenderizacaoZpl esperado = RenderizarEtiquetaZpl(e.ultimaEtiquetaImpressa, 203);
    ASSERT_EQ(esperado.etiquetas.size(), 1u);
    EXPECT_EQ(teste::fracaoDiferente(previa->imagem(), esperado.etiquetas[0].imagem), 0.0);

    const QString arquivo = qEnvironmentVariable("RASTRO_BINARY_DIR") + QStringLiteral("/estacao_ultima_etiqueta.png");
    janela.grab().save(arquivo);
    std::cout << "screenshot: " << arquivo.toStdString() << std::endl;
}

} // namespace
