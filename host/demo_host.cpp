#include "demo_host.h"

#include "banco_enterprise.h"
#include "configuracao.h"
#include "demo.h"
#include "erro.h"
#include "rotinas.h"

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
    if (!qEnvironmentVariableIsEmpty("RASTRO_ROLE_PASSWORD"))
        return;
    const QString caminho = rastro::caminhoArquivoSenhaPapel();
    if (QFileInfo::exists(caminho))
        return; // senhaPapelBanco() reports a file it cannot use
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw rastro::Erro(QStringLiteral("Não foi possível criar %1: %2").arg(caminho, arquivo.errorString()));
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    arquivo.write(rastro::gerarSenhaPapel().toLatin1() + '\n');
    arquivo.close();
    QTextStream(stderr) << "Senha do papel ORBIS_USER criada em " << caminho << Qt::endl;
}

} // namespace

QString caminhoBancoDemoPadrao()
{
    const QString explicito = qEnvironmentVariable("RASTRO_DEMO_DB");
    if (!explicito.isEmpty())
        return explicito;
    QString dados = qEnvironmentVariable("XDG_DATA_HOME");
    if (dados.isEmpty() || !QDir::isAbsolutePath(dados))
        dados = QDir::homePath() + QStringLiteral("/.local/share");
    return dados + QStringLiteral("/rastro/demo/rastro.db");
}

QString prepararBancoDemo(const QString &informado)
{
    const QString caminho = informado.isEmpty() ? caminhoBancoDemoPadrao() : QFileInfo(informado).absoluteFilePath();
    garantirSenhaPapel();
    if (QFileInfo::exists(caminho))
        return caminho;
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    rastro::OpcoesDemo demo;
    // The terminal row of this machine, so the station finds its settings.
    const QString estacao = rastro::NomeEstacao();
    if (!demo.estacoes.contains(estacao))
        demo.estacoes << estacao;
    QTextStream(stderr) << "Criando o banco de demonstração em " << caminho << " ..." << Qt::endl;
    rastro::criarBancoSqlite(caminho, demo);
    return caminho;
}

QByteArray descricaoBancoDemo(const QString &caminho)
{
    const int empresa = rastro::empresasDemo().value(0, 1);
    return (QStringLiteral("DRIVER=SQLITE\r\nSERVER NAME=") + caminho
            + QStringLiteral("\r\nUSER NAME=RASTRO\r\nPASSWORD=\r\nDEFAULT COMPANY=") + QString::number(empresa))
        .toUtf8();
}
