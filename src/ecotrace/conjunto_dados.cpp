/*
 * Implements the two row sources behind ConjuntoDados. ConjuntoConsulta forwards to a Consulta but
 * guards reads outside its rows, while ConjuntoMemoria keeps names, types and rows in parallel
 * containers with its own current-row index. An index out of range gives Desconhecido or an empty
 * Valor rather than failing.
 */
#include "conjunto_dados.h"

namespace rastro {

TipoCampo ConjuntoConsulta::tipoCampo(int indice) const
{
    // The query reports types by column name, so the index is first mapped to its name.
    if (indice < 0 || indice >= m_consulta.campos().size())
        return TipoCampo::Desconhecido;
    return m_consulta.tipoCampo(m_consulta.campos().at(indice));
}

Valor ConjuntoConsulta::campo(int indice) const
{
    // Before the first row or past the last, reads give an empty Valor without reaching the query.
    if (m_consulta.eof() || m_consulta.linhaAtual() < 0)
        return {};
    return m_consulta.campo(indice);
}

ConjuntoMemoria::ConjuntoMemoria(const QStringList &campos, const std::vector<TipoCampo> &tipos)
{
    // A types list shorter than the names leaves the extra columns Desconhecido.
    for (qsizetype i = 0; i < campos.size(); ++i)
        adicionarCampo(campos.at(i), size_t(i) < tipos.size() ? tipos[size_t(i)] : TipoCampo::Desconhecido);
}

void ConjuntoMemoria::adicionarCampo(const QString &nome, TipoCampo tipo)
{
    m_campos.append(nome);
    m_tipos.push_back(tipo);
}

void ConjuntoMemoria::adicionarLinha(const std::vector<Valor> &valores)
{
    std::vector<Valor> linha(valores);
    // Pads missing values with default Valor and drops values beyond the column count, so each row
    // has one value per column.
    linha.resize(size_t(m_campos.size()));
    m_linhas.push_back(std::move(linha));
    m_linha = int(m_linhas.size()) - 1;
}

int ConjuntoMemoria::indiceCampo(const QString &nome) const
{
    // Linear search; with duplicate names the first match wins.
    for (qsizetype i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TipoCampo ConjuntoMemoria::tipoCampo(int indice) const
{
    if (indice < 0 || size_t(indice) >= m_tipos.size())
        return TipoCampo::Desconhecido;
    return m_tipos[size_t(indice)];
}

Valor ConjuntoMemoria::campo(int indice) const
{
    // irPara does not clamp, so the row and the column are both checked here.
    if (m_linha < 0 || size_t(m_linha) >= m_linhas.size() || indice < 0 || indice >= m_campos.size())
        return {};
    return m_linhas[size_t(m_linha)][size_t(indice)];
}

} // namespace rastro
