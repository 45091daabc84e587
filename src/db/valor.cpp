/*
 * Converts the nullable Valor between its four kinds and to and from QVariant driver values. Texts
 * are read as numbers first in the C locale and then in Brazilian Portuguese, and as dates only in
 * the shape textoParaData accepts. Numbers and dates are written back in display form: whole
 * numbers without decimals, dates as day/month/year. Equality compares the kind before the
 * content, so a text never equals the number it spells.
 */
#include "valor.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace rastro {

namespace {
// Accepts only yyyy-MM-dd after trimming, optionally followed by a space or T and HH:mm or
// HH:mm:ss; missing time parts count as zero. Any other shape, or an out-of-range part such as
// month 13, gives an invalid QDateTime.
QDateTime textoParaData(const QString &t)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(t.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime h(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return QDateTime(d, h);
}
} // namespace

// Only Numero and Texto convert; Null and Data return false and leave *out untouched. A text such
// as "1,5" fails the C-locale parse and the Brazilian one reads it as 1.5, while "1.234" already
// parses in C as 1.234.
bool Valor::paraNumero(double *out) const
{
    switch (m_tipo) {
    case Tipo::Numero:
        *out = m_numero;
        return true;
    case Tipo::Texto: {
        bool ok = false;
        double v = m_texto.trimmed().toDouble(&ok);
        if (!ok)
            v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(m_texto.trimmed(), &ok);
        if (ok)
            *out = v;
        return ok;
    }
    default:
        return false;
    }
}

double Valor::comoNumero() const
{
    double v = 0;
    return paraNumero(&v) ? v : 0.0;
}

// llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A text that is not a number
// gives 0 through comoNumero.
qint64 Valor::comoInteiro() const
{
    return qint64(std::llround(comoNumero()));
}

QString Valor::comoTexto() const
{
    switch (m_tipo) {
    case Tipo::Nulo:
        return {};
    case Tipo::Texto:
        return m_texto;
    case Tipo::Numero:
        // Whole values print without decimals: 3.0 gives "3". Others use up to 15 significant
        // digits: 2.5 gives "2.5", and a whole 1e16 not flagged as integer gives "1e+16".
        if (m_inteiro || (std::floor(m_numero) == m_numero && std::fabs(m_numero) < 1e15))
            return QString::number(qint64(m_numero));
        return QString::number(m_numero, 'g', 15);
    case Tipo::Data:
        // A midnight time is taken as a date alone and printed without the hour.
        if (m_data.time() == QTime(0, 0))
            return m_data.toString(QStringLiteral("dd/MM/yyyy"));
        return m_data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return {};
}

QDateTime Valor::comoDataHora() const
{
    if (m_tipo == Tipo::Data)
        return m_data;
    if (m_tipo == Tipo::Texto)
        return textoParaData(m_texto);
    return {};
}

QVariant Valor::paraVariant() const
{
    switch (m_tipo) {
    case Tipo::Nulo:
        return {};
    case Tipo::Numero:
        // The integer flag keeps the driver value typed as qint64 rather than double.
        if (m_inteiro)
            return QVariant(qint64(m_numero));
        return QVariant(m_numero);
    case Tipo::Texto:
        return QVariant(m_texto);
    case Tipo::Data:
        return QVariant(m_data);
    }
    return {};
}

Valor Valor::deVariant(const QVariant &v)
{
    // An invalid or null variant becomes Nulo, whatever its type.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Valor(v.toLongLong());
    case QMetaType::Bool:
        // A bool becomes the whole number 1 or 0, flagged as integer.
        return Valor(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return Valor(v.toDouble());
    case QMetaType::QDate:
        return Valor(v.toDate());
    case QMetaType::QDateTime:
        return Valor(v.toDateTime());
    case QMetaType::QByteArray:
        return Valor(QString::fromUtf8(v.toByteArray()));
    default: {
        const QString t = v.toString();
        // Only texts 10 to 19 characters long with dashes at positions 4 and 7 are tried as dates;
        // one that then fails to parse stays a text.
        if (t.size() >= 10 && t.size() <= 19 && t.at(4) == u'-' && t.at(7) == u'-') {
            const QDateTime d = textoParaData(t);
            if (d.isValid())
                return Valor(d);
        }
        return Valor(t);
    }
    }
}

bool Valor::operator==(const Valor &o) const
{
    // The kind must match first. Valor(3) equals Valor(3.0) because the integer flag is not
    // compared, but Valor("3") differs from both.
    if (m_tipo != o.m_tipo)
        return false;
    switch (m_tipo) {
    case Tipo::Nulo:
        return true;
    case Tipo::Numero:
        return m_numero == o.m_numero;
    case Tipo::Texto:
        return m_texto == o.m_texto;
    case Tipo::Data:
        return m_data == o.m_data;
    }
    return false;
}

} // namespace rastro
