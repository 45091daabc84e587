/*
 * Drives the dialog that sends GRF graphic files to the label printer. FormShow must run first: it
 * loads the packages, sizes `m_selecionado` to one flag per package row, and marks the packages
 * linked to the layouts listed under CLAUSULA_IN key 99. Confirming clears the package key and
 * reads the port. It then writes each selected package id into CLAUSULA_IN, lists the files of the
 * chosen packages, and sends and logs each file. The selection flags stay parallel to Q_Grf's rows
 * and are read back by row index.
 */
#include "impressao_grf.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "frame/rotinas.h"

#include <QVariant>

namespace rastro {

namespace {

// The constant SELECIONADO column gives FormShow its initial flag of 0 for each row.
const QString SqlGrf = QStringLiteral("SELECT 0 SELECIONADO, P.*\n"
                                      "  FROM ORBIS_PCP.PACOTE_GRF P\n"
                                      " ORDER BY P.ID_PACOTE_GRF");

const QString SqlExpGrf = QStringLiteral(
    "SELECT EXG.ID_PACOTE_GRF\n"
    "  FROM ORBIS_VEN.LAYOUT_EXP_GRF EXG\n"
    " WHERE EXG.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 99)\n"
    " ORDER BY EXG.ID_PACOTE_GRF");

const QString SqlLayout = QStringLiteral(
    "SELECT LE.ID_LAYOUT_EXP ,LE.DESCRICAO\n"
    "  FROM ORBIS_VEN.LAYOUT_EXP LE\n"
    " WHERE LE.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 99)\n"
    " ORDER BY LE.ID_LAYOUT_EXP ASC");

const QString SqlGrfItem = QStringLiteral(
    "SELECT G.* ,P.DESCRICAO DESCRICAO_PACOTE\n"
    "  FROM ORBIS_PCP.ARQUIVOS_GRF G ,ORBIS_PCP.PACOTE_GRF P\n"
    " WHERE P.ID_PACOTE_GRF = G.ID_PACOTE_GRF\n"
    "   AND G.ID_PACOTE_GRF IN (SELECT NUMERO FROM ORBIS.CLAUSULA_IN WHERE CHAVE = 1)");

} // namespace

void EnviarArquivoGrf(const QString &arquivo, const QString &porta, const FabricaAlvoImpressao &fabrica)
{
    // Each file is sent followed by CRLF, encoded in the printer's code page.
    const QByteArray bytes = CodificarPaginaCodigo(arquivo + QStringLiteral("\r\n"), PaginaCodigoImpressora());
    std::unique_ptr<AlvoImpressao> alvo = fabrica(porta);
    alvo->abrir();
    // On a write failure the target is closed and the write error is rethrown, with any close
    // error ignored; after a successful write, a close error propagates.
    try {
        alvo->escrever(bytes);
    } catch (const ErroEntradaSaida &) {
        try {
            alvo->fechar();
        } catch (const ErroEntradaSaida &) {
            // The write failure is the one reported.
        }
        throw;
    }
    alvo->fechar();
}

QString SqlRegistroImpressaoGrf()
{
    // The block commits on its own, so each log row is saved whether or not other work in the
    // session is committed.
    return QStringLiteral(
        "BEGIN\n"
        "  insert into orbis_pcp.arquivos_grf_impressao\n"
        "    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,\n"
        "     data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)\n"
        "  values\n"
        "    (orbis_pcp.sq_arquivos_grf_impressao.nextval , :id_arquivos_grf, :descricao_pacote, :nome_arquivo,\n"
        "     sysdate , trim(user), :estacao_trabalho, :porta_impressao);\n"
        "  commit ;\n"
        "end ;");
}

TF_ImpressaoGRF7::TF_ImpressaoGRF7(Conexao &conexao, TelaImpressaoGrf &tela)
    : Q_Grf(conexao), Q_ExpGRF(conexao), Q_Layout(conexao), Q_GrfItem(conexao), m_conexao(conexao), m_tela(tela),
      m_fabrica([](const QString &porta) { return CriarAlvoImpressao(porta); })
{
    Q_Grf.setSql(SqlGrf);
    Q_ExpGRF.setSql(SqlExpGrf);
    Q_Layout.setSql(SqlLayout);
    Q_GrfItem.setSql(SqlGrfItem);
}

int TF_ImpressaoGRF7::SELECIONADO(int linha) const
{
    // Rows outside the loaded range read as not selected, and writes to them are ignored.
    if (linha < 0 || linha >= int(m_selecionado.size()))
        return 0;
    return m_selecionado[size_t(linha)];
}

void TF_ImpressaoGRF7::setSELECIONADO(int linha, int valor)
{
    if (linha >= 0 && linha < int(m_selecionado.size()))
        m_selecionado[size_t(linha)] = valor;
}

Valor TF_ImpressaoGRF7::campoPacote(int linha, const QString &nome) const
{
    const int coluna = Q_Grf.indiceCampo(nome);
    // An unknown column or an out-of-range row yields a null Valor.
    if (linha < 0 || linha >= Q_Grf.quantidade() || coluna < 0)
        return Valor();
    return Q_Grf.linhas()[size_t(linha)][size_t(coluna)];
}

void TF_ImpressaoGRF7::FormShow()
{
    Q_Grf.fechar();
    Q_Grf.abrir();
    Q_Layout.fechar();
    Q_Layout.abrir();

    m_selecionado.assign(size_t(Q_Grf.quantidade()), 0);
    const int colSelecionado = Q_Grf.indiceCampo(QStringLiteral("SELECIONADO"));
    for (int i = 0; i < Q_Grf.quantidade(); ++i)
        m_selecionado[size_t(i)] = int(Q_Grf.linhas()[size_t(i)][size_t(colSelecionado)].comoInteiro());

    // With no packages there is nothing to confirm.
    btnConfirmarHabilitado = !Q_Grf.vazia();

    if (!Q_Grf.vazia()) {
        Q_ExpGRF.fechar();
        Q_ExpGRF.abrir();
        // Both lists come in ascending package id: one pass over both.
        const int colPacote = Q_Grf.indiceCampo(QStringLiteral("ID_PACOTE_GRF"));
        // A merge walk over two ascending lists. With packages 1, 2, 5 and linked ids 2, 5, 7, the
        // rows for 2 and 5 are marked, and the walk stops when either list runs out.
        int i = 0;
        Q_ExpGRF.primeiro();
        while (!Q_ExpGRF.eof() && i < Q_Grf.quantidade()) {
            const double ligado = Q_ExpGRF.campo(QStringLiteral("ID_PACOTE_GRF")).comoNumero();
            const double pacote = Q_Grf.linhas()[size_t(i)][size_t(colPacote)].comoNumero();
            if (pacote < ligado) {
                ++i;
            } else if (ligado < pacote) {
                Q_ExpGRF.proximo();
            } else {
                m_selecionado[size_t(i)] = 1;
                ++i;
                Q_ExpGRF.proximo();
            }
        }
    }
    Q_Grf.primeiro();
    abaAtiva = Pacotes;
}

void TF_ImpressaoGRF7::b_SelecionarTodosClick()
{
    for (int &s : m_selecionado)
        s = 1;
}

void TF_ImpressaoGRF7::b_DesmarcarTodosClick()
{
    for (int &s : m_selecionado)
        s = 0;
}

void TF_ImpressaoGRF7::b_InverterSelecaoClick()
{
    for (int &s : m_selecionado)
        s = s == 0 ? 1 : 0;
}

// Asks first; declining leaves the selection and CLAUSULA_IN as they are.
void TF_ImpressaoGRF7::btnConfirmarClick()
{
    if (!m_tela.perguntar(QString::fromUtf8(kPerguntaEnvioGrf)))
        return;

    // The package key is cleared before the port check, so an abort here still leaves it empty.
    LimparClausulaIn(m_conexao, kChavePacotesGrf);

    // A file holding an empty port names no port either.
    const std::optional<QString> porta = LerPortaImpressao(arquivoPorta);
    if (!porta || porta->isEmpty()) {
        m_tela.mostrarErro(QString::fromUtf8(kMensagemPortaNaoSelecionada));
        throw AbortoSilencioso();
    }

    const int colPacote = Q_Grf.indiceCampo(QStringLiteral("ID_PACOTE_GRF"));
    // Only rows whose flag is exactly 1 are written to CLAUSULA_IN.
    for (int i = 0; i < Q_Grf.quantidade(); ++i)
        if (SELECIONADO(i) == 1)
            InserirClausulaIn(m_conexao, kChavePacotesGrf,
                              QVariant(Q_Grf.linhas()[size_t(i)][size_t(colPacote)].comoNumero()));

    Q_GrfItem.fechar();
    Q_GrfItem.abrir();
    // Each file is logged right after it is sent. A failed send stops the loop, and files sent
    // before it stay logged.
    for (Q_GrfItem.primeiro(); !Q_GrfItem.eof(); Q_GrfItem.proximo()) {
        EnviarArquivoGrf(Q_GrfItem.campo(QStringLiteral("ARQUIVO")).comoTexto(), *porta, m_fabrica);
        registrarEnvio(*porta);
    }

    // Checked after the loop: when no file was found, nothing has been sent and the user gets a
    // warning instead of the success message.
    if (Q_GrfItem.vazia()) {
        m_tela.mostrarAdvertencia(QString::fromUtf8(kMensagemSemArquivoGrf));
        throw AbortoSilencioso();
    }
    m_tela.mostrarInformacao(QString::fromUtf8(kMensagemEnvioGrf));
    m_tela.fechar();
}

void TF_ImpressaoGRF7::registrarEnvio(const QString &porta)
{
    Consulta q(m_conexao);
    q.setSql(SqlRegistroImpressaoGrf());
    // The values come from Q_GrfItem's current row, so this must run while the cursor is on the
    // file just sent.
    q.setFloat(QStringLiteral("id_arquivos_grf"), Q_GrfItem.campo(QStringLiteral("ID_ARQUIVOS_GRF")));
    q.setTexto(QStringLiteral("descricao_pacote"), Q_GrfItem.campo(QStringLiteral("DESCRICAO_PACOTE")));
    // The file name is stored trimmed.
    q.setTexto(QStringLiteral("nome_arquivo"), Valor(Q_GrfItem.campo(QStringLiteral("NOME_ARQUIVO")).comoTexto().trimmed()));
    q.setTexto(QStringLiteral("estacao_trabalho"), Valor(NomeEstacaoVerificado()));
    q.setTexto(QStringLiteral("porta_impressao"), Valor(porta));
    q.executar();
}

void TF_ImpressaoGRF7::btnPortaClick()
{
    m_tela.exibirPortaImpressao();
}

void TF_ImpressaoGRF7::B_SairClick()
{
    m_tela.fechar();
    // The dialog is closed before the layout key in CLAUSULA_IN is cleared.
    LimparClausulaIn(m_conexao, kChaveLayoutsGrf);
}

} // namespace rastro
