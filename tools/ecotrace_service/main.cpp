// rastro-ecotrace-service: the local ECOTRACE service (loopback only).
//
// Credentials come from the environment (RASTRO_ECOTRACE_EMAIL,
// RASTRO_ECOTRACE_PASSWORD, optional RASTRO_ECOTRACE_CNPJ) or from options;
// the password may also be read from a file (--senha-arquivo), never from the
// command line, where other users of the machine could read it.
#include "servico_ecotrace.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

// Starts the local ECOTRACE service after checking its options, returning 2 on bad input, 1 when
// it cannot listen, and otherwise the event loop's result. Email and CNPJ options take precedence
// over their environment variables. The password comes from `--senha-arquivo` (trimmed) or the
// environment, and an empty email or password stops startup. The port must parse as an unsigned
// number up to 65535 and the address must be loopback. The request log goes to `--registro`, or
// else to requisicoes.jsonl in the `--dados` folder, which is created first. The port printed is
// the one `iniciar` returns.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-ecotrace-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serviço ECOTRACE local para testes e demonstração"));
    parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    parser.addVersionOption();
    const QCommandLineOption porta({QStringLiteral("p"), QStringLiteral("porta"), QStringLiteral("port")},
                                   QStringLiteral("Porta TCP (0 = uma porta livre)."), QStringLiteral("porta"),
                                   QStringLiteral("18080"));
    const QCommandLineOption endereco(QStringLiteral("endereco"), QStringLiteral("Endereço de loopback."),
                                      QStringLiteral("endereco"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("Login aceito (ou RASTRO_ECOTRACE_EMAIL)."),
                                   QStringLiteral("email"));
    const QCommandLineOption cnpj(QStringLiteral("cnpj"),
                                  QStringLiteral("CNPJ aceito, sem pontuação (ou RASTRO_ECOTRACE_CNPJ; vazio aceita qualquer um)."),
                                  QStringLiteral("cnpj"));
    const QCommandLineOption senhaArquivo(QStringLiteral("senha-arquivo"),
                                          QStringLiteral("Arquivo com a senha aceita (ou RASTRO_ECOTRACE_PASSWORD)."),
                                          QStringLiteral("arquivo"));
    const QCommandLineOption registro(QStringLiteral("registro"),
                                      QStringLiteral("Arquivo JSON-lines onde cada requisição recebida é registrada."),
                                      QStringLiteral("arquivo"));
    const QCommandLineOption dados({QStringLiteral("dados"), QStringLiteral("data")},
                                   QStringLiteral("Pasta de dados: o registro vai para <pasta>/requisicoes.jsonl."),
                                   QStringLiteral("pasta"));
    parser.addOptions({porta, endereco, email, cnpj, senhaArquivo, registro, dados});
    parser.process(app);

    QTextStream err(stderr);
    QTextStream out(stdout);

    rastro::CredenciaisEcotrace credenciais;
    credenciais.email = parser.isSet(email) ? parser.value(email) : qEnvironmentVariable("RASTRO_ECOTRACE_EMAIL");
    credenciais.cnpj = parser.isSet(cnpj) ? parser.value(cnpj) : qEnvironmentVariable("RASTRO_ECOTRACE_CNPJ");
    if (parser.isSet(senhaArquivo)) {
        QFile f(parser.value(senhaArquivo));
        if (!f.open(QIODevice::ReadOnly)) {
            err << "Não foi possível ler o arquivo de senha: " << f.fileName() << Qt::endl;
            return 2;
        }
        credenciais.senha = QString::fromUtf8(f.readAll()).trimmed();
    } else {
        credenciais.senha = qEnvironmentVariable("RASTRO_ECOTRACE_PASSWORD");
    }
    if (credenciais.email.isEmpty() || credenciais.senha.isEmpty()) {
        err << "Credenciais não informadas: defina RASTRO_ECOTRACE_EMAIL e RASTRO_ECOTRACE_PASSWORD "
               "(ou --email e --senha-arquivo)."
            << Qt::endl;
        return 2;
    }

    bool portaOk = false;
    const uint numeroPorta = parser.value(porta).toUInt(&portaOk);
    const QHostAddress host(parser.value(endereco));
    if (!portaOk || numeroPorta > 65535 || !host.isLoopback()) {
        err << "Porta ou endereço inválido (o serviço só escuta em loopback)." << Qt::endl;
        return 2;
    }

    rastro::ServicoEcotrace servico(credenciais);
    QString arquivoRegistro = parser.value(registro);
    if (arquivoRegistro.isEmpty() && parser.isSet(dados)) {
        if (!QDir().mkpath(parser.value(dados))) {
            err << "Não foi possível criar a pasta de dados: " << parser.value(dados) << Qt::endl;
            return 2;
        }
        arquivoRegistro = QDir(parser.value(dados)).filePath(QStringLiteral("requisicoes.jsonl"));
    }
    if (!arquivoRegistro.isEmpty() && !servico.setArquivoRegistro(arquivoRegistro)) {
        err << "Não foi possível abrir o arquivo de registro: " << arquivoRegistro << Qt::endl;
        return 2;
    }
    const quint16 escutando = servico.iniciar(quint16(numeroPorta), host);
    if (escutando == 0) {
        err << "Não foi possível escutar em " << host.toString() << ":" << numeroPorta << Qt::endl;
        return 1;
    }
    out << "rastro-ecotrace-service escutando em http://" << host.toString() << ":" << escutando << Qt::endl;
    return app.exec();
}
