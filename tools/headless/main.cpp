// rastro-headless: the station with no display. A host like rastro-host
// (the module loaded with QLibrary, DBSyncXE, the station entry point,
// LibExit) that runs the real station window under Qt's offscreen platform,
// feeds it from the reader-line simulator (rastro-reader-line) over a
// pseudo-terminal and plays the operator: F3 and the lot in the picker, then
// animal after animal the ear tag from the reader, the species barcode
// where the company informs the species here, and the confirmation barcode
// "900000". One progress line per animal, a closing summary checked
// against the database, and a screenshot of the final window.
#include "demo.h"
#include "demo_host.h"
#include "lote_demo.h"
#include "modulo_host.h"

#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "rotinas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace rastro;
using namespace rastro::headless;

// Process exit codes; SaidaUso covers bad arguments and a module that cannot be loaded or lacks
// the station entry point.
enum Saida { SaidaOk = 0, SaidaFalha = 1, SaidaUso = 2 };

// One shared stream on stdout; output written with Qt::endl is flushed at once.
QTextStream &saida()
{
    static QTextStream s(stdout);
    return s;
}

void erro(const QString &texto)
{
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

// Runs the event loop until `pronto` holds or `ms` pass; true when it held.
// `pronto` is only looked at between events, so never while the station is
// inside a handler.
bool esperar(const std::function<bool()> &pronto, int ms)
{
    QElapsedTimer t;
    t.start();
    // Its ticks make WaitForMoreEvents return at least every 5 ms, so the time limit and `pronto`
    // are rechecked even when nothing else happens.
    QTimer despertar; // wakes the wait below now and then
    despertar.start(5);
    while (!pronto()) {
        if (t.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The station window as the operator sees it.
class Tela {
public:
    QWidget *janela = nullptr;

    // The last visible matching top-level window wins. When none is found, janela keeps its
    // earlier value.
    bool localizar()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_PontoControleRastreabilidade1") && w->isVisible())
                janela = w;
        return janela;
    }
    // These accessors return an empty string or false when the window or the named child is
    // missing, so callers need no null checks.
    QString texto(const char *rotulo) const
    {
        auto *l = janela ? janela->findChild<QLabel *>(QLatin1String(rotulo)) : nullptr;
        return l ? l->text() : QString();
    }
    bool habilitado(const char *nome) const
    {
        auto *w = janela ? janela->findChild<QWidget *>(QLatin1String(nome)) : nullptr;
        return w && w->isEnabled();
    }
    QString campo(const char *nome) const
    {
        auto *e = janela ? janela->findChild<QLineEdit *>(QLatin1String(nome)) : nullptr;
        return e ? e->text() : QString();
    }
    QString escolha(const char *nome) const
    {
        auto *c = janela ? janela->findChild<QComboBox *>(QLatin1String(nome)) : nullptr;
        return c ? c->currentText() : QString();
    }
    // What the operator sees change after an input was handled.
    QStringList estado() const
    {
        // Six values compared as a whole list: any change in message, technical message, ear tag
        // field, confirm button, counter or species choice counts as the input having been
        // handled.
        return {texto("lblMensagem"), texto("lblMensagemTecnica"), campo("edtBrinco"),
                habilitado("btnConfirma") ? QStringLiteral("1") : QStringLiteral("0"), texto("lblDescricaoQtd"),
                escolha("DBLkGenero")};
    }
    // "n - total" of the lot's counter.
    int abatidos() const { return texto("lblDescricaoQtd").section(u'-', 0, 0).trimmed().toInt(); }

    void tecla(Qt::Key k) const
    {
        // Posted to the focused widget, or the window without focus, and delivered on a later turn
        // of the event loop, not during this call.
        QWidget *alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela;
        QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
        QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
    }
};

// The operator in front of modal windows: picks the lot in the picker and
// closes any other dialog, keeping its text (a warning the run reports).
class OperadorDialogos : public QObject {
public:
    QString numeroLote;
    bool escolheuLote = false;
    QStringList avisos;

    // Polls every 30 ms from the event loop, which keeps running inside the station's modal loops
    // too.
    OperadorDialogos()
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { verificar(); });
        m_timer.start();
    }

private:
    void verificar()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // m_fechando holds the dialog already handled while its queued close is pending, so it is
        // not handled twice. The QPointer clears itself once that dialog is destroyed.
        if (!modal || m_fechando == modal)
            return;
        if (modal->objectName() == QLatin1String("F_PontoControlePesquisaLote")) {
            auto *grade = modal->findChild<QTableWidget *>(QStringLiteral("gridLotes"));
            int colLote = -1;
            // If several columns are titled "Lote", the last one is used.
            for (int c = 0; grade && c < grade->columnCount(); ++c)
                if (grade->horizontalHeaderItem(c) && grade->horizontalHeaderItem(c)->text() == QLatin1String("Lote"))
                    colLote = c;
            for (int r = 0; grade && colLote >= 0 && r < grade->rowCount(); ++r)
                if (grade->item(r, colLote) && grade->item(r, colLote)->text() == numeroLote) {
                    grade->setCurrentCell(r, colLote);
                    m_fechando = modal;
                    escolheuLote = true;
                    // The operator's Enter on the chosen row.
                    QCoreApplication::postEvent(grade, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                    QCoreApplication::postEvent(grade, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
                    return;
                }
            // Lot absent from the grid: the warning is kept and Escape is sent, so the run does
            // not wait on the picker forever.
            avisos << QStringLiteral("o lote %1 não aparece na pesquisa de lotes").arg(numeroLote);
            m_fechando = modal;
            QCoreApplication::postEvent(modal, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return;
        }
        // Any other modal: its non-empty label texts are kept as "title: text / text" before it is
        // rejected and closed.
        QStringList textos;
        for (QLabel *l : modal->findChildren<QLabel *>())
            if (!l->text().trimmed().isEmpty())
                textos << l->text().trimmed();
        avisos << QStringLiteral("%1: %2").arg(modal->windowTitle(), textos.join(QStringLiteral(" / ")));
        m_fechando = modal;
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        QMetaObject::invokeMethod(modal, "close", Qt::QueuedConnection);
    }

    QTimer m_timer;
    QPointer<QWidget> m_fechando;
};

// No folder gives an empty set. Only *.prn file names are listed, and callers subtract an earlier
// set to find the labels a step printed.
QSet<QString> arquivosEtiqueta(const QString &pasta)
{
    if (pasta.isEmpty())
        return {};
    const QStringList l = QDir(pasta).entryList({QStringLiteral("*.prn")}, QDir::Files);
    return QSet<QString>(l.begin(), l.end());
}

} // namespace

int main(int argc, char **argv)
{
    // The station's window, drawn in memory: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Copied before any application object exists, since parsing, help and version all happen
    // before QApplication is built.
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Roda a estação sem tela (plataforma offscreen do Qt) sobre o banco de demonstração: o simulador da linha "
        "de leitura envia, por um pseudo-terminal, o brinco de cada animal de um lote e o código de confirmação "
        "\"900000\"; mostra uma linha por animal e um resumo conferido no banco de dados."));
    cli.addHelpOption();
    const QCommandLineOption optVersao({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Mostra a versão do programa e a do módulo, e sai."));
    const QCommandLineOption optBanco(QStringLiteral("banco"), QStringLiteral("Banco de demonstração (padrão: %1).")
                                                                   .arg(caminhoBancoDemoPadrao()),
                                      QStringLiteral("arquivo"));
    const QCommandLineOption optEcotrace(QStringLiteral("ecotrace"),
                                         QStringLiteral("Endereço do serviço ECOTRACE local gravado no banco."),
                                         QStringLiteral("url"));
    const QCommandLineOption optEtiquetas(QStringLiteral("etiquetas"),
                                          QStringLiteral("Pasta onde a impressora local grava as etiquetas."),
                                          QStringLiteral("pasta"));
    const QCommandLineOption optAnimais(QStringLiteral("animais"),
                                        QStringLiteral("No máximo N animais (padrão: o lote inteiro)."),
                                        QStringLiteral("N"));
    const QCommandLineOption optCaptura(QStringLiteral("captura"),
                                        QStringLiteral("Arquivo PNG com a imagem da janela ao final."),
                                        QStringLiteral("arquivo"));
    const QCommandLineOption optEmpresa(QStringLiteral("empresa"), QStringLiteral("Empresa (padrão 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption optModulo(QStringLiteral("modulo"), QStringLiteral("Arquivo do módulo."),
                                       QStringLiteral("arquivo"));
    const QCommandLineOption optLeitor(QStringLiteral("leitor-linha"),
                                       QStringLiteral("O simulador da linha de leitura (rastro-reader-line)."),
                                       QStringLiteral("arquivo"));
    const QCommandLineOption optDescarregarAntes(
        QStringLiteral("descarregar-modulo-antes"),
        QStringLiteral("Ao final, descarrega o módulo antes de destruir o objeto de aplicação (a ordem de alguns "
                       "hosts; o módulo deve suportá-la)."));
    const QCommandLineOption optRajada(
        QStringLiteral("rajada"),
        QStringLiteral("Envia de uma vez, sem esperar a tela, os códigos de cada lote (brinco, espécie e \"900000\" de "
                       "cada animal), lote após lote (o maior primeiro, F3 entre eles), até --animais animais (padrão: "
                       "um lote); mede os animais por segundo de cada rajada e confere que todos foram registrados "
                       "sem leitura extra."));
    cli.addOptions({optVersao, optBanco, optEcotrace, optEtiquetas, optAnimais, optCaptura, optEmpresa, optModulo, optLeitor,
                    optDescarregarAntes, optRajada});
    // Unknown options or missing option values end with SaidaUso before anything is loaded.
    if (!cli.parse(argumentos)) {
        erro(cli.errorText());
        return SaidaUso;
    }
    if (cli.isSet(QStringLiteral("help"))) {
        // No application object yet: the parser cannot name the program.
        saida() << cli.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("rastro-headless"));
        return SaidaOk;
    }
    if (cli.isSet(optVersao))
        return rastro::host::mostrarVersao(
            QStringLiteral("rastro-headless"),
            rastro::host::caminhoModulo(cli.value(optModulo), rastro::host::caminhoPrograma(argumentos.value(0))));
    // A non-numeric --empresa becomes 0.
    const int empresa = cli.value(optEmpresa).toInt();
    const bool rajada = cli.isSet(optRajada);
    const QString pastaEtiquetas = cli.value(optEtiquetas);
    const QString programa = rastro::host::caminhoPrograma(argumentos.value(0));

    // Host order: module, application object; at the end LibExit, the
    // application object, the module.
    rastro::host::ModuloRastro m;
    QString erroCarga;
    // Loaded before the QApplication is created, matching the host order described above.
    if (!m.carregar(rastro::host::caminhoModulo(cli.value(optModulo), programa), &erroCarga)) {
        erro(erroCarga);
        return SaidaUso;
    }
    if (!m.abrirEstacao) {
        erro(QStringLiteral("O módulo não exporta Ex_F_PontoControleRastreabilidade1."));
        return SaidaUso;
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-headless"));

    QString banco;
    LoteDemo lote;
    QDate diaAbate;
    // Database preparation and lot choice throw Erro on failure, which ends the run with
    // SaidaFalha.
    try {
        OpcoesBancoDemo opcoes;
        opcoes.urlEcotrace = cli.value(optEcotrace);
        banco = prepararBancoDemo(cli.value(optBanco), opcoes);
        Conexao c;
        ParametrosConexao p;
        p.banco = banco;
        p.usuario = QStringLiteral("RASTRO");
        c.abrir(p);
        diaAbate = diaAbateDemo(c);
        // With --rajada the largest qualifying lot comes first, otherwise the smallest.
        lote = escolherLoteDemo(c, empresa, diaAbate, rajada);
    } catch (const Erro &e) {
        erro(QStringLiteral("Banco de demonstração: %1").arg(e.mensagem()));
        return SaidaFalha;
    }
    if (lote.idLote == 0) {
        erro(QStringLiteral("Nenhum lote da empresa %1 com animais a registrar no banco %2 (apague-o para "
                            "recomeçar a demonstração).")
                 .arg(empresa)
                 .arg(banco));
        return SaidaFalha;
    }
    // With --rajada, --animais counts over every lot fed.
    int alvoAnimais = cli.isSet(optAnimais) ? qMax(0, cli.value(optAnimais).toInt()) : int(lote.brincos.size());
    if (!rajada)
        lote.brincos = lote.brincos.mid(0, alvoAnimais);

    // The reader line: points this terminal's barcode reader at a fresh
    // pseudo-terminal and sends each line written to it.
    QString leitor = cli.value(optLeitor);
    // By default the simulator is expected next to this program.
    if (leitor.isEmpty())
        leitor = QFileInfo(programa).absolutePath() + QStringLiteral("/rastro-reader-line");
    const QString estacao = NomeEstacao();
    QProcess linha;
    linha.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    linha.start(leitor, {QStringLiteral("--banco"), banco, QStringLiteral("--estacao"), estacao,
                         QStringLiteral("--empresa"), QString::number(empresa)});
    QString pty;
    // Waits up to 15 s for a line "Terminal ... porta <device>" and keeps what follows "porta ".
    // The wait also ends if the simulator exits, which the check below reports.
    const bool linhaPronta = esperar(
        [&] {
            while (linha.canReadLine()) {
                const QString l = QString::fromUtf8(linha.readLine()).trimmed();
                if (l.startsWith(QLatin1String("Terminal ")))
                    pty = l.section(QStringLiteral("porta "), 1);
            }
            return !pty.isEmpty() || linha.state() == QProcess::NotRunning;
        },
        15000);
    if (!linhaPronta || pty.isEmpty()) {
        erro(QStringLiteral("O simulador da linha de leitura (%1) não configurou o terminal %2.").arg(leitor, estacao));
        linha.kill();
        linha.waitForFinished(2000);
        return SaidaFalha;
    }
    saida() << "Linha de leitura simulada em " << pty << " (terminal " << estacao << ", empresa " << empresa << ")"
            << Qt::endl;
    saida() << "Lote " << lote.numeroLote << ": " << lote.cabecas << " cabeças, " << lote.registrados
            << " já registradas; " << lote.brincos.size() << " animais a registrar." << Qt::endl;

    int resultadoSaida = SaidaOk;
    // Turns a module return code into a reported error naming the entry point; true means the run
    // must stop.
    auto falhou = [&](int r, const char *entrada) {
        if (r == RASTRO_OK)
            return false;
        erro(m.erro(entrada));
        resultadoSaida = SaidaFalha;
        return true;
    };

    struct Animal {
        QString brinco;
        bool registrado = false;
        QString mensagem;
        qint64 ms = 0;
    };
    std::vector<Animal> animais;
    int etiquetas = 0, correlacionamentos = 0, correlacionamentosFalhos = 0;
    qint64 msTotal = 0;
    // The lots fed and their registrations before the run.
    std::vector<std::pair<LoteDemo, qint64>> lotesAlimentados{{lote, lote.registrados}};
    OperadorDialogos operador;
    operador.numeroLote = lote.numeroLote;
    Tela tela;

    const QByteArray descricao = descricaoBancoDemo(banco);
    // Short-circuits: if DBSyncXE, SetEmpresa or the station entry fails, the whole run is
    // skipped, but the shutdown below still runs.
    if (!falhou(m.dbSyncXE(nullptr, nullptr, descricao.constData()), "DBSyncXE")
        && !falhou(m.setEmpresa(empresa), "SetEmpresa")
        && !falhou(m.abrirEstacao(nullptr, 0), "Ex_F_PontoControleRastreabilidade1")) {
        // A separate connection used only to read back what the station wrote.
        Conexao leitura;
        ParametrosConexao p;
        p.banco = banco;
        p.usuario = QStringLiteral("RASTRO");
        leitura.abrir(p);
        Consulta parametros(leitura);
        parametros.setSql(QStringLiteral(
            "SELECT INFORMA_GENERO_PRIMEIRO_PONTO FROM ORBIS_PEC.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
        parametros.setInteiro(QStringLiteral("EMPRESA"), Valor(empresa));
        parametros.abrir();
        // Read from the first row of the company's parameters; 1 means the species barcode is sent
        // here.
        const bool informaGenero = parametros.campo(0).comoInteiro() == 1;

        // F3: the lot picker; the operator takes the lot's row.
        auto escolherLote = [&](const QString &numeroLote) {
            operador.numeroLote = numeroLote;
            operador.escolheuLote = false;
            // A condition that never holds, so this just runs events for 200 ms before the key.
            esperar([] { return false; }, 200);
            tela.tecla(Qt::Key_F3);
            if (!esperar([&] { return operador.escolheuLote && !QApplication::activeModalWidget(); }, 15000)) {
                erro(QStringLiteral("O lote %1 não foi escolhido: %2")
                         .arg(numeroLote, operador.avisos.join(QStringLiteral("; "))));
                resultadoSaida = SaidaFalha;
            }
        };
        if (!tela.localizar()) {
            erro(QStringLiteral("A janela da estação não apareceu."));
            resultadoSaida = SaidaFalha;
        } else {
            escolherLote(lote.numeroLote);
        }
        // The simulator holds codes back until the station has held the
        // port open for a moment; the timing starts once it sends.
        if (resultadoSaida == SaidaOk) {
            bool conectado = false;
            esperar(
                [&] {
                    while (linha.canReadLine())
                        conectado = conectado || linha.readLine().startsWith("Leitor conectado");
                    return conectado || linha.state() == QProcess::NotRunning;
                },
                15000);
            if (!conectado) {
                erro(QStringLiteral("A estação não abriu a porta da linha de leitura %1.").arg(pty));
                resultadoSaida = SaidaFalha;
            }
        }

        // Bursts: every code of a lot written at once, as a line of readers
        // delivers them when animals follow each other closely; the station
        // must register all of them with no further scan.
        for (int feitos = 0; rajada && resultadoSaida == SaidaOk && feitos < alvoAnimais;) {
            if (feitos > 0) {
                // Picks again through the read connection, largest lot first.
                const LoteDemo proximo = escolherLoteDemo(leitura, empresa, diaAbate, true);
                if (proximo.idLote == 0) {
                    saida() << "Não há mais lotes da empresa com animais a registrar: " << feitos
                            << " animais alimentados." << Qt::endl;
                    alvoAnimais = feitos;
                    break;
                }
                lotesAlimentados.emplace_back(proximo, proximo.registrados);
                escolherLote(proximo.numeroLote);
                if (resultadoSaida != SaidaOk)
                    break;
            }
            const LoteDemo &l = lotesAlimentados.back().first;
            // Only as many documents as the target still needs, so the last lot may be fed partly.
            const QStringList brincos = l.brincos.mid(0, alvoAnimais - feitos);
            QByteArray codigos;
            // Per animal the burst holds the ear tag, then "G<species>" when one applies, then
            // "900000", each on its own line.
            for (const QString &b : brincos) {
                codigos += b.toLatin1() + '\n';
                const int especie = informaGenero ? rastro::especieDemoDoDocumento(leitura, b) : 0;
                if (especie > 0)
                    codigos += QByteArray::number(especie).prepend('G') + '\n';
                codigos += "900000\n";
            }
            const QSet<QString> etiquetasAntes = arquivosEtiqueta(pastaEtiquetas);
            const qint64 logAntes = ultimoLogIntegracao(leitura);
            const int abatidosAntes = tela.abatidos();
            const int esperados = abatidosAntes + int(brincos.size());
            QElapsedTimer t;
            t.start();
            qint64 msUltimo = 0;
            int ultimo = abatidosAntes;
            linha.write(codigos);
            // Until the lot's counter shows every animal, or nothing moved for 10 s.
            esperar(
                [&] {
                    const int a = tela.abatidos();
                    if (a != ultimo) {
                        ultimo = a;
                        msUltimo = t.elapsed();
                    }
                    return a >= esperados || t.elapsed() - msUltimo > 10000;
                },
                600000);
            // A complete burst is timed up to the last counter change. An incomplete one is timed
            // with the full elapsed time, which includes the 10 s of silence.
            const qint64 ms = ultimo >= esperados ? msUltimo : t.elapsed();
            msTotal += ms;
            feitos += int(brincos.size());
            int registradosLote = 0;
            for (const QString &b : brincos) {
                Animal a;
                a.brinco = b;
                a.registrado = lerRegistro(leitura, b, logAntes).existe;
                // The burst time is split evenly over its animals; 8000 ms for 40 animals gives
                // 200 ms each.
                a.ms = ms / qMax<qint64>(1, brincos.size());
                if (!a.registrado)
                    a.mensagem = QStringLiteral("não registrado");
                registradosLote += a.registrado ? 1 : 0;
                animais.push_back(a);
            }
            QSet<QString> novas;
            // Waits up to 5 s for at least one new label per registered animal, or not at all
            // without a label folder.
            esperar(
                [&] {
                    novas = arquivosEtiqueta(pastaEtiquetas) - etiquetasAntes;
                    return pastaEtiquetas.isEmpty() || novas.size() >= registradosLote;
                },
                5000);
            etiquetas += int(novas.size());
            Consulta logs(leitura);
            logs.setSql(QStringLiteral("SELECT SITUACAO FROM ORBIS_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > :ANTES"));
            logs.setFloat(QStringLiteral("ANTES"), Valor(logAntes));
            logs.abrir();
            // Every log row after the burst's starting id counts: "Executada" as sent, any other
            // situation as failed.
            for (; !logs.eof(); logs.proximo())
                ++(logs.campo(0).comoTexto() == QLatin1String("Executada") ? correlacionamentos : correlacionamentosFalhos);
            saida() << QStringLiteral("Rajada no lote %1: %2 animais, %3 registrados sem leitura extra, em %4 ms "
                                      "(%5 animais/s); a tela mostra %6 abatidos.")
                           .arg(l.numeroLote)
                           .arg(brincos.size())
                           .arg(registradosLote)
                           .arg(ms)
                           .arg(ms > 0 ? 1000.0 * double(brincos.size()) / double(ms) : 0.0, 0, 'f', 1)
                           .arg(tela.abatidos())
                    << Qt::endl;
            if (registradosLote < brincos.size())
                break;
        }

        for (int i = 0; !rajada && resultadoSaida == SaidaOk && i < lote.brincos.size(); ++i) {
            Animal a;
            a.brinco = lote.brincos[i];
            const QSet<QString> antes = arquivosEtiqueta(pastaEtiquetas);
            const qint64 logAntes = ultimoLogIntegracao(leitura);
            const int abatidosAntes = tela.abatidos();
            const QStringList antesDoBrinco = tela.estado();
            QElapsedTimer t;
            t.start();
            // The ear tag from the reader; the confirmation barcode once the
            // station has handled it (whatever it showed).
            linha.write(a.brinco.toLatin1() + '\n');
            // Waits up to 10 s for any visible change, whether acceptance or refusal, before
            // sending anything else.
            esperar([&] { return tela.estado() != antesDoBrinco; }, 10000);
            // The species barcode, where the company informs it here: one
            // the animal's sex and age band allow.
            if (informaGenero) {
                // The species comes from the sex and age the station filled in for this animal; 0
                // means no species barcode is sent.
                const int especie = rastro::especieDemo(tela.campo("edtSexo"), tela.campo("edtIdade").toInt());
                if (especie > 0) {
                    const QStringList antesDaEspecie = tela.estado();
                    linha.write(QStringLiteral("G%1\n").arg(especie).toLatin1());
                    esperar([&] { return tela.estado() != antesDaEspecie; }, 10000);
                }
            }
            const QStringList depoisDoBrinco = tela.estado();
            linha.write("900000\n");
            // Ends when the counter rises or the screen changes in any other way, such as a
            // refusal, within 15 s.
            esperar([&] { return tela.abatidos() > abatidosAntes || tela.estado() != depoisDoBrinco; }, 15000);
            a.ms = t.elapsed();
            msTotal += a.ms;
            a.registrado = tela.abatidos() > abatidosAntes;
            a.mensagem = tela.texto("lblMensagem");
            if (!tela.texto("lblMensagemTecnica").isEmpty())
                a.mensagem += u' ' + tela.texto("lblMensagemTecnica");

            // The database check uses the log id read before this animal, so situacaoEcotrace
            // reflects only rows written since.
            const RegistroDemo r = lerRegistro(leitura, a.brinco, logAntes);
            // "-" when not registered or no label folder was given; "(nenhuma)" when no new file
            // appeared within 3 s.
            QString arquivoEtiqueta = QStringLiteral("-");
            if (r.existe && !pastaEtiquetas.isEmpty()) {
                QSet<QString> novos;
                esperar(
                    [&] {
                        novos = arquivosEtiqueta(pastaEtiquetas) - antes;
                        return !novos.isEmpty();
                    },
                    3000);
                if (!novos.isEmpty()) {
                    QStringList l(novos.begin(), novos.end());
                    l.sort();
                    arquivoEtiqueta = l.join(u',');
                    etiquetas += int(l.size());
                } else {
                    arquivoEtiqueta = QStringLiteral("(nenhuma)");
                }
            }
            QString correlacionamento = QStringLiteral("não enviado");
            if (!r.situacaoEcotrace.isEmpty()) {
                correlacionamento = r.situacaoEcotrace;
                if (r.situacaoEcotrace == QLatin1String("Executada"))
                    ++correlacionamentos;
                else
                    ++correlacionamentosFalhos;
            }
            saida() << QStringLiteral("[%1/%2] sequência %3  brinco %4  %5  etiqueta %6  correlacionamento %7  (%8 ms)")
                           .arg(i + 1)
                           .arg(lote.brincos.size())
                           .arg(r.existe ? QStringLiteral("%1").arg(r.sequencia, 4, 10, QLatin1Char('0'))
                                         : QStringLiteral("----"))
                           .arg(a.brinco)
                           .arg(r.existe ? QStringLiteral("REGISTRADO (%1) %2").arg(r.resultado, a.mensagem)
                                         : QStringLiteral("RECUSADO: %1").arg(a.mensagem))
                           .arg(arquivoEtiqueta, correlacionamento)
                           .arg(a.ms)
                    << Qt::endl;
            // A disagreement is reported without failing the run, and the database's answer is
            // what the summary counts.
            if (r.existe != a.registrado)
                erro(QStringLiteral("A janela e o banco divergem sobre o brinco %1.").arg(a.brinco));
            a.registrado = r.existe;
            animais.push_back(a);
        }

        // The final window, as the operator sees it.
        if (tela.janela && cli.isSet(optCaptura)) {
            // Runs events for 100 ms so the last updates are drawn before the grab.
            esperar([] { return false; }, 100);
            const QString arquivo = cli.value(optCaptura);
            // Creates the image's folder when missing.
            QDir().mkpath(QFileInfo(arquivo).absolutePath());
            if (tela.janela->grab().save(arquivo))
                saida() << "Imagem da janela final: " << QFileInfo(arquivo).absoluteFilePath() << Qt::endl;
            else
                erro(QStringLiteral("Não foi possível gravar a imagem %1.").arg(arquivo));
        }

        // The summary, checked against the database.
        int registrados = 0;
        for (const Animal &a : animais)
            registrados += a.registrado ? 1 : 0;
        const int recusados = int(animais.size()) - registrados;
        qint64 noBanco = 0;
        QStringList numerosLotes;
        for (const auto &[l, antes] : lotesAlimentados) {
            Consulta q(leitura);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = :L"));
            q.setFloat(QStringLiteral("L"), Valor(l.idLote));
            q.abrir();
            // New registrations per lot: the count now minus the count recorded before the run.
            noBanco += q.campo(0).comoInteiro() - antes;
            numerosLotes << l.numeroLote;
        }
        const double msPorAnimal = animais.empty() ? 0.0 : double(msTotal) / double(animais.size());
        saida() << QStringLiteral("Resumo: %1 animais alimentados, %2 registrados, %3 recusados; %4 etiquetas; "
                                  "%5 correlacionamentos enviados, %6 com falha; %7 ms por animal, %8 animais/s; "
                                  "no banco: %9 novos registros %10.")
                       .arg(animais.size())
                       .arg(registrados)
                       .arg(recusados)
                       .arg(etiquetas)
                       .arg(correlacionamentos)
                       .arg(correlacionamentosFalhos)
                       .arg(msPorAnimal, 0, 'f', 1)
                       .arg(msTotal > 0 ? 1000.0 * double(animais.size()) / double(msTotal) : 0.0, 0, 'f', 2)
                       .arg(noBanco)
                       .arg(numerosLotes.size() == 1
                                ? QStringLiteral("no lote %1").arg(numerosLotes.first())
                                : QStringLiteral("nos lotes %1").arg(numerosLotes.join(QStringLiteral(", "))))
                << Qt::endl;
        for (const QString &a : operador.avisos)
            saida() << "Aviso: " << a << Qt::endl;
        // In burst mode the target may have been lowered when lots ran out. The run fails if any
        // animal was refused, the database count differs or fewer animals were fed.
        const int alimentar = rajada ? alvoAnimais : int(lote.brincos.size());
        if (recusados > 0 || noBanco != registrados || int(animais.size()) != alimentar) {
            erro(QStringLiteral("Nem todo animal alimentado foi registrado."));
            resultadoSaida = SaidaFalha;
        }
    }

    // End of input, then the stop signal: the simulator leaves its read of
    // the input and closes the line.
    linha.closeWriteChannel();
    linha.terminate();
    if (!linha.waitForFinished(3000)) {
        linha.kill();
        linha.waitForFinished(2000);
    }
    // LibExit is called even when the run was skipped after a failed entry point.
    if (m.libExit() != RASTRO_OK) {
        erro(m.erro("LibExit"));
        resultadoSaida = SaidaFalha;
    }
    // The option reverses the usual order, unloading the module while the application object still
    // exists.
    if (cli.isSet(optDescarregarAntes)) {
        m.biblioteca.unload();
        app.reset();
    } else {
        app.reset();
        m.biblioteca.unload();
    }
    return resultadoSaida;
}
