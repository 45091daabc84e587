#pragma once
// A blocking HTTP client for the ECOTRACE exchange: one request at a time on
// the calling thread, waiting in a local event loop (user input is held back
// meanwhile), with a time-out for connecting and for reading. https
// addresses verify the server's certificate against the system's trust store.
#include "db/erro.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace rastro {

struct RespostaHttp {
    int status = 0;
    QByteArray corpo;
};

// A failed exchange. `tipo` tells an HTTP error status (with the answer's
// body) from a failure of the transport.
class ErroHttp : public Erro {
public:
    enum class Tipo { Status, TempoConexao, TempoLeitura, Socket, Outro };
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

    ClienteHttp();
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp &) = delete;
    ClienteHttp &operator=(const ClienteHttp &) = delete;

    void setTempoConexaoMs(int ms) { m_tempoConexaoMs = ms; }
    void setTempoLeituraMs(int ms) { m_tempoLeituraMs = ms; }

    // Extra request headers, sent with the names as given.
    void limparCabecalhos() { m_cabecalhos.clear(); }
    void adicionarCabecalho(const QByteArray &nome, const QByteArray &valor);
    const QList<QPair<QByteArray, QByteArray>> &cabecalhos() const { return m_cabecalhos; }

    // Sends one request and waits for its end. Any status outside 200-299
    // raises ErroHttp of kind Status (redirections are not followed); a
    // time-out or a transport failure raises ErroHttp of the other kinds.
    RespostaHttp requisitar(const QByteArray &metodo, const QUrl &url, const QByteArray &corpo = {});

    // Address of the last request sent (paths are resolved against it).
    const QUrl &ultimaUrl() const { return m_ultimaUrl; }

    // Texts of the transport failures.
    static QString textoTempoConexao(int ms);
    static QString textoTempoLeitura(int ms);

private:
    std::unique_ptr<QNetworkAccessManager> m_rede;
    QList<QPair<QByteArray, QByteArray>> m_cabecalhos;
    QUrl m_ultimaUrl;
    int m_tempoConexaoMs = TempoPadraoMs;
    int m_tempoLeituraMs = TempoPadraoMs;
};

} // namespace rastro
