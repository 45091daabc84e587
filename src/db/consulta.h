#pragma once
// A query object on the connection: Oracle text in, translated for the
// connection's dialect, parameters bound by name with explicit types, rows
// read into memory and columns read case-insensitively under the names
// Oracle reports (unquoted names upper case).
#include "dialeto.h"
#include "valor.h"

#include <QStringList>
#include <functional>

class QSqlQuery;
#include <vector>

namespace rastro {

class Conexao;

enum class TipoParametro { Float, Inteiro, Data, DataHora, Texto };

// How a column's values are delivered (the value mapping of the connection).
enum class TipoCampo { Desconhecido, Inteiro8, Inteiro16, Inteiro32, Float, Decimal, Texto, DataHora };

class Consulta {
public:
    explicit Consulta(Conexao &c);
    ~Consulta();
    Consulta(const Consulta &) = delete;
    Consulta &operator=(const Consulta &) = delete;

    // Statement text (Oracle SQL). Setting it closes the query and clears
    // the parameters' values.
    void setSql(const QString &sql);
    void adicionarLinha(const QString &linha); // appends a line, as SQL.Add
    QString sql() const { return m_sql; }

    // Binds a parameter by name (without the colon, any case). An empty
    // text binds as NULL, as Oracle treats it.
    void setParametro(const QString &nome, TipoParametro tipo, const Valor &v);
    void setFloat(const QString &nome, const Valor &v) { setParametro(nome, TipoParametro::Float, v); }
    void setInteiro(const QString &nome, const Valor &v) { setParametro(nome, TipoParametro::Inteiro, v); }
    void setData(const QString &nome, const Valor &v) { setParametro(nome, TipoParametro::Data, v); }
    void setDataHora(const QString &nome, const Valor &v) { setParametro(nome, TipoParametro::DataHora, v); }
    void setTexto(const QString &nome, const Valor &v) { setParametro(nome, TipoParametro::Texto, v); }
    QStringList nomesParametros() const; // names in the text, first occurrence order, upper case
    // How a parameter is bound (name without the colon, any case): false when
    // it has not been bound since the text was set. Read by the label engine,
    // which passes a query's bound values on to a layout's own statement.
    bool parametroVinculado(const QString &nome, TipoParametro *tipo, Valor *valor) const
    {
        const QString n = nome.trimmed().toUpper();
        for (const auto &p : m_params)
            if (p.nome == n && p.definido) {
                if (tipo)
                    *tipo = p.tipo;
                if (valor)
                    *valor = p.valor;
                return true;
            }
        return false;
    }

    // Runs a statement that returns no rows; returns the rows affected.
    int executar();
    // Runs a query and reads all its rows; positions on the first row.
    void abrir();
    void fechar();
    bool ativa() const { return m_ativa; }

    // Navigation over the rows read.
    bool eof() const { return m_linha >= int(m_linhas.size()); }
    bool vazia() const { return m_linhas.empty(); }
    void primeiro() { m_linha = 0; }
    void proximo() { ++m_linha; }
    int quantidade() const { return int(m_linhas.size()); }
    int linhaAtual() const { return m_linha; }
    void irPara(int linha) { m_linha = linha; }

    // Columns of the result, as Oracle names them.
    const QStringList &campos() const { return m_campos; }
    bool possuiCampo(const QString &nome) const { return indiceCampo(nome) >= 0; }
    int indiceCampo(const QString &nome) const; // -1 when absent
    TipoCampo tipoCampo(const QString &nome) const;
    // Value of the named column in the current row; an unknown column raises
    // "Campo '<nome>' não encontrado"; past the last row every column is Null.
    Valor campo(const QString &nome) const;
    Valor campo(int indice) const;
    const std::vector<std::vector<Valor>> &linhas() const { return m_linhas; }

private:
    // Translates and prepares (unless `compilada`: a kept statement of the
    // same text), then binds the values; false (PostgreSQL only) when the
    // server refused to prepare, with the error left on the query.
    bool preparar(QSqlQuery &q, QString *sqlFinal, bool tiposExplicitos, bool compilada = false);
    void rodar(const std::function<void(QSqlQuery &)> &depois);
    void rodarPostgres(const std::function<void(QSqlQuery &)> &depois);
    void lerLinhas(QSqlQuery &q);
    // The text translated for the connection's engine (session tables
    // redirected), translated once per text and dialect: the station runs
    // the same statements for every animal.
    const SqlTraduzido &traducao() const;

    Conexao &m_conexao;
    QString m_sql;
    struct Param {
        QString nome;
        TipoParametro tipo;
        Valor valor;
        bool definido = false;
    };
    std::vector<Param> m_params;
    mutable QString m_nomesDoSql;         // the text m_nomesParametros was read from
    mutable QStringList m_nomesParametros;
    mutable QString m_traducaoDoSql;      // the text m_traducao was made from
    mutable Dialeto m_traducaoDialeto = Dialeto::Oracle;
    mutable SqlTraduzido m_traducao;      // its sql with the session tables redirected
    bool m_ativa = false;
    QStringList m_campos;
    std::vector<TipoCampo> m_tipos;
    std::vector<std::vector<Valor>> m_linhas;
    int m_linha = 0;
};

} // namespace rastro
