/*
 * Makes an SQLite connection answer the module's Oracle-style statements by registering scalar
 * functions, two aggregate/window functions and per-connection state. registrarFuncoesOracle is
 * the entry point. It registers the stateless functions, then builds an EstadoConexao holding the
 * user name and the sequences handle, opens the sequences file, and hands that state to
 * RASTRO_NEXTVAL, which frees it when the connection closes. Functions report Oracle errors
 * through sqlite3_result_error, and protegido turns thrown Erro exceptions into such results. The
 * clock offset and the sequence wait are process-wide: the offset is read on every RASTRO_SYSDATE
 * call, the wait when a sequences file is opened.
 */
#include "motor_sqlite.h"

#include "conexao.h"
#include "consulta.h"
#include "erro.h"
#include "oracle_funcoes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace rastro {

namespace {

// Guards the hook list: registration and the copy taken before running the hooks both lock it.
QMutex g_mutexHooks;
// A function-local static is initialised on first use, so the list exists however early
// registrarExtensaoSqlite is called.
std::vector<ExtensaoSqlite> &hooks()
{
    static std::vector<ExtensaoSqlite> h;
    return h;
}

// Seconds added to the local clock by RASTRO_SYSDATE; it is atomic so it can be set and read from
// different threads.
std::atomic<qint64> g_deslocamentoRelogio{0};

// ---- value helpers -------------------------------------------------------

bool nulo(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Null gives a null QString. The byte count is read after sqlite3_value_text, so it measures the
// UTF-8 form just produced.
QString texto(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool numerico(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Integers and floats convert directly; any other value is parsed as trimmed text. So " 12.5 "
// gives 12.5, while "abc" or Null gives 0 with *ok false.
double numero(sqlite3_value *v, bool *ok = nullptr)
{
    if (numerico(v)) {
        if (ok)
            *ok = true;
        return sqlite3_value_double(v);
    }
    bool k = false;
    const double d = texto(v).trimmed().toDouble(&k);
    if (ok)
        *ok = k;
    return k ? d : 0;
}

// Accepts four-digit year, month and day separated by '-', optionally followed by a space or 'T'
// and hours:minutes[:seconds]; anything after that is ignored. Missing time parts become 0, and
// out-of-range fields give an invalid QDateTime.
QDateTime data(sqlite3_value *v)
{
    if (nulo(v))
        return {};
    const QString t = texto(v).trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return {};
    return QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                     QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
}

// Same layout that data() parses, so a date written here reads back unchanged.
QString textoData(const QDateTime &d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

void resultadoTexto(sqlite3_context *c, const QString &s)
{
    // Functions that build their text here never return an empty string. Values passed through
    // with sqlite3_result_value are not affected.
    if (s.isEmpty()) { // Oracle: the empty text is Null
        sqlite3_result_null(c);
        return;
    }
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void resultadoNumero(sqlite3_context *c, double d)
{
    // Whole numbers below 9e15 in magnitude come back as integers, so 3.0 reads back as 3.
    // Fractional or larger values stay doubles; the bound keeps the conversion exact.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(c, sqlite3_int64(d));
    else
        sqlite3_result_double(c, d);
}

void resultadoErro(sqlite3_context *c, const QString &m)
{
    const QByteArray b = m.toUtf8();
    sqlite3_result_error(c, b.constData(), int(b.size()));
}

// Runs f and turns an Erro or any other std::exception into an SQL error result with its message,
// so no exception crosses into SQLite's C code.
template <typename F>
void protegido(sqlite3_context *c, F &&f)
{
    try {
        f();
    } catch (const Erro &e) {
        resultadoErro(c, e.mensagem());
    } catch (const std::exception &e) {
        resultadoErro(c, QString::fromUtf8(e.what()));
    }
}

// ---- scalar functions ----------------------------------------------------

bool nuloOracle(sqlite3_value *v)
{
    // A zero-length text counts as Null, matching Oracle; a zero-length blob does not.
    return nulo(v) || (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

void fnNvl(sqlite3_context *c, int, sqlite3_value **a)
{
    sqlite3_result_value(c, nuloOracle(a[0]) ? a[1] : a[0]);
}

void fnNvl2(sqlite3_context *c, int, sqlite3_value **a)
{
    sqlite3_result_value(c, nuloOracle(a[0]) ? a[2] : a[1]);
}

// Two Nulls match each other. When either side is numeric and both parse as numbers they compare
// numerically, so 1 and '1.0' are equal. Otherwise the texts are compared.
bool iguaisDecode(sqlite3_value *x, sqlite3_value *y)
{
    const bool nx = nuloOracle(x), ny = nuloOracle(y);
    if (nx || ny)
        return nx && ny;
    if (numerico(x) || numerico(y)) {
        bool okx = false, oky = false;
        const double a = numero(x, &okx), b = numero(y, &oky);
        if (okx && oky)
            return a == b;
    }
    return texto(x) == texto(y);
}

void fnDecode(sqlite3_context *c, int n, sqlite3_value **a)
{
    if (n < 3) {
        resultadoErro(c, QStringLiteral("ORA-00938: argumentos insuficientes para DECODE"));
        return;
    }
    // After the first argument come search/result pairs, and an odd argument left over is the
    // default. With n=4 there is one pair (1,2) and a[3] is the default. With n=5 there are two
    // pairs and no default, so no match gives Null.
    int i = 1;
    for (; i + 1 < n; i += 2) {
        if (iguaisDecode(a[0], a[i])) {
            sqlite3_result_value(c, a[i + 1]);
            return;
        }
    }
    if (i < n)
        sqlite3_result_value(c, a[i]);
    else
        sqlite3_result_null(c);
}

void fnTrunc(sqlite3_context *c, int n, sqlite3_value **a)
{
    protegido(c, [&] {
        // A Null value or a Null second argument gives Null.
        if (nulo(a[0]) || (n > 1 && nulo(a[1]))) {
            sqlite3_result_null(c);
            return;
        }
        // A non-numeric value that parses as a date is truncated as a date, with the second
        // argument as its format. Anything else, including numeric text such as '12.7', must parse
        // as a number, and the second argument is read as an integer (0 when absent).
        if (!numerico(a[0])) {
            const QDateTime d = data(a[0]);
            if (d.isValid()) {
                resultadoTexto(c, textoData(oracle::truncData(d, n > 1 ? texto(a[1]) : QString())));
                return;
            }
        }
        bool ok = false;
        const double v = numero(a[0], &ok);
        if (!ok)
            throw ErroBanco(QStringLiteral("ORA-01722: número inválido"));
        resultadoNumero(c, oracle::truncNumero(v, n > 1 ? int(numero(a[1])) : 0));
    });
}

void fnMonthsBetween(sqlite3_context *c, int, sqlite3_value **a)
{
    protegido(c, [&] {
        if (nulo(a[0]) || nulo(a[1])) {
            sqlite3_result_null(c);
            return;
        }
        // Either side failing to parse as a date raises ORA-01861 rather than giving Null.
        const QDateTime d1 = data(a[0]), d2 = data(a[1]);
        if (!d1.isValid() || !d2.isValid())
            throw ErroBanco(QStringLiteral("ORA-01861: o literal não corresponde à string de formato"));
        sqlite3_result_double(c, oracle::monthsBetween(d1, d2));
    });
}

void fnAddMonths(sqlite3_context *c, int, sqlite3_value **a)
{
    protegido(c, [&] {
        if (nulo(a[0]) || nulo(a[1])) {
            sqlite3_result_null(c);
            return;
        }
        const QDateTime d = data(a[0]);
        const int m = int(numero(a[1]));
        QDate r = d.date().addMonths(m);
        // A start on the last day of its month moves to the last day of the target month. A
        // last-of-month start in a 30-day month plus one gives day 31; QDate::addMonths alone
        // would clamp day 31 down instead.
        if (d.date().day() == d.date().daysInMonth())
            r = QDate(r.year(), r.month(), r.daysInMonth());
        resultadoTexto(c, textoData(QDateTime(r, d.time())));
    });
}

void fnSubstr(sqlite3_context *c, int n, sqlite3_value **a)
{
    // Any Null or empty argument, including the position or the length, gives Null.
    for (int i = 0; i < n; ++i)
        if (nuloOracle(a[i])) {
            sqlite3_result_null(c);
            return;
        }
    std::optional<qint64> len;
    // Position and length are truncated toward zero, so 2.9 means 2. The length is passed only
    // when it was given.
    if (n > 2)
        len = qint64(std::trunc(numero(a[2])));
    const auto r = oracle::substr(texto(a[0]), qint64(std::trunc(numero(a[1]))), len);
    if (r)
        resultadoTexto(c, *r);
    else
        sqlite3_result_null(c);
}

// Floats are rendered by oracle::numeroParaTexto instead of SQLite's float text; integers and
// texts are taken as they are.
QString textoOracle(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return oracle::numeroParaTexto(sqlite3_value_double(v));
    return texto(v);
}

void fnPad(sqlite3_context *c, int n, sqlite3_value **a, bool direita)
{
    // The length is checked with nulo, not nuloOracle, so an empty-text length is not Null here;
    // numero reads it as 0.
    if (nuloOracle(a[0]) || nulo(a[1]) || (n > 2 && nuloOracle(a[2]))) {
        sqlite3_result_null(c);
        return;
    }
    // The default pad is a single space.
    const QString p = n > 2 ? texto(a[2]) : QStringLiteral(" ");
    const qint64 tam = qint64(std::trunc(numero(a[1])));
    const auto r = direita ? oracle::rpad(textoOracle(a[0]), tam, p) : oracle::lpad(textoOracle(a[0]), tam, p);
    if (r)
        resultadoTexto(c, *r);
    else
        sqlite3_result_null(c);
}
void fnRpad(sqlite3_context *c, int n, sqlite3_value **a) { fnPad(c, n, a, true); }
void fnLpad(sqlite3_context *c, int n, sqlite3_value **a) { fnPad(c, n, a, false); }

void fnTrim(sqlite3_context *c, int n, sqlite3_value **a)
{
    if (nuloOracle(a[0])) {
        sqlite3_result_null(c);
        return;
    }
    QString s = textoOracle(a[0]);
    const QString chars = n > 1 ? texto(a[1]) : QStringLiteral(" ");
    // Strips any character found in chars (a space by default) from both ends. A text made only of
    // those characters becomes empty, and so Null through resultadoTexto.
    int i = 0, j = int(s.size());
    while (i < j && chars.contains(s.at(i)))
        ++i;
    while (j > i && chars.contains(s.at(j - 1)))
        --j;
    resultadoTexto(c, s.mid(i, j - i));
}

void fnUpper(sqlite3_context *c, int, sqlite3_value **a)
{
    // Only a true Null is short-cut here; an empty text reaches resultadoTexto and still comes out
    // Null.
    if (nulo(a[0]))
        sqlite3_result_null(c);
    else
        resultadoTexto(c, textoOracle(a[0]).toUpper());
}

void fnLower(sqlite3_context *c, int, sqlite3_value **a)
{
    if (nulo(a[0]))
        sqlite3_result_null(c);
    else
        resultadoTexto(c, textoOracle(a[0]).toLower());
}

void fnInstr(sqlite3_context *c, int n, sqlite3_value **a)
{
    for (int i = 0; i < n; ++i)
        if (nuloOracle(a[i])) {
            sqlite3_result_null(c);
            return;
        }
    // Start position and occurrence default to 1; the casts truncate fractional values toward
    // zero.
    sqlite3_result_int64(c, oracle::instr(texto(a[0]), texto(a[1]), n > 2 ? qint64(numero(a[2])) : 1,
                                          n > 3 ? qint64(numero(a[3])) : 1));
}

void fnToChar(sqlite3_context *c, int n, sqlite3_value **a)
{
    protegido(c, [&] {
        if (nulo(a[0])) {
            sqlite3_result_null(c);
            return;
        }
        // A Null mask counts as no mask.
        const QString mascara = n > 1 && !nulo(a[1]) ? texto(a[1]) : QString();
        // Checks run in order: numbers, then texts that parse as dates, then plain text. Text with
        // a mask must parse as a number: TO_CHAR('abc') returns 'abc', but TO_CHAR('abc', '999')
        // raises ORA-01722.
        if (numerico(a[0])) {
            const double v = sqlite3_value_double(a[0]);
            resultadoTexto(c, mascara.isEmpty() ? oracle::numeroParaTexto(v)
                                                : oracle::numeroParaTexto(v, mascara, n > 2 ? texto(a[2]) : QString()));
            return;
        }
        const QDateTime d = data(a[0]);
        if (d.isValid()) {
            // Without a mask, a date is formatted with the session format from
            // oracle::formatoDataSessao.
            resultadoTexto(c, oracle::dataParaTexto(d, mascara.isEmpty() ? oracle::formatoDataSessao() : mascara));
            return;
        }
        if (mascara.isEmpty()) {
            resultadoTexto(c, texto(a[0]));
            return;
        }
        bool ok = false;
        const double v = texto(a[0]).trimmed().toDouble(&ok);
        if (!ok)
            throw ErroBanco(QStringLiteral("ORA-01722: número inválido"));
        resultadoTexto(c, oracle::numeroParaTexto(v, mascara, n > 2 ? texto(a[2]) : QString()));
    });
}

void fnToNumber(sqlite3_context *c, int, sqlite3_value **a)
{
    if (nuloOracle(a[0])) {
        sqlite3_result_null(c);
        return;
    }
    bool ok = false;
    const double v = numero(a[0], &ok);
    // This function does not run inside protegido, so the error is set as the result directly.
    if (!ok) {
        resultadoErro(c, QStringLiteral("ORA-01722: número inválido"));
        return;
    }
    resultadoNumero(c, v);
}

void fnToDate(sqlite3_context *c, int n, sqlite3_value **a)
{
    protegido(c, [&] {
        if (nuloOracle(a[0])) {
            sqlite3_result_null(c);
            return;
        }
        // With one argument, text already in the stored layout is kept; anything else is parsed
        // with the session date format. Every successful result is stored as "yyyy-MM-dd HH:mm:ss"
        // text.
        if (n < 2) {
            const QDateTime d = data(a[0]);
            if (d.isValid()) {
                resultadoTexto(c, textoData(d));
                return;
            }
            resultadoTexto(c, textoData(oracle::textoParaData(texto(a[0]), oracle::formatoDataSessao())));
            return;
        }
        resultadoTexto(c, textoData(oracle::textoParaData(texto(a[0]), texto(a[1]))));
    });
}

void fnLeastGreatest(sqlite3_context *c, int n, sqlite3_value **a, bool menor)
{
    // Any Null argument makes the result Null. Values compare numerically when both are numbers,
    // else as texts. A value equal to the current best by DECODE's rule never replaces it, so
    // LEAST(3, 2, 2.0) returns the second argument, with its original type.
    int melhor = 0;
    for (int i = 0; i < n; ++i) {
        if (nulo(a[i])) {
            sqlite3_result_null(c);
            return;
        }
        if (i == 0)
            continue;
        bool maior;
        if (numerico(a[i]) && numerico(a[melhor]))
            maior = sqlite3_value_double(a[i]) > sqlite3_value_double(a[melhor]);
        else
            maior = texto(a[i]) > texto(a[melhor]);
        const bool igual = iguaisDecode(a[i], a[melhor]);
        if (!igual && (menor ? !maior : maior))
            melhor = i;
    }
    sqlite3_result_value(c, a[melhor]);
}
void fnLeast(sqlite3_context *c, int n, sqlite3_value **a) { fnLeastGreatest(c, n, a, true); }
void fnGreatest(sqlite3_context *c, int n, sqlite3_value **a) { fnLeastGreatest(c, n, a, false); }

void fnSysdate(sqlite3_context *c, int, sqlite3_value **)
{
    // The offset is read on each call, so a change through definirDeslocamentoRelogioServidor
    // applies at once to every connection.
    resultadoTexto(c, textoData(QDateTime::currentDateTime().addSecs(g_deslocamentoRelogio.load())));
}

// ---- WM_CONCAT (aggregate and window) ------------------------------------

struct Concatenacao {
    // A heap vector owned by the aggregate. SQLite zero-fills a new aggregate context, so a null
    // pointer means no row has been seen yet; wmFinal frees the vector.
    std::vector<QString> *itens;
};

std::vector<QString> *itensConcat(sqlite3_context *c, bool criar)
{
    // With criar false nothing is allocated, so a group that had no rows yields null here.
    auto *p = static_cast<Concatenacao *>(sqlite3_aggregate_context(c, criar ? sizeof(Concatenacao) : 0));
    if (!p)
        return nullptr;
    if (!p->itens && criar)
        p->itens = new std::vector<QString>();
    return p->itens;
}

void wmStep(sqlite3_context *c, int, sqlite3_value **a)
{
    auto *v = itensConcat(c, true);
    // Null and empty values are skipped, so they never show up as empty items between commas.
    if (v && !nuloOracle(a[0]))
        v->push_back(textoOracle(a[0]));
}

// Called for a row leaving a sliding window frame: the first item with the same text is removed,
// and the rest keep their order.
void wmInverse(sqlite3_context *c, int, sqlite3_value **a)
{
    auto *v = itensConcat(c, true);
    if (!v || nuloOracle(a[0]))
        return;
    const QString t = textoOracle(a[0]);
    for (auto it = v->begin(); it != v->end(); ++it)
        if (*it == t) {
            v->erase(it);
            break;
        }
}

void wmValue(sqlite3_context *c)
{
    auto *v = itensConcat(c, false);
    // Null when no item is left.
    if (!v || v->empty()) {
        sqlite3_result_null(c);
        return;
    }
    QStringList l;
    for (const auto &s : *v)
        l << s;
    // Items are joined with a bare comma, in the order they were added.
    resultadoTexto(c, l.join(u','));
}

// The value is computed before the vector is freed, and the pointer is cleared afterwards so the
// context holds nothing stale.
void wmFinal(sqlite3_context *c)
{
    wmValue(c);
    auto *p = static_cast<Concatenacao *>(sqlite3_aggregate_context(c, 0));
    if (p) {
        delete p->itens;
        p->itens = nullptr;
    }
}

// ---- LISTAGG (aggregate and window) ---------------------------------------
// RASTRO_LISTAGG(value, separator, key) is what the translator makes of
// LISTAGG(value, separator) WITHIN GROUP (ORDER BY key): the values (Nulls
// skipped) joined in ascending key order, Null keys last, equal keys in the
// order they came; Null when no value is left.

struct ItemListagg {
    // The value's text plus its sort key. The key is kept either as a number or as a text, so keys
    // of different types compare by type.
    QString valor;
    bool chaveNula;
    bool chaveNumero;
    double numero;
    QString texto;
};

struct EstadoListagg {
    // Both pointers are allocated together on the first step and freed together by listaggFinal; a
    // null itens means nothing was created yet.
    std::vector<ItemListagg> *itens;
    QString *separador;
};

EstadoListagg *estadoListagg(sqlite3_context *c, bool criar)
{
    auto *p = static_cast<EstadoListagg *>(sqlite3_aggregate_context(c, criar ? sizeof(EstadoListagg) : 0));
    if (!p)
        return nullptr;
    if (!p->itens && criar) {
        p->itens = new std::vector<ItemListagg>();
        p->separador = new QString();
    }
    // Returns null when nothing was created, so value and inverse calls on an empty context find
    // no state.
    return p->itens ? p : nullptr;
}

ItemListagg itemListagg(sqlite3_value **a)
{
    // a[2] is the ORDER BY key: a numeric key keeps its double, and any other non-Null key keeps
    // its text.
    ItemListagg i{textoOracle(a[0]), nuloOracle(a[2]), numerico(a[2]), 0, {}};
    if (i.chaveNumero)
        i.numero = sqlite3_value_double(a[2]);
    else if (!i.chaveNula)
        i.texto = texto(a[2]);
    return i;
}

// Ascending: numbers before texts, Null keys last.
bool chaveAntes(const ItemListagg &x, const ItemListagg &y)
{
    // Strict "x before y". Two Null keys are equivalent, so stable_sort keeps their arrival order.
    // Keys Null, 'b', 2, 'a' come out as 2, 'a', 'b', Null.
    if (x.chaveNula || y.chaveNula)
        return !x.chaveNula && y.chaveNula;
    if (x.chaveNumero != y.chaveNumero)
        return x.chaveNumero;
    if (x.chaveNumero)
        return x.numero < y.numero;
    return x.texto < y.texto;
}

void listaggStep(sqlite3_context *c, int, sqlite3_value **a)
{
    EstadoListagg *e = estadoListagg(c, true);
    if (!e)
        return;
    // The separator is taken from the first row with a non-empty separator seen while no value is
    // kept yet; later separators are ignored. Without one, values are joined with nothing between
    // them.
    if (e->itens->empty() && e->separador->isEmpty() && !nuloOracle(a[1]))
        *e->separador = texto(a[1]);
    if (!nuloOracle(a[0]))
        e->itens->push_back(itemListagg(a));
}

void listaggInverse(sqlite3_context *c, int, sqlite3_value **a)
{
    EstadoListagg *e = estadoListagg(c, false);
    if (!e || nuloOracle(a[0]))
        return;
    const ItemListagg i = itemListagg(a);
    for (auto it = e->itens->begin(); it != e->itens->end(); ++it)
        if (it->valor == i.valor && !chaveAntes(*it, i) && !chaveAntes(i, *it)) {
            e->itens->erase(it);
            break;
        }
}

void listaggValue(sqlite3_context *c)
{
    EstadoListagg *e = estadoListagg(c, false);
    if (!e || e->itens->empty()) {
        sqlite3_result_null(c);
        return;
    }
    // Sorting a copy keeps the stored arrival order intact for later inverse calls and window
    // values.
    std::vector<ItemListagg> ordenados = *e->itens;
    std::stable_sort(ordenados.begin(), ordenados.end(), chaveAntes);
    QStringList l;
    for (const auto &i : ordenados)
        l << i.valor;
    resultadoTexto(c, l.join(*e->separador));
}

void listaggFinal(sqlite3_context *c)
{
    listaggValue(c);
    auto *p = static_cast<EstadoListagg *>(sqlite3_aggregate_context(c, 0));
    if (p) {
        delete p->itens;
        delete p->separador;
        p->itens = nullptr;
        p->separador = nullptr;
    }
}

// ---- per-connection state: user and sequences -----------------------------

std::atomic<int> g_esperaSequenciasMs{10000};

// Sequences live in their own file, reached through a private handle that
// commits each draw on its own, so that a drawn value survives the rollback
// of the caller's transaction (as on Oracle). A value is handed out only
// after its draw has been committed to the file (WAL, fully synchronised):
// a drawn value may be lost (a failed attempt, a crash), it is never handed
// out twice.
struct EstadoConexao {
    // The connection's user name, returned upper-cased by RASTRO_USER.
    QString usuario;
    QString caminhoSequencias; // empty: in memory
    sqlite3 *seq = nullptr;
    // The draw statement, prepared on the first draw and reused; it is finalized in the
    // destructor.
    sqlite3_stmt *sorteio = nullptr;
    // Sequences of an in-memory database, mapping each name to its next value; they are lost when
    // the connection closes.
    std::map<QString, qint64> memoria;

    ~EstadoConexao()
    {
        // The statement is finalized before the handle is closed. sqlite3_finalize accepts a null
        // statement.
        sqlite3_finalize(sorteio);
        if (seq)
            sqlite3_close_v2(seq);
    }

    // The last error on the sequences handle, in Portuguese where it is one
    // an operator can act on.
    QString erroSeq() const
    {
        // Maps the handle's last error code to an operator phrase; other codes give SQLite's
        // message unchanged. It must be read before a later call on the handle replaces that
        // error.
        if (!seq)
            return QStringLiteral("sem conexão");
        const QString m = QString::fromUtf8(sqlite3_errmsg(seq));
        switch (sqlite3_errcode(seq)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("arquivo bloqueado por outra conexão (%1)").arg(m);
        case SQLITE_FULL:
            return QStringLiteral("disco cheio (%1)").arg(m);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return QStringLiteral("sem permissão de escrita (%1)").arg(m);
        case SQLITE_IOERR:
            return QStringLiteral("erro de gravação no disco (%1)").arg(m);
        default:
            return m;
        }
    }

    // Opens the sequences file. Only the database creator makes a missing
    // file; anyone else gets an error naming it (an empty file made here
    // would start every sequence over).
    void abrirArquivo(bool criar)
    {
        // Does nothing when the file is already open, or when there is no file (an in-memory
        // database).
        if (seq || caminhoSequencias.isEmpty())
            return;
        if (!criar && !QFileInfo::exists(caminhoSequencias))
            throw ErroBanco(QStringLiteral("Arquivo de sequências não encontrado: %1").arg(caminhoSequencias));
        const QByteArray p = caminhoSequencias.toUtf8();
        // SQLITE_OPEN_CREATE is added only for the creator, so for anyone else a missing file
        // stays missing.
        const int flags = SQLITE_OPEN_READWRITE | (criar ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(p.constData(), &seq, flags, nullptr) != SQLITE_OK) {
            // The message is read before closing, because sqlite3_open_v2 can return a handle even
            // when it fails, and that handle must still be closed.
            const QString m = erroSeq();
            sqlite3_close_v2(seq);
            seq = nullptr;
            throw ErroBanco(QStringLiteral("Não foi possível abrir o arquivo de sequências %1: %2").arg(caminhoSequencias, m));
        }
        try {
            sqlite3_busy_timeout(seq, g_esperaSequenciasMs.load());
            // With FULL synchronisation under WAL, each committed draw is on disk before its value
            // is returned. journal_size_limit caps the log size left after a checkpoint.
            exec("PRAGMA synchronous = FULL");
            exec(QByteArray("PRAGMA journal_size_limit = " + QByteArray::number(limiteLogWalBytes)).constData());
            // journal_mode answers with the mode actually in force, so any answer other than wal
            // means WAL could not be enabled.
            if (consultarTexto("PRAGMA journal_mode = WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
                throw ErroBanco(QStringLiteral("não foi possível ativar o modo WAL"));
            // The creator makes the table if it is absent. Everyone else checks that it exists, so
            // a file without it is refused rather than used.
            if (criar)
                exec("CREATE TABLE IF NOT EXISTS SEQUENCIAS (NOME TEXT PRIMARY KEY, PROXIMO INTEGER NOT NULL)");
            else if (consultarTexto("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'SEQUENCIAS'")
                     != QLatin1String("1"))
                throw ErroBanco(QStringLiteral("o arquivo não tem a tabela SEQUENCIAS"));
        } catch (const ErroBanco &e) {
            sqlite3_close_v2(seq);
            seq = nullptr;
            throw ErroBanco(QStringLiteral("Arquivo de sequências %1: %2").arg(caminhoSequencias, e.mensagem()));
        }
    }

    // SQLite's own error string is freed, and the handle's message from erroSeq is thrown instead.
    void exec(const char *sql)
    {
        char *erro = nullptr;
        if (sqlite3_exec(seq, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
            sqlite3_free(erro);
            throw ErroBanco(erroSeq());
        }
    }

    // Returns the first column of the first row, or an empty text when there is no row or the
    // column is Null.
    QString consultarTexto(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(seq, sql, -1, &st, nullptr) != SQLITE_OK)
            throw ErroBanco(erroSeq());
        const int rc = sqlite3_step(st);
        QString r;
        if (rc == SQLITE_ROW)
            r = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // The error text is captured before finalizing, since finalizing can change the handle's
        // last error.
        const QString erro = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : erroSeq();
        sqlite3_finalize(st);
        if (!erro.isEmpty())
            throw ErroBanco(erro);
        return r;
    }

    // One draw: BEGIN IMMEDIATE, UPDATE ... RETURNING run to its end, COMMIT;
    // every step checked. The value is returned only once COMMIT has
    // succeeded; any failure rolls the draw back and raises an error.
    qint64 sortear(const QString &nome)
    {
        const QByteArray n = nome.toUtf8();
        // BEGIN IMMEDIATE takes the write lock at once, so two connections drawing from the same
        // file wait through the busy timeout instead of failing halfway through the transaction.
        exec("BEGIN IMMEDIATE");
        qint64 v = 0;
        bool achou = false;
        try {
            // Prepared on first use and kept in sorteio; after a failed prepare it stays null, so
            // the next draw tries again. The UPDATE returns the value before the increment: a row
            // holding 7 returns 7 and stores 8.
            if (!sorteio
                && sqlite3_prepare_v2(seq, "UPDATE SEQUENCIAS SET PROXIMO = PROXIMO + 1 WHERE NOME = ?1 RETURNING PROXIMO - 1",
                                      -1, &sorteio, nullptr)
                       != SQLITE_OK) {
                sorteio = nullptr;
                throw ErroBanco(erroSeq());
            }
            if (sqlite3_bind_text(sorteio, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT) != SQLITE_OK)
                throw ErroBanco(erroSeq());
            int rc;
            // Stepped until done so that the UPDATE completes. With NOME as the primary key, at
            // most one row comes back.
            while ((rc = sqlite3_step(sorteio)) == SQLITE_ROW) {
                v = sqlite3_column_int64(sorteio, 0);
                achou = true;
            }
            const QString erro = rc == SQLITE_DONE ? QString() : erroSeq();
            // Reset reports the statement's error again; it must be clean too.
            if (sqlite3_reset(sorteio) != SQLITE_OK && erro.isEmpty())
                throw ErroBanco(erroSeq());
            // Bindings are cleared so the reused statement keeps no stale name.
            sqlite3_clear_bindings(sorteio);
            if (!erro.isEmpty())
                throw ErroBanco(erro);
            // No row means the name is not in the table: the draw is rolled back and reported as
            // ORA-02289, which callers pass on unchanged.
            if (!achou) {
                exec("ROLLBACK");
                throw ErroBanco(QStringLiteral("ORA-02289: a sequência não existe: ") + nome);
            }
            exec("COMMIT");
        } catch (const ErroBanco &e) {
            // A failure leaves the transaction open unless SQLite already ended it; the result of
            // this rollback is ignored.
            if (!sqlite3_get_autocommit(seq))
                sqlite3_exec(seq, "ROLLBACK", nullptr, nullptr, nullptr);
            // Errors before a row was found go up unchanged, and proximo adds the prefix where
            // needed. A failure after the row was found, such as a failing COMMIT, is wrapped
            // here.
            if (!achou)
                throw;
            throw ErroBanco(QStringLiteral("%1 %2 no arquivo %3: %4").arg(prefixoFalhaSequencia(), nome, caminhoSequencias, e.mensagem()));
        }
        return v;
    }

    qint64 proximo(const QString &nomeOriginal)
    {
        // Names are trimmed and upper-cased, so " seq_a " and "SEQ_A" are the same sequence.
        const QString nome = nomeOriginal.trimmed().toUpper();
        if (caminhoSequencias.isEmpty()) {
            auto it = memoria.find(nome);
            if (it == memoria.end())
                throw ErroBanco(QStringLiteral("ORA-02289: a sequência não existe: ") + nome);
            // The stored number is returned and then incremented, so a sequence created at 1 gives
            // 1, 2, 3.
            return it->second++;
        }
        if (!seq)
            throw ErroBanco(QStringLiteral("Arquivo de sequências não está aberto: %1").arg(caminhoSequencias));
        try {
            return sortear(nome);
        } catch (const ErroBanco &e) {
            // Errors already in final form pass through unchanged. Any other error, such as a
            // failed BEGIN IMMEDIATE, gets the prefix, the name and the file path, so callers can
            // recognise a sequence failure by prefixoFalhaSequencia.
            if (e.mensagem().startsWith(QLatin1String("ORA-02289")) || e.mensagem().startsWith(prefixoFalhaSequencia()))
                throw;
            throw ErroBanco(QStringLiteral("%1 %2 no arquivo %3: %4").arg(prefixoFalhaSequencia(), nome, caminhoSequencias, e.mensagem()));
        }
    }

    void criar(const QString &nomeOriginal, qint64 inicio)
    {
        const QString nome = nomeOriginal.trimmed().toUpper();
        if (caminhoSequencias.isEmpty()) {
            // Creating a sequence that already exists replaces it, both in the map and in the file
            // through INSERT OR REPLACE, so it restarts at inicio.
            memoria[nome] = inicio;
            return;
        }
        if (!seq)
            throw ErroBanco(QStringLiteral("Arquivo de sequências não está aberto: %1").arg(caminhoSequencias));
        sqlite3_stmt *st = nullptr;
        // Runs in autocommit on the private handle, so the single step commits the row.
        if (sqlite3_prepare_v2(seq, "INSERT OR REPLACE INTO SEQUENCIAS (NOME, PROXIMO) VALUES (?1, ?2)", -1, &st, nullptr)
            != SQLITE_OK)
            throw ErroBanco(erroSeq());
        const QByteArray n = nome.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, inicio);
        const int rc = sqlite3_step(st);
        const QString erro = rc == SQLITE_DONE ? QString() : erroSeq();
        const int rcFim = sqlite3_finalize(st);
        if (!erro.isEmpty())
            throw ErroBanco(erro);
        if (rcFim != SQLITE_OK)
            throw ErroBanco(erroSeq());
    }
};

// Destructor for RASTRO_NEXTVAL's user data; SQLite calls it when that function is replaced or the
// connection closes.
void destruirEstado(void *p) { delete static_cast<EstadoConexao *>(p); }

void fnNextval(sqlite3_context *c, int, sqlite3_value **a)
{
    protegido(c, [&] {
        // The state is the user data given in registrarFuncoesOracle; errors from proximo become
        // SQL errors through protegido.
        auto *e = static_cast<EstadoConexao *>(sqlite3_user_data(c));
        sqlite3_result_int64(c, e->proximo(texto(a[0])));
    });
}

void fnCriarSequencia(sqlite3_context *c, int, sqlite3_value **a)
{
    protegido(c, [&] {
        auto *e = static_cast<EstadoConexao *>(sqlite3_user_data(c));
        e->criar(texto(a[0]), sqlite3_value_int64(a[1]));
        // Returns 1 so that the SELECT in criarSequencia yields a row.
        sqlite3_result_int(c, 1);
    });
}

void fnUser(sqlite3_context *c, int, sqlite3_value **)
{
    auto *e = static_cast<EstadoConexao *>(sqlite3_user_data(c));
    // The name comes from the connection parameters copied at registration; an empty name yields
    // Null.
    resultadoTexto(c, e->usuario.toUpper());
}

using FuncaoSqlite = void (*)(sqlite3_context *, int, sqlite3_value **);

void registrar(sqlite3 *db, const char *nome, int nArgs, FuncaoSqlite f, void *dados = nullptr,
               void (*destruir)(void *) = nullptr)
{
    // Functions with user data depend on per-connection state and are registered without
    // SQLITE_DETERMINISTIC. The others are marked deterministic, which lets SQLite reuse a result
    // for equal arguments.
    const int rc = sqlite3_create_function_v2(db, nome, nArgs, SQLITE_UTF8 | (dados ? 0 : SQLITE_DETERMINISTIC), dados,
                                              f, nullptr, nullptr, destruir);
    if (rc != SQLITE_OK)
        throw ErroBanco(QStringLiteral("Não foi possível registrar a função %1").arg(QString::fromLatin1(nome)));
}

QString caminhoAuxiliar(const QString &principal, const QString &sufixo)
{
    QString base = principal;
    if (base.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        base.chop(3);
    // A trailing ".db" in any case is replaced: "dados.db" or "dados" with "sequences" both give
    // "dados.sequences.db".
    return base + u'.' + sufixo + QStringLiteral(".db");
}

} // namespace

void definirDeslocamentoRelogioServidor(qint64 segundos) { g_deslocamentoRelogio = segundos; }
// Read only when a sequences file is opened, so it affects connections opened afterwards.
void definirEsperaSequencias(int milissegundos) { g_esperaSequenciasMs = milissegundos; }

// Used both when a draw error is wrapped and in proximo's pass-through test, so changing the text
// changes both.
QString prefixoFalhaSequencia() { return QStringLiteral("Não foi possível reservar um valor da sequência"); }

QString caminhoSequenciasSqlite(const QString &principal)
{
    // ":memory:" comes back unchanged; every other path gets the ".sequences.db" suffix.
    if (principal == QLatin1String(":memory:"))
        return principal;
    return caminhoAuxiliar(principal, QStringLiteral("sequences"));
}
qint64 deslocamentoRelogioServidor() { return g_deslocamentoRelogio.load(); }

const QStringList &esquemasEnterprise()
{
    static const QStringList e = {QStringLiteral("ORBIS"),     QStringLiteral("ORBIS_PEC"), QStringLiteral("ORBIS_VEN"),
                                  QStringLiteral("ORBIS_PCP"), QStringLiteral("ORBIS_MAT"), QStringLiteral("ORBIS_FIS"),
                                  QStringLiteral("ORBIS_FRO")};
    // Built on first use and returned by reference, so every caller shares the same list.
    return e;
}

QString caminhoEsquemaSqlite(const QString &principal, const QString &esquema)
{
    if (principal == QLatin1String(":memory:"))
        return principal;
    // The schema name is lower-cased for the suffix: "dados.db" with "ORBIS_PEC" gives
    // "dados.orbis_pec.db".
    return caminhoAuxiliar(principal, esquema.toLower());
}

void registrarExtensaoSqlite(ExtensaoSqlite hook)
{
    QMutexLocker l(&g_mutexHooks);
    // A hook registered later affects only connections that call executarExtensoesSqlite
    // afterwards.
    hooks().push_back(std::move(hook));
}

void executarExtensoesSqlite(sqlite3 *db, Conexao &c)
{
    std::vector<ExtensaoSqlite> copia;
    {
        QMutexLocker l(&g_mutexHooks);
        // The list is copied under the lock and run without it, so a hook can register another
        // hook without deadlock; a hook added that way is not run in this pass.
        copia = hooks();
    }
    // Hooks run in registration order.
    for (auto &h : copia)
        h(db, c);
}

void registrarFuncoesOracle(sqlite3 *db, Conexao &c)
{
    // Registering a name that SQLite already defines (SUBSTR, TRIM, UPPER, LOWER, INSTR) with the
    // same argument count replaces that function on this connection with the version here.
    registrar(db, "NVL", 2, fnNvl);
    registrar(db, "NVL2", 3, fnNvl2);
    // -1 accepts any argument count; fnDecode itself requires at least 3.
    registrar(db, "DECODE", -1, fnDecode);
    registrar(db, "TRUNC", 1, fnTrunc);
    registrar(db, "TRUNC", 2, fnTrunc);
    registrar(db, "MONTHS_BETWEEN", 2, fnMonthsBetween);
    registrar(db, "ADD_MONTHS", 2, fnAddMonths);
    registrar(db, "SUBSTR", 2, fnSubstr);
    registrar(db, "SUBSTR", 3, fnSubstr);
    registrar(db, "RPAD", 2, fnRpad);
    registrar(db, "RPAD", 3, fnRpad);
    registrar(db, "LPAD", 2, fnLpad);
    registrar(db, "LPAD", 3, fnLpad);
    registrar(db, "TRIM", 1, fnTrim);
    registrar(db, "TRIM", 2, fnTrim);
    registrar(db, "UPPER", 1, fnUpper);
    registrar(db, "LOWER", 1, fnLower);
    registrar(db, "INSTR", 2, fnInstr);
    registrar(db, "INSTR", 3, fnInstr);
    registrar(db, "INSTR", 4, fnInstr);
    registrar(db, "TO_CHAR", 1, fnToChar);
    registrar(db, "TO_CHAR", 2, fnToChar);
    registrar(db, "TO_CHAR", 3, fnToChar);
    registrar(db, "TO_NUMBER", 1, fnToNumber);
    registrar(db, "TO_DATE", 1, fnToDate);
    registrar(db, "TO_DATE", 2, fnToDate);
    registrar(db, "LEAST", -1, fnLeast);
    registrar(db, "GREATEST", -1, fnGreatest);
    // Not marked deterministic, so every call reads the clock again.
    sqlite3_create_function_v2(db, "RASTRO_SYSDATE", 0, SQLITE_UTF8, nullptr, fnSysdate, nullptr, nullptr, nullptr);
    // Step and final serve plain aggregation; value and inverse serve sliding window frames.
    if (sqlite3_create_window_function(db, "WM_CONCAT", 1, SQLITE_UTF8, nullptr, wmStep, wmFinal, wmValue, wmInverse,
                                       nullptr)
        != SQLITE_OK)
        throw ErroBanco(QStringLiteral("Não foi possível registrar a função WM_CONCAT"));
    if (sqlite3_create_window_function(db, "RASTRO_LISTAGG", 3, SQLITE_UTF8, nullptr, listaggStep, listaggFinal,
                                       listaggValue, listaggInverse, nullptr)
        != SQLITE_OK)
        throw ErroBanco(QStringLiteral("Não foi possível registrar a função LISTAGG"));

    // Held in a unique_ptr, so a failure to open the sequences file frees the state; ownership
    // passes to SQLite only after opening succeeds.
    auto novo = std::make_unique<EstadoConexao>();
    novo->usuario = c.parametros().usuario;
    // An in-memory database keeps its sequences in the map and has no file.
    if (c.parametros().banco != QLatin1String(":memory:")) {
        novo->caminhoSequencias = caminhoSequenciasSqlite(c.parametros().banco);
        // criarSeAusente decides whether a missing sequences file may be created.
        novo->abrirArquivo(c.parametros().criarSeAusente);
    }
    // The state belongs to RASTRO_NEXTVAL and dies with it (connection close).
    auto *estado = novo.release();
    // All three functions share the same pointer, but only RASTRO_NEXTVAL carries the destructor.
    registrar(db, "RASTRO_NEXTVAL", 1, fnNextval, estado, destruirEstado);
    registrar(db, "RASTRO_CREATE_SEQUENCE", 2, fnCriarSequencia, estado);
    registrar(db, "RASTRO_USER", 0, fnUser, estado);
}

void criarSequencia(Conexao &c, const QString &nome, qint64 proximo)
{
    // Only the SQLite driver keeps sequences in this table. The call runs as a query through
    // Consulta with named binds; the value given as proximo is the first one a draw returns.
    if (c.driver() == Driver::Sqlite) {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT RASTRO_CREATE_SEQUENCE(:NOME, :PROXIMO) FROM DUAL"));
        q.setTexto(QStringLiteral("NOME"), nome);
        q.setInteiro(QStringLiteral("PROXIMO"), Valor(proximo));
        q.abrir();
        return;
    }
    // Other drivers are refused and must create sequences with their own DDL.
    throw ErroBanco(QStringLiteral("criarSequencia: use o DDL do banco para o driver ") + nomeDriver(c.driver()));
}

} // namespace rastro
