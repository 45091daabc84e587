// rastro-label-printer: a virtual network label printer for the demo and the
// tests. Listens on a TCP port (the raw port of network label printers is
// 9100) and keeps each label it receives as a file in a folder.
//
//   rastro-label-printer [--porta 9100] [--pasta ./etiquetas] [--endereco 127.0.0.1]
//   (also --port, --out and --address)
//
// The first line on standard output reports the address actually listened
// on (with --porta 0 the system picks a free port).
#include "impressora_virtual.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-label-printer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Impressora de etiquetas virtual (porta TCP bruta)"));
    parser.addHelpOption();
    const QCommandLineOption optPorta(QStringList{QStringLiteral("porta"), QStringLiteral("port")}, QStringLiteral("Porta TCP (0 = qualquer livre)."),
                                      QStringLiteral("porta"), QStringLiteral("9100"));
    const QCommandLineOption optPasta(QStringList{QStringLiteral("pasta"), QStringLiteral("out")}, QStringLiteral("Pasta onde as etiquetas são gravadas."),
                                      QStringLiteral("pasta"), QStringLiteral("etiquetas"));
    const QCommandLineOption optEndereco(QStringList{QStringLiteral("endereco"), QStringLiteral("address")},
                                         QStringLiteral("Endereço em que ouvir (padrão: só esta máquina)."),
                                         QStringLiteral("endereco"), QStringLiteral("127.0.0.1"));
    parser.addOptions({optPorta, optPasta, optEndereco});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = false;
    const uint porta = parser.value(optPorta).toUInt(&ok);
    if (!ok || porta > 65535) {
        err << "porta inválida: " << parser.value(optPorta) << Qt::endl;
        return 2;
    }
    const QHostAddress endereco(parser.value(optEndereco));
    if (endereco.isNull()) {
        err << "endereço inválido: " << parser.value(optEndereco) << Qt::endl;
        return 2;
    }

    const QString pasta = QDir(parser.value(optPasta)).absolutePath();
    rastro::ImpressoraVirtual impressora(pasta);
    QObject::connect(&impressora, &rastro::ImpressoraVirtual::etiquetaRecebida, [&](const QString &arq, qint64 n) {
        out << "etiqueta recebida: " << arq << " (" << n << " bytes)" << Qt::endl;
    });
    QObject::connect(&impressora, &rastro::ImpressoraVirtual::falha,
                     [&](const QString &m) { err << "falha: " << m << Qt::endl; });

    QString erro;
    if (!impressora.iniciar(endereco, quint16(porta), &erro)) {
        err << "não foi possível ouvir em " << endereco.toString() << ':' << porta << ": " << erro << Qt::endl;
        return 1;
    }
    out << "ouvindo em " << endereco.toString() << ':' << impressora.porta() << ", pasta " << pasta << Qt::endl;
    return app.exec();
}
