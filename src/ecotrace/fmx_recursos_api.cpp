/*
 * Looks up, for one API, the address stored for an operation name, using one prepared statement
 * that is built once and rebound on each lookup. The constructor writes a two-branch UNION.
 * BuscarRecurso binds the API name, the id and the resource name, reads the first row, and raises
 * when no row has an address. The id of the row found stays readable until the next lookup.
 */
#include "fmx_recursos_api.h"

#include "db/consulta.h"
#include "db/erro.h"

namespace rastro {

TFMXRecursosAPI::TFMXRecursosAPI(Conexao &ASQLConnection, const QString &ANomeAPI, int AIDAPI)
    : m_conexao(ASQLConnection), m_consulta(std::make_unique<Consulta>(ASQLConnection)), m_nomeApi(ANomeAPI),
      m_idApi(AIDAPI)
{
    // The API name and id are bound, not written into the text, so no name
    // can change the statement.
    Consulta &q = *m_consulta;
    q.setSql(QStringLiteral("SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"));
    q.adicionarLinha(QStringLiteral("  FROM ORBIS_MAT.INTEGRACAO_RECURSO R"));
    q.adicionarLinha(QStringLiteral(" INNER JOIN ORBIS_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API"));
    q.adicionarLinha(QStringLiteral(" WHERE UPPER(A.NOME) = UPPER(:NOME_API)"));
    q.adicionarLinha(QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"));
    // This branch is live only when the id is 0, and it matches the API by name regardless of
    // case; the second branch matches by id, so a non-zero id overrides the name.
    q.adicionarLinha(QStringLiteral("   AND 0 = :ID_API"));
    q.adicionarLinha(QStringLiteral("UNION ALL"));
    q.adicionarLinha(QStringLiteral("SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"));
    q.adicionarLinha(QStringLiteral("  FROM ORBIS_MAT.INTEGRACAO_RECURSO R"));
    q.adicionarLinha(QStringLiteral(" INNER JOIN ORBIS_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API"));
    q.adicionarLinha(QStringLiteral(" WHERE A.ID_INTEGRACAO_API = :ID_API"));
    q.adicionarLinha(QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"));
}

TFMXRecursosAPI::~TFMXRecursosAPI() = default;

QString TFMXRecursosAPI::BuscarRecurso(const QString &nome)
{
    // Reset first so that a failed lookup never leaves the previous resource's id behind.
    m_ultimoId = 0;
    Consulta &q = *m_consulta;
    // Closed before rebinding, because the same statement object is reused for every lookup.
    q.fechar();
    q.setTexto(QStringLiteral("NOME_API"), m_nomeApi);
    q.setInteiro(QStringLiteral("ID_API"), m_idApi);
    q.setTexto(QStringLiteral("NOME_RECURSO"), nome);
    q.abrir();
    QString recurso;
    // Only the first row is read when several match.
    if (!q.eof()) {
        m_ultimoId = qint32(q.campo(QStringLiteral("ID_INTEGRACAO_RECURSO")).comoInteiro());
        recurso = q.campo(QStringLiteral("STORED_PROCEDURE")).comoTexto().trimmed();
    }
    q.fechar();
    // A blank or whitespace-only address counts as not registered, just like a missing row.
    if (recurso.isEmpty()) {
        m_ultimoId = 0;
        throw Erro(nome + QStringLiteral(" , Recurso não encontrado/não cadastrado"));
    }
    return recurso;
}

} // namespace rastro
