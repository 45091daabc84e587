// rastro-crash-campaign: kills the station with SIGKILL at random moments
// while it registers animals on a database on disk, restarts it on the same
// database and checks the database after every kill. See README.md
// ("Crash campaign").
#include "campanha.h"
#include "rotinas_sqlite.h"
#include "rastro_versao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

using namespace rastro;
using namespace rastro::campanha;

namespace {

// Returns padrao when the option is absent. A non-integer or negative value prints a message and
// exits the whole process with 2, for example "--mortes -1".
int inteiro(const QCommandLineParser &p, const QString &opcao, int padrao)
{
    if (!p.isSet(opcao))
        return padrao;
    bool ok = false;
    const int v = p.value(opcao).toInt(&ok);
    if (!ok || v < 0) {
        std::fprintf(stderr, "Valor inválido para --%s: %s\n", qPrintable(opcao), qPrintable(p.value(opcao)));
        std::exit(2);
    }
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Campanha de quedas: a estação registra animais num banco em disco, é morta com SIGKILL em momentos "
        "aleatórios (partida, leitura, confirmação) e reiniciada nos mesmos arquivos; o banco é verificado após "
        "cada queda. Sai com 1 se houver alguma anomalia."));
    p.addHelpOption();
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTRO_VERSAO));
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("motor"), QStringLiteral("sqlite (padrão) ou postgres (um servidor próprio)."), QStringLiteral("motor"),
         QStringLiteral("sqlite")},
        {QStringLiteral("mortes"), QStringLiteral("Quedas (padrão 30)."), QStringLiteral("n")},
        {QStringLiteral("semente"), QStringLiteral("Semente do sorteio (padrão: aleatória, impressa no fim)."), QStringLiteral("n")},
        {QStringLiteral("animais"), QStringLiteral("Registros a fazer (padrão: 2 por queda + 20)."), QStringLiteral("n")},
        {QStringLiteral("documentos-dia"), QStringLiteral("Documentos no dia de abate (padrão: 3 por animal, no mínimo 600)."),
         QStringLiteral("n")},
        {QStringLiteral("pasta"), QStringLiteral("SQLite: pasta dos bancos, mantida ao fim (padrão: temporária)."), QStringLiteral("pasta")},
        {QStringLiteral("sem-ecotrace"), QStringLiteral("Sem a integração ECOTRACE (o correlacionamento não é enviado).")},
        {QStringLiteral("detalhes"), QStringLiteral("Uma linha por queda.")},
        // The station process the campaign starts (this same program).
        {QStringLiteral("estacao"), QStringLiteral("(interno) Roda a estação.")},
        {QStringLiteral("banco"), QStringLiteral("(interno) Banco da estação."), QStringLiteral("banco")},
        {QStringLiteral("usuario"), QStringLiteral("(interno) Usuário da estação."), QStringLiteral("usuario")},
        {QStringLiteral("data"), QStringLiteral("(interno) Data de abate."), QStringLiteral("data")},
        {QStringLiteral("alvo"), QStringLiteral("(interno) Registros do dia ao fim."), QStringLiteral("n")},
        {QStringLiteral("etiquetas"), QStringLiteral("(interno) Arquivo das etiquetas."), QStringLiteral("arquivo")},
    });
    // process handles --help and --version by itself and rejects unknown options.
    p.process(app);
    // The enterprise database's stored routines on every SQLite connection;
    // the connection notices stay out of the campaign's output.
    instalarRotinasEnterpriseSqlite();
    QLoggingCategory::setFilterRules(QStringLiteral("rastro.*.info=false"));

    // Defaults to "sqlite". It is lowercased, so "Postgres" is accepted as well.
    const QString motor = p.value(QStringLiteral("motor")).toLower();
    if (motor != QLatin1String("sqlite") && motor != QLatin1String("postgres")) {
        std::fprintf(stderr, "Motor desconhecido: %s (sqlite ou postgres)\n", qPrintable(motor));
        return 2;
    }
    const Driver driver = motor == QLatin1String("postgres") ? Driver::Postgres : Driver::Sqlite;

    // --estacao selects the child role; the internal options are read only here. A missing --alvo
    // gives 0, and the station then stops at once with FIM, since any count is at least 0.
    if (p.isSet(QStringLiteral("estacao"))) {
        OpcoesEstacao o;
        o.banco.driver = driver;
        o.banco.banco = p.value(QStringLiteral("banco"));
        o.banco.usuario = p.value(QStringLiteral("usuario"));
        o.data = QDate::fromString(p.value(QStringLiteral("data")), Qt::ISODate);
        o.alvo = inteiro(p, QStringLiteral("alvo"), 0);
        o.etiquetas = p.value(QStringLiteral("etiquetas"));
        return executarEstacao(o);
    }

    OpcoesCampanha o;
    o.motor = driver;
    o.mortes = inteiro(p, QStringLiteral("mortes"), 30);
    // Read with toUInt rather than inteiro because the seed is a quint32 and may exceed int. An
    // explicit 0 still means random.
    if (p.isSet(QStringLiteral("semente"))) {
        bool ok = false;
        o.semente = p.value(QStringLiteral("semente")).toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "Valor inválido para --semente: %s\n", qPrintable(p.value(QStringLiteral("semente"))));
            return 2;
        }
    }
    o.animais = inteiro(p, QStringLiteral("animais"), 0);
    o.documentosDia = inteiro(p, QStringLiteral("documentos-dia"), 0);
    o.pasta = p.value(QStringLiteral("pasta"));
    o.ecotrace = !p.isSet(QStringLiteral("sem-ecotrace"));
    o.detalhes = p.isSet(QStringLiteral("detalhes"));
    // The campaign starts this same executable with --estacao as the station process.
    o.programa = QCoreApplication::applicationFilePath();
    return executarCampanha(o);
}
