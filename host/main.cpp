// The host application: loads the rastro module at run time, hands it the
// connection description, sets the company, checks the connection or opens
// the station, and releases the module.
#include "rastro_modulo.h"

#include "demo_host.h"
#include "modulo_host.h"
#include "tela_grafica.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

using rastro::host::ModuloRastro;

// Exit codes: 0 for success, 1 for a module call that failed or a missing display, 2 for usage and
// setup errors. Setup errors include a module that fails to load and a demo database that cannot
// be prepared.
enum Saida { SaidaOk = 0, SaidaErroModulo = 1, SaidaUso = 2 };

void escreverErro(const QString &texto)
{
    // Written in the local 8-bit encoding, because it goes straight to the console.
    fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

// The connection used when none is given: $XDG_CONFIG_HOME/rastro/conexao.txt
// (~/.config/rastro/conexao.txt), beside the role password.
QString caminhoConexaoPadrao()
{
    // The same XDG rule as the demo path: a relative or empty XDG_CONFIG_HOME falls back to
    // ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rastro/conexao.txt");
}

// The console shows what the host says and the warnings; the information
// lines of the host's own database work (the demo database checked and
// pointed at the local ECOTRACE service: "rastro.db: connected ...") are not
// the operator's. The module, once loaded, logs to its file.
void manipuladorConsole(QtMsgType tipo, const QMessageLogContext &ctx, const QString &mensagem)
{
    // Debug and info lines are dropped; warnings and worse are printed.
    if (tipo == QtDebugMsg || tipo == QtInfoMsg)
        return;
    // The category is printed as a prefix only when it is set and is not "default". For example, a
    // warning "x" in category C prints "C: x", and the same warning in the default category prints
    // just "x".
    fprintf(stderr, "%s%s%s\n", ctx.category && qstrcmp(ctx.category, "default") != 0 ? ctx.category : "",
            ctx.category && qstrcmp(ctx.category, "default") != 0 ? ": " : "", mensagem.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    // Installed first, so messages from the demo preparation already pass through the filter.
    qInstallMessageHandler(manipuladorConsole);
    QStringList argumentos;
    // The arguments are converted by hand and given to parse(), because no QCoreApplication exists
    // yet for process() to read from.
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("banco"),
                                 QStringLiteral("Com --demo: o arquivo do banco de demonstração."),
                                 QStringLiteral("[banco]"));
    parser.setApplicationDescription(QStringLiteral(
        "Carrega o módulo rastro, conecta ao banco de dados e abre a estação "
        "(ou verifica a conexão). A descrição da conexão vem de --conexao, --descricao, "
        "da variável de ambiente RASTRO_CONEXAO ou do arquivo ~/.config/rastro/conexao.txt."));
    const QCommandLineOption optAjuda({QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Mostra esta ajuda."));
    const QCommandLineOption optVersao({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Mostra a versão do programa e a do módulo, e sai."));
    const QCommandLineOption optConexao(QStringLiteral("conexao"),
                                        QStringLiteral("Arquivo com a descrição da conexão (linhas NOME=valor)."),
                                        QStringLiteral("arquivo"));
    const QCommandLineOption optDescricao(QStringLiteral("descricao"),
                                          QStringLiteral("A descrição da conexão como texto."),
                                          QStringLiteral("texto"));
    const QCommandLineOption optEmpresa(QStringLiteral("empresa"),
                                        QStringLiteral("Empresa da sessão (SetEmpresa)."), QStringLiteral("N"));
    const QCommandLineOption optDemo(QStringLiteral("demo"),
                                     QStringLiteral("Usa o banco de demonstração embutido (o arquivo dado após "
                                                    "--demo, RASTRO_DEMO_DB ou %1), criando-o quando não existir.")
                                         .arg(caminhoBancoDemoPadrao()));
    const QCommandLineOption optVerificar(QStringLiteral("verificar"),
                                          QStringLiteral("Mostra a data/hora do servidor, a empresa e o nome da "
                                                         "estação, e sai."));
    const QCommandLineOption optModulo(QStringLiteral("modulo"), QStringLiteral("Arquivo do módulo a carregar."),
                                       QStringLiteral("arquivo"));
    const QCommandLineOption optEcotrace(QStringLiteral("ecotrace"),
                                         QStringLiteral("Com --demo: endereço do serviço ECOTRACE local "
                                                        "(http://127.0.0.1:<porta>) gravado no banco de demonstração."),
                                         QStringLiteral("url"));
    const QCommandLineOption optTela(QStringLiteral("verificar-tela"),
                                     QStringLiteral("Sai com 0 quando há uma tela para abrir a estação; senão diz "
                                                    "por quê e sai com 1."));
    parser.addOptions({optAjuda, optVersao, optConexao, optDescricao, optEmpresa, optDemo, optVerificar, optModulo, optEcotrace,
                       optTela});
    // The parser declares no built-in help or version options, so both are handled by hand below.
    if (!parser.parse(argumentos)) {
        escreverErro(parser.errorText());
        return SaidaUso;
    }
    if (parser.isSet(optAjuda)) {
        // No application object yet: the parser cannot name the program.
        QTextStream(stdout) << parser.helpText().replace(QLatin1String("<executable_name>"),
                                                         QLatin1String("rastro-host"));
        return SaidaOk;
    }
    // The version report returns its own exit code, and no connection is made.
    if (parser.isSet(optVersao))
        return rastro::host::mostrarVersao(QStringLiteral("rastro-host"),
                                           rastro::host::caminhoModulo(parser.value(optModulo),
                                                                       rastro::host::caminhoPrograma(argumentos.value(0))));
    // "--demo <file>" names the demo database; no other positional argument.
    const QStringList posicionais = parser.positionalArguments();
    // With --demo, one positional argument (the database file) is allowed; otherwise none is. For
    // example, "--demo a.db b.db" reports b.db as unknown.
    if (posicionais.size() > (parser.isSet(optDemo) ? 1 : 0)) {
        escreverErro(QStringLiteral("Argumento desconhecido: %1").arg(posicionais.last()));
        return SaidaUso;
    }

    QString semTela;
    // The display is checked before the module is loaded, so --verificar-tela works without a
    // module.
    const bool temTela = rastro::TelaGraficaDisponivel(&semTela);
    if (parser.isSet(optTela)) {
        if (!temTela)
            escreverErro(QStringLiteral("Sem tela: %1.").arg(semTela));
        return temTela ? SaidaOk : SaidaErroModulo;
    }

    // The module is loaded before the application object exists: the
    // station window needs a QApplication, a connection check does not.
    ModuloRastro m;
    QString erroCarga;
    // The module file comes from --modulo or the program's location; a load failure ends the run
    // before any application object is built.
    if (!m.carregar(rastro::host::caminhoModulo(parser.value(optModulo),
                                                rastro::host::caminhoPrograma(argumentos.value(0))),
                    &erroCarga)) {
        escreverErro(erroCarga);
        return SaidaUso;
    }
    // abrirEstacao is a module entry point that may be null. When it is null, or when --verificar
    // is given, the run only checks the connection and needs no QApplication.
    const bool abrirEstacao = !parser.isSet(optVerificar) && m.abrirEstacao;
    // A QApplication without a display aborts the process: say so instead.
    if (abrirEstacao && !temTela) {
        escreverErro(QStringLiteral("Sem tela: %1. Para rodar a estação sem tela: scripts/run.sh --headless "
                                    "(ou QT_QPA_PLATFORM=offscreen).")
                         .arg(semTela));
        return SaidaErroModulo;
    }
    // Closing order: LibExit, then the application object, then the module
    // (the application's destructor may still reach what the module set up).
    std::unique_ptr<QCoreApplication> app(abrirEstacao ? new QApplication(argc, argv)
                                                       : new QCoreApplication(argc, argv));
    // Set for both kinds of application object.
    QCoreApplication::setApplicationName(QStringLiteral("rastro"));

    // The description is 8-bit text, passed on as the bytes it came in.
    QByteArray descricao;
    // The description sources are tried in this order: --demo, --conexao, --descricao,
    // RASTRO_CONEXAO, then the default file.
    if (parser.isSet(optDemo)) {
        try {
            OpcoesBancoDemo opcoes;
            opcoes.urlEcotrace = parser.value(optEcotrace);
            descricao = descricaoBancoDemo(prepararBancoDemo(posicionais.value(0), opcoes));
        } catch (const std::exception &e) {
            escreverErro(QStringLiteral("Não foi possível preparar o banco de demonstração: %1")
                             .arg(QString::fromUtf8(e.what())));
            return SaidaUso;
        }
    } else if (parser.isSet(optConexao)) {
        QFile arquivo(parser.value(optConexao));
        if (!arquivo.open(QIODevice::ReadOnly)) {
            escreverErro(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                             .arg(arquivo.fileName(), arquivo.errorString()));
            return SaidaUso;
        }
        descricao = arquivo.readAll();
    } else if (parser.isSet(optDescricao)) {
        // Converted to local 8-bit bytes, matching what a file or the environment would give.
        descricao = parser.value(optDescricao).toLocal8Bit();
    } else {
        descricao = qgetenv("RASTRO_CONEXAO");
        // A workstation's own connection (what the menu entry opens).
        QFile padrao(caminhoConexaoPadrao());
        // The default file is read only when RASTRO_CONEXAO is blank. A missing file is not an
        // error here; it ends at the empty-description check below.
        if (descricao.trimmed().isEmpty() && padrao.exists()) {
            if (!padrao.open(QIODevice::ReadOnly)) {
                escreverErro(QStringLiteral("Não foi possível ler o arquivo de conexão %1: %2")
                                 .arg(padrao.fileName(), padrao.errorString()));
                return SaidaUso;
            }
            descricao = padrao.readAll();
        }
    }
    if (descricao.trimmed().isEmpty()) {
        escreverErro(QStringLiteral("Informe a conexão: --conexao <arquivo>, --descricao <texto>, "
                                    "RASTRO_CONEXAO, o arquivo %1 ou --demo.")
                         .arg(caminhoConexaoPadrao()));
        return SaidaUso;
    }
    // Without --empresa, SetEmpresa is never called, so the 0 here is never passed.
    double empresa = 0;
    if (parser.isSet(optEmpresa)) {
        bool ok = false;
        empresa = parser.value(optEmpresa).toDouble(&ok);
        if (!ok) {
            escreverErro(QStringLiteral("Empresa inválida: %1").arg(parser.value(optEmpresa)));
            return SaidaUso;
        }
    }

    int saida = SaidaOk;
    // Turns a module result into a failure flag and sets the exit code to 1.
    // RASTRO_ABORTO_SILENCIOSO counts as a failure but prints nothing.
    auto falhou = [&](int r, const char *entrada) {
        if (r == RASTRO_OK)
            return false;
        if (r != RASTRO_ABORTO_SILENCIOSO)
            escreverErro(m.erro(entrada));
        saida = SaidaErroModulo;
        return true;
    };

    // Each step runs only if the step before it succeeded: DBSyncXE, then SetEmpresa when asked
    // for, then either the check or the station.
    if (!falhou(m.dbSyncXE(nullptr, nullptr, descricao.constData()), "DBSyncXE")) {
        if (!parser.isSet(optEmpresa) || !falhou(m.setEmpresa(empresa), "SetEmpresa")) {
            if (!abrirEstacao) {
                // VerificarConexao is an optional export; its absence is treated as a usage error
                // (2), not a module failure.
                if (!m.verificarConexao) {
                    escreverErro(QStringLiteral("O módulo não exporta VerificarConexao."));
                    saida = SaidaUso;
                } else {
                    // The module returns the check's text through this pointer, and it is read as
                    // UTF-8.
                    const char *texto = nullptr;
                    if (!falhou(m.verificarConexao(&texto), "VerificarConexao"))
                        QTextStream(stdout) << QString::fromUtf8(texto) << Qt::endl;
                }
            } else {
                falhou(m.abrirEstacao(nullptr, 1), "Ex_F_PontoControleRastreabilidade1");
            }
        }
    }
    // LibExit runs whatever happened before it; if it fails, the exit code becomes 1 even after a
    // success.
    if (m.libExit() != RASTRO_OK) {
        escreverErro(m.erro("LibExit"));
        saida = SaidaErroModulo;
    }
    app.reset();
    m.biblioteca.unload();
    return saida;
}
