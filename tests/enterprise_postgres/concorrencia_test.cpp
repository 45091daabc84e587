// Several stations registering animals of one lot at the same time, each on
// its own connection to one database, with the statements of the station's
// commit: the slaughter sequence is the day's highest plus one, computed
// without a lock, and the unique sequence per date and company decides; the
// losing station rolls back, shows the technical message and confirms again.
// No registration may be lost or duplicated, the sequences stay unique and
// without gaps, and every registration has exactly its history rows.
#include "apoio_pg.h"

#include <QSet>
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <chrono>
#include <latch>
#include <mutex>
#include <thread>

using namespace rastro;
using namespace rastro::teste;

namespace {

// The station's statements (Oracle text, as the station sends them).
const QString kProximoId = QStringLiteral("SELECT ORBIS_PEC.SQ_REGISTRO_ABATE.NEXTVAL SEQUENCIAL FROM DUAL");
const QString kSeqGlobal = QStringLiteral(
    "SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) SEQUENCIAL_ABATE\n"
    "  FROM ORBIS_PEC.REGISTRO_ABATE RA\n"
    " WHERE RA.DATA_ABATE = :DATA\n"
    "   AND RA.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, RA.CODIGO_EMPRESA, :CODIGO_EMPRESA)");
const QString kInsereRegistro = QStringLiteral(
    "begin\n"
    "  INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, NUMERO_BRINCO,\n"
    "    ID_DIA, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL,\n"
    "    ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE)\n"
    "  VALUES (:ID_REGISTRO_ABATE, :DATA_ABATE, :CODIGO_EMPRESA, :CRACHA, :NUMERO_BRINCO, :ID_DIA, :ID_LOTE_ABATE,\n"
    "    :SEQUENCIA_ABATE, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA, :RESULTADO_CLASSIFICACAO, :MANUAL, :ID_LINHA_ABATE,\n"
    "    :ID_ESPECIE, :ID_RECEBIMENTO_GADO, :TAG_RFID, :ID_TIPIFICACAO, :ID_QUALIDADE);\n"
    "end;");
// The anomaly-history row, portable variant: inserted only when the
// registration has no row for that motive and control point yet.
const QString kHistorico = QStringLiteral(
    "INSERT INTO ORBIS_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,\n"
    "       MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
    "SELECT ORBIS_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID_REGISTRO_ABATE, :RESULTADO_CLASSIFICACAO,\n"
    "       :MOTIVO_DESCLASSIFICACAO, NVL(:PONTO_CONTROLE, 'CAL')\n"
    "  FROM DUAL\n"
    " WHERE NOT EXISTS (SELECT 1 FROM ORBIS_PEC.HISTORICO_ANOMALIA H\n"
    "                    WHERE H.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
    "                      AND H.MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO\n"
    "                      AND H.PONTO_CONTROLE = NVL(:PONTO_CONTROLE, 'CAL'))");

struct Resultado {
    QString brinco;
    qint64 id = 0;
    qint64 sequencia = 0;
};

struct Estacao {
    std::vector<Resultado> confirmados;
    std::vector<qint64> idsDesfeitos; // ids drawn by attempts that rolled back
    QStringList mensagensTecnicas;
    QString falha; // an unexpected failure of the station itself
};

void historico(Conexao &c, qint64 id, const char *motivo)
{
    Consulta h(c);
    h.setSql(kHistorico);
    h.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), double(id));
    h.setTexto(QStringLiteral("RESULTADO_CLASSIFICACAO"), QStringLiteral("NE"));
    h.setTexto(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), QString::fromLatin1(motivo));
    h.setTexto(QStringLiteral("PONTO_CONTROLE"), QString());
    h.executar();
}

// One station: M animals, each confirmed until it is written.
void rodarEstacao(const BancoEnterprise &banco, int numero, int animais, QDate data, qint64 lote, std::latch &largada,
                  Estacao &e)
{
    try {
        Conexao c;
        banco.conectar(c, 1);
        largada.arrive_and_wait();
        for (int a = 1; a <= animais; ++a) {
            const QString brinco = QStringLiteral("E%1A%2").arg(numero).arg(a, 3, 10, QLatin1Char('0'));
            for (int tentativa = 0;; ++tentativa) {
                if (tentativa > 2000)
                    throw Erro(QStringLiteral("animal %1 não confirmado após 2000 tentativas").arg(brinco));
                qint64 id = 0;
                try {
                    c.desfazerTransacao();
                    c.iniciarTransacao();
                    Consulta q(c);
                    q.setSql(kProximoId);
                    q.abrir();
                    id = q.campo(QStringLiteral("SEQUENCIAL")).comoInteiro();
                    q.setSql(kSeqGlobal);
                    q.setData(QStringLiteral("DATA"), Valor(data));
                    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), 1.0);
                    q.abrir();
                    const qint64 sequencia = q.vazia() ? 1 : q.campo(QStringLiteral("SEQUENCIAL_ABATE")).comoInteiro() + 1;
                    Consulta ins(c);
                    ins.setSql(kInsereRegistro);
                    for (const QString &p : ins.nomesParametros())
                        ins.setTexto(p, Valor());
                    ins.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), double(id));
                    ins.setData(QStringLiteral("DATA_ABATE"), Valor(data));
                    ins.setFloat(QStringLiteral("CODIGO_EMPRESA"), 1.0);
                    ins.setTexto(QStringLiteral("CRACHA"), QStringLiteral("%1").arg(sequencia, 4, 10, QLatin1Char('0')));
                    ins.setTexto(QStringLiteral("NUMERO_BRINCO"), brinco);
                    ins.setFloat(QStringLiteral("ID_LOTE_ABATE"), double(lote));
                    ins.setFloat(QStringLiteral("SEQUENCIA_ABATE"), double(sequencia));
                    ins.setTexto(QStringLiteral("RESULTADO_CLASSIFICACAO"), QStringLiteral("NE"));
                    ins.setInteiro(QStringLiteral("MANUAL"), 0);
                    ins.executar();
                    historico(c, id, "B#D.I.A.");
                    historico(c, id, "R#D.I.A.");
                    historico(c, id, "B#D.I.A."); // a repeated row is not written twice
                    c.confirmarTransacao();
                    e.confirmados.push_back({brinco, id, sequencia});
                    break;
                } catch (const ErroBanco &erro) {
                    // The commit's failure handling: roll back, show the
                    // technical message; the operator confirms again.
                    c.desfazerTransacao();
                    if (id != 0)
                        e.idsDesfeitos.push_back(id);
                    e.mensagensTecnicas << QStringLiteral("Mensagem Técnica: ") + erro.mensagem();
                    // The operator confirms again a moment later; on the embedded
                    // engine an immediate retry can lose the write lock again and
                    // again on a loaded machine.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1 + QRandomGenerator::global()->bounded(20)));
                }
            }
        }
    } catch (const std::exception &x) {
        e.falha = QString::fromUtf8(x.what());
    }
}

class VariasEstacoes : public ::testing::TestWithParam<Motor> {};

} // namespace

TEST_P(VariasEstacoes, NenhumRegistroPerdidoNemDuplicado)
{
    if (GetParam() == Motor::Postgres)
        RASTRO_EXIGIR_POSTGRES();
    BancoEnterprise banco;
    const OpcoesDemo demo = demoPequena();
    ASSERT_TRUE(banco.criar(GetParam(), demo));
    Conexao c;
    banco.conectar(c, 1);
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT MIN(L.ID_LOTE_ABATE) LOTE FROM ORBIS_PEC.LOTE_ABATE L JOIN ORBIS_PEC.ORDEM_COMPRA_GADO O "
                            "ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE O.CODIGO_EMPRESA = 1"));
    q.abrir();
    const qint64 lote = q.campo(0).comoInteiro();
    ASSERT_GT(lote, 0);
    q.setSql(kSeqGlobal);
    q.setData(QStringLiteral("DATA"), Valor(demo.dataAbate));
    q.setFloat(QStringLiteral("CODIGO_EMPRESA"), 1.0);
    q.abrir();
    const qint64 base = q.campo(0).comoInteiro();

    const int estacoes = 4;
    const int animais = GetParam() == Motor::Postgres ? 25 : 15;
    std::vector<Estacao> resultado(estacoes);
    std::latch largada(estacoes);
    std::vector<std::thread> threads;
    for (int i = 0; i < estacoes; ++i)
        threads.emplace_back(rodarEstacao, std::cref(banco), i + 1, animais, demo.dataAbate, lote, std::ref(largada),
                             std::ref(resultado[i]));
    for (auto &t : threads)
        t.join();

    QSet<qint64> idsConfirmados, idsDesfeitos;
    QSet<qint64> sequencias;
    int conflitos = 0;
    for (int i = 0; i < estacoes; ++i) {
        const Estacao &e = resultado[i];
        ASSERT_TRUE(e.falha.isEmpty()) << "estação " << i + 1 << ": " << e.falha.toStdString();
        ASSERT_EQ(int(e.confirmados.size()), animais) << "estação " << i + 1;
        for (const Resultado &r : e.confirmados) {
            EXPECT_FALSE(idsConfirmados.contains(r.id));
            idsConfirmados.insert(r.id);
            sequencias.insert(r.sequencia);
        }
        for (qint64 id : e.idsDesfeitos)
            idsDesfeitos.insert(id);
        conflitos += int(e.mensagensTecnicas.size());
        // Every failed attempt lost the race for the sequence (PostgreSQL: the
        // unique sequence per date and company; SQLite: also the file's write
        // lock), never anything else.
        for (const QString &m : e.mensagensTecnicas)
            EXPECT_TRUE(m.contains(QLatin1String("(uk_registro_abate_sequencia)"))
                        || m.contains(QLatin1String("mesma chave (REGISTRO_ABATE."))
                        || m.contains(QStringLiteral("ocupado por outra estação")))
                << m.toStdString();
    }
    const int total = estacoes * animais;
    // The sequences the stations were told are unique and without gaps.
    ASSERT_EQ(sequencias.size(), total);
    for (int s = 1; s <= total; ++s)
        EXPECT_TRUE(sequencias.contains(base + s)) << "sequência " << base + s << " faltando";
    // An id drawn by a failed attempt is never reused.
    EXPECT_TRUE((idsConfirmados & idsDesfeitos).isEmpty());

    // What the database holds after the run.
    Consulta v(c);
    v.setSql(QStringLiteral("SELECT COUNT(*) N, COUNT(DISTINCT NUMERO_BRINCO) B, COUNT(DISTINCT SEQUENCIA_ABATE) S, "
                            "MIN(SEQUENCIA_ABATE) MINIMA, MAX(SEQUENCIA_ABATE) MAXIMA FROM ORBIS_PEC.REGISTRO_ABATE "
                            "WHERE DATA_ABATE = :DATA AND CODIGO_EMPRESA = 1 AND NUMERO_BRINCO LIKE 'E%A%'"));
    v.setData(QStringLiteral("DATA"), Valor(demo.dataAbate));
    v.abrir();
    EXPECT_EQ(v.campo(QStringLiteral("N")).comoInteiro(), total);
    EXPECT_EQ(v.campo(QStringLiteral("B")).comoInteiro(), total);
    EXPECT_EQ(v.campo(QStringLiteral("S")).comoInteiro(), total);
    EXPECT_EQ(v.campo(QStringLiteral("MINIMA")).comoInteiro(), base + 1);
    EXPECT_EQ(v.campo(QStringLiteral("MAXIMA")).comoInteiro(), base + total);
    // Every registration has exactly its two history rows, and no history row
    // of a rolled-back attempt remains.
    v.setSql(QStringLiteral("SELECT COUNT(*) N FROM (SELECT R.ID_REGISTRO_ABATE, COUNT(H.ID_HISTORICO_ANOMALIA) K "
                            "FROM ORBIS_PEC.REGISTRO_ABATE R LEFT JOIN ORBIS_PEC.HISTORICO_ANOMALIA H "
                            "ON H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE WHERE R.NUMERO_BRINCO LIKE 'E%A%' "
                            "GROUP BY R.ID_REGISTRO_ABATE) X WHERE X.K = 2"));
    v.abrir();
    EXPECT_EQ(v.campo(QStringLiteral("N")).comoInteiro(), total);
    v.setSql(QStringLiteral("SELECT COUNT(*) N FROM ORBIS_PEC.HISTORICO_ANOMALIA H JOIN ORBIS_PEC.REGISTRO_ABATE R "
                            "ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE R.NUMERO_BRINCO LIKE 'E%A%'"));
    v.abrir();
    EXPECT_EQ(v.campo(QStringLiteral("N")).comoInteiro(), 2 * total);
    // Each confirmed registration is in the database with the sequence its station showed.
    for (const Estacao &e : resultado)
        for (const Resultado &r : e.confirmados) {
            Consulta k(c);
            k.setSql(QStringLiteral("SELECT SEQUENCIA_ABATE, NUMERO_BRINCO FROM ORBIS_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID"));
            k.setFloat(QStringLiteral("ID"), double(r.id));
            k.abrir();
            ASSERT_EQ(k.quantidade(), 1) << r.brinco.toStdString();
            EXPECT_EQ(k.campo(0).comoInteiro(), r.sequencia);
            EXPECT_EQ(k.campo(1).comoTexto(), r.brinco);
        }
    RecordProperty("conflitos", conflitos);
}

INSTANTIATE_TEST_SUITE_P(Motores, VariasEstacoes, ::testing::Values(Motor::Sqlite, Motor::Postgres), nomeMotor);
