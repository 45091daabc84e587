#pragma once
// The enterprise database on both engines for the tests: a PostgreSQL database
// on the test server (support/servidor_postgres.h) or an embedded file in a
// temporary folder, with the same demo options, and the session set-up the
// module runs after connecting.
#include "banco_enterprise.h"
#include "banco_postgres.h"
#include "db/configuracao.h"
#include "db/consulta.h"
#include "rotinas_sqlite.h"
#include "support/servidor_postgres.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rastro::teste {

enum class Motor { Sqlite, Postgres };

inline std::string nomeMotor(const ::testing::TestParamInfo<Motor> &i)
{
    return i.param == Motor::Sqlite ? "Sqlite" : "Postgres";
}

// A small, fixed demo day: the same data on every run and on both engines.
inline OpcoesDemo demoPequena()
{
    OpcoesDemo d;
    d.dataAbate = QDate(2026, 3, 10);
    d.documentos = 400;
    d.documentosPorDia = 300;
    d.integracaoEcotrace = true;
    return d;
}

class BancoEnterprise {
public:
    // Creates the database; returns false (and the reason) when the engine is
    // not available here.
    bool criar(Motor m, const OpcoesDemo &demo = demoPequena(), const QStringList &usuariosEstacao = {})
    {
        m_motor = m;
        if (m == Motor::Postgres) {
            ServidorPostgres *s = ServidorPostgres::instancia();
            if (!s)
                return false;
            m_param = s->novoBanco(QStringLiteral("ent"));
            OpcoesCriacaoPostgres o;
            o.usuariosEstacao = usuariosEstacao;
            criarBancoPostgres(m_param, demo, o);
        } else {
            instalarRotinasEnterpriseSqlite();
            m_param.driver = Driver::Sqlite;
            m_param.banco = m_dir.filePath(QStringLiteral("ent.db"));
            criarBancoSqlite(m_param.banco, demo);
        }
        if (m == Motor::Sqlite)
            m_param.usuario = QStringLiteral("ESTACAO");
        return true;
    }

    const ParametrosConexao &parametros() const { return m_param; }
    Motor motor() const { return m_motor; }

    // Opens a connection and runs the module's session set-up.
    void conectar(Conexao &c, double empresa = 1, const QString &usuario = QString()) const
    {
        ParametrosConexao p = m_param;
        if (!usuario.isEmpty())
            p.usuario = usuario;
        c.aposConectar = [empresa](Conexao &k) {
            k.executarDireto(QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senhaPapelBanco());
            k.executarDireto(QStringLiteral("BEGIN ORBIS.SET_NLS_PARAMETERS; END;"));
            Consulta q(k);
            q.setSql(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END;"));
            q.setFloat(QStringLiteral("empresa"), empresa);
            q.executar();
        };
        c.abrir(p);
    }

private:
    QTemporaryDir m_dir;
    Motor m_motor = Motor::Sqlite;
    ParametrosConexao m_param;
};

inline Valor um(Conexao &c, const QString &sql)
{
    Consulta q(c);
    q.setSql(sql);
    q.abrir();
    return q.eof() ? Valor() : q.campo(0);
}

} // namespace rastro::teste
