#pragma once
// The JSON text the ECOTRACE service and the integration log receive: members
// in the order they were added, no white space, and the escape rules of the
// service's original writer (letters, digits and ! $ ' ( ) * - . _ @ as they
// are; " and \ with a backslash; \b \t \n \f \r; "</" as "<\/"; every other
// character as \uXXXX with upper-case hexadecimal digits).
#include <QString>
#include <QStringList>

class QJsonValue;

namespace rastro {

// The text between the quotation marks of a JSON string.
QString escaparTextoJson(const QString &texto);

// Minimal escaping for a text embedded in a JSON document of the log: only
// what JSON itself requires (quotation mark, backslash, control characters),
// so the document stays valid and accented letters stay readable.
QString escaparTextoJsonMinimo(const QString &texto);

// A decimal number as the writer sends it: a quoted text with exactly two
// decimals and a point ("######0.00"; 12.5 gives "12.50").
QString formatarDecimalJson(double valor);

// An object written member by member, in order.
class ObjetoJson {
public:
    ObjetoJson &texto(const QString &nome, const QString &valor);
    ObjetoJson &inteiro(const QString &nome, qint64 valor);
    ObjetoJson &decimal(const QString &nome, double valor);
    ObjetoJson &booleano(const QString &nome, bool valor);
    ObjetoJson &nulo(const QString &nome);
    // A value already written as JSON text (an array or object).
    ObjetoJson &bruto(const QString &nome, const QString &json);

    bool vazio() const { return m_membros.isEmpty(); }
    QString json() const;

private:
    ObjetoJson &membro(const QString &nome, const QString &valorJson);
    QStringList m_membros;
};

// A value read from a service's answer as plain text: a string without its
// quotation marks, null (or absent) as "null", booleans as "true"/"false",
// numbers with up to 17 significant digits.
QString textoSemAspas(const QJsonValue &v);

// An array of values already written as JSON text.
QString montarArrayJson(const QStringList &itens);

} // namespace rastro
