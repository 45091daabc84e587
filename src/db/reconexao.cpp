// Reconnection of a connection whose server went away (PostgreSQL): found
// without a round trip, repaired between operations, with the session
// restored as it was.
#include "conexao.h"

#include "erro.h"
#include "log.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>

namespace rastro {

bool Conexao::conexaoPerdida()
{
    if (m_param.driver != Driver::Postgres)
        return false;
    if (m_reconectar)
        return true;
    if (!aberta())
        return false;
    const QVariant h = banco().driver()->handle();
    // Qt's PostgreSQL driver hands out its PGconn* (registered under the
    // struct's own name).
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return false;
    PGconn *pg = *static_cast<PGconn *const *>(h.data());
    if (!pg)
        return true;
    // The server's last words (a shutdown notice) and the end of the
    // stream are read here, one read each; libpq marks the connection bad
    // at the end of the stream. Nothing to read returns at once.
    for (int leitura = 0; leitura < 4 && PQstatus(pg) == CONNECTION_OK; ++leitura) {
        if (!PQconsumeInput(pg))
            break;
        PQisBusy(pg);
    }
    return PQstatus(pg) != CONNECTION_OK;
}

Conexao::SituacaoConexao Conexao::restabelecerSePerdida(QString *motivo)
{
    if (m_emTransacao || !conexaoPerdida())
        return SituacaoConexao::Aberta;
    // What the session was given since it was opened, replayed on the new one.
    auto estado = std::move(m_estadoSessao);
    m_estadoSessao.clear();
    const ParametrosConexao p = m_param;
    qCWarning(lcDb) << "connection to" << p.banco << "lost; reconnecting";
    try {
        abrir(p);
        for (const auto &[chave, restaurar] : estado)
            restaurar(*this);
    } catch (const std::exception &e) {
        // Closed; the parameters and the session state wait for the next try.
        fechar();
        m_param = p;
        m_estadoSessao = std::move(estado);
        m_reconectar = true;
        const QString m = dynamic_cast<const Erro *>(&e) ? static_cast<const Erro &>(e).mensagem()
                                                          : QString::fromUtf8(e.what());
        qCWarning(lcDb).noquote() << "reconnection failed:" << m;
        if (motivo)
            *motivo = m;
        return SituacaoConexao::Indisponivel;
    }
    qCInfo(lcDb) << "reconnected to" << p.banco;
    return SituacaoConexao::Restabelecida;
}

void Conexao::lembrarNaSessao(const QString &chave, std::function<void(Conexao &)> restaurar)
{
    m_estadoSessao.emplace_back(chave, std::move(restaurar));
}

void Conexao::esquecerDaSessao(const QString &chave)
{
    std::erase_if(m_estadoSessao, [&](const auto &e) { return e.first == chave; });
}

} // namespace rastro
