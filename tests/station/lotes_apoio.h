/*
 * Sets up each lot test with a fresh demo database, a station object built over that database's
 * connection and the scripted dialogs. It also offers helpers that insert destinations, lots and
 * registrations through parameter-bound statements. SetUp has to run first: it fixes the station's
 * slaughter date and parameters and reads the male and female species ids that criarLote needs.
 * Child row ids are derived from the parent id (id * 10 + n), so a test only has to pick distinct
 * lot and destination ids. registrar draws its ids from a counter shared by every call in the
 * process.
 */
#pragma once
// Fixture of the lot, sequence and input-flow tests: the station over a
// fresh demo database, scripted dialogs, and small rows of our own (lots on
// a date the demo does not use, so the demo's lots never interfere).
#include "support/banco_teste.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "station/dialogos_roteiro.h"
#include "station/pesquisa_lote.h"
#include "station/ponto_controle.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace rastro::teste {

// The slaughter date of our own lots.
inline QDate dataLotes()
{
    // Both Lote and registrar default to this date, and SetUp puts it in the station's date field,
    // so lookups by date see the rows the tests insert.
    return QDate(2099, 1, 15);
}

// Members are destroyed in reverse declaration order, so the station goes before the database
// whose connection it was built on, and the dialogs outlive both.
class EstacaoTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco = std::make_unique<BancoDemoTeste>();
        // Built after the database because it takes that database's connection; dialogos is
        // declared first, so it already exists here.
        estacao = std::make_unique<TF_PontoControleRastreabilidade1>(banco->conexao(), dialogos);
        estacao->tela.edtDataAbate.data = dataLotes();
        // Defaults every test starts from: company 1, and sequence type "E", under which, as the
        // tests show, only the company's own registrations count while "T" counts every company.
        // The per-lot sequence lookup is off. Tests override these before calling the station.
        TParametros &p = estacao->Parametros;
        p.defaultCompany = Valor(1);
        p.tipo_sequencia_abate = Valor(QStringLiteral("E"));
        p.buscaSequenciaRastreabilidade = Valor(0);
        // The smallest species id of each sex. criarLote files male heads under the first and
        // female heads under the second, so these must be read before any lot is created.
        especieMacho = primeiro(QStringLiteral("SELECT MIN(ID_ESPECIE_GADO) ID FROM ORBIS_PEC.ESPECIE_GADO WHERE SEXO = 'M'"));
        especieFemea = primeiro(QStringLiteral("SELECT MIN(ID_ESPECIE_GADO) ID FROM ORBIS_PEC.ESPECIE_GADO WHERE SEXO = 'F'"));
    }

    Conexao &conexao() { return banco->conexao(); }
    TF_PontoControleRastreabilidade1 &e() { return *estacao; }
    TTela &t() { return estacao->tela; }

    // Binds each named parameter by the kind its Valor holds: dates with setData, text with
    // setTexto, and anything else, integers included, with setFloat. With no parameters the
    // statement runs as written.
    void executar(const QString &sql, const std::map<QString, Valor> &parametros = {})
    {
        Consulta q(conexao());
        q.setSql(sql);
        for (const auto &[nome, valor] : parametros) {
            if (valor.isData())
                q.setData(nome, valor);
            else if (valor.isTexto())
                q.setTexto(nome, valor);
            else
                q.setFloat(nome, valor);
        }
        q.executar();
    }

    // Opens the query and returns the first column of its current row as a number; meant for
    // single-value queries such as the MIN lookups in SetUp.
    double primeiro(const QString &sql)
    {
        Consulta q(conexao());
        q.setSql(sql);
        q.abrir();
        return q.campo(0).comoNumero();
    }

    // A destination of our own with its pseudo-tag identifications
    // (acronym -> identification).
    void criarDestino(int id, const QString &sigla, const std::map<QString, QString> &identificacoes = {})
    {
        // An active destination with chronology required from 0 to 30 months; the description is
        // "DESTINO " plus the acronym, e.g. "DESTINO TSA".
        executar(QStringLiteral("INSERT INTO ORBIS_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, "
                                "EXIGENCIA_CRONOLOGIA, MES_MININO_CRONOLOGIA, MES_MAXIMO_CRONOLOGIA, ATIVO) "
                                "VALUES (:ID, :SIGLA, :DESCRICAO, 1, 0, 30, 1)"),
                 {{QStringLiteral("ID"), Valor(id)},
                  {QStringLiteral("SIGLA"), Valor(sigla)},
                  {QStringLiteral("DESCRICAO"), Valor(QStringLiteral("DESTINO ") + sigla)}});
        // Identification ids follow the map's key order: destination 990001 with NR, SB and SB-EX
        // gets 9900011, 9900012 and 9900013.
        int n = 0;
        for (const auto &[s, ident] : identificacoes)
            executar(QStringLiteral("INSERT INTO ORBIS_PEC.IDENTIFICACAO_RASTREABILIDADE (ID_IDENTIFICACAO_RASTREAB, "
                                    "ID_DESTINO_ABATE, SIGLA, IDENTIFICACAO) VALUES (:ID, :DESTINO, :SIGLA, :IDENT)"),
                     {{QStringLiteral("ID"), Valor(id * 10 + ++n)},
                      {QStringLiteral("DESTINO"), Valor(id)},
                      {QStringLiteral("SIGLA"), Valor(s)},
                      {QStringLiteral("IDENT"), Valor(ident)}});
    }

    // Tests fill it positionally, in field order {id, sequencia, machos, femeas, destino, empresa,
    // data, rastreado}; e.g. {7000301, 1, 3, 7, 990001} is a 10-head lot of company 1 with a
    // destination.
    struct Lote {
        int id;
        int sequencia;        // position in the day's order
        int machos;           // heads of male species
        int femeas = 0;       // heads of female species
        int destino = 0;      // 0: no destination
        int empresa = 1;
        QDate data = dataLotes();
        int rastreado = 0;
    };

    // A lot with its purchase order, one reception and one penned item per sex.
    void criarLote(const Lote &l)
    {
        // The same id keys the purchase order, the reception and the lot, which is what lets the
        // later inserts reuse :ID as their reference to the order.
        const int id = l.id;
        executar(QStringLiteral("INSERT INTO ORBIS_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, "
                                "DATA_ABATE) VALUES (:ID, :EMPRESA, :DATA)"),
                 {{QStringLiteral("ID"), Valor(id)}, {QStringLiteral("EMPRESA"), Valor(l.empresa)},
                  {QStringLiteral("DATA"), Valor(l.data)}});
        executar(QStringLiteral("INSERT INTO ORBIS_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, "
                                "DATA_RECEBIMENTO) VALUES (:ID, :ID, :DATA)"),
                 {{QStringLiteral("ID"), Valor(id)}, {QStringLiteral("DATA"), Valor(l.data)}});
        // A lot without destination gets a literal NULL in the statement, and DESTINO is bound
        // only when its placeholder appears.
        const QString destino = l.destino ? QStringLiteral(":DESTINO") : QStringLiteral("NULL");
        std::map<QString, Valor> p{{QStringLiteral("ID"), Valor(id)},
                                   {QStringLiteral("NUMERO"), Valor(500 + l.sequencia)},
                                   {QStringLiteral("DATA"), Valor(l.data)},
                                   {QStringLiteral("SEQ"), Valor(l.sequencia)},
                                   {QStringLiteral("RASTREADO"), Valor(l.rastreado)}};
        if (l.destino)
            p[QStringLiteral("DESTINO")] = Valor(l.destino);
        executar(QStringLiteral("INSERT INTO ORBIS_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, "
                                "DATA, SEQUENCIA, RASTREADO, ID_DESTINO_ABATE) VALUES (:ID, :ID, :NUMERO, :DATA, :SEQ, "
                                ":RASTREADO, ")
                     + destino + QStringLiteral(")"),
                 p);
        // One reception item and one penned row per sex that has heads, numbered in the order
        // created. Lot 7000101 with 6 males and 4 females gets items 70001011 and 70001012, while
        // 20 females alone on 7000103 give 70001031.
        int item = 0;
        for (const auto &[especie, cabecas] : {std::pair{especieMacho, l.machos}, std::pair{especieFemea, l.femeas}}) {
            if (cabecas <= 0)
                continue;
            const int idItem = id * 10 + ++item;
            executar(QStringLiteral("INSERT INTO ORBIS_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, "
                                    "ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (:ITEM, :ID, :ESPECIE, :QTD)"),
                     {{QStringLiteral("ITEM"), Valor(idItem)}, {QStringLiteral("ID"), Valor(id)},
                      {QStringLiteral("ESPECIE"), Valor(especie)}, {QStringLiteral("QTD"), Valor(cabecas)}});
            // The penned row reuses the item id as its own key and as its reference to that same
            // item.
            executar(QStringLiteral("INSERT INTO ORBIS_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, "
                                    "ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (:ITEM, :ID, :ITEM, :QTD)"),
                     {{QStringLiteral("ITEM"), Valor(idItem)}, {QStringLiteral("ID"), Valor(id)},
                      {QStringLiteral("QTD"), Valor(cabecas)}});
        }
    }

    // A registration of a lot with its slaughter sequence.
    void registrar(int lote, int sequencia, int empresa = 1, const QDate &data = dataLotes(),
                   const QString &brinco = QString())
    {
        // Static, so it keeps counting across calls and tests in the same process; the first
        // registration gets 90000001.
        static int proximo = 90000000;
        std::map<QString, Valor> p{{QStringLiteral("ID"), Valor(++proximo)},
                                   {QStringLiteral("DATA"), Valor(data)},
                                   {QStringLiteral("EMPRESA"), Valor(empresa)},
                                   {QStringLiteral("LOTE"), Valor(lote)},
                                   {QStringLiteral("SEQ"), Valor(sequencia)}};
        // An empty ear tag stores NULL; BRINCO is bound only when its placeholder is used.
        QString colBrinco = QStringLiteral("NULL");
        if (!brinco.isEmpty()) {
            p[QStringLiteral("BRINCO")] = Valor(brinco);
            colBrinco = QStringLiteral(":BRINCO");
        }
        executar(QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                "ID_LOTE_ABATE, SEQUENCIA_ABATE, NUMERO_BRINCO) VALUES (:ID, :DATA, :EMPRESA, :LOTE, :SEQ, ")
                     + colBrinco + QStringLiteral(")"),
                 p);
    }

    // The three lots of 10, 5 and 20 heads in the day's order 1, 2, 3.
    void criarTresLotes(int empresa = 1)
    {
        // Company 1 gives ids 7000101 to 7000103. The 10, 5 and 20 heads make the sequence blocks
        // 1-10, 11-15 and 16-35, and the lot numbers are 501 to 503.
        const int base = 7000000 + empresa * 100;
        criarLote({base + 1, 1, 6, 4, 0, empresa});
        criarLote({base + 2, 2, 5, 0, 0, empresa});
        criarLote({base + 3, 3, 0, 20, 0, empresa});
    }

    // Scripted answers for the station: tests queue lot choices in escolhasLote and read the
    // number of pickers opened from pesquisasLote.
    DialogosRoteiro dialogos;
    std::unique_ptr<BancoDemoTeste> banco;
    std::unique_ptr<TF_PontoControleRastreabilidade1> estacao;
    // Filled by SetUp; held as doubles because primeiro returns one.
    double especieMacho = 0;
    double especieFemea = 0;
};

} // namespace rastro::teste
