#pragma once
// A local ECOTRACE service for tests, the demo and benchmarks: it
// authenticates (against credentials it is given, never built in), accepts
// the correlation and the other operations, records every request it
// receives, and can be told to answer the next requests with an error
// status, any body, or after a delay, or to drop the connection.
//
// Control endpoints (not recorded):
//   GET    /_controle/requisicoes   the recorded requests, as a JSON array
//   DELETE /_controle/requisicoes   forgets them
//   POST   /_controle/roteiro       scripted answers (one object or an array):
//          {"caminho": "<part of the path, empty for any>", "metodo": "POST",
//           "vezes": 1, "status": 500, "corpo": "<body>", "tipoConteudo": "...",
//           "atrasoMs": 1500, "fecharConexao": false, "encerrarConexao": false,
//           "gotejarMs": 0, "bruto": "<bytes>"}
//          status 0 keeps the normal answer (use it with atrasoMs to stall);
//          "${token}" in the body is replaced by the request's token (an
//          echoing service); fecharConexao drops the connection (reset) after
//          reading the request, encerrarConexao closes it in order (FIN),
//          both without an answer; gotejarMs sends the answer one byte at a
//          time, every gotejarMs milliseconds; bruto, when not empty, is
//          written as the whole answer, byte for byte (an interim
//          "100 Continue" before the answer, an answer without a length),
//          and the connection is then closed
//
// With tlsConfigurar() the service answers https (the tests' own
// certificates; never a built-in key).
//   DELETE /_controle/roteiro       forgets them
//   GET    /_controle/saude         {"ok":true}
#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>

class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

namespace rastro {

struct CredenciaisEcotrace {
    QString cnpj; // empty: any CNPJ is accepted
    QString email;
    QString senha;
};

struct RequisicaoRecebida {
    QByteArray metodo;
    QString caminho;
    QString consulta; // the query string as received (percent-encoded)
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    QDateTime quando;

    QByteArray cabecalho(const QByteArray &nome) const; // case-insensitive; empty when absent
    bool possuiCabecalho(const QByteArray &nome) const;
};

struct RespostaRoteirizada {
    QString caminho;     // part of the path; empty matches every path
    QByteArray metodo;   // empty matches every method
    int vezes = 1;       // how many requests it answers
    int status = 0;      // 0: the normal answer
    QByteArray corpo;
    QByteArray tipoConteudo = "application/json";
    int atrasoMs = 0;    // wait before answering
    bool fecharConexao = false;   // drop the connection (reset) without an answer
    bool encerrarConexao = false; // close the connection in order without an answer
    int gotejarMs = 0;   // send the answer one byte every gotejarMs ms
    QByteArray bruto;    // the whole answer as raw bytes, then the connection closes
};

class ServicoEcotrace : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit ServicoEcotrace(const CredenciaisEcotrace &credenciais, QObject *parent = nullptr);
    ~ServicoEcotrace() override;

    // Listens on a loopback address; port 0 picks a free one. Returns the
    // port, 0 on failure.
    quint16 iniciar(quint16 porta = 0, const QHostAddress &endereco = QHostAddress::LocalHost);
    quint16 porta() const { return m_porta; }
    // http://127.0.0.1:<port>, or https://localhost:<port> with TLS.
    QString urlBase() const;
    // Answers https with this certificate and key (call before iniciar).
    void tlsConfigurar(const QSslCertificate &certificado, const QSslKey &chave);

    // JSON lines of every request received (the password and the tokens
    // masked) appended to this file.
    bool setArquivoRegistro(const QString &caminho);

    const QList<RequisicaoRecebida> &requisicoes() const { return m_requisicoes; }
    void limparRequisicoes() { m_requisicoes.clear(); }
    void adicionarRoteiro(const RespostaRoteirizada &r) { m_roteiro.append(r); }
    void limparRoteiro() { m_roteiro.clear(); }
    void setCredenciais(const CredenciaisEcotrace &c) { m_credenciais = c; }

    // The operations the service knows.
    static const QStringList &operacoes();
    // The operation a path addresses, by its last segment, ignoring case,
    // "-", "_" and a leading "Envia" (".../CorrelacionamentoAbate" and
    // ".../ia/consulta-sequencial" both work); empty when none.
    static QString operacaoDoCaminho(const QString &caminho);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        QByteArray tipoConteudo = "application/json";
    };
    Resposta responderNormal(const RequisicaoRecebida &r);
    Resposta responderControle(const QHttpServerRequest &request);
    bool consumirRoteiro(const RequisicaoRecebida &r, RespostaRoteirizada *saida);
    bool tokenValido(const RequisicaoRecebida &r, bool bearer) const;
    QString novoToken();
    void gravarRegistro(const RequisicaoRecebida &r);
    void enviar(QHttpServerResponder &responder, const Resposta &resposta);
    void gotejar(QTcpSocket *socket, const Resposta &resposta, int intervaloMs);

    CredenciaisEcotrace m_credenciais;
    QList<RequisicaoRecebida> m_requisicoes;
    QList<RespostaRoteirizada> m_roteiro;
    QSet<QString> m_tokens;
    std::unique_ptr<QFile> m_registro;
    quint16 m_porta = 0;
    bool m_tls = false;
    quint64 m_codigoBarras = 7890000000000ULL;
};

QByteArray nomeMetodo(const QHttpServerRequest &request);

} // namespace rastro
