#pragma once
// Fixture of the registration-commit tests: the station over a fresh demo
// database (tests/support/banco_teste.h), with scripted dialogs, its
// parameters set by the test, and a lot of the demo day (company 1, no
// registration yet, the most heads) loaded as the lot steps load it.
#include "support/banco_teste.h"
#include "station/apoio_motor.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "station/pesquisa_lote.h"
#include "station/ponto_controle.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rastro::teste {

// Dialogs with scripted answers; every call is recorded.
class DialogosConfirmacao : public TDialogos {
public:
    QStringList avisos;
    QStringList mensagens;
    QStringList erros;
    // The lot picker: plays the operator on the open picker and returns OK
    // or cancel. Unset: cancel.
    std::function<bool(TF_PontoControlePesquisaLote &)> pesquisaLote;

    void MostrarAviso(const QString &texto, int, bool) override { avisos << texto.trimmed(); }
    int CaixaMensagem(const QString &, const QString &texto, TIconeMensagem, TBotoesMensagem) override
    {
        mensagens << texto;
        return Resposta::Ok;
    }
    std::optional<QString> CaixaEntrada(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override
    {
        return pesquisaLote ? pesquisaLote(picker) : false;
    }
    void MostrarErro(const QString &mensagem) override { erros << mensagem; }
    bool configurarPorta(ConfiguracaoPortaSerial &) override { return false; }
    // The printer chooser and the graphics sender (not used by these tests).
    std::optional<QString> ExibirImpressora(const QString &) { return std::nullopt; }
    void ExibirImpressaoGrf(Conexao &) {}
};

// One anomaly-history row as written.
struct LinhaHistorico {
    QString motivo;
    QString resultado;
    QString ponto;
    bool operator==(const LinhaHistorico &) const = default;
};
inline void PrintTo(const LinhaHistorico &l, std::ostream *os)
{
    *os << "{" << l.motivo.toStdString() << ", " << l.resultado.toStdString() << ", " << l.ponto.toStdString() << "}";
}

// The demo database of the tests on one engine: the embedded files
// (BancoDemoTeste) or a PostgreSQL database copied from a model made once
// per test process with the same demo options.
class BancoDemoMotor {
public:
    explicit BancoDemoMotor(Motor motor, const OpcoesDemo &opcoes = opcoesBancoTeste()) : m_opcoes(opcoes)
    {
        if (motor == Motor::Sqlite) {
            m_sqlite = std::make_unique<BancoDemoTeste>(opcoes);
            return;
        }
        if (qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
            qputenv("RASTRO_ROLE_PASSWORD", gerarSenhaPapel().toUtf8());
        m_param = bancoPostgresDoModelo(QStringLiteral("estacao_demo"), [&opcoes](const ParametrosConexao &p) {
            OpcoesCriacaoPostgres criacao;
            criacao.senhaPapel = qEnvironmentVariable("RASTRO_ROLE_PASSWORD");
            criarBancoPostgres(p, opcoes, criacao);
        });
        m_conexao.abrir(m_param);
    }

    Conexao &conexao() { return m_sqlite ? m_sqlite->conexao() : m_conexao; }
    QDate dataAbate() const { return m_opcoes.dataAbate; }
    const OpcoesDemo &opcoes() const { return m_opcoes; }
    // For more connections to the same database.
    ParametrosConexao parametros() const { return m_sqlite ? m_sqlite->parametros() : m_param; }

private:
    OpcoesDemo m_opcoes;
    std::unique_ptr<BancoDemoTeste> m_sqlite;
    ParametrosConexao m_param;
    Conexao m_conexao;
};

class ConfirmacaoTeste : public ::testing::Test {
protected:
    // The lot of the tests: of the demo day, company 1, without registrations.
    qint64 loteTeste = 0;

    // The engine of the test's database; ComMotor and ComMotorECaso
    // (apoio_motor.h) make it the test's parameter.
    virtual Motor motorDoTeste() const { return Motor::Sqlite; }

    // The parameters of the tests' station (company 1, the working lot's
    // motives), also for a second station on the same database.
    static void configurarEstacao(TF_PontoControleRastreabilidade1 &f, const QDate &dataAbate)
    {
        f.tela.edtDataAbate.data = dataAbate;
        TParametros &p = f.Parametros;
        p.defaultCompany = Valor(1);
        p.estacao = Valor(QStringLiteral("ESTACAO01"));
        p.tipo_sequencia_abate = Valor(QStringLiteral("E"));
        p.buscaSequenciaRastreabilidade = Valor(0);
        p.utilizaSeqLoteAutomatica = Valor(0);
        p.pontoLeituraCracha = Valor(2);
        p.metodoIdentificaAnimalAbate = Valor(QStringLiteral("C"));
        p.modoDesclassificacaoRastreab = Valor(1);
        p.obriga_raca_primeiro_ponto = Valor(0);
        p.informa_genero_primeiro_ponto = Valor(0);
        p.informar_veiculo_ponto1 = Valor(0);
        p.NaoAlteraClassifPontoAnt = Valor(0);
        p.tolerancia_mes = Valor(0);
        p.utiliza_tolerancia_descl_idade = Valor(0);
        p.idLayoutEtqIdentificaAbate = Valor(1);
        p.novo_layout = Valor(1);
        p.layout_etiqueta_ativo = Valor(1);
        TAnomalia &a = f.RegistroAbate.anomalias;
        a.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
        a.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
        a.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
        a.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
        a.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
    }

    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        if (motorDoTeste() == Motor::Postgres)
            RASTRO_EXIGIR_POSTGRES();
        banco = std::make_unique<BancoDemoMotor>(motorDoTeste());
        estacao = std::make_unique<TF_PontoControleRastreabilidade1>(banco->conexao(), dialogos);
        configurarEstacao(*estacao, banco->dataAbate());

        Consulta q(conexao());
        q.setSql(QStringLiteral(
            "SELECT L.ID_LOTE_ABATE FROM ORBIS_PEC.LOTE_ABATE L "
            "JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            "WHERE O.CODIGO_EMPRESA = 1 AND L.DATA = :D "
            "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
            "ORDER BY (SELECT SUM(C.QUANTIDADE) FROM ORBIS_PEC.LOTE_ABATE_CURRAL C "
            "WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) DESC, L.ID_LOTE_ABATE"));
        q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
        q.abrir();
        ASSERT_FALSE(q.vazia()) << "the demo day has no open lot of company 1";
        loteTeste = q.campo(0).comoInteiro();
    }

public:
    Motor motor() const { return motorDoTeste(); }

protected:
    Conexao &conexao() { return banco->conexao(); }
    TF_PontoControleRastreabilidade1 &e() { return *estacao; }
    TTela &t() { return estacao->tela; }

    // The lot chosen, as the lot steps leave it.
    void escolherLote()
    {
        const qint64 lote = loteTeste;
        TF_PontoControleRastreabilidade1 &f = e();
        f.RegistroAbate.idLoteAbate = Valor(lote);
        f.operacaoTela.selecionouLoteAbate = true;
        f.AtualizarLote();
        f.CarregarSiglasRastreabilidade(double(lote));
        f.CalcularSequenciaAbate();
    }

    // An animal whose ear tag was read, without any anomaly.
    void prepararAnimal(const QString &brinco)
    {
        TF_PontoControleRastreabilidade1 &f = e();
        f.RegistroAbate.numeroBrinco = Valor(brinco);
        f.tela.edtBrinco.setTexto(brinco);
        f.operacaoTela.leuBrinco = true;
        TAnomalia &a = f.RegistroAbate.anomalias;
        for (TAnomaliaItem *i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
            i->desclassificado = false;
        a.desclassificadoPreAbate = false;
        a.desclassificadoCanaleta = false;
        a.preAbate.clear();
    }

    Valor valor(const QString &sql, const Valor &p1 = Valor())
    {
        Consulta q(conexao());
        q.setSql(sql);
        if (!p1.isNull())
            q.setParametro(QStringLiteral("P1"), p1.isTexto() ? TipoParametro::Texto : TipoParametro::Float, p1);
        q.abrir();
        return q.campo(0);
    }
    void executar(const QString &sql)
    {
        Consulta q(conexao());
        q.setSql(sql);
        q.executar();
    }

    qint64 registrosDoBrinco(const QString &brinco)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :P1"),
                     Valor(brinco))
            .comoInteiro();
    }
    qint64 totalRegistros() { return valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE")).comoInteiro(); }
    qint64 totalHistorico()
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.HISTORICO_ANOMALIA")).comoInteiro();
    }
    qint64 idDoBrinco(const QString &brinco)
    {
        return valor(QStringLiteral("SELECT MAX(ID_REGISTRO_ABATE) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :P1"),
                     Valor(brinco))
            .comoInteiro();
    }
    // A column of the registration of an ear tag.
    Valor colunaDoBrinco(const QString &brinco, const QString &coluna)
    {
        return valor(QStringLiteral("SELECT ") + coluna
                         + QStringLiteral(" FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :P1"),
                     Valor(brinco));
    }
    std::vector<LinhaHistorico> historico(qint64 idRegistro)
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE "
                                "FROM ORBIS_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = :ID "
                                "ORDER BY ID_HISTORICO_ANOMALIA"));
        q.setFloat(QStringLiteral("ID"), Valor(idRegistro));
        q.abrir();
        std::vector<LinhaHistorico> linhas;
        for (; !q.eof(); q.proximo())
            linhas.push_back({q.campo(0).comoTexto(), q.campo(1).comoTexto(), q.campo(2).comoTexto()});
        return linhas;
    }
    // The day's next sequence of company 1.
    qint64 proximaSequencia()
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral("SELECT NVL(MAX(SEQUENCIA_ABATE), 0) + 1 FROM ORBIS_PEC.REGISTRO_ABATE "
                                "WHERE DATA_ABATE = :D AND CODIGO_EMPRESA = 1"));
        q.setData(QStringLiteral("D"), Valor(banco->dataAbate()));
        q.abrir();
        return q.campo(0).comoInteiro();
    }

    DialogosConfirmacao dialogos;
    std::unique_ptr<BancoDemoMotor> banco;
    std::unique_ptr<TF_PontoControleRastreabilidade1> estacao;
};

} // namespace rastro::teste
