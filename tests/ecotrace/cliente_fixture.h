/*
 * Builds the world each client test runs in. SetUp starts the local service, then inserts the
 * company, an ECOTRACE API row and one resource row per operation. The API row points at the
 * service's base URL and holds the test credentials, so the service must exist before those rows
 * are written. novoCliente gives a client bound to that database connection, and roteiro scripts
 * the service's answers before that client is used.
 */
#pragma once
// The client's fixture: the local service on an ephemeral port and a
// database whose ECOTRACE integration points at it, with one resource per
// operation (paths with and without a leading slash, and a complete address).
#include "apoio_ecotrace.h"
#include "fmx_ecotrace.h"

#include <gtest/gtest.h>

namespace rastro::teste {

class ClienteEcotraceTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        garantirApp();
        servico = std::make_unique<ServicoEcotrace>(credenciaisTeste());
        // Port 0 lets the system pick a free port. A zero return means the service is not
        // listening, and the test stops here.
        ASSERT_NE(servico->iniciar(0), 0);
        banco.abrir();
        // This CGC, reduced to digits, is the cnpj the client sends to authenticate.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) "
                                      "VALUES (1, 'Frigorífico Teste', '12.345.678/0001-90')"));
        // API id 7 is the one every resource row below refers to; the client reads URL, user and
        // password from it.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                      "VALUES (7, 'ECOTRACE', '%1', '%2', '%3')")
                           .arg(servico->urlBase(), credenciaisTeste().email, credenciaisTeste().senha));
        const std::vector<std::pair<int, QString>> recursos{
            {71, QStringLiteral("EnviaCorrelacionamentoAbate|/Ecotrace/EnviaCorrelacionamentoAbate")},
            // A path without a leading slash sits beside the authentication's.
            {72, QStringLiteral("EnviaClassificacaoAbate|EnviaClassificacaoAbate")},
            // A complete address is used as it is.
            {73, QStringLiteral("SolicitaCodigoBarras|%1/Ecotrace/SolicitaCodigoBarras").arg(servico->urlBase())},
            {74, QStringLiteral("EscalaAbate|/Ecotrace/EscalaAbate")},
            {75, QStringLiteral("AtualizaPesoResgate|/Ecotrace/AtualizaPesoResgate")},
            {76, QStringLiteral("AtualizaPeso|/Ecotrace/AtualizaPeso")},
            {77, QStringLiteral("CancelaPeso|/Ecotrace/CancelaPeso")},
            {78, QStringLiteral("CancelaPesoMorto|/Ecotrace/CancelaPesoMorto")},
            {79, QStringLiteral("ConsultaSequencial|/api/ConsultaSequencial")},
        };
        // Each entry is split on '|' into NOME_RECURSO and the STORED_PROCEDURE column, which
        // holds the path or full address the client calls. The ids are what log rows report as
        // idRecurso, for example 71 for the correlation.
        for (const auto &[id, r] : recursos) {
            const QStringList partes = r.split(QLatin1Char('|'));
            banco.executar(QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, "
                                          "ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) VALUES (%1, 7, '%2', '%3')")
                               .arg(id)
                               .arg(partes[0], partes[1]));
        }
    }

    std::unique_ptr<rastro::TFMXEcoTrace> novoCliente()
    {
        auto c = std::make_unique<rastro::TFMXEcoTrace>();
        // Company code 1 matches the EMPRESA row above. Identificador is what the log row shows as
        // identificador.
        c->CodigoEmpresaAutenticacao = 1;
        c->setSQLConexao(&banco.conexao());
        c->Identificador = QStringLiteral("Lote 345-2 - Sequêncial 17");
        return c;
    }

    // A scripted answer for a path: the status and body are served vezes times after atrasoMs, or
    // the connection is closed when fechar is set. The defaults give one immediate JSON answer.
    void roteiro(const QString &caminho, int status, const QByteArray &corpo, int vezes = 1, int atrasoMs = 0,
                 bool fechar = false, const QByteArray &tipo = "application/json")
    {
        RespostaRoteirizada r;
        r.caminho = caminho;
        r.status = status;
        r.corpo = corpo;
        r.vezes = vezes;
        r.atrasoMs = atrasoMs;
        r.fecharConexao = fechar;
        r.tipoConteudo = tipo;
        servico->adicionarRoteiro(r);
    }

    std::unique_ptr<ServicoEcotrace> servico;
    BancoTeste banco;
};


} // namespace rastro::teste
