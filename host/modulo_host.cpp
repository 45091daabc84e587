#include "modulo_host.h"

#include <QFileInfo>

#ifndef RASTRO_MODULO_ARQUIVO
#define RASTRO_MODULO_ARQUIVO ""
#endif
#ifndef RASTRO_MODULO_NOME
#define RASTRO_MODULO_NOME "librastro_modulo.so"
#endif

namespace rastro::host {

QString caminhoPrograma(const QString &argv0)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QFileInfo(argv0).absoluteFilePath() : exe;
}

QString caminhoModulo(const QString &informado, const QString &programa)
{
    if (!informado.isEmpty())
        return informado;
    const QString aoLado = QFileInfo(programa).absolutePath() + u'/' + QStringLiteral(RASTRO_MODULO_NOME);
    if (QFileInfo::exists(aoLado))
        return aoLado;
    return QStringLiteral(RASTRO_MODULO_ARQUIVO);
}

bool ModuloRastro::carregar(const QString &arquivo, QString *erro)
{
    biblioteca.setFileName(arquivo);
    if (!biblioteca.load()) {
        *erro = QStringLiteral("Não foi possível carregar o módulo %1: %2").arg(arquivo, biblioteca.errorString());
        return false;
    }
    dbSyncXE = reinterpret_cast<RastroDBSyncXE>(biblioteca.resolve("DBSyncXE"));
    setEmpresa = reinterpret_cast<RastroSetEmpresa>(biblioteca.resolve("SetEmpresa"));
    libExit = reinterpret_cast<RastroLibExit>(biblioteca.resolve("LibExit"));
    ultimoErro = reinterpret_cast<RastroUltimoErro>(biblioteca.resolve("UltimoErro"));
    verificarConexao = reinterpret_cast<RastroVerificarConexao>(biblioteca.resolve("VerificarConexao"));
    abrirEstacao = reinterpret_cast<RastroExFPontoControleRastreabilidade1>(
        biblioteca.resolve("Ex_F_PontoControleRastreabilidade1"));
    if (!dbSyncXE || !setEmpresa || !libExit || !ultimoErro) {
        *erro = QStringLiteral("O módulo %1 não exporta DBSyncXE, SetEmpresa, LibExit e UltimoErro.").arg(arquivo);
        return false;
    }
    return true;
}

QString ModuloRastro::erro(const char *entrada) const
{
    return QStringLiteral("%1 falhou: %2").arg(QLatin1String(entrada), QString::fromUtf8(ultimoErro()));
}

} // namespace rastro::host
