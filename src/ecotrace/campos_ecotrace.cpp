/*
 * Defines the static tables that pair a source column with the JSON member it fills and that
 * member's type, one table per ECOTRACE message. Each accessor builds its list in a function-local
 * static on its first call; C++ initializes it once, even under concurrent first calls. Later
 * calls get a const reference to the same list. The row order of each list is the order in which
 * the members are written.
 */
#include "campos_ecotrace.h"

namespace rastro {

namespace {
constexpr auto S = TJSONTipoCampo::tpString;
constexpr auto N = TJSONTipoCampo::tpNumeric;
constexpr auto I = TJSONTipoCampo::tpInteger;
constexpr auto D = TJSONTipoCampo::tpDate;

// The arguments are UTF-8 literals in the order column, member, type. So c("peso", "in_peso", N)
// reads column peso into member in_peso as a number.
TDeDadosParaJSON c(const char *coluna, const char *membro, TJSONTipoCampo tipo)
{
    return {QString::fromUtf8(coluna), QString::fromUtf8(membro), tipo};
}
} // namespace

// Lowercase column names with v_ members: one date, three text and three integer rows besides the
// supplier's document and state registration.
const TListaCampos &CamposCorrelacionamento()
{
    static const TListaCampos lista{
        c("data_abate", "v_dt_abate", D),
        c("st_forn_cpf_cnpj", "v_forn_cpf_cnpj", S),
        c("st_forn_ie", "v_forn_ie", S),
        c("forn_nfs", "v_forn_nfes", S),
        c("nr_lote_abate", "v_nr_lote_abate", S),
        c("nr_sequencial", "v_nr_sequencial", I),
        c("nr_sequencial_final", "v_nr_sequencial_final", I),
        c("id_escala_abate", "v_nr_escala_abate", I),
    };
    return lista;
}

// The correlation columns again with in_ members, plus the classification columns.
// id_destino_mercado is typed numeric while its id_ neighbours are integer, and in_dif is both the
// column and the member name.
const TListaCampos &CamposClassificacaoAbate()
{
    static const TListaCampos lista{
        c("id_acabamento", "in_id_acabamento", I),
        c("id_conformacao", "in_id_conformacao", I),
        c("id_contusao", "in_flag_contusao", I),
        c("data_abate", "in_dt_abate", D),
        c("id_destino_abate", "in_id_destino_abate", I),
        c("id_destino_mercado", "in_id_destino_mercado", N),
        c("st_genero_animal", "in_st_genero_animal", S),
        c("st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", S),
        c("id_escala_abate", "in_nr_escala_abate", I),
        c("id_empresa_abate", "in_id_empresa_abate", S),
        c("st_forn_ie", "in_st_forn_ie", S),
        c("id_status_integracao", "in_id_status_integracao", I),
        c("nr_banda", "in_nr_banda", I),
        c("id_maturidade", "in_id_maturidade", I),
        c("nr_lote_abate", "in_nr_lote_abate", S),
        c("id_raca", "in_id_raca", I),
        c("nr_sequencial", "in_nr_sequencial", I),
        c("nr_sequencial_final", "in_nr_sequencial_final", I),
        c("st_sisbov", "in_st_sisbov", S),
        c("st_chip", "in_st_chip", S),
        c("peso", "in_peso", N),
        c("in_dif", "in_dif", S),
        c("cod_barra_ind", "in_cod_barra_ind", S),
    };
    return lista;
}

// SEQUENCIA and SEQUENCIA_INICIAL_LOTE are read as text here, while the weight lists read
// SEQUENCIA as an integer.
const TListaCampos &CamposEscalaAbate()
{
    // The entries keyed by a single space name no column, so those members
    // always go out empty (or null for the date).
    static const TListaCampos lista{
        c("NUMERO_ORDEM_PRODUCAO", "nr_op", S),
        c("DATA_ABATE", "dt_abate", D),
        c("CNPJ_FRIGORIFICO", "cnpj_emp_destino", S),
        c("PROPRIEDADE_RURAL", "faz_nome", S),
        c("NUMERO_CAR", "faz_num_car", S),
        c("INCRA", "faz_num_incra", S),
        c(" ", "faz_num_lar_lau", S),
        c(" ", "faz_num_licenca_ambiental", S),
        c(" ", "faz_num_licenca_operacao", S),
        c("NIRF", "faz_num_nirf", S),
        c(" ", "faz_num_sisbov", S),
        c("PROPRIEDADE_ENDERECO", "faz_endereco", S),
        c("PROPRIEDADE_CIDADE", "faz_cidade", S),
        c("PROPRIEDADE_ESTADO", "faz_estado", S),
        c("PROPRIEDADE_CEP", "faz_cep", S),
        c("ID_LOTE_ECOTRACE", "nr_lote_abate", S),
        c("SEQUENCIA", "nr_escala_abate", S),
        c("SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", S),
        c("CURRAIS", "nr_currais", S),
        c("SIGLA", "mercado", S),
        c("QUANTIDADE", "qtde", I),
        c("ESPECIE", "tipo_animal", S),
        c("GTAS", "gtas", S),
        c("NOME_PRODUTOR", "prod_nome_razaosocial", S),
        c("CNPJ_PROPRIEDADE", "prod_cpf_cnpj", S),
        c("INSCRICAO_PRODUTOR", "prod_num_ie", S),
        c("NUMERO_RG", "prod_rg", S),
        c("RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", S),
        c("DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", D),
        c("ENDERECO", "prod_endereco", S),
        c("CIDADE", "prod_cidade", S),
        c("UF", "prod_estado", S),
        c("CEP", "prod_cep", S),
        c("E_MAIL", "prod_email", S),
        c(" ", "dt_alteracao_escala", D),
        c("NUMERO_MONITORAMENTO_TAC", "id_monitoramento", S),
    };
    return lista;
}

// Three text members only, so no conversion is applied to any of them.
const TListaCampos &CamposNotaFiscal()
{
    static const TListaCampos lista{
        c("CHAVE_ACESSO", "chave", S),
        c("NUMERO_NOTA_FISCAL_PRODUTOR", "numero", S),
        c("SERIE", "serie", S),
    };
    return lista;
}

// The four rows of CamposAtualizaPeso in the same order, followed by the lot id.
const TListaCampos &CamposAtualizaPesoResgate()
{
    static const TListaCampos lista{
        c("DATA_ABATE", "in_dt_abate", D),
        c("SEQUENCIA", "in_nr_sequencial", I),
        c("CARCACA", "in_nr_banda", I),
        c("PESO", "in_peso", N),
        c("ID_LOTE_ECOTRACE", "in_nr_lote_abate", S),
    };
    return lista;
}

// Uppercase columns; the weight is numeric, and sequence and carcass are integers.
const TListaCampos &CamposAtualizaPeso()
{
    static const TListaCampos lista{
        c("DATA_ABATE", "in_dt_abate", D),
        c("SEQUENCIA", "in_nr_sequencial", I),
        c("CARCACA", "in_nr_banda", I),
        c("PESO", "in_peso", N),
    };
    return lista;
}

// The same keys as the rescue weight update, without PESO.
const TListaCampos &CamposCancelaPeso()
{
    static const TListaCampos lista{
        c("DATA_ABATE", "in_dt_abate", D),
        c("SEQUENCIA", "in_nr_sequencial", I),
        c("CARCACA", "in_nr_banda", I),
        c("ID_LOTE_ECOTRACE", "in_nr_lote_abate", S),
    };
    return lista;
}

// Lowercase columns, unlike the three weight lists, with nr_lado read as an integer.
const TListaCampos &CamposCodigoBarras()
{
    static const TListaCampos lista{
        c("dt_abate", "in_dt_abate", D),
        c("nr_sequencial", "in_nr_sequencial", I),
        c("nr_lote_abate", "in_nr_lote_abate", S),
        c("nr_lado", "in_nr_lado", I),
    };
    return lista;
}

} // namespace rastro
