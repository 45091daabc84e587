// The station's database connection between operator actions: a connection
// the server ended (PostgreSQL stopped or restarted) is opened again before
// the next action runs, with its session restored; while the server does
// not answer, the operator is told so on every action.
#include "station/ponto_controle.h"

#include "db/conexao.h"

namespace rastro {

namespace {
const QString MsgSemConexao = QStringLiteral(
    "SEM CONEXÃO COM O BANCO DE DADOS! O servidor não responde; a estação tenta reconectar a cada ação.");
const QString MsgConexaoRestabelecida = QStringLiteral("Conexão com o banco de dados restabelecida.");
} // namespace

bool TF_PontoControleRastreabilidade1::ConferirConexao()
{
    // Never inside a transaction: a registration in flight ends first.
    if (m_conexao.emTransacao())
        return true;
    QString motivo;
    switch (m_conexao.restabelecerSePerdida(&motivo)) {
    case Conexao::SituacaoConexao::Aberta:
        return true;
    case Conexao::SituacaoConexao::Restabelecida:
        MostrarMensagem(MsgConexaoRestabelecida, Cor::Branco);
        tela.lblMensagemTecnica.caption.clear();
        m_mensagemTecnicaAnterior.clear();
        return true;
    case Conexao::SituacaoConexao::Indisponivel:
        break;
    }
    MostrarMensagem(MsgSemConexao, Cor::Vermelho);
    tela.lblMensagemTecnica.corFonte = Cor::Branco;
    tela.lblMensagemTecnica.tamanhoFonte = 11;
    tela.lblMensagemTecnica.caption = QStringLiteral("Mensagem Técnica: ") + motivo;
    return false;
}

} // namespace rastro
