// The bytes of "AÇÃO" on every label path: a label's bytes follow what the
// label declares, the same on a port and through the spooler (a real
// cupsd). A template that selects UTF-8 (^CI28) goes as UTF-8; templates
// without it, field-by-field layouts and printer graphics files are in the
// one code page setting of the port settings file (Windows-1252 unless it
// says otherwise).
#include "impressao_grf.h"
#include "impressora.h"
#include "layout_campos.h"

#include "banco_etiquetas.h"
#include "servidor_cups.h"

#include "db/consulta.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

const QString kTexto = QStringLiteral("AÇÃO");
// A template that selects UTF-8, then its bytes.
const QString kModeloUtf8 = QStringLiteral("^XA^CI28^FDAÇÃO^FS^XZ");
const QByteArray kBytesModeloUtf8("^XA^CI28^FDA\xc3\x87\xc3\x83O^FS^XZ\r\n");
const QDate kData(2024, 5, 14);

QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct CasoPagina {
    const char *nome;
    QByteArray configuracao;     // the [impressao] section ("" = the default)
    QByteArray bytesPaginaCodigo; // "AÇÃO" CR LF in that code page
};

void PrintTo(const CasoPagina &c, std::ostream *os)
{
    *os << c.nome;
}

class LabelsPaginaCodigo : public ::testing::TestWithParam<CasoPagina> {
protected:
    void SetUp() override
    {
        QFile f(m_dir.filePath(QStringLiteral("printer-ports.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(GetParam().configuracao);
        f.close();
        qputenv("RASTRO_PRINTER_PORTS", f.fileName().toUtf8());
        // A field-by-field layout whose only field is the text.
        b.inserirLayout(20, kSql, Valor(), Valor(), Valor(), 0);
        b.inserirRegistro(501, kData, 7, QStringLiteral("0007"));
        b.inserirCampo(1, 20, 1, 1, 1, QStringLiteral("C"), Valor(), 4, kTexto);
    }
    void TearDown() override { qunsetenv("RASTRO_PRINTER_PORTS"); }

    void imprimirCampos(const QString &porta)
    {
        Consulta qSql(b.conexao);
        qSql.setSql(kSql);
        vincular(qSql);
        ImprimirLayoutCampos(b.conexao, qSql, 20, vincular, porta,
                             [](const QString &p) { return CriarAlvoImpressao(p); });
    }

    QString arquivo(const char *nome) const { return m_dir.filePath(QString::fromLatin1(nome)); }

    const QString kSql = QStringLiteral(
        "select r.SEQUENCIA_ABATE from orbis_pec.registro_abate r where r.data_abate = :DATA_ABATE");
    const std::function<void(Consulta &)> vincular = [](Consulta &q) {
        q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(kData));
    };
    QTemporaryDir m_dir;
    BancoEtiquetas b;
};

TEST_P(LabelsPaginaCodigo, OnAPort)
{
    // A template that selects UTF-8: UTF-8, whatever the code page.
    EnviarImpressora(kModeloUtf8, arquivo("utf8.prn"));
    EXPECT_EQ(ler(arquivo("utf8.prn")).toHex(' '), kBytesModeloUtf8.toHex(' '));
    // A template without ^CI28: the code page.
    EnviarImpressora(kTexto, arquivo("zpl.prn"));
    EXPECT_EQ(ler(arquivo("zpl.prn")).toHex(' '), GetParam().bytesPaginaCodigo.toHex(' '));
    // Field-by-field layout on a port: the code page.
    imprimirCampos(arquivo("campos.prn"));
    EXPECT_EQ(ler(arquivo("campos.prn")).toHex(' '), GetParam().bytesPaginaCodigo.toHex(' '));
    // Printer graphics file on a port: the code page.
    EnviarArquivoGrf(kTexto, arquivo("grf.prn"), [](const QString &p) { return CriarAlvoImpressao(p); });
    EXPECT_EQ(ler(arquivo("grf.prn")).toHex(' '), GetParam().bytesPaginaCodigo.toHex(' '));
}

TEST_P(LabelsPaginaCodigo, ThroughTheSpooler)
{
    if (!spoolerDisponivel())
        GTEST_SKIP() << "this build has no libcups";
    ServidorCups cups;
    QString motivo;
    if (!cups.iniciar(&motivo))
        GTEST_SKIP() << "cupsd cannot run on this machine: " << motivo.toStdString();
    ASSERT_TRUE(cups.criarFilaPadrao(QStringLiteral("zebra_teste"), &motivo)) << motivo.toStdString();

    EnviarImpressora(kTexto, QStringLiteral("TSPRN"));
    imprimirCampos(QStringLiteral("TSPRN"));
    EnviarArquivoGrf(kTexto, QStringLiteral("TSPRN"), [](const QString &p) { return CriarAlvoImpressao(p); });
    EnviarImpressora(kModeloUtf8, QStringLiteral("TSPRN"));
    ASSERT_TRUE(cups.aguardarTrabalhos(4)) << "jobs written: " << cups.trabalhos().size();
    const QStringList t = cups.trabalhos();
    ASSERT_EQ(t.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ler(t[i]).toHex(' '), GetParam().bytesPaginaCodigo.toHex(' ')) << t[i].toStdString();
    // The template that selects UTF-8 is UTF-8 through the spooler too.
    EXPECT_EQ(ler(t[3]).toHex(' '), kBytesModeloUtf8.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Paginas, LabelsPaginaCodigo,
    ::testing::Values(CasoPagina{"windows1252PorPadrao", "", QByteArray("\x41\xc7\xc3\x4f\r\n")},
                      CasoPagina{"windows1252Escrita", "[impressao]\npaginaCodigo=Windows-1252\n",
                                 QByteArray("\x41\xc7\xc3\x4f\r\n")},
                      CasoPagina{"ibm850", "[impressao]\npaginaCodigo=ibm850\n", QByteArray("\x41\x80\xc7\x4f\r\n")},
                      CasoPagina{"utf8", "[impressao]\npaginaCodigo=utf-8\n",
                                 QByteArray("\x41\xc3\x87\xc3\x83\x4f\r\n")}),
    [](const auto &info) { return std::string(info.param.nome); });

// Which templates select UTF-8: the last ^CI command decides.
TEST(LabelsPaginaCodigoDeclarada, TheLastCharacterSetCommandDecides)
{
    EXPECT_TRUE(EtiquetaDeclaraUtf8(QStringLiteral("^XA\n^CI28\n^FDx^FS^XZ")));
    EXPECT_TRUE(EtiquetaDeclaraUtf8(QStringLiteral("^XA^CI0^FDa^FS^CI28^FDb^FS^XZ")));
    EXPECT_FALSE(EtiquetaDeclaraUtf8(QStringLiteral("^XA^CI28^FDa^FS^CI27^FDb^FS^XZ")));
    EXPECT_FALSE(EtiquetaDeclaraUtf8(QStringLiteral("^XA^FDAÇÃO^FS^XZ")));
    EXPECT_FALSE(EtiquetaDeclaraUtf8(QStringLiteral("^XA^CI280^XZ")));
    EXPECT_FALSE(EtiquetaDeclaraUtf8(QStringLiteral("^XA^FD^CI2^FS^XZ")));
}

TEST(LabelsPaginaCodigoDesconhecida, NothingIsSentAndTheSettingIsNamed)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("printer-ports.ini")));
    f.open(QIODevice::WriteOnly);
    f.write("[impressao]\npaginaCodigo=klingon-9\n");
    f.close();
    qputenv("RASTRO_PRINTER_PORTS", f.fileName().toUtf8());
    GravadorEnvios g;
    const FabricaAlvoImpressao fabrica = g.fabrica();
    try {
        EnviarArquivoGrf(kTexto, QStringLiteral("LPT1"), fabrica);
        ADD_FAILURE() << "no error";
    } catch (const Erro &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Página de código da impressora desconhecida: \"klingon-9\" "
                                               "(paginaCodigo do arquivo de portas de impressão)"));
    }
    qunsetenv("RASTRO_PRINTER_PORTS");
    EXPECT_EQ(g.abertos, 0);
    EXPECT_TRUE(g.envios.isEmpty());
}

} // namespace
