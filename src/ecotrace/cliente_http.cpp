/*
 * Sends one HTTP/1.1 request per call over a QTcpSocket or QSslSocket and waits for the answer in
 * a nested QEventLoop, so a caller on the GUI or a worker thread gets a blocking call. Settings
 * come from an INI file and environment variables: the CA bundle and the attempt limit. requisitar
 * writes the whole request once, moves through connect, handshake, send and read phases, and feeds
 * arriving bytes to LeitorResposta, which parses the status line, the headers and the body under a
 * size limit. Two timers bound each wait and the whole attempt. A Tentativa object lets several
 * calls share one overall deadline, and each failure surfaces as an ErroHttp carrying a Portuguese
 * message.
 */
#include "cliente_http.h"

#include "configuracao.h"

#include "db/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/ioctl.h>

namespace rastro {

// ---------------------------------------------------------------- settings

QString ConfiguracaoEcotrace::caminhoPadrao()
{
    // An explicit file path in RASTRO_ECOTRACE_CONFIG wins. Otherwise the file is
    // rastro/ecotrace.ini under XDG_CONFIG_HOME, or under $HOME/.config when that variable is
    // empty or unset.
    const QByteArray env = qgetenv("RASTRO_ECOTRACE_CONFIG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rastro/ecotrace.ini");
}

ConfiguracaoEcotrace ConfiguracaoEcotrace::carregar()
{
    ConfiguracaoEcotrace cfg = carregar(caminhoPadrao());
    // The environment's CA bundle overrides the one read from the file.
    const QByteArray ca = qgetenv("RASTRO_ECOTRACE_CA_BUNDLE");
    if (!ca.isEmpty())
        cfg.caBundle = QString::fromLocal8Bit(ca);
    return cfg;
}

ConfiguracaoEcotrace ConfiguracaoEcotrace::carregar(const QString &arquivo)
{
    ConfiguracaoEcotrace cfg;
    // Section names match case-sensitively and key names case-insensitively; unknown keys are
    // ignored. tentativaMs must be a positive integer, otherwise the default is kept: "0" or "abc"
    // leave it unchanged.
    lerArquivoIni(arquivo, [&](const QString &secao, const QString &chave, const QString &valor) {
        if (secao == QLatin1String("tls") && chave.compare(QLatin1String("caBundle"), Qt::CaseInsensitive) == 0) {
            cfg.caBundle = valor;
        } else if (secao == QLatin1String("tempos")
                   && chave.compare(QLatin1String("tentativaMs"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int ms = valor.toInt(&ok);
            if (ok && ms > 0)
                cfg.tempoTentativaMs = ms;
        }
    });
    return cfg;
}

// ---------------------------------------------------------------- one exchange

namespace {

// The system's reasons in Portuguese (Qt's own texts are English).
QString textoErroSocket(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("conexão recusada");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("o serviço fechou a conexão");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("servidor não encontrado");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("tempo esgotado");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("erro de rede");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("recursos do sistema esgotados");
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QStringLiteral("falha no proxy");
    default:
        // Unlisted errors keep Qt's numeric code so the message still identifies them.
        return QStringLiteral("erro de comunicação (código %1)").arg(int(e));
    }
}

QString textoSocketInalcancavel(const QAbstractSocket &s)
{
    return QStringLiteral("Socket Error - %1").arg(textoErroSocket(s.error()));
}

// Many chain-building errors share one text, so the operator sees one cause instead of several
// OpenSSL variants.
QString textoErroTls(const QSslError &e, const QString &host)
{
    switch (e.error()) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("o certificado do serviço não foi emitido por uma autoridade certificadora confiável");
    case QSslError::SelfSignedCertificate:
        return QStringLiteral("o certificado do serviço é autoassinado e não é confiável");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("o certificado do serviço ainda não é válido");
    case QSslError::CertificateExpired:
        return QStringLiteral("o certificado do serviço expirou");
    case QSslError::HostNameMismatch:
        return QStringLiteral("o certificado do serviço não vale para o nome \"%1\"").arg(host);
    case QSslError::CertificateRevoked:
        return QStringLiteral("o certificado do serviço foi revogado");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("o serviço não apresentou certificado");
    case QSslError::CertificateSignatureFailed:
    case QSslError::UnableToDecryptCertificateSignature:
    case QSslError::UnableToDecodeIssuerPublicKey:
        return QStringLiteral("a assinatura do certificado do serviço não confere");
    case QSslError::InvalidNotBeforeField:
    case QSslError::InvalidNotAfterField:
        return QStringLiteral("o certificado do serviço tem datas de validade ilegíveis");
    case QSslError::InvalidCaCertificate:
    case QSslError::PathLengthExceeded:
    case QSslError::InvalidPurpose:
    case QSslError::CertificateRejected:
        return QStringLiteral("o certificado do serviço foi recusado");
    default:
        return QStringLiteral("o certificado do serviço foi recusado (código %1)").arg(int(e.error()));
    }
}

// Reads one HTTP/1.1 answer as its bytes arrive, keeping at most `limite`
// bytes of body.
class LeitorResposta {
public:
    // semCorpo is set for HEAD requests; limite caps the kept body bytes.
    LeitorResposta(bool semCorpo, qint64 limite) : m_semCorpo(semCorpo), m_limite(limite) {}

    // Takes more bytes; false (with the reason) when they are not valid HTTP
    // or the body passes the limit.
    bool receber(const QByteArray &dados, QString *erro)
    {
        // Bytes that arrive after the answer is complete are appended but never parsed.
        m_buffer += dados;
        while (!m_completa) {
            if (!m_cabecalhoLido) {
                // The buffer size is saved so that a skipped interim head can be told apart from a
                // head that is still partial. For example, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1
                // 200 OK…" arriving in one chunk: the first pass removes the 100 head and leaves
                // m_cabecalhoLido false, the buffer has shrunk, and the loop parses the 200 head.
                const qsizetype antes = m_buffer.size();
                if (!lerCabecalho(erro))
                    return false;
                if (m_cabecalhoLido)
                    continue;
                // An interim answer (100 Continue) was skipped: the final
                // one may be in the same bytes.
                if (m_buffer.size() < antes)
                    continue;
                return true; // wait for the rest of the head
            }
            // The limit is tested after each chunk is taken in, so the reason can name the status
            // read from the head.
            if (!lerCorpo(erro))
                return false;
            if (m_corpo.size() > m_limite) {
                m_grandeDemais = true;
                *erro = ClienteHttp::textoRespostaGrande(m_status);
                return false;
            }
            return true;
        }
        return true;
    }

    // The peer closed its side. True when that ends a complete answer.
    bool fimDaConexao()
    {
        // Only a body with neither length nor chunking ends at the close. A close in the middle of
        // a sized or chunked body leaves the answer incomplete and returns false.
        if (m_cabecalhoLido && m_modo == Modo::AteFechar) {
            m_completa = true;
            return true;
        }
        return m_completa;
    }

    bool completa() const { return m_completa; }
    bool grandeDemais() const { return m_grandeDemais; }
    bool recebeuAlgo() const { return m_recebeuAlgo; }
    int status() const { return m_status; }
    const QByteArray &corpo() const { return m_corpo; }
    const QByteArray &motivo() const { return m_motivo; }

    void marcarRecebido() { m_recebeuAlgo = true; }

private:
    enum class Modo { Tamanho, Blocos, AteFechar };

    bool lerCabecalho(QString *erro)
    {
        // The head ends at the first blank line. Without one, more than 256 KiB of buffered bytes
        // is refused rather than waited on.
        const qsizetype fim = m_buffer.indexOf("\r\n\r\n");
        if (fim < 0) {
            if (m_buffer.size() > 256 * 1024) {
                *erro = QStringLiteral("cabeçalho da resposta grande demais");
                return false;
            }
            return true;
        }
        // The lines are split on '\n' only; the trailing '\r' of each one is removed by trimmed()
        // below.
        const QList<QByteArray> linhas = m_buffer.left(fim).split('\n');
        m_buffer.remove(0, fim + 4);

        const QByteArray primeira = linhas.value(0).trimmed();
        // "HTTP/1.1 200 OK"
        if (!primeira.startsWith("HTTP/1.") || primeira.size() < 12 || primeira.at(8) != ' ') {
            *erro = QStringLiteral("linha de estado inválida");
            return false;
        }
        bool ok = false;
        const int status = primeira.mid(9, 3).toInt(&ok);
        if (!ok || status < 100 || status > 999) {
            *erro = QStringLiteral("código de estado inválido");
            return false;
        }
        qint64 tamanho = -1;
        bool blocos = false;
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas.at(i).trimmed();
            const qsizetype doisPontos = linha.indexOf(':');
            if (doisPontos <= 0)
                continue;
            const QByteArray nome = linha.left(doisPontos).trimmed().toLower();
            const QByteArray valor = linha.mid(doisPontos + 1).trimmed();
            // Header names are compared in lowercase. A repeated Content-Length keeps its last
            // value, and chunked encoding takes precedence over any length when the mode is chosen
            // below.
            if (nome == "content-length") {
                bool okTamanho = false;
                tamanho = valor.toLongLong(&okTamanho);
                if (!okTamanho || tamanho < 0) {
                    *erro = QStringLiteral("Content-Length inválido");
                    return false;
                }
            } else if (nome == "transfer-encoding") {
                blocos = valor.toLower().contains("chunked");
            }
        }
        // An interim answer (100 Continue and the like) is skipped.
        if (status < 200 && status != 101)
            return true;
        // A declared length over the limit is refused before any body byte is read. Chunked and
        // close-delimited bodies are checked only as they arrive.
        if (!blocos && tamanho > m_limite && !m_semCorpo && status != 204 && status != 304) {
            // Known from the head: nothing of the body is read.
            m_grandeDemais = true;
            *erro = ClienteHttp::textoRespostaGrande(status);
            return false;
        }

        m_status = status;
        m_motivo = primeira.mid(13).trimmed();
        m_cabecalhoLido = true;
        // HEAD, 204 and 304 never carry a body, whatever length the head declares.
        if (m_semCorpo || status == 204 || status == 304) {
            m_completa = true;
        } else if (blocos) {
            m_modo = Modo::Blocos;
        } else if (tamanho >= 0) {
            m_modo = Modo::Tamanho;
            m_falta = tamanho;
            // Content-Length: 0 completes the answer at the head.
            if (m_falta == 0)
                m_completa = true;
        } else {
            m_modo = Modo::AteFechar;
        }
        return true;
    }

    bool lerCorpo(QString *erro)
    {
        switch (m_modo) {
        case Modo::AteFechar:
            m_corpo += m_buffer;
            m_buffer.clear();
            return true;
        case Modo::Tamanho: {
            // At most the remaining declared length is taken; any bytes beyond it stay in the
            // buffer unread.
            const qsizetype n = qsizetype(qMin<qint64>(m_falta, m_buffer.size()));
            m_corpo += m_buffer.left(n);
            m_buffer.remove(0, n);
            m_falta -= n;
            if (m_falta == 0)
                m_completa = true;
            return true;
        }
        case Modo::Blocos:
            return lerBlocos(erro);
        }
        return true;
    }

    // "size[;ext]\r\n" data "\r\n" ... "0\r\n" [trailers] "\r\n"
    bool lerBlocos(QString *erro)
    {
        // Trace of "5\r\nhello\r\n0\r\n\r\n": the line "5" sets m_falta to 5, "hello" is copied,
        // and the "\r\n" after it is checked. Then the line "0" marks the last chunk, and the
        // empty trailer line completes the answer. Each step returns true to wait whenever the
        // bytes it needs have not yet arrived.
        for (;;) {
            if (m_falta > 0) {
                const qsizetype n = qsizetype(qMin<qint64>(m_falta, m_buffer.size()));
                m_corpo += m_buffer.left(n);
                m_buffer.remove(0, n);
                m_falta -= n;
                if (m_falta > 0)
                    return true;
                m_esperaFimBloco = true;
            }
            if (m_esperaFimBloco) {
                if (m_buffer.size() < 2)
                    return true;
                if (!m_buffer.startsWith("\r\n")) {
                    *erro = QStringLiteral("bloco da resposta mal terminado");
                    return false;
                }
                m_buffer.remove(0, 2);
                m_esperaFimBloco = false;
            }
            const qsizetype fimLinha = m_buffer.indexOf("\r\n");
            if (fimLinha < 0) {
                // An unterminated chunk-size or trailer line longer than 8 KiB is refused.
                if (m_buffer.size() > 8 * 1024) {
                    *erro = QStringLiteral("linha de bloco grande demais");
                    return false;
                }
                return true;
            }
            const QByteArray linha = m_buffer.left(fimLinha);
            if (m_ultimoBloco) {
                // Trailer lines until an empty one.
                m_buffer.remove(0, fimLinha + 2);
                if (linha.isEmpty()) {
                    m_completa = true;
                    return true;
                }
                continue;
            }
            m_buffer.remove(0, fimLinha + 2);
            const qsizetype pontoVirgula = linha.indexOf(';');
            bool ok = false;
            // The size is hexadecimal, and extensions after ';' are dropped: "1a;x=y" gives 26.
            const qint64 tamanho = (pontoVirgula < 0 ? linha : linha.left(pontoVirgula)).trimmed().toLongLong(&ok, 16);
            if (!ok || tamanho < 0) {
                *erro = QStringLiteral("tamanho de bloco inválido");
                return false;
            }
            if (tamanho == 0)
                m_ultimoBloco = true;
            else
                m_falta = tamanho;
        }
    }

    bool m_semCorpo;
    qint64 m_limite;
    QByteArray m_buffer;
    QByteArray m_corpo;
    QByteArray m_motivo;
    int m_status = 0;
    bool m_cabecalhoLido = false;
    bool m_completa = false;
    bool m_grandeDemais = false;
    bool m_recebeuAlgo = false;
    Modo m_modo = Modo::AteFechar;
    // m_falta counts the body bytes still owed, either the declared length or the current chunk's
    // size.
    qint64 m_falta = 0;
    bool m_esperaFimBloco = false;
    bool m_ultimoBloco = false;
};

// IPv6 literals get brackets, and the port is added only when it differs from the scheme's
// default. For example, https on port 8443 gives "host:8443", while port 443 gives just "host".
QByteArray cabecalhoHost(const QUrl &url, int portaPadrao)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int porta = url.port(-1);
    if (porta >= 0 && porta != portaPadrao)
        host += ':' + QByteArray::number(porta);
    return host;
}

} // namespace

// The default constructor loads the settings from the file and environment on each construction.
ClienteHttp::ClienteHttp() : ClienteHttp(ConfiguracaoEcotrace::carregar()) {}

ClienteHttp::ClienteHttp(const ConfiguracaoEcotrace &configuracao)
    : m_tempoTentativaMs(configuracao.tempoTentativaMs), m_caBundle(configuracao.caBundle)
{
}

ClienteHttp::~ClienteHttp() = default;

// Clearing the cache makes the next TLS connection reread the new file.
void ClienteHttp::setCaBundle(const QString &arquivo)
{
    m_caBundle = arquivo;
    m_certificados.reset();
}

// Only the outermost Tentativa starts the deadline and owns it. A nested one finds it already set,
// and its destructor leaves it in place, so every request made inside the outer one shares a
// single overall budget.
ClienteHttp::Tentativa::Tentativa(ClienteHttp &cliente) : m_cliente(cliente), m_dona(!cliente.m_fimTentativa)
{
    if (m_dona)
        m_cliente.m_fimTentativa = QDeadlineTimer(m_cliente.m_tempoTentativaMs, Qt::PreciseTimer);
}

ClienteHttp::Tentativa::~Tentativa()
{
    if (m_dona)
        m_cliente.m_fimTentativa.reset();
}

void ClienteHttp::adicionarCabecalho(const QByteArray &nome, const QByteArray &valor)
{
    // Headers accumulate in call order, duplicates included. Every request from this client sends
    // all of them.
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

QString ClienteHttp::textoTempoEnvio(int ms)
{
    return QStringLiteral("Tempo de envio esgotado (%1 ms)").arg(ms);
}

QString ClienteHttp::textoTempoTentativa(int ms)
{
    return QStringLiteral("Tempo limite da tentativa esgotado (%1 ms): o serviço não concluiu a resposta").arg(ms);
}

QString ClienteHttp::textoConexaoEncerrada()
{
    return QStringLiteral("O serviço encerrou a conexão sem responder");
}

QString ClienteHttp::textoRespostaIncompleta()
{
    return QStringLiteral("O serviço encerrou a conexão antes de concluir a resposta");
}

QString ClienteHttp::textoRespostaGrande(int status)
{
    return QStringLiteral("A resposta do serviço (HTTP %1) passa do limite de %2 bytes e não foi lida")
        .arg(status)
        .arg(TamanhoMaximoResposta);
}

// Cuts at limite characters without splitting a surrogate pair. For example, with 500 characters
// and limite 200, 200 are kept plus " [… 300 caracteres omitidos]". If character 199 is a high
// surrogate, the cut is at 199 and 301 are omitted.
QString TrechoResposta(const QString &texto, qsizetype limite)
{
    if (texto.size() <= limite)
        return texto;
    qsizetype corte = limite;
    if (corte > 0 && texto.at(corte - 1).isHighSurrogate())
        --corte;
    return texto.left(corte) + QStringLiteral(" [… %1 caracteres omitidos]").arg(texto.size() - corte);
}

QList<QSslCertificate> ClienteHttp::certificadosExtras()
{
    if (m_caBundle.isEmpty())
        return {};
    // The bundle is read once and cached. A file with no readable PEM certificate throws, and
    // because nothing is cached in that case, the next call tries again.
    if (!m_certificados) {
        const QList<QSslCertificate> lista = QSslCertificate::fromPath(m_caBundle, QSsl::Pem);
        if (lista.isEmpty())
            throw ErroHttp(ErroHttp::Tipo::Outro,
                           QStringLiteral("Nenhum certificado legível no arquivo de autoridades certificadoras \"%1\"")
                               .arg(QDir::toNativeSeparators(m_caBundle)));
        m_certificados = lista;
    }
    return *m_certificados;
}

namespace {
// A process-wide provider of root certificates. The function is copied under the lock and called
// outside it, so a slow provider never blocks DefinirRaizesSistema.
std::mutex g_mutexRaizes;
std::function<QList<QSslCertificate>()> g_raizes;
} // namespace

void ClienteHttp::DefinirRaizesSistema(std::function<QList<QSslCertificate>()> raizes)
{
    std::lock_guard<std::mutex> trava(g_mutexRaizes);
    g_raizes = std::move(raizes);
}

QSslConfiguration ClienteHttp::configuracaoTls()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extras = certificadosExtras();
    std::function<QList<QSslCertificate>()> raizes;
    {
        std::lock_guard<std::mutex> trava(g_mutexRaizes);
        raizes = g_raizes;
    }
    // A provider replaces Qt's CA list entirely; only the bundle's certificates are added to it.
    if (raizes) {
        conf.setCaCertificates(raizes() + extras);
    } else if (!extras.isEmpty()) {
        // Adding certificates switches the on-demand loading of the system's
        // roots off: with a bundle, the roots are loaded here (once per
        // client) and the bundle goes beside them.
        if (!m_raizesSistema)
            m_raizesSistema = QSslConfiguration::systemCaCertificates();
        conf.setCaCertificates(conf.caCertificates() + *m_raizesSistema + extras);
    }
    // The peer is always verified; any TLS error ends the request rather than being ignored.
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return conf;
}

RespostaHttp ClienteHttp::requisitar(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo)
{
    // The nested event loop and the sockets need a running Qt application.
    if (!QCoreApplication::instance())
        throw ErroHttp(ErroHttp::Tipo::Outro, QStringLiteral("Cliente HTTP sem aplicação Qt em execução"));
    const bool tls = url.scheme() == QLatin1String("https");
    // Only http and https URLs with a host are accepted. Anything else is refused before a
    // connection is opened.
    if (!url.isValid() || url.host().isEmpty() || (!tls && url.scheme() != QLatin1String("http")))
        throw ErroHttp(ErroHttp::Tipo::Outro, QStringLiteral("Endereço inválido: %1").arg(url.toString()));
    const int portaPadrao = tls ? 443 : 80;
    const quint16 porta = quint16(url.port(portaPadrao));
    // m_ultimaUrl records the address even when the request later fails.
    m_ultimaUrl = url;

    // A line break in a header would let its value write headers (or a
    // request) of its own: nothing goes out. The value is not repeated, it
    // may be a secret.
    for (const auto &[nome, valor] : m_cabecalhos) {
        const auto quebra = [](const QByteArray &b) { return b.contains('\r') || b.contains('\n') || b.contains('\0'); };
        if (quebra(nome) || quebra(valor))
            throw ErroHttp(ErroHttp::Tipo::Outro,
                           QStringLiteral("O cabeçalho \"%1\" da requisição contém quebra de linha: nada foi enviado")
                               .arg(QString::fromLatin1(nome).simplified()));
    }

    // The request, written once.
    QByteArray alvo = url.path(QUrl::FullyEncoded).toLatin1();
    // An empty path becomes "/", and the encoded query is appended after '?'.
    if (alvo.isEmpty())
        alvo = "/";
    if (url.hasQuery())
        alvo += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray pedido = metodo + ' ' + alvo + " HTTP/1.1\r\nHost: " + cabecalhoHost(url, portaPadrao) + "\r\n";
    for (const auto &[nome, valor] : m_cabecalhos)
        pedido += nome + ": " + valor + "\r\n";
    // Every method other than GET and HEAD declares a length, so a POST with an empty body sends
    // "Content-Length: 0".
    if (metodo != "GET" && metodo != "HEAD")
        pedido += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    // Connection: close lets a body with no length end at the server's close, and no socket is
    // reused between calls.
    pedido += "Connection: close\r\n\r\n";
    pedido += corpo;

    // Inside a Tentativa the shared deadline is used; otherwise each call gets its own full
    // attempt limit.
    const QDeadlineTimer fim = m_fimTentativa ? *m_fimTentativa : QDeadlineTimer(m_tempoTentativaMs, Qt::PreciseTimer);
    if (fim.hasExpired())
        throw ErroHttp(ErroHttp::Tipo::TempoTentativa, textoTempoTentativa(m_tempoTentativaMs));

    std::unique_ptr<QTcpSocket> socket;
    QSslSocket *ssl = nullptr;
    if (tls) {
        auto s = std::make_unique<QSslSocket>();
        // The 64 KiB read buffer bounds how much Qt holds before ler drains it.
        s->setReadBufferSize(64 * 1024);
        s->setSslConfiguration(configuracaoTls());
        ssl = s.get();
        socket = std::move(s);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(64 * 1024);
    }

    // The phase decides what each timer expiry and each error means. Fim marks an outcome that is
    // already settled.
    enum class Fase { Conectando, Negociando, Enviando, Lendo, Fim };
    Fase fase = Fase::Conectando;
    // A HEAD answer is read without a body.
    LeitorResposta leitor(metodo == "HEAD", TamanhoMaximoResposta);
    std::optional<ErroHttp> falha;
    QStringList errosTls;
    QStringList errosTlsOriginais;

    QEventLoop laco;
    QTimer relogio; // connect, then each wait of the handshake, the sending and the reading
    relogio.setTimerType(Qt::PreciseTimer);
    relogio.setSingleShot(true);
    QTimer relogioTentativa; // the attempt's overall limit
    relogioTentativa.setTimerType(Qt::PreciseTimer);
    relogioTentativa.setSingleShot(true);

    // Only the first outcome counts. Later signals, including those raised by the abort below,
    // return early.
    const auto terminar = [&](std::optional<ErroHttp> erro) {
        if (fase == Fase::Fim)
            return;
        fase = Fase::Fim;
        falha = std::move(erro);
        relogio.stop();
        relogioTentativa.stop();
        laco.quit();
    };
    // The per-wait timer restarts as the request is written, so a stalled send is bounded too.
    const auto enviar = [&] {
        fase = Fase::Enviando;
        relogio.start(m_tempoLeituraMs);
        socket->write(pedido);
    };
    const auto fimDaConexao = [&] {
        if (fase == Fase::Fim)
            return;
        if (leitor.fimDaConexao()) {
            terminar(std::nullopt);
            return;
        }
        terminar(ErroHttp(ErroHttp::Tipo::Conexao,
                          leitor.recebeuAlgo() ? textoRespostaIncompleta() : textoConexaoEncerrada()));
    };
    // Bytes read before the request goes out are ignored. The timer restarts on each chunk, so the
    // read limit bounds each silence and not the whole transfer.
    const auto ler = [&] {
        if (fase == Fase::Fim || fase == Fase::Conectando || fase == Fase::Negociando)
            return;
        const QByteArray dados = socket->readAll();
        if (dados.isEmpty())
            return;
        leitor.marcarRecebido();
        // Answer bytes prove that the whole request has been written, even if bytesWritten has not
        // been handled yet.
        if (fase == Fase::Enviando && socket->bytesToWrite() == 0)
            fase = Fase::Lendo;
        relogio.start(m_tempoLeituraMs);
        QString motivo;
        if (!leitor.receber(dados, &motivo)) {
            terminar(ErroHttp(ErroHttp::Tipo::Resposta,
                              leitor.grandeDemais() ? motivo
                                                    : QStringLiteral("Resposta inválida do serviço: %1").arg(motivo)));
            return;
        }
        if (leitor.completa())
            terminar(std::nullopt);
    };

    // On TLS, the request waits for the encrypted signal; on plain TCP it is sent at once.
    QObject::connect(socket.get(), &QAbstractSocket::connected, &laco, [&] {
        if (fase != Fase::Conectando)
            return;
        if (tls) {
            // The handshake is a wait for the server's bytes.
            fase = Fase::Negociando;
            relogio.start(m_tempoLeituraMs);
            return;
        }
        enviar();
    });
    if (ssl) {
        QObject::connect(ssl, &QSslSocket::encrypted, &laco, [&] {
            if (fase == Fase::Negociando)
                enviar();
        });
        // The errors are only collected, in Portuguese without repeats and in Qt's wording for the
        // log. Since they are not ignored, the handshake fails and errorOccurred reports it.
        QObject::connect(ssl, &QSslSocket::sslErrors, &laco, [&](const QList<QSslError> &erros) {
            for (const QSslError &e : erros) {
                const QString texto = textoErroTls(e, url.host());
                if (!errosTls.contains(texto))
                    errosTls << texto;
                errosTlsOriginais << e.errorString();
            }
        });
    }
    // The phase moves to reading only once Qt's write buffer is empty.
    QObject::connect(socket.get(), &QIODevice::bytesWritten, &laco, [&] {
        if (fase != Fase::Enviando)
            return;
        if (socket->bytesToWrite() == 0)
            fase = Fase::Lendo;
        relogio.start(m_tempoLeituraMs);
    });
    QObject::connect(socket.get(), &QIODevice::readyRead, &laco, ler);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &laco, fimDaConexao);
    // TLS error kinds, or any error during the handshake, are reported as Tls. Errors while
    // connecting are reported as Socket. A remote close first reads what is left and then judges
    // whether the answer is complete. Anything else becomes a Conexao error.
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &laco, [&](QAbstractSocket::SocketError e) {
        if (fase == Fase::Fim)
            return;
        if (e == QAbstractSocket::SslHandshakeFailedError || e == QAbstractSocket::SslInvalidUserDataError
            || e == QAbstractSocket::SslInternalError || fase == Fase::Negociando) {
            qCWarning(lcEcotrace).noquote()
                << "TLS:" << (errosTlsOriginais.isEmpty() ? socket->errorString() : errosTlsOriginais.join(u"; "));
            const QString detalhe = errosTls.isEmpty() ? QStringLiteral("a negociação da conexão segura não se completou")
                                                       : errosTls.join(QStringLiteral("; "));
            terminar(ErroHttp(ErroHttp::Tipo::Tls,
                              QStringLiteral("Falha na conexão segura com o serviço: %1").arg(detalhe)));
            return;
        }
        if (fase == Fase::Conectando) {
            // Nothing was reached: refused, unknown host, no route.
            terminar(ErroHttp(ErroHttp::Tipo::Socket, textoSocketInalcancavel(*socket)));
            return;
        }
        if (e == QAbstractSocket::RemoteHostClosedError) {
            // Whatever arrived before the close is read first.
            if (socket->bytesAvailable() > 0)
                ler();
            fimDaConexao();
            return;
        }
        qCWarning(lcEcotrace).noquote() << "connection broken:" << socket->errorString();
        terminar(ErroHttp(ErroHttp::Tipo::Conexao,
                          QStringLiteral("A conexão com o serviço foi interrompida: %1").arg(textoErroSocket(e))));
    });
    // Before connecting, the limit used is m_tempoConexaoMs. Afterwards, bytes still waiting in
    // Qt's buffer or in the kernel, found through FIONREAD, restart the wait instead of failing.
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
        if (fase == Fase::Fim)
            return;
        if (fase == Fase::Conectando) {
            terminar(ErroHttp(ErroHttp::Tipo::TempoConexao, textoTempoConexao(m_tempoConexaoMs)));
            return;
        }
        // Bytes that arrived in time but were not yet handled count: their
        // notification is only behind this timer in the event loop.
        int pendentes = 0;
        if (socket->bytesAvailable() > 0
            || (::ioctl(int(socket->socketDescriptor()), FIONREAD, &pendentes) == 0 && pendentes > 0)) {
            relogio.start(m_tempoLeituraMs);
            return;
        }
        if (fase == Fase::Enviando)
            terminar(ErroHttp(ErroHttp::Tipo::TempoLeitura, textoTempoEnvio(m_tempoLeituraMs)));
        else
            terminar(ErroHttp(ErroHttp::Tipo::TempoLeitura, textoTempoLeitura(m_tempoLeituraMs)));
    });
    QObject::connect(&relogioTentativa, &QTimer::timeout, &laco, [&] {
        terminar(ErroHttp(ErroHttp::Tipo::TempoTentativa, textoTempoTentativa(m_tempoTentativaMs)));
    });

    // The remaining time is clamped at zero for the int timer. A deadline already past was refused
    // above.
    relogioTentativa.start(int(qMax<qint64>(0, fim.remainingTime())));
    relogio.start(m_tempoConexaoMs);
    if (ssl)
        ssl->connectToHostEncrypted(url.host(), porta);
    else
        socket->connectToHost(url.host(), porta);
    // connectToHost can report a failure before returning, and quit() called before exec() would
    // not end the loop, so the loop is entered only when the outcome is still open.
    if (fase != Fase::Fim)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // The signals are disconnected before abort, so the signals it emits cannot reach lambdas
    // whose captured locals are about to go out of scope.
    QObject::disconnect(socket.get(), nullptr, &laco, nullptr);
    if (ssl)
        QObject::disconnect(ssl, nullptr, &laco, nullptr);
    socket->abort();

    // The user info and the query are removed from the logged URL.
    qCDebug(lcEcotrace) << metodo << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) << "status"
                        << leitor.status() << "falha" << (falha ? falha->mensagem() : QString());
    if (falha)
        throw *falha;
    const int status = leitor.status();
    // Any final status outside 2xx, 101 included, is thrown with the status code, the reason text
    // and the body.
    if (status < 200 || status > 299)
        throw ErroHttp(ErroHttp::Tipo::Status,
                       QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(QString::fromLatin1(leitor.motivo())).trimmed(),
                       status, leitor.corpo());
    return {status, leitor.corpo()};
}

} // namespace rastro
