// rastro-label-preview: prints, for a label layout and a registration, the
// label text the station would send to the printer, without sending it and
// without recording the layout's use; with --png, draws it as the printer
// would print it; with --pasta, draws many labels in one call.
//
//   rastro-label-preview --banco <database> --layout <id> --registro <id_registro_abate>
//                        [--driver SQLITE|POSTGRES|ORACLE] [--usuario <user>]
//                        [--empresa <company>] [--resolucao 1|2|3] [--png <file.png>]
//   rastro-label-preview --banco <database> --layout <id> --registro 1,5,10-20 --pasta <folder> ...
//   rastro-label-preview --zpl <label file> --png <file.png> [--dpi 203|300|600]
//   rastro-label-preview --zpl <file> [--zpl <file> ...] --pasta <folder> [--dpi 203|300|600]
//
// The database password, when the driver needs one, comes from the
// environment variable RASTRO_DB_PASSWORD; the role password as for the
// module (RASTRO_ROLE_PASSWORD or its protected file). Without --png the
// label bytes go to standard output exactly as the station sends them: a
// template that selects UTF-8 (^CI28) in UTF-8, field-by-field layouts and
// other templates in the printer code page (paginaCodigo of the port
// settings file, windows-1252 by default); CR LF after each label. With
// --png the first label is written to that file and any further ones beside
// it (name-2.png, ...); the printer graphics linked to the layout (those
// "Carregar GRF" sends) are in the printer's memory first. With --pasta each
// registration's labels become registro-<id>.png (registro-<id>-2.png, ...)
// in that folder, and each label file's become <file name>.png; the printer,
// its fonts and its graphics are loaded once for all of them. A summary and
// the renderer's warnings go to standard error.
#include "previa_etiqueta.h"
#include "renderizador_zpl.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "frame/global_library.h"
#include "enterprise/rotinas_sqlite.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

// Writes the labels' images: the first to `arquivo`, the others beside it.
// Returns the number written, or -1 on failure (reported on `err`).
int gravarImagens(rastro::RenderizadorZpl &r, const QByteArray &zpl, const QString &arquivo, QTextStream &err,
                  const QString &origem = QString())
{
    const rastro::ResultadoRenderizacaoZpl res = r.Renderizar(zpl);
    const QString prefixo = origem.isEmpty() ? QString() : origem + QStringLiteral(": ");
    for (const QString &a : res.avisos)
        err << "aviso: " << prefixo << a << Qt::endl;
    if (res.etiquetas.empty()) {
        err << prefixo << "nenhuma etiqueta (^XA ... ^XZ) para desenhar" << Qt::endl;
        return -1;
    }
    const QFileInfo info(arquivo);
    for (size_t i = 0; i < res.etiquetas.size(); ++i) {
        const QString nome = i == 0 ? arquivo
                                    : info.dir().filePath(QStringLiteral("%1-%2.%3")
                                                              .arg(info.completeBaseName())
                                                              .arg(i + 1)
                                                              .arg(info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix()));
        if (!res.etiquetas[i].imagem.save(nome, "PNG")) {
            err << "não foi possível gravar " << nome << Qt::endl;
            return -1;
        }
        err << "imagem: " << nome << " (" << res.etiquetas[i].imagem.width() << " x " << res.etiquetas[i].imagem.height()
            << " pontos, " << res.etiquetas[i].dpi << " dpi)" << Qt::endl;
    }
    return int(res.etiquetas.size());
}

// Registrations as listed: "7", "1,5,9", "10-20" and mixes of them, in the
// order given. Empty with `erro` set when the list is not one, or holds
// more than `maximo`.
QList<double> registrosDaLista(const QString &lista, int maximo, QString *erro)
{
    QList<double> r;
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = parte.trimmed();
        const qsizetype traco = p.indexOf(QLatin1Char('-'), 1);
        bool ok1 = false, ok2 = true;
        const qlonglong de = (traco < 0 ? p : p.left(traco)).trimmed().toLongLong(&ok1);
        const qlonglong ate = traco < 0 ? de : p.mid(traco + 1).trimmed().toLongLong(&ok2);
        if (!ok1 || !ok2 || de < 0 || ate < de) {
            *erro = QStringLiteral("registro inválido: \"%1\" (use 7, 1,5,9 ou 10-20)").arg(p);
            return {};
        }
        if (ate - de >= maximo || r.size() + (ate - de + 1) > maximo) {
            *erro = QStringLiteral("registros demais: no máximo %1 por chamada").arg(maximo);
            return {};
        }
        for (qlonglong v = de; v <= ate; ++v)
            r << double(v);
    }
    if (r.isEmpty())
        *erro = QStringLiteral("informe ao menos um registro");
    return r;
}

// The folder for --pasta, created when missing; empty (and reported) when
// it cannot be.
QString pastaSaida(const QString &pasta, QTextStream &err)
{
    if (!QDir().mkpath(pasta)) {
        err << "não foi possível criar a pasta " << pasta << Qt::endl;
        return QString();
    }
    return QDir(pasta).absolutePath();
}

// The labels of many registrations drawn into `pastaParam`, one printer
// (fonts and the layout's graphics loaded once) for all. A registration that
// fails is reported and the others go on; 1 when any failed.
int desenharRegistros(rastro::Conexao &conexao, double layout, const QList<double> &registros, const QString &resolucao,
                      const QString &pastaParam, QTextStream &err)
{
    const QString pasta = pastaSaida(pastaParam, err);
    if (pasta.isEmpty())
        return 1;
    std::unique_ptr<rastro::RenderizadorZpl> r;
    int falhas = 0;
    int imagens = 0;
    for (const double registro : registros) {
        const QString nome = QStringLiteral("registro-%1").arg(qlonglong(registro));
        try {
            const rastro::PreviaEtiqueta previa = rastro::GerarPreviaEtiqueta(conexao, layout, registro, resolucao);
            if (!previa.novoLayout) {
                err << "o layout campo a campo é texto, não ZPL: não há imagem a desenhar" << Qt::endl;
                return 1;
            }
            if (!r) {
                const int dpi = rastro::DpiDaResolucao(previa.resolucao);
                if (dpi == 0) {
                    err << "resolução \"" << previa.resolucao << "\" desta estação não imprime etiquetas" << Qt::endl;
                    return 1;
                }
                r = std::make_unique<rastro::RenderizadorZpl>(dpi);
                for (const QByteArray &grafico : rastro::GraficosDoLayout(conexao, layout))
                    r->Renderizar(grafico);
            }
            const int n = gravarImagens(*r, previa.bytes, QDir(pasta).filePath(nome + QStringLiteral(".png")), err, nome);
            if (n < 0)
                ++falhas;
            else
                imagens += n;
        } catch (const rastro::Erro &e) {
            err << nome << ": " << e.mensagem() << Qt::endl;
            ++falhas;
        }
    }
    err << registros.size() << " registro(s), " << imagens << " imagem(ns) em " << pasta
        << (falhas ? QStringLiteral(", %1 falha(s)").arg(falhas) : QString()) << Qt::endl;
    return falhas ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The images need fonts (a QGuiApplication), never a display: the tool
    // runs the same with or without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-label-preview"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mostra a etiqueta que a estação enviaria à impressora, sem enviá-la."));
    parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    parser.addVersionOption();
    const QCommandLineOption optBanco(QStringLiteral("banco"), QStringLiteral("Banco de dados (arquivo SQLite, host:porta/banco ou TNS)."), QStringLiteral("banco"));
    const QCommandLineOption optDriver(QStringLiteral("driver"), QStringLiteral("SQLITE, POSTGRES ou ORACLE."), QStringLiteral("driver"), QStringLiteral(RASTRO_DEFAULT_DRIVER));
    const QCommandLineOption optUsuario(QStringLiteral("usuario"), QStringLiteral("Usuário do banco."), QStringLiteral("usuario"));
    const QCommandLineOption optEmpresa(QStringLiteral("empresa"), QStringLiteral("Empresa da sessão."), QStringLiteral("empresa"), QStringLiteral("1"));
    const QCommandLineOption optLayout(QStringLiteral("layout"), QStringLiteral("Id do layout (ORBIS_VEN.LAYOUT_EXP)."), QStringLiteral("id"));
    const QCommandLineOption optRegistro(QStringLiteral("registro"), QStringLiteral("Id do registro de abate."), QStringLiteral("id"));
    const QCommandLineOption optResolucao(QStringLiteral("resolucao"), QStringLiteral("Resolução: 1 = 203 dpi, 2 = 300 dpi, 3 = 600 dpi (padrão: a desta estação)."), QStringLiteral("codigo"));
    const QCommandLineOption optPng(QStringLiteral("png"), QStringLiteral("Desenha a etiqueta como a impressora a imprimiria e grava a imagem neste arquivo PNG."), QStringLiteral("arquivo"));
    const QCommandLineOption optZpl(QStringLiteral("zpl"), QStringLiteral("Desenha um arquivo de etiqueta (ZPL) em vez de um layout do banco (com --png ou --pasta)."), QStringLiteral("arquivo"));
    const QCommandLineOption optDpi(QStringLiteral("dpi"), QStringLiteral("Resolução para --zpl: 203, 300 ou 600."), QStringLiteral("dpi"), QStringLiteral("203"));
    const QCommandLineOption optPasta(QStringLiteral("pasta"),
                                      QStringLiteral("Desenha várias etiquetas nesta pasta: as de cada registro de --registro (lista ou faixa: 1,5,10-20) "
                                                     "ou as de cada arquivo --zpl (a opção pode se repetir)."),
                                      QStringLiteral("pasta"));
    parser.addOptions({optBanco, optDriver, optUsuario, optEmpresa, optLayout, optRegistro, optResolucao, optPng, optZpl, optDpi, optPasta});
    parser.process(app);

    QTextStream err(stderr);

    if (parser.isSet(optPng) && parser.isSet(optPasta)) {
        err << "use --png (uma etiqueta) ou --pasta (várias), não as duas" << Qt::endl;
        return 2;
    }

    if (parser.isSet(optZpl)) {
        const QStringList arquivos = parser.values(optZpl);
        if (!parser.isSet(optPng) && !parser.isSet(optPasta)) {
            err << "--zpl pede --png (o arquivo da imagem) ou --pasta (a pasta das imagens)" << Qt::endl;
            return 2;
        }
        if (arquivos.size() > 1 && !parser.isSet(optPasta)) {
            err << "vários arquivos --zpl pedem --pasta (a pasta das imagens)" << Qt::endl;
            return 2;
        }
        bool ok = false;
        const int dpi = parser.value(optDpi).toInt(&ok);
        if (!ok || (dpi != 203 && dpi != 300 && dpi != 600)) {
            err << "dpi inválido: " << parser.value(optDpi) << " (use 203, 300 ou 600)" << Qt::endl;
            return 2;
        }
        // One printer for all the files: graphics a file loads (~DG) stay
        // for the files after it, as they would on the printer.
        rastro::RenderizadorZpl r(dpi);
        if (!parser.isSet(optPasta)) {
            QFile f(arquivos.front());
            if (!f.open(QIODevice::ReadOnly)) {
                err << "não foi possível ler " << f.fileName() << ": " << f.errorString() << Qt::endl;
                return 1;
            }
            return gravarImagens(r, f.readAll(), parser.value(optPng), err) > 0 ? 0 : 1;
        }
        const QString pasta = pastaSaida(parser.value(optPasta), err);
        if (pasta.isEmpty())
            return 1;
        int falhas = 0;
        int imagens = 0;
        for (const QString &arquivo : arquivos) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly)) {
                err << "não foi possível ler " << f.fileName() << ": " << f.errorString() << Qt::endl;
                ++falhas;
                continue;
            }
            const QString png = QDir(pasta).filePath(QFileInfo(arquivo).completeBaseName() + QStringLiteral(".png"));
            const int n = gravarImagens(r, f.readAll(), png, err, QFileInfo(arquivo).fileName());
            if (n < 0)
                ++falhas;
            else
                imagens += n;
        }
        err << arquivos.size() << " arquivo(s), " << imagens << " imagem(ns) em " << pasta
            << (falhas ? QStringLiteral(", %1 falha(s)").arg(falhas) : QString()) << Qt::endl;
        return falhas ? 1 : 0;
    }

    bool okLayout = false;
    bool okRegistro = false;
    const double layout = parser.value(optLayout).toDouble(&okLayout);
    const double registro = parser.value(optRegistro).toDouble(&okRegistro);
    const bool variosRegistros = parser.isSet(optPasta);
    if (!parser.isSet(optBanco) || !okLayout || (!okRegistro && !variosRegistros) || !parser.isSet(optRegistro)) {
        err << "informe --banco, --layout e --registro, ou --zpl e --png (veja --help)" << Qt::endl;
        return 2;
    }
    QList<double> registros{registro};
    if (variosRegistros) {
        QString erro;
        registros = registrosDaLista(parser.value(optRegistro), 10000, &erro);
        if (registros.isEmpty()) {
            err << erro << Qt::endl;
            return 2;
        }
    }

    try {
        rastro::ParametrosConexao p;
        p.driver = rastro::driverPorNome(parser.value(optDriver).toUpper());
        p.banco = parser.value(optBanco);
        p.usuario = parser.value(optUsuario);
        p.senha = QString::fromLocal8Bit(qgetenv("RASTRO_DB_PASSWORD"));
        if (p.driver == rastro::Driver::Sqlite)
            rastro::instalarRotinasEnterpriseSqlite();
        rastro::Conexao conexao;
        const QString empresa = parser.value(optEmpresa);
        conexao.aposConectar = [empresa](rastro::Conexao &c) { rastro::ConfigurarSessao(c, empresa); };
        conexao.abrir(p);

        if (variosRegistros)
            return desenharRegistros(conexao, layout, registros, parser.value(optResolucao), parser.value(optPasta), err);

        const rastro::PreviaEtiqueta previa =
            rastro::GerarPreviaEtiqueta(conexao, layout, registro, parser.value(optResolucao));
        err << (previa.novoLayout ? "layout ZPL: " : "layout campo a campo: ") << previa.etiquetas
            << (previa.novoLayout ? " etiqueta(s)" : " linha(s) da consulta") << ", " << previa.bytes.size()
            << " bytes" << Qt::endl;
        if (!parser.isSet(optPng)) {
            std::fwrite(previa.bytes.constData(), 1, size_t(previa.bytes.size()), stdout);
            std::fflush(stdout);
            return 0;
        }
        if (!previa.novoLayout) {
            err << "o layout campo a campo é texto, não ZPL: não há imagem a desenhar" << Qt::endl;
            return 1;
        }
        const int dpi = rastro::DpiDaResolucao(previa.resolucao);
        if (dpi == 0) {
            err << "resolução \"" << previa.resolucao << "\" desta estação não imprime etiquetas" << Qt::endl;
            return 1;
        }
        rastro::RenderizadorZpl r(dpi);
        for (const QByteArray &grafico : rastro::GraficosDoLayout(conexao, layout))
            r.Renderizar(grafico);
        return gravarImagens(r, previa.bytes, parser.value(optPng), err) > 0 ? 0 : 1;
    } catch (const rastro::Erro &e) {
        err << e.mensagem() << Qt::endl;
        return 1;
    }
}
