/*
 * Runs a crash campaign, with this one program playing two roles. executarEstacao is the child: it
 * drives a headless station on a database and writes a flushed marker line to stdout as each
 * animal is read, confirmed and registered, stopping at an absolute target count. Campanha is the
 * parent. It builds two identical demo databases, runs the station once without kills on the
 * reference copy to capture the expected state and the median step durations, then repeatedly
 * starts the station on the campaign copy and SIGKILLs it at a random delay after a chosen marker.
 * After each run it checks the database through Verificador; finally it lets the station finish
 * and checks the end state.
 */
#include "campanha.h"

#include "banco_enterprise.h"
#include "conducao_estacao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "postgres/banco_postgres.h"
#include "support/servidor_postgres.h"
#include "verificacao.h"

#ifdef RASTRO_CAMPANHA_ECOTRACE
#include "servico_ecotrace.h"
#include <QThread>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <signal.h>
#include <thread>

namespace rastro::campanha {

namespace {

// The flush after every line lets the parent see each marker as soon as it is written. Without it,
// buffered markers would arrive late or be lost when SIGKILL lands.
void escrever(const QString &linha)
{
    std::fputs(linha.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Company 1's registrations on the date. The station uses this as its resume point, and the
// campaign uses it to set the target.
qint64 registrosDoDia(Conexao &c, const QDate &data)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :D AND CODIGO_EMPRESA = 1"));
    q.setData(QStringLiteral("D"), Valor(data));
    q.abrir();
    return q.campo(0).comoInteiro();
}

} // namespace

// ---- The station process ----------------------------------------------------------------

int executarEstacao(const OpcoesEstacao &o)
{
    // Exit codes: 0 when the target is reached or the lots run out, 3 when an animal's
    // confirmation did not count, and 2 on any exception.
    try {
        Conexao c;
        conectar(c, o.banco);
        conducao::EstacaoConduzida estacao(c, o.data, o.etiquetas);
        escrever(QStringLiteral("P"));
        // The target is absolute, so a restarted station resumes where the database stands. For
        // example, alvo 50 with 47 already registered leaves 3 to do.
        qint64 feitos = registrosDoDia(c, o.data);
        if (feitos >= o.alvo) {
            escrever(QStringLiteral("FIM %1").arg(feitos));
            return 0;
        }
        TF_PontoControleRastreabilidade1 &e = estacao.e();
        for (const conducao::LoteConduzido &l : estacao.lotesDoDia()) {
            if (l.documentos.isEmpty())
                continue;
            escrever(QStringLiteral("E %1").arg(l.id));
            // The "E" marker is written before the attempt, so lots the picker cannot select still
            // show up in the parent's last lines.
            if (!estacao.escolherLote(l.id))
                continue;
            estacao.dialogos.limpar();
            for (const QString &documento : l.documentos) {
                const qint64 antes = e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro();
                // A lot stops taking animals once the station's slaughtered count reaches its head
                // count, even if documents remain.
                if (antes >= l.cabecas)
                    break;
                escrever(QStringLiteral("L ") + documento);
                estacao.lerCodigo(documento);
                // The result is ignored: a missing species is caught by the count check after
                // confirmation.
                estacao.informarEspecie();
                escrever(QStringLiteral("C ") + documento);
                estacao.lerCodigo(QStringLiteral("900000"));
                // Success means the lot count rose by exactly one. Anything else reports the
                // station's messages and exits with 3.
                if (e.RegistroAbate.quantidadeCbAbatidaLote.comoInteiro() != antes + 1) {
                    std::fprintf(stderr, "Animal %s não registrado: %s\n", qPrintable(documento),
                                 qPrintable(estacao.mensagens()));
                    return 3;
                }
                // "F" is written only after the count is confirmed, so the parent's C-to-F span
                // covers the whole confirmation.
                escrever(QStringLiteral("F ") + documento);
                estacao.dialogos.limpar();
                if (++feitos >= o.alvo) {
                    escrever(QStringLiteral("FIM %1").arg(feitos));
                    return 0;
                }
            }
        }
        // Every lot is exhausted before alvo. This still exits with 0, and the parent treats it as
        // finished.
        escrever(QStringLiteral("ESGOTADO %1").arg(feitos));
        return 0;
    } catch (const std::exception &x) {
        std::fprintf(stderr, "Falha da estação: %s\n", x.what());
        return 2;
    }
}

// ---- The campaign -----------------------------------------------------------------------

namespace {

#ifdef RASTRO_CAMPANHA_ECOTRACE
// The local ECOTRACE service, answering in a thread of its own while the
// campaign waits on the station.
class ServicoEmThread {
public:
    // The service is created and started inside the worker thread through a blocking queued call,
    // so it lives in that thread and is ready when the constructor returns. The URL is set only
    // when iniciar returns nonzero, and an empty URL throws.
    explicit ServicoEmThread(const CredenciaisEcotrace &credenciais)
    {
        m_fio.start();
        m_contexto.moveToThread(&m_fio);
        QMetaObject::invokeMethod(
            &m_contexto,
            [&] {
                m_servico = new ServicoEcotrace(credenciais);
                if (m_servico->iniciar(0) != 0)
                    m_url = m_servico->urlBase();
            },
            Qt::BlockingQueuedConnection);
        if (m_url.isEmpty())
            throw Erro(QStringLiteral("O serviço ECOTRACE local não iniciou"));
    }
    ~ServicoEmThread()
    {
        // Deletion and moveToThread must run in the object's current thread, hence the lambda. The
        // context returns to the main thread before the worker thread is stopped.
        QMetaObject::invokeMethod(&m_contexto, [&] { delete m_servico; m_contexto.moveToThread(QCoreApplication::instance()->thread()); },
                                  Qt::BlockingQueuedConnection);
        m_fio.quit();
        m_fio.wait();
    }
    const QString &url() const { return m_url; }

private:
    QThread m_fio;
    QObject m_contexto;
    ServicoEcotrace *m_servico = nullptr;
    QString m_url;
};
#endif

// The enumerator order matters: the values are drawn as 0 to 2 and index porFase.
enum class Fase { Partida, Leitura, Confirmacao };

QString nomeFase(Fase f)
{
    switch (f) {
    case Fase::Partida:
        return QStringLiteral("partida");
    case Fase::Leitura:
        return QStringLiteral("leitura");
    case Fase::Confirmacao:
        return QStringLiteral("confirmação");
    }
    return {};
}

// One run of the station process.
struct Execucao {
    bool morta = false;       // killed by the campaign
    bool terminou = false;    // ended by itself, with FIM or ESGOTADO
    bool exibida = false;     // the station was shown ("P")
    int codigo = 0;           // exit code when it ended by itself
    QString erro;             // its standard error, when it failed
    QString fim;              // the last marker
    QStringList ultimas;      // the last marker lines (for a failure's report)
    // Marker times (ns since the start) for the run without kills.
    qint64 nsPartida = -1;
    // Each nsLeitura entry is a C time minus the previous L time; each nsConfirmacao entry is an F
    // time minus the previous C time.
    std::vector<qint64> nsLeitura, nsConfirmacao;
};

class Campanha {
public:
    explicit Campanha(const OpcoesCampanha &o) : m_o(o), m_aleatorio(o.semente) {}

    int executar();

private:
    QStringList argumentosEstacao(const ParametrosConexao &p) const;
    // Runs the station; kills it `atraso` ns after the (pular+1)-th marker
    // of the phase (or after its start), when a phase is given.
    Execucao rodar(const ParametrosConexao &p, std::optional<Fase> fase, int pular, qint64 atraso);
    QStringList verificarCampanha(const QString &momento, bool final, int mortes);
    // Uniform in [0, maximo]. A negative maximo is clamped, so it always yields 0.
    qint64 sortear(qint64 maximo) { return std::uniform_int_distribution<qint64>(0, std::max<qint64>(0, maximo))(m_aleatorio); }

    OpcoesCampanha m_o;
    std::mt19937_64 m_aleatorio;
    QDate m_data;
    int m_alvo = 0;
    // The largest log id before any run; lerEstado receives it.
    qint64 m_logBase = 0;
    QString m_pastaCampanha; // SQLite: the campaign's folder
    QString m_etiquetas;
    ParametrosConexao m_campanha, m_referencia;
    std::unique_ptr<Verificador> m_verificador;
};

QStringList Campanha::argumentosEstacao(const ParametrosConexao &p) const
{
    // These must match the internal options main parses, including the exact "postgres" and
    // "sqlite" words.
    return {QStringLiteral("--estacao"), QStringLiteral("--motor"),
            p.driver == Driver::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
            QStringLiteral("--banco"), p.banco, QStringLiteral("--usuario"), p.usuario,
            QStringLiteral("--data"), m_data.toString(Qt::ISODate), QStringLiteral("--alvo"), QString::number(m_alvo),
            QStringLiteral("--etiquetas"), m_etiquetas};
}

Execucao Campanha::rodar(const ParametrosConexao &p, std::optional<Fase> fase, int pular, qint64 atraso)
{
    Execucao r;
    QProcess proc;
    proc.setProgram(m_o.programa);
    proc.setArguments(argumentosEstacao(p));
    QElapsedTimer relogio;
    relogio.start();
    // Only stdout is read line by line. Standard error stays on its own channel and is read once
    // the process has finished.
    proc.start(QIODevice::ReadOnly);
    if (!proc.waitForStarted(30000)) {
        r.codigo = -1;
        r.erro = QStringLiteral("a estação não iniciou: ") + proc.errorString();
        return r;
    }
    const pid_t pid = pid_t(proc.processId());
    // Sleeps on this thread before SIGKILL, so lines the child writes meanwhile stay unread in the
    // pipe.
    auto matar = [&](qint64 ns) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
        ::kill(pid, SIGKILL);
        r.morta = true;
    };
    // A start-up kill is timed from process start, before any marker is read.
    if (fase == Fase::Partida)
        matar(atraso);

    // Leitura counts L markers, and every other phase counts C markers.
    const char marcador = fase == Fase::Leitura ? 'L' : 'C';
    int vistos = 0;
    qint64 nsUltimaLeitura = 0, nsUltimaConfirmacao = 0;
    QElapsedTimer silencio;
    silencio.start();
    while (!r.morta && proc.state() != QProcess::NotRunning) {
        if (!proc.canReadLine()) {
            proc.waitForReadyRead(200);
            if (proc.canReadLine())
                silencio.restart();
            else if (silencio.elapsed() > 120000) {
                r.erro = QStringLiteral("a estação ficou parada por 2 minutos");
                matar(0);
                r.morta = false;
                r.codigo = -1;
                break;
            }
            continue;
        }
        const QString linha = QString::fromUtf8(proc.readLine()).trimmed();
        const qint64 agora = relogio.nsecsElapsed();
        if (linha.isEmpty())
            continue;
        r.ultimas << linha;
        // Only the last five lines are kept, for the failure report.
        if (r.ultimas.size() > 5)
            r.ultimas.removeFirst();
        const QChar tipo = linha.at(0);
        // FIM and ESGOTADO are tested first because "FIM" also starts with 'F' and would otherwise
        // be timed as a registration.
        if (linha.startsWith(QLatin1String("FIM")) || linha.startsWith(QLatin1String("ESGOTADO"))) {
            r.fim = linha;
        } else if (linha == QLatin1String("P")) {
            r.exibida = true;
            r.nsPartida = agora;
        } else if (tipo == u'L') {
            nsUltimaLeitura = agora;
        } else if (tipo == u'C') {
            // For example, L at 10 ms and C at 14 ms records 4 ms of reading.
            r.nsLeitura.push_back(agora - nsUltimaLeitura);
            nsUltimaConfirmacao = agora;
        } else if (tipo == u'F') {
            r.nsConfirmacao.push_back(agora - nsUltimaConfirmacao);
        }
        // vistos counts markers of the phase. pular 0 kills after the first one and pular 2 after
        // the third.
        if (fase && fase != Fase::Partida && tipo == QLatin1Char(marcador) && vistos++ == pular)
            matar(atraso);
    }
    proc.waitForFinished(60000);
    // Entered when no kill was sent, or when the process still exited normally because it ended
    // before the signal landed. The remaining lines are drained for a final FIM or ESGOTADO.
    if (!r.morta || proc.exitStatus() == QProcess::NormalExit) {
        // It ended by itself (before the kill, or the kill came too late).
        while (proc.canReadLine()) {
            const QString linha = QString::fromUtf8(proc.readLine()).trimmed();
            if (linha.startsWith(QLatin1String("FIM")) || linha.startsWith(QLatin1String("ESGOTADO")))
                r.fim = linha;
        }
        if (proc.exitStatus() == QProcess::NormalExit) {
            r.morta = false;
            r.codigo = proc.exitCode();
            // Finished means exit code 0 plus a FIM or ESGOTADO line. Standard error becomes the
            // error text only when none was already set, such as the two-minute message.
            r.terminou = r.codigo == 0 && !r.fim.isEmpty();
            if (!r.terminou && r.erro.isEmpty())
                r.erro = QString::fromUtf8(proc.readAllStandardError()).trimmed();
        }
    }
    return r;
}

// Opens a fresh connection each time. On SQLite it also checks file integrity. If the database
// will not open, that becomes an anomaly instead of aborting the campaign.
QStringList Campanha::verificarCampanha(const QString &momento, bool final, int mortes)
{
    QStringList novas;
    try {
        Conexao c;
        conectar(c, m_campanha);
        if (m_campanha.driver == Driver::Sqlite)
            for (const QString &p : verificarArquivos(c, m_pastaCampanha))
                novas << QStringLiteral("%1: integridade: %2").arg(momento, p);
        const Estado e = lerEstado(c, m_data, m_logBase);
        novas << m_verificador->verificar(e, momento, final, mortes);
    } catch (const std::exception &x) {
        novas << QStringLiteral("%1: o banco não abre: %2").arg(momento, QString::fromUtf8(x.what()));
    }
    return novas;
}

// Takes a copy, so the caller's vector is untouched. With an even count it takes the upper middle:
// {3,1,4,2} gives index 2, which is 3.
qint64 mediana(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

int Campanha::executar()
{
    const bool postgres = m_o.motor == Driver::Postgres;
    const QString motor = postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    if (qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
        qputenv("RASTRO_ROLE_PASSWORD", gerarSenhaPapel().toUtf8());

    // Defaults: 30 kills gives 80 animals; documentosPorDia is max(600, 240) = 600, and documentos
    // is 800.
    const int animais = m_o.animais > 0 ? m_o.animais : m_o.mortes * 2 + 20;
    OpcoesDemo demo;
    demo.documentosPorDia = m_o.documentosDia > 0 ? m_o.documentosDia : std::max(600, animais * 3);
    demo.documentos = demo.documentosPorDia + 200;
    m_data = demo.dataAbate;

#ifdef RASTRO_CAMPANHA_ECOTRACE
    std::unique_ptr<ServicoEmThread> servico;
    if (m_o.ecotrace) {
        servico = std::make_unique<ServicoEmThread>(
            CredenciaisEcotrace{QString(), demo.usuarioEcotrace, senhaEcotraceDemo(demo)});
        demo.urlEcotrace = servico->url();
    }
    demo.integracaoEcotrace = m_o.ecotrace;
#else
    demo.integracaoEcotrace = false;
#endif

    // Two databases with the same content: the campaign's and the one of
    // the run without kills.
    std::unique_ptr<QTemporaryDir> temporaria;
    QString raiz = m_o.pasta;
    if (raiz.isEmpty()) {
        // A temporary folder is removed when temporaria is destroyed; a folder given with --pasta
        // is kept.
        temporaria = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("rastro-campanha-XXXXXX")));
        if (!temporaria->isValid())
            throw Erro(QStringLiteral("Pasta temporária indisponível"));
        raiz = temporaria->path();
    }
    QDir().mkpath(raiz);
    m_etiquetas = QDir(raiz).filePath(QStringLiteral("etiquetas.prn"));
    std::fprintf(stderr, "Banco de demonstração (%s): %d documentos, %d no dia de abate...\n", qPrintable(motor),
                 demo.documentos, demo.documentosPorDia);
    if (postgres) {
        QString motivo;
        bool instalado = true;
        teste::ServidorPostgres *s = teste::ServidorPostgres::instancia(&motivo, &instalado);
        if (!s) {
            std::fprintf(stderr, "PostgreSQL indisponível: %s\n", qPrintable(motivo));
            // 77 when PostgreSQL is not installed here, and 1 when it is installed but
            // unavailable.
            return instalado ? 1 : 77;
        }
        m_campanha = s->novoBanco(QStringLiteral("campanha"));
        m_referencia = s->novoBanco(QStringLiteral("referencia"));
        criarBancoPostgres(m_campanha, demo);
        criarBancoPostgres(m_referencia, demo);
    } else {
        const QDir d(raiz);
        m_pastaCampanha = d.filePath(QStringLiteral("campanha"));
        const QString pastaReferencia = d.filePath(QStringLiteral("referencia"));
        for (const QString &p : {m_pastaCampanha, pastaReferencia}) {
            QDir(p).removeRecursively();
            QDir().mkpath(p);
        }
        OpcoesCriacao criacao;
        criacao.substituir = true;
        criarBancoSqlite(QDir(m_pastaCampanha).filePath(QStringLiteral("rastro.db")), demo, criacao);
        const QDir origem(m_pastaCampanha);
        // Copies every file the SQLite creation left in the folder, so the reference starts
        // byte-identical to the campaign copy.
        for (const QString &arquivo : origem.entryList(QDir::Files))
            if (!QFile::copy(origem.filePath(arquivo), QDir(pastaReferencia).filePath(arquivo)))
                throw Erro(QStringLiteral("Não foi possível copiar %1").arg(arquivo));
        m_campanha.driver = m_referencia.driver = Driver::Sqlite;
        m_campanha.banco = origem.filePath(QStringLiteral("rastro.db"));
        m_referencia.banco = QDir(pastaReferencia).filePath(QStringLiteral("rastro.db"));
        m_campanha.usuario = m_referencia.usuario = QStringLiteral("RASTRO");
    }

    {
        Conexao c;
        conectar(c, m_campanha);
        // The target is absolute: the day's existing count plus animais. Every station run,
        // whether reference or campaign, aims at that same total.
        m_alvo = int(registrosDoDia(c, m_data)) + animais;
        m_logBase = maiorIdLog(c);
    }

    // The run without kills: the registrations every run must end with, and
    // how long each step takes (the kills fall inside those spans).
    std::fprintf(stderr, "Execução sem quedas: %d animais...\n", animais);
    const Execucao ref = rodar(m_referencia, std::nullopt, 0, 0);
    if (!ref.terminou) {
        std::fprintf(stderr, "A execução sem quedas falhou (código %d, últimas linhas: %s): %s\n", ref.codigo,
                     qPrintable(ref.ultimas.join(QStringLiteral(" / "))), qPrintable(ref.erro));
        return 1;
    }
    Estado referencia;
    QHash<QString, QString> identificadores;
    {
        Conexao c;
        conectar(c, m_referencia);
        referencia = lerEstado(c, m_data, m_logBase);
        for (const Registro &r : referencia.registros)
            identificadores[r.documento] = identificadorCorrelacao(c, r);
    }
    // When the log's identifiers are not the registrations' own (the
    // correlation's statement found no row for them: the same identifier
    // for all), every registration counts under that one identifier.
    {
        QSet<QString> conhecidos, doLog;
        for (const QString &i : std::as_const(identificadores))
            conhecidos.insert(i);
        for (const LinhaLog &l : referencia.logs)
            doLog.insert(l.chave);
        // If the log's keys are not all registration identifiers, a single shared key is mapped
        // onto every registration. More than one unknown key aborts.
        if (!doLog.isEmpty() && !conhecidos.contains(doLog)) {
            if (doLog.size() != 1) {
                std::fprintf(stderr, "O log de integração da execução sem quedas não corresponde aos registros: %s\n",
                             qPrintable(QStringList(doLog.values()).join(QStringLiteral(" | "))));
                return 1;
            }
            std::fprintf(stderr, "Aviso: o log de integração identifica todo correlacionamento como \"%s\"\n",
                         qPrintable(*doLog.begin()));
            for (QString &i : identificadores)
                i = *doLog.begin();
        }
    }
    // On both engines the integration log is written in a transaction of its
    // own, so a kill inside the commit may leave an attempt's row without its
    // registration: extra rows are allowed, missing ones are not.
    m_verificador = std::make_unique<Verificador>(referencia, identificadores, true);
    // The run without kills is checked too: it must be clean on its own.
    {
        Verificador proprio(referencia, identificadores, true);
        const QStringList a = proprio.verificar(referencia, QStringLiteral("execução sem quedas"), true);
        if (!a.isEmpty()) {
            for (const QString &l : a)
                std::fprintf(stderr, "  %s\n", qPrintable(l));
            return 1;
        }
    }
    const qint64 nsPartida = ref.nsPartida;
    const qint64 nsLeitura = mediana(ref.nsLeitura);
    const qint64 nsConfirmacao = mediana(ref.nsConfirmacao);
    std::fprintf(stderr,
                 "Execução sem quedas: %zu registros (%s); partida %.1f ms, leitura %.1f ms, confirmação %.1f ms\n",
                 referencia.registros.size(), qPrintable(ref.fim), double(nsPartida) / 1e6, double(nsLeitura) / 1e6,
                 double(nsConfirmacao) / 1e6);

    // The kills.
    int mortes = 0, reinicios = 0, falhas = 0;
    int porFase[3] = {0, 0, 0};
    bool concluida = false;
    QStringList anomalias;
    for (int k = 1; k <= m_o.mortes && !concluida; ++k) {
        // Each kill draws a phase and a pular of 0 to 2, plus a delay up to 1.2 times that phase's
        // reference duration. For example, a 5 ms base gives 0 to 6 ms.
        const Fase fase = Fase(std::uniform_int_distribution<int>(0, 2)(m_aleatorio));
        const int pular = std::uniform_int_distribution<int>(0, 2)(m_aleatorio);
        const qint64 base = fase == Fase::Partida ? nsPartida : fase == Fase::Leitura ? nsLeitura : nsConfirmacao;
        const qint64 atraso = sortear(base + base / 5);
        const Execucao r = rodar(m_campanha, fase, pular, atraso);
        // Counts runs that reached "P", whether or not they were then killed.
        if (r.exibida)
            ++reinicios;
        QString momento = QStringLiteral("queda %1 (%2, +%3 ms)").arg(k).arg(nomeFase(fase)).arg(double(atraso) / 1e6, 0, 'f', 2);
        if (r.morta) {
            ++mortes;
            ++porFase[int(fase)];
        } else if (r.terminou) {
            // The station reached the target before the kill, so no further kills are attempted.
            concluida = true;
            momento = QStringLiteral("execução %1 (terminou antes da queda)").arg(k);
        } else {
            ++falhas;
            anomalias << QStringLiteral("%1: a estação falhou (código %2): %3").arg(momento).arg(r.codigo).arg(r.erro);
        }
        const QStringList novas = verificarCampanha(momento, false, mortes);
        anomalias << novas;
        // A line is printed for every kill with --detalhes, for any anomaly, and for every 50th
        // kill.
        if (m_o.detalhes || !novas.isEmpty() || k % 50 == 0)
            std::fprintf(stderr, "%s: %s\n", qPrintable(momento),
                         novas.isEmpty() ? "ok" : qPrintable(QString::number(novas.size()) + QStringLiteral(" anomalias")));
    }

    // The station finishes the work without kills; the result must equal the
    // run without kills.
    const Execucao fim = rodar(m_campanha, std::nullopt, 0, 0);
    if (!fim.terminou) {
        ++falhas;
        anomalias << QStringLiteral("execução final: a estação falhou (código %1): %2").arg(fim.codigo).arg(fim.erro);
    }
    anomalias << verificarCampanha(QStringLiteral("ao fim"), true, mortes);

    qint64 registros = 0;
    {
        Conexao c;
        conectar(c, m_campanha);
        registros = registrosDoDia(c, m_data);
    }
    for (const QString &a : anomalias)
        std::printf("ANOMALIA %s\n", qPrintable(a));
    std::printf("Campanha de quedas em %s (semente %u): %d quedas (%d na partida, %d na leitura, %d na confirmação), "
                "%d reinícios até a estação exibida, %d falhas da estação; %lld registros (execução sem quedas: %zu); %lld anomalias.\n",
                qPrintable(motor), m_o.semente, mortes, porFase[0], porFase[1], porFase[2], reinicios, falhas,
                registros, referencia.registros.size(), qint64(anomalias.size()));
    if (m_o.mortes > 0 && mortes == 0)
        std::printf("Nenhuma queda aconteceu: aumente os animais (--animais).\n");
    // Succeeds only with no anomalies and at least one kill actually delivered.
    return anomalias.isEmpty() && mortes > 0 ? 0 : 1;
}

} // namespace

int executarCampanha(const OpcoesCampanha &opcoes)
{
    // A seed of 0 becomes a random seed. It is written into the options, so the summary prints the
    // seed that was actually used.
    OpcoesCampanha o = opcoes;
    if (o.semente == 0)
        o.semente = std::random_device{}();
    try {
        Campanha c(o);
        return c.executar();
    } catch (const std::exception &x) {
        std::fprintf(stderr, "Falha da campanha: %s\n", x.what());
        return 1;
    }
}

} // namespace rastro::campanha
