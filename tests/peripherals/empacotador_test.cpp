// Packet framing of a reader line, table-driven over byte chunks.
#include "empacotador_pacotes.h"

#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One table row: a fresh packer gets these start and end strings, is fed the chunks in order, and
// must deliver exactly these packets in this order across all the chunks.
struct CasoEmpacotador {
    const char *nome;
    QString inicio;
    QString fim;
    QList<QByteArray> pedacos;
    QStringList esperados;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CasoEmpacotador &c, std::ostream *os) { *os << c.nome; }

// Feeds each chunk to receber in turn and joins what every call returns, so a row only checks the
// packets of the whole stream, not which chunk completed each one.
QStringList alimentar(EmpacotadorPacotes &e, const QList<QByteArray> &pedacos)
{
    QStringList r;
    for (const QByteArray &p : pedacos)
        r += e.receber(p);
    return r;
}

class EmpacotadorTabela : public ::testing::TestWithParam<CasoEmpacotador> {};

TEST_P(EmpacotadorTabela, EntregaOsPacotesEsperados)
{
    const CasoEmpacotador &c = GetParam();
    // A new packer for each row, so bytes buffered by one row never reach the next.
    EmpacotadorPacotes e;
    e.setStringInicio(c.inicio);
    e.setStringFim(c.fim);
    EXPECT_EQ(alimentar(e, c.pedacos), c.esperados);
}

// Lengths set against the buffer bound the rows below pin down: 1023 waiting characters still
// complete, 1024 are dropped. A 1100-byte chunk overflows, so the rest of that packet up to its
// end string is dropped too ("yyy" is lost, "55" arrives). Yet 1500 bytes with start and end in
// one chunk come out whole.
const QByteArray mil100(1100, 'x');
const QByteArray mil500(1500, 'a');

// Rules the rows fix: with no strings, or only a start string, each chunk is a packet as it came.
// With only an end string, a packet is the text before it. Once a start string is set, everything
// before it is noise, an end with no start included ("12$" is lost). Matching is case sensitive,
// and each byte becomes the character of the same code (0xC9 gives U+00C9).
INSTANTIATE_TEST_SUITE_P(
    Casos, EmpacotadorTabela,
    ::testing::Values(
        CasoEmpacotador{"sem_strings_cada_pedaco_e_um_pacote", "", "", {"12", "34\r\n"}, {"12", "34\r\n"}},
        CasoEmpacotador{"inicio_sem_fim_nao_enquadra", "#", "", {"#123", "#45"}, {"#123", "#45"}},
        CasoEmpacotador{"fim_sem_inicio_tudo_ate_o_fim", "", "\r\n", {"0123456789\r\n"}, {"0123456789"}},
        CasoEmpacotador{"fim_sem_inicio_dividido", "", "\r\n", {"01", "23\r", "\n45", "\r\n"}, {"0123", "45"}},
        CasoEmpacotador{"dois_codigos_num_pedaco", "#", "$", {"#111$#222$"}, {"111", "222"}},
        CasoEmpacotador{"dois_codigos_fim_sem_inicio", "", "\r", {"111\r222\r"}, {"111", "222"}},
        CasoEmpacotador{"ruido_antes_do_inicio_descartado", "#", "$", {"lixo#123$"}, {"123"}},
        CasoEmpacotador{"fim_sem_inicio_com_inicio_definido", "#", "$", {"12$", "#34$"}, {"34"}},
        CasoEmpacotador{"inicio_dividido_entre_pedacos", "<<", ">>", {"ab<", "<12>", ">"}, {"12"}},
        CasoEmpacotador{"inicio_parcial_no_ruido_nao_confunde", "<<", ">>", {"<a<", "<7>>"}, {"7"}},
        CasoEmpacotador{"inicio_sem_fim_espera", "#", "$", {"#12", "34"}, {}},
        CasoEmpacotador{"pacote_vazio", "#", "$", {"#$"}, {""}},
        CasoEmpacotador{"diferencia_maiusculas", "ST", "EN", {"st1enST2EN"}, {"2"}},
        CasoEmpacotador{"bytes_viram_caracteres_um_a_um", "", "\r", {QByteArray("\xC9\x01Z\r", 4)},
                        {QString(QChar(0xC9)) + QChar(1) + QLatin1Char('Z')}},
        CasoEmpacotador{"transbordo_sem_inicio_descarta_o_resto_do_pacote_longo", "", "\r",
                        {mil100, "yyy\r", "55\r"}, {"55"}},
        CasoEmpacotador{"transbordo_com_inicio", "#", "$", {"#" + mil100, "tail$#77$"}, {"77"}},
        CasoEmpacotador{"pacote_longo_completo_num_pedaco_nao_se_perde", "#", "$", {"#" + mil500 + "$"},
                        {QString::fromLatin1(mil500)}},
        CasoEmpacotador{"abaixo_do_limite_completa", "", "\r", {QByteArray(1023, '9'), "\r"},
                        {QString(1023, QLatin1Char('9'))}},
        CasoEmpacotador{"no_limite_descarta", "", "\r", {QByteArray(1024, '9'), "\r", "1\r"}, {"1"}}),
    [](const ::testing::TestParamInfo<CasoEmpacotador> &i) { return std::string(i.param.nome); });

// The same stream split at every pair of points gives the same packets as
// the stream in one chunk.
struct CasoDivisao {
    const char *nome;
    QString inicio;
    QString fim;
    // The whole stream; the test cuts it into three chunks.
    QByteArray fluxo;
    QStringList esperados;
};

void PrintTo(const CasoDivisao &c, std::ostream *os) { *os << c.nome; }

class EmpacotadorDivisao : public ::testing::TestWithParam<CasoDivisao> {};

TEST_P(EmpacotadorDivisao, QualquerDivisaoDaOMesmoResultado)
{
    const CasoDivisao &c = GetParam();
    const qsizetype n = c.fluxo.size();
    // i and j run up to n inclusive, so empty first, middle and last chunks are tried as well. A
    // stream of 3 bytes gives (3+1)(3+2)/2 = 10 splits.
    for (qsizetype i = 0; i <= n; ++i) {
        for (qsizetype j = i; j <= n; ++j) {
            EmpacotadorPacotes e;
            e.setStringInicio(c.inicio);
            e.setStringFim(c.fim);
            const QStringList r =
                alimentar(e, {c.fluxo.left(i), c.fluxo.mid(i, j - i), c.fluxo.mid(j)});
            // ASSERT stops at the first split that fails, and the message names both cut points so
            // the split can be replayed.
            ASSERT_EQ(r, c.esperados) << "split at " << i << " and " << j;
        }
    }
}

// The literal is broken after each "\x02" because C++ would otherwise read the following hex
// letters "ABC" and "D" as part of the escape. The CRLF row shows that two end strings in a row
// give an empty packet. The leading "\x03" with no start before it is dropped as noise.
INSTANTIATE_TEST_SUITE_P(
    Fluxos, EmpacotadorDivisao,
    ::testing::Values(CasoDivisao{"inicio_e_fim_longos", "<STX>", "<ETX>", "ru<ido<STX>0123<ETX>x<STX>98<ETX>",
                                  {"0123", "98"}},
                      CasoDivisao{"fim_crlf", "", "\r\n", "105\r\n\r\n982\r\n", {"105", "", "982"}},
                      CasoDivisao{"inicio_stx_fim_etx", "\x02", "\x03", "\x03\x02" "ABC\x03\x02" "D\x03", {"ABC", "D"}}),
    [](const ::testing::TestParamInfo<CasoDivisao> &i) { return std::string(i.param.nome); });

// The same end string is set again while "12" waits in the buffer. Only "34" comes out, so setting
// the string empties the buffer even when its value does not change.
TEST(Empacotador, TrocarStringsEsvaziaOBuffer)
{
    EmpacotadorPacotes e;
    e.setStringFim(QStringLiteral("$"));
    EXPECT_TRUE(e.receber("12").isEmpty());
    e.setStringFim(QStringLiteral("$"));
    EXPECT_EQ(e.receber("34$"), QStringList{QStringLiteral("34")});
}

} // namespace
