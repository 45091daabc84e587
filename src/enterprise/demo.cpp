/*
 * Fills the enterprise schema with deterministic demo data. Every random choice comes from one
 * seeded std::mt19937, so the same options and seed give the same rows, and any change to the
 * order or number of draws shifts every value after it. Gerador writes master data, label layouts,
 * printer graphics, integration settings and terminals, then the earlier days' lots, registered,
 * and last the slaughter day's lots, left open. Rows go through Insercoes, which keeps one
 * prepared INSERT per table and column list, while Gerador's per-table counters supply the ids.
 */
#include "demo.h"

#include "db/consulta.h"
#include "sqlite_util.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace rastro {

namespace {

using V = QVariant;
// An invalid QVariant, which Insercoes binds as SQL NULL.
const V nulo;

// Dates as the embedded database stores them; the generator asks for the same few days
// millions of times, so the texts are kept.
QString dataTexto(QDate d)
{
    // One cache per thread, keyed by Julian day. It stops growing at 100000 entries, after which
    // new dates are formatted on every call.
    thread_local QHash<qint64, QString> feitas;
    auto it = feitas.constFind(d.toJulianDay());
    if (it != feitas.constEnd())
        return *it;
    const QString t = d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    if (feitas.size() < 100000)
        feitas.insert(d.toJulianDay(), t);
    return t;
}

// Deterministic draws: std::mt19937 is the same everywhere; the reductions are our own.
struct Aleatorio {
    explicit Aleatorio(quint32 semente) : g(semente) {}
    // Inclusive range [a, b] by modulo: entre(1, 80) is 1 + draw % 80. It needs b >= a.
    int entre(int a, int b) { return a + int(g() % quint32(b - a + 1)); }
    // porMil is per thousand: chance(25) is true when draw % 1000 is below 25, about 2.5% of
    // draws.
    bool chance(int porMil) { return int(g() % 1000u) < porMil; }
    // Index drawn by weights.
    int pesado(std::initializer_list<int> pesos)
    {
        // Draws x in [0, total) and walks the weights, subtracting each one it passes. With {35,
        // 15, 20, 25, 5} and x = 40, the first weight is passed (40 >= 35, leaving 5) and the walk
        // stops at index 1. The final return is reached only if no weight stops the walk, which
        // non-negative weights rule out.
        int total = 0;
        for (int p : pesos)
            total += p;
        int x = entre(0, total - 1);
        int i = 0;
        for (int p : pesos) {
            if (x < p)
                return i;
            x -= p;
            ++i;
        }
        return i - 1;
    }
    // n decimal digits, each from its own draw.
    QString digitos(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + char16_t(entre(0, 9)));
        return s;
    }
    std::mt19937 g;
};

// Prepared INSERTs reused by table and column list (both string literals).
class Insercoes {
public:
    explicit Insercoes(sqlite3 *db) : m_db(db) {}

    // The first call for a (table, columns) pair prepares the statement with one numbered
    // placeholder per value (?1, ?2, ...). Later calls with the same pair must pass the same
    // number of values.
    void operator()(const char *tabela, const char *colunas, std::initializer_list<V> valores)
    {
        // The key is the two pointers, not their text, so a statement is reused only when the same
        // literals are passed. The pointers must stay valid for as long as the cache exists.
        auto &cmd = m_cache[{tabela, colunas}];
        if (!cmd) {
            QStringList marcas;
            for (size_t i = 1; i <= valores.size(); ++i)
                marcas << QStringLiteral("?%1").arg(i);
            cmd = std::make_unique<sqlite::Comando>(
                m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(tabela), QLatin1String(colunas), marcas.join(QLatin1Char(','))));
        }
        int i = 1;
        for (const V &v : valores) {
            // Binds by stored type. Invalid becomes NULL; integers and booleans become integers;
            // doubles become reals; anything else, text included, is bound as its string form.
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                cmd->nulo(i);
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                cmd->inteiro(i, v.toLongLong());
                break;
            case QMetaType::Double:
                cmd->real(i, v.toDouble());
                break;
            default:
                cmd->texto(i, v.toString());
                break;
            }
            ++i;
        }
        cmd->executar();
    }

private:
    sqlite3 *m_db;
    std::map<std::pair<const char *, const char *>, std::unique_ptr<sqlite::Comando>> m_cache;
};

// --- fixed master data -------------------------------------------------------

enum Destino { UE = 1, LT = 2, CN = 3, MI = 4, HL = 5 };

struct Especie {
    int id;
    const char *descricao;
    const char *sexo;
    int genero;
    int ativo;
};
// Species in id order, so especies[id - 1] is species id; sortearAnimal and cadastros index it
// that way. BOI MAGRO is the only inactive one.
const Especie especies[] = {
    {1, "BOI GORDO", "M", 1, 1},   {2, "VACA GORDA", "F", 2, 1}, {3, "NOVILHA", "F", 3, 1},
    {4, "NOVILHO PRECOCE", "M", 4, 1}, {5, "TOURO", "M", 5, 1},  {6, "BÚFALO", "M", 6, 1},
    {7, "BÚFALA", "F", 6, 1},      {8, "BOI MAGRO", "M", 1, 0},
};
// Age bands a gender may have (GENERO_IDADE); empty = any band.
const std::vector<int> bandasGenero[7] = {{}, {2, 3, 4, 5}, {3, 4, 5}, {1, 2, 3}, {1, 2, 3}, {2, 3, 4, 5}, {}};
// Month range of each age band, indexed by band 1 to 5 as in the IDADE rows; index 0 is unused.
const int mesesBanda[6][2] = {{0, 0}, {0, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 240}};
// Weighing classifications (CLASSIFICACAO_PESAGEM) cover the species 1 to N
// of each company: company 1 has none for buffaloes, company 3 none for bulls
// and buffaloes.
const int ultimaEspecieClassificada[4] = {0, 5, 7, 4};

struct Motivo {
    const char *sigla;
    const char *descricao;
    int visibCalha;
    int ativo; // -1 = NULL
};
// Motive ids follow this order, starting at 1; an ativo of -1 is written as NULL.
const Motivo motivos[] = {
    {"B#D.I.A.", "ANIMAL SEM D.I.A. LOCALIZADO", 0, 1},
    {"S#D.I.A.", "SEXO DIVERGENTE DO D.I.A.", 0, 1},
    {"I#D.I.A.", "IDADE DIVERGENTE DO D.I.A.", 0, 1},
    {"R#D.I.A.", "RAÇA DIVERGENTE DO D.I.A.", 0, 1},
    {"S#RECEB", "SEXO EXCEDE O RECEBIMENTO", 0, 1},
    {"CRONOL", "IDADE ACIMA DA CRONOLOGIA DO DESTINO", 0, 1},
    {"SB", "ANIMAL SEM BRINCO", 0, 1},
    {"SBCN", "ANIMAL SEM BRINCO - CHINA", 0, 1},
    {"DIA-VENC", "D.I.A. VENCIDO", 0, 1},
    {"TRANSITO", "PERMANÊNCIA INSUFICIENTE NA PROPRIEDADE", 0, 1},
    {"PROP-N-HAB", "PROPRIEDADE NÃO HABILITADA", 0, 1},
    {"GTA-IRREG", "GTA IRREGULAR", 0, 1},
    {"SISBOV-BLQ", "ANIMAL BLOQUEADO NO SISBOV", 0, -1},
    {"CONTUSAO", "CONTUSÃO GRAVE NA CARCAÇA", 1, 1},
    {"ABSCESSO", "ABSCESSO", 1, -1},
    {"CISTICERC", "CISTICERCOSE", 1, 1},
    {"TUBERC", "TUBERCULOSE", 1, 1},
    {"HEMATOMA", "HEMATOMA", 1, 1},
    {"FALHA-SANG", "FALHA NA SANGRIA", 1, 1},
    {"CONTAM", "CONTAMINAÇÃO GASTRINTESTINAL", 1, 1},
    {"PNEUMONIA", "PNEUMONIA", 1, 1},
    {"ARTRITE", "ARTRITE", 1, 0},
};

struct Regra {
    int destino;
    const char *motivo;
    int desclassifica;
};
// One row per destination and motive. Only rows with desclassifica 1 let registrarLote mark a
// registration NE. MI disqualifies only for CISTICERC and TUBERC.
const Regra regras[] = {
    {UE, "B#D.I.A.", 1}, {UE, "S#D.I.A.", 1}, {UE, "I#D.I.A.", 1}, {UE, "R#D.I.A.", 0}, {UE, "S#RECEB", 1},
    {UE, "CRONOL", 1}, {UE, "SB", 1}, {UE, "DIA-VENC", 1}, {UE, "TRANSITO", 1}, {UE, "PROP-N-HAB", 1},
    {UE, "GTA-IRREG", 1}, {UE, "SISBOV-BLQ", 1}, {UE, "CONTUSAO", 1}, {UE, "ABSCESSO", 0}, {UE, "CISTICERC", 1},
    {UE, "TUBERC", 1}, {UE, "HEMATOMA", 0}, {UE, "FALHA-SANG", 1}, {UE, "CONTAM", 1}, {UE, "PNEUMONIA", 0},
    {LT, "B#D.I.A.", 1}, {LT, "S#D.I.A.", 0}, {LT, "I#D.I.A.", 0}, {LT, "S#RECEB", 0}, {LT, "SB", 1},
    {LT, "DIA-VENC", 1}, {LT, "TRANSITO", 0}, {LT, "PROP-N-HAB", 0}, {LT, "GTA-IRREG", 1},
    {LT, "SISBOV-BLQ", 1}, {LT, "CONTUSAO", 1}, {LT, "CISTICERC", 1}, {LT, "TUBERC", 1},
    {CN, "B#D.I.A.", 1}, {CN, "S#D.I.A.", 1}, {CN, "I#D.I.A.", 1}, {CN, "R#D.I.A.", 0}, {CN, "CRONOL", 1},
    {CN, "SBCN", 1}, {CN, "DIA-VENC", 1}, {CN, "GTA-IRREG", 1}, {CN, "SISBOV-BLQ", 1}, {CN, "CISTICERC", 1},
    {CN, "TUBERC", 1}, {CN, "CONTUSAO", 0},
    {MI, "CISTICERC", 1}, {MI, "TUBERC", 1}, {MI, "CONTUSAO", 0}, {MI, "ABSCESSO", 0},
    {HL, "B#D.I.A.", 1}, {HL, "S#D.I.A.", 1}, {HL, "I#D.I.A.", 1}, {HL, "R#D.I.A.", 1}, {HL, "S#RECEB", 1},
    {HL, "CRONOL", 1}, {HL, "SB", 1}, {HL, "DIA-VENC", 1}, {HL, "TRANSITO", 1}, {HL, "PROP-N-HAB", 1},
    {HL, "GTA-IRREG", 1}, {HL, "SISBOV-BLQ", 1}, {HL, "CONTUSAO", 1}, {HL, "CISTICERC", 1}, {HL, "TUBERC", 1},
};

// Pseudo-tag identifications per destination (LT, UE, HL: the defaults; CN: its own,
// without SB-EX; MI: none, so the station falls back to "NR", "SB", "SB-EX").
struct Identificacao {
    int destino;
    const char *sigla;
    const char *identificacao;
};
// CN's SB maps to the text SBCN, which is also the motive CN's rules disqualify, since
// registrarLote compares the mapped text with the motives.
const Identificacao identificacoes[] = {
    {UE, "NR", "NR"}, {UE, "SB", "SB"}, {UE, "SB-EX", "SB-EX"}, {LT, "NR", "NR"}, {LT, "SB", "SB"},
    {LT, "SB-EX", "SB-EX"}, {HL, "NR", "NR"}, {HL, "SB", "SB"}, {HL, "SB-EX", "SB-EX"}, {CN, "NR", "NR"},
    {CN, "SB", "SBCN"},
};

const char *const nomes[] = {"JOSÉ", "JOÃO", "ANTÔNIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO", "LUCAS",
                             "MARCOS", "LUIZ", "GABRIEL", "RAFAEL", "MARIA", "ANA", "FRANCISCA", "ANTÔNIA",
                             "ADRIANA", "JULIANA", "MÁRCIA", "FERNANDA", "SEBASTIÃO", "GERALDO", "RAIMUNDO",
                             "OSVALDO", "VALDIR", "ODAIR", "CLÁUDIO", "ROGÉRIO", "SÉRGIO", "HÉLIO"};
const char *const sobrenomes[] = {"DA SILVA", "DOS SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA",
                                  "ALVES", "PEREIRA", "LIMA", "GOMES", "COSTA", "RIBEIRO", "MARTINS",
                                  "CARVALHO", "ALMEIDA", "LOPES", "SOARES", "FERNANDES", "VIEIRA", "BARBOSA",
                                  "ROCHA", "DIAS", "NASCIMENTO", "ANDRADE", "MOREIRA", "NUNES", "MARQUES",
                                  "MACHADO", "MENDES", "FREITAS"};
const char *const fazendas[] = {"BOA VISTA", "SANTA FÉ", "SÃO JOÃO", "SANTA RITA", "TRÊS IRMÃOS",
                                "BELA VISTA", "SÃO FRANCISCO", "ESPERANÇA", "PRIMAVERA", "SANTA LUZIA",
                                "RIO VERDE", "DOIS CÓRREGOS", "SÃO JOSÉ", "PARAÍSO", "ÁGUA LIMPA",
                                "BOM JARDIM", "SANTA HELENA", "NOVA ALIANÇA", "CAPÃO ALTO", "SERRA DOURADA"};
struct Cidade {
    const char *nome;
    const char *uf;
    const char *codigoUf;
};
const Cidade cidades[] = {{"ARAGUAÍNA", "TO", "17"},      {"GURUPI", "TO", "17"},       {"PARAÍSO DO TOCANTINS", "TO", "17"},
                          {"REDENÇÃO", "PA", "15"},       {"XINGUARA", "PA", "15"},     {"RIO VERDE", "GO", "52"},
                          {"JATAÍ", "GO", "52"},          {"MINEIROS", "GO", "52"},     {"CAMPO GRANDE", "MS", "50"},
                          {"AQUIDAUANA", "MS", "50"},     {"TRÊS LAGOAS", "MS", "50"},  {"CÁCERES", "MT", "51"},
                          {"BARRA DO GARÇAS", "MT", "51"}, {"JUÍNA", "MT", "51"},       {"UBERABA", "MG", "31"},
                          {"PRESIDENTE PRUDENTE", "SP", "35"}};

// Ranchers get ids 1 to 60 and buyers 101 to 108; properties, trucks and each company's corrals
// are numbered from 1.
constexpr int produtores = 60;
constexpr int propriedades = 80;
constexpr int compradores = 8;
constexpr int caminhoes = 40;
constexpr int curraisPorEmpresa = 30;

// One head of a lot: its drawn species, sex, band, months and breed, plus what the guide and
// document steps fill in. An idDia of 0 means no document was issued for it.
struct Animal {
    int especie;
    const char *sexo;
    int banda;
    int meses;
    int raca;
    qint64 idDia = 0;
    QString numeroDia;
    QStringList anomalias; // pre-slaughter motives of its document
    qint64 idRecebimento = 0;
};

// Holds the seeded generator, the insert cache and one id counter per table. Each row takes the
// next id of its table, so ids run across all days in the order the rows are made.
class Gerador {
public:
    Gerador(sqlite3 *db, const OpcoesDemo &o) : m_db(db), m_o(o), m_r(o.semente), m_ins(db) {}

    EstatisticaDemo executar()
    {
        // The order of these steps fixes the order of draws, and with it every value generated
        // afterwards.
        cadastros();
        layouts();
        graficos();
        integracao();
        terminais();
        // Earlier days hold the documents beyond the slaughter day's share, registered.
        const int porDia = qMax(1, m_o.documentosPorDia);
        // The slaughter day gets up to documentosPorDia documents, and the earlier days take the
        // rest, one day's quota each, oldest first. With 1000 documents and 300 per day, the
        // slaughter day gets 300 and days -3, -2 and -1 get 300, 300 and 100.
        const int doDia = qMin(m_o.documentos, porDia);
        int restante = m_o.documentos - doDia;
        const int diasHistorico = (restante + porDia - 1) / porDia;
        for (int d = diasHistorico; d >= 1; --d) {
            const int cota = qMin(restante, porDia);
            restante -= cota;
            gerarDia(m_o.dataAbate.addDays(-d), cota, true);
        }
        // The slaughter day comes last and is not registered, so its lots stay open.
        gerarDia(m_o.dataAbate, doDia, false);
        m_est.maiorRegistroAbate = m_idRegistro;
        m_est.maiorHistoricoAnomalia = m_idHistorico;
        return m_est;
    }

private:
    // ---------------------------------------------------------------- master data
    void cadastros()
    {
        // Three companies, codes 1 to 3; every later per-company loop assumes exactly these.
        const char *empresasCol = "CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, INSCRICAO_ESTADUAL, NUMERO_SIF, CIDADE, UF, ATIVO";
        m_ins("ORBIS_FIS.EMPRESA", empresasCol, {1, "FRIGORÍFICO RASTRO S.A. - ARAGUAÍNA", "RASTRO ARAGUAÍNA",
                                                 "07.192.835/0001-10", "29.412.345-7", "4507", "ARAGUAÍNA", "TO", 1});
        m_ins("ORBIS_FIS.EMPRESA", empresasCol, {2, "FRIGORÍFICO RASTRO S.A. - GOIÂNIA", "RASTRO GOIÂNIA",
                                                 "07.192.835/0002-00", "10.734.512-9", "2937", "GOIÂNIA", "GO", 1});
        m_ins("ORBIS_FIS.EMPRESA", empresasCol, {3, "FRIGORÍFICO RASTRO S.A. - CAMPO GRANDE", "RASTRO CAMPO GRANDE",
                                                 "07.192.835/0003-82", "28.339.771-0", "1940", "CAMPO GRANDE", "MS", 1});

        m_ins("ORBIS.CONFIG_ORBIS", "ID_CONFIG_ORBIS, BUSCAR_SEQ_RASTREABILIDADE, TIPO_SEQUENCIA_ABATE, CODIGO_PAIS_EMPRESA, NOME_EMPRESA_GRUPO, VERSAO_BANCO",
              {1, 0, "E", "1058", "GRUPO RASTRO", "1"});
        // The NLS rows come from the same function that loads them when there is no demo data.
        carregarConfiguracaoBasica(m_db);

        const char *par = "CODIGO_EMPRESA, UTILIZA_SEQ_ESCALA_ABATE, PERMITE_ALTERAR_SEQ_ABATE, PONTO_LEITURA_CRACHA_RASTREAB, "
                          "METODO_IDENTIFICA_ANIMAL_ABATE, ID_LAYOUT_ETQ_IDENTIFICA_ABATE, MODO_DESCLASSIFICACAO_RASTREAB, "
                          "MOTIVO_DESCLASSIFICA_CANALETA, LIMPA_BRINCO_PRIMEIRO_PONTO, OBRIGA_RACA_PRIMEIRO_PONTO, "
                          "INFORMA_GENERO_PRIMEIRO_PONTO, TOLERANCIA_MES, UTILIZA_TOLERANCIA_DESCL_IDADE, INFORMAR_VEICULO_PONTO1, "
                          "EXIBIR_QUADRO_PONTO1, PONTO_DESCLASS_CRONOLOGIA, NAO_ALTERA_CLASSIF_PONTO_ANT, "
                          "CADASTRAR_GTA_LOTE_ABATE, ABATE_GENERO_NAO_NEGOCIADO";
        // 1: labels printed here, lot picked by hand, automatic judgement with tolerance, species
        // informed here (its registrations carry the species the slaughter correlation reads).
        m_ins("ORBIS_PEC.PARAMETROS", par, {1, 0, 0, 1, "E", 1, 2, "DESCL. CANALETA", 0, 1, 1, 2, 1, 0, 1, "CAL", 0, 0, 1});
        // 2: badge read here, schedule followed, species and stamp informed, RFID terminal.
        m_ins("ORBIS_PEC.PARAMETROS", par, {2, 1, 1, 1, "C", 2, 2, "DESCL. CANALETA", 1, 0, 1, nulo, 0, 1, 1, "CAL", 0, 0, 0});
        // 3: badge at control point #2, manual judgement, typification and quality here.
        m_ins("ORBIS_PEC.PARAMETROS", par, {3, 0, 0, 2, "E", 1, 1, "DESCL. MANUAL", 0, 0, 0, 0, 0, 0, 0, "CUR", 1, 1, 1});

        const char *lin = "ID_LINHA_ABATE, DESCRICAO, PADRAO";
        m_ins("ORBIS_PEC.LINHA_ABATE", lin, {1, "LINHA 1 - ZEBUÍNOS", 1});
        m_ins("ORBIS_PEC.LINHA_ABATE", lin, {2, "LINHA 2 - EUROPEUS E CRUZADOS", 0});
        m_ins("ORBIS_PEC.LINHA_ABATE", lin, {3, "LINHA 3 - BUBALINOS", 0});
        const char *rac = "ID_RACA, CODIGO_RACA, DESCRICAO, SIGLA, ID_LINHA_ABATE, ATIVO";
        // A linha of 0 means no slaughter line and is written as NULL.
        const struct { int id, codigo; const char *d, *s; int linha; } racas[] = {
            {1, 1, "NELORE", "NEL", 1}, {2, 2, "ANGUS", "ANG", 2}, {3, 3, "BRANGUS", "BRG", 2},
            {4, 4, "HEREFORD", "HER", 2}, {5, 5, "GUZERÁ", "GUZ", 1}, {6, 6, "TABAPUÃ", "TAB", 1},
            {7, 7, "CRUZAMENTO INDUSTRIAL", "CRZ", 0}, {8, 8, "SENEPOL", "SEN", 2}, {9, 9, "BÚFALO MURRAH", "MUR", 3},
            {10, 99, "SEM RAÇA DEFINIDA", "SRD", 0}};
        for (const auto &r : racas)
            m_ins("ORBIS_PEC.RACA", rac, {r.id, r.codigo, r.d, r.s, r.linha ? V(r.linha) : nulo, 1});

        const char *ida = "ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, MESES_FIM";
        m_ins("ORBIS_PEC.IDADE", ida, {1, 1, "ATÉ 12 MESES", 0, 12});
        m_ins("ORBIS_PEC.IDADE", ida, {2, 2, "DE 13 A 24 MESES", 13, 24});
        m_ins("ORBIS_PEC.IDADE", ida, {3, 3, "DE 25 A 36 MESES", 25, 36});
        m_ins("ORBIS_PEC.IDADE", ida, {4, 4, "DE 37 A 48 MESES", 37, 48});
        m_ins("ORBIS_PEC.IDADE", ida, {5, 5, "ACIMA DE 48 MESES", 49, 240});

        const char *generos[] = {"", "BOI", "VACA", "NOVILHA", "NOVILHO", "TOURO", "BUBALINO"};
        // Each gender gets a GENERO_IDADE row per allowed band; gender 6, whose list is empty,
        // gets none.
        for (int g = 1; g <= 6; ++g) {
            m_ins("ORBIS_PEC.GENERO", "ID_GENERO, DESCRICAO", {g, generos[g]});
            for (int b : bandasGenero[g])
                m_ins("ORBIS_PEC.GENERO_IDADE", "ID_GENERO, ID_IDADE", {g, b});
        }
        for (const Especie &e : especies)
            m_ins("ORBIS_PEC.ESPECIE_GADO", "ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ATIVO",
                  {e.id, e.descricao, e.sexo, e.genero, e.ativo});
        // Ids run across companies: 5 + 7 + 4 species give ids 1 to 16.
        int idClass = 0;
        for (int emp = 1; emp <= 3; ++emp)
            for (int e = 1; e <= ultimaEspecieClassificada[emp]; ++e) {
                m_ins("ORBIS_PEC.CLASSIFICACAO_PESAGEM",
                      "ID_CLASSIFICACAO_PESAGEM, CODIGO_EMPRESA, ID_ESPECIE_GADO, DESCRICAO, PESO_INICIAL, PESO_FINAL",
                      {++idClass, emp, e, QStringLiteral("%1 - PADRÃO").arg(QString::fromUtf8(especies[e - 1].descricao)),
                       180.0, 420.0});
            }

        const char *tip = "ID_TIPIFICACAO_CARCACA, SIGLA, DESCRICAO, ATIVO";
        m_ins("ORBIS_PEC.TIPIFICACAO_CARCACA", tip, {1, "M", "MACHO INTEIRO", 1});
        m_ins("ORBIS_PEC.TIPIFICACAO_CARCACA", tip, {2, "C", "MACHO CASTRADO", 1});
        m_ins("ORBIS_PEC.TIPIFICACAO_CARCACA", tip, {3, "F", "FÊMEA", 1});
        m_ins("ORBIS_PEC.TIPIFICACAO_CARCACA", tip, {4, "V", "VACA DE DESCARTE", 0});
        const char *qua = "ID_QUALIDADE_CARCACA, SIGLA, DESCRICAO";
        m_ins("ORBIS_PEC.QUALIDADE_CARCACA", qua, {1, "1", "GORDURA AUSENTE"});
        m_ins("ORBIS_PEC.QUALIDADE_CARCACA", qua, {2, "2", "GORDURA ESCASSA"});
        m_ins("ORBIS_PEC.QUALIDADE_CARCACA", qua, {3, "3", "GORDURA MEDIANA"});
        m_ins("ORBIS_PEC.QUALIDADE_CARCACA", qua, {4, "4", "GORDURA UNIFORME"});
        m_ins("ORBIS_PEC.QUALIDADE_CARCACA", qua, {5, "5", "GORDURA EXCESSIVA"});

        int idMotivo = 0;
        for (const Motivo &m : motivos)
            m_ins("ORBIS_PEC.MOTIVO_DESCLASSIFICACAO", "ID_MOTIVO_DESCLASSIFICACAO, SIGLA, DESCRICAO, VISIB_CALHA, ATIVO",
                  {++idMotivo, m.sigla, m.descricao, m.visibCalha, m.ativo < 0 ? nulo : V(m.ativo)});

        const char *des = "ID_DESTINO_ABATE, SIGLA, DESCRICAO, UTILIZA_CRONOLOGIA, FORMA_CLASSIFICACAO_CRONOLOGIA, "
                          "EXIGENCIA_CRONOLOGIA, MES_MININO_CRONOLOGIA, MES_MAXIMO_CRONOLOGIA, MOTIVO_DESCLASS_CRONOLOGIA, "
                          "ID_DESTINO_ABATE_REBAIXADO, ATIVO";
        // Downgrade targets are inserted first.
        m_ins("ORBIS_PEC.DESTINO_ABATE", des, {MI, "MI", "MERCADO INTERNO", 0, nulo, 0, nulo, nulo, nulo, nulo, 1});
        // The downgrade chain runs HL to UE to LT to MI, and CN to MI, so each row refers only to
        // a destination already written.
        m_ins("ORBIS_PEC.DESTINO_ABATE", des, {LT, "LT", "LISTA TRACES", 0, nulo, 0, nulo, nulo, nulo, MI, 1});
        m_ins("ORBIS_PEC.DESTINO_ABATE", des, {UE, "UE", "UNIÃO EUROPEIA", 1, "CAL", 1, 0, 30, "CRONOL", LT, 1});
        m_ins("ORBIS_PEC.DESTINO_ABATE", des, {CN, "CN", "CHINA", 1, "CAL", 1, 0, 30, "CRONOL", MI, 1});
        m_ins("ORBIS_PEC.DESTINO_ABATE", des, {HL, "HL", "COTA HILTON", 1, "CAL", 1, 0, 30, "CRONOL", UE, 1});
        int idRegra = 0;
        for (const Regra &r : regras) {
            m_ins("ORBIS_PEC.DESTINO_ABATE_MOTIVO", "ID_DESTINO_ABATE_MOTIVO, ID_DESTINO_ABATE, MOTIVO_DESCLASSIFICACAO, DESCLASSIFICA",
                  {++idRegra, r.destino, r.motivo, r.desclassifica});
            // Disqualifying motives per destination, kept for registrarLote.
            if (r.desclassifica)
                m_desclassifica[r.destino].insert(QString::fromLatin1(r.motivo));
        }
        int idIdent = 0;
        for (const Identificacao &i : identificacoes) {
            m_ins("ORBIS_PEC.IDENTIFICACAO_RASTREABILIDADE", "ID_IDENTIFICACAO_RASTREAB, ID_DESTINO_ABATE, SIGLA, IDENTIFICACAO",
                  {++idIdent, i.destino, i.sigla, i.identificacao});
            // Sigla to identification text per destination; MI has no entry.
            m_identificacao[i.destino][QString::fromLatin1(i.sigla)] = QString::fromLatin1(i.identificacao);
        }

        // Ranchers (1..60) and buyers (101..108).
        for (int i = 1; i <= produtores + compradores; ++i) {
            // i = 61 becomes buyer 101.
            const int id = i <= produtores ? i : 100 + (i - produtores);
            const int n1 = m_r.entre(0, 29), n2 = m_r.entre(0, 29), n3 = m_r.entre(0, 29);
            const QString nome = QString::fromUtf8(nomes[n1]) + QLatin1Char(' ') + QString::fromUtf8(sobrenomes[n2]) +
                                 QLatin1Char(' ') + QString::fromUtf8(sobrenomes[n3]);
            const Cidade &c = cidades[m_r.entre(0, 15)];
            // The 11 drawn digits are shown as ###.###.###-##.
            const QString cpf = m_r.digitos(11);
            m_ins("ORBIS_VEN.ENTIDADE", "ID_ENTIDADE, NOME, TIPO_PESSOA, CPF_CNPJ, RG_INSCRICAO, CIDADE, UF, E_MAIL, ATIVO",
                  {id, nome, "F",
                   QStringLiteral("%1.%2.%3-%4").arg(cpf.mid(0, 3), cpf.mid(3, 3), cpf.mid(6, 3), cpf.mid(9, 2)),
                   m_r.digitos(7) + QStringLiteral(" SSP/") + QLatin1String(c.uf), QString::fromUtf8(c.nome),
                   QLatin1String(c.uf), QStringLiteral("produtor%1@exemplo.com.br").arg(id), 1});
        }
        // Rural properties; property i belongs to rancher ((i - 1) % 60) + 1.
        for (int i = 1; i <= propriedades; ++i) {
            const Cidade &c = cidades[m_r.entre(0, 15)];
            const bool comCnpj = m_r.chance(800);
            const QString cnpj = m_r.digitos(8);
            // The property's state code is kept for its guides and document numbers.
            m_ufPropriedade[i] = QString::fromLatin1(c.codigoUf);
            // Properties beyond the 20 farm names reuse them with a numeral: property 21 gets the
            // first name followed by II. 80% carry a CNPJ and 70% are enabled.
            m_ins("ORBIS_PEC.PROPRIEDADE_RURAL",
                  "ID_PROPRIEDADE_RURAL, DESCRICAO, CNPJ_PROPRIEDADE, INSCRICAO_PRODUTOR, NIRF, CIDADE, UF, HABILITADA_UE",
                  {i, QStringLiteral("FAZENDA %1%2").arg(QString::fromUtf8(fazendas[(i - 1) % 20]),
                                                         i > 20 ? QStringLiteral(" %1").arg(roman((i - 1) / 20 + 1)) : QString()),
                   comCnpj ? V(QStringLiteral("%1.%2.%3/0001-%4").arg(cnpj.mid(0, 2), cnpj.mid(2, 3), cnpj.mid(5, 3), m_r.digitos(2)))
                           : nulo,
                   m_r.digitos(9), m_r.digitos(8), QString::fromUtf8(c.nome), QLatin1String(c.uf), m_r.chance(700) ? 1 : 0});
        }
        // Trucks with their reception stamps ("001" ... "040").
        for (int i = 1; i <= caminhoes; ++i) {
            // Three letters, a digit, then a letter from A to J and two digits from 10 to 99.
            const QString placa = QStringLiteral("%1%2%3%4%5").arg(QChar(u'A' + char16_t(m_r.entre(0, 25))))
                                      .arg(QChar(u'A' + char16_t(m_r.entre(0, 25))))
                                      .arg(QChar(u'A' + char16_t(m_r.entre(0, 25))))
                                      .arg(m_r.entre(0, 9))
                                      .arg(QStringLiteral("%1%2").arg(QChar(u'A' + char16_t(m_r.entre(0, 9)))).arg(m_r.entre(10, 99)));
            // The reception stamp is the truck number padded to three digits.
            m_ins("ORBIS_FRO.EQUIPAMENTO", "CODIGO_EQUIPAMENTO, DESCRICAO, PLACA, CARIMBO_RECEPCAO, ATIVO",
                  {i, QStringLiteral("CAMINHÃO BOIADEIRO %1").arg(placa), placa, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), 1});
        }
        // Corral ids are company × 100 + number, so company 2's corral 7 is 207; gerarLote builds
        // corral ids the same way.
        for (int emp = 1; emp <= 3; ++emp)
            for (int c = 1; c <= curraisPorEmpresa; ++c)
                m_ins("ORBIS_PEC.CURRAL", "ID_CURRAL, CODIGO_EMPRESA, CODIGO, CAPACIDADE",
                      {emp * 100 + c, emp, QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0')), 60});
    }

    // The demo's traceability logo, "RASTRO" in a frame, 128 x 48 dots, as
    // ~DG hex rows (a 5 x 7 dot letter drawn three times as large).
    static QString logoRastreabilidade(int &bytesLinha, int &linhas)
    {
        // Each letter is seven rows of five dots; palavra gives the order in which they are drawn.
        static const char *const letras[][7] = {
            {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}, // R
            {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}, // A
            {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}, // S
            {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}, // T
            {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}, // O
        };
        const int palavra[] = {0, 1, 2, 3, 0, 4};
        const int largura = 128, altura = 48, escala = 3;
        bytesLinha = largura / 8;
        linhas = altura;
        // Dot grid, rows by columns, all off at first.
        std::vector<std::vector<bool>> pontos(altura, std::vector<bool>(largura, false));
        // The frame, 3 dots thick, its corners cut.
        for (int y = 0; y < altura; ++y)
            for (int x = 0; x < largura; ++x) {
                // dx and dy are the distances to the nearest vertical and horizontal edges. A dot
                // belongs to the frame when it lies within 3 of an edge, and dx + dy >= 4 cuts a
                // small triangle off each corner.
                const int dx = std::min(x, largura - 1 - x), dy = std::min(y, altura - 1 - y);
                pontos[y][x] = (dx < 3 || dy < 3) && dx + dy >= 4;
            }
        // Each letter takes 6 columns of 3 dots, 18 dots in all. The word is 6 × 18 − 3 = 105 dots
        // wide, so x0 = (128 − 105) / 2 = 11, and its 21 rows start at y0 = 9.
        const int avanco = 6 * escala, x0 = (largura - (6 * avanco - escala)) / 2, y0 = 9;
        for (int k = 0; k < 6; ++k)
            for (int l = 0; l < 7; ++l)
                for (int c = 0; c < 5; ++c)
                    if (letras[palavra[k]][l][c] == '1')
                        for (int yy = 0; yy < escala; ++yy)
                            for (int xx = 0; xx < escala; ++xx)
                                pontos[y0 + l * escala + yy][x0 + k * avanco + c * escala + xx] = true;
        // A line under the word.
        for (int x = x0; x < largura - x0; ++x)
            for (int y = 35; y < 38; ++y)
                pontos[y][x] = true;
        QString hex;
        for (int y = 0; y < altura; ++y)
            for (int b = 0; b < bytesLinha; ++b) {
                int v = 0;
                // Eight dots per byte, leftmost dot in the high bit, written as two upper-case hex
                // digits: 48 rows × 16 bytes give 1536 characters.
                for (int bit = 0; bit < 8; ++bit)
                    v = (v << 1) | (pontos[y][b * 8 + bit] ? 1 : 0);
                hex += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
            }
        return hex;
    }

    static QString roman(int n)
    {
        static const char *const r[] = {"", "I", "II", "III", "IV", "V", "VI"};
        // Clamped to 0..6; with 80 properties the largest numeral needed is IV.
        return QString::fromLatin1(r[qBound(0, n, 6)]);
    }

    // ---------------------------------------------------------------- label layouts
    static QString zplEtiqueta(double e)
    {
        // Every coordinate and size is scaled by e and rounded: at 1.5, the width 812 becomes 1218
        // and the length 406 becomes 609.
        auto n = [e](int v) { return QString::number(qRound(v * e)); };
        QString z;
        // The <<NAME>> marks use the column names that sqlEtiqueta selects.
        z += QStringLiteral("^XA\n^CI28\n^PW%1\n^LL%2\n").arg(n(812), n(406));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FD<<EMPRESA>>^FS\n").arg(n(30), n(20), n(30));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FDSIF <<SIF>> - <<UNICODE TITULO_HEX>>^FS\n").arg(n(30), n(55), n(24));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FDSEQ <<SEQUENCIA_ABATE>>^FS\n").arg(n(30), n(95), n(60));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FD<<SIGLA_DESTINO>>^FS\n").arg(n(560), n(95), n(60));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FDLOTE <<NUMERO_LOTE>> (<<SEQUENCIA_LOTE>>) - ABATE <<DATA_ABATE>>^FS\n")
                 .arg(n(30), n(170), n(26));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FDBRINCO <<NUMERO_BRINCO>> - <<RESULTADO_CLASSIFICACAO>>^FS\n")
                 .arg(n(30), n(205), n(26));
        z += QStringLiteral("^FO%1,%2^A0N,%3,%3^FDSEXO <<SEXO>>  IDADE <<CODIGO_IDADE>>  RACA <<RACA>>^FS\n")
                 .arg(n(30), n(240), n(26));
        z += QStringLiteral("^FO%1,%2^BY%3^BCN,%4,Y,N,N^FD<<CRACHA>>^FS\n").arg(n(30), n(285), n(2), n(70));
        // Recalls the stored graphic RASTRO.GRF, which graficos writes into package 7, the package
        // linked to layout 1.
        z += QStringLiteral("^FO%1,%2^XGE:RASTRO.GRF,1,1^FS\n^XZ").arg(n(640), n(285));
        return z;
    }

    void layouts()
    {
        // The label takes the destination from PROCEDENCIA_CALHA when it is set and from the lot
        // otherwise; sqlCampos below uses only the lot's.
        const QString sqlEtiqueta = QStringLiteral(
            "SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE, R.CRACHA, R.NUMERO_BRINCO,\n"
            "       TO_CHAR(R.DATA_ABATE, 'DD/MM/YYYY') DATA_ABATE, L.NUMERO_LOTE, L.SEQUENCIA SEQUENCIA_LOTE,\n"
            "       NVL(D.SIGLA, '--') SIGLA_DESTINO, R.RESULTADO_CLASSIFICACAO, R.SEXO,\n"
            "       NVL(RC.DESCRICAO, ' ') RACA, I.CODIGO_IDADE, E.RAZAO_SOCIAL EMPRESA, E.NUMERO_SIF SIF,\n"
            "       '46007200690067006F007200ED006600690063006F00' TITULO_HEX\n"
            "  FROM ORBIS_PEC.REGISTRO_ABATE R\n"
            "  JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
            "  LEFT JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, L.ID_DESTINO_ABATE)\n"
            "  LEFT JOIN ORBIS_PEC.RACA RC ON RC.ID_RACA = R.ID_RACA\n"
            "  LEFT JOIN ORBIS_PEC.IDADE I ON I.ID_IDADE = R.ID_IDADE\n"
            "  LEFT JOIN ORBIS_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
            " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE");
        const char *col = "ID_LAYOUT_EXP, DESCRICAO, SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI, NOVO_LAYOUT, ATIVO";
        // Layout 1 is active, with the same label scaled by 1, 1.5 and 3 for its three resolution
        // columns. Layout 3 repeats it, inactive. Layout 2 is the field-based kind (NOVO_LAYOUT
        // 0), described by the records and fields below.
        m_ins("ORBIS_VEN.LAYOUT_EXP", col, {1, "ETIQUETA IDENTIFICAÇÃO CARCAÇA - ZPL", sqlEtiqueta, zplEtiqueta(1.0),
                                            zplEtiqueta(1.5), zplEtiqueta(3.0), 1, 1});
        const QString sqlCampos = QStringLiteral(
            "SELECT R.SEQUENCIA_ABATE, R.CRACHA, R.NUMERO_BRINCO, R.DATA_ABATE, L.NUMERO_LOTE,\n"
            "       R.RESULTADO_CLASSIFICACAO, NVL(D.SIGLA, '--') SIGLA_DESTINO\n"
            "  FROM ORBIS_PEC.REGISTRO_ABATE R\n"
            "  JOIN ORBIS_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
            "  LEFT JOIN ORBIS_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
            " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE");
        m_ins("ORBIS_VEN.LAYOUT_EXP", col, {2, "ETIQUETA IDENTIFICAÇÃO CARCAÇA - CAMPOS", sqlCampos, nulo, nulo, nulo, 0, 1});
        m_ins("ORBIS_VEN.LAYOUT_EXP", col, {3, "ETIQUETA IDENTIFICAÇÃO CARCAÇA - MODELO ANTIGO", sqlEtiqueta,
                                            zplEtiqueta(1.0), zplEtiqueta(1.5), zplEtiqueta(3.0), 1, 0});
        const char *reg = "ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, DESCRICAO";
        m_ins("ORBIS_VEN.LAYOUT_EXP_REGISTRO", reg, {1, 2, 1, "SEQUÊNCIA E LOTE"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_REGISTRO", reg, {2, 2, 2, "DATA, BRINCO E RESULTADO"});
        const char *cam = "ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, NOME, TIPO, FORMATO, TAMANHO, CONTEUDO";
        // Type C fields hold fixed text in CONTEUDO; type V fields name a column of sqlCampos.
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {1, 1, 1, "ROTULO SEQ", "C", nulo, 5, "SEQ:"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {2, 1, 2, "SEQUENCIA", "V", "000000", 8, "SEQUENCIA_ABATE"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {3, 1, 3, "ROTULO LOTE", "C", nulo, 6, "LOTE:"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {4, 1, 4, "LOTE", "V", "99999990", 9, "NUMERO_LOTE"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {5, 2, 1, "DATA", "V", "DD/MM/YYYY", 11, "DATA_ABATE"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {6, 2, 2, "BRINCO", "V", nulo, 17, "NUMERO_BRINCO"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {7, 2, 3, "RESULTADO", "V", nulo, 3, "RESULTADO_CLASSIFICACAO"});
        m_ins("ORBIS_VEN.LAYOUT_EXP_CAMPO", cam, {8, 2, 4, "DESTINO", "V", nulo, 5, "SIGLA_DESTINO"});
    }

    void graficos()
    {
        const char *const pacotes[] = {"LOGOTIPO FRIGORÍFICO", "SELO SIF", "SELO UNIÃO EUROPEIA", "SELO CHINA",
                                       "FONTE CONDENSADA", "SELO COTA HILTON", "LOGOTIPO RASTREABILIDADE",
                                       "SELO MERCADO INTERNO", "PACOTE RESERVA (SEM ARQUIVOS)"};
        const char *const arquivos[] = {"LOGO", "SIF", "UE", "CHINA", "FONTE", "HILTON", "RASTRO", "MI", ""};
        int idArquivo = 0;
        for (int p = 1; p <= 9; ++p) {
            m_ins("ORBIS_PCP.PACOTE_GRF", "ID_PACOTE_GRF, DESCRICAO, DATA_CADASTRO, ATIVO",
                  {p, pacotes[p - 1], dataTexto(QDate(2023, 3, p)), 1});
            // Package 9 has no files and package 5 has three. The others have 1 + p % 2: two for
            // odd p, one for even, so package 1 gets LOGO.GRF and LOGO2.GRF.
            const int nArquivos = p == 9 ? 0 : (p == 5 ? 3 : 1 + p % 2);
            for (int a = 1; a <= nArquivos; ++a) {
                int linhas = 12, bytesLinha = 8;
                QString hex;
                // Each file is 12 rows of 8 random bytes, 192 hex characters.
                for (int i = 0; i < linhas * bytesLinha; ++i)
                    hex += QStringLiteral("%1").arg(m_r.entre(0, 255), 2, 16, QLatin1Char('0')).toUpper();
                // The traceability logo the demo's label recalls is a drawn one
                // (the random bytes above are still drawn, so the rest of the
                // demo data stays as it was).
                if (p == 7 && a == 1)
                    hex = logoRastreabilidade(bytesLinha, linhas);
                // Only the first file keeps the bare name; later ones get their number before
                // ".GRF".
                const QString nome = QStringLiteral("%1%2.GRF").arg(QLatin1String(arquivos[p - 1])).arg(a == 1 ? QString() : QString::number(a));
                // ARQUIVO holds the whole download command: name, total bytes, bytes per row and
                // the hex data. For the logo these are 768 bytes and 16 per row.
                m_ins("ORBIS_PCP.ARQUIVOS_GRF", "ID_ARQUIVOS_GRF, ID_PACOTE_GRF, NOME_ARQUIVO, ARQUIVO",
                      {++idArquivo, p, nome,
                       QStringLiteral("~DGE:%1,%2,%3,%4").arg(nome).arg(linhas * bytesLinha).arg(bytesLinha).arg(hex)});
            }
        }
        const char *lg = "ID_LAYOUT_EXP, ID_PACOTE_GRF";
        // Layout 1 gets packages 3 and 7 (7 holds RASTRO.GRF); layout 2 gets packages 1 and 2.
        m_ins("ORBIS_VEN.LAYOUT_EXP_GRF", lg, {1, 3});
        m_ins("ORBIS_VEN.LAYOUT_EXP_GRF", lg, {1, 7});
        m_ins("ORBIS_VEN.LAYOUT_EXP_GRF", lg, {2, 1});
        m_ins("ORBIS_VEN.LAYOUT_EXP_GRF", lg, {2, 2});
    }

    void integracao()
    {
        // Without the option, no integration rows exist at all.
        if (!m_o.integracaoEcotrace)
            return;
        // The password comes from senhaEcotraceDemo's chain: the option, then the environment,
        // then the default.
        m_ins("ORBIS_MAT.INTEGRACAO_API", "ID_INTEGRACAO_API, NOME, DESCRICAO, URL, USUARIO, SENHA, ATIVO",
              {1, "ECOTRACE", "RASTREABILIDADE ECOTRACE", m_o.urlEcotrace, m_o.usuarioEcotrace, senhaEcotraceDemo(m_o), 1});
        const struct { const char *nome, *endereco; } recursos[] = {
            {"EnviaCorrelacionamentoAbate", "/Ecotrace/CorrelacionamentoAbate"},
            {"EnviaClassificacaoAbate", "/Ecotrace/ClassificacaoAbate"},
            {"SolicitaCodigoBarras", "/Ecotrace/SolicitaCodigoBarras"},
            {"EscalaAbate", "/Ecotrace/EscalaAbate"},
            {"AtualizaPesoResgate", "/Ecotrace/AtualizaPesoResgate"},
            {"AtualizaPeso", "/Ecotrace/AtualizaPeso"},
            {"CancelaPeso", "/Ecotrace/CancelaPeso"},
            {"CancelaPesoMorto", "/Ecotrace/CancelaPesoMorto"},
            {"ConsultaSequencial", "/ia/consulta-sequencial"},
        };
        int id = 0;
        // Resource ids 1 to 9 follow the listed order; the service path is stored in the
        // STORED_PROCEDURE column.
        for (const auto &r : recursos)
            m_ins("ORBIS_MAT.INTEGRACAO_RECURSO", "ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, DESCRICAO",
                  {++id, 1, r.nome, r.endereco, QStringLiteral("ECOTRACE - %1").arg(QLatin1String(r.nome))});
    }

    void terminais()
    {
        // ESTACAO02 and ESTACAO03 are always added, because their reader and printer setups differ
        // from the plain terminal's.
        QStringList estacoes = m_o.estacoes;
        for (const QString &fixa : {QStringLiteral("ESTACAO02"), QStringLiteral("ESTACAO03")})
            if (!estacoes.contains(fixa))
                estacoes << fixa;
        const char *col =
            "CODIGO_EMPRESA, ESTACAO, DESCRICAO, ARMAZENA_BUFFER, BALANCA, PORTA, SLEEP, CARACTER_ESTAB, CARACTER_ZERADA, "
            "MASCARA_STRING_PESO, UTILIZA_ESTABILIZACAO_BALANCA, UTILIZA_ESTABILIZACAO_BALANCAO, TAMANHO_STRING, NUMERO_DECIMAIS, "
            "INICIO_STRING, FIM_STRING, POSICOES_PESO, POSICOES_ESTAB, QUANTIDADE_VERIFICACAO_PESO, VARIACAO_VERIFICACAO_PESO, "
            "BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO, "
            "PORTA_LEITOR, TIPO_LEITOR, STRING_INICIO_LEITOR, STRING_FIM_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, "
            "BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR, ENVIAR_FEEDBACK_LEITOR_SERIAL, "
            "ATIVA_LEITOR_2, PORTA_LEITOR_2, TIPO_LEITOR_2, STRING_INICIO_LEITOR_2, STRING_FIM_LEITOR_2, BITS_SEGUNDOS_LEITOR_2, "
            "BITS_DADOS_LEITOR_2, BITS_PARADA_LEITOR_2, PARIDADE_LEITOR_2, CONTROLE_FLUXO_LEITOR_2, ENV_FEEDBACK_LEITOR_SERIAL_2, "
            "PORTA_LEITOR_PH, TIPO_LEITOR_PH, BITS_SEGUNDOS_LEITOR_PH, BITS_DADOS_LEITOR_PH, BITS_PARADA_LEITOR_PH, "
            "PARIDADE_LEITOR_PH, CONTROLE_FLUXO_LEITOR_PH, UTILIZA_LEITOR_PH, STRING_INICIO_LEITOR_PH, STRING_FIM_LEITOR_PH, "
            "TAMANHO_MEDICAO_PH, POSICAO_INICIO_MEDICAO_PH, NUMERO_DECIMAIS_MEDICAO_PH, USA_SPOOL_IMPRESSAO_ETIQUETA, "
            "TERMINAL_SEM_PORTA_SERIAL, TERMINAL_DIF, RESOLUCAO_IMPRESSORA_ZEBRA";
        // One terminal row per company and station, so every station name exists at all three
        // companies.
        for (int emp = 1; emp <= 3; ++emp)
            for (int i = 0; i < estacoes.size(); ++i) {
                const QString &e = estacoes[i];
                // ESTACAO02: serial barcode reader (CR-terminated) and RFID reader (STX ... ETX) at 300 dpi;
                // ESTACAO03: keyboard terminal at 600 dpi; every other name: the demo keyboard terminal at 203 dpi.
                const bool serial = e == QLatin1String("ESTACAO02");
                // Printer resolution code: 2 for ESTACAO02, 3 for ESTACAO03, 1 for any other
                // station.
                const QString resolucao = serial ? QStringLiteral("2") : (e == QLatin1String("ESTACAO03") ? QStringLiteral("3") : QStringLiteral("1"));
                // Only ESTACAO02 gets reader ports: a barcode reader on /dev/ttyUSB0 ending in CR,
                // and a second reader on /dev/ttyUSB1 framed by STX and ETX. The other stations
                // are marked as terminals without a serial port.
                m_ins("ORBIS_PCP.PARAMETRO_BALANCA", col,
                      {emp, e, QStringLiteral("PONTO DE CONTROLE RASTREABILIDADE #1 - %1").arg(e), 0, "TOLEDO 9091", "COM3", 200,
                       "E", "Z", "000000", 1, 1, 16, 0, 2, 13, 4, 1, 3, 2, 9600, 8, 1.0, "Nenhum", "Nenhum",
                       serial ? V("/dev/ttyUSB0") : nulo, serial ? "S" : "L", nulo, serial ? V("\r") : nulo,
                       serial ? V(9600) : nulo, serial ? V(8) : nulo, serial ? V(1.0) : nulo,
                       serial ? V("Nenhum") : nulo, serial ? V("Nenhum") : nulo, 0,
                       serial ? 1 : 0, serial ? V("/dev/ttyUSB1") : nulo, serial ? V("S") : nulo,
                       serial ? V("\x02") : nulo, serial ? V("\x03") : nulo, serial ? V(9600) : nulo, serial ? V(8) : nulo,
                       serial ? V(1.0) : nulo, serial ? V("Nenhum") : nulo, serial ? V("Nenhum") : nulo, 0,
                       nulo, nulo, nulo, nulo, nulo, nulo, nulo, 0, nulo, nulo, nulo, nulo, nulo, 0,
                       serial ? 0 : 1, 0, resolucao});
            }
    }

    // ---------------------------------------------------------------- slaughter days
    QString numeroDia(qint64 k, bool dezesseis, const QString &uf)
    {
        // k × 7919 modulo 900000000, shifted by 100000000, gives a nine-digit serial. Since 7919
        // shares no factor with 900000000, serials differ for every k below 900000000.
        const qint64 serie = 100000000 + (k * 7919) % 900000000;
        const QString nove = QString::number(serie);
        // The 16-digit form is 0105, the state code, all nine serial digits and a check digit. The
        // 14-digit form is 105, the state code, the last eight serial digits and a check digit.
        QString base = dezesseis ? QStringLiteral("0105") + uf + nove : QStringLiteral("105") + uf + nove.mid(1);
        // The check digit is the digit sum modulo 10: k = 1 with state 17 gives the base
        // 010517100007919, whose digits sum to 41, so the number is 0105171000079191.
        int soma = 0;
        for (QChar c : std::as_const(base))
            soma += c.digitValue();
        return base + QString::number(soma % 10);
    }

    int sortearDestino()
    {
        static const int destinos[] = {UE, LT, CN, MI, HL};
        // Weights per hundred: UE 35, LT 15, CN 20, MI 25, HL 5.
        return destinos[m_r.pesado({35, 15, 20, 25, 5})];
    }

    Animal sortearAnimal(int perfil)
    {
        Animal a;
        // Profile 0 draws males (BOI GORDO, NOVILHO PRECOCE, TOURO at 70/25/5). Profile 1 draws
        // females (VACA GORDA 60%, else NOVILHA). Profile 2 draws species 1 to 4 at 40/25/20/15.
        // Any other profile draws buffaloes (BÚFALO 70%, else BÚFALA).
        switch (perfil) {
        case 0: {
            static const int machos[] = {1, 4, 5};
            a.especie = machos[m_r.pesado({70, 25, 5})];
            break;
        }
        case 1: a.especie = m_r.chance(600) ? 2 : 3; break;
        case 2: a.especie = m_r.pesado({40, 25, 20, 15}) + 1; break;
        default: a.especie = m_r.chance(700) ? 6 : 7; break;
        }
        const Especie &e = especies[a.especie - 1];
        a.sexo = e.sexo;
        const std::vector<int> &permitidas = bandasGenero[e.genero];
        // An empty band list (buffaloes) means any band, drawn from 2 to 4.
        a.banda = permitidas.empty() ? m_r.entre(2, 4) : permitidas[size_t(m_r.entre(0, int(permitidas.size()) - 1))];
        // Months span the band's range, with band 1 starting at 8 and every band capped at 96:
        // band 5 gives 49 to 96.
        a.meses = m_r.entre(mesesBanda[a.banda][0] == 0 ? 8 : mesesBanda[a.banda][0], qMin(mesesBanda[a.banda][1], 96));
        static const int racas[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
        // The buffalo profile always gets breed 9; the other profiles draw from a list without it.
        a.raca = perfil == 3 ? 9 : racas[m_r.pesado({55, 8, 8, 3, 5, 6, 10, 3, 2})];
        return a;
    }

    void gerarDia(QDate dia, int orcamento, bool registrar)
    {
        // Lot and slaughter sequences per company, indexed 1 to 3, restarting each day.
        int sequenciaLote[4] = {0, 0, 0, 0};
        int sequenciaAbate[4] = {0, 0, 0, 0};
        int lotes = 0;
        // Companies take lots in turn until the budget is spent and at least six lots exist, so a
        // day without documents still has six lots. The sixth lot of each six (lotes % 6 == 5) is
        // untraced.
        while (orcamento > 0 || lotes < 6) {
            for (int emp = 1; emp <= 3 && (orcamento > 0 || lotes < 6); ++emp) {
                const bool rastreado = lotes % 6 != 5;
                gerarLote(dia, emp, ++sequenciaLote[emp], rastreado, orcamento, registrar, sequenciaAbate[emp]);
                ++lotes;
            }
        }
    }

    void gerarLote(QDate dia, int emp, int sequencia, bool rastreado, int &orcamento, bool registrar, int &sequenciaAbate)
    {
        // On the slaughter day the second lot of every company goes to the European Union
        // with a guide whose property is not enabled: the lot is downgraded (to LT).
        const bool rebaixado = !registrar && sequencia == 2 && rastreado;
        // The destination is drawn even when it is then overridden, so forcing UE does not shift
        // later draws. Untraced lots go to MI without a draw.
        const int sorteado = rastreado ? sortearDestino() : int(MI);
        const int destino = rebaixado ? int(UE) : sorteado;
        // Property 1..80; its owner is (property − 1) % 60 + 1, so properties 61 to 80 belong to
        // ranchers 1 to 20.
        const int propriedade = m_r.entre(1, propriedades);
        const int produtor = (propriedade - 1) % produtores + 1;
        const QString uf = m_ufPropriedade[propriedade];
        const qint64 ordem = ++m_idOrdem;
        // Orders of registered days are F and those of the slaughter day A; 95% name the owner.
        m_ins("ORBIS_PEC.ORDEM_COMPRA_GADO",
              "ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_COMPRA, DATA_ABATE, ID_ENTIDADE_ACESSOR, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL, SITUACAO",
              {ordem, emp, dataTexto(dia.addDays(-4)), dataTexto(dia), 100 + m_r.entre(1, compradores),
               m_r.chance(950) ? V(produtor) : nulo, propriedade, registrar ? "F" : "A"});

        // The buffalo draw happens only for company 2; otherwise profiles 0, 1 and 2 weigh
        // 45/35/20.
        const int perfil = emp == 2 && m_r.chance(60) ? 3 : m_r.pesado({45, 35, 20});
        const int cabecas = m_r.entre(12, 48);
        std::vector<Animal> animais;
        animais.reserve(size_t(cabecas));
        for (int i = 0; i < cabecas; ++i)
            animais.push_back(sortearAnimal(perfil));

        std::map<int, int> porEspecie;
        for (const Animal &a : animais)
            ++porEspecie[a.especie];
        for (const auto &[especie, qtd] : porEspecie)
            m_ins("ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO", "ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, ID_ESPECIE_GADO, QUANTIDADE, PRECO_ARROBA",
                  {++m_idItemOrdem, ordem, especie, qtd, double(m_r.entre(28000, 32500)) / 100.0});
        // Above 30 heads there are two invoices. The first takes the larger half, so 35 heads
        // split 18 and 17, and the value is split evenly.
        const int notas = cabecas > 30 ? 2 : 1;
        for (int n = 0; n < notas; ++n) {
            ++m_numeroNota;
            m_ins("ORBIS_PEC.NOTA_FISCAL_PRODUTOR",
                  "ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, NUMERO_NOTA_FISCAL_PRODUTOR, SERIE, CHAVE_ACESSO, DATA_EMISSAO, QUANTIDADE_CABECAS, VALOR",
                  {m_numeroNota, ordem, 100000 + m_numeroNota, "1", m_r.digitos(44), dataTexto(dia.addDays(-3)),
                   n == 0 ? cabecas - cabecas / 2 * (notas - 1) : cabecas / 2, double(cabecas) * 3100.0 / notas});
        }

        const qint64 lote = ++m_idLote;
        const bool loteProprio = m_r.chance(150);
        const int propriedadeLote = m_r.entre(1, propriedades);
        // Lot numbers are company × 100000 plus a per-company count kept across all days, so
        // company 2's third lot is 200003. 15% of lots carry their own owner and property.
        m_ins("ORBIS_PEC.LOTE_ABATE",
              "ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, SEQUENCIA, RASTREADO, ID_DESTINO_ABATE, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL, SITUACAO",
              {lote, ordem, emp * 100000 + (++m_numeroLote[emp]), dataTexto(dia), sequencia, rastreado ? 1 : 0, destino,
               loteProprio ? V((propriedadeLote - 1) % produtores + 1) : nulo, loteProprio ? V(propriedadeLote) : nulo,
               registrar ? "F" : "A"});
        ++m_est.lotes;

        // Above 28 heads there are two trucks: the first takes animais.size() / 2 heads and the
        // second the rest, so 35 heads split 17 and 18.
        const int nCaminhoes = cabecas > 28 ? 2 : 1;
        // curral0 stays within 1..29, so curral0 + c, with c at most 1, stays within the company's
        // 30 corrals.
        const int curral0 = m_r.entre(1, curraisPorEmpresa - 1);
        size_t inicio = 0;
        for (int c = 0; c < nCaminhoes; ++c) {
            const size_t fim = c + 1 == nCaminhoes ? animais.size() : animais.size() / 2;
            const qint64 recebimento = ++m_idRecebimento;
            m_ins("ORBIS_PEC.RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, DATA_RECEBIMENTO, EQUIPAMENTO_CODIGO",
                  {recebimento, ordem, dataTexto(dia.addDays(-1)), m_r.entre(1, caminhoes)});
            std::map<int, int> itens;
            std::array<int, 11> faixas{};
            for (size_t i = inicio; i < fim; ++i) {
                animais[i].idRecebimento = recebimento;
                ++itens[animais[i].especie];
                // Guide slot (band − 1) × 2, plus 1 for females: band 3 female is slot 5. Only
                // slots 0 to 9 reach the guide.
                ++faixas[size_t((animais[i].banda - 1) * 2 + (*animais[i].sexo == 'F' ? 1 : 0))];
            }
            // Each species on a truck gets a reception item and a corral row for the lot; the
            // second truck uses the next corral.
            for (const auto &[especie, qtd] : itens) {
                const qint64 item = ++m_idItemRecebimento;
                m_ins("ORBIS_PEC.ITEM_RECEBIMENTO_GADO", "ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE",
                      {item, recebimento, especie, qtd});
                m_ins("ORBIS_PEC.LOTE_ABATE_CURRAL", "ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, QUANTIDADE",
                      {++m_idLoteCurral, lote, item, emp * 100 + curral0 + c, qtd});
            }
            // Now and then a guide declares one male less than arrived.
            if (rastreado && m_r.chance(50))
                for (size_t f = 0; f < 10; f += 2)
                    if (faixas[f] > 0) {
                        // The first male slot that holds animals loses one head (5% of traced
                        // trucks).
                        --faixas[f];
                        break;
                    }
            // Guide number 100000 + id, state of the order's property, issued two days before the
            // slaughter.
            const qint64 gta = ++m_idGta;
            // 4% of traced trucks get a disqualified guide, and a downgraded lot's first truck
            // always does. For untraced lots nothing is drawn here.
            const bool gtaDesclassificada = (rastreado && m_r.chance(40)) || (rebaixado && c == 0);
            m_ins("ORBIS_PEC.GTA",
                  "ID_GTA, NUMERO_GTA, SERIE, UF, DATA_EMISSAO, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE, FAIXA1_M, FAIXA1_F, FAIXA2_M, FAIXA2_F, "
                  "FAIXA3_M, FAIXA3_F, FAIXA4_M, FAIXA4_F, FAIXA5_M, FAIXA5_F, DESCLASSIFICADO",
                  {gta, QString::number(100000 + gta), "A", uf, dataTexto(dia.addDays(-2)), recebimento, lote, faixas[0], faixas[1],
                   faixas[2], faixas[3], faixas[4], faixas[5], faixas[6], faixas[7], faixas[8], faixas[9], gtaDesclassificada ? 1 : 0});
            QStringList anomaliasGta;
            if (gtaDesclassificada) {
                const bool semHabilitacao = m_r.chance(600);
                // The 60% draw is made for every disqualified guide, but a downgraded lot always
                // gets PROP-N-HAB.
                const char *motivo = semHabilitacao || rebaixado ? "PROP-N-HAB" : "GTA-IRREG";
                anomaliasGta << QString::fromLatin1(motivo);
                m_ins("ORBIS_PEC.HISTORICO_ANOMALIA_GTA", "ID_HISTORICO_ANOMALIA_GTA, ID_GTA, MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, DATA_OCORRENCIA",
                      {++m_idHistoricoGta, gta, motivo, "NE", dataTexto(dia.addDays(-2))});
            }
            // Only traced lots get documents, and only they consume the budget.
            if (rastreado)
                for (size_t i = inicio; i < fim; ++i)
                    gerarDocumento(animais[i], gta, lote, uf, dia, orcamento, !registrar, anomaliasGta);
            inicio = fim;
        }
        // Registrations exist only for the earlier days; the slaughter day's animals are left
        // unregistered.
        if (registrar)
            registrarLote(animais, dia, emp, lote, destino, rastreado, sequenciaAbate);
    }

    void gerarDocumento(Animal &a, qint64 gta, qint64 lote, const QString &uf, QDate dia, int &orcamento, bool doDia,
                        const QStringList &anomaliasGta)
    {
        // The guide's motives are set before the loss check, but registrarLote reads them only for
        // animals that have a document.
        a.anomalias = anomaliasGta;
        // An exhausted budget, or a 2.5% loss, leaves the animal with idDia 0.
        if (orcamento <= 0 || m_r.chance(25)) // lost documents
            return;
        --orcamento;
        const qint64 k = m_proximoDocumento++;
        // Now and then, on the slaughter day, a document shares its serial with the previous one.
        const bool serialRepetido = doDia && k > 0 && k % 400 == 399;
        const bool dezesseis = m_r.chance(700);
        const QString ufDoc = serialRepetido ? (uf == QLatin1String("99") ? QStringLiteral("98") : QStringLiteral("99")) : uf;
        a.numeroDia = numeroDia(serialRepetido ? k - 1 : k, dezesseis, ufDoc);
        a.idDia = ++m_idDia;
        const bool desclassificado = m_r.chance(30);
        // 1% without sex, 20% without months, 2% without breed; the birth date goes back the
        // animal's months plus 0 to 27 days.
        m_ins("ORBIS_PEC.DIA", "ID_DIA, NUMERO_DIA, ID_GTA, SEXO, DATA_NASCIMENTO, IDADE_MESES, ID_RACA, DESCLASSIFICADO",
              {a.idDia, a.numeroDia, gta, m_r.chance(10) ? nulo : V(a.sexo),
               dataTexto(dia.addMonths(-a.meses).addDays(-m_r.entre(0, 27))), m_r.chance(800) ? V(a.meses) : nulo,
               m_r.chance(20) ? nulo : V(a.raca), desclassificado ? 1 : 0});
        ++m_est.documentos;
        // 3% of documents carry one pre-slaughter motive, which is also added to the animal's
        // motives.
        if (desclassificado) {
            static const char *const pre[] = {"DIA-VENC", "TRANSITO", "SISBOV-BLQ"};
            const char *motivo = pre[m_r.entre(0, 2)];
            a.anomalias << QString::fromLatin1(motivo);
            m_ins("ORBIS_PEC.HISTORICO_ANOMALIA_DIA", "ID_HISTORICO_ANOMALIA_DIA, ID_DIA, MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, DATA_OCORRENCIA",
                  {++m_idHistoricoDia, a.idDia, motivo, "NE", dataTexto(dia.addDays(-1))});
        }
        // Corral register corrections: the pens saw another age band, breed or (rarely) sex.
        if (m_r.chance(20)) {
            // 2% of documents get a corral correction: 60% move the band one up (down from band
            // 5), 30% change breed 1 to 7 and any other breed to 1, and 10% flip the sex. Months
            // are clamped into the new band, so 20 months moved to band 3 become 25.
            const int tipo = m_r.pesado({60, 30, 10});
            const int banda = tipo == 0 ? (a.banda < 5 ? a.banda + 1 : a.banda - 1) : a.banda;
            const int raca = tipo == 1 ? (a.raca == 1 ? 7 : 1) : a.raca;
            const char *sexo = tipo == 2 ? (*a.sexo == 'M' ? "F" : "M") : a.sexo;
            m_ins("ORBIS_PEC.REGISTRO_CURRAL", "ID_REGISTRO_CURRAL, ID_LOTE_ABATE, ID_DIA, SEXO, ID_IDADE, IDADE_MESES, ID_RACA, DATA_REGISTRO",
                  {++m_idRegistroCurral, lote, a.idDia, sexo, banda, qBound(mesesBanda[banda][0], a.meses, mesesBanda[banda][1]), raca,
                   dataTexto(dia.addDays(-1))});
        }
    }

    void registrarLote(const std::vector<Animal> &animais, QDate dia, int emp, qint64 lote, int destino, bool rastreado,
                       int &sequenciaAbate)
    {
        // Destinations without rows (MI) fall back to NR and SB.
        const auto &ident = m_identificacao[destino];
        const QString nr = ident.value(QStringLiteral("NR"), QStringLiteral("NR"));
        const QString sb = ident.value(QStringLiteral("SB"), QStringLiteral("SB"));
        const auto &desclassifica = m_desclassifica[destino];
        for (const Animal &a : animais) {
            // Registration ids run across days; seq continues the company's slaughter sequence for
            // the day.
            const qint64 id = ++m_idRegistro;
            const int seq = ++sequenciaAbate;
            QString brinco;
            QString resultado;
            QStringList historico; // motive|result|point
            if (a.idDia == 0) {
                // Without a document, a traced lot uses the destination's SB identification and an
                // untraced lot uses NR. The result is NR, with a history row only when the
                // destination disqualifies that identification.
                brinco = rastreado ? sb : nr;
                resultado = QStringLiteral("NR");
                if (rastreado && desclassifica.contains(sb))
                    historico << sb + QStringLiteral("|NE|CAL");
            } else {
                brinco = a.numeroDia;
                // With a document the result is EX, unless any of its motives disqualifies for the
                // lot's destination; each such motive adds a history row at point CUR.
                resultado = QStringLiteral("EX");
                for (const QString &m : a.anomalias)
                    if (desclassifica.contains(m)) {
                        resultado = QStringLiteral("NE");
                        historico << m + QStringLiteral("|NE|CUR");
                    }
            }
            // Companies 1 and 3 use the four-digit sequence as badge (0007) and company 2 uses
            // 50000 plus the sequence. Company 2 also gets an RFID tag of 982000 followed by the
            // nine-digit id. Company 3 gets a typification (3 for females, 1 for TOURO, else 2)
            // and a quality from 2 to 4.
            const bool etiqueta = emp != 2;
            m_ins("ORBIS_PEC.REGISTRO_ABATE",
                  "ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, "
                  "ID_IDADE, IDADE_MESES, ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL, ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, "
                  "TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE",
                  {id, dataTexto(dia), emp,
                   etiqueta ? QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0')) : QString::number(50000 + seq), brinco,
                   a.idDia ? V(a.idDia) : nulo, lote, seq, a.sexo, a.banda, a.meses, a.raca, resultado, 0,
                   a.raca == 9 ? 3 : (a.raca == 2 || a.raca == 3 || a.raca == 4 || a.raca == 8 ? 2 : 1), a.especie,
                   a.idRecebimento, emp == 2 ? V(QStringLiteral("982000%1").arg(id, 9, 10, QLatin1Char('0'))) : nulo,
                   emp == 3 ? V(*a.sexo == 'F' ? 3 : (a.especie == 5 ? 1 : 2)) : nulo, emp == 3 ? V(m_r.entre(2, 4)) : nulo});
            ++m_est.registros;
            for (const QString &h : std::as_const(historico)) {
                // Each entry is motive|result|point, split back into the three columns.
                const QStringList p = h.split(QLatin1Char('|'));
                m_ins("ORBIS_PEC.HISTORICO_ANOMALIA", "ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE",
                      {++m_idHistorico, id, p[1], p[0], p[2]});
            }
        }
    }

    sqlite3 *m_db;
    OpcoesDemo m_o;
    Aleatorio m_r;
    Insercoes m_ins;
    EstatisticaDemo m_est;
    std::map<int, QString> m_ufPropriedade;
    std::map<int, QSet<QString>> m_desclassifica;
    std::map<int, QHash<QString, QString>> m_identificacao;
    // Per-table id counters: they start at 0 and are incremented before use, so ids start at 1 and
    // run across all days.
    qint64 m_idOrdem = 0, m_idItemOrdem = 0, m_numeroNota = 0, m_idLote = 0, m_idRecebimento = 0, m_idItemRecebimento = 0;
    qint64 m_idLoteCurral = 0, m_idGta = 0, m_idHistoricoGta = 0, m_idDia = 0, m_idHistoricoDia = 0, m_idRegistroCurral = 0;
    // m_proximoDocumento counts issued documents from 0 and is the k that numeroDia turns into a
    // number.
    qint64 m_idRegistro = 0, m_idHistorico = 0, m_proximoDocumento = 0;
    // Per-company lot count, indexed 1 to 3 and kept across days.
    int m_numeroLote[4] = {0, 0, 0, 0};
};

} // namespace

// The option comes first, then the environment variable, then a fixed demo default.
QString senhaEcotraceDemo(const OpcoesDemo &opcoes)
{
    if (!opcoes.senhaEcotrace.isEmpty())
        return opcoes.senhaEcotrace;
    const QString env = qEnvironmentVariable("RASTRO_ECOTRACE_PASSWORD");
    return env.isEmpty() ? QStringLiteral("ecotrace-demo") : env;
}

void carregarConfiguracaoBasica(sqlite3 *db)
{
    // A cache of its own, so these statements are prepared and released within this call.
    Insercoes ins(db);
    const char *nls = "PARAMETRO, VALOR";
    ins("ORBIS.PARAMETRO_NLS", nls, {"NLS_LANGUAGE", "BRAZILIAN PORTUGUESE"});
    ins("ORBIS.PARAMETRO_NLS", nls, {"NLS_TERRITORY", "BRAZIL"});
    ins("ORBIS.PARAMETRO_NLS", nls, {"NLS_DATE_FORMAT", "DD/MM/YYYY"});
    ins("ORBIS.PARAMETRO_NLS", nls, {"NLS_NUMERIC_CHARACTERS", ",."});
}

// The three company codes cadastros writes.
QList<int> empresasDemo()
{
    return {1, 2, 3};
}

int especieDemoDoDocumento(Conexao &c, const QString &numeroDia)
{
    // The document's sex and the code of the age band whose month range holds its months; when
    // months are missing, the whole months from birth to now are used instead. No match gives 0.
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT D.SEXO, I.CODIGO_IDADE FROM ORBIS_PEC.DIA D, ORBIS_PEC.IDADE I "
                            "WHERE D.NUMERO_DIA = :N "
                            "AND NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) "
                            "BETWEEN I.MESES_INICIO AND I.MESES_FIM"));
    q.setTexto(QStringLiteral("N"), Valor(numeroDia));
    q.abrir();
    return q.vazia() ? 0 : especieDemo(q.campo(0).comoTexto(), int(q.campo(1).comoInteiro()));
}

QStringList documentosDemoPendentesDoLote(Conexao &c, qint64 idLote)
{
    Consulta q(c);
    // Documents whose guide's reception feeds the lot through a corral row, with sex, breed and
    // months or birth date set, and not yet registered. DISTINCT is needed because a reception
    // reaches the lot once per species item.
    q.setSql(QStringLiteral(
        "SELECT DISTINCT D.NUMERO_DIA FROM ORBIS_PEC.DIA D JOIN ORBIS_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
        "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "JOIN ORBIS_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
        "WHERE C.ID_LOTE_ABATE = :L AND D.SEXO IS NOT NULL AND D.ID_RACA IS NOT NULL "
        "AND (D.IDADE_MESES IS NOT NULL OR D.DATA_NASCIMENTO IS NOT NULL) "
        "AND NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA) "
        "ORDER BY D.NUMERO_DIA"));
    q.setFloat(QStringLiteral("L"), Valor(double(idLote)));
    q.abrir();
    QStringList r;
    for (; !q.eof(); q.proximo())
        r << q.campo(0).comoTexto();
    return r;
}

int especieDemo(const QString &sexo, int codigoFaixa)
{
    // Returns the first active species of that sex, among ids up to 5, whose gender lists the
    // band; an empty list matches nothing here, unlike in sortearAnimal. F with band 3 gives VACA
    // GORDA (2); M with band 1 skips BOI GORDO and gives NOVILHO PRECOCE (4).
    for (const Especie &e : especies) {
        if (!e.ativo || sexo != QLatin1String(e.sexo) || e.id > ultimaEspecieClassificada[1])
            continue;
        const std::vector<int> &bandas = bandasGenero[e.genero];
        if (std::find(bandas.begin(), bandas.end(), codigoFaixa) != bandas.end())
            return e.id;
    }
    return 0;
}

EstatisticaDemo carregarDadosDemo(sqlite3 *db, const OpcoesDemo &opcoes)
{
    // Both checks run before any row is written.
    if (opcoes.documentos < 0)
        throw Erro(QStringLiteral("A quantidade de documentos não pode ser negativa."));
    if (!opcoes.dataAbate.isValid())
        throw Erro(QStringLiteral("Data de abate inválida."));
    // A savepoint, so this can run inside criarBancoSqlite's open transaction. On failure it
    // undoes only the demo rows, then rethrows.
    sqlite::executar(db, QStringLiteral("SAVEPOINT rastro_demo"));
    try {
        const EstatisticaDemo e = Gerador(db, opcoes).executar();
        sqlite::executar(db, QStringLiteral("RELEASE rastro_demo"));
        return e;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO rastro_demo; RELEASE rastro_demo", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace rastro
