// The operations of the ECOTRACE client: what each one sends, how often it
// tries, what it logs and how it ends.
#include "campos_ecotrace.h"
#include "fmx_ecotrace.h"
#include "fmx_utils.h"
#include "json_escrita.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace rastro {

namespace {

// Erro carries its own QString message, so that message is preferred; any other std::exception
// gives what() read as UTF-8.
QString textoDoErro(const std::exception &e)
{
    if (const auto *erro = dynamic_cast<const Erro *>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// Used as the sent-text column of log entries written when a body could not be built; the
// operation name tells which call failed.
QString problemaJson(const QString &operacao)
{
    return QStringLiteral("Problema com a geração do JSON em ") + operacao;
}

// A fixed error reply for the log; the operation name goes in unescaped, so it must not contain
// quotes or backslashes.
QString naoGerouJson(const QString &operacao)
{
    return QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em ") + operacao
           + QStringLiteral(".\",\"success\":false}");
}

// A value cannot add parameters of its own to a query string: everything
// but letters, digits and - . _ ~ is percent-encoded (dates, numbers and
// lot keys such as 123-1 go out unchanged).
QString valorConsulta(const QString &valor)
{
    // Example: "A&B=1" becomes "A%26B%3D1"; non-ASCII characters are first encoded as UTF-8, so
    // "ã" becomes "%C3%A3".
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace

bool TFMXEcoTrace::tentar(const QString &enviado, const std::function<void(const QString &)> &executarPasso,
                          QString *ultimoErro, bool autenticacaoRest)
{
    // A fresh token is requested on every attempt. Nothing carries over between attempts except
    // *ultimoErro, which each failure overwrites, so the caller sees only the third error.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // One authentication and one request, under one overall limit.
        ClienteHttp::Tentativa limite(m_http);
        try {
            QString token;
            if (autenticacaoRest)
                AutenticacaoExceptionEcoTraceMETODO_IA(token);
            else
                AutenticacaoExceptionEcoTraceMETODO(token);
            // The step runs only once a token is obtained; an exception from authentication or
            // from the step ends the attempt the same way.
            executarPasso(token);
            // The success entry pairs what was sent with whatever m_msgRetorno holds after the
            // step.
            GravarLogIntegracao(enviado, m_msgRetorno);
            return true;
        } catch (const std::exception &e) {
            *ultimoErro = ocultarSegredos(textoDoErro(e));
            GravarLogIntegracao(enviado, MontarJSONErro(*ultimoErro));
        }
    }
    return false;
}

// Only checks that the resource exists, which also sets the registry's last id; the returned
// address is discarded. A missing registry or resource is logged under the operation's name and
// gives false instead of raising.
bool TFMXEcoTrace::buscarRecursoInicial(const QString &nomeRecurso, const QString &nomeOperacao)
{
    try {
        if (!m_recursos)
            throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
        m_recursos->BuscarRecurso(nomeRecurso);
        return true;
    } catch (const std::exception &e) {
        GravarLogIntegracao(problemaJson(nomeOperacao), MontarJSONErro(textoDoErro(e)));
        return false;
    }
}

// ---------------------------------------------------------------- correlation

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(ConjuntoDados *ADataSet)
{
    const QString operacao = QStringLiteral("EnviaCorrelacionamentoAbateMETODO");
    // Set first so that every log entry of this call, including a failure to build the body, is
    // recorded as a correlation.
    FIntegracao = TIntegracao::tiCorrelacionamento;
    QString corpo;
    // Registry, resource and body problems are caught here and logged; only send failures reach
    // the caller, as an exception.
    try {
        if (!m_recursos)
            throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
        m_recursos->BuscarRecurso(QStringLiteral("EnviaCorrelacionamentoAbate"));
        // m_metodo is read by the next RequisitarServico, so it is set before any request of this
        // call.
        m_metodo = "POST";
        corpo = MontarJSONDoDataSet(ADataSet, CamposCorrelacionamento());
    } catch (const std::exception &e) {
        GravarLogIntegracao(problemaJson(operacao), QStringLiteral("{\"msg\":\"")
                                                        + escaparTextoJsonMinimo(textoDoErro(e))
                                                        + QStringLiteral("\",\"success\":\"false\"}"));
        return false;
    }
    // A body that builds without error but comes out empty is logged like a build failure and is
    // not sent.
    if (corpo.isEmpty()) {
        GravarLogIntegracao(problemaJson(operacao),
                            QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em ") + operacao
                                + QStringLiteral(".\",\"success\":\"false\"}"));
        return false;
    }
    QString erro;
    if (tentar(corpo, [&](const QString &token) { ExecutarCorrelacionamentoAbate(token, corpo); }, &erro))
        return true;
    // Three failures raise the masked last error, so the caller's transaction rolls back instead
    // of receiving false.
    throw Erro(erro);
}

// ---------------------------------------------------------------- the other operations

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(ConjuntoDados *ADataSet)
{
    const QString operacao = QStringLiteral("EnviaClassificaoAbateEcotraceMETODO");
    // A null data set gives false without any log entry, while a missing resource is logged.
    if (!ADataSet)
        return false;
    if (!buscarRecursoInicial(QStringLiteral("EnviaClassificacaoAbate"), operacao))
        return false;
    bool algumEnviado = false;
    // Starts at the current row, not the first, and sends each row on its own; a row whose body
    // cannot be built is logged and skipped.
    for (; !ADataSet->eof(); ADataSet->proximo()) {
        QString corpo;
        try {
            corpo = MontarJSONDoDataSet(ADataSet, CamposClassificacaoAbate());
        } catch (const std::exception &e) {
            GravarLogIntegracao(problemaJson(operacao), MontarJSONErro(textoDoErro(e)));
            continue;
        }
        QString erro;
        if (tentar(corpo, [&](const QString &token) { ExecutarClassificacaoAbate(token, corpo); }, &erro))
            algumEnviado = true;
    }
    // True when at least one row was sent; false means every row failed or there were no rows.
    return algumEnviado;
}

bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(ConjuntoDados *ADataSet)
{
    const QString operacao = QStringLiteral("SolicitaCodigoBarrasEcotraceMETODO");
    FIntegracao = TIntegracao::tiCodigoDeBarra;
    if (!ADataSet)
        return false;
    if (!buscarRecursoInicial(QStringLiteral("SolicitaCodigoBarras"), operacao))
        return false;
    bool algumEnviado = false;
    // Unlike the classification loop, this one rewinds to the first row.
    for (ADataSet->primeiro(); !ADataSet->eof(); ADataSet->proximo()) {
        QString consulta;
        try {
            // The body builder is reused only to get the row's values formatted; they are read
            // back from its JSON and joined into a query string rather than sent as a body.
            const QString json = MontarJSONDoDataSet(ADataSet, CamposCodigoBarras());
            const QJsonObject obj = QJsonDocument::fromJson(json.toUtf8()).object();
            // Strings come out without quotes, a missing member comes out as the text null, and
            // numbers come out with up to 17 significant digits.
            const auto valor = [&](const char *nome) { return textoSemAspas(obj.value(QLatin1String(nome))); };
            consulta = QStringLiteral("in_dt_abate=") + valorConsulta(valor("in_dt_abate"))
                       + QStringLiteral("&in_nr_sequencial=") + valorConsulta(valor("in_nr_sequencial"))
                       + QStringLiteral("&in_nr_lote_abate=") + valorConsulta(valor("in_nr_lote_abate"))
                       + QStringLiteral("&in_nr_lado=") + valorConsulta(valor("in_nr_lado"));
            // Kept on the instance for the caller; after the loop they describe the last row whose
            // query was built.
            SeqCodBarras = QStringLiteral("Sequência: ") + valor("in_nr_sequencial");
            BandaCodBarras = QStringLiteral(" Banda: ") + valor("in_nr_lado");
            LoteCodBarras = QStringLiteral(" Lote: ") + valor("in_nr_lote_abate");
        } catch (const std::exception &e) {
            GravarLogIntegracao(QStringLiteral("Ocorreu uma exceção na rotina de \"") + operacao
                                    + QStringLiteral("\". "),
                                MontarJSONErro(textoDoErro(e)));
            // A row that cannot be turned into a query stops the whole loop, not just that row;
            // rows already sent still count.
            break;
        }
        QString erro;
        const bool enviado = tentar(
            consulta,
            [&](const QString &token) {
                ExecutarSolicitaCodigoBarras(token, consulta);
                // The column check runs after the request. A data set without ID_CARCACA_PESAGEM
                // therefore fails each attempt, so the request is repeated three times and each
                // failure is logged.
                if (ADataSet->indiceCampo(QStringLiteral("ID_CARCACA_PESAGEM")) < 0)
                    throw Erro(QStringLiteral("Campo 'ID_CARCACA_PESAGEM' não encontrado"));
            },
            &erro);
        // Every row is attempted, even after a success.
        algumEnviado = algumEnviado || enviado;
    }
    return algumEnviado;
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(ConjuntoDados *ADataSet, ConjuntoDados *ANotaFiscalDS)
{
    const QString operacao = QStringLiteral("EscalaAbateEcotraceMETODO");
    FIntegracao = TIntegracao::tiEscalaAbate;
    // The resource is checked before the data set, so when both are missing it is the resource
    // that gets logged.
    if (!buscarRecursoInicial(QStringLiteral("EscalaAbate"), operacao))
        return false;
    // A null or empty data set is logged as a body that could not be built.
    if (!ADataSet || ADataSet->quantidade() == 0) {
        GravarLogIntegracao(problemaJson(operacao), naoGerouJson(operacao));
        return false;
    }
    QString corpo;
    try {
        // Without a nota fiscal data set, the notes go out as an empty array.
        const QString notas = ANotaFiscalDS ? MontarJSONArrayDoDataSet(ANotaFiscalDS, CamposNotaFiscal())
                                            : QStringLiteral("[]");
        corpo = TFMXUtils::ReplaceHexToString(MontarJSONArrayDoDataSetComNotas(ADataSet, CamposEscalaAbate(), notas));
    } catch (const std::exception &e) {
        GravarLogIntegracao(problemaJson(operacao), MontarJSONErro(textoDoErro(e)));
        return false;
    }
    QString erro;
    // All rows travel in one body, so the whole scale is sent as one request, at most three times.
    return tentar(corpo, [&](const QString &token) { ExecutarEscalaAbate(token, corpo); }, &erro);
}

bool TFMXEcoTrace::enviarUmaLinha(const QString &nomeRecurso, const QString &nomeOperacao, ConjuntoDados *ADataSet,
                                  const TListaCampos &campos, bool ultimaLinha,
                                  void (TFMXEcoTrace::*passo)(const QString &, const QString &))
{
    // Shared by the three single-row operations: it checks the resource, picks the row, builds its
    // body and hands the body to the given member step.
    if (!buscarRecursoInicial(nomeRecurso, nomeOperacao))
        return false;
    if (!ADataSet) {
        GravarLogIntegracao(problemaJson(nomeOperacao), naoGerouJson(nomeOperacao));
        return false;
    }
    // Only CancelaPeso passes true and sends the last row; the other two send the current row.
    if (ultimaLinha)
        ADataSet->ultimo();
    QString corpo;
    try {
        corpo = MontarJSONDoDataSet(ADataSet, campos);
    } catch (const std::exception &e) {
        GravarLogIntegracao(problemaJson(nomeOperacao), MontarJSONErro(textoDoErro(e)));
        return false;
    }
    QString erro;
    // The member pointer is called on this instance, so the step sees the same token, body and
    // state as a direct call would.
    return tentar(corpo, [&](const QString &token) { (this->*passo)(token, corpo); }, &erro);
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(ConjuntoDados *ADataSet)
{
    // Set before the shared path so that its log entries carry this kind.
    FIntegracao = TIntegracao::tiPesoResgate;
    return enviarUmaLinha(QStringLiteral("AtualizaPesoResgate"), QStringLiteral("AtualizaPesoResgateMETODO"), ADataSet,
                          CamposAtualizaPesoResgate(), false, &TFMXEcoTrace::ExecutarAtualizaPesoResgate);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(ConjuntoDados *ADataSet)
{
    FIntegracao = TIntegracao::tiAtualizaPeso;
    return enviarUmaLinha(QStringLiteral("AtualizaPeso"), QStringLiteral("AtualizaPesoMETODO"), ADataSet,
                          CamposAtualizaPeso(), false, &TFMXEcoTrace::ExecutarAtualizaPeso);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(ConjuntoDados *ADataSet)
{
    FIntegracao = TIntegracao::tiCancelaPeso;
    return enviarUmaLinha(QStringLiteral("CancelaPeso"), QStringLiteral("CancelaPesoMETODO"), ADataSet,
                          CamposCancelaPeso(), true, &TFMXEcoTrace::ExecutarCancelaPeso);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO()
{
    FIntegracao = TIntegracao::tiCancelaPesoMorto;
    QString token;
    // A single attempt through the non-raising authentication: failure shows only as an empty
    // token, with the service's answer in m_msgRetorno.
    AutenticacaoEcoTraceMETODO(token);
    if (token.isEmpty()) {
        GravarLogIntegracao(QStringLiteral("Problema com a geração do Token"), m_msgRetorno);
        return false;
    }
    // There is no resource check and no retry here, and anything the step raises reaches the
    // caller.
    ExecutarCancelaPesoMorto(token);
    return true;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(const QDate &ADataAbate, const QString &ASequencia, int ABanda,
                                               QString &ARetorno)
{
    // Cleared first so that a false result never leaves an earlier answer in ARetorno.
    ARetorno.clear();
    FIntegracao = TIntegracao::tiConsultaSequencialIA;
    // Unlike the other operations, a missing registry or resource raises instead of being logged;
    // the resource found is kept in FServico.
    if (!m_recursos)
        throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
    FServico = m_recursos->BuscarRecurso(QStringLiteral("ConsultaSequencial"));
    // Example: sequence 12 and side 2 give sequenceNr=12&sideNr=2&slaughterDt= followed by the
    // date as yyyy-MM-dd. Only the sequence needs encoding, because the number and the date format
    // yield safe characters.
    const QString consulta = QStringLiteral("sequenceNr=") + valorConsulta(ASequencia) + QStringLiteral("&sideNr=")
                             + QString::number(ABanda) + QStringLiteral("&slaughterDt=")
                             + ADataAbate.toString(QStringLiteral("yyyy-MM-dd"));
    QString erro;
    // The true argument selects the REST authentication for every attempt; three failures give
    // false here, not an exception.
    if (!tentar(consulta, [&](const QString &token) { ExecutarConsultaSequencialIA(token, consulta); }, &erro, true))
        return false;
    // The answer is the reply text of the successful attempt.
    ARetorno = m_msgRetorno;
    return true;
}

} // namespace rastro
