// The station end to end on the demo database, as company 1's operator at
// ESTACAO01 works it (reader line "L", labels printed here, badge = the
// sequence): the window is shown, F3 picks a lot, each animal's ear tag
// arrives from the reader, the command barcode of F12 confirms; registration after registration
// until the lot is complete.
#include "confirmacao_apoio.h"

#include "enterprise/demo.h"
#include "frame/rotinas.h"

#include <QFile>
#include <QTemporaryDir>

using namespace rastro;
using namespace rastro::teste;

namespace {

class PontaAPontaTeste : public ConfirmacaoTeste {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        // No ECOTRACE service here (the correlation has its own tests).
        executar(QStringLiteral("DELETE FROM ORBIS_MAT.INTEGRACAO_RECURSO"));
        executar(QStringLiteral("DELETE FROM ORBIS_MAT.INTEGRACAO_API"));
        DefinirEmpresaSessao(conexao(), 1);
        // A fresh station, shown as the host shows it.
        estacao = std::make_unique<TF_PontoControleRastreabilidade1>(conexao(), dialogos);
        e().FormCreate();
        e().FormShow();
        ASSERT_TRUE(valorIgual(e().Parametros.tipo_leitor, "L"));
        ASSERT_TRUE(valorIgual(e().Parametros.metodoIdentificaAnimalAbate, "E"));
        // The printer chosen with "Impressora": a file.
        e().Parametros.portaImpressora = pasta.filePath(QStringLiteral("zebra.prn"));
    }

    // F3 and the picker's row of `lote`.
    void escolherLoteNoPicker(qint64 lote)
    {
        dialogos.pesquisaLote = [lote](TF_PontoControlePesquisaLote &p) {
            for (p.Q_PesquisaLote.primeiro(); !p.Q_PesquisaLote.eof(); p.Q_PesquisaLote.proximo())
                if (p.Q_PesquisaLote.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro() == lote)
                    return true;
            return false;
        };
        tecla(114);
    }

    void tecla(int codigo)
    {
        e().ExecutarTratado([&] { e().TeclaPressionada(t().foco, codigo, TShiftState{}); });
    }

    // The smallest lot of company 1 on the day with enough unregistered
    // documents (with sex and breed) for its heads, and those documents.
    qint64 escolherLoteDeTeste(QStringList *documentos)
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral(
            "SELECT L.ID_LOTE_ABATE, (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
            "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS FROM ORBIS_PEC.LOTE_ABATE L "
            "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D ORDER BY 2, 1"));
        q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
        q.abrir();
        for (; !q.eof(); q.proximo()) {
            const qint64 lote = q.campo(0).comoInteiro();
            const qint64 cabecas = q.campo(1).comoInteiro();
            const QStringList pendentes = documentosDemoPendentesDoLote(conexao(), lote);
            if (pendentes.size() < cabecas)
                continue;
            *documentos << pendentes.mid(0, cabecas);
            return lote;
        }
        return 0;
    }

    QTemporaryDir pasta;
};

TEST_F(PontaAPontaTeste, RegistraOLoteInteiro)
{
    QStringList documentos;
    const qint64 lote = escolherLoteDeTeste(&documentos);
    ASSERT_GT(lote, 0) << "the demo day has no lot with documents for all its heads";

    escolherLoteNoPicker(lote);
    ASSERT_TRUE(e().operacaoTela.selecionouLoteAbate);
    ASSERT_EQ(e().RegistroAbate.idLoteAbate.comoInteiro(), lote);
    // Reader line: the lot picker leaves the ear-tag field focused.
    EXPECT_EQ(t().foco, &t().edtBrinco);
    const qint64 cabecas = e().RegistroAbate.quantidadeCbLote.comoInteiro();
    ASSERT_EQ(cabecas, documentos.size());

    for (int i = 0; i < documentos.size(); ++i) {
        SCOPED_TRACE(documentos[i].toStdString());
        const qint64 sequencia = proximaSequencia();
        // The ear tag arrives from the serial reader.
        e().ExecutarTratado([&] { e().ComDataPacketPacket(documentos[i]); });
        ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
        ASSERT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(QStringLiteral(" | ")).toStdString();
        // The species, informed at this point, with its command barcode: one
        // the animal's sex and age band allow (males: NOVILHO PRECOCE up to
        // band 3, BOI GORDO after; females: NOVILHA, VACA GORDA).
        const bool macho = t().edtSexo.texto() == QLatin1String("M");
        const bool jovem = t().edtIdade.texto().toInt() <= 3;
        const int especie = macho ? (jovem ? 4 : 1) : (jovem ? 3 : 2);
        e().ExecutarTratado([&] { e().ComDataPacketPacket(QStringLiteral("G%1").arg(especie)); });
        ASSERT_EQ(e().RegistroAbate.especie.idEspecieGado.comoInteiro(), especie)
            << t().edtSexo.texto().toStdString() << " " << t().edtIdade.texto().toStdString();
        // F12 as the reader line sends it: the command barcode "900000".
        e().ExecutarTratado([&] { e().ComDataPacketPacket(QStringLiteral("900000")); });
        ASSERT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(t().lblMensagemTecnica.caption.isEmpty()) << t().lblMensagemTecnica.caption.toStdString();

        // The registration of this document, with the badge of its label.
        Consulta r(conexao());
        r.setSql(QStringLiteral("SELECT R.* FROM ORBIS_PEC.REGISTRO_ABATE R JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA "
                                "WHERE D.NUMERO_DIA = :N"));
        r.setTexto(QStringLiteral("N"), Valor(documentos[i]));
        r.abrir();
        ASSERT_EQ(r.quantidade(), 1);
        EXPECT_EQ(r.campo(QStringLiteral("ID_LOTE_ABATE")).comoInteiro(), lote);
        EXPECT_EQ(r.campo(QStringLiteral("SEQUENCIA_ABATE")).comoInteiro(), sequencia);
        EXPECT_EQ(r.campo(QStringLiteral("CRACHA")).comoTexto(), QStringLiteral("%1").arg(sequencia, 4, 10, QLatin1Char('0')));
        EXPECT_FALSE(r.campo(QStringLiteral("SEXO")).isNull());
        EXPECT_FALSE(r.campo(QStringLiteral("ID_RACA")).isNull());
        EXPECT_EQ(r.campo(QStringLiteral("ID_ESPECIE")).comoInteiro(), especie);
        EXPECT_FALSE(r.campo(QStringLiteral("RESULTADO_CLASSIFICACAO")).isNull());
        // Its label went to the printer.
        QFile etiqueta(e().Parametros.portaImpressora);
        ASSERT_TRUE(etiqueta.open(QIODevice::ReadOnly));
        EXPECT_TRUE(etiqueta.readAll().contains(QByteArray::number(sequencia)));

        // The next animal: lot counters, the ear-tag field waiting again.
        EXPECT_EQ(e().RegistroAbate.quantidadeCbAbatidaLote.comoInteiro(), i + 1);
        EXPECT_EQ(t().lblDescricaoQtd.caption, QStringLiteral("%1 - %2").arg(i + 1).arg(cabecas));
        EXPECT_FALSE(e().operacaoTela.leuBrinco);
        EXPECT_EQ(e().operacaoTela.atalhoAcionado, 113);
        EXPECT_EQ(t().foco, &t().edtBrinco);
        if (i + 1 < documentos.size())
            EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    }
    // The last one closed the lot.
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("LOTE ENCERRADO!"));
    EXPECT_FALSE(t().btnConfirma.habilitado);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = :P1"), Valor(lote))
                  .comoInteiro(),
              cabecas);
}

} // namespace
