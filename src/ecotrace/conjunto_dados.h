#pragma once
// The rows an ECOTRACE message is built from: a query's result (the station's
// Q_Correlacionamento) or an in-memory copy of rows, read through one small
// interface with a current row, as the field lists expect.
#include "db/consulta.h"

#include <QStringList>
#include <vector>

namespace rastro {

class ConjuntoDados {
public:
    virtual ~ConjuntoDados() = default;

    virtual int quantidade() const = 0;
    virtual int linhaAtual() const = 0;
    virtual void irPara(int linha) = 0;
    // Column index by name, case-insensitive; -1 when absent.
    virtual int indiceCampo(const QString &nome) const = 0;
    virtual TipoCampo tipoCampo(int indice) const = 0;
    // Value of a column in the current row; Null past the last row.
    virtual Valor campo(int indice) const = 0;

    bool eof() const { return linhaAtual() >= quantidade(); }
    void primeiro() { irPara(0); }
    void proximo() { irPara(linhaAtual() + 1); }
    void ultimo() { irPara(quantidade() > 0 ? quantidade() - 1 : 0); }
};

// A query's rows (the query keeps its own current row).
class ConjuntoConsulta : public ConjuntoDados {
public:
    explicit ConjuntoConsulta(Consulta &consulta) : m_consulta(consulta) {}
    int quantidade() const override { return m_consulta.quantidade(); }
    int linhaAtual() const override { return m_consulta.linhaAtual(); }
    void irPara(int linha) override { m_consulta.irPara(linha); }
    int indiceCampo(const QString &nome) const override { return m_consulta.indiceCampo(nome); }
    TipoCampo tipoCampo(int indice) const override;
    Valor campo(int indice) const override;

private:
    Consulta &m_consulta;
};

// Rows held in memory.
class ConjuntoMemoria : public ConjuntoDados {
public:
    ConjuntoMemoria() = default;
    ConjuntoMemoria(const QStringList &campos, const std::vector<TipoCampo> &tipos = {});

    void adicionarCampo(const QString &nome, TipoCampo tipo = TipoCampo::Desconhecido);
    // Appends a row (missing trailing values are Null) and makes it current.
    void adicionarLinha(const std::vector<Valor> &valores);

    int quantidade() const override { return int(m_linhas.size()); }
    int linhaAtual() const override { return m_linha; }
    void irPara(int linha) override { m_linha = linha; }
    int indiceCampo(const QString &nome) const override;
    TipoCampo tipoCampo(int indice) const override;
    Valor campo(int indice) const override;

private:
    QStringList m_campos;
    std::vector<TipoCampo> m_tipos;
    std::vector<std::vector<Valor>> m_linhas;
    int m_linha = 0;
};

} // namespace rastro
