// The commit's correlation step against the local ECOTRACE service running
// in this process: a correlation the service takes is committed with the
// registration; one it refuses, or a service that cannot be reached, rolls
// the registration and its history back, paints the message line red and
// shows the error as the technical message.
#include "confirmacao_apoio.h"

#include "servico_ecotrace.h"

#include "ecotrace/correlacionamento.h"
#include "ecotrace/reconciliacao.h"

#include <QFile>
#include <QTemporaryDir>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using namespace rastro;
using namespace rastro::teste;

namespace {

class CorrelacionamentoEstacaoTeste : public ConfirmacaoTeste {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        servico = std::make_unique<ServicoEcotrace>(CredenciaisEcotrace{
            QString(), banco->opcoes().usuarioEcotrace, senhaEcotraceDemo(banco->opcoes())});
        ASSERT_NE(servico->iniciar(0), 0);
        apontarPara(servico->urlBase());
        // FormShow's Q_TestaMetodo: the integration is configured.
        e().Q_TestaMetodo.abrir();
        ASSERT_FALSE(e().Q_TestaMetodo.vazia());
        escolherLote();
    }

    void apontarPara(const QString &url)
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'"));
        q.setTexto(QStringLiteral("URL"), Valor(url));
        q.executar();
    }

    QList<RequisicaoRecebida> correlacoes() const
    {
        QList<RequisicaoRecebida> r;
        for (const auto &req : servico->requisicoes())
            if (ServicoEcotrace::operacaoDoCaminho(req.caminho) == QLatin1String("EnviaCorrelacionamentoAbate"))
                r.append(req);
        return r;
    }

    std::unique_ptr<ServicoEcotrace> servico;
};

TEST_F(CorrelacionamentoEstacaoTeste, CorrelacaoAceitaEConfirmada)
{
    prepararAnimal(QStringLiteral("BR5001"));
    // The correlation's statement joins the registration's species.
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    const qint64 sequencia = proximaSequencia();
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    ASSERT_EQ(registrosDoBrinco(QStringLiteral("BR5001")), 1);
    const auto enviadas = correlacoes();
    ASSERT_EQ(enviadas.size(), 1);
    // The message was read inside the transaction: it carries the new row.
    const QJsonObject corpo = QJsonDocument::fromJson(enviadas[0].corpo).object();
    EXPECT_EQ(corpo.value(QStringLiteral("v_nr_sequencial")).toInteger(), sequencia);
    EXPECT_EQ(corpo.value(QStringLiteral("v_dt_abate")).toString(), banco->dataAbate().toString(Qt::ISODate));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG WHERE SITUACAO = 'Executada'")).comoInteiro(), 1);
}

TEST_F(CorrelacionamentoEstacaoTeste, CorrelacaoSemLinhaNaoEnviaERegistraOMotivo)
{
    // No species: the correlation's statement finds no row.
    prepararAnimal(QStringLiteral("BR5003"));
    e().RegistroAbate.especie.idEspecieGado = Valor();
    e().btnConfirmaClick();

    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    ASSERT_EQ(registrosDoBrinco(QStringLiteral("BR5003")), 1);
    EXPECT_TRUE(correlacoes().isEmpty()) << "a message of nulls and zeros went out";
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG")).comoInteiro(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG WHERE SITUACAO = 'Executada'")).comoInteiro(), 0);
    const QString retorno = valor(QStringLiteral("SELECT JSON_RETORNO FROM ORBIS_MAT.INTEGRACAO_LOG")).comoTexto();
    EXPECT_TRUE(retorno.contains(QStringLiteral("não tem dados de correlacionamento"))) << retorno.toStdString();
    EXPECT_TRUE(retorno.contains(QStringLiteral("espécie não cadastrada"))) << retorno.toStdString();
}

// The service took the correlation, then the label printer failed and the
// registration was rolled back (the operator moved on to the next animal):
// the log says so in a row of its own, and the reconciliation of the day
// lists that correlation as one without registration, beside a
// registration committed without an accepted correlation.
TEST_F(CorrelacionamentoEstacaoTeste, ImpressoraFalhaDepoisDaCorrelacaoEAReconciliacaoAcha)
{
    QTemporaryDir pasta;
    QFile portas(pasta.filePath(QStringLiteral("printer-ports.ini")));
    portas.open(QIODevice::WriteOnly);
    portas.write("[tempos]\ntempoConexaoMs=1000\ntempoEscritaMs=1000\n");
    portas.close();
    qputenv("RASTRO_PRINTER_PORTS", portas.fileName().toUtf8());
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const QString parada = QStringLiteral("tcp://127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));

    // Every third label fails; the fourth animal has no species (nothing sent).
    const QStringList brincos{QStringLiteral("BR8001"), QStringLiteral("BR8002"), QStringLiteral("BR8003"),
                              QStringLiteral("BR8004")};
    qint64 idDesfeito = 0;
    for (int i = 0; i < brincos.size(); ++i) {
        prepararAnimal(brincos[i]);
        e().RegistroAbate.especie.idEspecieGado = i == 3 ? Valor() : Valor(1);
        e().Parametros.portaImpressora = i == 2 ? parada : pasta.filePath(QStringLiteral("zebra.prn"));
        e().btnConfirmaClick();
        if (i == 2) {
            EXPECT_TRUE(t().lblMensagemTecnica.caption.contains(QStringLiteral("Problemas ao abrir a porta")))
                << t().lblMensagemTecnica.caption.toStdString();
            idDesfeito = e().RegistroAbate.idRegistroAbate.comoInteiro();
        } else {
            EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
        }
    }
    qunsetenv("RASTRO_PRINTER_PORTS");
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("BR8003")), 0);
    EXPECT_EQ(correlacoes().size(), 3);

    // The rollback's own row, under the correlation's key.
    Consulta q(conexao());
    q.setSql(QStringLiteral("SELECT IDENTIFICADOR, MENSAGEM_RETORNO FROM ORBIS_MAT.INTEGRACAO_LOG WHERE JSON_ENVIO = :E"));
    q.setTexto(QStringLiteral("E"), Valor(EnvioCorrelacionamentoDesfeito()));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_TRUE(q.campo(0).comoTexto().contains(QStringLiteral(" - Registro %1 - Brinco BR8003 - ").arg(idDesfeito)))
        << q.campo(0).comoTexto().toStdString();
    EXPECT_TRUE(q.campo(1).comoTexto().contains(QStringLiteral("Problemas ao abrir a porta"))) << q.campo(1).comoTexto().toStdString();

    const ReconciliacaoCorrelacionamentos r = ReconciliarCorrelacionamentos(conexao(), banco->dataAbate(), 1);
    EXPECT_EQ(r.registros, 3);
    EXPECT_EQ(r.correlacionamentosAceitos, 3);
    ASSERT_EQ(r.semRegistro.size(), 1u) << r.texto().toStdString();
    EXPECT_EQ(r.semRegistro[0].idRegistroAbate, idDesfeito);
    EXPECT_TRUE(r.semRegistro[0].desfeito);
    EXPECT_TRUE(r.semRegistro[0].identificador.startsWith(QStringLiteral("Lote "))) << r.semRegistro[0].identificador.toStdString();
    ASSERT_EQ(r.semCorrelacionamento.size(), 1u) << r.texto().toStdString();
    EXPECT_EQ(r.semCorrelacionamento[0].idRegistroAbate, idDoBrinco(QStringLiteral("BR8004")));
    EXPECT_EQ(r.semCorrelacionamento[0].situacao, QStringLiteral("Falha na Execução"));
    EXPECT_FALSE(r.consistente());
    // Another company's view holds none of them.
    EXPECT_TRUE(ReconciliarCorrelacionamentos(conexao(), banco->dataAbate(), 2).consistente());
}

struct CasoFalhaEcotrace {
    const char *nome;
    bool inalcancavel;   // nothing listens at the integration's address
    int status;          // otherwise, the service answers the correlation with this status three times
    QString mensagemTecnica; // empty: only the prefix is checked
};

class FalhaEcotraceTabela : public CorrelacionamentoEstacaoTeste,
                            public ::testing::WithParamInterface<CasoFalhaEcotrace> {};

TEST_P(FalhaEcotraceTabela, DesfazTudoEMantemOAnimal)
{
    const CasoFalhaEcotrace &c = GetParam();
    if (c.inalcancavel) {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        const quint16 porta = livre.serverPort();
        livre.close();
        apontarPara(QStringLiteral("http://127.0.0.1:%1").arg(porta));
    } else {
        RespostaRoteirizada r;
        r.caminho = QStringLiteral("CorrelacionamentoAbate");
        r.status = c.status;
        r.corpo = "{\"error\":\"Escala n\\u00e3o encontrada\"}";
        r.vezes = 3;
        servico->adicionarRoteiro(r);
    }
    prepararAnimal(QStringLiteral("BR5002"));
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    TAnomalia &a = e().RegistroAbate.anomalias;
    a.DIA.validar = a.DIA.desclassificado = true;
    const qint64 registros = totalRegistros();
    const qint64 historicoAntes = totalHistorico();

    e().btnConfirmaClick();

    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, 123);
    EXPECT_EQ(t().pnlAtalhoConfirma.cor, Cor::DestaqueAtalho);
    if (c.mensagemTecnica.isEmpty())
        EXPECT_TRUE(t().lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")));
    else
        EXPECT_EQ(t().lblMensagemTecnica.caption, QStringLiteral("Mensagem Técnica: ") + c.mensagemTecnica);
    EXPECT_EQ(t().lblMensagemTecnica.corFonte, Cor::Branco);
    EXPECT_EQ(t().lblMensagemTecnica.tamanhoFonte, 11);
    EXPECT_EQ(totalRegistros(), registros);
    EXPECT_EQ(totalHistorico(), historicoAntes);
    EXPECT_FALSE(conexao().emTransacao());
    const qint64 idFalho = e().RegistroAbate.idRegistroAbate.comoInteiro();
    EXPECT_EQ(e().RegistroAbate.numeroBrinco.comoTexto(), QStringLiteral("BR5002"));
    EXPECT_TRUE(e().RegistroAbate.anomalias.DIA.desclassificado);

    // The service back: confirming again writes the animal with a new id.
    servico->limparRoteiro();
    apontarPara(servico->urlBase());
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    ASSERT_EQ(registrosDoBrinco(QStringLiteral("BR5002")), 1);
    const qint64 id = idDoBrinco(QStringLiteral("BR5002"));
    EXPECT_GT(id, idFalho);
    EXPECT_EQ(historico(id), (std::vector<LinhaHistorico>{{QStringLiteral("B#D.I.A."), QStringLiteral("NE"), QStringLiteral("CAL")}}));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, FalhaEcotraceTabela,
    ::testing::Values(CasoFalhaEcotrace{"servicoRecusa", false, 500, QStringLiteral("Escala não encontrada")},
                      CasoFalhaEcotrace{"servicoInalcancavel", true, 0, QString()}),
    [](const ::testing::TestParamInfo<CasoFalhaEcotrace> &i) { return std::string(i.param.nome); });

} // namespace
