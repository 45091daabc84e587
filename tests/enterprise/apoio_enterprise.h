#pragma once
// Small helpers of the enterprise tests: run a statement or read one value
// through the query object (Oracle text, as the station sends it).
#include "db/consulta.h"
#include "support/banco_teste.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace rastro::teste {

struct Parametro {
    const char *nome;
    TipoParametro tipo;
    Valor valor;
};

inline void vincular(Consulta &q, const std::vector<Parametro> &ps)
{
    for (const Parametro &p : ps)
        q.setParametro(QString::fromLatin1(p.nome), p.tipo, p.valor);
}

inline void executar(Conexao &c, const QString &sql, const std::vector<Parametro> &ps = {})
{
    Consulta q(c);
    q.setSql(sql);
    vincular(q, ps);
    q.executar();
}

// The first column of the first row (Null when no row).
inline Valor valor(Conexao &c, const QString &sql, const std::vector<Parametro> &ps = {})
{
    Consulta q(c);
    q.setSql(sql);
    vincular(q, ps);
    q.abrir();
    return q.eof() ? Valor() : q.campo(0);
}

inline qint64 contar(Conexao &c, const QString &sqlDeContagem)
{
    return valor(c, sqlDeContagem).comoInteiro();
}

} // namespace rastro::teste
