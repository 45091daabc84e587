/*
 * Implements a local ECOTRACE look-alike on QAbstractHttpServer. Paths under /_controle/ go to
 * responderControle, which lists or clears the recorded requests and adds or clears scripted
 * answers. Every other request is recorded in m_requisicoes, optionally written to the log file,
 * and then matched against m_roteiro by consumirRoteiro. A match can drop the connection, send raw
 * bytes, replace the status and body, trickle the answer or delay it. Otherwise responderNormal
 * answers: authentication mints tokens into m_tokens, and later operation calls must present one
 * of them.
 */
#include "servico_ecotrace.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace rastro {

namespace {

// Written in the log in place of header tokens and the body's "password", so the log never holds
// them.
const QByteArray kMascara = "********";

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Last non-empty path segment: "/a/b/" gives "b"; a path with no '/' comes back whole, because
// lastIndexOf gives -1 and the +1 makes it 0.
QString ultimoSegmento(const QString &caminho)
{
    QString c = caminho;
    while (c.endsWith(QLatin1Char('/')))
        c.chop(1);
    return c.mid(c.lastIndexOf(QLatin1Char('/')) + 1);
}

// Lower-cases, drops '-' and '_', then strips a leading "envia". For example
// "EnviaCorrelacionamentoAbate" becomes "correlacionamentoabate" and "consulta-sequencial" becomes
// "consultasequencial". The prefix test comes after lower-casing, so "ENVIA" and "Envia" are both
// stripped.
QString normalizar(QString nome)
{
    nome = nome.toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (nome.startsWith(QLatin1String("envia")))
        nome = nome.mid(5);
    return nome;
}

} // namespace

// Verb name stored in RequisicaoRecebida::metodo and compared by the script and responderNormal;
// any verb not listed becomes "UNKNOWN".
QByteArray nomeMetodo(const QHttpServerRequest &request)
{
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// The first header whose name matches wins, so with duplicate headers later values are never
// returned; empty when none matches.
QByteArray RequisicaoRecebida::cabecalho(const QByteArray &nome) const
{
    for (const auto &[n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells a header sent with an empty value apart from an absent one, which cabecalho cannot.
bool RequisicaoRecebida::possuiCabecalho(const QByteArray &nome) const
{
    for (const auto &par : cabecalhos)
        if (par.first.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ServicoEcotrace::ServicoEcotrace(const CredenciaisEcotrace &credenciais, QObject *parent)
    : QAbstractHttpServer(parent), m_credenciais(credenciais)
{
}

ServicoEcotrace::~ServicoEcotrace() = default;

// The lookup in operacaoDoCaminho compares whole normalized names, so "AtualizaPeso" does not also
// match "AtualizaPesoResgate" paths.
const QStringList &ServicoEcotrace::operacoes()
{
    static const QStringList lista{
        QStringLiteral("EnviaCorrelacionamentoAbate"), QStringLiteral("EnviaClassificacaoAbate"),
        QStringLiteral("SolicitaCodigoBarras"),        QStringLiteral("EscalaAbate"),
        QStringLiteral("AtualizaPesoResgate"),         QStringLiteral("AtualizaPeso"),
        QStringLiteral("CancelaPeso"),                 QStringLiteral("CancelaPesoMorto"),
        QStringLiteral("ConsultaSequencial"),
    };
    return lista;
}

// Returns the canonical spelling from operacoes(), so callers compare against the listed names
// whatever casing or dashes the path used.
QString ServicoEcotrace::operacaoDoCaminho(const QString &caminho)
{
    const QString segmento = normalizar(ultimoSegmento(caminho));
    for (const QString &op : operacoes())
        if (normalizar(op) == segmento)
            return op;
    return {};
}

// A non-loopback address is refused with 0 and nothing is bound; otherwise the bound port (0 on
// failure) is kept for urlBase.
quint16 ServicoEcotrace::iniciar(quint16 porta, const QHostAddress &endereco)
{
    if (!endereco.isLoopback())
        return 0;
    m_porta = listen(endereco, porta);
    return m_porta;
}

// Uses m_porta as bound by iniciar, so before a successful iniciar the URL carries port 0.
QString ServicoEcotrace::urlBase() const
{
    if (m_tls)
        return QStringLiteral("https://localhost:%1").arg(m_porta);
    return QStringLiteral("http://127.0.0.1:%1").arg(m_porta);
}

// m_tls only changes the scheme and host name urlBase reports; the TLS setup itself is done by
// sslSetup.
void ServicoEcotrace::tlsConfigurar(const QSslCertificate &certificado, const QSslKey &chave)
{
    sslSetup(certificado, chave);
    m_tls = true;
}

// On a failed open the previously set log file, if any, stays in use.
bool ServicoEcotrace::setArquivoRegistro(const QString &caminho)
{
    auto arquivo = std::make_unique<QFile>(caminho);
    if (!arquivo->open(QIODevice::Append | QIODevice::Text))
        return false;
    m_registro = std::move(arquivo);
    return true;
}

// Does nothing until setArquivoRegistro has succeeded; each request becomes one compact JSON line.
void ServicoEcotrace::gravarRegistro(const RequisicaoRecebida &r)
{
    if (!m_registro)
        return;
    QJsonObject cabecalhos;
    for (const auto &[nome, valor] : r.cabecalhos) {
        // Only these two header names are masked, compared without case; all other header values
        // are written as received.
        const bool segredo = nome.compare("x-access-token", Qt::CaseInsensitive) == 0
                             || nome.compare("Authorization", Qt::CaseInsensitive) == 0;
        cabecalhos.insert(QString::fromLatin1(nome), QString::fromUtf8(segredo ? kMascara : valor));
    }
    // A body that is not a JSON object, or lacks "password", is logged verbatim. A masked body is
    // re-serialized compactly, so its spacing can differ from what was sent.
    QString corpo = QString::fromUtf8(r.corpo);
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (doc.isObject() && doc.object().contains(QStringLiteral("password"))) {
        QJsonObject o = doc.object();
        o.insert(QStringLiteral("password"), QString::fromLatin1(kMascara));
        corpo = QString::fromUtf8(json(o));
    }
    QJsonObject linha{{QStringLiteral("quando"), r.quando.toString(Qt::ISODateWithMs)},
                      {QStringLiteral("metodo"), QString::fromLatin1(r.metodo)},
                      {QStringLiteral("caminho"), r.caminho},
                      {QStringLiteral("consulta"), r.consulta},
                      {QStringLiteral("cabecalhos"), cabecalhos},
                      {QStringLiteral("corpo"), corpo}};
    // Flushed per line so the file is complete even if the process is killed during a run.
    m_registro->write(json(linha) + '\n');
    m_registro->flush();
}

// 24 random bytes fill six 32-bit words and become 48 hex characters. Tokens are only ever added
// to m_tokens, so every token issued stays valid for the server's lifetime.
QString ServicoEcotrace::novoToken()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString token = QString::fromLatin1(bytes.toHex());
    m_tokens.insert(token);
    return token;
}

// With bearer the token is whatever follows "Bearer " in Authorization, case-sensitive prefix;
// otherwise it is the x-access-token header. An empty token is rejected before the set lookup.
bool ServicoEcotrace::tokenValido(const RequisicaoRecebida &r, bool bearer) const
{
    QByteArray token;
    if (bearer) {
        const QByteArray autorizacao = r.cabecalho("Authorization");
        if (!autorizacao.startsWith("Bearer "))
            return false;
        token = autorizacao.mid(7);
    } else {
        token = r.cabecalho("x-access-token");
    }
    return !token.isEmpty() && m_tokens.contains(QString::fromUtf8(token));
}

// Scripted entries are tried in insertion order and the first whose path substring and method both
// match wins. *saida receives the entry before its count drops. An entry scripted with vezes 0 or
// less still answers once, then is removed.
bool ServicoEcotrace::consumirRoteiro(const RequisicaoRecebida &r, RespostaRoteirizada *saida)
{
    for (qsizetype i = 0; i < m_roteiro.size(); ++i) {
        RespostaRoteirizada &item = m_roteiro[i];
        if (!item.caminho.isEmpty() && !r.caminho.contains(item.caminho))
            continue;
        if (!item.metodo.isEmpty() && item.metodo.compare(r.metodo, Qt::CaseInsensitive) != 0)
            continue;
        *saida = item;
        if (--item.vezes <= 0)
            m_roteiro.removeAt(i);
        return true;
    }
    return false;
}

// The default ECOTRACE behaviour. Authentication checks come first, then operation lookup, token,
// HTTP method, and parameters or body shape, in that order. So a request with both a bad token and
// the wrong verb gets 401, not 405.
ServicoEcotrace::Resposta ServicoEcotrace::responderNormal(const RequisicaoRecebida &r)
{
    // The SOAP-like operations' error shape: {"<campo>": texto, "success": false}.
    const auto erro = [](int status, const QString &campo, const QString &texto) {
        return Resposta{status, json({{campo, texto}, {QStringLiteral("success"), false}})};
    };

    if (r.caminho.endsWith(QLatin1String("/Ecotrace/Autenticacao"))) {
        if (r.metodo != "POST")
            return erro(405, QStringLiteral("error"), QStringLiteral("Método não permitido"));
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
        if (!doc.isObject())
            return erro(400, QStringLiteral("error"), QStringLiteral("Corpo da autenticação inválido"));
        const QJsonObject o = doc.object();
        // An empty configured CNPJ accepts any CNPJ, even a missing one. An empty configured
        // e-mail makes every login fail with 401.
        const bool cnpjConfere = m_credenciais.cnpj.isEmpty()
                                 || o.value(QStringLiteral("cnpj")).toString() == m_credenciais.cnpj;
        if (m_credenciais.email.isEmpty() || !cnpjConfere
            || o.value(QStringLiteral("email")).toString() != m_credenciais.email
            || o.value(QStringLiteral("password")).toString() != m_credenciais.senha)
            return erro(401, QStringLiteral("error"), QStringLiteral("Usuário ou senha inválidos"));
        return {200, json({{QStringLiteral("token"), novoToken()}, {QStringLiteral("success"), true}})};
    }

    // The REST login. A body that is not a JSON object parses to an empty object and so fails the
    // credential comparison. Errors use the {"message": ...} shape with no "success" field.
    if (r.caminho.endsWith(QLatin1String("/auth/get-token"))) {
        const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
        if (r.metodo != "POST" || m_credenciais.email.isEmpty()
            || o.value(QStringLiteral("email")).toString() != m_credenciais.email
            || o.value(QStringLiteral("password")).toString() != m_credenciais.senha)
            return {401, json({{QStringLiteral("message"), QStringLiteral("Credenciais inválidas")}})};
        return {200, json({{QStringLiteral("token"), novoToken()}})};
    }

    const QString operacao = operacaoDoCaminho(r.caminho);
    if (operacao.isEmpty())
        return erro(404, QStringLiteral("error"), QStringLiteral("Recurso não encontrado: %1").arg(r.caminho));

    // ConsultaSequencial is the REST operation: it takes a Bearer token and answers a bad one in
    // the {"message"} shape.
    const bool rest = operacao == QLatin1String("ConsultaSequencial");
    if (!tokenValido(r, rest)) {
        if (rest)
            return {401, json({{QStringLiteral("message"), QStringLiteral("Token inválido ou ausente")}})};
        return erro(401, QStringLiteral("error"), QStringLiteral("Token inválido ou ausente"));
    }
    // The two read operations must be GET; every other operation must be POST.
    const bool leitura = rest || operacao == QLatin1String("SolicitaCodigoBarras");
    if (r.metodo != (leitura ? "GET" : "POST"))
        return erro(405, QStringLiteral("error"), QStringLiteral("Método não permitido"));

    if (operacao == QLatin1String("ConsultaSequencial")) {
        const QUrlQuery q(r.consulta);
        // Echoes the query values back; an absent parameter comes back as an empty string, and
        // "found" is always true.
        return {200, json({{QStringLiteral("sequenceNr"), q.queryItemValue(QStringLiteral("sequenceNr"))},
                           {QStringLiteral("sideNr"), q.queryItemValue(QStringLiteral("sideNr"))},
                           {QStringLiteral("slaughterDt"), q.queryItemValue(QStringLiteral("slaughterDt"))},
                           {QStringLiteral("found"), true},
                           {QStringLiteral("success"), true}})};
    }
    // All four query parameters must be present, even with empty values. Each success returns the
    // next code of a counter that starts at 7890000000000, so the first code handed out is
    // 7890000000001.
    if (operacao == QLatin1String("SolicitaCodigoBarras")) {
        const QUrlQuery q(r.consulta);
        for (const char *nome : {"in_dt_abate", "in_nr_sequencial", "in_nr_lote_abate", "in_nr_lado"})
            if (!q.hasQueryItem(QLatin1String(nome)))
                return erro(400, QStringLiteral("error"), QStringLiteral("Parâmetro ausente: %1").arg(QLatin1String(nome)));
        return {200, json({{QStringLiteral("msg"), QStringLiteral("Código gerado")},
                           {QStringLiteral("success"), true},
                           {QStringLiteral("codigo_barras"), QString::number(++m_codigoBarras)}})};
    }
    // EscalaAbate must carry a JSON array and the other POST operations a JSON object;
    // CancelaPesoMorto's body is not checked at all.
    if (operacao != QLatin1String("CancelaPesoMorto")) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
        const bool formaCerta = operacao == QLatin1String("EscalaAbate") ? doc.isArray() : doc.isObject();
        if (!formaCerta)
            return erro(400, QStringLiteral("error"), QStringLiteral("JSON inválido"));
    }
    return {200, json({{QStringLiteral("msg"), operacao + QStringLiteral(" recebido")},
                       {QStringLiteral("success"), true}})};
}

ServicoEcotrace::Resposta ServicoEcotrace::responderControle(const QHttpServerRequest &request)
{
    // Control requests are never recorded or logged and are never matched against the script.
    const QString caminho = request.url().path();
    const QByteArray metodo = nomeMetodo(request);
    // Answers any HTTP method.
    if (caminho == QLatin1String("/_controle/saude"))
        return {200, json({{QStringLiteral("ok"), true}})};
    if (caminho == QLatin1String("/_controle/requisicoes")) {
        // Any method other than DELETE lists the requests.
        if (metodo == "DELETE") {
            m_requisicoes.clear();
            return {200, json({{QStringLiteral("ok"), true}})};
        }
        QJsonArray lista;
        for (const auto &r : m_requisicoes) {
            QJsonArray cabecalhos;
            // Headers go out as [name, value] pairs rather than an object, so their order and
            // duplicate names survive.
            for (const auto &[nome, valor] : r.cabecalhos)
                cabecalhos.append(QJsonArray{QString::fromLatin1(nome), QString::fromUtf8(valor)});
            lista.append(QJsonObject{{QStringLiteral("metodo"), QString::fromLatin1(r.metodo)},
                                     {QStringLiteral("caminho"), r.caminho},
                                     {QStringLiteral("consulta"), r.consulta},
                                     {QStringLiteral("cabecalhos"), cabecalhos},
                                     {QStringLiteral("corpo"), QString::fromUtf8(r.corpo)}});
        }
        return {200, QJsonDocument(lista).toJson(QJsonDocument::Compact)};
    }
    if (caminho == QLatin1String("/_controle/roteiro")) {
        if (metodo == "DELETE") {
            m_roteiro.clear();
            return {200, json({{QStringLiteral("ok"), true}})};
        }
        const QJsonDocument doc = QJsonDocument::fromJson(request.body());
        // An invalid body parses to a null document whose object() is empty. The check on the next
        // line rejects it before the empty item is used.
        QJsonArray itens = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        if (!doc.isArray() && !doc.isObject())
            return {400, json({{QStringLiteral("error"), QStringLiteral("JSON inválido")}})};
        for (const auto &v : itens) {
            // An array element that is not an object becomes an empty object, that is, an entry
            // with every default: any path, any method, one use, normal answer.
            const QJsonObject o = v.toObject();
            RespostaRoteirizada r;
            r.caminho = o.value(QStringLiteral("caminho")).toString();
            r.metodo = o.value(QStringLiteral("metodo")).toString().toLatin1();
            // Defaults mirror RespostaRoteirizada: one use, status 0 (normal answer), JSON content
            // type, no delay.
            r.vezes = o.value(QStringLiteral("vezes")).toInt(1);
            r.status = o.value(QStringLiteral("status")).toInt(0);
            r.corpo = o.value(QStringLiteral("corpo")).toString().toUtf8();
            r.tipoConteudo = o.value(QStringLiteral("tipoConteudo")).toString(QStringLiteral("application/json")).toLatin1();
            r.atrasoMs = o.value(QStringLiteral("atrasoMs")).toInt(0);
            r.fecharConexao = o.value(QStringLiteral("fecharConexao")).toBool(false);
            r.encerrarConexao = o.value(QStringLiteral("encerrarConexao")).toBool(false);
            r.gotejarMs = o.value(QStringLiteral("gotejarMs")).toInt(0);
            r.bruto = o.value(QStringLiteral("bruto")).toString().toUtf8();
            m_roteiro.append(r);
        }
        return {200, json({{QStringLiteral("ok"), true}})};
    }
    return {404, json({{QStringLiteral("error"), QStringLiteral("Controle desconhecido")}})};
}

// The integer status is cast straight to the responder's status enum.
void ServicoEcotrace::enviar(QHttpServerResponder &responder, const Resposta &resposta)
{
    responder.write(resposta.corpo, resposta.tipoConteudo,
                    static_cast<QHttpServerResponder::StatusCode>(resposta.status));
}

// Always returns true, so every non-control request is handled here. The request is recorded and
// logged before the script is consulted, so dropped or stalled requests still appear in
// /_controle/requisicoes.
bool ServicoEcotrace::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (request.url().path().startsWith(QLatin1String("/_controle/"))) {
        QHttpServerResponder responder = makeResponder(request, socket);
        enviar(responder, responderControle(request));
        return true;
    }

    RequisicaoRecebida r;
    r.metodo = nomeMetodo(request);
    r.caminho = request.url().path();
    r.consulta = request.url().query(QUrl::FullyEncoded);
    r.cabecalhos = request.headers();
    r.corpo = request.body();
    r.quando = QDateTime::currentDateTime();
    m_requisicoes.append(r);
    gravarRegistro(r);

    RespostaRoteirizada roteiro;
    const bool roteirizada = consumirRoteiro(r, &roteiro);
    // Closing takes precedence over every other scripted field. When both flags are set,
    // fecharConexao wins and the socket is aborted (reset) instead of closed in order.
    if (roteirizada && (roteiro.fecharConexao || roteiro.encerrarConexao)) {
        const bool emOrdem = !roteiro.fecharConexao;
        // The socket is the timer's context object, so the timer is cancelled if the socket is
        // destroyed before atrasoMs pass.
        QTimer::singleShot(roteiro.atrasoMs, Qt::PreciseTimer, socket, [socket, emOrdem] {
            if (emOrdem)
                socket->disconnectFromHost();
            else
                socket->abort();
        });
        return true;
    }
    // Raw bytes replace the whole HTTP answer, so status, body and trickling are ignored. The
    // QPointer and state check skip the write if the client left during the delay.
    if (roteirizada && !roteiro.bruto.isEmpty()) {
        QPointer<QTcpSocket> conexao(socket);
        const QByteArray bruto = roteiro.bruto;
        QTimer::singleShot(roteiro.atrasoMs, Qt::PreciseTimer, this, [conexao, bruto] {
            if (!conexao || conexao->state() != QAbstractSocket::ConnectedState)
                return;
            conexao->write(bruto);
            conexao->flush();
            conexao->disconnectFromHost();
        });
        return true;
    }
    // The normal answer is computed even when the script overrides it. An authentication request
    // therefore still adds a token to m_tokens while the client receives the scripted reply.
    Resposta resposta = responderNormal(r);
    if (roteirizada && roteiro.status != 0) {
        QByteArray corpo = roteiro.corpo;
        // "${token}" takes the x-access-token header first and falls back to the Bearer token.
        // With neither, every occurrence is replaced by nothing.
        QByteArray token = r.cabecalho("x-access-token");
        if (token.isEmpty() && r.cabecalho("Authorization").startsWith("Bearer "))
            token = r.cabecalho("Authorization").mid(7);
        corpo.replace("${token}", token);
        resposta = Resposta{roteiro.status, corpo, roteiro.tipoConteudo};
    }

    // Trickling uses the response as settled above, scripted or normal, and starts after atrasoMs.
    if (roteirizada && roteiro.gotejarMs > 0) {
        QPointer<QTcpSocket> conexao(socket);
        const int intervalo = roteiro.gotejarMs;
        QTimer::singleShot(roteiro.atrasoMs, Qt::PreciseTimer, this, [this, conexao, resposta, intervalo] {
            if (conexao && conexao->state() == QAbstractSocket::ConnectedState)
                gotejar(conexao, resposta, intervalo);
        });
        return true;
    }
    if (roteirizada && roteiro.atrasoMs > 0) {
        // Stalls: the answer goes out later, if the client is still there.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        QPointer<QTcpSocket> conexao(socket);
        QTimer::singleShot(roteiro.atrasoMs, Qt::PreciseTimer, this, [this, responder, conexao, resposta] {
            if (conexao && conexao->state() == QAbstractSocket::ConnectedState) {
                enviar(*responder, resposta);
                // Out now, not at the next turn of the event loop: the
                // answer's time is the one scripted.
                conexao->flush();
            }
        });
        return true;
    }
    // No script, or one with status only and no delay: answered at once through the normal
    // responder.
    QHttpServerResponder responder = makeResponder(request, socket);
    enviar(responder, resposta);
    return true;
}

// The whole answer, written by hand one byte at a time (a peer that keeps
// the connection busy without ever finishing in reasonable time).
void ServicoEcotrace::gotejar(QTcpSocket *socket, const Resposta &resposta, int intervaloMs)
{
    // Reason phrase is "OK" for 2xx and "Erro" otherwise. The headers announce the exact body
    // length and Connection: close.
    const QByteArray motivo = resposta.status >= 200 && resposta.status < 300 ? "OK" : "Erro";
    const QByteArray bruto = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + motivo
                             + "\r\nContent-Type: " + resposta.tipoConteudo
                             + "\r\nContent-Length: " + QByteArray::number(resposta.corpo.size())
                             + "\r\nConnection: close\r\n\r\n" + resposta.corpo;
    // Parented to the socket, so the timer dies with the connection and never writes to a
    // destroyed socket.
    auto *relogio = new QTimer(socket);
    relogio->setTimerType(Qt::PreciseTimer);
    // Shared so every copy of the lambda advances the same offset.
    auto posicao = std::make_shared<qsizetype>(0);
    connect(relogio, &QTimer::timeout, socket, [socket, relogio, bruto, posicao] {
        // One byte per tick. After the last byte, the following tick stops the timer and closes,
        // so a 100-byte answer takes 101 ticks of intervaloMs.
        if (*posicao >= bruto.size()) {
            relogio->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(bruto.mid((*posicao)++, 1));
        socket->flush();
    });
    relogio->start(intervaloMs);
}

// Fixed 404 in the operations' error shape, without the "success" field.
void ServicoEcotrace::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    enviar(responder, {404, json({{QStringLiteral("error"), QStringLiteral("Recurso não encontrado")}})});
}

} // namespace rastro
