#pragma once
// A fresh demo enterprise database for a test, in its own temporary folder,
// opened as a rastro::Conexao. Link rastro_enterprise (it brings rastro_db).
//
//   #include "support/banco_teste.h"
//
//   rastro::teste::BancoDemoTeste banco;               // the demo of opcoesBancoTeste()
//   rastro::Consulta q(banco.conexao());
//   q.setSql("SELECT COUNT(*) N FROM ORBIS_PEC.LOTE_ABATE WHERE DATA = :D");
//   q.setData("D", banco.dataAbate());
//   q.abrir();
//
//   rastro::OpcoesDemo o = rastro::teste::opcoesBancoTeste();
//   o.integracaoEcotrace = false;                       // no ECOTRACE rows: no correlation sent
//   rastro::teste::BancoDemoTeste outro(o);
//
// - The database is built once per test process for each distinct set of
//   options and copied for every BancoDemoTeste (a copy takes milliseconds).
// - The default slaughter date is today, so the station's server-clock date
//   finds the demo lots; pass a fixed date for date-independent assertions.
// - The enterprise routines are installed (instalarRotinasEnterpriseSqlite)
//   and foreign keys are enforced on every connection.
// - The role ORBIS_USER takes the password in RASTRO_ROLE_PASSWORD; when that
//   is unset, a random one is generated and put into the environment, so code
//   that reads rastro::senhaPapelBanco() finds the right password.
// - Open more connections on the same files with parametros().
#include "banco_enterprise.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "rotinas_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace rastro::teste {

// Small and quick: 800 documents, 600 of them on the slaughter day (today).
inline OpcoesDemo opcoesBancoTeste()
{
    OpcoesDemo o;
    o.documentos = 800;
    o.documentosPorDia = 600;
    return o;
}

class BancoDemoTeste {
public:
    explicit BancoDemoTeste(const OpcoesDemo &opcoes = opcoesBancoTeste()) : m_opcoes(opcoes)
    {
        garantirAplicacao();
        garantirSenhaPapel();
        instalarRotinasEnterpriseSqlite();
        if (!m_pasta.isValid())
            throw Erro(QStringLiteral("Pasta temporária indisponível"));
        const QString modelo = pastaModelo(opcoes);
        const QDir origem(modelo);
        for (const QString &arquivo : origem.entryList(QDir::Files))
            if (!QFile::copy(origem.filePath(arquivo), m_pasta.filePath(arquivo)))
                throw Erro(QStringLiteral("Não foi possível copiar %1").arg(arquivo));
        m_conexao.abrir(parametros());
    }

    Conexao &conexao() { return m_conexao; }
    QString caminho() const { return m_pasta.filePath(QStringLiteral("rastro.db")); }
    QString pasta() const { return m_pasta.path(); }
    QDate dataAbate() const { return m_opcoes.dataAbate; }
    const OpcoesDemo &opcoes() const { return m_opcoes; }
    static QString senhaPapel() { return qEnvironmentVariable("RASTRO_ROLE_PASSWORD"); }

    ParametrosConexao parametros() const
    {
        ParametrosConexao p;
        p.driver = Driver::Sqlite;
        p.banco = caminho();
        p.usuario = QStringLiteral("RASTRO");
        return p;
    }

private:
    static void garantirAplicacao()
    {
        static int argc = 1;
        static char nome[] = "rastro_tests";
        static char *argv[] = {nome, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    static void garantirSenhaPapel()
    {
        if (qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
            qputenv("RASTRO_ROLE_PASSWORD", gerarSenhaPapel().toUtf8());
    }

    // The folder of the database built for these options in this process.
    static QString pastaModelo(const OpcoesDemo &opcoes)
    {
        struct Modelo {
            OpcoesDemo opcoes;
            std::unique_ptr<QTemporaryDir> pasta;
        };
        static std::vector<Modelo> modelos;
        for (const Modelo &m : modelos)
            if (m.opcoes == opcoes)
                return m.pasta->path();
        auto pasta = std::make_unique<QTemporaryDir>();
        OpcoesCriacao criacao;
        criacao.senhaPapel = senhaPapel();
        criarBancoSqlite(pasta->filePath(QStringLiteral("rastro.db")), opcoes, criacao);
        modelos.push_back({opcoes, std::move(pasta)});
        return modelos.back().pasta->path();
    }

    OpcoesDemo m_opcoes;
    QTemporaryDir m_pasta;
    Conexao m_conexao;
};

} // namespace rastro::teste
