// The text of a driver error the operator is shown, for every engine and for
// errors that do and do not come from the PostgreSQL driver itself.
#include "db/conexao.h"
#include "db/motor_postgres.h"
#include "support/nome_parametro.h"

#include <QSqlError>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

struct CasoTextoErro {
    const char *descricao;
    Driver driver;
    const char *textoDriver;
    const char *textoBanco;
    const char *esperado;
};

class TextoErroDriver : public ::testing::TestWithParam<CasoTextoErro> {};

TEST_P(TextoErroDriver, MostraAMensagemDoServidorLimpa)
{
    const CasoTextoErro &c = GetParam();
    const QSqlError e(QString::fromUtf8(c.textoDriver), QString::fromUtf8(c.textoBanco), QSqlError::StatementError);
    EXPECT_EQ(textoErro(e, c.driver).toStdString(), std::string(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TextoErroDriver,
    ::testing::Values(
        CasoTextoErro{"PostgreSQL pelo driver QPSQL", Driver::Postgres, "QPSQL: Unable to create query",
                      "ERROR:  ORA-01979: senha inválida\nCONTEXT:  PL/pgSQL function x() line 3 (P0001)",
                      "ORA-01979: senha inválida"},
        // A connection on PostgreSQL whose error text does not name the driver
        // (raised by the SQL layer rather than by QPSQL) is still cleaned.
        CasoTextoErro{"PostgreSQL sem QPSQL no texto", Driver::Postgres, "Unable to fetch row",
                      "ERROR:  duplicate key value violates unique constraint \"pk\" (23505)",
                      "O banco de dados recusou um valor repetido: já existe um registro com a mesma chave (pk). "
                      "[SQLSTATE 23505]"},
        // An error the QPSQL driver raised is the server's, whatever the caller says.
        CasoTextoErro{"erro do driver QPSQL", Driver::Sqlite, "QPSQL: Unable to prepare statement",
                      "FATAL:  terminating connection (57P01)", "A conexão com o servidor de banco de dados foi perdida (o servidor foi parado, reiniciado ou "
                      "ficou inacessível). [SQLSTATE 57P01]"},
        CasoTextoErro{"SQLite mantém o texto do banco", Driver::Sqlite, "Unable to execute statement",
                      "  ERROR: no such table: X  ", "ERROR: no such table: X"},
        CasoTextoErro{"sem texto do banco usa o do driver", Driver::Postgres, "QPSQL: Unable to connect  ", "",
                      "QPSQL: Unable to connect"},
        CasoTextoErro{"Oracle sem texto do banco", Driver::Oracle, " Driver not loaded ", "", "Driver not loaded"},
        CasoTextoErro{"sem texto algum", Driver::Sqlite, "", "", ""}),
    [](const ::testing::TestParamInfo<CasoTextoErro> &i) {
        return teste::nomeCaso(QString::fromUtf8(i.param.descricao));
    });

} // namespace
