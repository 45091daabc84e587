// Events that reach the station while a registration is being committed,
// and one key press, one dispatch.
//
// - The held-events queue on its own: order, nesting, a commit opened by a
//   held event, the hand-over when the last commit ends.
// - Reader packets that arrive while the commit waits on a stalled local
//   ECOTRACE service: nothing runs inside the commit, one correlation per
//   registration, the packets run afterwards in arrival order.
// - F12 pressed with the ear-tag field focused and key preview back on
//   confirms once.
#include "confirmacao_apoio.h"

#include "servico_ecotrace.h"

#include "enterprise/demo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

using namespace rastro;
using namespace rastro::teste;

namespace {

// ---- The queue ------------------------------------------------------------------------------

TEST(RetencaoEventos, SemConfirmacaoNadaERetido)
{
    TRetencaoEventos r;
    EXPECT_FALSE(r.retendo());
    EXPECT_FALSE(r.confirmando());
    r.processar(); // nothing to run
    EXPECT_EQ(r.pendentes(), 0u);
}

TEST(RetencaoEventos, RetidosRodamEmOrdemQuandoAConfirmacaoTermina)
{
    TRetencaoEventos r;
    QStringList rodados;
    int encerramentos = 0;
    r.aoEncerrar = [&] { ++encerramentos; };
    {
        const TRetencaoEventos::Escopo confirmacao(r);
        EXPECT_TRUE(r.confirmando());
        r.adicionar([&] { rodados << "a"; });
        {
            const TRetencaoEventos::Escopo interna(r); // nested scopes: still one commit
            r.adicionar([&] { rodados << "b"; });
        }
        EXPECT_EQ(encerramentos, 0);
        r.processar(); // a commit is open: nothing runs
        EXPECT_TRUE(rodados.isEmpty());
    }
    EXPECT_EQ(encerramentos, 1);
    EXPECT_FALSE(r.confirmando());
    EXPECT_TRUE(r.retendo()); // still waiting: a new event goes behind them
    r.adicionar([&] { rodados << "c"; });
    r.processar();
    EXPECT_EQ(rodados, QStringList({"a", "b", "c"}));
    EXPECT_FALSE(r.retendo());
}

TEST(RetencaoEventos, EventoRetidoQueConfirmaRetemOsQueChegamDentroDele)
{
    TRetencaoEventos r;
    QStringList rodados;
    {
        const TRetencaoEventos::Escopo confirmacao(r);
        r.adicionar([&] {
            rodados << "confirma";
            const TRetencaoEventos::Escopo segunda(r);
            // Arrives during the second commit: held behind "depois".
            r.adicionar([&] { rodados << "dentro"; });
            r.processar(); // the second commit is open
        });
        r.adicionar([&] {
            rodados << "depois";
            r.processar(); // a run is going on further up: it takes the rest
        });
    }
    r.processar();
    EXPECT_EQ(rodados, QStringList({"confirma", "depois", "dentro"}));
    EXPECT_EQ(r.pendentes(), 0u);
}

// ---- Packets during a commit that waits on the ECOTRACE service ------------------------------

struct CasoPacotesDuranteConfirmacao {
    const char *nome;
    QStringList pacotes;          // sent, in this order, while the commit waits
    QStringList brincosGravados;  // registered afterwards, in order of sequence
    QString brincoEmEspera;       // the ear tag read and waiting afterwards ("" = none)
    QString mensagemFinal;
};

void PrintTo(const CasoPacotesDuranteConfirmacao &c, std::ostream *os) { *os << c.nome; }

class PacotesDuranteConfirmacao : public ConfirmacaoTeste,
                                  public ::testing::WithParamInterface<CasoPacotesDuranteConfirmacao> {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        servico = std::make_unique<ServicoEcotrace>(CredenciaisEcotrace{
            QString(), banco->opcoes().usuarioEcotrace, senhaEcotraceDemo(banco->opcoes())});
        ASSERT_NE(servico->iniciar(0), 0);
        Consulta q(conexao());
        q.setSql(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'"));
        q.setTexto(QStringLiteral("URL"), Valor(servico->urlBase()));
        q.executar();
        e().Q_TestaMetodo.abrir();
        ASSERT_FALSE(e().Q_TestaMetodo.vazia());
        escolherLote();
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

TEST_P(PacotesDuranteConfirmacao, RodamDepoisDaConfirmacaoEmOrdem)
{
    const CasoPacotesDuranteConfirmacao &c = GetParam();
    const qint64 registrosAntes = totalRegistros();
    const qint64 primeiraSequencia = proximaSequencia();

    // The service stalls on the first correlation (within the client's read
    // time-out), so the commit waits in its local event loop.
    RespostaRoteirizada lenta;
    lenta.caminho = QStringLiteral("CorrelacionamentoAbate");
    lenta.atrasoMs = 600;
    servico->adicionarRoteiro(lenta);

    prepararAnimal(QStringLiteral("90060001"));
    e().RegistroAbate.especie.idEspecieGado = Valor(1);
    e().operacaoTela.atalhoAcionado = Atalho::F2;

    // The reader delivers its packets as soon as the service holds the
    // correlation: the commit is waiting then.
    bool enviados = false;
    bool confirmandoAoEnviar = false;
    size_t retidosAoEnviar = 0;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (enviados || correlacoes().isEmpty())
            return;
        enviados = true;
        confirmandoAoEnviar = e().eventosRetidos.confirmando();
        for (const QString &p : c.pacotes)
            e().Leitores.ComDataPacket.receber(p.toLatin1());
        retidosAoEnviar = e().eventosRetidos.pendentes();
    });
    vigia.start();

    // F12 (the form previews it): the window's event boundary.
    ASSERT_TRUE(t().KeyPreview);
    e().ExecutarEvento([&] { e().TeclaPressionada(nullptr, Tecla::F12, TShiftState()); });
    vigia.stop();

    ASSERT_TRUE(enviados) << "the commit never waited on the service";
    EXPECT_TRUE(confirmandoAoEnviar);
    EXPECT_EQ(retidosAoEnviar, size_t(c.pacotes.size()));
    EXPECT_EQ(e().eventosRetidos.pendentes(), 0u);
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_FALSE(t().lblMensagemTecnica.caption.contains(QStringLiteral("Nenhuma transação")))
        << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(t().lblMensagemTecnica.caption, QString());
    EXPECT_EQ(t().lblMensagem.caption, c.mensagemFinal);
    EXPECT_FALSE(conexao().emTransacao());

    // One registration per animal, with consecutive sequences.
    EXPECT_EQ(totalRegistros(), registrosAntes + c.brincosGravados.size());
    for (int i = 0; i < c.brincosGravados.size(); ++i) {
        const QString &brinco = c.brincosGravados[i];
        EXPECT_EQ(registrosDoBrinco(brinco), 1) << brinco.toStdString();
        EXPECT_EQ(colunaDoBrinco(brinco, QStringLiteral("SEQUENCIA_ABATE")).comoInteiro(), primeiraSequencia + i)
            << brinco.toStdString();
    }
    // The first animal's correlation went out exactly once, first; none
    // went out twice. (An animal read afterwards has no species, so what its
    // correlation carries depends on the correlation's own rules.)
    const auto enviadas = correlacoes();
    ASSERT_GE(enviadas.size(), 1);
    EXPECT_LE(enviadas.size(), c.brincosGravados.size());
    QList<qint64> sequencias;
    for (const auto &req : enviadas)
        sequencias << QJsonDocument::fromJson(req.corpo).object().value(QStringLiteral("v_nr_sequencial")).toInteger();
    EXPECT_EQ(sequencias.first(), primeiraSequencia);
    EXPECT_EQ(sequencias.count(primeiraSequencia), 1);

    // The ear tag that came after the commit is read and waits.
    if (c.brincoEmEspera.isEmpty()) {
        EXPECT_FALSE(e().operacaoTela.leuBrinco);
    } else {
        EXPECT_TRUE(e().operacaoTela.leuBrinco);
        EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(c.brincoEmEspera));
        EXPECT_EQ(t().edtBrinco.texto(), c.brincoEmEspera);
        EXPECT_EQ(registrosDoBrinco(c.brincoEmEspera), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, PacotesDuranteConfirmacao,
    ::testing::Values(
        // "900000" finds the next animal without an ear tag; the tag is read after it.
        CasoPacotesDuranteConfirmacao{"confirmaEDepoisBrinco",
                                      {QStringLiteral("900000"), QStringLiteral("90060002")},
                                      {QStringLiteral("90060001")},
                                      QStringLiteral("90060002"),
                                      QStringLiteral("D.I.A. Não Localizado!")},
        // The next animal's tag, then its "900000": both animals registered.
        CasoPacotesDuranteConfirmacao{"brincoEDepoisConfirma",
                                      {QStringLiteral("90060003"), QStringLiteral("900000")},
                                      {QStringLiteral("90060001"), QStringLiteral("90060003")},
                                      QString(),
                                      QStringLiteral("CONFIRMADO!")},
        // A second "900000" scanned by mistake (a double F12): the line
        // keeps saying the animal was registered.
        CasoPacotesDuranteConfirmacao{"confirmaRepetido",
                                      {QStringLiteral("900000")},
                                      {QStringLiteral("90060001")},
                                      QString(),
                                      QStringLiteral("CONFIRMADO!")}),
    [](const ::testing::TestParamInfo<CasoPacotesDuranteConfirmacao> &i) { return std::string(i.param.nome); });

// ---- After a failed confirmation, the next animal --------------------------------------------

// The station on a serial reader (or the reader line "L"), as the window runs
// it (every event through the event boundary, then FinalizarEvento). A
// confirmation fails (the label printer is down, or the ECOTRACE service
// stays silent); the next animal's ear tag is then read, during the failing
// confirmation or after it, and its "900000": the new animal is registered,
// the one that failed is named as not registered, nothing is dropped.
enum class Falha { ImpressoraParada, ServicoMudo };

struct CasoAposFalha {
    const char *nome;
    Falha falha;
    const char *tipoLeitor;
    bool brincoDuranteAConfirmacao; // the next tag arrives while the confirmation waits
};

void PrintTo(const CasoAposFalha &c, std::ostream *os) { *os << c.nome; }

class AposConfirmacaoComFalha : public ConfirmacaoTeste, public ::testing::WithParamInterface<CasoAposFalha> {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        QFile f(pasta.filePath(QStringLiteral("printer-ports.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[tempos]\ntempoConexaoMs=1000\ntempoEscritaMs=1000\n");
        f.close();
        qputenv("RASTRO_PRINTER_PORTS", f.fileName().toUtf8());
        e().Parametros.tipo_leitor = Valor(QString::fromLatin1(GetParam().tipoLeitor));
        e().eventoConcluido = [this] { e().ExecutarTratado([this] { e().FinalizarEvento(); }); };
        escolherLote();
        e().operacaoTela.atalhoAcionado = Atalho::F2;
    }
    void TearDown() override { qunsetenv("RASTRO_PRINTER_PORTS"); }

    // A code from the serial reader through the event boundary.
    void ler(const QString &codigo) { e().ExecutarEvento([&] { e().ComDataPacketPacket(codigo); }); }

    QTemporaryDir pasta;
    std::unique_ptr<ServicoEcotrace> servico;
};

TEST_P(AposConfirmacaoComFalha, ProximoBrincoEhOProximoAnimal)
{
    const CasoAposFalha &c = GetParam();
    // Two documents of the lot (sex, age and breed known).
    const QStringList documentos = documentosDemoPendentesDoLote(conexao(), loteTeste);
    ASSERT_GE(documentos.size(), 2);
    const QString anterior = documentos[0];
    const QString proximo = documentos[1];
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const QString portaParada = QStringLiteral("tcp://127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    if (c.falha == Falha::ImpressoraParada) {
        // Labels at this point, to a printer that is not there.
        e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
        e().Parametros.pontoLeituraCracha = Valor(1);
        e().Parametros.portaImpressora = portaParada;
    } else {
        // A service that takes the connection and never answers.
        servico = std::make_unique<ServicoEcotrace>(CredenciaisEcotrace{
            QString(), banco->opcoes().usuarioEcotrace, senhaEcotraceDemo(banco->opcoes())});
        ASSERT_NE(servico->iniciar(0), 0);
        Consulta q(conexao());
        q.setSql(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'"));
        q.setTexto(QStringLiteral("URL"), Valor(servico->urlBase()));
        q.executar();
        e().Q_TestaMetodo.abrir();
        ASSERT_FALSE(e().Q_TestaMetodo.vazia());
        RespostaRoteirizada mudo;
        mudo.caminho = QStringLiteral("CorrelacionamentoAbate");
        mudo.atrasoMs = 1500;
        mudo.vezes = 3;
        servico->adicionarRoteiro(mudo);
    }

    ler(anterior);
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    // The correlation's statement joins the registration's species.
    e().RegistroAbate.especie.idEspecieGado = Valor(1);

    // The next animal's tag: from the reader while the confirmation waits
    // (held until it ends), or after it.
    QTimer vigia;
    bool enviado = false;
    if (c.brincoDuranteAConfirmacao) {
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!enviado && e().eventosRetidos.confirmando()) {
                enviado = true;
                e().Leitores.ComDataPacket.receber(proximo.toLatin1());
            }
        });
        vigia.start();
    }
    ler(QStringLiteral("900000"));
    vigia.stop();
    EXPECT_EQ(registrosDoBrinco(anterior), 0);
    EXPECT_TRUE(t().lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")) || enviado)
        << t().lblMensagem.caption.toStdString();
    if (!c.brincoDuranteAConfirmacao) {
        // The failure stays on the line, in red.
        EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho) << t().lblMensagem.caption.toStdString();
        EXPECT_FALSE(t().lblMensagem.caption.isEmpty());
        EXPECT_TRUE(t().lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")));
        ler(proximo);
    } else {
        ASSERT_TRUE(enviado) << "the confirmation never waited";
    }

    // The new animal is the one at the station; the one that failed is named.
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(proximo));
    EXPECT_TRUE(e().operacaoTela.leuBrinco);
    EXPECT_TRUE(t().lblMensagem.caption.startsWith(
        QStringLiteral("ANIMAL ANTERIOR NÃO REGISTRADO (brinco %1)! ").arg(anterior)))
        << t().lblMensagem.caption.toStdString();
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);

    // The printer and the service back: "900000" registers the new animal only.
    e().Parametros.portaImpressora = pasta.filePath(QStringLiteral("zebra.prn"));
    if (servico)
        servico->limparRoteiro();
    ler(QStringLiteral("900000"));
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(registrosDoBrinco(proximo), 1);
    EXPECT_EQ(registrosDoBrinco(anterior), 0);
    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, AposConfirmacaoComFalha,
    ::testing::Values(CasoAposFalha{"impressoraParadaLeitorSerial", Falha::ImpressoraParada, "S", false},
                      CasoAposFalha{"impressoraParadaLinhaDeLeitura", Falha::ImpressoraParada, "L", false},
                      CasoAposFalha{"servicoMudoLeitorSerial", Falha::ServicoMudo, "S", false},
                      CasoAposFalha{"servicoMudoBrincoDuranteAConfirmacao", Falha::ServicoMudo, "S", true}),
    [](const ::testing::TestParamInfo<CasoAposFalha> &i) { return std::string(i.param.nome); });

// A code the station is not waiting for is said, never dropped in silence:
// the next animal's tag while the current one is still being worked.
TEST_F(ConfirmacaoTeste, BrincoForaDeHoraNaoSomeEmSilencio)
{
    escolherLote();
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().ExecutarEvento([&] { e().ComDataPacketPacket(QStringLiteral("90090011")); });
    ASSERT_TRUE(e().operacaoTela.leuBrinco);
    e().ExecutarEvento([&] { e().ComDataPacketPacket(QStringLiteral("S2")); });
    ASSERT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F5);
    e().ExecutarEvento([&] { e().ComDataPacketPacket(QStringLiteral("90090012")); });
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("Leitura \"90090012\" ignorada: confirme o animal atual (F12) ou "
                                                       "pressione F2 para ler outro brinco."));
    EXPECT_EQ(t().lblMensagem.corFonte, Cor::Vermelho);
    EXPECT_EQ(e().RegistroAbate.numeroBrinco, Valor(QStringLiteral("90090011")));
}

// ---- One F12, one confirmation ---------------------------------------------------------------

enum class LeituraBrinco { TeclaF2, TeclaEnter, Leitor };

struct CasoUmF12 {
    const char *nome;
    LeituraBrinco leitura;
};

void PrintTo(const CasoUmF12 &c, std::ostream *os) { *os << c.nome; }

class UmF12UmaConfirmacao : public ConfirmacaoTeste, public ::testing::WithParamInterface<CasoUmF12> {};

TEST_P(UmF12UmaConfirmacao, ComOCampoDoBrincoFocado)
{
    const CasoUmF12 &c = GetParam();
    escolherLote();
    const qint64 registrosAntes = totalRegistros();
    const QString brinco = QStringLiteral("90070001");

    // The ear-tag step: its field focused (key preview off while it is).
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().HabilitarEFocar(t().edtBrinco);
    ASSERT_EQ(t().foco, &t().edtBrinco);
    ASSERT_FALSE(t().KeyPreview);
    switch (c.leitura) {
    case LeituraBrinco::TeclaF2:
    case LeituraBrinco::TeclaEnter:
        e().ExecutarEvento([&] { e().TextoDigitado(t().edtBrinco, brinco); });
        e().ExecutarEvento([&] {
            e().TeclaPressionada(&t().edtBrinco, c.leitura == LeituraBrinco::TeclaF2 ? Atalho::F2 : Tecla::Enter,
                                 TShiftState());
        });
        break;
    case LeituraBrinco::Leitor:
        t().KeyPreview = true; // as the field's KeyDown leaves it
        e().ExecutarEvento([&] { e().ComDataPacketPacket(brinco); });
        break;
    }
    ASSERT_TRUE(e().operacaoTela.leuBrinco) << t().lblMensagem.caption.toStdString();
    ASSERT_EQ(t().foco, &t().edtBrinco);
    ASSERT_TRUE(t().KeyPreview);

    // One F12 with the ear-tag field still focused.
    e().ExecutarEvento([&] { e().TeclaPressionada(&t().edtBrinco, Tecla::F12, TShiftState()); });

    EXPECT_TRUE(dialogos.erros.isEmpty()) << dialogos.erros.join(u'\n').toStdString();
    EXPECT_EQ(registrosDoBrinco(brinco), 1);
    EXPECT_EQ(totalRegistros(), registrosAntes + 1);
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    EXPECT_EQ(t().lblMensagemTecnica.caption, QString());
    EXPECT_EQ(e().operacaoTela.atalhoAcionado, Atalho::F2);
}

INSTANTIATE_TEST_SUITE_P(Tabela, UmF12UmaConfirmacao,
                         ::testing::Values(CasoUmF12{"brincoAceitoComF2", LeituraBrinco::TeclaF2},
                                           CasoUmF12{"brincoAceitoComEnter", LeituraBrinco::TeclaEnter},
                                           CasoUmF12{"brincoDoLeitor", LeituraBrinco::Leitor}),
                         [](const ::testing::TestParamInfo<CasoUmF12> &i) { return std::string(i.param.nome); });

// Other function keys with the preview on are dispatched once too: F5
// flips the sex once per press.
TEST_F(ConfirmacaoTeste, F5ComPreviaLigadaViraOSexoUmaVez)
{
    escolherLote();
    e().operacaoTela.atalhoAcionado = Atalho::F2;
    e().HabilitarEFocar(t().edtBrinco);
    e().ExecutarEvento([&] { e().TextoDigitado(t().edtBrinco, QStringLiteral("90070002")); });
    e().ExecutarEvento([&] { e().TeclaPressionada(&t().edtBrinco, Atalho::F2, TShiftState()); });
    ASSERT_TRUE(e().operacaoTela.leuBrinco);
    e().RegistroAbate.sexo.value = Valor(QStringLiteral("M"));
    // The sex field takes the focus (preview off); F5 is then pressed with
    // the preview on again after the field's own KeyDown set it.
    t().KeyPreview = true;
    e().ExecutarEvento([&] { e().TeclaPressionada(&t().edtBrinco, Atalho::F5, TShiftState()); });
    EXPECT_EQ(e().RegistroAbate.sexo.value, Valor(QStringLiteral("F")));
}

} // namespace
