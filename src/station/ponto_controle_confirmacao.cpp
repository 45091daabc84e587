// The slaughter registration commit: the checks of a confirmation, the one
// explicit transaction that writes the registration with its classification
// result and its anomaly history, reports the slaughter correlation and
// prints the label, and the preparation of the next animal.
#include "station/ponto_controle.h"

#include "db/catalogo_sql.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "db/log.h"
#include "db/recusas_banco.h"
#include "ecotrace/correlacionamento.h"
#include "frame/rotinas.h"

namespace rastro {

namespace {

const QString MsgSelecioneLote = QStringLiteral("Selecione o LOTE para poder CONFIRMAR!");
const QString MsgInformeBrinco = QStringLiteral("Informe o BRINCO para poder CONFIRMAR!");
const QString MsgInformeCracha = QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!");
const QString MsgInformeSexo = QStringLiteral("Informe o SEXO para poder CONFIRMAR!");
const QString MsgIdadeNaoCadastrada = QStringLiteral("IDADE informada não cadastrada!!");
const QString MsgInformeIdade = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
const QString MsgInformeRaca = QStringLiteral("Informe a RAÇA para poder CONFIRMAR!");
const QString MsgInformeGenero = QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!");
const QString MsgSemClassificacaoPesagem =
    QStringLiteral("Não existe Classificação Pesagem para o Gênero Selecionado!");
const QString MsgSexoDifereGenero = QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!");
const QString MsgInformeCarimbo = QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!");
const QString MsgGeneroNaoPermitido =
    QStringLiteral("O Gênero %1 não é permitido para a IDADE %2 do animal! Informe o GÊNERO para poder CONFIRMAR!");
const QString MsgConfirmado = QStringLiteral("CONFIRMADO!");
const QString MsgLoteEncerrado = QStringLiteral("LOTE ENCERRADO!");
const QString PrefixoMensagemTecnica = QStringLiteral("Mensagem Técnica: ");

const QString MsgBrincoJaLido = QStringLiteral("Brinco já foi lido");
const QString MsgLoteEsgotado = QStringLiteral("Lote Esgotado !");
// The technical line of a configuration problem: its warning was shown
// already and the registration was cancelled.
const QString MsgCanceladoConfiguracao =
    QStringLiteral("Registro cancelado por um problema de configuração (veja o aviso exibido).");

// A registration saved whose aftermath failed: never "not saved".
const QString MsgRegistroGravadoFalhaSeguinte =
    QStringLiteral("REGISTRO GRAVADO! Falha ao preparar o próximo animal: confira o lote antes de continuar.");
const QString MsgRegistroGravadoFalhaConfirmacao =
    QStringLiteral("REGISTRO GRAVADO! O banco de dados informou uma falha ao concluir a gravação.");
// The commit failed and the database could not be asked whether it held.
const QString MsgRegistroIncerto = QStringLiteral(
    "NÃO FOI POSSÍVEL SABER SE O REGISTRO FOI GRAVADO! Confirme de novo quando o banco de dados responder.");

// Whether the registration of an id is in the database.
const QString SqlRegistroGravado = QStringLiteral(
    "SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE");

// Whether a slaughter sequence of the date and company is registered.
const QString SqlSequenciaOcupada = QStringLiteral(
    "SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE\n"
    " WHERE DATA_ABATE = :DATA_ABATE AND CODIGO_EMPRESA = :CODIGO_EMPRESA AND SEQUENCIA_ABATE = :SEQUENCIA_ABATE");
// Attempts of the insert when other stations keep taking the number drawn.
constexpr int TentativasSequenciaAbate = 20;

const QString SequenceRegistroAbate = QStringLiteral("ORBIS_PEC.SQ_REGISTRO_ABATE");

// The lot's row locked for the rest of the transaction: registrations of one
// lot are written one station at a time, so the re-checks below see what
// the other stations committed. The embedded engine locks by writing (the
// first write of a transaction waits for the other writers).
const QString SqlReservarLote = QStringLiteral(
    "SELECT L.ID_LOTE_ABATE FROM ORBIS_PEC.LOTE_ABATE L WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE FOR UPDATE");
const QString SqlReservarLoteSqlite = QStringLiteral(
    "UPDATE ORBIS_PEC.LOTE_ABATE SET NUMERO_LOTE = NUMERO_LOTE WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE");

// The lot's heads and its registrations, as the lot's counters count them.
const QString SqlSaldoLote = QStringLiteral(
    "SELECT (SELECT SUM(C.QUANTIDADE)\n"
    "          FROM ORBIS_PEC.LOTE_ABATE_CURRAL C\n"
    "          JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO IT ON IT.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO\n"
    "          JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IT.ID_ESPECIE_GADO\n"
    "         WHERE C.ID_LOTE_ABATE = :ID_LOTE_ABATE) QUANTIDADE_CABECAS,\n"
    "       (SELECT COUNT(*)\n"
    "          FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    "         WHERE RA.ID_LOTE_ABATE = :ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS\n"
    "  FROM DUAL");

const QString SqlInsereRegistro = QStringLiteral(
    "begin\n"
    "  INSERT INTO ORBIS_PEC.REGISTRO_ABATE\n"
    "    (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE,\n"
    "     SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL,\n"
    "     ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE)\n"
    "  VALUES\n"
    "    (:ID_REGISTRO_ABATE, :DATA_ABATE, :CODIGO_EMPRESA, :CRACHA, :NUMERO_BRINCO, :ID_DIA, :ID_LOTE_ABATE,\n"
    "     :SEQUENCIA_ABATE, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA, :RESULTADO_CLASSIFICACAO, :MANUAL,\n"
    "     :ID_LINHA_ABATE, :ID_ESPECIE, :ID_RECEBIMENTO_GADO, :TAG_RFID, :ID_TIPIFICACAO, :ID_QUALIDADE);\n"
    "end;");

// One anomaly-history row, written only when the registration has none for
// that motive and control point. On Oracle the block with its cursor; the
// embedded engines take the same statement as one INSERT ... SELECT (the
// dialect layer does not translate PL/SQL cursors). The block names each
// bind variable once and reads it into a local variable: the Oracle driver
// binds one value per occurrence, by position, while the server numbers only
// a block's distinct names (the translator refuses a repeated name).
const QString SqlAuxiliarUpdOracle = QStringLiteral(
    "declare\n"
    "  v_id_registro_abate orbis_pec.historico_anomalia.id_registro_abate%type := :ID_REGISTRO_ABATE;\n"
    "  v_resultado orbis_pec.historico_anomalia.resultado_classificacao%type := :RESULTADO_CLASSIFICACAO;\n"
    "  v_motivo orbis_pec.historico_anomalia.motivo_desclassificacao%type := :MOTIVO_DESCLASSIFICACAO;\n"
    "  v_ponto_controle orbis_pec.historico_anomalia.ponto_controle%type := NVL(:PONTO_CONTROLE, 'CAL');\n"
    "  cursor c_historico is\n"
    "    select 1\n"
    "      from orbis_pec.historico_anomalia h\n"
    "     where h.id_registro_abate = v_id_registro_abate\n"
    "       and h.motivo_desclassificacao = v_motivo\n"
    "       and h.ponto_controle = v_ponto_controle;\n"
    "  v_existe number;\n"
    "begin\n"
    "  open c_historico;\n"
    "  fetch c_historico into v_existe;\n"
    "  if c_historico%notfound then\n"
    "    INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA\n"
    "      (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
    "    VALUES\n"
    "      (ORBIS_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, v_id_registro_abate, v_resultado,\n"
    "       v_motivo, v_ponto_controle);\n"
    "  end if;\n"
    "  close c_historico;\n"
    "end;");

const QString SqlAuxiliarUpdPortavel = QStringLiteral(
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA\n"
    "  (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
    "SELECT ORBIS_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID_REGISTRO_ABATE, :RESULTADO_CLASSIFICACAO,\n"
    "       :MOTIVO_DESCLASSIFICACAO, NVL(:PONTO_CONTROLE, 'CAL')\n"
    "  FROM DUAL\n"
    " WHERE NOT EXISTS (SELECT 1\n"
    "                     FROM ORBIS_PEC.HISTORICO_ANOMALIA H\n"
    "                    WHERE H.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
    "                      AND H.MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO\n"
    "                      AND H.PONTO_CONTROLE = NVL(:PONTO_CONTROLE, 'CAL'))");

QString mensagemDoErro(const std::exception &e)
{
    if (const auto *erro = dynamic_cast<const Erro *>(&e))
        return erro->mensagem();
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- The confirmation ---------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::btnConfirmaClick()
{
    // Nothing that arrives meanwhile runs inside the confirmation.
    const TRetencaoEventos::Escopo confirmando(eventosRetidos);
    if (m_registroRecemGravado && !operacaoTela.leuBrinco) {
        // Asked again for the animal just registered, with nothing read
        // since: the line keeps saying how its registration ended, and the
        // station keeps waiting for the next ear tag.
        MostrarMensagem(m_mensagemRegistro, m_corMensagemRegistro);
        operacaoTela.atalhoAcionado = Atalho::F2;
        DestacarAtalhos();
    } else if (ConferirConfirmacao()) {
        m_registroRecemGravado = false;
        // The ear tag stays read through the confirmation.
        operacaoTela.leuBrinco = true;
        // The grid is refreshed on the way out, whatever happens.
        bool gravou = false, gravando = false;
        try {
            // Age step: its errors reach the caller (no transaction yet).
            if (valorIgual(Parametros.modoDesclassificacaoRastreab, 2))
                ValidarIdade();
            else
                ResolverFaixaIdade();
            // The species the animal's age band allows (its sex is check 10):
            // the age step has the band that is written.
            if (ConferirGeneroDaIdade()) {
                // The registration written (the chronology rule does not judge
                // an animal whose age band is unknown: it is written without
                // that motive).
                gravando = true;
                gravou = GravarRegistroAbate();
            }
        } catch (...) {
            AtualizarSequenciasGeradas();
            throw;
        }
        AtualizarSequenciasGeradas();
        if (gravou) {
            m_brincoNaoRegistrado.clear();
            m_registroRecemGravado = true;
            m_mensagemRegistro = tela.lblMensagem.caption;
            m_corMensagemRegistro = tela.lblMensagem.corFonte;
        } else if (gravando && operacaoTela.leuBrinco) {
            // Failed (a refusal clears leuBrinco): the animal stays on the
            // screen to be confirmed again, and the next ear tag read is the
            // next animal.
            m_brincoNaoRegistrado = RegistroAbate.numeroBrinco.comoTexto();
        }
    } else {
        m_registroRecemGravado = false;
    }

    // End step, after every attempt: reader-line stations go back to the ear tag.
    if (valorIgual(Parametros.tipo_leitor, "L")) {
        operacaoTela.atalhoAcionado = Atalho::F2;
        ExecutarAtalho();
    }
}

bool TF_PontoControleRastreabilidade1::ConferirConfirmacao()
{
    TRegistroAbate &r = RegistroAbate;
    TOperacao &op = operacaoTela;
    const TParametros &p = Parametros;

    // Preparation.
    if (r.numeroBrinco.isNull() || r.numeroBrinco.comoTexto().isEmpty())
        r.numeroBrinco = Valor(tela.edtBrinco.texto());
    vDIAOld = r.numeroBrinco.comoTexto();

    const auto recusar = [&](const QString &mensagem, TCor cor, int atalho) {
        MostrarMensagem(mensagem, cor);
        op.atalhoAcionado = atalho;
        DestacarAtalhos();
        return false;
    };

    // The RFID tag (its own message; the shortcut stays).
    if (!VerificarTagRFIDLote()) {
        DestacarAtalhos();
        return false;
    }
    // A lot.
    if (!op.selecionouLoteAbate)
        return recusar(MsgSelecioneLote, Cor::Branco, Atalho::F3);
    // An ear tag.
    if (!op.leuBrinco || r.numeroBrinco.comoTexto().trimmed().size() < 2)
        return recusar(MsgInformeBrinco, Cor::Branco, Atalho::F2);

    const bool crachaAqui = valorIgual(p.pontoLeituraCracha, 1);
    // A badge read and not used yet, where badges are read here.
    if (crachaAqui && valorIgual(p.metodoIdentificaAnimalAbate, "C")) {
        const QString cracha = r.numeroCracha.comoTexto();
        const bool crachaLido = op.leuCracha && !r.numeroCracha.isNull() && cracha != QLatin1String("?")
                                && !cracha.isEmpty();
        if (!crachaLido)
            return recusar(MsgInformeCracha, Cor::Branco, Atalho::F4);
    }
    // The sex, where badges are read here.
    if (crachaAqui && valorVazio(r.sexo.value))
        return recusar(MsgInformeSexo, Cor::Branco, Atalho::F5);
    // A known code that was not taken yet stops without a message.
    if (crachaAqui && r.idade.idFaixa.isNull()) {
        const QString codigo = tela.edtIdade.texto().trimmed();
        if (codigo.isEmpty())
            return recusar(MsgInformeIdade, Cor::Branco, Atalho::F6);
        if (!IdadeCadastrada(codigo))
            return recusar(MsgIdadeNaoCadastrada, Cor::Branco, Atalho::F6);
        op.atalhoAcionado = Atalho::F6;
        DestacarAtalhos();
        return false;
    }
    // The breed, where the first point requires it.
    if (valorIgual(p.obriga_raca_primeiro_ponto, 1) && r.raca.idRaca.isNull())
        return recusar(MsgInformeRaca, Cor::Branco, Atalho::F7);
    if (valorIgual(p.informa_genero_primeiro_ponto, 1)) {
        // The species, where the first point informs it.
        if (r.especie.idEspecieGado.isNull())
            return recusar(MsgInformeGenero, Cor::Branco, Atalho::F9);
        const int especie = int(r.especie.idEspecieGado.comoInteiro());
        // A weighing classification for that species.
        if (!ExisteClassificacaoPesagem(int(p.defaultCompany.comoInteiro()), especie))
            return recusar(MsgSemClassificacaoPesagem, Cor::Vermelho, Atalho::F9);
        // A sex the species admits.
        if (!SexoConfereGenero(especie, r.sexo.value.comoTexto()))
            return recusar(MsgSexoDifereGenero, Cor::Vermelho, Atalho::F5);
    }
    // The stamp, where the first point informs the vehicle.
    if (valorIgual(p.informar_veiculo_ponto1, 1) && r.id_recebimento_gado.isNull())
        return recusar(MsgInformeCarimbo, Cor::Vermelho, Atalho::F10);
    return true;
}

bool TF_PontoControleRastreabilidade1::ConferirGeneroDaIdade()
{
    TRegistroAbate &r = RegistroAbate;
    // The age step may have dropped the species from the list already; the
    // lookup still shows what the operator chose.
    const Valor especie = r.especie.idEspecieGado.isNull() ? tela.DBLkGenero.chave : r.especie.idEspecieGado;
    if (!valorIgual(Parametros.informa_genero_primeiro_ponto, 1) || especie.isNull()
        || GeneroPermitidoNaFaixa(especie))
        return true;
    // Never written: the species is cleared and asked again.
    Consulta q(m_conexao);
    q.setSql(QStringLiteral("SELECT E.DESCRICAO FROM ORBIS_PEC.ESPECIE_GADO E WHERE E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO"));
    q.setFloat(QStringLiteral("ID_ESPECIE_GADO"), especie);
    q.abrir();
    const QString descricao = q.vazia() ? especie.comoTexto() : q.campo(0).comoTexto();
    r.especie = TEspecieGado();
    tela.DBLkGenero.limpar();
    MostrarMensagem(MsgGeneroNaoPermitido.arg(descricao, tela.edtIdade.texto().trimmed()), Cor::Vermelho);
    operacaoTela.atalhoAcionado = Atalho::F9;
    DestacarAtalhos();
    return false;
}

bool TF_PontoControleRastreabilidade1::ConferirRegistroNaTransacao()
{
    TRegistroAbate &r = RegistroAbate;
    // The lot first: every later statement sees the other stations' work.
    Consulta reserva(m_conexao);
    reserva.setSql(catalogo::textoPorMotor(m_conexao.dialeto() != Dialeto::Sqlite, SqlReservarLote, SqlReservarLoteSqlite));
    reserva.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
    if (m_conexao.dialeto() == Dialeto::Sqlite)
        reserva.executar();
    else
        reserva.abrir();

    // The lot still has a head left.
    Consulta saldo(m_conexao);
    saldo.setSql(SqlSaldoLote);
    saldo.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
    saldo.abrir();
    double cabecas = 0, abatidos = 0;
    const Valor vCabecas = saldo.campo(QStringLiteral("QUANTIDADE_CABECAS"));
    const Valor vAbatidos = saldo.campo(QStringLiteral("QUANTIDADE_CABECAS_ABATIDAS"));
    if (!vCabecas.isNull() && vCabecas.paraNumero(&cabecas) && !vAbatidos.isNull() && vAbatidos.paraNumero(&abatidos)
        && abatidos >= cabecas) {
        m_recusaTransacao = RecusaTransacao::LoteEsgotado;
        return false;
    }
    // The ear tag (its document) was not registered meanwhile.
    if (BrincoJaRegistrado(r.numeroBrinco.comoTexto())) {
        m_recusaTransacao = RecusaTransacao::BrincoJaLido;
        return false;
    }
    return true;
}

void TF_PontoControleRastreabilidade1::MostrarRecusaTransacao()
{
    TOperacao &op = operacaoTela;
    op.leuBrinco = false;
    if (m_recusaTransacao == RecusaTransacao::LoteEsgotado) {
        // The counters as the database has them: Confirma stays disabled.
        AtualizarLote();
        MostrarRotulosLote();
        MostrarMensagem(MsgLoteEsgotado, Cor::Vermelho);
        op.atalhoAcionado = Atalho::F3;
    } else {
        MostrarMensagem(MsgBrincoJaLido, Cor::Vermelho);
        op.atalhoAcionado = Atalho::F2;
    }
    m_recusaTransacao = RecusaTransacao::Nenhuma;
    AtualizarBotaoConfirma();
}

bool TF_PontoControleRastreabilidade1::GravarRegistroAbate()
{
    TRegistroAbate &r = RegistroAbate;
    m_recusaTransacao = RecusaTransacao::Nenhuma;
    m_correlacionamentoEnviado.clear();
    // Set once the commit is sent: from there on a failure may come after
    // the database made the registration durable.
    bool confirmacaoEnviada = false;
    QString falhaConfirmacao;
    // Any failure inside the transaction rolls all of it back: no statement
    // needs a savepoint of its own.
    const Conexao::IsolamentoComandos semPontosSalvos(m_conexao, false);
    try {
        // A transaction of its own.
        m_conexao.desfazerTransacao();
        m_conexao.iniciarTransacao();
        // What the ear tag's reading checked may have changed since: another
        // station may have registered the document or the lot's last head.
        if (!ConferirRegistroNaTransacao()) {
            m_conexao.desfazerTransacao();
            MostrarRecusaTransacao();
            return false;
        }
        // A drawn id is never reused, even when this attempt rolls back.
        r.idRegistroAbate = Valor(qint64(ProximoValorSequence(m_conexao, SequenceRegistroAbate)));
        // The slaughter sequence.
        CalcularSequenciaAbate();
        // The classification result.
        r.resultadoClassificacao = Valor(CalcularResultadoClassificacao());
        // The registration row (its sequence drawn again when another
        // station took it meanwhile).
        InserirRegistroAbate();
        // The anomaly history.
        GravarHistoricoAnomalia();
        // The correlation sent to the traceability service, where it is configured.
        if (Q_TestaMetodo.ativa() && !Q_TestaMetodo.vazia()) {
            try {
                EnviarCorrelacionamentoEcotrace();
            } catch (...) {
                MostrarMensagem(mensagemFalhaCorrelacionamento(), Cor::Vermelho);
                operacaoTela.atalhoAcionado = Atalho::F12;
                DestacarAtalhos();
                throw;
            }
        }
        // The label, where labels are printed here.
        if (valorIgual(Parametros.metodoIdentificaAnimalAbate, "E"))
            ImprimirEtiqueta();
        // Everything is kept at once.
        confirmacaoEnviada = true;
        m_conexao.confirmarTransacao();
        m_correlacionamentoEnviado.clear();
    } catch (const std::exception &e) {
        try {
            m_conexao.desfazerTransacao();
        } catch (const std::exception &) {
            // The connection reports the original failure below.
        }
        const QString motivo = dynamic_cast<const AbortoSilencioso *>(&e) ? MsgCanceladoConfiguracao : mensagemDoErro(e);
        // A write failed for lack of space: the logs of the embedded files
        // give theirs back, so the next attempt finds room once the disk has some.
        if (mensagemDeDiscoCheio(motivo))
            m_conexao.liberarEspacoWal();
        // A commit that failed may still have made the registration durable
        // (the connection dropped after the server committed; on the
        // embedded files, a later file of the commit failed): the database
        // says which.
        if (confirmacaoEnviada) {
            const SituacaoGravacao situacao = SituacaoRegistroAbate();
            if (situacao == SituacaoGravacao::Gravado) {
                falhaConfirmacao = motivo;
            } else if (situacao == SituacaoGravacao::Desconhecida) {
                MostrarRegistroIncerto(motivo);
                return false;
            }
        }
        if (falhaConfirmacao.isEmpty()) {
            // The service holds a correlation this rollback took back: the log
            // says so, in a row of its own.
            RegistrarCorrelacionamentoDesfeito(motivo);
            // The document registered by another station between the re-check
            // and the insert (the database's unique key refused it): a refusal,
            // as when the ear tag is read.
            bool duplicado = false;
            if (!r.DIA.idDIA.isNull()) {
                try {
                    duplicado = BrincoJaRegistrado(r.numeroBrinco.comoTexto());
                } catch (const std::exception &) {
                }
            }
            if (duplicado) {
                m_recusaTransacao = RecusaTransacao::BrincoJaLido;
                MostrarRecusaTransacao();
                return false;
            }
            tela.lblMensagemTecnica.corFonte = Cor::Branco;
            tela.lblMensagemTecnica.tamanhoFonte = 11;
            tela.lblMensagemTecnica.caption = PrefixoMensagemTecnica + motivo;
            return false;
        }
    }
    // 14. The registration is in the database: nothing from here on may say
    // otherwise.
    ConcluirRegistroGravado(falhaConfirmacao);
    return true;
}

void TF_PontoControleRastreabilidade1::InserirRegistroAbate()
{
    // The lot's lock keeps its own block of numbers to one station at a
    // time, but the day's numbering is shared by every lot: a station on
    // another lot may take the number between its computation and this
    // insert (the database's unique key on date, company and sequence
    // refuses the second). Only the refused statement is undone; the
    // number is computed again, now seeing the other station's row.
    for (int tentativa = 1;; ++tentativa) {
        VincularRegistroAbate();
        try {
            // Worked past when refused: a savepoint of its own on PostgreSQL
            // (the rest of the commit runs without).
            const Conexao::IsolamentoComandos isolado(m_conexao, true);
            Q_InsereRegistro.executar();
            return;
        } catch (const std::exception &) {
            if (tentativa >= TentativasSequenciaAbate || !SequenciaAbateOcupada())
                throw;
        }
        qCInfo(lcStation).noquote() << "slaughter sequence" << RegistroAbate.sequenciaAbate.comoTexto()
                                    << "taken by another station; drawing the next one";
        CalcularSequenciaAbate();
    }
}

bool TF_PontoControleRastreabilidade1::SequenciaAbateOcupada()
{
    Consulta q(m_conexao);
    q.setSql(SqlSequenciaOcupada);
    q.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), Parametros.defaultCompany);
    q.setFloat(QStringLiteral("SEQUENCIA_ABATE"), RegistroAbate.sequenciaAbate);
    q.abrir();
    return q.campo(0).comoInteiro() > 0;
}

TF_PontoControleRastreabilidade1::SituacaoGravacao TF_PontoControleRastreabilidade1::SituacaoRegistroAbate()
{
    if (RegistroAbate.idRegistroAbate.isNull())
        return SituacaoGravacao::NaoGravado;
    try {
        // A connection the server ended is opened again to ask.
        m_conexao.restabelecerSePerdida();
        Consulta q(m_conexao);
        q.setSql(SqlRegistroGravado);
        q.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), RegistroAbate.idRegistroAbate);
        q.abrir();
        return q.campo(0).comoInteiro() > 0 ? SituacaoGravacao::Gravado : SituacaoGravacao::NaoGravado;
    } catch (const std::exception &e) {
        qCWarning(lcStation).noquote() << "could not read back registration" << RegistroAbate.idRegistroAbate.comoTexto()
                                       << "after a failed commit:" << mensagemDoErro(e);
        return SituacaoGravacao::Desconhecida;
    }
}

void TF_PontoControleRastreabilidade1::MostrarRegistroIncerto(const QString &motivo)
{
    // The animal stays on the screen: confirming it again either registers
    // it or, when the first attempt was saved, says that its ear tag was.
    MostrarMensagem(MsgRegistroIncerto, Cor::Vermelho);
    tela.lblMensagemTecnica.corFonte = Cor::Branco;
    tela.lblMensagemTecnica.tamanhoFonte = 11;
    tela.lblMensagemTecnica.caption = PrefixoMensagemTecnica + motivo;
}

void TF_PontoControleRastreabilidade1::ConcluirRegistroGravado(const QString &falhaConfirmacao)
{
    try {
        if (aposConfirmarTransacao)
            aposConfirmarTransacao();
        // The next animal starts as read, not typed, until the operator
        // types into the ear-tag field.
        operacaoTela.brincoManual = 0;
        operacaoTela.atalhoAcionado = Atalho::Confirmado;
        ExecutarAtalho();
        LimparRFID();
        // The animal that closed its lot leaves "LOTE ENCERRADO!" (red) on
        // the line: the operator must see that the lot is complete. A commit
        // that reported a failure although it held says what failed.
        if (!falhaConfirmacao.isEmpty()) {
            MostrarMensagem(MsgRegistroGravadoFalhaConfirmacao, Cor::Vermelho);
            tela.lblMensagemTecnica.corFonte = Cor::Branco;
            tela.lblMensagemTecnica.tamanhoFonte = 11;
            tela.lblMensagemTecnica.caption = PrefixoMensagemTecnica + falhaConfirmacao;
        } else if (tela.lblMensagem.caption != MsgLoteEncerrado) {
            tela.lblMensagem.caption = MsgConfirmado;
        }
    } catch (const std::exception &e) {
        // The animal was registered; only getting the next one ready failed
        // (typically the connection went away right after the commit). Its
        // data leaves the screen so that it is not confirmed a second time.
        try {
            LimparAnimal();
            LimparRFID();
        } catch (const std::exception &) {
        }
        operacaoTela.leuBrinco = false;
        MostrarMensagem(MsgRegistroGravadoFalhaSeguinte, Cor::Vermelho);
        tela.lblMensagemTecnica.corFonte = Cor::Branco;
        tela.lblMensagemTecnica.tamanhoFonte = 11;
        tela.lblMensagemTecnica.caption = PrefixoMensagemTecnica + mensagemDoErro(e);
    }
}

QString TF_PontoControleRastreabilidade1::CalcularResultadoClassificacao() const
{
    const QString brinco = RegistroAbate.numeroBrinco.comoTexto();
    const TSiglaRastreabilidade &s = SiglaRastreabilidade;
    if (!RegistroAbate.numeroBrinco.isNull() && (brinco == s.SB || brinco == s.NR))
        return QStringLiteral("NR");
    if (!RegistroAbate.numeroBrinco.isNull() && brinco == s.SB_EX)
        return QStringLiteral("EX");
    const TAnomalia &a = RegistroAbate.anomalias;
    const bool desclassifica = (a.validarPreAbate && a.desclassificadoPreAbate) || a.DIA.desclassifica()
                               || a.sexo.desclassifica() || a.idade.desclassifica() || a.raca.desclassifica()
                               || a.cronologia.desclassifica();
    return desclassifica ? QStringLiteral("NE") : QStringLiteral("EX");
}

QString TF_PontoControleRastreabilidade1::FormatarCracha(const Valor &sequenciaAbate)
{
    if (sequenciaAbate.isNull())
        return QString();
    return QStringLiteral("%1").arg(qRound64(sequenciaAbate.comoNumero()), 4, 10, QLatin1Char('0'));
}

void TF_PontoControleRastreabilidade1::VincularRegistroAbate()
{
    TRegistroAbate &r = RegistroAbate;
    Consulta &q = Q_InsereRegistro;
    if (q.sql() != SqlInsereRegistro)
        q.setSql(SqlInsereRegistro);

    if (valorIgual(r.sequenciaAbate, 0))
        CalcularSequenciaAbate();

    const bool etiquetaAqui = valorIgual(Parametros.metodoIdentificaAnimalAbate, "E")
                              && valorIgual(Parametros.pontoLeituraCracha, 1);
    q.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), r.idRegistroAbate);
    q.setData(QStringLiteral("DATA_ABATE"), Valor(DataAbate()));
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), Parametros.defaultCompany);
    q.setTexto(QStringLiteral("CRACHA"), etiquetaAqui ? Valor(FormatarCracha(r.sequenciaAbate)) : r.numeroCracha);
    q.setTexto(QStringLiteral("NUMERO_BRINCO"), r.numeroBrinco);
    q.setInteiro(QStringLiteral("ID_DIA"), r.DIA.idDIA);
    q.setFloat(QStringLiteral("ID_LOTE_ABATE"), r.idLoteAbate);
    q.setFloat(QStringLiteral("SEQUENCIA_ABATE"), r.sequenciaAbate);
    q.setTexto(QStringLiteral("SEXO"), r.sexo.value);
    q.setFloat(QStringLiteral("ID_IDADE"), r.idade.idFaixa);
    q.setInteiro(QStringLiteral("IDADE_MESES"), r.idade.meses);
    q.setInteiro(QStringLiteral("ID_RACA"), r.raca.idRaca);
    q.setTexto(QStringLiteral("RESULTADO_CLASSIFICACAO"), r.resultadoClassificacao);
    q.setInteiro(QStringLiteral("MANUAL"), Valor(operacaoTela.brincoManual));
    q.setFloat(QStringLiteral("ID_LINHA_ABATE"), r.idLinhaAbate);
    q.setFloat(QStringLiteral("ID_ESPECIE"), r.especie.idEspecieGado);
    q.setFloat(QStringLiteral("ID_RECEBIMENTO_GADO"), r.id_recebimento_gado);
    q.setTexto(QStringLiteral("TAG_RFID"), r.tagRFID);
    q.setFloat(QStringLiteral("ID_TIPIFICACAO"), r.Tipificacao.idTipificacao);
    q.setFloat(QStringLiteral("ID_QUALIDADE"), r.Qualidade.idQualidade);
}

// ---- Anomaly history --------------------------------------------------------------------

bool TF_PontoControleRastreabilidade1::BrincoReal() const
{
    return !SiglaRastreabilidade.ehPseudoBrinco(RegistroAbate.numeroBrinco.comoTexto());
}

void TF_PontoControleRastreabilidade1::InserirHistoricoAnomalia(const QString &resultado, const QString &motivo,
                                                                 const QString &pontoControle)
{
    Consulta &q = Q_AuxiliarUpd;
    const QString &sql =
        catalogo::textoPorMotor(m_conexao.dialeto() == Dialeto::Oracle, SqlAuxiliarUpdOracle, SqlAuxiliarUpdPortavel);
    if (q.sql() != sql)
        q.setSql(sql);
    q.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), RegistroAbate.idRegistroAbate);
    q.setTexto(QStringLiteral("RESULTADO_CLASSIFICACAO"), Valor(resultado));
    q.setTexto(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), Valor(motivo));
    q.setTexto(QStringLiteral("PONTO_CONTROLE"), Valor(pontoControle));
    q.executar();
}

void TF_PontoControleRastreabilidade1::GravarHistoricoAnomalia()
{
    const TRegistroAbate &r = RegistroAbate;
    const TAnomalia &a = r.anomalias;
    const TSiglaRastreabilidade &s = SiglaRastreabilidade;
    const QString resultado = r.resultadoClassificacao.comoTexto();
    const bool brincoReal = BrincoReal();
    const QString brinco = r.numeroBrinco.comoTexto();

    // No document for a real ear tag.
    if (a.DIA.desclassifica() && brincoReal)
        InserirHistoricoAnomalia(resultado, a.DIA.siglaMotivo);
    // Without ear tag, on a lot whose guides declare documents.
    if (a.DIA.desclassificado && !r.numeroBrinco.isNull() && (brinco == s.SB || brinco == s.SB_EX)
        && r.Gta.qtdDIAGTA > 0 && valorIgual(DesclassificaMotivoDestino(s.SB), 1))
        InserirHistoricoAnomalia(QStringLiteral("NE"), s.SB);
    // Sex against the document.
    if (a.sexo.desclassifica() && brincoReal)
        InserirHistoricoAnomalia(resultado, a.sexo.siglaMotivo);
    // Sex against the reception.
    if (a.sexoRecebimento.desclassifica())
        InserirHistoricoAnomalia(resultado, a.sexoRecebimento.siglaMotivo);
    // Age band.
    if (a.idade.desclassifica() && brincoReal)
        InserirHistoricoAnomalia(resultado, a.idade.siglaMotivo);
    // The chronology item carries no result of its own at this station:
    // the row then takes the registration's result, as the others do.
    if (a.cronologia.desclassifica())
        InserirHistoricoAnomalia(a.cronologia.resultadoClassificacao.isEmpty() ? resultado
                                                                                : a.cronologia.resultadoClassificacao,
                                 a.cronologia.siglaMotivo);
    // Breed.
    if (a.raca.desclassifica() && brincoReal)
        InserirHistoricoAnomalia(resultado, a.raca.siglaMotivo);
    // Manual disqualification: the marked motives the destination lists.
    if (a.desclassificadoCanaleta) {
        const std::vector<TListaMarcavel::Item> itens = tela.dblkDesclassificacao.itens;
        for (const TListaMarcavel::Item &item : itens) {
            if (!item.marcado)
                continue;
            const Valor desclassifica = DesclassificaMotivoDestino(item.texto);
            if (desclassifica.isNull())
                continue;
            InserirHistoricoAnomalia(valorIgual(desclassifica, 1) ? QStringLiteral("NE") : QStringLiteral("EX"),
                                     item.texto);
        }
    }
    // Pre-slaughter anomalies found in the pens.
    if (a.desclassificadoPreAbate && a.validarPreAbate && brincoReal) {
        const TListaPreAbate itens = a.preAbate;
        for (const TAnomaliaItem &item : itens)
            if (valorIgual(DesclassificaMotivoDestino(item.siglaMotivo), 1))
                InserirHistoricoAnomalia(item.resultadoClassificacao, item.siglaMotivo, QStringLiteral("CUR"));
    }
}

// ---- Slaughter correlation ----------------------------------------------------------------

void TF_PontoControleRastreabilidade1::EnviarCorrelacionamentoEcotrace()
{
    DadosCorrelacionamento dados;
    dados.codigoEmpresa = int(Parametros.defaultCompany.comoInteiro());
    dados.idLoteAbate = RegistroAbate.idLoteAbate;
    dados.idRegistroAbate = RegistroAbate.idRegistroAbate;
    const ResultadoCorrelacionamento r = rastro::EnviarCorrelacionamentoEcotrace(m_conexao, dados);
    if (r.enviado)
        m_correlacionamentoEnviado = r.identificador;
}

void TF_PontoControleRastreabilidade1::RegistrarCorrelacionamentoDesfeito(const QString &motivo)
{
    if (m_correlacionamentoEnviado.isEmpty())
        return;
    DadosCorrelacionamento dados;
    dados.codigoEmpresa = int(Parametros.defaultCompany.comoInteiro());
    dados.idLoteAbate = RegistroAbate.idLoteAbate;
    dados.idRegistroAbate = RegistroAbate.idRegistroAbate;
    rastro::RegistrarCorrelacionamentoDesfeito(m_conexao, dados, m_correlacionamentoEnviado, motivo);
    m_correlacionamentoEnviado.clear();
}

} // namespace rastro
