// Rows to ECOTRACE messages: the conversions, the found/not-found table, the
// field lists in their order, and the text routines.
#include "campos_ecotrace.h"
#include "db/erro.h"
#include "fmx_utils.h"
#include "impressao_qt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

// One column holding one value, converted as one JSON type.
struct CasoConversao {
    const char *nome;
    TJSONTipoCampo tipo;
    TipoCampo tipoColuna;
    Valor valor;
    QString esperado; // the member as written; empty: no member
};

// Makes gtest name the failing case instead of printing its Valor and QString members.
void PrintTo(const CasoConversao &c, std::ostream *os) { *os << c.nome; }

class ConversaoCampo : public ::testing::TestWithParam<CasoConversao> {};

TEST_P(ConversaoCampo, ColunaEncontrada)
{
    const auto &c = GetParam();
    // The column is "COLUNA" while the list asks for "coluna", so these cases also require the
    // column lookup to ignore case.
    ConjuntoMemoria ds({QStringLiteral("COLUNA")}, {c.tipoColuna});
    ds.adicionarLinha({c.valor});
    const TListaCampos lista{{QStringLiteral("coluna"), QStringLiteral("m"), c.tipo}};
    // An empty esperado means the object has no member, as in "moeda", where tpMoney writes
    // nothing. Otherwise the value is wrapped, e.g. "12" gives {"m":12}.
    const QString esperado = c.esperado.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{\"m\":") + c.esperado + "}";
    EXPECT_EQ(MontarJSONDoDataSet(&ds, lista), esperado);
}

using enum TJSONTipoCampo;
INSTANTIATE_TEST_SUITE_P(
    Tabela, ConversaoCampo,
    ::testing::Values(
        CasoConversao{"texto", tpString, TipoCampo::Texto, Valor("Fazenda São José"),
                      "\"Fazenda\\u0020S\\u00E3o\\u0020Jos\\u00E9\""},
        CasoConversao{"textoNulo", tpString, TipoCampo::Texto, Valor(), "\"\""},
        CasoConversao{"textoDeNumero", tpString, TipoCampo::Inteiro32, Valor(37), "\"37\""},
        CasoConversao{"numericoInteiro", tpNumeric, TipoCampo::Inteiro32, Valor(12), "12"},
        CasoConversao{"numericoDecimal", tpNumeric, TipoCampo::Float, Valor(12.5), "\"12.50\""},
        CasoConversao{"numericoDecimalInteiro", tpNumeric, TipoCampo::Decimal, Valor(250.0), "\"250.00\""},
        CasoConversao{"numericoNuloDecimal", tpNumeric, TipoCampo::Float, Valor(), "\"0.00\""},
        CasoConversao{"inteiroNulo", tpInteger, TipoCampo::Inteiro32, Valor(), "0"},
        CasoConversao{"inteiroDeFloat", tpInteger, TipoCampo::Float, Valor(7.0), "7"},
        CasoConversao{"booleanoUm", tpBoolean, TipoCampo::Inteiro8, Valor(1), "true"},
        CasoConversao{"booleanoZero", tpBoolean, TipoCampo::Inteiro8, Valor(0), "false"},
        CasoConversao{"booleanoTexto", tpBoolean, TipoCampo::Texto, Valor("True"), "true"},
        CasoConversao{"dataComHora", tpDate, TipoCampo::DataHora, Valor(QDateTime(QDate(2024, 3, 5), QTime(14, 30))),
                      "\"2024-03-05\""},
        CasoConversao{"dataTexto", tpDate, TipoCampo::Texto, Valor("2024-03-05 00:00:00"), "\"2024-03-05\""},
        CasoConversao{"dataNula", tpDate, TipoCampo::DataHora, Valor(), "null"},
        CasoConversao{"dataTextoBranco", tpDate, TipoCampo::Texto, Valor("  "), "null"},
        CasoConversao{"dataHora", tpDateTime, TipoCampo::DataHora,
                      Valor(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7, 25))), "\"2024-03-05T14\\u003A30\\u003A07.025\""},
        CasoConversao{"dataHoraNula", tpDateTime, TipoCampo::DataHora, Valor(), "null"},
        CasoConversao{"moeda", tpMoney, TipoCampo::Float, Valor(10.0), ""}),
    [](const auto &info) { return std::string(info.param.nome); });

// Text that is not a date throws Erro instead of writing null; only blank text turns into null, as
// "dataTextoBranco" shows.
TEST(ConversaoCampo, TextoQueNaoEDataFalha)
{
    ConjuntoMemoria ds({QStringLiteral("D")});
    ds.adicionarLinha({Valor("ontem")});
    EXPECT_THROW(MontarJSONDoDataSet(&ds, {{QStringLiteral("D"), QStringLiteral("d"), tpDate}}), Erro);
}

// Invalid numeric text throws here, unlike Valor::comoNumero, which returns 0 for the same kind of
// text.
TEST(ConversaoCampo, NumericoDeTextoInvalidoFalha)
{
    ConjuntoMemoria ds({QStringLiteral("N")}, {TipoCampo::Float});
    ds.adicionarLinha({Valor("abc")});
    EXPECT_THROW(MontarJSONDoDataSet(&ds, {{QStringLiteral("N"), QStringLiteral("n"), tpNumeric}}), Erro);
}

// With the column missing, each type writes its empty default and tpMoney writes no member at all.
// Numeric gives the bare 0 here, not the "0.00" a null Float column gives.
TEST(ConversaoCampo, ColunaAusente)
{
    ConjuntoMemoria ds({QStringLiteral("OUTRA")});
    ds.adicionarLinha({Valor(1)});
    const TListaCampos lista{
        {"x", "s", tpString}, {"x", "b", tpBoolean}, {"x", "d", tpDate}, {"x", "dh", tpDateTime},
        {"x", "n", tpNumeric}, {"x", "i", tpInteger}, {"x", "m", tpMoney},
    };
    EXPECT_EQ(MontarJSONDoDataSet(&ds, lista),
              QStringLiteral("{\"s\":\"\",\"b\":false,\"d\":null,\"dh\":null,\"n\":0,\"i\":0}"));
}

TEST(MontarJSON, SemConjuntoETextoVazio)
{
    // A null dataset gives an empty string, not "{}" or "[]".
    EXPECT_EQ(MontarJSONDoDataSet(nullptr, CamposCorrelacionamento()), QString());
    EXPECT_EQ(MontarJSONArrayDoDataSet(nullptr, CamposNotaFiscal()), QString());
}

TEST(MontarJSON, ConjuntoVazioDaValoresNulos)
{
    // A correlation statement that found no row still produces a message.
    ConjuntoMemoria ds({"data_abate", "st_forn_cpf_cnpj", "st_forn_ie", "forn_nfs", "nr_lote_abate", "nr_sequencial",
                        "nr_sequencial_final", "id_escala_abate"});
    // With no row, every member gets the same default it gets for a missing column.
    EXPECT_EQ(MontarJSONDoDataSet(&ds, CamposCorrelacionamento()),
              QStringLiteral("{\"v_dt_abate\":null,\"v_forn_cpf_cnpj\":\"\",\"v_forn_ie\":\"\",\"v_forn_nfes\":\"\","
                             "\"v_nr_lote_abate\":\"\",\"v_nr_sequencial\":0,\"v_nr_sequencial_final\":0,"
                             "\"v_nr_escala_abate\":0}"));
}

TEST(MontarJSON, NotasFiscaisComoUltimoMembro)
{
    ConjuntoMemoria notas({"CHAVE_ACESSO", "NUMERO_NOTA_FISCAL_PRODUTOR", "SERIE"});
    notas.adicionarLinha({Valor("3524"), Valor(15), Valor("1")});
    // The null SERIE becomes "", and the integer 15 in a string field becomes "15".
    notas.adicionarLinha({Valor("3525"), Valor(16), Valor()});
    const QString arr = MontarJSONArrayDoDataSet(&notas, CamposNotaFiscal());
    EXPECT_EQ(arr, QStringLiteral("[{\"chave\":\"3524\",\"numero\":\"15\",\"serie\":\"1\"},"
                                  "{\"chave\":\"3525\",\"numero\":\"16\",\"serie\":\"\"}]"));
    ConjuntoMemoria ds({"QUANTIDADE"});
    ds.adicionarLinha({Valor(3)});
    // With the fourth argument true, the third argument is appended verbatim as the last member,
    // "notas_fiscais".
    EXPECT_EQ(MontarJSONDoDataSet(&ds, {{"QUANTIDADE", "qtde", tpInteger}}, arr, true),
              QStringLiteral("{\"qtde\":3,\"notas_fiscais\":") + arr + "}");
    // An object text such as "{}" is refused with Erro, while the array text above is accepted.
    EXPECT_THROW(MontarJSONDoDataSet(&ds, {{"QUANTIDADE", "qtde", tpInteger}}, QStringLiteral("{}"), true), Erro);
}

TEST(MontarJSON, ArrayDeTodasAsLinhasDesdeAPrimeira)
{
    ConjuntoMemoria ds({"SEQUENCIA"});
    ds.adicionarLinha({Valor(1)});
    ds.adicionarLinha({Valor(2)});
    // The cursor starts on the second row, yet the array still begins at the first row and leaves
    // the dataset at eof.
    ds.irPara(1);
    EXPECT_EQ(MontarJSONArrayDoDataSet(&ds, {{"SEQUENCIA", "s", tpInteger}}),
              QStringLiteral("[{\"s\":1},{\"s\":2}]"));
    EXPECT_TRUE(ds.eof());
}

// Each field list against a row that has every column: the members come out in
// the list's order, with the list's names.
struct CasoLista {
    const char *nome;
    // Function returning the field list under test.
    const TListaCampos &(*lista)();
    // Expected member names, in the order they are written.
    QStringList membros;
};

void PrintTo(const CasoLista &c, std::ostream *os) { *os << c.nome; }

class ListaDeCampos : public ::testing::TestWithParam<CasoLista> {};

TEST_P(ListaDeCampos, MembrosNaOrdem)
{
    const auto &c = GetParam();
    const TListaCampos &lista = c.lista();
    // Builds one row with a column for each distinct, non-blank column name in the list. Date
    // types get a DataHora value and everything else gets Inteiro32 5, so every member has a value
    // to write.
    ConjuntoMemoria ds;
    std::vector<Valor> linha;
    for (const auto &item : lista) {
        // Several members can share one column, so a name already added is skipped, and blank
        // names get no column.
        if (ds.indiceCampo(item.NomeColunaDataSet) >= 0 || item.NomeColunaDataSet.trimmed().isEmpty())
            continue;
        const bool data = item.TipoDoCampoJSON == tpDate || item.TipoDoCampoJSON == tpDateTime;
        ds.adicionarCampo(item.NomeColunaDataSet.toUpper(), data ? TipoCampo::DataHora : TipoCampo::Inteiro32);
        linha.push_back(data ? Valor(QDateTime(QDate(2024, 1, 2), QTime(0, 0))) : Valor(5));
    }
    ds.adicionarLinha(linha);
    const QString json = MontarJSONDoDataSet(&ds, lista);
    QStringList membros;
    // Member names in the order written.
    for (qsizetype i = 0; (i = json.indexOf(QLatin1Char('"'), i)) >= 0;) {
        const qsizetype fim = json.indexOf(QLatin1Char('"'), i + 1);
        if (json.at(fim + 1) == u':')
            membros.append(json.mid(i + 1, fim - i - 1));
        // Jumping to the comma skips the value's own quotes, so a string value is never taken for
        // a name.
        i = json.indexOf(QLatin1Char(','), fim);
        if (i < 0)
            break;
    }
    EXPECT_EQ(membros, c.membros) << json.toStdString();
    // The text must also parse as a JSON object, so the order check is not passing on broken
    // output.
    EXPECT_TRUE(QJsonDocument::fromJson(json.toUtf8()).isObject());
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ListaDeCampos,
    ::testing::Values(
        CasoLista{"Correlacionamento", &CamposCorrelacionamento,
                  {"v_dt_abate", "v_forn_cpf_cnpj", "v_forn_ie", "v_forn_nfes", "v_nr_lote_abate", "v_nr_sequencial",
                   "v_nr_sequencial_final", "v_nr_escala_abate"}},
        CasoLista{"ClassificacaoAbate", &CamposClassificacaoAbate,
                  {"in_id_acabamento", "in_id_conformacao", "in_flag_contusao", "in_dt_abate", "in_id_destino_abate",
                   "in_id_destino_mercado", "in_st_genero_animal", "in_st_forn_cpf_cnpj", "in_nr_escala_abate",
                   "in_id_empresa_abate", "in_st_forn_ie", "in_id_status_integracao", "in_nr_banda",
                   "in_id_maturidade", "in_nr_lote_abate", "in_id_raca", "in_nr_sequencial",
                   "in_nr_sequencial_final", "in_st_sisbov", "in_st_chip", "in_peso", "in_dif", "in_cod_barra_ind"}},
        CasoLista{"EscalaAbate", &CamposEscalaAbate,
                  {"nr_op", "dt_abate", "cnpj_emp_destino", "faz_nome", "faz_num_car", "faz_num_incra",
                   "faz_num_lar_lau", "faz_num_licenca_ambiental", "faz_num_licenca_operacao", "faz_num_nirf",
                   "faz_num_sisbov", "faz_endereco", "faz_cidade", "faz_estado", "faz_cep", "nr_lote_abate",
                   "nr_escala_abate", "nr_seq_abate", "nr_currais", "mercado", "qtde", "tipo_animal", "gtas",
                   "prod_nome_razaosocial", "prod_cpf_cnpj", "prod_num_ie", "prod_rg", "prod_rg_orgaoemissor",
                   "prod_dt_nascimento", "prod_endereco", "prod_cidade", "prod_estado", "prod_cep", "prod_email",
                   "dt_alteracao_escala", "id_monitoramento"}},
        CasoLista{"NotaFiscal", &CamposNotaFiscal, {"chave", "numero", "serie"}},
        CasoLista{"AtualizaPesoResgate", &CamposAtualizaPesoResgate,
                  {"in_dt_abate", "in_nr_sequencial", "in_nr_banda", "in_peso", "in_nr_lote_abate"}},
        CasoLista{"AtualizaPeso", &CamposAtualizaPeso, {"in_dt_abate", "in_nr_sequencial", "in_nr_banda", "in_peso"}},
        CasoLista{"CancelaPeso", &CamposCancelaPeso,
                  {"in_dt_abate", "in_nr_sequencial", "in_nr_banda", "in_nr_lote_abate"}},
        CasoLista{"CodigoBarras", &CamposCodigoBarras,
                  {"in_dt_abate", "in_nr_sequencial", "in_nr_lote_abate", "in_nr_lado"}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(CorrelacionamentoLinha, CorpoExato)
{
    ConjuntoMemoria ds({"DATA_ABATE", "ST_FORN_CPF_CNPJ", "ST_FORN_IE", "FORN_NFS", "NR_LOTE_ABATE", "NR_SEQUENCIAL",
                        "NR_SEQUENCIAL_FINAL", "ID_ESCALA_ABATE", "ID_REGISTRO_ABATE"},
                       {TipoCampo::DataHora, TipoCampo::Texto, TipoCampo::Texto, TipoCampo::Texto, TipoCampo::Texto,
                        TipoCampo::Inteiro32, TipoCampo::Float, TipoCampo::Inteiro32, TipoCampo::Inteiro32});
    ds.adicionarLinha({Valor(QDateTime(QDate(2024, 5, 20), QTime(6, 15))), Valor("12.345.678/0001-90"),
                       Valor("ISENTO 1"), Valor("1001,1002"), Valor("345-2"), Valor(17), Valor(59.0), Valor(2),
                       Valor(900)});
    EXPECT_EQ(MontarJSONDoDataSet(&ds, CamposCorrelacionamento()),
              QStringLiteral("{\"v_dt_abate\":\"2024-05-20\",\"v_forn_cpf_cnpj\":\"12.345.678\\u002F0001-90\","
                             "\"v_forn_ie\":\"ISENTO\\u00201\",\"v_forn_nfes\":\"1001\\u002C1002\","
                             "\"v_nr_lote_abate\":\"345-2\",\"v_nr_sequencial\":17,\"v_nr_sequencial_final\":59,"
                             "\"v_nr_escala_abate\":2}"));
}

TEST(FMXUtils, Rotinas)
{
    // "A", "ã" and "€" give 41, E3 and 20AC, concatenated with no separator.
    EXPECT_EQ(TFMXUtils::StringToHex(QStringLiteral("Aã€")), QStringLiteral("41E320AC"));
    // "00E3" reads back as the single character ã, so the input takes four digits where
    // StringToHex wrote only "E3".
    EXPECT_EQ(TFMXUtils::HexToString(QStringLiteral("00E3")), QStringLiteral("ã"));
    // The double quotes are removed: "a"b" becomes ab.
    EXPECT_EQ(TFMXUtils::ReplaceCommaText(QStringLiteral("\"a\"b\"")), QStringLiteral("ab"));
    // Accented letters lose their accents while spaces and plain letters stay.
    EXPECT_EQ(TFMXUtils::RemoveAcento(QStringLiteral("Ação São João")), QStringLiteral("Acao Sao Joao"));
}

TEST(FMXUtils, ReplaceHexToString)
{
    const std::vector<std::pair<QString, QString>> casos{
        {QStringLiteral("a\\u00E7\\u00E3o\\u00201"), QStringLiteral("ação 1")},
        {QStringLiteral("\\u20AC"), QStringLiteral("€")},
        {QStringLiteral("\\u003C\\/"), QStringLiteral("<\\/")},
        // Escapes that keep the document valid stay as they are.
        {QStringLiteral("\\u0001\\u0022\\u005C"), QStringLiteral("\\u0001\\u0022\\u005C")},
        // An escaped backslash followed by letters is not an escape.
        {QStringLiteral("\\\\u0041"), QStringLiteral("\\\\u0041")},
        {QStringLiteral("\\uZZZZ"), QStringLiteral("\\uZZZZ")},
    };
    for (const auto &[entrada, esperado] : casos)
        EXPECT_EQ(TFMXUtils::ReplaceHexToString(entrada), esperado) << entrada.toStdString();
}

} // namespace
