/*
 * Finds and loads the rastro module for a host program. caminhoPrograma and caminhoModulo turn the
 * running executable's path into the module file. carregar opens that file with QLibrary and
 * stores the exported entry points as ModuloRastro's function pointers, which may be called only
 * after it returns true. mostrarVersao loads the module once to print both versions and compare
 * them.
 */
#include "modulo_host.h"

#include "rastro_versao.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#ifndef RASTRO_MODULO_NOME
#define RASTRO_MODULO_NOME "librastro_modulo.so"
#endif
// The module's folder relative to the programs' folder in an installation
// (bin/ and lib/rastro/: "../lib/rastro").
#ifndef RASTRO_MODULO_PASTA_RELATIVA
#define RASTRO_MODULO_PASTA_RELATIVA "../lib/rastro"
#endif

namespace rastro::host {

QString caminhoPrograma(const QString &argv0)
{
    // On Linux /proc/self/exe links to the running binary; canonicalFilePath resolves links and is
    // empty when it fails, and then argv0 is made absolute against the current folder.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QFileInfo(argv0).absoluteFilePath() : exe;
}

QString caminhoModulo(const QString &informado, const QString &programa)
{
    // An explicit path is returned unchecked; whether it exists shows only when carregar fails.
    if (!informado.isEmpty())
        return informado;
    // Beside the program (a build folder), else where an installation puts
    // it relative to the program; never a path fixed at build time.
    const QDir pasta = QFileInfo(programa).absoluteDir();
    const QString aoLado = pasta.filePath(QStringLiteral(RASTRO_MODULO_NOME));
    if (QFileInfo::exists(aoLado))
        return aoLado;
    // For example, a program at /opt/x/bin/rastro-host gives
    // /opt/x/bin/../lib/rastro/librastro_modulo.so, which cleanPath reduces to
    // /opt/x/lib/rastro/librastro_modulo.so; it is returned even if absent.
    return QDir::cleanPath(pasta.filePath(QStringLiteral(RASTRO_MODULO_PASTA_RELATIVA "/" RASTRO_MODULO_NOME)));
}

QString versaoPrograma()
{
    return QStringLiteral(RASTRO_VERSAO);
}

int mostrarVersao(const QString &nomePrograma, const QString &arquivoModulo)
{
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    saida << nomePrograma << ' ' << versaoPrograma() << Qt::endl;
    ModuloRastro m;
    QString erro;
    if (!m.carregar(arquivoModulo, &erro)) {
        erros << erro << Qt::endl;
        return 1;
    }
    // VersaoModulo is optional, so a null pointer and an empty string both count as no version and
    // give exit code 1.
    const QString versaoModulo = m.versaoModulo ? QString::fromUtf8(m.versaoModulo()) : QString();
    int saidaCodigo = 0;
    if (versaoModulo.isEmpty()) {
        erros << QStringLiteral("O módulo %1 não informa a sua versão (VersaoModulo).").arg(arquivoModulo) << Qt::endl;
        saidaCodigo = 1;
    } else {
        saida << QStringLiteral("módulo %1 %2").arg(QFileInfo(arquivoModulo).absoluteFilePath(), versaoModulo)
              << Qt::endl;
        // Exact text comparison, so "1.2.0" against "1.2" counts as different.
        if (versaoModulo != versaoPrograma()) {
            erros << QStringLiteral("A versão do módulo (%1) difere da do programa (%2).")
                         .arg(versaoModulo, versaoPrograma())
                  << Qt::endl;
            saidaCodigo = 1;
        }
    }
    // QLibrary's destructor does not unload, so the module is unloaded here before returning.
    m.biblioteca.unload();
    return saidaCodigo;
}

bool ModuloRastro::carregar(const QString &arquivo, QString *erro)
{
    biblioteca.setFileName(arquivo);
    if (!biblioteca.load()) {
        *erro = QStringLiteral("Não foi possível carregar o módulo %1: %2").arg(arquivo, biblioteca.errorString());
        return false;
    }
    // resolve gives null for a missing symbol, so an absent optional export leaves its pointer
    // null.
    dbSyncXE = reinterpret_cast<RastroDBSyncXE>(biblioteca.resolve("DBSyncXE"));
    setEmpresa = reinterpret_cast<RastroSetEmpresa>(biblioteca.resolve("SetEmpresa"));
    libExit = reinterpret_cast<RastroLibExit>(biblioteca.resolve("LibExit"));
    ultimoErro = reinterpret_cast<RastroUltimoErro>(biblioteca.resolve("UltimoErro"));
    verificarConexao = reinterpret_cast<RastroVerificarConexao>(biblioteca.resolve("VerificarConexao"));
    versaoModulo = reinterpret_cast<RastroVersaoModulo>(biblioteca.resolve("VersaoModulo"));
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
    // Valid only after carregar succeeded, since ultimoErro is called without a null check; its
    // bytes are read as UTF-8.
    return QStringLiteral("%1 falhou: %2").arg(QLatin1String(entrada), QString::fromUtf8(ultimoErro()));
}

} // namespace rastro::host
