/*
 * Builds an in-memory SQLite enterprise database for the label tests and records what printer
 * targets are sent. The constructor sets the station name in the environment, installs the
 * enterprise routines, opens the connection, builds the schema through the raw SQLite handle,
 * turns off foreign keys and sets session company 1, in that order. Each helper opens its own
 * Consulta on the shared `conexao` and uses Oracle-style SQL with named parameters. GravadorEnvios
 * hands out a factory whose recording targets collect their writes and add them to `envios` as one
 * entry when closed.
 */
#include "banco_etiquetas.h"

#include "db/consulta.h"
#include "db/erro.h"
#include "enterprise/esquema_sqlite.h"
#include "enterprise/rotinas_sqlite.h"

#include <QSqlDriver>
#include <sqlite3.h>

using namespace rastro;

BancoEtiquetas::BancoEtiquetas()
{
    // Set before the connection opens, so anything that reads the station name from the
    // environment during set-up sees ESTACAO01.
    qputenv("ClientName", "ESTACAO01");
    instalarRotinasEnterpriseSqlite();
    ParametrosConexao p;
    p.driver = Driver::Sqlite;
    p.banco = QStringLiteral(":memory:");
    p.criarSeAusente = true;
    conexao.abrir(p);
    sqlite3 *db = *static_cast<sqlite3 *const *>(conexao.banco().driver()->handle().constData());
    criarEsquemaSqlite(db);
    // With foreign keys off, a registration row needs no lot, document or receipt row. The call's
    // result is not checked.
    sqlite3_exec(db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    // An Oracle anonymous block, run through Consulta's translation, sets the session company for
    // every statement that follows.
    executar(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(1); END;"));
}

BancoEtiquetas::~BancoEtiquetas()
{
    conexao.fechar();
}

void BancoEtiquetas::executar(const QString &sqlOracle)
{
    Consulta q(conexao);
    q.setSql(sqlOracle);
    q.executar();
}

// Opens the query and returns its first column as it stands right after opening.
Valor BancoEtiquetas::valor(const QString &sqlOracle)
{
    Consulta q(conexao);
    q.setSql(sqlOracle);
    q.abrir();
    return q.campo(0);
}

// The three ZPL texts are taken as Valor, so a test can store a null in any of them.
void BancoEtiquetas::inserirLayout(int id, const QString &sql, const Valor &zpl203, const Valor &zpl300,
                                   const Valor &zpl600, int novoLayout, int ativo)
{
    Consulta q(conexao);
    q.setSql(QStringLiteral("insert into orbis_ven.layout_exp (id_layout_exp, descricao, sql, layout_etiqueta, "
                            "layout_etiqueta_300dpi, layout_etiqueta_600dpi, novo_layout, ativo) values (:id, "
                            "'teste', :sql, :z1, :z2, :z3, :novo, :ativo)"));
    q.setInteiro(QStringLiteral("id"), id);
    q.setTexto(QStringLiteral("sql"), sql);
    q.setTexto(QStringLiteral("z1"), zpl203);
    q.setTexto(QStringLiteral("z2"), zpl300);
    q.setTexto(QStringLiteral("z3"), zpl600);
    q.setInteiro(QStringLiteral("novo"), novoLayout);
    q.setInteiro(QStringLiteral("ativo"), ativo);
    q.executar();
}

void BancoEtiquetas::inserirResolucao(const Valor &codigo, const QString &estacao, int empresa)
{
    Consulta q(conexao);
    q.setSql(QStringLiteral("insert into orbis_pcp.parametro_balanca (codigo_empresa, estacao, "
                            "resolucao_impressora_zebra) values (:empresa, :estacao, :codigo)"));
    q.setInteiro(QStringLiteral("empresa"), empresa);
    q.setTexto(QStringLiteral("estacao"), estacao);
    q.setTexto(QStringLiteral("codigo"), codigo);
    q.executar();
}

void BancoEtiquetas::inserirRegistro(int id, const QDate &data, int sequencia, const QString &cracha, int empresa,
                                     const QString &brinco)
{
    Consulta q(conexao);
    // The lot id is always 1. The id, company and sequence are bound with setFloat, not
    // setInteiro.
    q.setSql(QStringLiteral("insert into orbis_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, "
                            "cracha, numero_brinco, id_lote_abate, sequencia_abate) values (:id, :data, :empresa, "
                            ":cracha, :brinco, 1, :seq)"));
    q.setFloat(QStringLiteral("id"), id);
    q.setData(QStringLiteral("data"), Valor(data));
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.setTexto(QStringLiteral("cracha"), cracha);
    q.setTexto(QStringLiteral("brinco"), brinco);
    q.setFloat(QStringLiteral("seq"), sequencia);
    q.executar();
}

void BancoEtiquetas::inserirCampo(int idRegistroLayout, int idLayout, int ordemRegistro, int idCampo, int ordem,
                                  const QString &tipo, const Valor &formato, int tamanho, const QString &conteudo)
{
    // The parent record row is inserted only the first time an idRegistroLayout appears. For
    // example, inserirCampo(10, 1, 1, 100, ...) followed by inserirCampo(10, 1, 1, 101, ...) gives
    // one record row and two field rows. Later calls ignore idLayout and ordemRegistro, and every
    // field row is named 'campo'.
    if (valor(QStringLiteral("select count(*) from orbis_ven.layout_exp_registro where id_layout_exp_registro = %1")
                  .arg(idRegistroLayout))
            .comoInteiro()
        == 0) {
        Consulta r(conexao);
        r.setSql(QStringLiteral("insert into orbis_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, "
                                "ordem) values (:id, :layout, :ordem)"));
        r.setInteiro(QStringLiteral("id"), idRegistroLayout);
        r.setInteiro(QStringLiteral("layout"), idLayout);
        r.setInteiro(QStringLiteral("ordem"), ordemRegistro);
        r.executar();
    }
    Consulta q(conexao);
    q.setSql(QStringLiteral("insert into orbis_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, "
                            "ordem, nome, tipo, formato, tamanho, conteudo) values (:id, :reg, :ordem, 'campo', "
                            ":tipo, :formato, :tamanho, :conteudo)"));
    q.setInteiro(QStringLiteral("id"), idCampo);
    q.setInteiro(QStringLiteral("reg"), idRegistroLayout);
    q.setInteiro(QStringLiteral("ordem"), ordem);
    q.setTexto(QStringLiteral("tipo"), tipo);
    q.setTexto(QStringLiteral("formato"), formato);
    q.setInteiro(QStringLiteral("tamanho"), tamanho);
    q.setTexto(QStringLiteral("conteudo"), conteudo);
    q.executar();
}

qint64 BancoEtiquetas::usosLayout(int id)
{
    return valor(QStringLiteral("select quantidade_utilizacoes from orbis_ven.layout_exp where id_layout_exp = %1")
                     .arg(id))
        .comoInteiro();
}

namespace {

// Keeps every write between abrir and fechar in `m_dados`. On fechar it appends the whole buffer
// to the recorder, so one opening is one entry in `envios`.
class AlvoGravado : public AlvoImpressao {
public:
    explicit AlvoGravado(GravadorEnvios &g) : m_g(g) {}
    void abrir() override { ++m_g.abertos; }
    void escrever(const QByteArray &d) override { m_dados += d; }
    void fechar() override { m_g.envios << m_dados; }

private:
    GravadorEnvios &m_g;
    QByteArray m_dados;
};

} // namespace

FabricaAlvoImpressao GravadorEnvios::fabrica()
{
    // The port is recorded before it is checked, so a refused name still shows in `portas`. A
    // blank or whitespace-only name throws ErroEntradaSaida at the Nome stage. A name starting
    // with '/' gets a real target from CriarAlvoImpressao, and any other name gets a recording
    // target.
    return [this](const QString &porta) {
        portas << porta;
        // The port name is still checked as a real send would.
        if (porta.trimmed().isEmpty())
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Nome, QStringLiteral("porta vazia"));
        if (porta.startsWith(u'/'))
            return CriarAlvoImpressao(porta);
        // The target holds a reference to this recorder, as the lambda holds `this`, so the
        // GravadorEnvios must outlive both the factory and its targets.
        return std::unique_ptr<AlvoImpressao>(new AlvoGravado(*this));
    };
}
