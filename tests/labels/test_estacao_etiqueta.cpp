// The station window's label buttons and its Enter key, wired to the label
// print: the second-copy mode on the window's screen model.
#include "banco_etiquetas.h"

#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

// Every registration and the window's date use this date.
const QDate kData(2024, 5, 14);

class LabelsEstacaoEtiqueta : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Layout 10 is a template that prints just the badge of the registration whose id is
        // bound.
        b.inserirLayout(10,
                        QStringLiteral("select r.CRACHA from orbis_pec.registro_abate r "
                                       "where r.id_registro_abate = :ID_REGISTRO_ABATE"),
                        Valor("^XA<<CRACHA>>^XZ"), Valor(), Valor());
        // Sequences 1 and 2 on the same date, so the last label is 502 and a second copy of 2 also
        // finds 502.
        b.inserirRegistro(501, kData, 1, QStringLiteral("0001"));
        b.inserirRegistro(502, kData, 2, QStringLiteral("0002"));
        estacao.Parametros.metodoIdentificaAnimalAbate = Valor("E");
        estacao.Parametros.idLayoutEtqIdentificaAbate = Valor(10);
        estacao.Parametros.layout_etiqueta_ativo = Valor(1);
        estacao.Parametros.novo_layout = Valor(1);
        estacao.Parametros.defaultCompany = Valor(1);
        // Prints go to a file in the temporary directory. It does not exist until something is
        // printed.
        estacao.Parametros.portaImpressora = arquivo;
        estacao.RegistroAbate.idRegistroAbate = Valor(501);
        estacao.RegistroAbate.numeroCracha = Valor("0001");
        estacao.tela.edtDataAbate.data = kData;
        estacao.tela.PanelSequenciaAbate.visivel = false;
    }

    QByteArray impresso()
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void enter()
    {
        // Key code 13 is Enter. FormKeyDown takes the key by reference, hence the local variable.
        int tecla = 13;
        estacao.FormKeyDown(tecla, TShiftState{});
    }

    BancoEtiquetas b;
    QTemporaryDir dir;
    // Built from dir, which is declared just above and so is constructed first.
    QString arquivo = dir.filePath(QStringLiteral("etiqueta.prn"));
    teste::DialogosRoteiro dialogos;
    // Built from b.conexao. b is declared first, so the connection exists by then.
    TF_PontoControleRastreabilidade1 estacao{b.conexao, dialogos};
};

TEST_F(LabelsEstacaoEtiqueta, SecondCopyThroughTheButtonAndEnter)
{
    estacao.B_SegundaViaClick();
    EXPECT_TRUE(estacao.segundaVia);
    EXPECT_TRUE(estacao.tela.PanelSequenciaAbate.visivel);
    EXPECT_EQ(estacao.tela.edtSequenciaAbate.corFonte, Cor::Azul);
    EXPECT_TRUE(estacao.tela.edtSequenciaAbate.focado());

    estacao.tela.edtSequenciaAbate.valor = 2;
    estacao.tela.edtSequenciaAbate.texto = QStringLiteral("2");
    enter();
    // Sequence 2 finds registration 502, and its badge is printed with a CRLF ending.
    EXPECT_EQ(impresso(), QByteArray("^XA0002^XZ\r\n"));
    EXPECT_FALSE(estacao.segundaVia);
    EXPECT_FALSE(estacao.tela.PanelSequenciaAbate.visivel);
    EXPECT_EQ(estacao.tela.edtSequenciaAbate.valor, 0);
}

TEST_F(LabelsEstacaoEtiqueta, SecondCopyNotFoundIsAnInformationBox)
{
    estacao.B_SegundaViaClick();
    estacao.tela.edtSequenciaAbate.valor = 9;
    enter();
    ASSERT_EQ(dialogos.mensagens.size(), 1u);
    EXPECT_EQ(dialogos.mensagens[0].texto, QStringLiteral("Etiqueta não encontrada"));
    EXPECT_EQ(dialogos.mensagens[0].icone, TIconeMensagem::Informacao);
    // Nothing printed, so the output file was never created.
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_FALSE(estacao.segundaVia);
    EXPECT_FALSE(estacao.tela.PanelSequenciaAbate.visivel);
}

TEST_F(LabelsEstacaoEtiqueta, LastLabelButtonAndTheCommitsPrint)
{
    estacao.B_UltimaEtiquetaClick();
    // The highest sequence of the date is 2, so registration 502 prints.
    EXPECT_EQ(impresso(), QByteArray("^XA0002^XZ\r\n"));
    EXPECT_FALSE(estacao.ultimaEtiqueta);
    estacao.ImprimirEtiqueta();
    // The commit prints the current registration 501. The file holds only this label, so each
    // print replaces the last.
    EXPECT_EQ(impresso(), QByteArray("^XA0001^XZ\r\n"));
}

TEST_F(LabelsEstacaoEtiqueta, NothingWhenTheBadgeIsReadHere)
{
    // With method "C" both buttons do nothing: no print, no mode, no panel.
    estacao.Parametros.metodoIdentificaAnimalAbate = Valor("C");
    estacao.B_UltimaEtiquetaClick();
    estacao.B_SegundaViaClick();
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_FALSE(estacao.segundaVia);
    EXPECT_FALSE(estacao.tela.PanelSequenciaAbate.visivel);
}

TEST_F(LabelsEstacaoEtiqueta, LayoutWarningIsASilentAbort)
{
    estacao.Parametros.layout_etiqueta_ativo = Valor(0);
    // An inactive layout gives one warning at font size 15 without sound, then AbortoSilencioso.
    EXPECT_THROW(estacao.ImprimirEtiqueta(), AbortoSilencioso);
    ASSERT_EQ(dialogos.avisos.size(), 1u);
    EXPECT_EQ(dialogos.avisos[0].tamanhoFonte, 15);
    EXPECT_FALSE(dialogos.avisos[0].som);
}

} // namespace
