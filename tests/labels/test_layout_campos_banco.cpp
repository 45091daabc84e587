// The field-by-field layout on a real (in-memory) enterprise database.
#include "layout_campos.h"

#include "banco_etiquetas.h"

#include "db/consulta.h"
#include "db/erro.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Both seeded records carry this date, and it is what gets bound to :DATA_ABATE.
const QDate kData(2024, 5, 14);
const QString kSql = QStringLiteral(
    "select r.SEQUENCIA_ABATE, r.CRACHA, r.DATA_ABATE, r.NUMERO_BRINCO, 12.5 PESO from orbis_pec.registro_abate r "
    "where r.data_abate = :DATA_ABATE order by r.sequencia_abate");

class LabelsLayoutCampos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Layout 20 runs kSql. The records have sequences 7 and 12 and ear tags BR123 and BR456.
        b.inserirLayout(20, kSql, Valor(), Valor(), Valor(), 0);
        b.inserirRegistro(501, kData, 7, QStringLiteral("0007"), 1, QStringLiteral("BR123"));
        b.inserirRegistro(502, kData, 12, QStringLiteral("0012"), 1, QStringLiteral("BR456"));
    }

    // Two records of three fields each.
    void camposDoisRegistros()
    {
        b.inserirCampo(1, 20, 1, 1, 1, QStringLiteral("C"), Valor(), 5, QStringLiteral("SEQ:"));
        b.inserirCampo(1, 20, 1, 2, 2, QStringLiteral("V"), Valor("000000"), 8, QStringLiteral("SEQUENCIA_ABATE"));
        b.inserirCampo(1, 20, 1, 3, 3, QStringLiteral("V"), Valor(), 6, QStringLiteral("CRACHA"));
        // Record 2 is written in a different field order than it prints.
        b.inserirCampo(2, 20, 2, 6, 3, QStringLiteral("V"), Valor("990D00"), 7, QStringLiteral("PESO"));
        b.inserirCampo(2, 20, 2, 4, 1, QStringLiteral("V"), Valor("DD/MM/YYYY"), 11, QStringLiteral("DATA_ABATE"));
        b.inserirCampo(2, 20, 2, 5, 2, QStringLiteral("V"), Valor(), 7, QStringLiteral("NUMERO_BRINCO"));
    }

    // The consulta's SQL is replaced by the generated statement, as the field-name test reads
    // back. The binding is therefore handed over as a function rather than applied only once here.
    const std::function<void(Consulta &)> vincular = [](Consulta &q) {
        q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(kData));
    };

    void imprimir(const QString &porta, GravadorEnvios &g)
    {
        Consulta qSql(b.conexao);
        qSql.setSql(kSql);
        vincular(qSql);
        ImprimirLayoutCampos(b.conexao, qSql, 20, vincular, porta, g.fabrica());
    }

    BancoEtiquetas b;
};

TEST_F(LabelsLayoutCampos, TwoRecordsOfThreeFieldsGiveTwoLinesPerRow)
{
    camposDoisRegistros();
    GravadorEnvios g;
    imprimir(QStringLiteral("LPT1"), g);
    ASSERT_EQ(g.envios.size(), 1); // one opening for all rows
    // Trace: "SEQ:" padded to 5, 000007 padded to 8 and 0007 padded to 6 trim to "SEQ: 000007
    // 0007". PESO 12.5 with format 990D00 and a comma separator gives "12,50".
    EXPECT_EQ(g.envios[0].toStdString(),
              "SEQ: 000007  0007\r\n"
              "14/05/2024 BR123  12,50\r\n"
              "SEQ: 000012  0012\r\n"
              "14/05/2024 BR456  12,50\r\n");
    // One use of layout 20 is recorded for the whole print.
    EXPECT_EQ(b.usosLayout(20), 1);
}

TEST_F(LabelsLayoutCampos, NoFieldWritesOneEmptyLinePerRow)
{
    GravadorEnvios g;
    imprimir(QStringLiteral("LPT1"), g);
    ASSERT_EQ(g.envios.size(), 1);
    // With no field, each of the two rows yields the single empty LINHA column, so the output is
    // two bare CR LF pairs.
    EXPECT_EQ(g.envios[0], QByteArray("\r\n\r\n"));
    EXPECT_EQ(b.usosLayout(20), 1);
}

// With no matching row, the target is still opened once, receives nothing, and the use is still
// recorded.
TEST_F(LabelsLayoutCampos, NoRowWritesNothingButOpensAndRecords)
{
    camposDoisRegistros();
    GravadorEnvios g;
    Consulta qSql(b.conexao);
    qSql.setSql(kSql);
    const auto outraData = [](Consulta &q) { q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(QDate(2020, 1, 1))); };
    outraData(qSql);
    ImprimirLayoutCampos(b.conexao, qSql, 20, outraData, QStringLiteral("LPT1"), g.fabrica());
    ASSERT_EQ(g.envios.size(), 1);
    EXPECT_TRUE(g.envios[0].isEmpty());
    EXPECT_EQ(b.usosLayout(20), 1);
}

// The unknown column fails before any target is opened, so no port is requested and no use is
// recorded.
TEST_F(LabelsLayoutCampos, FieldNamingNoColumnRaisesFieldNotFound)
{
    b.inserirCampo(1, 20, 1, 1, 1, QStringLiteral("V"), Valor(), 5, QStringLiteral("NAO_EXISTE"));
    GravadorEnvios g;
    try {
        imprimir(QStringLiteral("LPT1"), g);
        FAIL() << "no error";
    } catch (const ErroBanco &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Campo 'NAO_EXISTE' não encontrado"));
    }
    EXPECT_TRUE(g.portas.isEmpty());
    EXPECT_EQ(b.usosLayout(20), 0);
}

// A field may name its column in any case; the statement quotes the column's
// own name, as Oracle needs it (a quoted "cracha" is no column on Oracle).
TEST_F(LabelsLayoutCampos, FieldNamesResolveToTheColumnsOwnName)
{
    b.inserirCampo(1, 20, 1, 1, 1, QStringLiteral("V"), Valor("000000"), 8, QStringLiteral("sequencia_abate"));
    b.inserirCampo(1, 20, 1, 2, 2, QStringLiteral("V"), Valor(), 6, QStringLiteral("Cracha"));
    b.inserirCampo(1, 20, 1, 3, 3, QStringLiteral("V"), Valor("DD/MM/YYYY"), 11, QStringLiteral("data_Abate"));
    Consulta qSql(b.conexao);
    qSql.setSql(kSql);
    vincular(qSql);
    // The field names differ from the columns only in case. The output shows they still resolve,
    // and the generated statement quotes the columns' own upper-case names.
    const QString texto = GerarTextoLayoutCampos(b.conexao, qSql, 20, vincular);
    EXPECT_EQ(texto.toStdString(), "000007  0007  14/05/2024\r\n000012  0012  14/05/2024\r\n");
    const QString gerado = qSql.sql();
    for (const char *nome : {"\"SEQUENCIA_ABATE\"", "\"CRACHA\"", "\"DATA_ABATE\""})
        EXPECT_TRUE(gerado.contains(QLatin1String(nome))) << nome << " em " << gerado.toStdString();
    for (const char *nome : {"\"sequencia_abate\"", "\"Cracha\"", "\"data_Abate\""})
        EXPECT_FALSE(gerado.contains(QLatin1String(nome))) << nome << " em " << gerado.toStdString();
}

// A path in a folder that does not exist fails while opening. /dev/full opens but refuses writes,
// which gives a write-stage failure.
TEST_F(LabelsLayoutCampos, TargetFailuresAreThePlatformsErrors)
{
    camposDoisRegistros();
    GravadorEnvios g;
    // Cannot be opened: nothing recorded.
    try {
        imprimir(QStringLiteral("/nonexistent-rastro/etiqueta.txt"), g);
        FAIL() << "no error";
    } catch (const ErroEntradaSaida &e) {
        EXPECT_EQ(e.etapa(), ErroEntradaSaida::Etapa::Abertura);
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("/nonexistent-rastro/etiqueta.txt"))) << e.what();
    }
    EXPECT_EQ(b.usosLayout(20), 0);
    // Writing fails but closing works: the use is recorded.
    try {
        imprimir(QStringLiteral("/dev/full"), g);
        FAIL() << "no error";
    } catch (const ErroEntradaSaida &e) {
        EXPECT_EQ(e.etapa(), ErroEntradaSaida::Etapa::Escrita);
    }
    EXPECT_EQ(b.usosLayout(20), 1);
}

TEST_F(LabelsLayoutCampos, WritesToAFileTarget)
{
    camposDoisRegistros();
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("campos.txt"));
    GravadorEnvios g;
    imprimir(arquivo, g);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two rows of two records give four CR LF-ended lines in the file.
    EXPECT_EQ(f.readAll().count("\r\n"), 4);
}

TEST_F(LabelsLayoutCampos, PreviewGivesTheTextWithoutRecording)
{
    camposDoisRegistros();
    Consulta qSql(b.conexao);
    qSql.setSql(kSql);
    vincular(qSql);
    // The preview only builds the text; nothing is opened, and no use is recorded.
    const QString texto = GerarTextoLayoutCampos(b.conexao, qSql, 20, vincular);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("SEQ: 000007  0007\r\n")));
    EXPECT_EQ(b.usosLayout(20), 0);
}

} // namespace
