/*
 * Finds or rebuilds the SQLite demo database and writes the connection description that points the
 * module at it. prepararBancoDemo picks the path, makes sure a role password exists, then reads
 * the DATA_ABATE item of RASTRO_BANCO through a direct connection. A database made for today is
 * kept, and only its ECOTRACE row may be re-pointed. Any other database goes to criarBancoSqlite
 * with this machine's station name added. descricaoBancoDemo turns the path and the first demo
 * company into CRLF-separated NAME=value lines.
 */
#include "demo_host.h"

#include "banco_enterprise.h"
#include "conexao.h"
#include "configuracao.h"
#include "consulta.h"
#include "demo.h"
#include "erro.h"
#include "rotinas.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// A first demo run on a machine without the deployment setting gets a
// fresh role password in the owner-only file, the same place a plant's
// installation puts it.
void garantirSenhaPapel()
{
    // A password in the environment means the deployment supplies it, so no file is written.
    if (!qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
        return;
    const QString caminho = rastro::caminhoArquivoSenhaPapel();
    if (QFileInfo::exists(caminho))
        return; // senhaPapelBanco() reports a file it cannot use
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile arquivo(caminho);
    // NewOnly fails if the file appeared after the exists check, so an existing password is never
    // overwritten.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw rastro::Erro(QStringLiteral("Não foi possível criar %1: %2").arg(caminho, arquivo.errorString()));
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    arquivo.write(rastro::gerarSenhaPapel().toLatin1() + '\n');
    arquivo.close();
    QTextStream(stderr) << "Senha do papel ORBIS_USER criada em " << caminho << Qt::endl;
}

// A plain SQLite connection as user RASTRO with no company set, used for the host's own read and
// update before the module connects.
void abrirSemSessao(rastro::Conexao &c, const QString &caminho)
{
    rastro::ParametrosConexao p;
    p.driver = rastro::Driver::Sqlite;
    p.banco = caminho;
    p.usuario = QStringLiteral("RASTRO");
    c.abrir(p);
}

// The slaughter day the database was made for (invalid when unknown).
QDate diaDoBanco(const QString &caminho)
{
    try {
        rastro::Conexao c;
        abrirSemSessao(c, caminho);
        rastro::Consulta q(c);
        q.setSql(QStringLiteral("SELECT VALOR FROM RASTRO_BANCO WHERE ITEM = 'DATA_ABATE'"));
        q.abrir();
        if (q.vazia())
            return QDate();
        const rastro::Valor v = q.campo(0);
        // The day may be stored as a date or as text; for text, only the first 10 characters (the
        // ISO date part of a timestamp) are parsed.
        return v.isData() ? v.comoData() : QDate::fromString(v.comoTexto().left(10), Qt::ISODate);
    } catch (const rastro::Erro &) {
        // Any Erro, such as a missing table or an unreadable file, makes the day unknown, and the
        // caller then rebuilds.
        return QDate();
    }
}

// Only the row named ECOTRACE is updated; if there is no such row, nothing changes.
void apontarEcotrace(const QString &caminho, const QString &url)
{
    rastro::Conexao c;
    abrirSemSessao(c, caminho);
    rastro::Consulta u(c);
    u.setSql(QStringLiteral("UPDATE ORBIS_MAT.INTEGRACAO_API SET URL = :url WHERE NOME = 'ECOTRACE'"));
    u.setTexto(QStringLiteral("url"), url);
    u.executar();
}

} // namespace

// The first source that is set wins: RASTRO_DEMO_DB, then RASTRO_DATA_DIR, then a valid absolute
// XDG_DATA_HOME, then the home default.
QString caminhoBancoDemoPadrao()
{
    const QString explicito = qEnvironmentVariable("RASTRO_DEMO_DB");
    if (!explicito.isEmpty())
        return explicito;
    const QString pasta = qEnvironmentVariable("RASTRO_DATA_DIR");
    if (!pasta.isEmpty())
        return QDir(pasta).absoluteFilePath(QStringLiteral("demo/rastro.db"));
    QString dados = qEnvironmentVariable("XDG_DATA_HOME");
    if (dados.isEmpty() || !QDir::isAbsolutePath(dados))
        dados = QDir::homePath() + QStringLiteral("/.local/share");
    return dados + QStringLiteral("/rastro/demo/rastro.db");
}

QString prepararBancoDemo(const QString &informado, const OpcoesBancoDemo &opcoes)
{
    // A relative path is made absolute, so the description handed to the module does not depend on
    // the working directory.
    const QString caminho = informado.isEmpty() ? caminhoBancoDemoPadrao() : QFileInfo(informado).absoluteFilePath();
    garantirSenhaPapel();
    if (QFileInfo::exists(caminho)) {
        const QDate dia = diaDoBanco(caminho);
        // An invalid (unknown) day never equals today, so it falls through to the rebuild.
        if (dia == QDate::currentDate()) {
            if (!opcoes.urlEcotrace.isEmpty())
                apontarEcotrace(caminho, opcoes.urlEcotrace);
            return caminho;
        }
        // A demo database of an earlier day has no lot today; one made here
        // is rebuilt, any other file is refused by criarBancoSqlite.
        QTextStream(stderr) << "O banco de demonstração em " << caminho << " é de "
                            << (dia.isValid() ? dia.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("outro dia"))
                            << ": refazendo-o para hoje." << Qt::endl;
    }
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    rastro::OpcoesDemo demo;
    // The terminal row of this machine, so the station finds its settings.
    const QString estacao = rastro::NomeEstacao();
    // The name is added only when missing, so the demo's station list gets no duplicate.
    if (!demo.estacoes.contains(estacao))
        demo.estacoes << estacao;
    QTextStream(stderr) << "Criando o banco de demonstração em " << caminho << " ..." << Qt::endl;
    if (!opcoes.urlEcotrace.isEmpty())
        demo.urlEcotrace = opcoes.urlEcotrace;
    rastro::criarBancoSqlite(caminho, demo);
    return caminho;
}

QByteArray descricaoBancoDemo(const QString &caminho)
{
    // Takes the first demo company, or 1 when the list is empty; the description carries an empty
    // PASSWORD.
    const int empresa = rastro::empresasDemo().value(0, 1);
    return (QStringLiteral("DRIVER=SQLITE\r\nSERVER NAME=") + caminho
            + QStringLiteral("\r\nUSER NAME=RASTRO\r\nPASSWORD=\r\nDEFAULT COMPANY=") + QString::number(empresa))
        .toUtf8();
}
