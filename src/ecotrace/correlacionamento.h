#pragma once
// The slaughter correlation of one registration: what the registration
// commit calls, inside its open transaction, after the registration and its
// history rows are written and before it commits.
#include "db/valor.h"

#include <QString>

namespace rastro {

class Conexao;

// What the commit knows of the registration just written.
struct DadosCorrelacionamento {
    int codigoEmpresa = 0; // the station's defaultCompany
    Valor idLoteAbate;
    Valor idRegistroAbate;
};

// The message line's text when the correlation fails (shown in red).
inline QString mensagemFalhaCorrelacionamento()
{
    return QStringLiteral("Falha na Integração Ecotrace - Correlacionamento");
}

// Whether the integration "ECOTRACE" is registered (the station's
// Q_TestaMetodo: the correlation runs only when this is true).
bool IntegracaoEcotraceConfigurada(Conexao &conexao);

// What the correlation step did.
struct ResultadoCorrelacionamento {
    // The service answered the correlation: it holds the slaughter from now
    // on, whatever becomes of the registration.
    bool enviado = false;
    // The key of the step's log rows (IdentificadorCorrelacionamento).
    QString identificador;
};

// Reads the correlation row of the registration on `conexao` (so it sees the
// rows of the open transaction), sends it to ECOTRACE with up to three
// attempts and logs every exchange under IdentificadorCorrelacionamento.
// Raises rastro::Erro with the text for "Mensagem Técnica: " when the
// service cannot take it (the caller rolls back) and when the integration's
// URL is not an http or https address. A missing resource or a body that
// cannot be built is only logged: it returns normally, not sent.
ResultadoCorrelacionamento EnviarCorrelacionamentoEcotrace(Conexao &conexao, const DadosCorrelacionamento &dados);

// The key every log row of a registration's correlation carries: what it
// was sent for. "Lote <order>-<lot sequence> - Sequêncial <slaughter
// sequence> - Registro <registration id> - DIA <document number> - Abate
// <dd/MM/yyyy>" ("Brinco <ear tag>" in place of the document when the
// registration has none). Read on `conexao` (inside its transaction).
QString IdentificadorCorrelacionamento(Conexao &conexao, const Valor &idRegistroAbate);

// The message sent ("JSON_ENVIO") of the log row that says a registration
// was rolled back after its correlation was sent.
QString EnvioCorrelacionamentoDesfeito();

// A registration rolled back after the service answered its correlation:
// one log row of its own (the log writes in a transaction of its own), under
// the correlation's key, that says so and why. Never raises (as the log).
void RegistrarCorrelacionamentoDesfeito(Conexao &conexao, const DadosCorrelacionamento &dados,
                                        const QString &identificador, const QString &motivo);

// The port of the service's base URL: the one written after the host, or the
// scheme's own (80 for http, 443 for https) when none is; a path after the
// host or the port is allowed ("https://host", "http://host:8080/api").
// Raises rastro::Erro for an address that is not http or https with a host.
int PortaServicoEcotrace(const QString &baseUrl);

// The statement of Q_Correlacionamento (Oracle SQL).
QString sqlCorrelacionamento();

} // namespace rastro
