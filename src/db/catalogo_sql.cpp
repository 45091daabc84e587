/*
 * Records, process-wide, each statement run while recording is on, keyed by text with the types
 * seen per bind. One static Estado behind one mutex holds the statements and a map from variant
 * texts to Oracle texts, which textoPorMotor fills so registrar notes the Oracle text even when
 * the variant ran. The on/off flag is read without the lock.
 */
#include "catalogo_sql.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>

namespace rastro::catalogo {

namespace {

std::atomic<bool> g_gravando{false};

struct Estado {
    QMutex mutex;
    std::map<QString, ComandoCatalogado> comandos;
    // variant text -> its Oracle text
    std::map<QString, QString> variantes;
};

Estado &estado()
{
    static Estado e;
    return e;
}

void anotar(Estado &e, const QString &sql, const std::map<QString, TipoParametro> &tipos)
{
    // operator[] creates the entry on a text's first run, so later runs merge into it; each type
    // is added once per name, in first-seen order.
    ComandoCatalogado &c = e.comandos[sql];
    c.sql = sql;
    for (const auto &[nome, tipo] : tipos) {
        auto &lista = c.tipos[nome];
        if (std::find(lista.begin(), lista.end(), tipo) == lista.end())
            lista.push_back(tipo);
    }
}

} // namespace

void iniciarGravacao()
{
    Estado &e = estado();
    QMutexLocker l(&e.mutex);
    e.comandos.clear();
    e.variantes.clear();
    g_gravando = true;
}

void pararGravacao()
{
    g_gravando = false;
}

void continuarGravacao()
{
    g_gravando = true;
}

bool gravando()
{
    return g_gravando.load(std::memory_order_relaxed);
}

void registrar(const QString &sqlOracle, const std::map<QString, TipoParametro> &tipos)
{
    if (!gravando())
        return;
    Estado &e = estado();
    QMutexLocker l(&e.mutex);
    const auto v = e.variantes.find(sqlOracle);
    // A variant ran: Oracle receives its Oracle text, with the same values.
    QString sql = v != e.variantes.end() ? v->second : sqlOracle;
    // A quoted password may contain spaces; an unquoted one ends at whitespace.
    static const QRegularExpression senha(QStringLiteral("(IDENTIFIED\\s+BY\\s+)(\"[^\"]*\"|\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    sql.replace(senha, QStringLiteral("\\1\"********\""));
    anotar(e, sql, tipos);
}

std::vector<ComandoCatalogado> comandos()
{
    Estado &e = estado();
    QMutexLocker l(&e.mutex);
    std::vector<ComandoCatalogado> r;
    // std::map iteration yields the copies sorted by text.
    for (const auto &[sql, c] : e.comandos)
        r.push_back(c);
    return r;
}

const QString &textoPorMotor(bool usarOracle, const QString &oracle, const QString &alternativo)
{
    if (gravando()) {
        Estado &e = estado();
        QMutexLocker l(&e.mutex);
        // A variant shared by two Oracle texts keeps only the last one.
        e.variantes[alternativo] = oracle;
    }
    return usarOracle ? oracle : alternativo;
}

} // namespace rastro::catalogo
