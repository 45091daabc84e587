#pragma once
// The station's tests on both engines of the enterprise database: the
// embedded SQLite files and a PostgreSQL database on the test server
// (tests/support/servidor_postgres.h). A fixture asks its engine through
// motorDoTeste(); ComMotor and ComMotorECaso give it as the test's
// parameter, so each test runs once per engine, named "Sqlite" or
// "Postgres" (followed by the case's name in a table).
//
//   class IdentificacaoMotor : public ComMotor<EstacaoIdentificacaoTeste> {};
//   TEST_P(IdentificacaoMotor, Caso) { ... }
//   INSTANTIATE_TEST_SUITE_P(Motores, IdentificacaoMotor, motores, nomeDoMotor);
#include "db/conexao.h"
#include "banco_postgres.h"
#include "support/servidor_postgres.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>

namespace rastro::teste {

enum class Motor { Sqlite, Postgres };

inline std::string nomeMotor(Motor m)
{
    return m == Motor::Sqlite ? "Sqlite" : "Postgres";
}

inline void PrintTo(Motor m, std::ostream *os)
{
    *os << nomeMotor(m);
}

inline const auto motores = ::testing::Values(Motor::Sqlite, Motor::Postgres);

inline std::string nomeDoMotor(const ::testing::TestParamInfo<Motor> &i)
{
    return nomeMotor(i.param);
}

// A fresh PostgreSQL database for one test, copied from a model database
// that `criarModelo` fills once per test process.
inline ParametrosConexao bancoPostgresDoModelo(const QString &nomeModelo,
                                               const std::function<void(const ParametrosConexao &)> &criarModelo)
{
    ServidorPostgres *s = ServidorPostgres::instancia();
    if (!s)
        throw Erro(QStringLiteral("PostgreSQL indisponível"));
    static std::set<QString> modelos;
    static int contador = 0;
    if (!modelos.count(nomeModelo)) {
        s->executarComoAdministrador(QStringLiteral("CREATE DATABASE %1 TEMPLATE rastro_modelo").arg(nomeModelo));
        criarModelo(s->parametros(nomeModelo));
        modelos.insert(nomeModelo);
    }
    const QString nome = QStringLiteral("%1_%2").arg(nomeModelo).arg(++contador);
    s->executarComoAdministrador(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, nomeModelo));
    return s->parametros(nome);
}

// A fixture whose only parameter is the engine.
template <class Base>
class ComMotor : public Base, public ::testing::WithParamInterface<Motor> {
protected:
    Motor motorDoTeste() const override { return this->GetParam(); }
};

// A fixture of a table: the engine and the case.
template <class Base, class Caso>
class ComMotorECaso : public Base, public ::testing::WithParamInterface<std::tuple<Motor, Caso>> {
protected:
    Motor motorDoTeste() const override { return std::get<0>(this->GetParam()); }
    const Caso &caso() const { return std::get<1>(this->GetParam()); }
};

// "<engine>_<case name>"; the case has a member `nome`.
template <class Caso>
std::string nomeMotorECaso(const ::testing::TestParamInfo<std::tuple<Motor, Caso>> &i)
{
    return nomeMotor(std::get<0>(i.param)) + "_" + std::string(std::get<1>(i.param).nome);
}

template <class Caso>
auto motoresECasos(const std::vector<Caso> &casos)
{
    return ::testing::Combine(motores, ::testing::ValuesIn(casos));
}

} // namespace rastro::teste
