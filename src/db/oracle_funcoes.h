#pragma once
// Oracle's built-in functions as plain routines, with Oracle's results; the
// SQLite engine registers them as SQL functions (motor_sqlite.cpp).
#include "valor.h"

#include <optional>

namespace rastro::oracle {

// MONTHS_BETWEEN(d1, d2): whole months when both dates fall on the same day
// of the month or both on the last day of their months; otherwise the day
// difference (with the time of day) counts as a fraction of a 31-day month.
double monthsBetween(const QDateTime &d1, const QDateTime &d2);

// TRUNC of a number to n decimal places (n may be negative).
double truncNumero(double v, int casas = 0);
// TRUNC of a date: "DD" (default), "MM"/"MON"/"MONTH", "YYYY"/"YEAR"/"YY".
QDateTime truncData(const QDateTime &d, const QString &formato = QString());

// SUBSTR with Oracle positions (0 counts as 1; negative counts from the
// end). Null when the result is empty or the length is below 1.
std::optional<QString> substr(const QString &s, qint64 pos, std::optional<qint64> tamanho);

// RPAD/LPAD: pad or cut to exactly n characters; Null when n < 1.
std::optional<QString> rpad(const QString &s, qint64 n, const QString &pad = QStringLiteral(" "));
std::optional<QString> lpad(const QString &s, qint64 n, const QString &pad = QStringLiteral(" "));

// INSTR(s, sub, pos, ocorrencia): 1-based position or 0.
qint64 instr(const QString &s, const QString &sub, qint64 pos = 1, qint64 ocorrencia = 1);

// TO_CHAR of a number without a mask (Oracle drops the leading zero of
// fractions: 0.5 -> ".5").
QString numeroParaTexto(double v);
// TO_CHAR of a number with a mask (9, 0, D, G, ".", ",", FM, S, $ not
// supported); `nls` is the NLS_NUMERIC_CHARACTERS parameter text
// ("NLS_NUMERIC_CHARACTERS=',.'") or empty for the session's ".,".
// Throws ErroBanco for an unsupported mask element.
QString numeroParaTexto(double v, const QString &mascara, const QString &nls = QString());
// TO_CHAR of a date with a mask (DD, MM, YYYY, YY, HH24, HH, MI, SS, MON,
// D, DDD and literal punctuation/quoted text).
QString dataParaTexto(const QDateTime &d, const QString &mascara);
// TO_DATE(text, mask).
QDateTime textoParaData(const QString &s, const QString &mascara);

// The session's date format for TO_CHAR(date) without a mask.
inline QString formatoDataSessao() { return QStringLiteral("DD/MM/YYYY"); }

} // namespace rastro::oracle
