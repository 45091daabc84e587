// The registration commit under database faults on the PostgreSQL test
// server: the connection taken away right after the commit, the server
// restarted between registrations, four stations on different lots drawing
// the day's slaughter sequence at once.
#include "confirmacao_apoio.h"
#include "frame/global_library.h"
#include "frame/rotinas.h"
#include "db/motor_sqlite.h"
#include "support/vfs_contador.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

#include <barrier>
#include <thread>

using namespace rastro;
using namespace rastro::teste;

namespace {

const QString PrefixoNaoGravado = QStringLiteral("REGISTRO NÃO GRAVADO!");
const QString PrefixoGravado = QStringLiteral("REGISTRO GRAVADO!");

class FalhasBancoTeste : public ConfirmacaoTeste {
protected:
    Motor motorDoTeste() const override { return Motor::Postgres; }

    // The server process of a connection.
    static qint64 processoServidor(Conexao &c)
    {
        QSqlQuery q(c.banco());
        if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
            return 0;
        return q.value(0).toLongLong();
    }

    // Ends a connection's server process (as an administrator or a server
    // restart does) and waits until it is gone.
    static void encerrarProcesso(qint64 pid)
    {
        ServidorPostgres::instancia()->executarComoAdministrador(
            QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    }

    // What an independent connection sees.
    qint64 registrosDoBrincoNoServidor(const QString &brinco)
    {
        Conexao c;
        c.abrir(banco->parametros());
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :B"));
        q.setTexto(QStringLiteral("B"), Valor(brinco));
        q.abrir();
        return q.campo(0).comoInteiro();
    }

    // A confirmation as the window runs it: the event, then its end.
    void confirmar()
    {
        e().ExecutarTratado([&] { e().btnConfirmaClick(); });
        e().ExecutarTratado([&] { e().FinalizarEvento(); });
    }
};

// The connection drops right after the commit: the registration is in the
// database, and the operator is told so, with what failed.
TEST_F(FalhasBancoTeste, ConexaoPerdidaDepoisDoCommitNaoDizNaoGravado)
{
    escolherLote();
    prepararAnimal(QStringLiteral("BR7001"));
    const qint64 pid = processoServidor(conexao());
    ASSERT_GT(pid, 0);
    bool encerrado = false;
    e().aposConfirmarTransacao = [&] {
        encerrarProcesso(pid);
        encerrado = true;
    };
    confirmar();
    ASSERT_TRUE(encerrado) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(registrosDoBrincoNoServidor(QStringLiteral("BR7001")), 1);
    EXPECT_FALSE(t().lblMensagem.caption.startsWith(PrefixoNaoGravado)) << t().lblMensagem.caption.toStdString();
    EXPECT_TRUE(t().lblMensagem.caption.startsWith(PrefixoGravado)) << t().lblMensagem.caption.toStdString();
    // What failed is on the technical line.
    EXPECT_TRUE(t().lblMensagemTecnica.caption.startsWith(QStringLiteral("Mensagem Técnica: ")))
        << t().lblMensagemTecnica.caption.toStdString();
    // The registered animal left the screen: it cannot be confirmed twice.
    EXPECT_FALSE(e().operacaoTela.leuBrinco);
    EXPECT_TRUE(e().RegistroAbate.idRegistroAbate.isNull());
}

// Four stations, each on its own lot, thread and connection, confirm at the
// same moment with the day's numbering of the company: every one of them
// computes the same next sequence. Each animal is registered at the first
// confirmation, with a sequence of its own, and no station shows a refusal.
TEST_F(FalhasBancoTeste, QuatroEstacoesEmLotesDiferentesNaoColidemNaSequencia)
{
    const int estacoes = 4;
    // The demo day's lots of company 1 without registrations, most heads first.
    std::vector<qint64> lotes;
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral(
            "SELECT L.ID_LOTE_ABATE, (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
            "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) CABECAS FROM ORBIS_PEC.LOTE_ABATE L "
            "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
            "ORDER BY 2 DESC, 1"));
        q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
        q.abrir();
        for (; !q.eof() && int(lotes.size()) < estacoes; q.proximo())
            if (q.campo(1).comoInteiro() >= 4)
                lotes.push_back(q.campo(0).comoInteiro());
    }
    ASSERT_EQ(int(lotes.size()), estacoes) << "the demo day has too few lots of company 1";
    const int animais = 4;
    const qint64 primeira = proximaSequencia();

    std::barrier largada(estacoes);
    struct Resultado {
        int confirmados = 0;
        QStringList outros;
    };
    std::vector<Resultado> resultados(estacoes);
    const ParametrosConexao parametros = banco->parametros();
    const QDate data = banco->dataAbate();
    const auto rodar = [&](int k) {
        DialogosConfirmacao d;
        Conexao c;
        c.abrir(parametros);
        TF_PontoControleRastreabilidade1 f(c, d);
        configurarEstacao(f, data);
        f.RegistroAbate.idLoteAbate = Valor(lotes[k]);
        f.operacaoTela.selecionouLoteAbate = true;
        f.AtualizarLote();
        f.CarregarSiglasRastreabilidade(double(lotes[k]));
        for (int a = 0; a < animais; ++a) {
            const QString brinco = QStringLiteral("E%1S%2").arg(k + 1).arg(a + 1);
            f.RegistroAbate.numeroBrinco = Valor(brinco);
            f.tela.edtBrinco.setTexto(brinco);
            f.operacaoTela.leuBrinco = true;
            f.CalcularSequenciaAbate();
            largada.arrive_and_wait();
            f.ExecutarTratado([&] { f.btnConfirmaClick(); });
            const QString m = f.tela.lblMensagem.caption;
            if ((m == QLatin1String("CONFIRMADO!") || m == QLatin1String("LOTE ENCERRADO!"))
                && f.tela.lblMensagemTecnica.caption.isEmpty() && d.erros.isEmpty())
                ++resultados[k].confirmados;
            else
                resultados[k].outros << brinco + QStringLiteral(": ") + m + QStringLiteral(" | ")
                                            + f.tela.lblMensagemTecnica.caption + d.erros.join(u' ');
            d.erros.clear();
            f.tela.lblMensagemTecnica.caption.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < estacoes; ++k)
        threads.emplace_back(rodar, k);
    for (auto &t : threads)
        t.join();

    for (int k = 0; k < estacoes; ++k) {
        EXPECT_EQ(resultados[k].confirmados, animais) << "estação " << k + 1;
        EXPECT_TRUE(resultados[k].outros.isEmpty()) << resultados[k].outros.join(u'\n').toStdString();
    }
    // The sequences are the day's next ones, each once.
    Consulta q(conexao());
    q.setSql(QStringLiteral("SELECT SEQUENCIA_ABATE FROM ORBIS_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :D "
                            "AND CODIGO_EMPRESA = 1 AND SEQUENCIA_ABATE >= :S ORDER BY 1"));
    q.setData(QStringLiteral("D"), Valor(data));
    q.setFloat(QStringLiteral("S"), Valor(primeira));
    q.abrir();
    QList<qint64> sequencias;
    for (; !q.eof(); q.proximo())
        sequencias << q.campo(0).comoInteiro();
    ASSERT_EQ(sequencias.size(), estacoes * animais);
    for (int i = 0; i < sequencias.size(); ++i)
        EXPECT_EQ(sequencias[i], primeira + i);
}

// The server restarts between two registrations, and later stays away for a
// while: the station reconnects by itself before the next action, with the
// session as it was (role, the company set after the connection's set-up,
// the session table's rows), and says so while the server does not answer.
TEST_F(FalhasBancoTeste, ServidorReiniciadoEntreRegistros)
{
    ServidorPostgres *servidor = ServidorPostgres::instancia();
    Conexao k;
    k.aposConectar = [](Conexao &c) { ConfigurarSessao(c, QStringLiteral("1")); };
    k.abrir(banco->parametros());
    DefinirEmpresaSessao(k, 2);
    LimparClausulaIn(k, 55);
    InserirClausulaIn(k, 55, QVariant(7.0));
    DialogosConfirmacao d;
    TF_PontoControleRastreabilidade1 f(k, d);
    configurarEstacao(f, banco->dataAbate());
    f.RegistroAbate.idLoteAbate = Valor(loteTeste);
    f.operacaoTela.selecionouLoteAbate = true;
    f.AtualizarLote();
    f.CarregarSiglasRastreabilidade(double(loteTeste));
    const auto confirmar = [&](const QString &brinco) {
        f.RegistroAbate.numeroBrinco = Valor(brinco);
        f.tela.edtBrinco.setTexto(brinco);
        f.operacaoTela.leuBrinco = true;
        f.ReceberEvento([&] { f.btnConfirmaClick(); });
    };
    const auto sessao = [&](const QString &sql) {
        QSqlQuery q(k.banco());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("(falhou)");
    };

    confirmar(QStringLiteral("BR7101"));
    ASSERT_EQ(f.tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << f.tela.lblMensagemTecnica.caption.toStdString();

    servidor->reiniciar();
    confirmar(QStringLiteral("BR7102"));
    EXPECT_EQ(f.tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << f.tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(u'\n').toStdString();
    EXPECT_EQ(registrosDoBrincoNoServidor(QStringLiteral("BR7102")), 1);
    // The session as it was.
    EXPECT_EQ(sessao(QStringLiteral("SELECT current_role")), QStringLiteral("orbis_user"));
    EXPECT_EQ(sessao(QStringLiteral("SELECT orbis.pkg_orbis__get_empresa()")).toDouble(), 2.0);
    {
        Consulta q(k);
        q.setSql(QStringLiteral("SELECT SUM(NUMERO) FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 55"));
        q.abrir();
        EXPECT_EQ(q.campo(0).comoNumero(), 7.0);
    }

    // Away for a while: every action says so and tries again.
    servidor->pararServidor();
    f.ReceberEvento([] {});
    EXPECT_TRUE(f.tela.lblMensagem.caption.startsWith(QStringLiteral("SEM CONEXÃO COM O BANCO DE DADOS!")))
        << f.tela.lblMensagem.caption.toStdString();
    EXPECT_EQ(f.tela.lblMensagem.corFonte, Cor::Vermelho);
    f.ReceberEvento([] {});
    EXPECT_TRUE(f.tela.lblMensagem.caption.startsWith(QStringLiteral("SEM CONEXÃO COM O BANCO DE DADOS!")));
    servidor->iniciarServidor();
    d.erros.clear();
    confirmar(QStringLiteral("BR7103"));
    EXPECT_EQ(f.tela.lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << f.tela.lblMensagemTecnica.caption.toStdString();
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(u'\n').toStdString();
    EXPECT_EQ(registrosDoBrincoNoServidor(QStringLiteral("BR7103")), 1);
    EXPECT_EQ(sessao(QStringLiteral("SELECT orbis.pkg_orbis__get_empresa()")).toDouble(), 2.0);
}

// The embedded database on a full disk (a write that would make a
// write-ahead log longer fails, as ENOSPC does): the failure is told in
// Portuguese, the logs give their space back at once, and once the disk has
// room again the same animal registers without restarting the station.
class DiscoCheioTeste : public ConfirmacaoTeste {
protected:
    void SetUp() override
    {
        VfsContador::instalar();
        ConfirmacaoTeste::SetUp();
    }
    void TearDown() override { VfsContador::falharCrescimento({}); }

    QString pasta() { return QFileInfo(conexao().parametros().banco).absolutePath(); }
    // The write-ahead logs of the database's files, added up.
    QString logs()
    {
        QStringList l;
        for (const QFileInfo &f : QDir(pasta()).entryInfoList({QStringLiteral("*-wal")}, QDir::Files | QDir::Hidden))
            l << QStringLiteral("%1=%2").arg(f.fileName()).arg(f.size());
        return l.join(u' ');
    }
    qint64 tamanhoLogs(const QString &exceto = QString())
    {
        qint64 total = 0;
        for (const QFileInfo &f : QDir(pasta()).entryInfoList({QStringLiteral("*-wal")}, QDir::Files | QDir::Hidden))
            if (exceto.isEmpty() || !f.fileName().startsWith(exceto))
                total += f.size();
        return total;
    }
};

TEST_F(DiscoCheioTeste, EspacoDeVoltaSemReiniciar)
{
    escolherLote();
    for (int i = 0; i < 5; ++i) {
        prepararAnimal(QStringLiteral("DC%1").arg(i));
        e().btnConfirmaClick();
        ASSERT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    }
    ASSERT_GT(tamanhoLogs(), 0);

    const QString prefixo = pasta() + u'/';
    VfsContador::falharCrescimento([prefixo](const QString &nome) {
        return nome.startsWith(prefixo) && nome.endsWith(QLatin1String("-wal"));
    });
    prepararAnimal(QStringLiteral("DC9"));
    t().lblMensagemTecnica.caption.clear();
    e().btnConfirmaClick();
    const QString tecnica = t().lblMensagemTecnica.caption;
    EXPECT_TRUE(tecnica.contains(QStringLiteral("disco cheio")) || tecnica.contains(QStringLiteral("disco do banco de dados está cheio")))
        << tecnica.toStdString();
    EXPECT_FALSE(tecnica.contains(QStringLiteral("não existe"))) << tecnica.toStdString();
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("DC9")), 0);
    // The schemas' logs were copied into their files and cut back (the
    // sequences file's log belongs to its own handle, which drew a value
    // inside the log's old length).
    EXPECT_EQ(tamanhoLogs(QStringLiteral("rastro.sequences")), 0) << logs().toStdString();

    VfsContador::falharCrescimento({});
    t().lblMensagemTecnica.caption.clear();
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("DC9")), 1);
}

// Every file's write-ahead log is cut back to a bounded size once copied.
TEST_F(DiscoCheioTeste, LogLimitado)
{
    Consulta q(conexao());
    for (const QString &esquema : {QStringLiteral("main"), QStringLiteral("ORBIS_PEC"), QStringLiteral("ORBIS_VEN")}) {
        q.setSql(QStringLiteral("PRAGMA %1.journal_size_limit").arg(esquema));
        q.abrir();
        EXPECT_EQ(q.campo(0).comoInteiro(), limiteLogWalBytes) << esquema.toStdString();
    }
}

} // namespace
