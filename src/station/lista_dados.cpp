/*
 * TListaDados holds a detached copy of a query's field names and rows, with a current-row cursor
 * that starts on row 0 after loading. Fields are found by name ignoring case, and asking for an
 * unknown field throws Erro. The free functions localizar and localizarInicio run the same
 * searches on a Consulta and move its own cursor.
 */
#include "station/lista_dados.h"

#include "db/consulta.h"
#include "db/erro.h"

namespace rastro {

namespace {
// Null equals only null. When either side is a number and both convert, they are compared as
// numbers, so 5 matches a text that converts to 5. Otherwise their texts are compared.
bool valoresIguais(const Valor &a, const Valor &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    double na = 0, nb = 0;
    if ((a.isNumero() || b.isNumero()) && a.paraNumero(&na) && b.paraNumero(&nb))
        return na == nb;
    return a.comoTexto() == b.comoTexto();
}
} // namespace

void TListaDados::carregar(const Consulta &q)
{
    carregar(q.campos(), q.linhas());
}

void TListaDados::carregar(const QStringList &campos, std::vector<std::vector<Valor>> linhas)
{
    m_campos = campos;
    m_linhas = std::move(linhas);
    m_atual = 0;
    m_ativa = true;
}

void TListaDados::fechar()
{
    m_campos.clear();
    m_linhas.clear();
    m_atual = 0;
    m_ativa = false;
}

void TListaDados::irPara(int linha)
{
    // An out-of-range row parks the cursor one past the end: with 3 rows, irPara(7) sets 3. Reads
    // at that position then give a null Valor.
    if (linha < 0 || linha >= int(m_linhas.size()))
        m_atual = int(m_linhas.size());
    else
        m_atual = linha;
}

int TListaDados::indiceCampo(const QString &nome) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TListaDados::indiceObrigatorio(const QString &nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw Erro(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return i;
}

Valor TListaDados::campo(const QString &nome) const
{
    return valor(m_atual, nome);
}

Valor TListaDados::valor(int linha, const QString &nome) const
{
    // The field is checked before the row, so an unknown name throws even on an empty list.
    const int i = indiceObrigatorio(nome);
    if (linha < 0 || linha >= int(m_linhas.size()))
        return {};
    const auto &l = m_linhas[size_t(linha)];
    // A row shorter than the field list yields null for the missing columns.
    return i < int(l.size()) ? l[size_t(i)] : Valor();
}

// Returns the index of the first matching row, or -1, without moving the cursor.
int TListaDados::procurar(const QString &campo, const Valor &v) const
{
    const int i = indiceObrigatorio(campo);
    for (size_t r = 0; r < m_linhas.size(); ++r)
        if (i < int(m_linhas[r].size()) && valoresIguais(m_linhas[r][size_t(i)], v))
            return int(r);
    return -1;
}

bool TListaDados::localizar(const QString &campo, const Valor &v)
{
    const int r = procurar(campo, v);
    if (r < 0)
        return false;
    m_atual = r;
    return true;
}

// The prefix test ignores case and skips nulls. An empty prefix matches the first non-null value.
bool TListaDados::localizarInicio(const QString &campo, const QString &inicio)
{
    const int i = indiceObrigatorio(campo);
    for (size_t r = 0; r < m_linhas.size(); ++r) {
        if (i >= int(m_linhas[r].size()))
            continue;
        const Valor &v = m_linhas[r][size_t(i)];
        if (!v.isNull() && v.comoTexto().startsWith(inicio, Qt::CaseInsensitive)) {
            m_atual = int(r);
            return true;
        }
    }
    return false;
}

// Same search as procurar, but on a Consulta's rows. The match moves the query's cursor through
// irPara.
bool localizar(Consulta &q, const QString &campo, const Valor &v)
{
    const int i = q.indiceCampo(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo '%1' não encontrado").arg(campo));
    const auto &linhas = q.linhas();
    for (size_t r = 0; r < linhas.size(); ++r)
        if (i < int(linhas[r].size()) && valoresIguais(linhas[r][size_t(i)], v)) {
            q.irPara(int(r));
            return true;
        }
    return false;
}

bool localizarInicio(Consulta &q, const QString &campo, const QString &inicio)
{
    const int i = q.indiceCampo(campo);
    if (i < 0)
        throw Erro(QStringLiteral("Campo '%1' não encontrado").arg(campo));
    const auto &linhas = q.linhas();
    for (size_t r = 0; r < linhas.size(); ++r) {
        if (i >= int(linhas[r].size()))
            continue;
        const Valor &v = linhas[r][size_t(i)];
        if (!v.isNull() && v.comoTexto().startsWith(inicio, Qt::CaseInsensitive)) {
            q.irPara(int(r));
            return true;
        }
    }
    return false;
}

} // namespace rastro
