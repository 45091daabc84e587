// rastro-label-printer: a virtual network label printer for the demo and the
// tests. Listens on a TCP port (the raw port of network label printers is
// 9100) and keeps each label it receives as a file in a folder, with the
// label's image (PNG) beside it.
//
//   rastro-label-printer [--porta 9100] [--pasta ./etiquetas] [--endereco 127.0.0.1]
//                        [--dpi 203|300|600] [--sem-imagens]
//   (also --port, --out and --address)
//
// The first line on standard output reports the address actually listened
// on (with --porta 0 the system picks a free port).
#include "impressora_virtual.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    // The images need fonts (a QGuiApplication), never a display: the tool
    // runs the same with or without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-label-printer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Impressora de etiquetas virtual (porta TCP bruta)"));
    parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    parser.addVersionOption();
    const QCommandLineOption optPorta(QStringList{QStringLiteral("porta"), QStringLiteral("port")}, QStringLiteral("Porta TCP (0 = qualquer livre)."),
                                      QStringLiteral("porta"), QStringLiteral("9100"));
    const QCommandLineOption optPasta(QStringList{QStringLiteral("pasta"), QStringLiteral("out")}, QStringLiteral("Pasta onde as etiquetas são gravadas."),
                                      QStringLiteral("pasta"), QStringLiteral("etiquetas"));
    const QCommandLineOption optEndereco(QStringList{QStringLiteral("endereco"), QStringLiteral("address")},
                                         QStringLiteral("Endereço em que ouvir (padrão: só esta máquina)."),
                                         QStringLiteral("endereco"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption optDpi(QStringLiteral("dpi"), QStringLiteral("Resolução da impressora para as imagens: 203, 300 ou 600."),
                                    QStringLiteral("dpi"), QStringLiteral("203"));
    const QCommandLineOption optSemImagens(QStringLiteral("sem-imagens"), QStringLiteral("Não grava a imagem (PNG) de cada etiqueta."));
    parser.addOptions({optPorta, optPasta, optEndereco, optDpi, optSemImagens});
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

    const int dpi = parser.value(optDpi).toInt(&ok);
    if (!ok || (dpi != 203 && dpi != 300 && dpi != 600)) {
        err << "dpi inválido: " << parser.value(optDpi) << " (use 203, 300 ou 600)" << Qt::endl;
        return 2;
    }

    const QString pasta = QDir(parser.value(optPasta)).absolutePath();
    rastro::ImpressoraVirtual impressora(pasta);
    impressora.setDpi(dpi);
    impressora.setGravarImagens(!parser.isSet(optSemImagens));
    QObject::connect(&impressora, &rastro::ImpressoraVirtual::imagemGravada,
                     [&](const QString &arq) { out << "imagem gravada: " << arq << Qt::endl; });
    QObject::connect(&impressora, &rastro::ImpressoraVirtual::avisoEtiqueta, [&](const QString &arq, const QString &a) {
        err << "aviso: " << QFileInfo(arq).fileName() << ": " << a << Qt::endl;
    });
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
