// One animal on the demo database, as the operator works it: the station
// opened, a lot chosen, an ear tag read, the document's sex, age and breed
// taken over, the attributes worked with command codes and the animal
// confirmed.
#include "support/banco_teste.h"

#include "db/consulta.h"
#include "frame/rotinas.h"
#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"

#include <gtest/gtest.h>

namespace rastro::teste {
namespace {

Valor consultar(Conexao &c, const QString &sql, const Valor &lote = Valor())
{
    Consulta q(c);
    q.setSql(sql);
    if (!lote.isNull())
        q.setFloat(QStringLiteral("LOTE"), lote);
    q.abrir();
    return q.campo(0);
}

TEST(IdentificacaoDemo, UmAnimalDoBrincoAConfirmacao)
{
    qputenv("ClientName", "ESTACAO01");
    OpcoesDemo opcoes = opcoesBancoTeste();
    opcoes.integracaoEcotrace = false; // no correlation sent by the confirm action
    BancoDemoTeste banco(opcoes);
    Conexao &c = banco.conexao();
    DefinirEmpresaSessao(c, 1);
    // The picker mode, the automatic judgement, the badge read here.
    Consulta u(c);
    u.setSql(QStringLiteral("UPDATE ORBIS_PEC.PARAMETROS SET UTILIZA_SEQ_ESCALA_ABATE = 0, "
                            "MODO_DESCLASSIFICACAO_RASTREAB = 2, PONTO_LEITURA_CRACHA_RASTREAB = 1, "
                            "METODO_IDENTIFICA_ANIMAL_ABATE = 'C' WHERE CODIGO_EMPRESA = 1"));
    u.executar();

    DialogosRoteiro dialogos;
    TF_PontoControleRastreabilidade1 e(c, dialogos);
    e.FormCreate();
    e.FormShow();
    ASSERT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();

    // F3: the first lot of the day in the picker.
    dialogos.escolhasLote.push_back(0);
    e.operacaoTela.atalhoAcionado = Atalho::F3;
    e.ExecutarTratado([&] { e.ExecutarAtalho(); });
    ASSERT_TRUE(e.operacaoTela.selecionouLoteAbate);
    const Valor lote = e.RegistroAbate.idLoteAbate;
    ASSERT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F2);

    // An unregistered document of the lot, with sex, age and breed.
    const QString sqlDocumento = QStringLiteral(
        "SELECT MIN(D.NUMERO_DIA) FROM ORBIS_PEC.DIA D\n"
        "  JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
        "  JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
        "  JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO\n"
        " WHERE C.ID_LOTE_ABATE = :LOTE AND D.SEXO = 'F' AND D.IDADE_MESES IS NOT NULL AND D.ID_RACA IS NOT NULL\n"
        "   AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)");
    const QString numero = consultar(c, sqlDocumento, lote).comoTexto();
    ASSERT_FALSE(numero.isEmpty());
    const Valor idRaca = consultar(c, QStringLiteral("SELECT ID_RACA FROM ORBIS_PEC.DIA WHERE NUMERO_DIA = '%1'").arg(numero));
    const Valor codigoIdade = consultar(
        c, QStringLiteral("SELECT I.CODIGO_IDADE FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.IDADE I ON D.IDADE_MESES "
                          "BETWEEN I.MESES_INICIO AND I.MESES_FIM WHERE D.NUMERO_DIA = '%1'")
               .arg(numero));

    // The ear tag from the serial reader.
    e.ExecutarTratado([&] { e.ComDataPacketPacket(numero); });
    ASSERT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    ASSERT_TRUE(e.operacaoTela.leuBrinco) << e.tela.lblMensagem.caption.toStdString();
    EXPECT_EQ(e.RegistroAbate.numeroBrinco, Valor(numero));
    EXPECT_EQ(e.tela.edtSexo.texto(), QStringLiteral("F"));
    EXPECT_EQ(e.RegistroAbate.raca.idRaca.comoInteiro(), idRaca.comoInteiro());
    EXPECT_EQ(e.tela.edtIdade.texto(), codigoIdade.comoTexto());
    EXPECT_EQ(e.operacaoTela.atalhoAcionado, Atalho::F4);

    // The badge, then the sex worked with commands: S1 disqualifies the
    // female, S2 takes it back.
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("9%1").arg(numero.right(4))); });
    ASSERT_TRUE(e.operacaoTela.leuCracha) << e.tela.lblMensagem.caption.toStdString();
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("S1")); });
    EXPECT_TRUE(e.RegistroAbate.anomalias.sexo.desclassificado);
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("S2")); });
    EXPECT_FALSE(e.RegistroAbate.anomalias.sexo.desclassificado);
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("I") + codigoIdade.comoTexto()); });
    EXPECT_FALSE(e.RegistroAbate.anomalias.idade.desclassificado);
    // The species, informed at this point: one the female's age band allows
    // (NOVILHA up to band 3, VACA GORDA from band 3).
    const int especie = codigoIdade.comoInteiro() <= 3 ? 3 : 2;
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("G%1").arg(especie)); });
    EXPECT_EQ(e.RegistroAbate.especie.idEspecieGado.comoInteiro(), especie) << e.tela.lblMensagem.caption.toStdString();
    EXPECT_TRUE(e.tela.btnConfirma.habilitado);

    // "900000": the confirm action registers the animal.
    e.ExecutarTratado([&] { e.ComDataPacketPacket(QStringLiteral("900000")); });
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(consultar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE R JOIN ORBIS_PEC.DIA D "
                                          "ON D.ID_DIA = R.ID_DIA WHERE D.NUMERO_DIA = '%1'")
                               .arg(numero))
                  .comoInteiro(),
              1)
        << e.tela.lblMensagem.caption.toStdString() << " / " << e.tela.lblMensagemTecnica.caption.toStdString();
}

} // namespace
} // namespace rastro::teste
