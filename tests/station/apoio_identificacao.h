/*
 * Prepares a database that has the enterprise schema but no demo data, then drives the station
 * against it. For SQLite, a model database is built once per process in a shared temporary folder,
 * and its files are copied into a fresh folder for each fixture; for PostgreSQL, each fixture gets
 * a new database cloned from a model. The identification fixture opens that database and inserts
 * the reference rows that every case shares. Only after that does it build the station on the same
 * connection and the scripted dialogs, set its parameters, load its lists and select lot 1. Tests
 * then add REGISTRO_ABATE rows through registrar() and read the station's state through the
 * accessors.
 */
#pragma once
// Small fixtures for the identification and rule tests: an enterprise
// database with the schema only (no demo data), filled by each test with the
// rows its case needs, and a station driven through its methods with
// scripted dialogs (DialogosRoteiro).
#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "enterprise/banco_enterprise.h"
#include "enterprise/rotinas_sqlite.h"
#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"
#include "station/apoio_motor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace rastro::teste {

// The enterprise schema without demo data, built once per test process and
// copied for every test: the embedded files, or a PostgreSQL database.
class BancoVazioTeste {
public:
    // argc and argv are static because QCoreApplication keeps references to them, so they must
    // outlive the application it creates.
    BancoVazioTeste()
    {
        static int argc = 1;
        static char nome[] = "rastro_station_tests";
        static char *argv[] = {nome, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // The password is set only when none is given, and it goes into the environment so that
        // both engines' model builders read the same value.
        if (qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
            qputenv("RASTRO_ROLE_PASSWORD", gerarSenhaPapel().toUtf8());
    }

    // PostgreSQL creates the "estacao_vazio" model once per process and returns early with a fresh
    // copy. SQLite instead copies every file of the model folder into this fixture's own folder
    // and opens the copy as RASTRO.
    void abrir(Motor motor)
    {
        if (motor == Motor::Postgres) {
            m_conexao.abrir(bancoPostgresDoModelo(QStringLiteral("estacao_vazio"), [](const ParametrosConexao &p) {
                OpcoesCriacaoPostgres criacao;
                criacao.dadosDemo = false;
                criacao.senhaPapel = qEnvironmentVariable("RASTRO_ROLE_PASSWORD");
                criarBancoPostgres(p, OpcoesDemo{}, criacao);
            }));
            return;
        }
        instalarRotinasEnterpriseSqlite();
        const QDir origem(pastaModelo());
        // QFile::copy does not overwrite an existing file, so calling abrir a second time on the
        // same instance throws at the first file.
        for (const QString &arquivo : origem.entryList(QDir::Files))
            if (!QFile::copy(origem.filePath(arquivo), m_pasta.filePath(arquivo)))
                throw Erro(QStringLiteral("Não foi possível copiar %1").arg(arquivo));
        ParametrosConexao p;
        p.driver = Driver::Sqlite;
        // This is the same file name that pastaModelo creates, so the copy holds the model's
        // schema.
        p.banco = m_pasta.filePath(QStringLiteral("rastro.db"));
        p.usuario = QStringLiteral("RASTRO");
        m_conexao.abrir(p);
    }

    Conexao &conexao() { return m_conexao; }

    // Runs one statement (Oracle text, no parameters).
    void executar(const QString &sql)
    {
        Consulta q(m_conexao);
        q.setSql(sql);
        q.executar();
    }
    // The statements run one by one in list order, so a later row may refer to one inserted
    // earlier, as the inserts in SetUp do.
    void executar(const QStringList &sqls)
    {
        for (const QString &s : sqls)
            executar(s);
    }
    // The first column of the first row.
    Valor valor(const QString &sql)
    {
        Consulta q(m_conexao);
        q.setSql(sql);
        // abrir is used rather than executar, so the statement's result set is opened and field 0
        // of its current row can be read.
        q.abrir();
        return q.campo(0);
    }

private:
    // The unique_ptr is static, so the model database is built only on the first call. Every later
    // fixture copies the same folder, which is removed when statics are destroyed at process exit.
    static QString pastaModelo()
    {
        static std::unique_ptr<QTemporaryDir> pasta;
        if (!pasta) {
            pasta = std::make_unique<QTemporaryDir>();
            OpcoesCriacao criacao;
            criacao.dadosDemo = false;
            criacao.senhaPapel = qEnvironmentVariable("RASTRO_ROLE_PASSWORD");
            criarBancoSqlite(pasta->filePath(QStringLiteral("rastro.db")), OpcoesDemo{}, criacao);
        }
        return pasta->path();
    }

    // m_pasta is declared before m_conexao, so the connection is destroyed first, before its
    // folder and files are removed.
    QTemporaryDir m_pasta;
    Conexao m_conexao;
};

} // namespace rastro::teste

#include <gtest/gtest.h>

namespace rastro::teste {

// A slaughter day with one lot (id 1) of destination "UE": 6 males and
// 4 females received on GTA 1 (bands 2), the documents of the cases, the age
// bands 0–12, 13–24, 25–29 and 30–48 (codes 1 to 4), breeds NELORE (code 1,
// line 2) and ANGUS (code 2, without line), the default line 1, species BOI
// (M), VACA (F) and NOVILHA (F, gender restricted to bands 1 and 2).
inline const QDate DataAbateTeste(2024, 5, 14);

// Documents: 1000 is a 16-character number (serial 123456) on GTA 1, female,
// 20 months, NELORE; 1001 is a 14-character number (serial 654321) on GTA 1.
inline const QString Dia1000 = QStringLiteral("1055000001234567");
// Both numbers match the NUMERO_DIA values of DIA 1000 and 1001 inserted in SetUp, so changing one
// means changing the other.
inline const QString Dia1001 = QStringLiteral("10550006543219");

class EstacaoIdentificacaoTeste : public ::testing::Test {
public:
    // banco is declared first, so it is destroyed last and outlives estacao, which is built on
    // banco.conexao() and dialogos.
    BancoVazioTeste banco;
    DialogosRoteiro dialogos;
    std::unique_ptr<TF_PontoControleRastreabilidade1> estacao;

    // The engine of the test's database; ComMotor and ComMotorECaso
    // (apoio_motor.h) make it the test's parameter.
    virtual Motor motorDoTeste() const { return Motor::Sqlite; }

    // The order matters: the database is opened and filled, then the station is created, then its
    // parameters are set, then the lists are loaded and the lot is selected.
    void SetUp() override
    {
        if (motorDoTeste() == Motor::Postgres)
            RASTRO_EXIGIR_POSTGRES();
        banco.abrir(motorDoTeste());
        // Rows are ordered so that referenced rows exist first. DIA 1000 (20 months) falls in age
        // band 2 (13–24) and DIA 1001 (27 months) in band 3 (25–29). NOVILHA is tied to bands 1
        // and 2 only. GTA 1's FAIXA2_M 6 and FAIXA2_F 4 match the 6 BOI and 4 VACA received, and
        // the curral rows give 6 + 4 = 10 for lot 1. Motive 11 has ATIVO 0 and motive 8 has ATIVO
        // NULL.
        banco.executar(QStringList{
            "INSERT INTO ORBIS_PEC.PARAMETROS (CODIGO_EMPRESA, CADASTRAR_GTA_LOTE_ABATE, ABATE_GENERO_NAO_NEGOCIADO) "
            "VALUES (1, 0, 1)",
            "INSERT INTO ORBIS_PEC.LINHA_ABATE (ID_LINHA_ABATE, DESCRICAO, PADRAO) VALUES (1, 'PADRAO', 1)",
            "INSERT INTO ORBIS_PEC.LINHA_ABATE (ID_LINHA_ABATE, DESCRICAO, PADRAO) VALUES (2, 'ZEBU', 0)",
            "INSERT INTO ORBIS_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO, SIGLA, ID_LINHA_ABATE) "
            "VALUES (10, 1, 'NELORE', 'NEL', 2)",
            "INSERT INTO ORBIS_PEC.RACA (ID_RACA, CODIGO_RACA, DESCRICAO, SIGLA, ID_LINHA_ABATE) "
            "VALUES (11, 2, 'ANGUS', 'ANG', NULL)",
            "INSERT INTO ORBIS_PEC.IDADE (ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM) "
            "VALUES (1, 1, 'ATE 12 MESES', 0, 12)",
            "INSERT INTO ORBIS_PEC.IDADE (ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM) "
            "VALUES (2, 2, '13 A 24 MESES', 13, 24)",
            "INSERT INTO ORBIS_PEC.IDADE (ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM) "
            "VALUES (3, 3, '25 A 29 MESES', 25, 29)",
            "INSERT INTO ORBIS_PEC.IDADE (ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM) "
            "VALUES (4, 4, '30 A 48 MESES', 30, 48)",
            "INSERT INTO ORBIS_PEC.GENERO (ID_GENERO, DESCRICAO) VALUES (1, 'MACHO')",
            "INSERT INTO ORBIS_PEC.GENERO (ID_GENERO, DESCRICAO) VALUES (2, 'FEMEA')",
            "INSERT INTO ORBIS_PEC.GENERO (ID_GENERO, DESCRICAO) VALUES (3, 'NOVILHA')",
            "INSERT INTO ORBIS_PEC.GENERO_IDADE (ID_GENERO, ID_IDADE) VALUES (3, 1)",
            "INSERT INTO ORBIS_PEC.GENERO_IDADE (ID_GENERO, ID_IDADE) VALUES (3, 2)",
            "INSERT INTO ORBIS_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO) VALUES (100, 'BOI', 'M', 1)",
            "INSERT INTO ORBIS_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO) VALUES (101, 'VACA', 'F', 2)",
            "INSERT INTO ORBIS_PEC.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO) "
            "VALUES (102, 'NOVILHA', 'F', 3)",
            "INSERT INTO ORBIS_PEC.MOTIVO_DESCLASSIFICACAO (ID_MOTIVO_DESCLASSIFICACAO, SIGLA, DESCRICAO, VISIB_CALHA, ATIVO) "
            "SELECT 1, 'B#D.I.A.', 'SEM DIA', 0, 1 UNION ALL SELECT 2, 'S#D.I.A.', 'SEXO DIFERE', 0, 1 "
            "UNION ALL SELECT 3, 'I#D.I.A.', 'IDADE DIFERE', 0, 1 UNION ALL SELECT 4, 'R#D.I.A.', 'RACA DIFERE', 0, 1 "
            "UNION ALL SELECT 5, 'S#RECEB', 'SEXO RECEBIMENTO', 0, 1 UNION ALL SELECT 6, 'CRONO', 'CRONOLOGIA', 0, 1 "
            "UNION ALL SELECT 7, 'HEMAT', 'HEMATOMA', 1, 1 UNION ALL SELECT 8, 'CONTUS', 'CONTUSAO', 1, NULL "
            "UNION ALL SELECT 9, 'GTAVENC', 'GTA VENCIDA', 0, 1 UNION ALL SELECT 10, 'VACINA', 'SEM VACINA', 0, 1 "
            "UNION ALL SELECT 11, 'INATIVO', 'MOTIVO INATIVO', 0, 0 UNION ALL SELECT 12, 'SB', 'SEM BRINCO', 0, 1",
            "INSERT INTO ORBIS_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, EXIGENCIA_CRONOLOGIA, "
            "MES_MININO_CRONOLOGIA, MES_MAXIMO_CRONOLOGIA, MOTIVO_DESCLASS_CRONOLOGIA) "
            "VALUES (1, 'UE', 'UNIAO EUROPEIA', 1, 0, 30, 'CRONO')",
            "INSERT INTO ORBIS_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE_MOTIVO, ID_DESTINO_ABATE, "
            "MOTIVO_DESCLASSIFICACAO, DESCLASSIFICA) "
            "SELECT 1, 1, 'B#D.I.A.', 1 UNION ALL SELECT 2, 1, 'S#D.I.A.', 1 UNION ALL SELECT 3, 1, 'I#D.I.A.', 1 "
            "UNION ALL SELECT 4, 1, 'R#D.I.A.', 1 UNION ALL SELECT 5, 1, 'S#RECEB', 1 "
            "UNION ALL SELECT 6, 1, 'CRONO', 1 UNION ALL SELECT 7, 1, 'GTAVENC', 1 "
            "UNION ALL SELECT 8, 1, 'VACINA', 1 UNION ALL SELECT 9, 1, 'INATIVO', 1",
            "INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_COMPRA, DATA_ABATE) "
            "VALUES (1, 1, '2024-05-10 00:00:00', '2024-05-14 00:00:00')",
            "INSERT INTO ORBIS_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, PLACA, CARIMBO_RECEPCAO) "
            "VALUES (7, 'CAMINHAO', 'ABC1234', '001')",
            "INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, DATA_RECEBIMENTO, "
            "EQUIPAMENTO_CODIGO) VALUES (1, 1, '2024-05-13 00:00:00', 7)",
            "INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
            "ID_ESPECIE_GADO, QUANTIDADE) VALUES (1, 1, 100, 6)",
            "INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
            "ID_ESPECIE_GADO, QUANTIDADE) VALUES (2, 1, 101, 4)",
            "INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, "
            "RASTREADO, ID_DESTINO_ABATE) VALUES (1, 1, 501, '2024-05-14 00:00:00', 1, 1, 1)",
            "INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, "
            "QUANTIDADE) VALUES (1, 1, 1, 6)",
            "INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, "
            "QUANTIDADE) VALUES (2, 1, 2, 4)",
            "INSERT INTO ORBIS_PEC.GTA (ID_GTA, NUMERO_GTA, SERIE, UF, ID_RECEBIMENTO_GADO, FAIXA2_M, FAIXA2_F) "
            "VALUES (1, '1001', 'A', 'MS', 1, 6, 4)",
            "INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES, ID_RACA) "
            "VALUES (1000, '1055000001234567', 1, 'F', 20, 10)",
            "INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES, ID_RACA) "
            "VALUES (1001, '10550006543219', 1, 'M', 27, 11)",
        });

        // The station is built only after the rows exist, on the same connection the test uses to
        // insert and query.
        estacao = std::make_unique<TF_PontoControleRastreabilidade1>(banco.conexao(), dialogos);
        TF_PontoControleRastreabilidade1 &e = *estacao;
        TParametros &p = e.Parametros;
        // The parameters are assigned directly here rather than loaded from the database.
        p.defaultCompany = Valor(1);
        p.pontoLeituraCracha = Valor(1);
        p.metodoIdentificaAnimalAbate = Valor("C");
        p.modoDesclassificacaoRastreab = Valor(2);
        p.tolerancia_mes = Valor(0);
        p.utiliza_tolerancia_descl_idade = Valor(0);
        p.informa_genero_primeiro_ponto = Valor(0);
        p.informar_veiculo_ponto1 = Valor(0);
        p.NaoAlteraClassifPontoAnt = Valor(0);
        // The fixed motive acronyms the start-up puts into the items.
        TAnomalia &a = e.RegistroAbate.anomalias;
        // Each acronym equals a SIGLA inserted in MOTIVO_DESCLASSIFICACAO and listed for
        // destination UE in DESTINO_ABATE_MOTIVO.
        a.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
        a.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
        a.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
        a.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
        a.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
        // DataAbateTeste equals the DATA_ABATE of purchase order 1 and the DATA of lot 1.
        e.tela.edtDataAbate.data = DataAbateTeste;
        e.AbrirListasInicio();
        e.PreencherDesclassificacaoManual();
        // The lot is selected after the start-up lists are loaded, and the shortcut is set last,
        // once the lot is in place.
        selecionarLote();
        e.operacaoTela.atalhoAcionado = Atalho::F2;
    }

    // The lot as the lot steps leave it.
    void selecionarLote(int abatidos = 0)
    {
        // The values mirror the inserted rows: lot id 1, order 1, number 501, sequence 1, and 10
        // head from the two curral rows (6 + 4). abatidos lets a test start with some head already
        // slaughtered.
        TF_PontoControleRastreabilidade1 &e = *estacao;
        TRegistroAbate &r = e.RegistroAbate;
        r.idLoteAbate = Valor(1);
        r.idOrdemCompraGado = Valor(1);
        r.numeroLoteAbate = Valor(501);
        r.sequenciaLote = Valor(1);
        r.quantidadeCbLote = Valor(10);
        r.quantidadeCbAbatidaLote = Valor(abatidos);
        r.destino.siglaDestinoAbate = Valor("UE");
        r.destino.siglaDestinoRebaixada = Valor("UE");
        // These values copy DESTINO_ABATE row 1: chronology required, months 0 to 30, motive
        // "CRONO".
        r.destino.exigenciaCronologia = Valor(1);
        r.destino.mesMinimoCronologia = Valor(0);
        r.destino.mesMaximoCronologia = Valor(30);
        r.destino.motivoDesclassCronologia = Valor("CRONO");
        r.qtdeMachoRecebimento = Valor(6);
        r.qtdeFemeaRecebimento = Valor(4);
        e.SiglaRastreabilidade.NR = QStringLiteral("NR");
        e.SiglaRastreabilidade.SB = QStringLiteral("SB");
        e.SiglaRastreabilidade.SB_EX = QStringLiteral("SB-EX");
        // CarregarTotaisGta and CarregarRegrasDestino run last, after every lot field above has
        // been set.
        e.operacaoTela.selecionouLoteAbate = true;
        e.CarregarTotaisGta();
        e.CarregarRegrasDestino();
    }

    // A registration of the slaughter day (or another date) in the lot.
    void registrar(int id, const QString &colunas, const QString &valores, const QString &data = "2024-05-14")
    {
        // The id is used as both ID_REGISTRO_ABATE and SEQUENCIA_ABATE, and the extra columns and
        // values get a leading comma only when non-empty. For example, registrar(5, "A", "7")
        // inserts "(…, SEQUENCIA_ABATE, A) VALUES (5, '<data> 00:00:00', 1, 1, 5, 7)". Values are
        // pasted in as text, so text values must carry their own quotes.
        banco.executar(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, "
                                      "CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE%1) VALUES (%2, '%3 00:00:00', "
                                      "1, 1, %2%4)")
                           .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                           .arg(id)
                           .arg(data)
                           .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }

    // Each accessor dereferences estacao, so these helpers can only be used after SetUp has
    // created it.
    TF_PontoControleRastreabilidade1 &e() { return *estacao; }
    TRegistroAbate &r() { return estacao->RegistroAbate; }
    TTela &t() { return estacao->tela; }
    // These read the message label's caption and font colour, which is where the station shows its
    // result for the last step.
    QString mensagem() const { return estacao->tela.lblMensagem.caption; }
    TCor corMensagem() const { return estacao->tela.lblMensagem.corFonte; }
};

} // namespace rastro::teste
