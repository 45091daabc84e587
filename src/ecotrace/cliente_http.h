#pragma once
// A blocking HTTP/1.1 client for the ECOTRACE exchange: one request at a time
// on the calling thread, waiting in a local event loop (user input is held
// back meanwhile).
//
// Every request goes out on a connection of its own, marked
// "Connection: close", and is written exactly once: nothing is kept alive
// between requests and nothing is sent again behind the caller's back, so
// each request that reaches the service is one the caller knows about (and
// logs).
//
// Every wait is bounded, with precise timers: connecting (name lookup and TCP
// connect) by the connect time-out, the TLS handshake, the sending of the
// request and each wait for the next bytes of the answer by the read
// time-out. An answer whose bytes keep coming within the read time-out is
// never cut for being slow, short of the attempt's hard total
// (ConfiguracaoEcotrace::tempoTentativaMs, 60 s): everything a caller does
// inside one attempt (ClienteHttp::Tentativa, usually the authentication and
// the request of that attempt) ends there, so a peer that trickles its answer
// on purpose cannot hold the station for ever. A real answer of this exchange
// is a few hundred bytes; it would have to arrive at less than about five
// bytes a second to need a minute, a pace no working service or link has.
//
// What is read is bounded too: an answer's head by 256 KiB and its body by
// TamanhoMaximoResposta (1 MiB, far beyond any answer of the service); a
// larger answer fails the request (ErroHttp::Tipo::Resposta) as soon as that
// is known, without reading the rest.
//
// https addresses verify the server's certificate and host name against the
// system's trust store plus, when configured, an extra CA bundle
// (ConfiguracaoEcotrace); verification cannot be turned off. The bundle adds
// to the system's roots, it never takes their place.
#include "db/erro.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <functional>
#include <optional>

namespace rastro {

// The deployment settings of the ECOTRACE client.
//
// The file is $RASTRO_ECOTRACE_CONFIG when set, else
// $XDG_CONFIG_HOME/rastro/ecotrace.ini (~/.config/rastro/ecotrace.ini); a
// missing file means the defaults:
//
//   [tls]
//   caBundle=/etc/rastro/ecotrace-ca.pem   ; PEM file, CA certificates trusted
//                                          ; besides the system's
//   [tempos]
//   tentativaMs=60000                      ; hard total of one attempt: only
//                                          ; a peer that holds its answer
//                                          ; back reaches it
//
// $RASTRO_ECOTRACE_CA_BUNDLE, when set, takes the place of caBundle.
struct ConfiguracaoEcotrace {
    static constexpr int TempoTentativaPadraoMs = 60000;

    QString caBundle;
    int tempoTentativaMs = TempoTentativaPadraoMs;

    static QString caminhoPadrao();
    static ConfiguracaoEcotrace carregar(); // from caminhoPadrao() and the environment
    static ConfiguracaoEcotrace carregar(const QString &arquivo);
};

struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
};

// A failed exchange. `tipo` tells an HTTP error status (with the answer's
// body) from the failures of the transport:
//   Socket         the service could not be reached (refused, unknown host,
//                  no route); the text begins with "Socket Error - "
//   TempoConexao   connecting took longer than the connect time-out
//   TempoLeitura   the answer (or the handshake, or the sending) stalled for
//                  longer than the read time-out
//   TempoTentativa the attempt's hard total ran out
//   Conexao        the service was reached and then closed or broke the
//                  connection before its answer was complete
//   Tls            the secure connection could not be established (the
//                  certificate was refused, the handshake failed)
//   Resposta       the answer is not valid HTTP, or larger than
//                  TamanhoMaximoResposta
//   Outro          anything else (an unusable address, a bad CA bundle, a
//                  header value with a line break)
class ErroHttp : public Erro {
public:
    enum class Tipo { Status, TempoConexao, TempoLeitura, TempoTentativa, Socket, Conexao, Tls, Resposta, Outro };
    ErroHttp(Tipo tipo, const QString &mensagem, int status = 0, const QByteArray &corpo = {})
        : Erro(mensagem), m_tipo(tipo), m_status(status), m_corpo(corpo) {}
    Tipo tipo() const { return m_tipo; }
    int status() const { return m_status; }
    const QByteArray &corpo() const { return m_corpo; }

private:
    Tipo m_tipo;
    int m_status;
    QByteArray m_corpo;
};

class ClienteHttp {
public:
    static constexpr int TempoPadraoMs = 1000;
    // The largest answer body read (bytes).
    static constexpr qint64 TamanhoMaximoResposta = 1024 * 1024;

    // Takes its settings from ConfiguracaoEcotrace::carregar().
    ClienteHttp();
    explicit ClienteHttp(const ConfiguracaoEcotrace &configuracao);
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp &) = delete;
    ClienteHttp &operator=(const ClienteHttp &) = delete;

    void setTempoConexaoMs(int ms) { m_tempoConexaoMs = ms; }
    void setTempoLeituraMs(int ms) { m_tempoLeituraMs = ms; }
    void setTempoTentativaMs(int ms) { m_tempoTentativaMs = ms; }
    int tempoConexaoMs() const { return m_tempoConexaoMs; }
    int tempoLeituraMs() const { return m_tempoLeituraMs; }
    int tempoTentativaMs() const { return m_tempoTentativaMs; }
    // A PEM file of CA certificates trusted besides the system's.
    void setCaBundle(const QString &arquivo);
    // The TLS settings of an https request: the system's roots (loaded on
    // demand by the TLS library, or here when there is a bundle) plus the
    // bundle's, the peer always verified. Raises ErroHttp for a bundle with
    // no readable certificate.
    QSslConfiguration configuracaoTls();
    // Takes the place of the system's trust store for every client (a
    // private root store in tests); an empty function restores the system's.
    static void DefinirRaizesSistema(std::function<QList<QSslCertificate>()> raizes);

    // One attempt: while it lives, the requests of this client share one
    // overall limit (tempoTentativaMs from the attempt's start). Outside an
    // attempt each request has that limit of its own. Attempts do not nest:
    // an inner one keeps the outer one's limit.
    class Tentativa {
    public:
        explicit Tentativa(ClienteHttp &cliente);
        ~Tentativa();
        Tentativa(const Tentativa &) = delete;
        Tentativa &operator=(const Tentativa &) = delete;

    private:
        ClienteHttp &m_cliente;
        bool m_dona;
    };

    // Extra request headers, sent with the names and in the order given; an
    // empty value is sent as an empty value. A name or value holding a line
    // break (CR, LF) or a NUL makes requisitar() refuse the request before
    // anything is sent: it would let the value write headers of its own.
    void limparCabecalhos() { m_cabecalhos.clear(); }
    void adicionarCabecalho(const QByteArray &nome, const QByteArray &valor);
    const QList<QPair<QByteArray, QByteArray>> &cabecalhos() const { return m_cabecalhos; }

    // Sends one request on a new connection and waits for its end. Any status
    // outside 200-299 raises ErroHttp of kind Status (redirections are not
    // followed); a time-out or a transport failure raises ErroHttp of the
    // other kinds. A URL without a port uses its scheme's (80, 443).
    RespostaHttp requisitar(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo = {});

    // Address of the last request sent (paths are resolved against it).
    const QUrl &ultimaUrl() const { return m_ultimaUrl; }

    // Texts of the transport failures.
    static QString textoTempoConexao(int ms);
    static QString textoTempoLeitura(int ms);
    static QString textoTempoEnvio(int ms);
    static QString textoTempoTentativa(int ms);
    static QString textoConexaoEncerrada();
    static QString textoRespostaIncompleta();
    static QString textoRespostaGrande(int status);

private:
    QList<QSslCertificate> certificadosExtras();

    QList<QPair<QByteArray, QByteArray>> m_cabecalhos;
    QUrl m_ultimaUrl;
    int m_tempoConexaoMs = TempoPadraoMs;
    int m_tempoLeituraMs = TempoPadraoMs;
    int m_tempoTentativaMs = ConfiguracaoEcotrace::TempoTentativaPadraoMs;
    QString m_caBundle;
    std::optional<QList<QSslCertificate>> m_certificados;
    std::optional<QList<QSslCertificate>> m_raizesSistema;
    std::optional<QDeadlineTimer> m_fimTentativa;
};

// A text taken from the service's answer as the log and the operator's
// technical line keep it: whole up to `limite` characters, else its first
// `limite` characters followed by " [… N caracteres omitidos]".
constexpr qsizetype LimiteTrechoResposta = 2000;
QString TrechoResposta(const QString &texto, qsizetype limite = LimiteTrechoResposta);

} // namespace rastro
