#pragma once
// The nullable value of the station records and of database columns:
// Null (not informed), a number, a text or a date. A value never assigned
// is Null; two Nulls compare equal; a Null differs from any value.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace rastro {

class Valor {
public:
    enum class Tipo { Nulo, Numero, Texto, Data };

    Valor() = default;
    Valor(double v) : m_tipo(Tipo::Numero), m_numero(v) {}
    Valor(int v) : m_tipo(Tipo::Numero), m_numero(v), m_inteiro(true) {}
    Valor(qint64 v) : m_tipo(Tipo::Numero), m_numero(double(v)), m_inteiro(true) {}
    Valor(const QString &v) : m_tipo(Tipo::Texto), m_texto(v) {}
    Valor(const char *v) : m_tipo(Tipo::Texto), m_texto(QString::fromUtf8(v)) {}
    Valor(const QDateTime &v) : m_tipo(v.isValid() ? Tipo::Data : Tipo::Nulo), m_data(v) {}
    Valor(const QDate &v) : m_tipo(v.isValid() ? Tipo::Data : Tipo::Nulo), m_data(v.startOfDay()) {}

    static Valor nulo() { return Valor(); }

    Tipo tipo() const { return m_tipo; }
    bool isNull() const { return m_tipo == Tipo::Nulo; }
    bool isNumero() const { return m_tipo == Tipo::Numero; }
    bool isTexto() const { return m_tipo == Tipo::Texto; }
    bool isData() const { return m_tipo == Tipo::Data; }
    // True for a number that was delivered or assigned as a whole number.
    bool isInteiro() const { return m_tipo == Tipo::Numero && m_inteiro; }

    // Conversions. Null gives 0, "" or an invalid date; a text that is not a
    // number gives 0 for comoNumero (use paraNumero to tell).
    double comoNumero() const;
    qint64 comoInteiro() const;
    QString comoTexto() const;
    QDateTime comoDataHora() const;
    QDate comoData() const { return comoDataHora().date(); }
    bool paraNumero(double *out) const;

    QVariant paraVariant() const;
    // From a driver value: text shaped as "yyyy-MM-dd HH:mm:ss" (how dates
    // are stored in the embedded database) becomes a date.
    static Valor deVariant(const QVariant &v);

    bool operator==(const Valor &o) const;
    bool operator!=(const Valor &o) const { return !(*this == o); }

private:
    Tipo m_tipo = Tipo::Nulo;
    double m_numero = 0;
    bool m_inteiro = false;
    QString m_texto;
    QDateTime m_data;
};

} // namespace rastro
