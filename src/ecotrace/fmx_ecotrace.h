#pragma once
// The ECOTRACE client: authentication, one request through the HTTP client,
// the integration log and the operations the plant's stations call. One
// instance serves one operation: the caller sets CodigoEmpresaAutenticacao,
// then SQLConexao (which builds the resource registry), then Identificador,
// and calls one public operation. Everything blocks the calling thread.
//
// The service password and the tokens never reach the log or an error
// text: any text taken from the service's answers is searched for them and
// they are replaced by "********".
#include "cliente_http.h"
#include "conjunto_dados.h"
#include "de_dados_para_json.h"
#include "fmx_recursos_api.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rastro {

class Conexao;

// The kind of the operation in progress; decides how it is logged and worded.
enum class TIntegracao : quint8 {
    tiCorrelacionamento,
    tiClassificacaoAbate,
    tiCodigoDeBarra,
    tiPesoResgate,
    tiEscalaAbate,
    tiCancelaPeso,
    tiCancelaPesoMorto,
    tiAtualizaPeso,
    tiConsultaSequencialIA,
};

// How a request carries the token: header "x-access-token" (0) or
// "Authorization: Bearer" (1).
enum TipoToken : int { tkAccessToken = 0, tkBearer = 1 };

class TFMXEcoTrace {
public:
    // Both arguments are accepted for the callers' sake and not used: the
    // address comes from the access data of every attempt.
    explicit TFMXEcoTrace(const QString &ABaseURL = {}, int APorta = 0);
    ~TFMXEcoTrace();
    TFMXEcoTrace(const TFMXEcoTrace &) = delete;
    TFMXEcoTrace &operator=(const TFMXEcoTrace &) = delete;

    Conexao *SQLConexao() const { return m_conexao; }
    // Setting a different connection replaces the resource registry (API
    // "ECOTRACE", or IdApiIntegracao when that is not 0).
    void setSQLConexao(Conexao *conexao);

    qint32 CodigoEmpresaAutenticacao = 0;
    qint32 IdApiIntegracao = 0;
    QString Identificador;
    QString SeqCodBarras;
    QString BandaCodBarras;
    QString LoteCodBarras;

    const QString &MSGRetorno() const { return m_msgRetorno; }
    const QString &Servico() const { return FServico; }
    TIntegracao Integracao() const { return FIntegracao; }
    TFMXRecursosAPI *Recursos() const { return m_recursos.get(); }
    ClienteHttp &Http() { return m_http; }

    // ---- Operations; true when the exchange succeeded.
    // The slaughter correlation of the current row. After three failed
    // attempts the last error is raised (the caller's transaction rolls back);
    // a missing resource or a body that cannot be built is logged and gives
    // false.
    bool EnviaCorrelacionamentoAbateEcotraceMETODO(ConjuntoDados *ADataSet);
    bool EnviaClassificaoAbateEcotraceMETODO(ConjuntoDados *ADataSet);
    bool SolicitaCodigoBarrasEcotraceMETODO(ConjuntoDados *ADataSet);
    bool EscalaAbateEcotraceMETODO(ConjuntoDados *ADataSet, ConjuntoDados *ANotaFiscalDS);
    bool AtualizaPesoResgateEcotraceMETODO(ConjuntoDados *ADataSet);
    bool AtualizaPesoEcotraceMETODO(ConjuntoDados *ADataSet);
    bool CancelaPesoEcotraceMETODO(ConjuntoDados *ADataSet);
    bool CancelaPesoMortoEcotraceMETODO();
    bool ConsultaSequencialMETODO_IA(const QDate &ADataAbate, const QString &ASequencia, int ABanda,
                                     QString &ARetorno);

    // ---- The shared machinery.
    void AutenticacaoExceptionEcoTraceMETODO(QString &token);
    void AutenticacaoEcoTraceMETODO(QString &token);
    void AutenticacaoExceptionEcoTraceMETODO_IA(QString &token);
    bool RequisitarServico(int tipoToken, const QString &token, const QString &corpo);
    bool RequisitarServicoREST(int tipoToken, const QByteArray &metodo, const QString &corpoOuConsulta,
                               const QString &token);
    void GravarLogIntegracao(const QString &json_envio, const QString &json_retorno);
    // {"msg":"<text>","success":false}, the text escaped as far as JSON needs.
    static QString MontarJSONErro(const QString &texto);

    // The request method of the next RequisitarServico ("GET", "POST", "PUT").
    void setMetodo(const QByteArray &metodo) { m_metodo = metodo; }
    const QByteArray &metodo() const { return m_metodo; }

private:
    void ExecutarCorrelacionamentoAbate(const QString &token, const QString &corpo);
    void ExecutarClassificacaoAbate(const QString &token, const QString &corpo);
    void ExecutarSolicitaCodigoBarras(const QString &token, const QString &consulta);
    void ExecutarEscalaAbate(const QString &token, const QString &corpo);
    void ExecutarAtualizaPesoResgate(const QString &token, const QString &corpo);
    void ExecutarAtualizaPeso(const QString &token, const QString &corpo);
    void ExecutarCancelaPeso(const QString &token, const QString &corpo);
    void ExecutarCancelaPesoMorto(const QString &token);
    void ExecutarConsultaSequencialIA(const QString &token, const QString &consulta);

    void executar(TIntegracao tipo, const QString &recurso, const QByteArray &metodo, const QString &token,
                  const QString &corpo);
    // Up to three attempts of authenticate + execute + log; every failure is
    // logged with `enviado` and the error. Returns true on the first success;
    // otherwise leaves the last error's text in *ultimoErro.
    bool tentar(const QString &enviado, const std::function<void(const QString &token)> &executarPasso,
                QString *ultimoErro, bool autenticacaoRest = false);
    bool enviarUmaLinha(const QString &nomeRecurso, const QString &nomeOperacao, ConjuntoDados *ADataSet,
                        const TListaCampos &campos, bool ultimaLinha,
                        void (TFMXEcoTrace::*passo)(const QString &, const QString &));
    bool buscarRecursoInicial(const QString &nomeRecurso, const QString &nomeOperacao);

    QUrl resolverEndereco(const QString &endereco) const;
    QString textoFalhaTransporte(const Erro &e) const;
    void registrarSegredo(const QString &segredo);
    QString ocultarSegredos(QString texto) const;
    void recusarTokenComControle(const QString &token) const;

    ClienteHttp m_http;
    QByteArray m_metodo = "POST";
    Conexao *m_conexao = nullptr;
    std::unique_ptr<TFMXRecursosAPI> m_recursos;
    QString m_msgRetorno;
    QString FServico;
    TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
    QString m_baseUrlRest;
    QString m_baseUrlAutenticacao; // BASEURL of the last authentication
    QStringList m_segredos;
};

} // namespace rastro
