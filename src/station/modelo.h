#pragma once
// The station's data model: its parameters, the registration in progress
// with every sub-record, the input-flow state and the lot's pseudo-tags.
// Members declared as "value" are rastro::Valor (Null until assigned).
#include "db/valor.h"

#include <QString>
#include <vector>

namespace rastro {

// Comparisons with the Null semantics the station relies on: Null is never
// equal to a number or a letter; a text holding a number compares as that
// number (parameters and columns may arrive either way).
bool valorIgual(const Valor &v, double numero);
bool valorIgual(const Valor &v, const QString &texto);
inline bool valorIgual(const Valor &v, int numero) { return valorIgual(v, double(numero)); }
inline bool valorIgual(const Valor &v, const char *texto) { return valorIgual(v, QString::fromUtf8(texto)); }
// "Differs" for two values: false when both are Null, true when exactly one
// is, otherwise compares numbers as numbers and the rest as text.
bool valorDifere(const Valor &a, const Valor &b);
// Null or a text that is empty after trimming.
bool valorVazio(const Valor &v);

struct TDestino {
    Valor siglaDestinoAbate;
    Valor exigenciaCronologia;
    Valor mesMinimoCronologia;
    Valor mesMaximoCronologia;
    Valor motivoDesclassCronologia;
    Valor siglaDestinoRebaixada;
};

struct TSexo {
    Valor value; // "M" or "F"
};

struct TIdade {
    Valor idFaixa;
    Valor codigoFaixa;
    Valor meses;
    Valor faixaInicial;
    Valor faixaFinal;
};

struct TRaca {
    Valor idRaca;
    Valor descricao;
};

struct TEspecieGado {
    Valor idEspecieGado;
    Valor descricao;
};

struct TTipificacao {
    Valor idTipificacao;
    Valor descricao;
};

struct TQualidade {
    Valor idQualidade;
    Valor descricao;
};

// The data of the animal's identification document.
struct TDia {
    Valor idDIA;
    TSexo sexo;
    TIdade idade;
    TRaca Raca;
};

// Counts from the lot's transit guides.
struct TGta {
    int qtdMacho = 0;
    int qtdFemea = 0;
    Valor faixa1_m, faixa1_f;
    Valor faixa2_m, faixa2_f;
    Valor faixa3_m, faixa3_f;
    Valor faixa4_m, faixa4_f;
    Valor faixa5_m, faixa5_f;
    double qtdDIAGTA = 0;
};

// One kind of anomaly: it disqualifies when the destination counts the
// motive (validar) and the animal shows it (desclassificado).
struct TAnomaliaItem {
    QString siglaMotivo;
    bool validar = false;
    bool desclassificado = false;
    QString resultadoClassificacao;

    bool desclassifica() const { return validar && desclassificado; }
};

using TListaPreAbate = std::vector<TAnomaliaItem>;

struct TAnomalia {
    QString formaClassificacao; // "DIA" or "GTA"
    TListaPreAbate preAbate;
    TAnomaliaItem DIA;
    TAnomaliaItem sexo;
    TAnomaliaItem idade;
    TAnomaliaItem raca;
    TAnomaliaItem cronologia;
    bool validarPreAbate = false;
    bool desclassificadoPreAbate = false;
    bool desclassificadoCanaleta = false;
    TAnomaliaItem sexoRecebimento;
};

// The registration in progress.
struct TRegistroAbate {
    Valor idRegistroAbate;
    Valor idOrdemCompraGado;
    Valor idLoteAbate;
    TDestino destino;
    Valor numeroLoteAbate;
    Valor quantidadeCbLote;
    Valor quantidadeCbAbatidaLote;
    Valor sequenciaLote;
    Valor sequenciaAbate;
    Valor numeroCracha;
    Valor numeroBrinco;
    Valor resultadoClassificacao;
    TSexo sexo;
    TIdade idade;
    TRaca raca;
    TEspecieGado especie;
    TDia DIA;
    TGta Gta;
    TAnomalia anomalias;
    Valor idLinhaAbate;
    Valor id_recebimento_gado;
    Valor qtdeMachoRecebimento;
    Valor qtdeFemeaRecebimento;
    Valor tagRFID;
    TTipificacao Tipificacao;
    TQualidade Qualidade;
};

// Station parameters, read once per opening (CarregarParametros).
struct TParametros {
    Valor defaultCompany;
    Valor pontoLeituraCracha;
    Valor metodoIdentificaAnimalAbate;
    Valor idLayoutEtqIdentificaAbate;
    QString portaImpressora = QStringLiteral("TSPRN");
    Valor modoDesclassificacaoRastreab;
    Valor motivoDesclassificacaoCanaleta;
    Valor utilizaSeqLoteAutomatica;
    Valor buscaSequenciaRastreabilidade;
    Valor permiteAlterarSeq;
    Valor limpa_brinco_primeiro_ponto;
    Valor tipo_leitor;
    Valor estacao;
    Valor tipo_sequencia_abate;
    Valor obriga_raca_primeiro_ponto;
    Valor informa_genero_primeiro_ponto;
    Valor tolerancia_mes;
    Valor utiliza_tolerancia_descl_idade;
    Valor layout_etiqueta_ativo;
    Valor exibi_quadro_sequencia_gerada;
    Valor informar_veiculo_ponto1;
    Valor ponto_desclass_cronologia;
    Valor novo_layout;
    Valor NaoAlteraClassifPontoAnt;
};

// The input-flow state. atalhoAcionado: 112..123 = F1..F12, 0 = start,
// 1 = registration confirmed, -1 = Enter inside a field.
struct TOperacao {
    int atalhoAcionado = 0;
    bool selecionouLoteAbate = false;
    int brincoManual = 0;
    bool leuBrinco = false;
    bool leuCracha = false;
    bool erroLeituraRFID = false;
};

// The selected lot's identifications standing for animals without a usable
// ear tag.
struct TSiglaRastreabilidade {
    QString NR;
    QString SB_EX;
    QString SB;

    bool ehPseudoBrinco(const QString &brinco) const
    {
        return brinco == SB || brinco == NR || brinco == SB_EX;
    }
};

// Virtual-key codes of the shortcuts.
namespace Atalho {
constexpr int Inicio = 0;
constexpr int Confirmado = 1;
constexpr int EnterNoCampo = -1;
constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117;
constexpr int F7 = 118, F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
} // namespace Atalho

} // namespace rastro
