// rastro-label-preview: prints, for a label layout and a registration, the
// label text the station would send to the printer, without sending it and
// without recording the layout's use.
//
//   rastro-label-preview --banco <database> --layout <id> --registro <id_registro_abate>
//                        [--driver SQLITE|POSTGRES|ORACLE] [--usuario <user>]
//                        [--empresa <company>] [--resolucao 1|2|3]
//
// The database password, when the driver needs one, comes from the
// environment variable RASTRO_DB_PASSWORD; the role password as for the
// module (RASTRO_ROLE_PASSWORD or its protected file). The label bytes go to
// standard output (UTF-8, CR LF after each label); a summary goes to
// standard error.
#include "previa_etiqueta.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "frame/global_library.h"
#include "enterprise/rotinas_sqlite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-label-preview"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mostra a etiqueta que a estação enviaria à impressora, sem enviá-la."));
    parser.addHelpOption();
    const QCommandLineOption optBanco(QStringLiteral("banco"), QStringLiteral("Banco de dados (arquivo SQLite, host:porta/banco ou TNS)."), QStringLiteral("banco"));
    const QCommandLineOption optDriver(QStringLiteral("driver"), QStringLiteral("SQLITE, POSTGRES ou ORACLE."), QStringLiteral("driver"), QStringLiteral(RASTRO_DEFAULT_DRIVER));
    const QCommandLineOption optUsuario(QStringLiteral("usuario"), QStringLiteral("Usuário do banco."), QStringLiteral("usuario"));
    const QCommandLineOption optEmpresa(QStringLiteral("empresa"), QStringLiteral("Empresa da sessão."), QStringLiteral("empresa"), QStringLiteral("1"));
    const QCommandLineOption optLayout(QStringLiteral("layout"), QStringLiteral("Id do layout (ORBIS_VEN.LAYOUT_EXP)."), QStringLiteral("id"));
    const QCommandLineOption optRegistro(QStringLiteral("registro"), QStringLiteral("Id do registro de abate."), QStringLiteral("id"));
    const QCommandLineOption optResolucao(QStringLiteral("resolucao"), QStringLiteral("Resolução: 1 = 203 dpi, 2 = 300 dpi, 3 = 600 dpi (padrão: a desta estação)."), QStringLiteral("codigo"));
    parser.addOptions({optBanco, optDriver, optUsuario, optEmpresa, optLayout, optRegistro, optResolucao});
    parser.process(app);

    QTextStream err(stderr);
    bool okLayout = false;
    bool okRegistro = false;
    const double layout = parser.value(optLayout).toDouble(&okLayout);
    const double registro = parser.value(optRegistro).toDouble(&okRegistro);
    if (!parser.isSet(optBanco) || !okLayout || !okRegistro) {
        err << "informe --banco, --layout e --registro (veja --help)" << Qt::endl;
        return 2;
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

        const rastro::PreviaEtiqueta previa =
            rastro::GerarPreviaEtiqueta(conexao, layout, registro, parser.value(optResolucao));
        std::fwrite(previa.bytes.constData(), 1, size_t(previa.bytes.size()), stdout);
        std::fflush(stdout);
        err << (previa.novoLayout ? "layout ZPL: " : "layout campo a campo: ") << previa.etiquetas
            << (previa.novoLayout ? " etiqueta(s)" : " linha(s) da consulta") << ", " << previa.bytes.size()
            << " bytes" << Qt::endl;
        return 0;
    } catch (const rastro::Erro &e) {
        err << e.mensagem() << Qt::endl;
        return 1;
    }
}
