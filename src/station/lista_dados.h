#pragma once
// TListaDados: an in-memory copy of a query's rows with a current row, the
// station's CDS_ lists behind the lookups. Searches move the current row.
#include "db/valor.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace rastro {

class Consulta;

class TListaDados {
public:
    TListaDados() = default;

    // Copies the columns and every row of an open query and positions on
    // the first row; the list is then active.
    void carregar(const Consulta &q);
    // Fills the list from explicit columns and rows (tests, fixed lists).
    void carregar(const QStringList &campos, std::vector<std::vector<Valor>> linhas);
    // Closing empties the list; an inactive list has no rows.
    void fechar();
    bool ativa() const { return m_ativa; }

    int quantidade() const { return int(m_linhas.size()); }
    bool vazia() const { return m_linhas.empty(); }
    bool eof() const { return m_atual >= int(m_linhas.size()); }
    void primeiro() { m_atual = 0; }
    void proximo()
    {
        if (m_atual < int(m_linhas.size()))
            ++m_atual;
    }
    int linhaAtual() const { return m_atual; }
    // Positions on a row; an index outside the rows leaves the list at eof.
    void irPara(int linha);

    const QStringList &campos() const { return m_campos; }
    int indiceCampo(const QString &nome) const; // case-insensitive; -1 when absent
    bool possuiCampo(const QString &nome) const { return indiceCampo(nome) >= 0; }
    // Value of a column in the current row (Null past the last row); an
    // unknown column raises "Campo '<nome>' não encontrado".
    Valor campo(const QString &nome) const;
    Valor valor(int linha, const QString &nome) const;
    const std::vector<std::vector<Valor>> &linhas() const { return m_linhas; }

    // Exact search (Locate without options): numbers compare as numbers,
    // texts as texts. Moves to the first matching row and returns true; a
    // failed search leaves the current row where it was.
    bool localizar(const QString &campo, const Valor &valor);
    // Incremental search (Locate with partial key, case-insensitive): the
    // first row whose column text begins with the given text.
    bool localizarInicio(const QString &campo, const QString &inicio);
    // Row index of the first row whose column equals the value, or -1.
    int procurar(const QString &campo, const Valor &valor) const;

private:
    int indiceObrigatorio(const QString &nome) const;

    QStringList m_campos;
    std::vector<std::vector<Valor>> m_linhas;
    int m_atual = 0;
    bool m_ativa = false;
};

// The same searches on an open query's rows (a query used as a list, such
// as Q_MotivoDesclassificacao); they move the query's current row.
bool localizar(Consulta &q, const QString &campo, const Valor &valor);
bool localizarInicio(Consulta &q, const QString &campo, const QString &inicio);

} // namespace rastro
