#include "cliente_http.h"

#include "db/log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace rastro {

namespace {

bool falhaDeSocket(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

} // namespace

ClienteHttp::ClienteHttp() = default;
ClienteHttp::~ClienteHttp() = default;

void ClienteHttp::adicionarCabecalho(const QByteArray &nome, const QByteArray &valor)
{
    m_cabecalhos.append({nome, valor});
}

QString ClienteHttp::textoTempoConexao(int ms)
{
    return QStringLiteral("Tempo de conexão esgotado (%1 ms)").arg(ms);
}

QString ClienteHttp::textoTempoLeitura(int ms)
{
    return QStringLiteral("Tempo de leitura esgotado (%1 ms)").arg(ms);
}

RespostaHttp ClienteHttp::requisitar(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo)
{
    if (!QCoreApplication::instance())
        throw ErroHttp(ErroHttp::Tipo::Outro, QStringLiteral("Cliente HTTP sem aplicação Qt em execução"));
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw ErroHttp(ErroHttp::Tipo::Outro, QStringLiteral("Endereço inválido: %1").arg(url.toString()));
    if (!m_rede)
        m_rede = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[nome, valor] : m_cabecalhos)
        req.setRawHeader(nome, valor);
    m_ultimaUrl = url;

    QNetworkReply *reply = nullptr;
    if (metodo == "GET")
        reply = m_rede->get(req);
    else if (metodo == "POST")
        reply = m_rede->post(req, corpo);
    else if (metodo == "PUT")
        reply = m_rede->put(req, corpo);
    else
        reply = m_rede->sendCustomRequest(req, metodo, corpo);
    std::unique_ptr<QNetworkReply> dono(reply);

    // Connecting is bounded by the connect time-out; once the request has
    // gone out, every wait for the answer's next bytes by the read time-out.
    bool enviada = false;
    bool esgotado = false;
    QTimer relogio;
    relogio.setSingleShot(true);
    QEventLoop laco;
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
        esgotado = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &laco, [&] {
        enviada = true;
        relogio.start(m_tempoLeituraMs);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &laco, [&] { relogio.start(m_tempoLeituraMs); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &laco, [&] { relogio.start(m_tempoLeituraMs); });
    QObject::connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    relogio.start(m_tempoConexaoMs);
    if (!reply->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    relogio.stop();

    const QNetworkReply::NetworkError erro = reply->error();
    const QVariant atributoStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    qCDebug(lcEcotrace) << metodo << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                        << "status" << atributoStatus.toInt() << "erro" << erro;

    if (esgotado || erro == QNetworkReply::OperationCanceledError) {
        if (enviada)
            throw ErroHttp(ErroHttp::Tipo::TempoLeitura, textoTempoLeitura(m_tempoLeituraMs));
        throw ErroHttp(ErroHttp::Tipo::TempoConexao, textoTempoConexao(m_tempoConexaoMs));
    }
    if (atributoStatus.isValid()) {
        const int status = atributoStatus.toInt();
        const QByteArray corpoResposta = reply->readAll();
        if (status < 200 || status > 299) {
            const QString motivo = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            throw ErroHttp(ErroHttp::Tipo::Status, QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(motivo).trimmed(),
                           status, corpoResposta);
        }
        if (erro == QNetworkReply::NoError)
            return {status, corpoResposta};
    }
    if (falhaDeSocket(erro))
        throw ErroHttp(ErroHttp::Tipo::Socket, QStringLiteral("Socket Error - %1").arg(reply->errorString()));
    if (erro != QNetworkReply::NoError)
        throw ErroHttp(ErroHttp::Tipo::Outro, reply->errorString());
    return {atributoStatus.toInt(), reply->readAll()};
}

} // namespace rastro
