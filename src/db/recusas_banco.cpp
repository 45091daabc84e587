/*
 * Translates the database engines' English refusals into Portuguese messages for the operator, and
 * tells connection-loss and full-disk failures apart from other errors. mensagemErroBanco picks
 * the error text by driver and hands PostgreSQL failures, keyed by SQLSTATE, to
 * mensagemErroPostgres and SQLite failures, keyed by text prefix, to mensagemErroSqlite. A
 * translated refusal is logged with the original text, and an untranslated one is returned as the
 * engine worded it. mensagemDeDiscoCheio and mensagemDeConexaoPerdida detect the fixed wordings
 * produced here, so they must change whenever those wordings change.
 */
#include "recusas_banco.h"

#include "log.h"
#include "motor_postgres.h"

#include <QRegularExpression>

namespace rastro {

namespace {

// The first name in double quotes of a server message (the constraint of a
// key violation, the column of a not-null violation).
QString nomeEntreAspas(const QString &texto)
{
    // The regex is compiled once and captures the first non-empty run between double quotes. For
    // example, 'violates unique constraint "uk_item"' gives "uk_item". Text without quotes gives
    // an empty string.
    static const QRegularExpression aspas(QStringLiteral("\"([^\"]+)\""));
    const auto m = aspas.match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The result always ends in a period: "frase (nome)." or, with no name, "frase.". The SQLSTATE
// wrapper below relies on that period when it chops it off.
QString comNome(const QString &frase, const QString &nome)
{
    return nome.isEmpty() ? frase + u'.' : QStringLiteral("%1 (%2).").arg(frase, nome);
}

// libpq's own texts when the server or the socket went away (no SQLSTATE).
bool textoDeConexaoPerdida(const QString &texto)
{
    // A case-insensitive substring match, where any one phrase is enough. It is consulted only
    // when there is no SQLSTATE, and as the text fallback of falhaDeConexao.
    static const char *const trechos[] = {
        "server closed the connection", "no connection to the server", "could not connect to server",
        "connection to server", "terminating connection", "could not send data to server",
        "could not receive data from server", "connection not open", "SSL SYSCALL error",
        "the database system is shutting down", "the database system is starting up",
        "the database system is in recovery mode"};
    for (const char *t : trechos)
        if (texto.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    return false;
}

// There is no final period, because callers add one, either through com or by appending it.
// mensagemDeConexaoPerdida searches for this exact text, so rewording it changes that detection
// too.
const QString MsgConexaoPerdida = QStringLiteral(
    "A conexão com o servidor de banco de dados foi perdida (o servidor foi parado, reiniciado ou ficou inacessível)");
const QString MsgDiscoCheio = QStringLiteral("O disco do banco de dados está cheio: libere espaço e repita a operação.");

} // namespace

QString mensagemErroPostgres(const QString &sqlstate, const QString &texto)
{
    const QString limpo = limparMensagemPostgres(texto);
    // The SQLSTATE comes from the argument when it is non-blank, otherwise from
    // codigoEstadoPostgres applied to the text.
    const QString estado = sqlstate.trimmed().isEmpty() ? codigoEstadoPostgres(texto) : sqlstate.trimmed();
    const QString nome = nomeEntreAspas(limpo);
    // com("X", "uk_a") gives "X (uk_a)." from comNome, then chops the period to give "X (uk_a).
    // [SQLSTATE 23505]". With an empty name it gives "X. [SQLSTATE 23505]".
    const auto com = [&](const QString &frase, const QString &n) {
        return comNome(frase, n).chopped(1) + QStringLiteral(". [SQLSTATE %1]").arg(estado);
    };
    QString traduzido;
    // Order matters: the specific 23xxx codes are tested before the generic "23" class, and 53100
    // before "53". The final branch fires only when no SQLSTATE is known at all.
    if (estado == QLatin1String("23505"))
        traduzido = com(QStringLiteral("O banco de dados recusou um valor repetido: já existe um registro com a mesma chave"), nome);
    else if (estado == QLatin1String("23503"))
        traduzido = com(QStringLiteral("O banco de dados recusou a gravação: ela se refere a um registro que não existe "
                                       "ou que ainda é referido por outro"),
                        nome);
    else if (estado == QLatin1String("23502"))
        traduzido = com(QStringLiteral("O banco de dados recusou a gravação: um campo obrigatório ficou vazio"), nome);
    else if (estado == QLatin1String("23514"))
        traduzido = com(QStringLiteral("O banco de dados recusou um valor fora das regras da tabela"), nome);
    else if (estado.startsWith(QLatin1String("23")))
        traduzido = com(QStringLiteral("O banco de dados recusou a gravação por uma regra de integridade"), nome);
    else if (estado == QLatin1String("40001"))
        traduzido = com(QStringLiteral("A gravação conflitou com a de outra estação: repita a operação"), QString());
    else if (estado == QLatin1String("40P01"))
        traduzido = com(QStringLiteral("A gravação esperava por outra estação que esperava por ela (impasse): repita a operação"),
                        QString());
    else if (estado == QLatin1String("55P03"))
        traduzido = com(QStringLiteral("O registro está bloqueado por outra estação: repita a operação"), QString());
    else if (estado == QLatin1String("57014"))
        traduzido = com(QStringLiteral("O banco de dados cancelou o comando (tempo esgotado ou cancelamento)"), QString());
    else if (estado == QLatin1String("57P01") || estado == QLatin1String("57P02") || estado == QLatin1String("57P03")
             || estado.startsWith(QLatin1String("08")))
        traduzido = com(MsgConexaoPerdida, QString());
    else if (estado == QLatin1String("53100"))
        traduzido = com(QStringLiteral("O servidor de banco de dados está sem espaço em disco"), QString());
    else if (estado.startsWith(QLatin1String("53")))
        traduzido = com(QStringLiteral("O servidor de banco de dados está sem recursos (memória ou conexões)"), QString());
    else if (estado == QLatin1String("42501"))
        traduzido = com(QStringLiteral("O banco de dados negou permissão para esta operação"), nome);
    else if (estado == QLatin1String("22001"))
        traduzido = com(QStringLiteral("Um texto é longo demais para o seu campo"), QString());
    else if (estado == QLatin1String("22003"))
        traduzido = com(QStringLiteral("Um número está fora do intervalo do seu campo"), QString());
    else if (estado == QLatin1String("22012"))
        traduzido = com(QStringLiteral("Divisão por zero"), QString());
    else if (estado == QLatin1String("25P02"))
        traduzido = com(QStringLiteral("A transação foi interrompida por um erro anterior: repita a operação"), QString());
    else if (estado.isEmpty() && textoDeConexaoPerdida(texto))
        traduzido = MsgConexaoPerdida + u'.';
    // An unrecognised state, or a state-less text that is not a lost connection, returns the text
    // from limparMensagemPostgres without logging.
    if (traduzido.isEmpty())
        return limpo;
    // The log keeps the engine's own wording and state, while the operator sees only the
    // translation.
    qCInfo(lcDb).noquote() << "database refusal:" << limpo << (estado.isEmpty() ? QString() : u'[' + estado + u']');
    return traduzido;
}

QString mensagemErroSqlite(const QString &texto)
{
    // Only SQLite's own messages (they start the text): the database's
    // routines word theirs in Portuguese and may quote SQLite's after it.
    const QString t = texto.trimmed();
    // For "UNIQUE constraint failed: T.A, T.B" this gives "T.A, T.B", which then becomes "...
    // mesma chave (T.A, T.B).".
    const auto depoisDoisPontos = [&](const QString &prefixo) { return t.mid(prefixo.size()).trimmed(); };
    static const QString unico = QStringLiteral("UNIQUE constraint failed:");
    static const QString nulo = QStringLiteral("NOT NULL constraint failed:");
    static const QString regra = QStringLiteral("CHECK constraint failed:");
    QString traduzido;
    // The prefixes are matched case-sensitively at the start of the trimmed text only.
    if (t.startsWith(unico))
        traduzido = comNome(QStringLiteral("O banco de dados recusou um valor repetido: já existe um registro com a mesma chave"),
                            depoisDoisPontos(unico));
    else if (t.startsWith(QLatin1String("FOREIGN KEY constraint failed")))
        traduzido = QStringLiteral("O banco de dados recusou a gravação: ela se refere a um registro que não existe "
                                   "ou que ainda é referido por outro.");
    else if (t.startsWith(nulo))
        traduzido = comNome(QStringLiteral("O banco de dados recusou a gravação: um campo obrigatório ficou vazio"),
                            depoisDoisPontos(nulo));
    else if (t.startsWith(regra))
        traduzido = comNome(QStringLiteral("O banco de dados recusou um valor fora das regras da tabela"), depoisDoisPontos(regra));
    else if (t.startsWith(QLatin1String("PRIMARY KEY must be unique")))
        traduzido = QStringLiteral("O banco de dados recusou um valor repetido: já existe um registro com a mesma chave.");
    else if (t.startsWith(QLatin1String("database or disk is full")))
        traduzido = MsgDiscoCheio;
    else if (t.startsWith(QLatin1String("attempt to write a readonly database")))
        traduzido = QStringLiteral("Um arquivo do banco de dados não permite gravação (somente leitura).");
    else if (t.startsWith(QLatin1String("database is locked")) || t.startsWith(QLatin1String("database table is locked")))
        traduzido = QStringLiteral("O banco de dados está ocupado por outra estação há tempo demais: repita a operação.");
    else if (t.startsWith(QLatin1String("disk I/O error")))
        traduzido = QStringLiteral("Falha de leitura ou gravação no disco do banco de dados.");
    else if (t.startsWith(QLatin1String("database disk image is malformed")))
        traduzido = QStringLiteral("Um arquivo do banco de dados está danificado.");
    else if (t.startsWith(QLatin1String("unable to open database file")))
        traduzido = QStringLiteral("Não foi possível abrir um arquivo do banco de dados.");
    // Anything unmatched, including Portuguese messages raised by the database's routines, comes
    // back trimmed and otherwise unchanged.
    if (traduzido.isEmpty())
        return t;
    qCInfo(lcDb).noquote() << "database refusal:" << t;
    return traduzido;
}

QString mensagemErroBanco(const QSqlError &erro, Driver driver)
{
    // The first non-blank of databaseText, driverText and text is the text used for SQLite and for
    // other drivers.
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.driverText().trimmed();
    if (texto.isEmpty())
        texto = erro.text().trimmed();
    // PostgreSQL ignores that chain: it takes databaseText, or text() when that is blank (never
    // driverText), with nativeErrorCode as the SQLSTATE.
    if (driver == Driver::Postgres) {
        // A failure of the connection itself has no server text: the driver's
        // names what it was doing, the database text (libpq's) why.
        const QString servidor = erro.databaseText().trimmed().isEmpty() ? erro.text() : erro.databaseText();
        return mensagemErroPostgres(erro.nativeErrorCode(), servidor);
    }
    if (driver == Driver::Sqlite)
        return mensagemErroSqlite(texto);
    // For any other driver, the chosen text is returned untranslated.
    return texto;
}

// "sem espaço em disco" also matches the translation of SQLSTATE 53100.
bool mensagemDeDiscoCheio(const QString &mensagem)
{
    // This module's wording, the sequences file's ("disco cheio (...)") and
    // the PostgreSQL server's.
    return mensagem.contains(MsgDiscoCheio) || mensagem.contains(QStringLiteral("disco cheio ("))
           || mensagem.contains(QStringLiteral("sem espaço em disco"));
}

bool mensagemDeConexaoPerdida(const QString &mensagem)
{
    // Both forms of the lost-connection translation contain MsgConexaoPerdida, with or without the
    // SQLSTATE suffix.
    return mensagem.contains(MsgConexaoPerdida)
           || mensagem.contains(QStringLiteral("Conexão com o banco de dados não está aberta"));
}

bool falhaDeConexao(const QSqlError &erro, Driver driver)
{
    // Only PostgreSQL failures are classified here; an invalid error is never a connection
    // failure.
    if (driver != Driver::Postgres || !erro.isValid())
        return false;
    const QString estado = erro.nativeErrorCode().trimmed();
    // These are the same states that mensagemErroPostgres words as a lost connection.
    if (estado.startsWith(QLatin1String("08")) || estado == QLatin1String("57P01") || estado == QLatin1String("57P02")
        || estado == QLatin1String("57P03"))
        return true;
    // Without a matching state, libpq's wording is searched in databaseText and driverText, but
    // not in text().
    return textoDeConexaoPerdida(erro.databaseText()) || textoDeConexaoPerdida(erro.driverText());
}

} // namespace rastro
