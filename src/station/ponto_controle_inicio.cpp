// The station window's creation, start-up and close: the station
// parameters, the lists and the age legend, the panels arranged by the
// parameters, and the reader ports.
#include "station/ponto_controle.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "db/log.h"
#include "frame/rotinas.h"

#include <QDebug>
#include <QTimer>

namespace rastro {

namespace {

const QString SqlTestaMetodo =
    QStringLiteral("select id_integracao_api from orbis_mat.integracao_api where nome = 'ECOTRACE'");

const QString SqlParametros = QStringLiteral(
    "SELECT P.UTILIZA_SEQ_ESCALA_ABATE, P.PERMITE_ALTERAR_SEQ_ABATE, P.PONTO_LEITURA_CRACHA_RASTREAB,\n"
    "       P.METODO_IDENTIFICA_ANIMAL_ABATE, P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE,\n"
    "       P.MODO_DESCLASSIFICACAO_RASTREAB, P.MOTIVO_DESCLASSIFICA_CANALETA,\n"
    "       P.LIMPA_BRINCO_PRIMEIRO_PONTO, P.OBRIGA_RACA_PRIMEIRO_PONTO, P.INFORMA_GENERO_PRIMEIRO_PONTO,\n"
    "       NVL(P.TOLERANCIA_MES, 0) TOLERANCIA_MES, P.UTILIZA_TOLERANCIA_DESCL_IDADE,\n"
    "       L.ATIVO LAYOUT_ATIVO, L.NOVO_LAYOUT, P.INFORMAR_VEICULO_PONTO1, P.EXIBIR_QUADRO_PONTO1,\n"
    "       P.PONTO_DESCLASS_CRONOLOGIA,\n"
    "       NVL(P.NAO_ALTERA_CLASSIF_PONTO_ANT, 0) NAO_ALTERA_CLASSIF_PONTO_ANT\n"
    "  FROM ORBIS_PEC.PARAMETROS P\n"
    "  LEFT JOIN ORBIS_VEN.LAYOUT_EXP L ON P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE = L.ID_LAYOUT_EXP\n"
    " WHERE P.CODIGO_EMPRESA = :EMPRESA");

const QString SqlTipoLeitor = QStringLiteral(
    "select tipo_leitor from orbis_pcp.parametro_balanca\n"
    " where estacao = :ESTACAO and codigo_empresa = :CODIGO_EMPRESA");

const QString SqlRaca = QStringLiteral("SELECT * FROM ORBIS_PEC.RACA");

const QString SqlMotivoDesclassificacao = QStringLiteral(
    "SELECT M.SIGLA, SUBSTR(M.DESCRICAO, 1, 20) DESCRICAO\n"
    "  FROM ORBIS_PEC.MOTIVO_DESCLASSIFICACAO M\n"
    " WHERE M.VISIB_CALHA = 1 AND NVL(M.ATIVO, 1) = 1");

const QString SqlLegendaIdade = QStringLiteral(
    "SELECT I.CODIGO_IDADE || ' - ' || I.DESCRICAO LEGENDA\n"
    "  FROM ORBIS_PEC.IDADE I\n"
    " ORDER BY I.MESES_INICIO");

const QString SqlGrf = QStringLiteral(
    "SELECT EXG.ID_PACOTE_GRF FROM ORBIS_VEN.LAYOUT_EXP_GRF EXG, ORBIS_PCP.PACOTE_GRF GRF\n"
    " WHERE EXG.ID_PACOTE_GRF = GRF.ID_PACOTE_GRF AND EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP");

} // namespace

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(Conexao &conexao, TDialogos &dialogos)
    : Q_TestaMetodo(conexao), Q_Raca(conexao), Q_MotivoDesclassificacao(conexao), Q_Grf(conexao),
      Q_LegendaIdade(conexao), Q_LoteAbateAutomaticoEscala(conexao), Q_LoteAbate(conexao),
      Q_SiglaRastreabilidade(conexao), Q_SeqLote(conexao), Q_SeqGlobal(conexao), Q_SequenciaGerada(conexao),
      Q_Tipificacao(conexao), Q_Qualidade(conexao), Q_14Digitos(conexao), Q_SISBOV(conexao),
      Q_SISBOVLote(conexao), Q_VerificaDia(conexao), Q_RegistroAbate(conexao), Q_Desclassificacao(conexao),
      Q_VerificaDiaCurral(conexao), Q_VerificaCracha(conexao), Q_VerificaIdentificadorRFIDLote(conexao),
      Q_Idade(conexao), Q_MotivoDesclassifica(conexao), Q_Gta(conexao), Q_FaixaAnimaisAbatidos(conexao),
      Q_ValidaIdadeGenero(conexao), Q_Genero(conexao), Q_LinhaAbate(conexao), Q_Carimbo(conexao),
      Q_InsereRegistro(conexao), Q_AuxiliarUpd(conexao), Q_SQL(conexao), Q_Campos(conexao),
      Q_UltimaEtiqueta(conexao), Q_SegundaVia(conexao), m_conexao(conexao), m_dialogos(dialogos)
{
    Q_TestaMetodo.setSql(SqlTestaMetodo);
    Q_Raca.setSql(SqlRaca);
    Q_MotivoDesclassificacao.setSql(SqlMotivoDesclassificacao);
    Q_LegendaIdade.setSql(SqlLegendaIdade);
    Q_Grf.setSql(SqlGrf);

    tela.dblkRaca.lista = &CDS_Raca;
    tela.DBLkGenero.lista = &CDS_Genero;
    tela.dblkCarimbo.lista = &CDS_Carimbo;
    tela.DBLkTipificacao.lista = &CDS_Tipificacao;
    tela.DBLkQualidade.lista = &CDS_Qualidade;
    tela.aoMudarTexto = [this](TControle &c) { ControleChange(c); };

    // Reader packets and the reader warnings arrive through LeitoresEstacao;
    // a failure inside their handling is shown like any other event's.
    Leitores.advertencia = [this](const QString &titulo, const QString &texto) {
        m_dialogos.CaixaMensagem(titulo, texto, TIconeMensagem::Aviso, TBotoesMensagem::Ok);
    };
    Leitores.dialogoPorta = &m_dialogos;
    QObject::connect(&Leitores, &LeitoresEstacao::pacoteLeitor, &Leitores,
                     [this](const QString &s) { ReceberEvento([this, s] { ComDataPacketPacket(s); }); });
    QObject::connect(&Leitores, &LeitoresEstacao::pacoteRFID, &Leitores,
                     [this](const QString &s) { ReceberEvento([this, s] { ComDataPacketRFIDPacket(s); }); });
    QObject::connect(&Leitores, &LeitoresEstacao::indicadoresAlterados, &Leitores, [this] {
        tela.ComLed1.aceso = Leitores.ComLed1Aceso();
        tela.ComLedRFID.aceso = Leitores.ComLedRFIDAceso();
        // Inside an event the lamps show with that event's rendering.
        if (!EventoEmAndamento() && eventoConcluido)
            eventoConcluido();
    });
    // Events held by a confirmation run once it has ended, from the event
    // loop (also when the confirmation was not started by an event).
    eventosRetidos.aoEncerrar = [this] {
        QTimer::singleShot(0, &Leitores, [this] { ProcessarEventosRetidos(); });
    };
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() = default;

// ---- Creation and showing ---------------------------------------------------------------

void TF_PontoControleRastreabilidade1::FormCreate()
{
    vDIAOld.clear();
    vAlturaForm = tela.altura;
    LoteCorrelacionamentoEcoTrace = 0;
}

void TF_PontoControleRastreabilidade1::FormShow()
{
    // The keyboard reader starts empty.
    Leitores.leitorTeclado.limpar();
    // A row means the traceability service integration is configured.
    Q_TestaMetodo.fechar();
    Q_TestaMetodo.abrir();
    // The slaughter date is the server's date.
    tela.edtDataAbate.data = DataHoraServidor(m_conexao).date();
    // No second copy or last label pending; the sequence panel hidden.
    segundaVia = false;
    ultimaEtiqueta = false;
    tela.PanelSequenciaAbate.visivel = false;
    // The station's parameters.
    CarregarParametros();
    // The printer button.
    AjustarBotaoImpressora();
    // The lists the window picks from.
    AbrirListasInicio();
    // The serial readers of this terminal, unless it has no serial port.
    parametroPeriferico = CarregarParametrizacaoPeriferico(
        m_conexao, qint32(Parametros.defaultCompany.comoInteiro()), NomeEstacao());
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        AtivarLeitorCodigoBarras();
        AtivarLeitorRFID();
    }
    // The motives the operator may mark by hand.
    PreencherDesclassificacaoManual();
    // The panel of the generated sequences.
    AjustarQuadroSequencias();
    // The badge field is titled "Etiqueta" unless badges identify the animal.
    if (!valorIgual(Parametros.metodoIdentificaAnimalAbate, "C")) {
        tela.lblTopoCracha.caption = QStringLiteral("Etiqueta");
        tela.pnlAtalhoCracha.caption.clear();
    } else {
        tela.lblTopoCracha.caption = QStringLiteral("Crachá");
        tela.pnlAtalhoCracha.caption = QStringLiteral("F4");
    }
    // The age bands' legend.
    CarregarLegendaIdade();
    // The window's initial state, then the species of the lot.
    operacaoTela.atalhoAcionado = Atalho::Inicio;
    ExecutarAtalho();
    CarregarGeneros();
    // The lot chosen automatically where the lots follow in sequence by themselves.
    if (valorIgual(Parametros.utilizaSeqLoteAutomatica, 1)) {
        operacaoTela.atalhoAcionado = Atalho::F3;
        ExecutarAtalho();
    }
    // The fields the parameters show or hide.
    AjustarLayoutParametros();
    // The traceability service check reopened if it was closed.
    if (!Q_TestaMetodo.ativa())
        Q_TestaMetodo.abrir();
    // The tool bar.
    OrganizarToolBar1();
    // The label layouts' images.
    AbrirGraficosLayout();
}

void TF_PontoControleRastreabilidade1::AjustarBotaoImpressora()
{
    tela.B_Impressora.visivel = valorIgual(Parametros.metodoIdentificaAnimalAbate, "E")
                                && valorIgual(Parametros.pontoLeituraCracha, 1);
}

void TF_PontoControleRastreabilidade1::AbrirListasInicio()
{
    Q_Raca.fechar();
    Q_Raca.abrir();
    CDS_Raca.fechar();
    CDS_Raca.carregar(Q_Raca);
    Q_MotivoDesclassificacao.fechar();
    Q_MotivoDesclassificacao.abrir();
}

void TF_PontoControleRastreabilidade1::PreencherDesclassificacaoManual()
{
    tela.dblkDesclassificacao.limpar();
    Q_MotivoDesclassificacao.primeiro();
    while (!Q_MotivoDesclassificacao.eof()) {
        tela.dblkDesclassificacao.adicionar(Q_MotivoDesclassificacao.campo(QStringLiteral("SIGLA")).comoTexto());
        Q_MotivoDesclassificacao.proximo();
    }
    Q_MotivoDesclassificacao.primeiro();
}

void TF_PontoControleRastreabilidade1::CarregarLegendaIdade()
{
    tela.mmLegendaIdade.linhas.clear();
    try {
        Q_LegendaIdade.fechar();
        Q_LegendaIdade.abrir();
        while (!Q_LegendaIdade.eof()) {
            tela.mmLegendaIdade.linhas << Q_LegendaIdade.campo(QStringLiteral("LEGENDA")).comoTexto();
            Q_LegendaIdade.proximo();
        }
        Q_LegendaIdade.fechar();
    } catch (const std::exception &e) {
        // The legend is a convenience: it stays as far as it was filled.
        qCDebug(lcStation) << "Legenda de idade não carregada:" << e.what();
    }
}

void TF_PontoControleRastreabilidade1::OrganizarToolBar1()
{
    const std::vector<TControle *> botoes = tela.filhos(&tela.ToolBar1);
    std::vector<ControleBarra> barra;
    barra.reserve(botoes.size());
    for (const TControle *c : botoes)
        barra.push_back({c->tag, c->visivel, c->largura});
    const std::vector<std::optional<int>> posicoes = OrganizarBarraFerramentas(barra);
    for (size_t i = 0; i < botoes.size() && i < posicoes.size(); ++i)
        if (posicoes[i])
            botoes[i]->esquerda = *posicoes[i];
}

void TF_PontoControleRastreabilidade1::Q_GrfBeforeOpen()
{
    Q_Grf.setFloat(QStringLiteral("ID_LAYOUT_EXP"), Layout_EXP_GRF());
}

void TF_PontoControleRastreabilidade1::AbrirGraficosLayout()
{
    try {
        Q_Grf.fechar();
        Q_GrfBeforeOpen();
        Q_Grf.abrir();
    } catch (const std::exception &e) {
        qCDebug(lcStation) << "Pacotes GRF indisponíveis:" << e.what();
        tela.B_CarregarGRF.visivel = false;
    }
}

// ---- Parameters ---------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::CarregarParametros()
{
    TParametros &p = Parametros;
    // The company and the station.
    p.defaultCompany = Valor(EmpresaCorrente(m_conexao));
    p.estacao = Valor(NomeEstacao());
    // The parameters read from the company start Null.
    for (Valor *v : {&p.pontoLeituraCracha, &p.metodoIdentificaAnimalAbate, &p.idLayoutEtqIdentificaAbate,
                     &p.modoDesclassificacaoRastreab, &p.motivoDesclassificacaoCanaleta,
                     &p.utilizaSeqLoteAutomatica, &p.permiteAlterarSeq, &p.limpa_brinco_primeiro_ponto,
                     &p.tolerancia_mes, &p.utiliza_tolerancia_descl_idade, &p.layout_etiqueta_ativo,
                     &p.ponto_desclass_cronologia, &p.novo_layout, &p.NaoAlteraClassifPontoAnt})
        *v = Valor();
    p.portaImpressora = QStringLiteral("TSPRN");
    // The database-wide settings.
    p.buscaSequenciaRastreabilidade = BuscarConfiguracao(m_conexao, QStringLiteral("BUSCAR_SEQ_RASTREABILIDADE"));
    p.tipo_sequencia_abate = BuscarConfiguracao(m_conexao, QStringLiteral("TIPO_SEQUENCIA_ABATE"));

    // The station opens with what could be read; a failure here is not
    // reported.
    try {
        Consulta q(m_conexao);
        q.setSql(SqlParametros);
        q.setFloat(QStringLiteral("EMPRESA"), p.defaultCompany);
        q.abrir();
        if (!q.vazia()) {
            struct Coluna {
                const char *nome;
                Valor *membro;
            };
            const Coluna colunas[] = {
                {"UTILIZA_SEQ_ESCALA_ABATE", &p.utilizaSeqLoteAutomatica},
                {"PERMITE_ALTERAR_SEQ_ABATE", &p.permiteAlterarSeq},
                {"PONTO_LEITURA_CRACHA_RASTREAB", &p.pontoLeituraCracha},
                {"METODO_IDENTIFICA_ANIMAL_ABATE", &p.metodoIdentificaAnimalAbate},
                {"ID_LAYOUT_ETQ_IDENTIFICA_ABATE", &p.idLayoutEtqIdentificaAbate},
                {"MODO_DESCLASSIFICACAO_RASTREAB", &p.modoDesclassificacaoRastreab},
                {"MOTIVO_DESCLASSIFICA_CANALETA", &p.motivoDesclassificacaoCanaleta},
                {"LIMPA_BRINCO_PRIMEIRO_PONTO", &p.limpa_brinco_primeiro_ponto},
                {"OBRIGA_RACA_PRIMEIRO_PONTO", &p.obriga_raca_primeiro_ponto},
                {"INFORMA_GENERO_PRIMEIRO_PONTO", &p.informa_genero_primeiro_ponto},
                {"TOLERANCIA_MES", &p.tolerancia_mes},
                {"UTILIZA_TOLERANCIA_DESCL_IDADE", &p.utiliza_tolerancia_descl_idade},
                {"LAYOUT_ATIVO", &p.layout_etiqueta_ativo},
                {"NOVO_LAYOUT", &p.novo_layout},
                {"INFORMAR_VEICULO_PONTO1", &p.informar_veiculo_ponto1},
                {"EXIBIR_QUADRO_PONTO1", &p.exibi_quadro_sequencia_gerada},
                {"PONTO_DESCLASS_CRONOLOGIA", &p.ponto_desclass_cronologia},
                {"NAO_ALTERA_CLASSIF_PONTO_ANT", &p.NaoAlteraClassifPontoAnt},
            };
            for (const Coluna &c : colunas)
                *c.membro = q.campo(QString::fromLatin1(c.nome));
            setLayout_EXP_GRF(p.idLayoutEtqIdentificaAbate.comoNumero());
        }
    } catch (const std::exception &e) {
        qCDebug(lcStation) << "Parâmetros da estação não carregados:" << e.what();
    }

    // The kind of reader of this station.
    try {
        Consulta q(m_conexao);
        q.setSql(SqlTipoLeitor);
        q.setTexto(QStringLiteral("ESTACAO"), p.estacao);
        q.setFloat(QStringLiteral("CODIGO_EMPRESA"), p.defaultCompany);
        q.abrir();
        if (!q.vazia())
            p.tipo_leitor = q.campo(QStringLiteral("TIPO_LEITOR"));
    } catch (const std::exception &e) {
        qCDebug(lcStation) << "Tipo de leitor da estação não carregado:" << e.what();
    }

    // The motives every anomaly item is recorded with.
    TAnomalia &a = RegistroAbate.anomalias;
    a.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
    a.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
    a.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
    a.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
    a.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
}

// ---- Panels arranged by the parameters -------------------------------------------------

void TF_PontoControleRastreabilidade1::AjustarQuadroSequencias()
{
    TPainel &pnl = tela.pnlSequenciaGerada;
    const int w = tela.largura - (pnl.visivel ? pnl.largura : 0);
    if (valorIgual(Parametros.exibi_quadro_sequencia_gerada, 1)) {
        pnl.visivel = true;
        tela.largura = w + pnl.largura;
        AtualizarSequenciasGeradas();
    } else {
        pnl.visivel = false;
        tela.largura = w;
    }
}

void TF_PontoControleRastreabilidade1::AjustarLayoutParametros()
{
    TTela &t = tela;
    const Valor &V = Parametros.informar_veiculo_ponto1;
    const Valor &G = Parametros.informa_genero_primeiro_ponto;

    if (!valorIgual(V, 1) && !valorIgual(G, 1)) {
        // Neither species nor stamp: both fields hidden.
        t.pnlGeneroCarimbo.visivel = false;
        t.pnlGeneroContainer.visivel = false;
        t.pnlCarimboContainer.visivel = false;
    } else if (!valorIgual(G, 0) && valorIgual(V, 0)) {
        // The species field takes the stamp's room.
        const int w = t.pnlCarimboContainer.largura;
        t.pnlCarimboContainer.visivel = false;
        t.pnlGenero.largura += w;
        t.DBLkGenero.largura += w;
        t.pnlGeneroContainer.largura += w + 10;
    } else if (valorIgual(G, 0)) {
        // The stamp moves to the breed's column and takes the species' room.
        const int w = t.pnlGeneroContainer.largura;
        t.pnlGeneroContainer.visivel = false;
        t.pnlAtalhoCarimbo.esquerda = t.pnlAtalhoRaca.esquerda;
        t.pnlCarimbo.esquerda = t.pnlRaca.esquerda;
        t.pnlCarimbo.largura += w + 3;
        t.dblkCarimbo.largura += w - 7;
        t.pnlCarimboContainer.largura += w + 3;
    }
    // Otherwise both fields stay as designed.

    // No RFID reading error pending.
    operacaoTela.erroLeituraRFID = false;

    // The RFID field only where the second reader is active.
    if (parametroPeriferico.AtivaLeitor2 == 1) {
        t.pnlIdentificadorRFIDContainer.visivel = true;
        t.btnLeitorRFID.visivel = true;
        t.btnLeitorRFID.habilitado = true;
        t.ComLedRFID.visivel = true;
    } else {
        t.pnlIdentificadorRFIDContainer.visivel = false;
        t.btnLeitorRFID.visivel = false;
        t.btnLeitorRFID.habilitado = false;
        t.ComLedRFID.visivel = false;
        t.pnlCracha.largura += 128;
        t.pnlAvisoPontoCracha.largura += 128;
    }

    // The typing and quality panel where the previous point's classification is kept.
    if (valorIgual(Parametros.NaoAlteraClassifPontoAnt, 1)) {
        t.altura = t.alturaComClassificacao;
        t.pnlTipificacaoQualidade.visivel = true;
    } else {
        t.altura = t.alturaSemClassificacao;
        t.pnlTipificacaoQualidade.visivel = false;
    }
}

// ---- Lists, stamp, read codes -----------------------------------------------------------

void TF_PontoControleRastreabilidade1::FecharListas()
{
    for (TControle *c : std::initializer_list<TControle *>{&tela.dblkRaca, &tela.DBLkGenero, &tela.dblkCarimbo,
                                                            &tela.DBLkTipificacao, &tela.DBLkQualidade,
                                                            &tela.dblkDesclassificacao})
        ListaFechada(*c);
}

void TF_PontoControleRastreabilidade1::AtribuirCarimbo()
{
    if (valorIgual(Parametros.informar_veiculo_ponto1, 1))
        RegistroAbate.id_recebimento_gado = tela.dblkCarimbo.chave;
    else
        RegistroAbate.id_recebimento_gado = Valor();
}

QString TF_PontoControleRastreabilidade1::NormalizarCodigoLido(const QString &codigo)
{
    const QString t = codigo.trimmed();
    if (t.size() >= 34)
        return t.mid(7, 15);
    if (t.size() > 15)
        return t.left(15);
    return t;
}

// ---- Close ------------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::FormClose()
{
    Q_TestaMetodo.fechar();
    FecharLeitores();
}

// ---- Clock check of a modal opening ------------------------------------------------------

bool TF_PontoControleRastreabilidade1::RelogiosCompativeis(const QDateTime &servidor, const QDateTime &local)
{
    // Wall-clock readings as day counts in milliseconds (no time zone or
    // daylight-saving shift), so that exactly 3 hours passes.
    const auto ms = [](const QDateTime &d) {
        return d.date().toJulianDay() * 86400000LL + d.time().msecsSinceStartOfDay();
    };
    constexpr qint64 tresHorasMs = 3LL * 60 * 60 * 1000;
    const qint64 diferenca = ms(local) - ms(servidor);
    return diferenca <= tresHorasMs && diferenca >= -tresHorasMs;
}

QString TF_PontoControleRastreabilidade1::MensagemRelogioIncompativel()
{
    return QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
}

} // namespace rastro
