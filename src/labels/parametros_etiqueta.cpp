/*
 * Keeps label parameters in a list that owns each one on the heap, so the pointers Get and
 * GetParam hand out stay valid while the list grows. GetParam matches names by the system locale's
 * upper case, takes the first match and returns null when none matches.
 */
#include "parametros_etiqueta.h"

#include "db/erro.h"

#include <QLocale>

namespace rastro {

int TParametrosEtiquetaList::Add(const TParametrosEtiqueta &valor)
{
    m_itens.push_back(std::make_unique<TParametrosEtiqueta>(valor));
    // The new item's index: 0 for the first Add.
    return int(m_itens.size()) - 1;
}

int TParametrosEtiquetaList::Add(const QString &nome, TipoParametro tipo, const Valor &valor)
{
    return Add(TParametrosEtiqueta{nome, valor, tipo});
}

PParametrosEtiqueta TParametrosEtiquetaList::Get(int indice) const
{
    if (indice < 0 || indice >= int(m_itens.size()))
        throw Erro(QStringLiteral("Índice de parâmetro fora do intervalo (%1)").arg(indice));
    return m_itens[size_t(indice)].get();
}

PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const QString &paramName) const
{
    const QLocale local = QLocale::system();
    const QString procurado = local.toUpper(paramName);
    for (const auto &item : m_itens)
        if (local.toUpper(item->nome) == procurado)
            return item.get();
    return nullptr;
}

// Only a to z change: "ação" becomes "AçãO".
QString MaiusculasAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

} // namespace rastro
