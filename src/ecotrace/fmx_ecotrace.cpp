/*
 * TFMXEcoTrace is the ECOTRACE HTTP client. It authenticates through one of two endpoints to get a
 * token. It then resolves a named resource through TFMXRecursosAPI into an address, sends the
 * request with the token as a header and keeps the answer body in m_msgRetorno, raising Erro on
 * failure. setSQLConexao must come first: without a connection the authentications and the
 * Executar methods raise. Each password and token it meets is kept as a secret and masked in error
 * texts and log rows. GravarLogIntegracao writes one row per answered exchange through a database
 * package and swallows any std::exception on the way.
 */
#include "fmx_ecotrace.h"

#include "db/conexao.h"
#include "db/consulta.h"
#include "db/log.h"
#include "fmx_autenticacao.h"
#include "json_escrita.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace rastro {

namespace {

// The integration's name, used both to build the resource cache and to read the access data by
// name.
const QString kNomeApi = QStringLiteral("ECOTRACE");
const QString kMascara = QStringLiteral("********");

// A member of a JSON object as text: strings as they are, other values in
// their JSON form. False when the member is absent or null.
bool membroComoTexto(const QJsonObject &obj, const QString &nome, QString *texto)
{
    // Absent, null and undefined members all count as missing, so callers fall through to their
    // next choice.
    const auto it = obj.constFind(nome);
    if (it == obj.constEnd() || it->isNull() || it->isUndefined())
        return false;
    if (it->isString())
        *texto = it->toString();
    else if (it->isBool())
        *texto = it->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (it->isDouble())
        *texto = QString::number(it->toDouble(), 'g', 17);
    else if (it->isArray())
        *texto = QString::fromUtf8(QJsonDocument(it->toArray()).toJson(QJsonDocument::Compact));
    else
        *texto = QString::fromUtf8(QJsonDocument(it->toObject()).toJson(QJsonDocument::Compact));
    return true;
}

bool lerObjetoJson(const QByteArray &texto, QJsonObject *obj)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *obj = doc.object();
    return true;
}

QString textoDoErro(const std::exception &e)
{
    // An Erro gives its own message; any other exception gives what(), read as UTF-8.
    if (const auto *erro = dynamic_cast<const Erro *>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

// A base address as configured, without the slashes that may close it
// ("https://host/" and "https://host" are the same service).
QString semBarraFinal(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

// Both arguments are ignored. The object has no connection and no resources until setSQLConexao is
// called.
TFMXEcoTrace::TFMXEcoTrace(const QString &, int) {}

TFMXEcoTrace::~TFMXEcoTrace() = default;

void TFMXEcoTrace::setSQLConexao(Conexao *conexao)
{
    // Passing the same pointer again keeps the resource cache. A new connection drops the old
    // TFMXRecursosAPI before building one on the new connection. Null leaves none, so executar
    // then raises.
    if (conexao == m_conexao)
        return;
    m_conexao = conexao;
    m_recursos.reset();
    if (m_conexao)
        m_recursos = std::make_unique<TFMXRecursosAPI>(*m_conexao, kNomeApi, IdApiIntegracao);
}

// ---------------------------------------------------------------- secrets

void TFMXEcoTrace::registrarSegredo(const QString &segredo)
{
    // Secrets shorter than four characters are not kept, so masking never replaces a tiny common
    // fragment. Each secret is kept once.
    if (segredo.size() >= 4 && !m_segredos.contains(segredo))
        m_segredos.append(segredo);
}

void TFMXEcoTrace::recusarTokenComControle(const QString &token) const
{
    // The token goes into a request header: a line break would let the
    // service's answer write headers of its own.
    for (const QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw Erro(QStringLiteral("Autenticação falhou: o token recebido do serviço contém caracteres de controle "
                                      "(quebra de linha) e foi recusado"));
}

// Each secret is replaced in three forms: raw, fully JSON-escaped and minimally escaped. A
// password holding a quote or a backslash is therefore also masked where it appears inside JSON
// text.
QString TFMXEcoTrace::ocultarSegredos(QString texto) const
{
    for (const QString &s : m_segredos) {
        texto.replace(s, kMascara);
        texto.replace(escaparTextoJson(s), kMascara);
        texto.replace(escaparTextoJsonMinimo(s), kMascara);
    }
    return texto;
}

// ---------------------------------------------------------------- helpers

QString TFMXEcoTrace::MontarJSONErro(const QString &texto)
{
    // Only minimal escaping is applied, so the message must not need more than that to form a
    // valid JSON string.
    return QStringLiteral("{\"msg\":\"") + escaparTextoJsonMinimo(texto) + QStringLiteral("\",\"success\":false}");
}

QString TFMXEcoTrace::textoFalhaTransporte(const Erro &e) const
{
    // The match is case-insensitive and may fall anywhere in the message; everything else passes
    // through unchanged.
    if (e.mensagem().toUpper().contains(QLatin1String("SOCKET ERROR")))
        return QStringLiteral("Socket Error - Servidor não Localizado");
    return e.mensagem();
}

QUrl TFMXEcoTrace::resolverEndereco(const QString &endereco) const
{
    // An absolute http or https address is used as it is.
    QUrl url(endereco, QUrl::TolerantMode);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        return url;
    // A path from the root ("/Ecotrace/...") is joined to the base URL of the
    // attempt's authentication, path included, as the authentication's own
    // "/Ecotrace/Autenticacao" is: with http://host:8080/api both go under
    // /api.
    if (endereco.startsWith(QLatin1Char('/')) && !m_baseUrlAutenticacao.isEmpty()) {
        QString caminho = endereco;
        while (caminho.startsWith(QLatin1Char('/')))
            caminho.remove(0, 1);
        return QUrl(semBarraFinal(m_baseUrlAutenticacao) + QLatin1Char('/') + caminho, QUrl::TolerantMode);
    }
    // Any other path goes beside the previous request on this client (the
    // authentication of the same attempt).
    const QUrl base = m_http.ultimaUrl();
    if (!base.isValid() || base.isEmpty())
        return url;
    return base.resolved(url);
}

// ---------------------------------------------------------------- authentication

void TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO(QString &token)
{
    // The token is cleared first, so any raise below leaves it empty.
    token.clear();
    m_http.limparCabecalhos();
    m_http.adicionarCabecalho("Cache-Control", "no-cache");
    m_http.adicionarCabecalho("Content-Type", "application/json");

    if (!m_conexao)
        throw Erro(QStringLiteral("Autenticação falhou: conexão com o banco de dados não informada"));
    // Id 0 selects the integration by its name.
    const TFMXAutenticacao acesso(*m_conexao, CodigoEmpresaAutenticacao, kNomeApi, 0);
    registrarSegredo(acesso.SENHA);
    // Stored for resolverEndereco; only this authentication sets it.
    m_baseUrlAutenticacao = acesso.BASEURL;

    const QString corpo = ObjetoJson()
                              .texto(QStringLiteral("cnpj"), acesso.CNPJ)
                              .texto(QStringLiteral("email"), acesso.EMAIL)
                              .texto(QStringLiteral("password"), acesso.SENHA)
                              .json();
    RespostaHttp resposta;
    try {
        resposta = m_http.requisitar("POST", QUrl(semBarraFinal(acesso.BASEURL) + QStringLiteral("/Ecotrace/Autenticacao")),
                                     corpo.toUtf8());
        // m_metodo becomes POST whether the request succeeds or fails.
        m_metodo = "POST";
    } catch (const ErroHttp &e) {
        m_metodo = "POST";
        // For an HTTP status error, the body's "error" member is preferred, then "message", then
        // the whole body, then the client's message. Each is masked and cut by TrechoResposta.
        // Transport errors go through textoFalhaTransporte instead.
        if (e.tipo() == ErroHttp::Tipo::Status) {
            const QString corpoErro = QString::fromUtf8(e.corpo());
            QJsonObject obj;
            QString texto;
            if (lerObjetoJson(e.corpo(), &obj)
                && (membroComoTexto(obj, QStringLiteral("error"), &texto)
                    || membroComoTexto(obj, QStringLiteral("message"), &texto)))
                throw Erro(TrechoResposta(ocultarSegredos(texto)));
            throw Erro(TrechoResposta(ocultarSegredos(QStringLiteral("Autenticação falhou: ")
                                                      + (corpoErro.isEmpty() ? e.mensagem() : corpoErro))));
        }
        throw Erro(ocultarSegredos(QStringLiteral("Autenticação falhou: ") + textoFalhaTransporte(e)));
    }

    // An empty successful body returns without raising and leaves the token empty.
    if (resposta.corpo.isEmpty())
        return;
    QJsonObject obj;
    if (!lerObjetoJson(resposta.corpo, &obj))
        throw Erro(QStringLiteral("Autenticação falhou: a resposta da autenticação não é um objeto JSON"));
    const QJsonValue valor = obj.value(QStringLiteral("token"));
    if (valor.isUndefined() || valor.isNull())
        throw Erro(QStringLiteral("Autenticação falhou: a resposta da autenticação não traz o membro \"token\""));
    // A token that is not a JSON string is taken from textoSemAspas.
    token = valor.isString() ? valor.toString() : textoSemAspas(valor);
    // The token is registered before the check, so it is masked in any text logged after it is
    // refused.
    registrarSegredo(token);
    recusarTokenComControle(token);
}

void TFMXEcoTrace::AutenticacaoEcoTraceMETODO(QString &token)
{
    token.clear();
    // Up to three attempts, each under its own ClienteHttp::Tentativa. Each failure is masked and
    // logged. After three failures the method returns normally with an empty token, so callers
    // must test the token.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        ClienteHttp::Tentativa limite(m_http);
        try {
            AutenticacaoExceptionEcoTraceMETODO(token);
            return;
        } catch (const std::exception &e) {
            token.clear();
            const QString texto = ocultarSegredos(textoDoErro(e));
            GravarLogIntegracao(
                QStringLiteral("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "),
                QStringLiteral("{\"msg\": \"") + escaparTextoJsonMinimo(texto) + QStringLiteral("\", \"success\": false}"));
        }
    }
}

// Unlike the method above, this uses IdApiIntegracao, posts only email and password to
// "/auth/get-token" and records m_baseUrlRest. An HTTP status error is turned back into a response
// and judged below.
void TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA(QString &token)
{
    token.clear();
    m_http.limparCabecalhos();
    if (!m_conexao)
        throw Erro(QStringLiteral("Autenticação falhou: conexão com o banco de dados não informada"));
    const TFMXAutenticacao acesso(*m_conexao, CodigoEmpresaAutenticacao, kNomeApi, IdApiIntegracao);
    registrarSegredo(acesso.SENHA);
    m_baseUrlRest = acesso.BASEURL;
    m_http.adicionarCabecalho("Content-Type", "application/json");
    const QString corpo = ObjetoJson()
                              .texto(QStringLiteral("email"), acesso.EMAIL)
                              .texto(QStringLiteral("password"), acesso.SENHA)
                              .json();
    RespostaHttp resposta;
    try {
        resposta = m_http.requisitar("POST", QUrl(semBarraFinal(acesso.BASEURL) + QStringLiteral("/auth/get-token")),
                                     corpo.toUtf8());
    } catch (const ErroHttp &e) {
        if (e.tipo() != ErroHttp::Tipo::Status)
            throw Erro(ocultarSegredos(textoFalhaTransporte(e)));
        resposta.status = e.status();
        resposta.corpo = e.corpo();
    }
    // Any status other than 200 fails, including other 2xx codes. With no body the message is "
    // Erro desconhecido", with its leading space. Otherwise it is the "message" member or the
    // whole body.
    if (resposta.status != 200) {
        QString mensagem = QStringLiteral(" Erro desconhecido");
        if (!resposta.corpo.isEmpty()) {
            QJsonObject obj;
            mensagem.clear();
            if (!lerObjetoJson(resposta.corpo, &obj) || !membroComoTexto(obj, QStringLiteral("message"), &mensagem))
                mensagem = QString::fromUtf8(resposta.corpo);
        }
        throw Erro(TrechoResposta(ocultarSegredos(
            QStringLiteral("Autenticação falhou. Código: %1 Mensagem: ").arg(resposta.status) + mensagem)));
    }
    QJsonObject obj;
    // A non-string token member is taken in its JSON form, so a numeric token becomes its digits.
    if (!lerObjetoJson(resposta.corpo, &obj) || !membroComoTexto(obj, QStringLiteral("token"), &token)) {
        token.clear();
        throw Erro(QStringLiteral("Autenticação falhou: a resposta da autenticação não traz o membro \"token\""));
    }
    registrarSegredo(token);
    recusarTokenComControle(token);
}

// ---------------------------------------------------------------- requests

bool TFMXEcoTrace::RequisitarServico(int tipoToken, const QString &token, const QString &corpo)
{
    // Headers are rebuilt for every request. A tipoToken other than the two known kinds sends no
    // token.
    m_http.limparCabecalhos();
    m_http.adicionarCabecalho("Cache-Control", "no-cache");
    m_http.adicionarCabecalho("Content-type", "application/json");
    if (tipoToken == tkAccessToken)
        m_http.adicionarCabecalho("x-access-token", token.toUtf8());
    else if (tipoToken == tkBearer)
        m_http.adicionarCabecalho("Authorization", "Bearer " + token.toUtf8());

    const QByteArray corpoUtf8 = corpo.toUtf8();
    try {
        RespostaHttp resposta;
        if (m_metodo == "GET")
            resposta = m_http.requisitar("GET", resolverEndereco(FServico + QLatin1Char('?') + corpo));
        else
            resposta = m_http.requisitar(m_metodo, resolverEndereco(FServico), corpoUtf8);
        // m_msgRetorno changes only on success; a failure leaves the previous answer in place.
        m_msgRetorno = QString::fromUtf8(resposta.corpo);
        return true;
    } catch (const ErroHttp &e) {
        QString texto;
        if (e.tipo() == ErroHttp::Tipo::Status) {
            QJsonObject obj;
            // The body's "error", "message" and "code" members are tried in that order. Otherwise
            // the raw body is used, or the client's message when the body is empty.
            if (!lerObjetoJson(e.corpo(), &obj)
                || !(membroComoTexto(obj, QStringLiteral("error"), &texto)
                     || membroComoTexto(obj, QStringLiteral("message"), &texto)
                     || membroComoTexto(obj, QStringLiteral("code"), &texto)))
                texto = e.corpo().isEmpty() ? e.mensagem() : QString::fromUtf8(e.corpo());
        } else {
            texto = textoFalhaTransporte(e);
        }
        texto = TrechoResposta(ocultarSegredos(texto));
        // Only the slaughter schedule gets this fixed prefix, with a carriage return, ahead of the
        // service's text.
        if (FIntegracao == TIntegracao::tiEscalaAbate)
            texto = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                                   "Por favor, contacte o Setor de TI!\r")
                    + texto;
        throw Erro(texto);
    }
}

// Unlike RequisitarServico, this reads the access data on every call and joins a relative resource
// onto that base URL rather than using resolverEndereco. Any status other than 200 fails.
bool TFMXEcoTrace::RequisitarServicoREST(int tipoToken, const QByteArray &metodo, const QString &corpoOuConsulta,
                                         const QString &token)
{
    m_http.limparCabecalhos();
    if (!m_conexao)
        throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
    const TFMXAutenticacao acesso(*m_conexao, CodigoEmpresaAutenticacao, kNomeApi, IdApiIntegracao);
    registrarSegredo(acesso.SENHA);
    if (tipoToken == tkAccessToken)
        m_http.adicionarCabecalho("x-access-token", token.toUtf8());
    else if (tipoToken == tkBearer)
        m_http.adicionarCabecalho("Authorization", "Bearer " + token.toUtf8());

    QString recurso = FServico;
    QByteArray corpo;
    if (metodo == "GET") {
        recurso += QLatin1Char('?') + corpoOuConsulta;
    } else {
        m_http.adicionarCabecalho("Content-Type", "application/json");
        corpo = corpoOuConsulta.toUtf8();
    }
    QUrl url(recurso, QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        QString base = acesso.BASEURL;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        while (recurso.startsWith(QLatin1Char('/')))
            recurso.remove(0, 1);
        url = QUrl(base + QLatin1Char('/') + recurso, QUrl::TolerantMode);
    }

    RespostaHttp resposta;
    try {
        resposta = m_http.requisitar(metodo, url, corpo);
    } catch (const ErroHttp &e) {
        if (e.tipo() != ErroHttp::Tipo::Status)
            throw Erro(ocultarSegredos(textoFalhaTransporte(e)));
        resposta.status = e.status();
        resposta.corpo = e.corpo();
    }
    if (resposta.status != 200) {
        QString mensagem = QStringLiteral("Erro desconhecido");
        if (!resposta.corpo.isEmpty()) {
            QJsonObject obj;
            mensagem.clear();
            if (!lerObjetoJson(resposta.corpo, &obj) || !membroComoTexto(obj, QStringLiteral("message"), &mensagem))
                mensagem = QString::fromUtf8(resposta.corpo);
        }
        throw Erro(TrechoResposta(ocultarSegredos(QStringLiteral("O Serviço (") + FServico
                                                  + QStringLiteral(") falhou. Código: %1 Mensagem: ").arg(resposta.status)
                                                  + mensagem)));
    }
    m_msgRetorno = QString::fromUtf8(resposta.corpo);
    return true;
}

// ---------------------------------------------------------------- integration log

void TFMXEcoTrace::GravarLogIntegracao(const QString &json_envio, const QString &json_retorno)
{
    // A blank answer writes no row at all, so an exchange without an answer leaves no trace in the
    // log.
    if (json_retorno.trimmed().isEmpty())
        return;
    try {
        if (!m_conexao)
            return;
        const QString retorno = ocultarSegredos(json_retorno);
        QString jsonRetorno;
        QString mensagemRetorno;
        QString sucesso;
        QJsonObject obj;
        // A JSON object answer gives its "msg" as the message and its "success" as text. Any other
        // answer is used whole as the message and counts as failed. Only a missing success or the
        // exact text "false" counts as failure, so {"success":0} gives "0" and logs as executed.
        if (lerObjetoJson(retorno.toUtf8(), &obj)) {
            // jsonRetorno stays empty when the answer is not a JSON object.
            jsonRetorno = retorno;
            if (!membroComoTexto(obj, QStringLiteral("msg"), &mensagemRetorno))
                mensagemRetorno = retorno;
            if (!membroComoTexto(obj, QStringLiteral("success"), &sucesso))
                sucesso.clear();
        } else {
            mensagemRetorno = retorno;
            sucesso = QStringLiteral("false");
        }
        const bool falhou = sucesso.isEmpty() || sucesso == QLatin1String("false");
        // The log keeps an excerpt of what the service said, never the
        // whole of an answer that may be up to the client's read limit.
        jsonRetorno = TrechoResposta(jsonRetorno);
        mensagemRetorno = TrechoResposta(mensagemRetorno);
        QString identificador = Identificador;
        if (FIntegracao == TIntegracao::tiCodigoDeBarra) {
            // Barcode requests log under the concatenated sequence, band and lot instead of
            // Identificador, and a success replaces the service's message with a fixed one.
            identificador = SeqCodBarras + BandaCodBarras + LoteCodBarras;
            if (!falhou)
                mensagemRetorno = QStringLiteral("Código Solicitado com Sucesso");
        }
        // The last integration id from the resources fills both the resource id and the key;
        // without resources both are 0.
        const qint32 id = m_recursos ? m_recursos->ULTIMOIDINTEGRACAO() : 0;

        Consulta q(*m_conexao);
        q.setSql(QStringLiteral(
            "begin orbis_mat.pkg_integracao_log.inserir_log_ecotrace(:id_integracao_recurso, :datahora, "
            ":identificador, :chave, :situacao, :json_envio, :json_retorno, :mensagem_retorno); end;"));
        q.setInteiro(QStringLiteral("id_integracao_recurso"), id);
        q.setTexto(QStringLiteral("datahora"),
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy  HH:mm:ss")));
        q.setTexto(QStringLiteral("identificador"), identificador);
        q.setInteiro(QStringLiteral("chave"), id);
        q.setTexto(QStringLiteral("situacao"),
                   falhou ? QStringLiteral("Falha na Execução") : QStringLiteral("Executada"));
        q.setTexto(QStringLiteral("json_envio"), json_envio);
        q.setTexto(QStringLiteral("json_retorno"), jsonRetorno);
        q.setTexto(QStringLiteral("mensagem_retorno"), mensagemRetorno);
        q.executar();
    } catch (const std::exception &e) {
        // Logging never interrupts an operation.
        qCWarning(lcEcotrace) << "integration log not written:" << textoDoErro(e);
    }
}

// ---------------------------------------------------------------- execute steps

void TFMXEcoTrace::executar(TIntegracao tipo, const QString &recurso, const QByteArray &metodo, const QString &token,
                            const QString &corpo)
{
    // executar sets the shared state that later steps read: FIntegracao for the error text and the
    // log, FServico and m_metodo for the request. FServico must be resolved before
    // RequisitarServico runs.
    FIntegracao = tipo;
    if (!m_recursos)
        throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
    FServico = m_recursos->BuscarRecurso(recurso);
    m_metodo = metodo;
    // The return value is ignored; failures arrive as Erro.
    RequisitarServico(tkAccessToken, token, corpo);
}

void TFMXEcoTrace::ExecutarCorrelacionamentoAbate(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiCorrelacionamento, QStringLiteral("EnviaCorrelacionamentoAbate"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarClassificacaoAbate(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiClassificacaoAbate, QStringLiteral("EnviaClassificacaoAbate"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarSolicitaCodigoBarras(const QString &token, const QString &consulta)
{
    executar(TIntegracao::tiCodigoDeBarra, QStringLiteral("SolicitaCodigoBarras"), "GET", token, consulta);
}

void TFMXEcoTrace::ExecutarEscalaAbate(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiEscalaAbate, QStringLiteral("EscalaAbate"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarAtualizaPesoResgate(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiPesoResgate, QStringLiteral("AtualizaPesoResgate"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarAtualizaPeso(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiAtualizaPeso, QStringLiteral("AtualizaPeso"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarCancelaPeso(const QString &token, const QString &corpo)
{
    executar(TIntegracao::tiCancelaPeso, QStringLiteral("CancelaPeso"), "POST", token, corpo);
}

void TFMXEcoTrace::ExecutarCancelaPesoMorto(const QString &token)
{
    // Sent with an empty body.
    executar(TIntegracao::tiCancelaPesoMorto, QStringLiteral("CancelaPesoMorto"), "POST", token, QString());
}

void TFMXEcoTrace::ExecutarConsultaSequencialIA(const QString &token, const QString &consulta)
{
    // Uses the REST path with a bearer token; m_metodo is left as it was.
    FIntegracao = TIntegracao::tiConsultaSequencialIA;
    if (!m_recursos)
        throw Erro(QStringLiteral("Conexão com o banco de dados não informada"));
    FServico = m_recursos->BuscarRecurso(QStringLiteral("ConsultaSequencial"));
    RequisitarServicoREST(tkBearer, "GET", consulta, token);
}

} // namespace rastro
