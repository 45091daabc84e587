#pragma once
// Test support of the ECOTRACE integration: a Qt application, a real SQLite
// enterprise database in a temporary folder, and the local ECOTRACE service
// listening on an ephemeral loopback port in this process.
#include "db/conexao.h"
#include "db/consulta.h"
#include "impressao_qt.h"
#include "servico_ecotrace.h"

#include <QTemporaryDir>
#include <memory>

namespace rastro::teste {

void garantirApp();

// The enterprise schema (with its stored routines) on a fresh database.
class BancoTeste {
public:
    // With `demo`, the demo data set is loaded (a small one) with the
    // ECOTRACE integration pointing at `urlEcotrace`.
    void abrir(bool demo = false, const QString &urlEcotrace = {}, const QString &usuario = {},
               const QString &senha = {});
    Conexao &conexao() { return m_conexao; }
    // Runs a statement with no parameters (Oracle SQL).
    void executar(const QString &sql);
    QString textoDe(const QString &sql);
    qint64 inteiroDe(const QString &sql);

private:
    QTemporaryDir m_dir;
    Conexao m_conexao;
};

struct LinhaLog {
    qint64 idRecurso = -1;
    qint64 chave = -1;
    QString identificador;
    QString situacao;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    QString dataHoraEstacao;
};
std::vector<LinhaLog> lerLog(Conexao &c);

inline const CredenciaisEcotrace &credenciaisTeste()
{
    static const CredenciaisEcotrace c{QString(), QStringLiteral("integracao@teste.local"),
                                       QStringLiteral("s3nh@-do-servico")};
    return c;
}

} // namespace rastro::teste
