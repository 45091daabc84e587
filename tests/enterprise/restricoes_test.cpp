// The production constraints refuse what the station must never write, and a
// rolled-back transaction leaves nothing in any attached schema.
#include "apoio_enterprise.h"

#include <gtest/gtest.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

// A registration (without document) in the first lot, with the given id, date,
// company, sequence and result.
QString registro(qint64 id, const char *data, int empresa, int sequencia, const char *resultado = "NR")
{
    // Builds the text of an INSERT for a slaughter registration in the lowest-numbered lot
    // (MIN(ID_LOTE_ABATE)), so the demo data must hold at least one lot. Values are spliced into
    // the text with arg(), not bound, and the date goes in as a literal string. Every registration
    // gets the same ear tag 'SB'.
    return QStringLiteral(
               "INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
               "SEQUENCIA_ABATE, NUMERO_BRINCO, RESULTADO_CLASSIFICACAO) SELECT %1, '%2', %3, MIN(ID_LOTE_ABATE), %4, 'SB', '%5' "
               "FROM ORBIS_PEC.LOTE_ABATE")
        .arg(id)
        .arg(QLatin1String(data))
        .arg(empresa)
        .arg(sequencia)
        .arg(QLatin1String(resultado));
}

// Builds an anomaly-history INSERT tied to a registration id, always with result 'NE'. The cases
// below vary only the registration, motive and control point, so they show which combination must
// be unique.
QString historico(qint64 id, qint64 registro, const char *motivo, const char *ponto)
{
    return QStringLiteral("INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                          "RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (%1, %2, 'NE', '%3', '%4')")
        .arg(id)
        .arg(registro)
        .arg(QLatin1String(motivo), QLatin1String(ponto));
}

// One statement to run and the outcome expected from it. The constraint cases are ordered, so the
// vector's order is part of each case.
struct CasoRestricao {
    const char *nome;
    QString comando;
    const char *erro; // part of the refusal as shown (Portuguese); nullptr: accepted
};

// Runs each case against one fresh demo database. An accepted case must not throw, and a refused
// one must throw ErroBanco whose message names the kind of refusal. From the cases, the sequence
// is unique per company and date: 990003 (company 2) and 990004 (next day) reuse sequence 1 and
// are accepted. Zero is outside the rules.
TEST(EnterpriseRestricoes, RecusamDuplicadosEReferenciasInvalidas)
{
    // A new demo database for this test, so ids from 990001 up only clash with rows this test
    // wrote itself.
    BancoDemoTeste banco;
    Conexao &c = banco.conexao();
    // Statements run in order: each case may rely on the rows the accepted ones wrote.
    const std::vector<CasoRestricao> casos = {
        {"PrimeiroRegistro", registro(990001, "2030-01-02 00:00:00", 1, 1), nullptr},
        {"MesmaSequenciaMesmaEmpresaEData", registro(990002, "2030-01-02 00:00:00", 1, 1), "valor repetido"},
        {"MesmaSequenciaOutraEmpresa", registro(990003, "2030-01-02 00:00:00", 2, 1), nullptr},
        {"MesmaSequenciaOutraData", registro(990004, "2030-01-03 00:00:00", 1, 1), nullptr},
        {"MesmoIdDeRegistro", registro(990001, "2030-01-04 00:00:00", 1, 9), "valor repetido"},
        {"LoteInexistente", QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                           "ID_LOTE_ABATE, SEQUENCIA_ABATE) VALUES (990005, '2030-01-02 00:00:00', 1, 987654321, 5)"),
         "se refere a um registro"},
        {"ResultadoDesconhecido", registro(990006, "2030-01-02 00:00:00", 1, 6, "XX"),
         "fora das regras"},
        {"SequenciaZero", registro(990007, "2030-01-02 00:00:00", 1, 0), "fora das regras"},
        {"PrimeiraAnomalia", historico(990001, 990001, "B#D.I.A.", "CAL"), nullptr},
        {"MesmaAnomaliaMesmoPonto", historico(990002, 990001, "B#D.I.A.", "CAL"), "valor repetido"},
        {"MesmaAnomaliaOutroPonto", historico(990003, 990001, "B#D.I.A.", "CUR"), nullptr},
        {"OutraAnomaliaMesmoPonto", historico(990004, 990001, "R#D.I.A.", "CAL"), nullptr},
        {"AnomaliaSemRegistro", historico(990005, 123456789, "B#D.I.A.", "CAL"), "se refere a um registro"},
        {"DocumentoRepetido", QStringLiteral("INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) SELECT 990001, NUMERO_DIA, ID_GTA "
                                             "FROM ORBIS_PEC.DIA WHERE ID_DIA = (SELECT MIN(ID_DIA) FROM ORBIS_PEC.DIA)"),
         "valor repetido"},
        {"DocumentoDe15Caracteres", QStringLiteral("INSERT INTO ORBIS_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) SELECT 990002, "
                                                   "'105170000000011', MIN(ID_GTA) FROM ORBIS_PEC.GTA"),
         "fora das regras"},
        {"TerminalRepetido", QStringLiteral("INSERT INTO ORBIS_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO) VALUES (1, 'ESTACAO01')"),
         "valor repetido"},
        {"SegundaLinhaPadrao", QStringLiteral("INSERT INTO ORBIS_PEC.LINHA_ABATE (ID_LINHA_ABATE, DESCRICAO, PADRAO) VALUES (99, 'OUTRA', 1)"),
         "valor repetido"},
        {"MotivoRepetido", QStringLiteral("INSERT INTO ORBIS_PEC.MOTIVO_DESCLASSIFICACAO (ID_MOTIVO_DESCLASSIFICACAO, SIGLA, DESCRICAO) "
                                          "VALUES (990001, 'CONTUSAO', 'OUTRA')"),
         "valor repetido"},
        {"RegraComMotivoInexistente", QStringLiteral("INSERT INTO ORBIS_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE_MOTIVO, ID_DESTINO_ABATE, "
                                                     "MOTIVO_DESCLASSIFICACAO) VALUES (990001, 1, 'NAO-EXISTE')"),
         "se refere a um registro"},
        {"RegraRepetida", QStringLiteral("INSERT INTO ORBIS_PEC.DESTINO_ABATE_MOTIVO (ID_DESTINO_ABATE_MOTIVO, ID_DESTINO_ABATE, "
                                         "MOTIVO_DESCLASSIFICACAO) VALUES (990002, 1, 'CONTUSAO')"),
         "valor repetido"},
        {"IdentificacaoRepetidaNoDestino", QStringLiteral("INSERT INTO ORBIS_PEC.IDENTIFICACAO_RASTREABILIDADE (ID_IDENTIFICACAO_RASTREAB, "
                                                          "ID_DESTINO_ABATE, SIGLA, IDENTIFICACAO) VALUES (990001, 1, 'SB', 'OUTRO')"),
         "valor repetido"},
        {"ApiRepetida", QStringLiteral("INSERT INTO ORBIS_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME) VALUES (990001, 'ECOTRACE')"), "valor repetido"},
    };
    // Later cases depend on earlier accepted ones. For example, "MesmoIdDeRegistro" is refused
    // only because "PrimeiroRegistro" already wrote id 990001.
    for (const CasoRestricao &caso : casos) {
        // Tags any failure inside the iteration with the case name, since all cases share one
        // test.
        SCOPED_TRACE(caso.nome);
        if (!caso.erro) {
            EXPECT_NO_THROW(executar(c, caso.comando));
            continue;
        }
        // The statement must throw. If executar returns, the constraint let the row through, and
        // ADD_FAILURE records it without stopping the loop. An exception other than ErroBanco is
        // not caught and ends the test.
        try {
            executar(c, caso.comando);
            ADD_FAILURE() << "aceito";
        } catch (const ErroBanco &e) {
            // Only a fragment of the message is checked, case-insensitively, so the rest of the
            // wording may change. The full message is printed when the fragment is missing.
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(caso.erro), Qt::CaseInsensitive)) << e.mensagem().toStdString();
        }
    }
}

// Rows per table of every schema the station writes or the routines touch.
std::vector<std::pair<QString, qint64>> contagens(Conexao &c)
{
    // A snapshot that changes with any write: the row count of every table in the summary, plus
    // the sum of the layout usage counters. The layout routine updates that counter in place
    // instead of adding rows, so row counts alone would miss it.
    std::vector<std::pair<QString, qint64>> r;
    // Copies each table name and its count from the database summary into the pairs compared
    // below.
    for (const auto &[tabela, n] : resumirBancoSqlite(c).tabelas)
        r.emplace_back(tabela, n);
    r.emplace_back(QStringLiteral("LAYOUT_EXP.QUANTIDADE_UTILIZACOES"),
                   contar(c, QStringLiteral("SELECT SUM(QUANTIDADE_UTILIZACOES) FROM ORBIS_VEN.LAYOUT_EXP")));
    return r;
}

// Checks rollback in three ways: an explicit undo, an undo after a failure partway through, and
// visibility to another connection before and after a commit.
TEST(EnterpriseRestricoes, DesfazerTransacaoNaoDeixaNadaEmNenhumEsquema)
{
    BancoDemoTeste banco;
    Conexao &c = banco.conexao();
    // Baseline taken before any transaction is open.
    const auto antes = contagens(c);
    // The writes touch several schemas, call a package routine, and draw a sequence value with
    // NEXTVAL and SYSDATE. A rollback must undo all of these together.
    const QStringList escritas = {
        registro(990101, "2030-02-01 00:00:00", 1, 1),
        historico(990101, 990101, "B#D.I.A.", "CAL"),
        QStringLiteral("INSERT INTO ORBIS.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 3)"),
        QStringLiteral("INSERT INTO ORBIS_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (99, 'TESTE', '00.000.000/0000-00')"),
        QStringLiteral("INSERT INTO ORBIS_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO, PLACA) VALUES (990101, 'TESTE', 'TST0A00')"),
        QStringLiteral("INSERT INTO ORBIS_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (990101, 'TESTE')"),
        QStringLiteral("BEGIN ORBIS_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO(1); END;"),
        QStringLiteral("INSERT INTO ORBIS_PCP.ARQUIVOS_GRF_IMPRESSAO (ID_ARQUIVOS_GRF_IMPRESSAO, ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, "
                       "NOME_ARQUIVO, DATA_IMPRESSAO) VALUES (ORBIS_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO.NEXTVAL, 1, 'P', 'A.GRF', SYSDATE)"),
    };
    // Ends normally: rolled back on request.
    c.iniciarTransacao();
    for (const QString &sql : escritas)
        executar(c, sql);
    // Guards against a vacuous pass. If the writes did not show up inside the transaction,
    // equality after the rollback would prove nothing.
    EXPECT_NE(contagens(c), antes) << "as escritas deveriam aparecer dentro da transação";
    c.desfazerTransacao();
    // After the rollback the snapshot must equal the baseline, including the layout counter the
    // package call incremented.
    EXPECT_EQ(contagens(c), antes);

    // Ends by a failure half-way (a duplicate sequence), as the commit does.
    c.iniciarTransacao();
    // Repeats the same writes, then adds a registration with the same date, company 1 and sequence
    // 1 as 990101. That must throw partway through, and the catch undoes everything written before
    // it.
    try {
        for (const QString &sql : escritas)
            executar(c, sql);
        executar(c, registro(990102, "2030-02-01 00:00:00", 1, 1));
        // Reached only if the duplicate was accepted. The commit keeps the test from leaving an
        // open transaction behind.
        ADD_FAILURE() << "sequência repetida aceita";
        c.confirmarTransacao();
    } catch (const ErroBanco &) {
        c.desfazerTransacao();
    }
    // The failure path must also leave every table as it was.
    EXPECT_EQ(contagens(c), antes);

    // Other connections never saw the uncommitted rows and see the committed ones.
    c.iniciarTransacao();
    // Only the first write, so the other connection has exactly one row to look for.
    executar(c, escritas[0]);
    Conexao outra;
    // A second connection to the same database parameters, used only to observe.
    outra.abrir(banco.parametros());
    // Before the commit, the other connection must not see id 990101.
    EXPECT_EQ(contar(outra, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 990101")), 0);
    c.confirmarTransacao();
    // After the commit, the same query on the other connection finds the row.
    EXPECT_EQ(contar(outra, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 990101")), 1);
}

// The integration log is an autonomous transaction: an exchange logged while
// a registration was being written stays logged when the registration rolls back.
TEST(EnterpriseRestricoes, LogDeIntegracaoSobreviveAoDesfazer)
{
    // Fresh database, so the log count starts from the demo data alone.
    BancoDemoTeste banco;
    Conexao &c = banco.conexao();
    const QString contarLog = QStringLiteral("SELECT COUNT(*) FROM ORBIS_MAT.INTEGRACAO_LOG");
    // The log is checked by its count before and after, not against a fixed number.
    const qint64 logsAntes = contar(c, contarLog);
    c.iniciarTransacao();
    executar(c, registro(990201, "2030-02-02 00:00:00", 1, 1));
    // The logging routine is called inside the open transaction, right after the registration
    // insert that will be undone.
    executar(c, QStringLiteral("BEGIN ORBIS_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE(1, '02/02/2030  10:00:00', 'X', 1, "
                               "'Falha na Execução', '{}', '{}', 'erro'); END;"));
    // Undoes the transaction that holds both the registration and the log call.
    c.desfazerTransacao();
    EXPECT_EQ(contar(c, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 990201")), 0);
    // Exactly one log row remains. It was written outside the undone transaction, while the
    // registration row is gone.
    EXPECT_EQ(contar(c, contarLog), logsAntes + 1);
}

} // namespace
