#pragma once
// The resource registry of one API: each operation's address ("resource"),
// stored in ORBIS_MAT.INTEGRACAO_RECURSO as a complete URL or a path.
#include <QString>
#include <memory>

namespace rastro {

class Conexao;
class Consulta;

class TFMXRecursosAPI {
public:
    TFMXRecursosAPI(Conexao &ASQLConnection, const QString &ANomeAPI, int AIDAPI);
    ~TFMXRecursosAPI();

    // The resource of that name, trimmed. Sets ULTIMOIDINTEGRACAO (0 when the
    // lookup fails). Raises "<name> , Recurso não encontrado/não cadastrado"
    // when there is no row or the address is blank.
    QString BuscarRecurso(const QString &nome);

    QString EnviaCorrelacionamentoAbate() { return BuscarRecurso(QStringLiteral("EnviaCorrelacionamentoAbate")); }
    QString EnviaClassificacaoAbate() { return BuscarRecurso(QStringLiteral("EnviaClassificacaoAbate")); }
    QString SolicitaCodigoBarras() { return BuscarRecurso(QStringLiteral("SolicitaCodigoBarras")); }
    QString EscalaAbate() { return BuscarRecurso(QStringLiteral("EscalaAbate")); }
    QString AtualizaPesoResgate() { return BuscarRecurso(QStringLiteral("AtualizaPesoResgate")); }
    QString AtualizaPeso() { return BuscarRecurso(QStringLiteral("AtualizaPeso")); }
    QString CancelaPeso() { return BuscarRecurso(QStringLiteral("CancelaPeso")); }
    QString CancelaPesoMorto() { return BuscarRecurso(QStringLiteral("CancelaPesoMorto")); }
    QString ConsultaSequencialIA() { return BuscarRecurso(QStringLiteral("ConsultaSequencial")); }

    const QString &NOMEAPI() const { return m_nomeApi; }
    qint32 ULTIMOIDINTEGRACAO() const { return m_ultimoId; }

private:
    Conexao &m_conexao;
    std::unique_ptr<Consulta> m_consulta;
    QString m_nomeApi;
    int m_idApi;
    qint32 m_ultimoId = 0;
};

} // namespace rastro
