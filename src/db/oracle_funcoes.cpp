/*
 * Implements Oracle's numeric, string and date functions (MONTHS_BETWEEN, TRUNC, SUBSTR,
 * LPAD/RPAD, INSTR, TO_CHAR, TO_DATE) over Qt types, for use as functions inside the SQLite
 * engine. Functions that Oracle answers with NULL return std::nullopt, and unsupported formats
 * raise ErroBanco carrying an ORA- code. Date formatting and parsing both go through one mask
 * tokenizer, so a date mask is split into elements the same way in both directions.
 */
#include "oracle_funcoes.h"

#include "erro.h"

#include <algorithm>
#include <cmath>

namespace rastro::oracle {

namespace {
bool ultimoDiaDoMes(const QDate &d) { return d.day() == d.daysInMonth(); }
double fracaoDia(const QTime &t) { return (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0; }
} // namespace

// Whole months count from year and month alone; the day difference is added only when the days
// differ and not both are month ends. For example, 2024-03-31 against 2024-02-29 gives exactly 1.
// 2024-03-20 against 2024-03-05, both at midnight, gives 15/31 ≈ 0.4839.
double monthsBetween(const QDateTime &d1, const QDateTime &d2)
{
    const QDate a = d1.date();
    const QDate b = d2.date();
    const double meses = (a.year() - b.year()) * 12.0 + (a.month() - b.month());
    if (a.day() == b.day() || (ultimoDiaDoMes(a) && ultimoDiaDoMes(b)))
        return meses;
    // Times of day count as fractions of a day, so the remainder always divides by a 31-day month,
    // whatever month the dates are in.
    const double dias = (a.day() + fracaoDia(d1.time())) - (b.day() + fracaoDia(d2.time()));
    return meses + dias / 31.0;
}

double truncNumero(double v, int casas)
{
    const double f = std::pow(10.0, casas);
    double x = v * f;
    // A product that lands a hair below a whole number (4.35 * 100) is that number.
    const double inteiro = std::round(x);
    // The tolerance is relative, scaled by the product's magnitude but never below 1e-9. Negative
    // casas truncate to the left of the point: 1234.5 with -2 gives 12.345, then 12, then 1200.
    if (std::fabs(x - inteiro) < 1e-9 * std::max(1.0, std::fabs(x)))
        x = inteiro;
    // std::trunc goes toward zero, so -1.57 with one place gives -1.5.
    return std::trunc(x) / f;
}

QDateTime truncData(const QDateTime &d, const QString &formato)
{
    const QString f = formato.trimmed().toUpper();
    const QDate x = d.date();
    // An empty format behaves like DD. Every branch drops seconds, and any format not listed
    // raises ORA-01898.
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(x, QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH"))
        return QDateTime(QDate(x.year(), x.month(), 1), QTime(0, 0));
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY") || f == QLatin1String("Y"))
        return QDateTime(QDate(x.year(), 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH24"))
        return QDateTime(x, QTime(d.time().hour(), 0));
    if (f == QLatin1String("MI"))
        return QDateTime(x, QTime(d.time().hour(), d.time().minute()));
    throw ErroBanco(QStringLiteral("ORA-01898: formato de TRUNC não suportado: ") + formato);
}

std::optional<QString> substr(const QString &s, qint64 pos, std::optional<qint64> tamanho)
{
    const qint64 n = s.size();
    qint64 inicio;
    // Position 0 is treated as 1, and negative positions count from the end: "ABCDE" at -2 starts
    // at index 3 and gives "DE".
    if (pos == 0)
        inicio = 0;
    else if (pos > 0)
        inicio = pos - 1;
    else
        inicio = n + pos;
    if (inicio < 0 || inicio >= n)
        return std::nullopt;
    qint64 len = n - inicio;
    if (tamanho) {
        if (*tamanho < 1)
            return std::nullopt;
        len = std::min(len, *tamanho);
    }
    const QString r = s.mid(inicio, len);
    // An empty result is NULL, which matches the other NULL cases: a start past the end and a
    // length below 1.
    if (r.isEmpty())
        return std::nullopt;
    return r;
}

static std::optional<QString> pad(const QString &s, qint64 n, const QString &p, bool direita)
{
    if (n < 1)
        return std::nullopt;
    // A string already at least n long is cut, not padded, on both sides: lpad("ABCDE", 3, "*")
    // gives "ABC".
    if (s.size() >= n)
        return s.left(n);
    if (p.isEmpty())
        return std::nullopt;
    QString enchimento;
    // The pad is repeated and then cut to the missing width: lpad("7", 4, "ab") gives "aba7".
    while (enchimento.size() < n - s.size())
        enchimento += p;
    enchimento.truncate(n - s.size());
    return direita ? s + enchimento : enchimento + s;
}

std::optional<QString> rpad(const QString &s, qint64 n, const QString &p) { return pad(s, n, p, true); }
std::optional<QString> lpad(const QString &s, qint64 n, const QString &p) { return pad(s, n, p, false); }

qint64 instr(const QString &s, const QString &sub, qint64 pos, qint64 ocorrencia)
{
    // A result of 0 means not found. It is also returned for an empty needle, position 0 or an
    // occurrence below 1.
    if (sub.isEmpty() || pos == 0 || ocorrencia < 1)
        return 0;
    if (pos > 0) {
        qint64 from = pos - 1;
        for (qint64 k = 0; k < ocorrencia; ++k) {
            const qint64 i = s.indexOf(sub, from);
            if (i < 0)
                return 0;
            if (k == ocorrencia - 1)
                return i + 1;
            // The next search starts one past the previous match, so overlapping matches count:
            // instr("AAAA", "AA", 1, 2) returns 2.
            from = i + 1;
        }
        return 0;
    }
    // A negative position searches backwards from size+pos: instr("ABCABC", "BC", -1) starts at
    // index 5 and returns 5.
    qint64 from = s.size() + pos;
    for (qint64 k = 0; k < ocorrencia; ++k) {
        if (from < 0)
            return 0;
        const qint64 i = s.lastIndexOf(sub, from);
        if (i < 0)
            return 0;
        if (k == ocorrencia - 1)
            return i + 1;
        from = i - 1;
    }
    return 0;
}

// Prints at most ten decimals with trailing zeros stripped, and drops the leading zero as Oracle
// does: 0.5 gives ".5" and -0.25 gives "-.25". Values smaller than 1e-10 come out as "0".
QString numeroParaTexto(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString t = QString::number(v, 'f', 10);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t;
}

QString numeroParaTexto(double v, const QString &mascaraOriginal, const QString &nls)
{
    QString mascara = mascaraOriginal.trimmed().toUpper();
    bool fm = false;
    if (mascara.startsWith(QLatin1String("FM"))) {
        fm = true;
        mascara.remove(0, 2);
    }
    QChar decimal = u'.';
    QChar grupo = u',';
    // The characters are taken after the '=' (or from the whole text when there is none), skipping
    // one opening quote. For example, NLS_NUMERIC_CHARACTERS=',.' makes ',' the decimal and '.'
    // the group separator. Fewer than two characters keep the defaults.
    if (!nls.isEmpty()) {
        const int eq = nls.indexOf(u'=');
        QString chars = nls.mid(eq + 1).trimmed();
        if (chars.startsWith(u'\'') || chars.startsWith(u'"'))
            chars = chars.mid(1);
        if (chars.size() >= 2) {
            decimal = chars.at(0);
            grupo = chars.at(1);
        }
    }
    bool sinalInicio = false;
    if (mascara.startsWith(u'S')) {
        sinalInicio = true;
        mascara.remove(0, 1);
    }
    // Split the mask into integer and fraction parts.
    int pontoDecimal = -1;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        // Only the first D or '.' splits the mask. The integer part may hold only 9, 0, G and ','.
        if (c == u'D' || c == u'.') {
            pontoDecimal = i;
            break;
        }
        if (c != u'9' && c != u'0' && c != u'G' && c != u',')
            throw ErroBanco(QStringLiteral("ORA-01481: formato numérico inválido: ") + mascaraOriginal);
    }
    const QString mInt = pontoDecimal < 0 ? mascara : mascara.left(pontoDecimal);
    const QString mFrac = pontoDecimal < 0 ? QString() : mascara.mid(pontoDecimal + 1);
    for (QChar c : mFrac)
        if (c != u'9' && c != u'0')
            throw ErroBanco(QStringLiteral("ORA-01481: formato numérico inválido: ") + mascaraOriginal);
    const int casas = int(mFrac.size());
    const bool negativo = v < 0;
    // Rounds half away from zero on the absolute value, so the sign is handled separately below.
    const double arred = std::round(std::fabs(v) * std::pow(10.0, casas)) / std::pow(10.0, casas);
    QString digitos = QString::number(arred, 'f', casas);
    QString parteInt = casas > 0 ? digitos.section(u'.', 0, 0) : digitos;
    QString parteFrac = casas > 0 ? digitos.section(u'.', 1, 1) : QString();
    int posicoesInt = 0;
    int primeiroZero = -1; // position (from the left of the integer mask digits) of the first '0'
    for (QChar c : mInt) {
        if (c == u'9' || c == u'0') {
            if (c == u'0' && primeiroZero < 0)
                primeiroZero = posicoesInt;
            ++posicoesInt;
        }
    }
    // With mask "9.9", 0.5 leaves an empty integer part and prints "  .5". A mask with no fraction
    // still prints "0".
    if (parteInt == QLatin1String("0")) {
        // Oracle prints no leading zero unless the mask asks for one.
        const bool zeroPedido = primeiroZero >= 0;
        parteInt = zeroPedido ? QStringLiteral("0") : QString();
        if (!zeroPedido && casas == 0)
            parteInt = QStringLiteral("0");
    }
    if (parteInt.size() > posicoesInt) {
        // An integer part wider than the mask's digit positions fills the width with '#', counting
        // the sign: 1234 with "99" gives "###".
        return QString(mascara.size() + 1 + (sinalInicio ? 1 : 0) - (fm ? 0 : 0), u'#');
    }
    // Minimum digits required by '0' in the mask.
    const int minimos = primeiroZero < 0 ? 0 : posicoesInt - primeiroZero;
    while (parteInt.size() < minimos)
        parteInt.prepend(u'0');
    // Lay the digits into the integer mask from the right.
    QString resultadoInt;
    int d = int(parteInt.size()) - 1;
    for (int i = int(mInt.size()) - 1; i >= 0; --i) {
        const QChar c = mInt.at(i);
        if (c == u'9' || c == u'0') {
            if (d >= 0)
                resultadoInt.prepend(parteInt.at(d--));
            else
                resultadoInt.prepend(u' ');
        } else { // group separator
            // A separator prints only when digits remain to its left; otherwise it becomes a
            // blank, so 45 with "9G999" lays out as "   45". ',' always prints ',' while G uses
            // the NLS group character.
            if (d >= 0)
                resultadoInt.prepend(c == u'G' ? grupo : u',');
            else
                resultadoInt.prepend(u' ');
        }
    }
    QString r = resultadoInt;
    if (pontoDecimal >= 0) {
        // D uses the NLS decimal character; a literal '.' always prints '.'.
        r += mascara.at(pontoDecimal) == u'D' ? decimal : u'.';
        if (fm) {
            // FM drops trailing zeros of '9' positions
            int keep = int(parteFrac.size());
            // Stops at the first '0' position from the right, so zeros that the mask requires are
            // kept.
            while (keep > 0 && mFrac.at(keep - 1) == u'9' && parteFrac.at(keep - 1) == u'0')
                --keep;
            parteFrac.truncate(keep);
        }
        r += parteFrac;
    }
    // sign: placed just before the first digit
    const int primeiroNaoBranco = [&] {
        for (int i = 0; i < r.size(); ++i)
            if (r.at(i) != u' ')
                return i;
        return int(r.size());
    }();
    // A value that rounds to zero gets no minus sign: -0.001 with "9.99" is unsigned. Without S,
    // positives get a blank where the sign goes.
    QString sinal = negativo && arred != 0 ? QStringLiteral("-") : (sinalInicio ? QStringLiteral("+") : QStringLiteral(" "));
    r.insert(primeiroNaoBranco, sinal);
    if (fm)
        r = r.trimmed();
    return r;
}

namespace {
struct ElementoData {
    const char *codigo;
    int tamanho;
};
// Codes sharing a prefix are listed longest first (YYYY before YY, HH24 and HH12 before HH, DDD
// before DD before D), because the first match in table order wins.
const ElementoData kElementos[] = {{"YYYY", 4}, {"HH24", 4}, {"HH12", 4}, {"DDD", 3}, {"MON", 3}, {"YY", 2}, {"MM", 2},
                                   {"DD", 2},   {"HH", 2},   {"MI", 2},   {"SS", 2},   {"AM", 2},  {"PM", 2}, {"D", 1}};
// Month abbreviations in Portuguese, used by MON in both formatting and parsing.
const char *kMeses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

template <typename F>
void percorrerMascara(const QString &mascara, F &&f)
{
    // Matching is done on the uppercased mask, but literals are passed from the original mask, so
    // their case is kept.
    const QString m = mascara.toUpper();
    int i = 0;
    while (i < m.size()) {
        if (m.at(i) == u'"') {
            const int fim = m.indexOf(u'"', i + 1);
            // An unclosed quote runs to the end of the mask.
            const int ate = fim < 0 ? int(m.size()) : fim;
            f(QString(), mascara.mid(i + 1, ate - i - 1));
            i = ate + 1;
            continue;
        }
        // FM is skipped wherever it appears, so it has no effect on date masks.
        if (m.mid(i, 2) == QLatin1String("FM")) {
            i += 2;
            continue;
        }
        bool achou = false;
        for (const auto &e : kElementos) {
            if (m.mid(i, e.tamanho) == QLatin1String(e.codigo)) {
                f(QString::fromLatin1(e.codigo), QString());
                i += e.tamanho;
                achou = true;
                break;
            }
        }
        if (achou)
            continue;
        const QChar c = m.at(i);
        // Any other letter or digit is rejected. Punctuation and spaces pass through as
        // one-character literals.
        if (c.isLetterOrNumber())
            throw ErroBanco(QStringLiteral("ORA-01821: formato de data não reconhecido: ") + mascara);
        f(QString(), QString(mascara.at(i)));
        ++i;
    }
}
} // namespace

QString dataParaTexto(const QDateTime &d, const QString &mascara)
{
    QString r;
    const QDate x = d.date();
    const QTime t = d.time();
    percorrerMascara(mascara, [&](const QString &e, const QString &literal) {
        if (e.isEmpty()) {
            r += literal;
            return;
        }
        auto dois = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (e == QLatin1String("YYYY"))
            r += QStringLiteral("%1").arg(x.year(), 4, 10, QLatin1Char('0'));
        else if (e == QLatin1String("YY"))
            r += dois(x.year() % 100);
        else if (e == QLatin1String("MM"))
            r += dois(x.month());
        else if (e == QLatin1String("MON"))
            r += QString::fromLatin1(kMeses[x.month() - 1]);
        else if (e == QLatin1String("DD"))
            r += dois(x.day());
        else if (e == QLatin1String("DDD"))
            r += QStringLiteral("%1").arg(x.dayOfYear(), 3, 10, QLatin1Char('0'));
        else if (e == QLatin1String("D"))
            r += QString::number(x.dayOfWeek() % 7 + 1);
        else if (e == QLatin1String("HH24"))
            r += dois(t.hour());
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12"))
            r += dois(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
        else if (e == QLatin1String("MI"))
            r += dois(t.minute());
        else if (e == QLatin1String("SS"))
            r += dois(t.second());
        else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            r += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    });
    return r;
}

QDateTime textoParaData(const QString &s, const QString &mascara)
{
    // Parts the mask does not mention default to year 1, January 1, midnight.
    int ano = 1, mes = 1, dia = 1, hora = 0, min = 0, seg = 0;
    bool pm = false, temAmPm = false;
    int pos = 0;
    auto lerNumero = [&](int maxDigitos) {
        int v = 0, k = 0;
        while (pos < s.size() && k < maxDigitos && s.at(pos).isDigit()) {
            v = v * 10 + s.at(pos).digitValue();
            ++pos;
            ++k;
        }
        if (k == 0)
            throw ErroBanco(QStringLiteral("ORA-01858: valor não numérico onde se esperava um número: ") + s);
        return v;
    };
    percorrerMascara(mascara, [&](const QString &e, const QString &literal) {
        if (e.isEmpty()) {
            // Literals are skipped by their length; the input's characters there are not compared
            // with them.
            pos += int(literal.size());
            return;
        }
        if (e == QLatin1String("YYYY"))
            ano = lerNumero(4);
        else if (e == QLatin1String("YY"))
            ano = 2000 + lerNumero(2);
        else if (e == QLatin1String("MM"))
            mes = lerNumero(2);
        else if (e == QLatin1String("DD"))
            dia = lerNumero(2);
        else if (e == QLatin1String("HH24"))
            hora = lerNumero(2);
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12"))
            hora = lerNumero(2);
        else if (e == QLatin1String("MI"))
            min = lerNumero(2);
        else if (e == QLatin1String("SS"))
            seg = lerNumero(2);
        else if (e == QLatin1String("AM") || e == QLatin1String("PM")) {
            temAmPm = true;
            // Anything other than "PM" counts as AM.
            pm = s.mid(pos, 2).toUpper() == QLatin1String("PM");
            pos += 2;
        } else if (e == QLatin1String("MON")) {
            const QString m = s.mid(pos, 3).toUpper();
            // An unknown month name leaves 0, which makes the date invalid and raises ORA-01839.
            mes = 0;
            for (int k = 0; k < 12; ++k)
                if (m == QLatin1String(kMeses[k]))
                    mes = k + 1;
            pos += 3;
        } else
            throw ErroBanco(QStringLiteral("ORA-01821: formato de data não reconhecido: ") + mascara);
    });
    if (temAmPm)
        hora = (hora % 12) + (pm ? 12 : 0);
    const QDate d(ano, mes, dia);
    const QTime t(hora, min, seg);
    // Out-of-range parts such as a 31 February or hour 25 raise ORA-01839 instead of being
    // normalised.
    if (!d.isValid() || !t.isValid())
        throw ErroBanco(QStringLiteral("ORA-01839: data inválida: ") + s);
    return QDateTime(d, t);
}

} // namespace rastro::oracle
