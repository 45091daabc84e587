// rastro-db: creates or refreshes the embedded enterprise database (schema,
// stored routines, demo data, sequences) and prints what it holds.
//
//   rastro-db create <path> [--documents N] [--date YYYY-MM-DD] [--seed N]
//                           [--station NAME]... [--ecotrace-url URL] [--no-demo] [--force]
//   rastro-db create-postgres <host:port/database> [--user NAME] [--login NAME]... (same options)
//   rastro-db tags <path> [--company N] [--count N]
//     Prints the demo day's lots of a company with ear tags not yet registered, to try at the station.
//   rastro-db reconcile <path> --date YYYY-MM-DD [--company N]
//   rastro-db reconcile-postgres <host:port/database> --date YYYY-MM-DD [--company N] [--user NAME]
//     Lists the slaughter date's ECOTRACE correlations accepted for registrations that do not exist
//     and the registrations committed without an accepted correlation (exit 3 when there are any).
//     The PostgreSQL password comes from PGPASSWORD or ~/.pgpass (libpq), never the command line.
#include "banco_enterprise.h"
#include "banco_postgres.h"
#include "rotinas_sqlite.h"
#include "db/conexao.h"
#include "db/configuracao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "ecotrace/reconciliacao.h"
#include "frame/global_library.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>
#include <optional>

namespace {

// The role password comes from the deployment setting; on a machine that has
// none yet, a fresh one is generated into the protected settings file.
QString senhaPapel(QTextStream &out)
{
    // The deployment setting is tried first; only when it throws is the protected settings file
    // considered, and a password is generated only when that file does not exist at all.
    try {
        return rastro::senhaPapelBanco();
    } catch (const rastro::Erro &) {
        // The same path the setting reads from, so the generated password is found there on the
        // next run.
        const QString caminho = rastro::caminhoArquivoSenhaPapel();
        if (QFileInfo::exists(caminho))
            throw; // present but unusable (permissions, empty): the operator must fix it
        // The parent folder is created first, because opening with NewOnly does not create missing
        // folders.
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        // NewOnly makes the open fail if the file appeared in the meantime, so an existing
        // password is never overwritten. Permissions are narrowed to the owner before anything is
        // written into the file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw rastro::Erro(QStringLiteral("Não foi possível criar %1").arg(caminho));
        // The password goes in as UTF-8 with a trailing newline, one line in the file.
        const QString senha = rastro::gerarSenhaPapel();
        f.write(senha.toUtf8() + '\n');
        f.close();
        // Only the path is reported, never the password itself.
        out << "Senha do papel ORBIS_USER gerada em " << caminho << Qt::endl;
        return senha;
    }
}

// The slaughter day's lots of a company (the latest date with lots) and, for
// each, ear tags (document numbers) that are not registered yet.
int listarBrincos(const QString &caminho, int empresa, int quantidade, QTextStream &out, QTextStream &err)
{
    // A missing path is reported here with exit 1 instead of being handed to abrir.
    if (!QFileInfo::exists(caminho)) {
        err << "Banco não encontrado: " << caminho << Qt::endl;
        return 1;
    }
    rastro::Conexao c;
    rastro::ParametrosConexao p;
    // The tags command always opens the file as SQLite with the fixed user rastro and sets no
    // session company.
    p.driver = rastro::Driver::Sqlite;
    p.banco = caminho;
    p.usuario = QStringLiteral("rastro");
    c.abrir(p);

    rastro::Consulta lotes(c);
    // The subquery picks the company's latest lot date, and the outer query returns every lot of
    // that company on that date. :EMPRESA appears twice but is bound once by name.
    lotes.setSql(QStringLiteral(
        "SELECT L.ID_LOTE_ABATE, L.NUMERO_LOTE, L.SEQUENCIA, L.DATA FROM ORBIS_PEC.LOTE_ABATE L "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
        "WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = (SELECT MAX(L2.DATA) FROM ORBIS_PEC.LOTE_ABATE L2 "
        "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O2 ON O2.ID_ORDEM_COMPRA_GADO = L2.ID_ORDEM_COMPRA_GADO "
        "WHERE O2.CODIGO_EMPRESA = :EMPRESA) ORDER BY L.SEQUENCIA, L.NUMERO_LOTE"));
    lotes.setInteiro(QStringLiteral("EMPRESA"), rastro::Valor(empresa));
    lotes.abrir();
    // A company with no lots at all ends here with exit 1, before any date is printed.
    if (lotes.vazia()) {
        err << "Nenhum lote da empresa " << empresa << Qt::endl;
        return 1;
    }
    // The date is read from the current row before the loop, and every row carries the same date
    // because the subquery yields a single MAX.
    out << "Empresa " << empresa << ", abate de "
        << lotes.campo(QStringLiteral("DATA")).comoData().toString(QStringLiteral("dd/MM/yyyy")) << Qt::endl;
    // One tag query runs per lot, on the same connection.
    for (lotes.primeiro(); !lotes.eof(); lotes.proximo()) {
        rastro::Consulta brincos(c);
        // The query walks from tag to GTA to received item to the lot's pen, and keeps only tags
        // with no slaughter registration. DISTINCT is there because several received items or pens
        // can lead back to the same tag.
        brincos.setSql(QStringLiteral(
            "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D "
            "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
            "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
            "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
            "WHERE C.ID_LOTE_ABATE = :LOTE "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
            "ORDER BY D.NUMERO_DIA"));
        // The lot id is bound with the field's value as it stands, as a float parameter.
        brincos.setFloat(QStringLiteral("LOTE"), lotes.campo(QStringLiteral("ID_LOTE_ABATE")));
        brincos.abrir();
        QStringList lista;
        // The loop stops at quantidade. With --count 5 and 12 free tags, the first 5 in NUMERO_DIA
        // order are printed.
        for (brincos.primeiro(); !brincos.eof() && lista.size() < quantidade; brincos.proximo())
            lista << brincos.campo(QStringLiteral("NUMERO_DIA")).comoTexto();
        out << "Lote " << lotes.campo(QStringLiteral("NUMERO_LOTE")).comoTexto() << " (escala "
            << lotes.campo(QStringLiteral("SEQUENCIA")).comoTexto() << "): "
            << (lista.isEmpty() ? QStringLiteral("todos registrados") : lista.join(QLatin1Char(' '))) << Qt::endl;
    }
    return 0;
}

// The reconciliation of a slaughter date's correlations, on the station's
// kind of connection (role enabled, session company set).
int reconciliar(const rastro::ParametrosConexao &p, const QDate &data, std::optional<int> empresa, QTextStream &out,
                QTextStream &err)
{
    // Only SQLite is checked for a file, since for PostgreSQL banco is a server address.
    if (p.driver == rastro::Driver::Sqlite && !QFileInfo::exists(p.banco)) {
        err << "Banco não encontrado: " << p.banco << Qt::endl;
        return 1;
    }
    // The enterprise routines are installed before the connection opens, and only for SQLite.
    if (p.driver == rastro::Driver::Sqlite)
        rastro::instalarRotinasEnterpriseSqlite();
    rastro::Conexao c;
    // The session uses company 1 when --company is absent. The reconciliation itself still
    // receives the unset optional.
    const QString companhia = QString::number(empresa.value_or(1));
    // aposConectar is set before abrir so that it runs on the connection abrir makes. The company
    // string is captured by value.
    c.aposConectar = [companhia](rastro::Conexao &k) { rastro::ConfigurarSessao(k, companhia); };
    c.abrir(p);
    const rastro::ReconciliacaoCorrelacionamentos r = rastro::ReconciliarCorrelacionamentos(c, data, empresa);
    out << r.texto();
    out.flush();
    // Exit 3 marks an inconsistent reconciliation, kept apart from 1 (errors) and 2 (bad usage).
    return r.consistente() ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    // A plain QCoreApplication is enough here, because this tool draws nothing.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastro-db"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria ou recria o banco de dados embutido do rastro."));
    parser.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("create"));
    parser.addPositionalArgument(QStringLiteral("caminho"), QStringLiteral("Arquivo principal do banco (ex.: demo.db)."));
    const QCommandLineOption documentos(QStringLiteral("documents"), QStringLiteral("Quantidade de documentos D.I.A."),
                                        QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption data(QStringLiteral("date"),
                                  QStringLiteral("Data de abate da demonstração (padrão: hoje); reconcile: a data reconciliada."),
                                  QStringLiteral("AAAA-MM-DD"));
    const QCommandLineOption semente(QStringLiteral("seed"), QStringLiteral("Semente do gerador."), QStringLiteral("N"));
    const QCommandLineOption estacao(QStringLiteral("station"),
                                     QStringLiteral("Estação com parâmetros de terminal (repetível; padrão: ESTACAO01 e o nome deste computador)."),
                                     QStringLiteral("NOME"));
    const QCommandLineOption urlEcotrace(QStringLiteral("ecotrace-url"), QStringLiteral("Endereço do serviço ECOTRACE."),
                                         QStringLiteral("URL"));
    const QCommandLineOption semDemo(QStringLiteral("no-demo"), QStringLiteral("Somente o esquema, sem dados de demonstração."));
    const QCommandLineOption forcar(QStringLiteral("force"), QStringLiteral("Substitui um arquivo que não seja banco do rastro."));
    const QCommandLineOption usuario(QStringLiteral("user"), QStringLiteral("PostgreSQL: usuário que cria o banco (padrão: postgres)."),
                                     QStringLiteral("NOME"), QStringLiteral("postgres"));
    const QCommandLineOption login(QStringLiteral("login"),
                                   QStringLiteral("PostgreSQL: login de estação que poderá habilitar o papel ORBIS_USER (repetível)."),
                                   QStringLiteral("NOME"));
    const QCommandLineOption empresaOpt(QStringLiteral("company"),
                                        QStringLiteral("tags: empresa (padrão 1); reconcile: só esta empresa."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption quantidadeOpt(QStringLiteral("count"), QStringLiteral("tags: brincos por lote (padrão 5)."),
                                           QStringLiteral("N"), QStringLiteral("5"));
    parser.addOptions({documentos, data, semente, estacao, urlEcotrace, semDemo, forcar, usuario, login, empresaOpt,
                       quantidadeOpt});
    parser.process(app);

    // The command is chosen from the first positional argument. Every command needs exactly two
    // positional arguments, and anything else falls through to the usage text.
    const QStringList args = parser.positionalArguments();
    if (args.size() == 2 && args[0] == QLatin1String("tags")) {
        bool okEmpresa = false, okQuantidade = false;
        const int empresa = parser.value(empresaOpt).toInt(&okEmpresa);
        const int quantidade = parser.value(quantidadeOpt).toInt(&okQuantidade);
        // The count must be at least 1. The company only has to parse as an integer, and it
        // defaults to 1.
        if (!okEmpresa || !okQuantidade || quantidade < 1) {
            err << "Empresa ou quantidade inválida" << Qt::endl;
            return 2;
        }
        try {
            return listarBrincos(args[1], empresa, quantidade, out, err);
        } catch (const rastro::Erro &e) {
            err << e.mensagem() << Qt::endl;
            return 1;
        }
    }
    if (args.size() == 2
        && (args[0] == QLatin1String("reconcile") || args[0] == QLatin1String("reconcile-postgres"))) {
        // The date is parsed even when absent. The isSet check makes sure the reconciliation date
        // is always given explicitly.
        const QDate dia = QDate::fromString(parser.value(data), Qt::ISODate);
        if (!parser.isSet(data) || !dia.isValid()) {
            err << "Informe a data de abate: --date AAAA-MM-DD" << Qt::endl;
            return 2;
        }
        // --company is read only when set, so the option's default of 1 does not narrow the
        // reconciliation to company 1.
        std::optional<int> empresa;
        if (parser.isSet(empresaOpt)) {
            bool okEmpresa = false;
            empresa = parser.value(empresaOpt).toInt(&okEmpresa);
            if (!okEmpresa) {
                err << "Empresa inválida: " << parser.value(empresaOpt) << Qt::endl;
                return 2;
            }
        }
        rastro::ParametrosConexao p;
        p.banco = args[1];
        // The SQLite variant uses the fixed user rastro. The PostgreSQL one uses --user, and its
        // password is left to libpq.
        if (args[0] == QLatin1String("reconcile")) {
            p.driver = rastro::Driver::Sqlite;
            p.usuario = QStringLiteral("rastro");
        } else {
            p.driver = rastro::Driver::Postgres;
            p.usuario = parser.value(usuario);
        }
        try {
            return reconciliar(p, dia, empresa, out, err);
        } catch (const rastro::Erro &e) {
            err << e.mensagem() << Qt::endl;
            return 1;
        }
    }
    // From here on only create and create-postgres remain.
    const bool postgres = args.size() == 2 && args[0] == QLatin1String("create-postgres");
    if (args.size() != 2 || (args[0] != QLatin1String("create") && !postgres)) {
        err << "Uso: rastro-db create <caminho> [--documents N] [--date AAAA-MM-DD] [--force]" << Qt::endl;
        err << "     rastro-db create-postgres <servidor:porta/banco> [--user NOME] [--login NOME]..." << Qt::endl;
        err << "     rastro-db tags <caminho> [--company N] [--count N]" << Qt::endl;
        err << "     rastro-db reconcile <caminho> --date AAAA-MM-DD [--company N]" << Qt::endl;
        err << "     rastro-db reconcile-postgres <servidor:porta/banco> --date AAAA-MM-DD [--company N] [--user NOME]"
            << Qt::endl;
        return 2;
    }

    // Demo options start from OpcoesDemo's defaults, and only the options given on the command
    // line override them.
    rastro::OpcoesDemo demo;
    bool ok = true;
    // The count defaults to 3000. Zero is accepted and only negatives are rejected.
    demo.documentos = parser.value(documentos).toInt(&ok);
    if (!ok || demo.documentos < 0) {
        err << "Quantidade de documentos inválida: " << parser.value(documentos) << Qt::endl;
        return 2;
    }
    // Without --date, dataAbate keeps its default, and that value is what the closing message
    // prints.
    if (parser.isSet(data)) {
        demo.dataAbate = QDate::fromString(parser.value(data), Qt::ISODate);
        if (!demo.dataAbate.isValid()) {
            err << "Data inválida: " << parser.value(data) << Qt::endl;
            return 2;
        }
    }
    if (parser.isSet(semente)) {
        demo.semente = parser.value(semente).toUInt(&ok);
        if (!ok) {
            err << "Semente inválida: " << parser.value(semente) << Qt::endl;
            return 2;
        }
    }
    // Stations given with --station replace the whole default list, each trimmed and upper-cased.
    if (parser.isSet(estacao)) {
        demo.estacoes.clear();
        for (const QString &e : parser.values(estacao))
            demo.estacoes << e.trimmed().toUpper();
    } else {
        // The host name is upper-cased and cut to 15 characters. It is appended only when it is
        // non-empty and not already in the list. For example "lab-pc-rastro-01" becomes
        // "LAB-PC-RASTRO-0".
        const QString maquina = QSysInfo::machineHostName().toUpper().left(15);
        if (!maquina.isEmpty() && !demo.estacoes.contains(maquina))
            demo.estacoes << maquina;
    }
    if (parser.isSet(urlEcotrace))
        demo.urlEcotrace = parser.value(urlEcotrace);

    rastro::OpcoesCriacao criacao;
    // --force maps to substituir and --no-demo turns the demo data off. These options are shared
    // by the SQLite and PostgreSQL paths.
    criacao.substituir = parser.isSet(forcar);
    criacao.dadosDemo = !parser.isSet(semDemo);
    try {
        // The role password is fetched, or generated, before the timer starts, so its file may be
        // created even if creating the database then fails.
        criacao.senhaPapel = senhaPapel(out);
        QElapsedTimer relogio;
        relogio.start();
        rastro::ResumoBanco r;
        if (postgres) {
            rastro::ParametrosConexao p;
            p.driver = rastro::Driver::Postgres;
            p.banco = args[1];
            p.usuario = parser.value(usuario);
            rastro::OpcoesCriacaoPostgres o;
            // Assigning through the base reference copies the shared creation options into the
            // PostgreSQL options. The station logins are then added on top.
            static_cast<rastro::OpcoesCriacao &>(o) = criacao;
            o.usuariosEstacao = parser.values(login);
            r = rastro::criarBancoPostgres(p, demo, o);
        } else {
            r = rastro::criarBancoSqlite(args[1], demo, criacao);
        }
        out << r.texto();
        // Elapsed milliseconds become seconds with one decimal, so 2345 ms prints as 2.3.
        out << QStringLiteral("Criado em %1 s (data de abate %2).")
                   .arg(double(relogio.elapsed()) / 1000.0, 0, 'f', 1)
                   .arg(demo.dataAbate.toString(QStringLiteral("dd/MM/yyyy")))
            << Qt::endl;
    } catch (const rastro::Erro &e) {
        // Any Erro from the password, the connection or the creation ends the run with exit 1 and
        // its message on standard error.
        err << e.mensagem() << Qt::endl;
        return 1;
    }
    return 0;
}
