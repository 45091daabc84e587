// Registration integrity: one animal, one registration, with exactly its own
// data. Two stations (two connections, two station objects) on one database
// read the same documents of one lot: no document is registered twice, no
// lot gets more registrations than heads, and each refusal is shown with the
// message the ear tag's reading uses. After a confirmation nothing of the
// animal reaches the next one but what is meant to carry over.
#include "confirmacao_apoio.h"

#include <barrier>
#include <thread>

using namespace rastro;
using namespace rastro::teste;

namespace {

using Estacao = TF_PontoControleRastreabilidade1;

const QString MsgBrincoJaLido = QStringLiteral("Brinco já foi lido");
const QString MsgLoteEsgotado = QStringLiteral("Lote Esgotado !");

class DuasEstacoesTeste : public ConfirmacaoTeste {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        conexao2.abrir(banco->parametros());
        estacao2 = std::make_unique<Estacao>(conexao2, dialogos2);
        configurarEstacao(*estacao2, banco->dataAbate());
        // The lot's unregistered documents, as the document lookup finds them.
        Consulta q(conexao());
        q.setSql(QStringLiteral(
            "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D "
            "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
            "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
            "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
            "WHERE C.ID_LOTE_ABATE = :L "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
            "ORDER BY D.NUMERO_DIA"));
        q.setFloat(QStringLiteral("L"), Valor(loteTeste));
        q.abrir();
        for (; !q.eof(); q.proximo())
            documentos << q.campo(0).comoTexto();
        ASSERT_GE(documentos.size(), 5) << "the lot has too few documents";
        cabecas = valor(QStringLiteral("SELECT SUM(QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL WHERE ID_LOTE_ABATE = :P1"),
                        Valor(loteTeste))
                      .comoInteiro();
        abrirLote(e());
        abrirLote(*estacao2);
    }

    // The lot chosen, as the lot steps leave it.
    void abrirLote(Estacao &f)
    {
        f.RegistroAbate.idLoteAbate = Valor(loteTeste);
        f.operacaoTela.selecionouLoteAbate = true;
        f.AtualizarLote();
        f.MostrarRotulosLote();
        f.CarregarSiglasRastreabilidade(double(loteTeste));
        f.CalcularSequenciaAbate();
        f.operacaoTela.atalhoAcionado = Atalho::F2;
    }

    // A code from the serial barcode reader, through the event boundary.
    static void ler(Estacao &f, const QString &codigo)
    {
        f.ExecutarTratado([&] { f.ComDataPacketPacket(codigo); });
    }

    qint64 registrosDoLote()
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = :P1"),
                     Valor(loteTeste))
            .comoInteiro();
    }
    qint64 documentosRepetidos()
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_DIA FROM ORBIS_PEC.REGISTRO_ABATE "
                                    "WHERE ID_DIA IS NOT NULL GROUP BY DATA_ABATE, ID_DIA HAVING COUNT(*) > 1) X"))
            .comoInteiro();
    }
    // Registrations of other stations that leave the lot `restantes` heads.
    void preencherLote(qint64 restantes)
    {
        const qint64 faltam = cabecas - registrosDoLote() - restantes;
        for (qint64 i = 0; i < faltam; ++i) {
            Consulta q(conexao());
            q.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                    "NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO) "
                                    "VALUES (:ID, :D, 1, :B, :L, :S, 'NR')"));
            q.setFloat(QStringLiteral("ID"), Valor(qint64(900000 + i)));
            q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
            q.setTexto(QStringLiteral("B"), Valor(QStringLiteral("OUTRA%1").arg(i)));
            q.setFloat(QStringLiteral("L"), Valor(loteTeste));
            q.setFloat(QStringLiteral("S"), Valor(qint64(90000 + i)));
            q.executar();
        }
    }

    Estacao &e2() { return *estacao2; }

    DialogosConfirmacao dialogos2;
    Conexao conexao2;
    std::unique_ptr<Estacao> estacao2;
    QStringList documentos;
    qint64 cabecas = 0;
};

class DuasEstacoesMotor : public ComMotor<DuasEstacoesTeste> {};

// Both stations read the same document; whichever confirms second is refused.
TEST_P(DuasEstacoesMotor, MesmoDocumentoLidoNasDuasEstacoes)
{
    const int n = 4;
    int recusas = 0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(documentos[i].toStdString());
        Estacao &primeira = i % 2 == 0 ? e() : e2();
        Estacao &segunda = i % 2 == 0 ? e2() : e();
        ler(primeira, documentos[i]);
        ler(segunda, documentos[i]);
        ASSERT_TRUE(primeira.operacaoTela.leuBrinco) << primeira.tela.lblMensagem.caption.toStdString();
        ASSERT_TRUE(segunda.operacaoTela.leuBrinco) << segunda.tela.lblMensagem.caption.toStdString();

        ler(primeira, QStringLiteral("900000"));
        EXPECT_EQ(primeira.tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!"))
            << primeira.tela.lblMensagemTecnica.caption.toStdString();

        ler(segunda, QStringLiteral("900000"));
        EXPECT_EQ(segunda.tela.lblMensagem.caption, MsgBrincoJaLido)
            << segunda.tela.lblMensagemTecnica.caption.toStdString();
        EXPECT_TRUE(segunda.tela.lblMensagemTecnica.caption.isEmpty()) << segunda.tela.lblMensagemTecnica.caption.toStdString();
        EXPECT_FALSE(segunda.operacaoTela.leuBrinco);
        EXPECT_FALSE(segunda.tela.btnConfirma.habilitado);
        EXPECT_EQ(segunda.operacaoTela.atalhoAcionado, Atalho::F2);
        EXPECT_FALSE(segunda.conexao().emTransacao());
        recusas += segunda.tela.lblMensagem.caption == MsgBrincoJaLido ? 1 : 0;
    }
    EXPECT_EQ(documentosRepetidos(), 0);
    EXPECT_EQ(registrosDoLote(), n);
    EXPECT_EQ(recusas, n);
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_TRUE(dialogos2.erros.isEmpty()) << dialogos2.erros.join(u'\n').toStdString();

    // The refused station is ready: the next document is registered.
    ler(e2(), documentos[n]);
    ler(e2(), QStringLiteral("900000"));
    EXPECT_EQ(e2().tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    EXPECT_EQ(registrosDoLote(), n + 1);
}

// Both stations at the same time, each on its own thread and connection,
// through the same documents in the same order: each reads the document,
// then both confirm at once.
TEST_P(DuasEstacoesMotor, AoMesmoTempoEmDuasThreads)
{
    const int n = 6;
    std::barrier sincronia(2);
    struct Resultado {
        int confirmados = 0;
        int recusados = 0;
        QStringList outros;
    };
    Resultado resultados[2];
    const ParametrosConexao parametros = banco->parametros();
    const QDate data = banco->dataAbate();
    const auto rodar = [&](int k) {
        DialogosConfirmacao d;
        Conexao c;
        c.abrir(parametros);
        Estacao f(c, d);
        configurarEstacao(f, data);
        abrirLote(f);
        for (int i = 0; i < n; ++i) {
            ler(f, documentos[i]);
            sincronia.arrive_and_wait();
            ler(f, QStringLiteral("900000"));
            const QString m = f.tela.lblMensagem.caption;
            if (m == QLatin1String("CONFIRMADO!") || m == QLatin1String("LOTE ENCERRADO!"))
                ++resultados[k].confirmados;
            else if (m == MsgBrincoJaLido && f.tela.lblMensagemTecnica.caption.isEmpty())
                ++resultados[k].recusados;
            else
                resultados[k].outros << documentos[i] + QStringLiteral(": ") + m + QStringLiteral(" | ")
                                            + f.tela.lblMensagemTecnica.caption + d.erros.join(u' ');
            sincronia.arrive_and_wait();
        }
    };
    std::thread a(rodar, 0);
    std::thread b(rodar, 1);
    a.join();
    b.join();

    EXPECT_EQ(documentosRepetidos(), 0);
    EXPECT_EQ(registrosDoLote(), n);
    EXPECT_EQ(resultados[0].confirmados + resultados[1].confirmados, n);
    EXPECT_EQ(resultados[0].recusados + resultados[1].recusados, n);
    EXPECT_TRUE(resultados[0].outros.isEmpty()) << resultados[0].outros.join(u'\n').toStdString();
    EXPECT_TRUE(resultados[1].outros.isEmpty()) << resultados[1].outros.join(u'\n').toStdString();
}

// An ear tag without a document read in two lots of the company: the lots
// are locked one by one, so the re-check inside the transaction looks at
// every lot of the date; the second confirmation is refused.
TEST_P(DuasEstacoesMotor, MesmoBrincoSemDocumentoEmDoisLotes)
{
    const qint64 outroLote =
        valor(QStringLiteral("SELECT MIN(L.ID_LOTE_ABATE) FROM ORBIS_PEC.LOTE_ABATE L "
                             "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                             "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = (SELECT DATA FROM ORBIS_PEC.LOTE_ABATE "
                             "WHERE ID_LOTE_ABATE = :P1) AND L.ID_LOTE_ABATE <> :P1"),
              Valor(loteTeste))
            .comoInteiro();
    ASSERT_GT(outroLote, 0) << "the demo day has one lot of company 1";
    const QString brinco = QStringLiteral("90080001");
    ler(e(), brinco);
    // The other station works the other lot.
    e2().RegistroAbate.idLoteAbate = Valor(outroLote);
    e2().AtualizarLote();
    e2().CarregarSiglasRastreabilidade(double(outroLote));
    e2().CalcularSequenciaAbate();
    e2().operacaoTela.atalhoAcionado = Atalho::F2;
    ler(e2(), brinco);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << e().tela.lblMensagem.caption.toStdString();
    ASSERT_TRUE(e2().operacaoTela.leuBrinco) << e2().tela.lblMensagem.caption.toStdString();

    ler(e(), QStringLiteral("900000"));
    EXPECT_EQ(e().tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!"))
        << e().tela.lblMensagemTecnica.caption.toStdString();
    ler(e2(), QStringLiteral("900000"));
    EXPECT_EQ(e2().tela.lblMensagem.caption, MsgBrincoJaLido) << e2().tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_FALSE(e2().operacaoTela.leuBrinco);
    EXPECT_FALSE(e2().conexao().emTransacao());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :P1"), Valor(brinco))
                  .comoInteiro(),
              1);
    // Read again in either lot, it is refused at once.
    ler(e2(), brinco);
    EXPECT_EQ(e2().tela.lblMensagem.caption, MsgBrincoJaLido);
    EXPECT_FALSE(e2().operacaoTela.leuBrinco);
}

// The database itself refuses a second registration of a document on a
// slaughter date and company; animals without a document (the lot's
// pseudo-tags) are not restricted by it.
TEST_P(DuasEstacoesMotor, BancoRecusaDocumentoRepetido)
{
    const qint64 idDia = valor(QStringLiteral("SELECT ID_DIA FROM ORBIS_PEC.DIA WHERE NUMERO_DIA = :P1"),
                               Valor(documentos[0]))
                             .comoInteiro();
    const auto inserir = [&](qint64 id, const Valor &dia, const QString &brinco) {
        Consulta q(conexao());
        q.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                "NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE, SEQUENCIA_ABATE) VALUES (:ID, :D, 1, :B, :DIA, :L, :ID)"));
        q.setFloat(QStringLiteral("ID"), Valor(id));
        q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
        q.setTexto(QStringLiteral("B"), Valor(brinco));
        q.setInteiro(QStringLiteral("DIA"), dia);
        q.setFloat(QStringLiteral("L"), Valor(loteTeste));
        q.executar();
    };
    inserir(80001, Valor(idDia), documentos[0]);
    EXPECT_THROW(inserir(80002, Valor(idDia), documentos[0]), Erro);
    qint64 id = 80010;
    for (const char *pseudo : {"NR", "SB", "SB-EX"}) {
        EXPECT_NO_THROW(inserir(++id, Valor(), QString::fromLatin1(pseudo)));
        EXPECT_NO_THROW(inserir(++id, Valor(), QString::fromLatin1(pseudo)));
    }
}

struct CasoLoteCheio {
    const char *nome;
    // How the second station's operator confirms.
    std::function<void(Estacao &)> confirmar;
};

void PrintTo(const CasoLoteCheio &c, std::ostream *os)
{
    *os << c.nome;
}

class LoteCheioTabela : public ComMotorECaso<DuasEstacoesTeste, CasoLoteCheio> {};

// The lot's last head: both stations read an animal; the one that confirms
// second is refused, whatever way it confirms, even with Confirma disabled.
TEST_P(LoteCheioTabela, UltimaCabecaRegistradaUmaVez)
{
    preencherLote(1);
    abrirLote(e());
    abrirLote(e2());
    ler(e(), documentos[0]);
    ler(e2(), documentos[1]);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << e().tela.lblMensagem.caption.toStdString();
    ASSERT_TRUE(e2().operacaoTela.leuBrinco) << e2().tela.lblMensagem.caption.toStdString();

    ler(e(), QStringLiteral("900000"));
    EXPECT_EQ(e().tela.lblMensagem.caption, QStringLiteral("LOTE ENCERRADO!"));
    EXPECT_EQ(registrosDoLote(), cabecas);

    caso().confirmar(e2());
    EXPECT_EQ(registrosDoLote(), cabecas) << "the lot got more registrations than heads";
    EXPECT_EQ(e2().tela.lblMensagem.caption, MsgLoteEsgotado) << e2().tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_TRUE(e2().tela.lblMensagemTecnica.caption.isEmpty()) << e2().tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_FALSE(e2().conexao().emTransacao());
    // The counters as the database has them; Confirma stays disabled.
    EXPECT_EQ(e2().RegistroAbate.quantidadeCbAbatidaLote.comoInteiro(), cabecas);
    EXPECT_EQ(e2().tela.lblDescricaoQtd.caption, QStringLiteral("%1 - %1").arg(cabecas));
    EXPECT_FALSE(e2().tela.btnConfirma.habilitado);
    EXPECT_TRUE(dialogos2.erros.isEmpty()) << dialogos2.erros.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, LoteCheioTabela,
    ::testing::Combine(
        motores,
        ::testing::Values(
            // The station still counts a head left: Confirma is enabled.
            CasoLoteCheio{"codigo900000", [](Estacao &f) { f.ExecutarTratado([&] { f.ProcessarCodigoLido(QStringLiteral("900000")); }); }},
            CasoLoteCheio{"botaoConfirma", [](Estacao &f) { f.ExecutarTratado([&] { f.BotaoClicado(f.tela.btnConfirma); }); }},
            // The station's counters show the lot full (Confirma disabled):
            // neither F12 nor the command barcode goes around it.
            CasoLoteCheio{"teclaF12ComConfirmaDesabilitado",
                          [](Estacao &f) {
                              f.AtualizarLote();
                              f.AtualizarBotaoConfirma();
                              ASSERT_FALSE(f.tela.btnConfirma.habilitado);
                              f.tela.KeyPreview = true;
                              f.ExecutarTratado([&] { f.TeclaPressionada(nullptr, Tecla::F12, {}); });
                          }},
            CasoLoteCheio{"codigo900000ComConfirmaDesabilitado",
                          [](Estacao &f) {
                              f.AtualizarLote();
                              f.AtualizarBotaoConfirma();
                              ASSERT_FALSE(f.tela.btnConfirma.habilitado);
                              f.ExecutarTratado([&] { f.ProcessarCodigoLido(QStringLiteral("900000")); });
                          }})),
    nomeMotorECaso<CasoLoteCheio>);

INSTANTIATE_TEST_SUITE_P(Motores, DuasEstacoesMotor, motores, nomeDoMotor);

// ---- Nothing of one animal reaches the next ----------------------------------------------

class ProximoAnimalTeste : public ConfirmacaoTeste {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        escolherLote();
    }
    void confirmar(const QString &brinco)
    {
        e().btnConfirmaClick();
        ASSERT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
        ASSERT_EQ(registrosDoBrinco(brinco), 1);
    }
};

TEST_F(ProximoAnimalTeste, TipificacaoEQualidadeSaoDeUmAnimal)
{
    e().Parametros.NaoAlteraClassifPontoAnt = Valor(1);
    const Valor tipificacao(valor(QStringLiteral("SELECT MAX(ID_TIPIFICACAO_CARCACA) FROM ORBIS_PEC.TIPIFICACAO_CARCACA")).comoInteiro());
    const Valor qualidade(valor(QStringLiteral("SELECT MAX(ID_QUALIDADE_CARCACA) FROM ORBIS_PEC.QUALIDADE_CARCACA")).comoInteiro());
    prepararAnimal(QStringLiteral("BR6001"));
    t().DBLkTipificacao.chave = tipificacao;
    t().DBLkQualidade.chave = qualidade;
    e().RegistroAbate.Tipificacao.idTipificacao = tipificacao;
    e().RegistroAbate.Qualidade.idQualidade = qualidade;
    confirmar(QStringLiteral("BR6001"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6001"), QStringLiteral("ID_TIPIFICACAO")).comoInteiro(), tipificacao.comoInteiro());

    // The screen shows none for the next animal, and none is written.
    EXPECT_TRUE(t().DBLkTipificacao.chave.isNull());
    EXPECT_TRUE(t().DBLkQualidade.chave.isNull());
    prepararAnimal(QStringLiteral("BR6002"));
    confirmar(QStringLiteral("BR6002"));
    EXPECT_TRUE(colunaDoBrinco(QStringLiteral("BR6002"), QStringLiteral("ID_TIPIFICACAO")).isNull());
    EXPECT_TRUE(colunaDoBrinco(QStringLiteral("BR6002"), QStringLiteral("ID_QUALIDADE")).isNull());
}

TEST_F(ProximoAnimalTeste, BrincoDigitadoNaoMarcaOProximo)
{
    prepararAnimal(QStringLiteral("BR6003"));
    e().operacaoTela.brincoManual = 1;
    confirmar(QStringLiteral("BR6003"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6003"), QStringLiteral("MANUAL")).comoInteiro(), 1);
    EXPECT_EQ(e().operacaoTela.brincoManual, 0);
    prepararAnimal(QStringLiteral("BR6004"));
    confirmar(QStringLiteral("BR6004"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6004"), QStringLiteral("MANUAL")).comoInteiro(), 0);
}

TEST_F(ProximoAnimalTeste, CaixaDeDesclassificacaoManualLimpa)
{
    prepararAnimal(QStringLiteral("BR6005"));
    // F8 with a manual disqualification active shows the canal's motive.
    e().RegistroAbate.anomalias.desclassificadoCanaleta = true;
    t().dblkDesclassificacao.texto = QStringLiteral("DESCL. CANALETA");
    confirmar(QStringLiteral("BR6005"));
    EXPECT_TRUE(t().dblkDesclassificacao.textoExibido().isEmpty()) << t().dblkDesclassificacao.textoExibido().toStdString();
    EXPECT_FALSE(e().RegistroAbate.anomalias.desclassificadoCanaleta);
}

TEST_F(ProximoAnimalTeste, CrachaEhDeUmAnimal)
{
    prepararAnimal(QStringLiteral("BR6006"));
    e().RegistroAbate.numeroCracha = Valor(QStringLiteral("C61"));
    confirmar(QStringLiteral("BR6006"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6006"), QStringLiteral("CRACHA")).comoTexto(), QStringLiteral("C61"));
    EXPECT_EQ(t().edtCracha.texto(), QStringLiteral("?"));
    prepararAnimal(QStringLiteral("BR6007"));
    confirmar(QStringLiteral("BR6007"));
    EXPECT_TRUE(colunaDoBrinco(QStringLiteral("BR6007"), QStringLiteral("CRACHA")).isNull());
}

// The species and the stamp carry over: the screen keeps showing what the
// next registration is written with.
TEST_F(ProximoAnimalTeste, EspecieECarimboContinuamVisiveis)
{
    prepararAnimal(QStringLiteral("BR6008"));
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    e().RegistroAbate.id_recebimento_gado = Valor(7);
    t().DBLkGenero.chave = Valor(1);
    t().dblkCarimbo.chave = Valor(7);
    confirmar(QStringLiteral("BR6008"));
    EXPECT_EQ(t().DBLkGenero.chave, e().RegistroAbate.especie.idEspecieGado);
    EXPECT_EQ(t().dblkCarimbo.chave, e().RegistroAbate.id_recebimento_gado);
    prepararAnimal(QStringLiteral("BR6009"));
    confirmar(QStringLiteral("BR6009"));
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6009"), QStringLiteral("ID_ESPECIE")).comoInteiro(), 1);
    EXPECT_EQ(colunaDoBrinco(QStringLiteral("BR6009"), QStringLiteral("ID_RECEBIMENTO_GADO")).comoInteiro(), 7);
    // F3 (the picker cancelled): the stamp is the lot's; it goes from both.
    e().operacaoTela.atalhoAcionado = Atalho::F3;
    e().ExecutarTratado([&] { e().ExecutarAtalho(); });
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_TRUE(e().RegistroAbate.id_recebimento_gado.isNull());
    EXPECT_TRUE(t().dblkCarimbo.chave.isNull());
}

// The chronology rule with the age band unknown (badge and age handled at
// control point #2): the age is asked for, nothing is written.
TEST_F(ProximoAnimalTeste, CronologiaSemFaixaNaoJulga)
{
    // An animal whose age band is unknown is not judged by the chronology
    // rule: it is written, without the rule's motive in its history.
    TF_PontoControleRastreabilidade1 &f = e();
    f.Parametros.ponto_desclass_cronologia = Valor(QStringLiteral("CAL"));
    f.RegistroAbate.destino.exigenciaCronologia = Valor(1);
    f.RegistroAbate.destino.mesMaximoCronologia = Valor(30);
    f.RegistroAbate.destino.motivoDesclassCronologia = Valor(QStringLiteral("CRONO"));
    prepararAnimal(QStringLiteral("BR6010"));
    t().edtIdade.setTexto(QString());
    f.RegistroAbate.idade = TIdade();
    confirmar(QStringLiteral("BR6010"));
    for (const LinhaHistorico &h : historico(colunaDoBrinco(QStringLiteral("BR6010"), QStringLiteral("ID_REGISTRO_ABATE")).comoInteiro()))
        EXPECT_NE(h.motivo, QStringLiteral("CRONO"));
}

} // namespace
