/*
 * Builds the fixture the ECOTRACE tests share. garantirApp creates one QCoreApplication per
 * process and isolates the environment. BancoTeste::abrir creates a SQLite database file inside
 * the object's temporary directory and opens m_conexao on it, which the other members need first.
 * executar, textoDe and inteiroDe each run one statement through a fresh Consulta on that
 * connection, and lerLog reads the integration log table.
 */
#include "apoio_ecotrace.h"

#include "banco_enterprise.h"
#include "rotinas_sqlite.h"

#include <QCoreApplication>

namespace rastro::teste {

void garantirApp()
{
    // argc and argv are static because QCoreApplication keeps a reference to argc for its whole
    // lifetime, so they must outlive this call.
    static int argc = 1;
    static char nome[] = "rastro_ecotrace_tests";
    static char *argv[] = {nome, nullptr};
    // Only the first call creates the application and changes the environment; every later call
    // leaves both alone.
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
        // The client's deployment settings of this machine stay out of the
        // tests; a test that wants some writes its own.
        qputenv("RASTRO_ECOTRACE_CONFIG", "/nonexistent/rastro-ecotrace-tests.ini");
        qunsetenv("RASTRO_ECOTRACE_CA_BUNDLE");
    }
}

void BancoTeste::abrir(bool demo, const QString &urlEcotrace, const QString &usuario, const QString &senha)
{
    garantirApp();
    instalarRotinasEnterpriseSqlite();
    const QString caminho = m_dir.filePath(QStringLiteral("ecotrace.db"));
    OpcoesDemo opcoes;
    opcoes.documentos = 60;
    opcoes.documentosPorDia = 40;
    // The integration is turned on only when demo data is loaded and a URL is given; with demo and
    // an empty URL the data is created without it.
    opcoes.integracaoEcotrace = demo && !urlEcotrace.isEmpty();
    opcoes.urlEcotrace = urlEcotrace;
    opcoes.usuarioEcotrace = usuario;
    opcoes.senhaEcotrace = senha;
    OpcoesCriacao criacao;
    criacao.dadosDemo = demo;
    criacao.senhaPapel = gerarSenhaPapel();
    criarBancoSqlite(caminho, opcoes, criacao);

    ParametrosConexao p;
    p.driver = Driver::Sqlite;
    p.banco = caminho;
    p.usuario = QStringLiteral("RASTRO");
    m_conexao.abrir(p);
}

void BancoTeste::executar(const QString &sql)
{
    Consulta q(m_conexao);
    q.setSql(sql);
    q.executar();
}

QString BancoTeste::textoDe(const QString &sql)
{
    Consulta q(m_conexao);
    q.setSql(sql);
    q.abrir();
    // Only the first column of the first row is read; any other rows are ignored.
    return q.campo(0).comoTexto();
}

qint64 BancoTeste::inteiroDe(const QString &sql)
{
    Consulta q(m_conexao);
    q.setSql(sql);
    q.abrir();
    return q.campo(0).comoInteiro();
}

std::vector<LinhaLog> lerLog(Conexao &c)
{
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT ID_INTEGRACAO_RECURSO, CHAVE, IDENTIFICADOR, SITUACAO, JSON_ENVIO, JSON_RETORNO, "
                            "MENSAGEM_RETORNO, DATA_HORA_ESTACAO FROM ORBIS_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"));
    q.abrir();
    std::vector<LinhaLog> linhas;
    // Rows come back in ID_INTEGRACAO_LOG order, which is the order the log rows were written.
    for (; !q.eof(); q.proximo()) {
        LinhaLog l;
        // A NULL ID_INTEGRACAO_RECURSO or CHAVE becomes -1, the same as LinhaLog's default, so a
        // missing value is not confused with 0.
        l.idRecurso = q.campo(QStringLiteral("ID_INTEGRACAO_RECURSO")).isNull()
                          ? -1 : q.campo(QStringLiteral("ID_INTEGRACAO_RECURSO")).comoInteiro();
        l.chave = q.campo(QStringLiteral("CHAVE")).isNull() ? -1 : q.campo(QStringLiteral("CHAVE")).comoInteiro();
        l.identificador = q.campo(QStringLiteral("IDENTIFICADOR")).comoTexto();
        l.situacao = q.campo(QStringLiteral("SITUACAO")).comoTexto();
        l.jsonEnvio = q.campo(QStringLiteral("JSON_ENVIO")).comoTexto();
        l.jsonRetorno = q.campo(QStringLiteral("JSON_RETORNO")).comoTexto();
        l.mensagemRetorno = q.campo(QStringLiteral("MENSAGEM_RETORNO")).comoTexto();
        l.dataHoraEstacao = q.campo(QStringLiteral("DATA_HORA_ESTACAO")).comoTexto();
        linhas.push_back(l);
    }
    return linhas;
}

} // namespace rastro::teste
