#pragma once
// What a host needs to load the rastro module at run time, shared by
// rastro-host and the headless run (tools/headless): the module's file and
// its entry points, resolved with QLibrary as the enterprise system does.
#include "rastro_modulo.h"

#include <QLibrary>
#include <QString>

namespace rastro::host {

// The running executable (before any application object exists).
QString caminhoPrograma(const QString &argv0);

// The module file: `informado`, else beside the executable (a build
// folder), else lib/rastro/ of the installation the executable is in
// (<prefix>/bin/../lib/rastro/librastro_modulo.so).
QString caminhoModulo(const QString &informado, const QString &programa);

// The project's version ("major.minor.patch").
QString versaoPrograma();

// --version of a host: "<nomePrograma> <version>", then the module's line
// "módulo <file> <version>" after loading it; 1 with the reason on stderr
// when the module does not load, does not say its version or says another.
int mostrarVersao(const QString &nomePrograma, const QString &arquivoModulo);

struct ModuloRastro {
    QLibrary biblioteca;
    RastroDBSyncXE dbSyncXE = nullptr;
    RastroSetEmpresa setEmpresa = nullptr;
    RastroLibExit libExit = nullptr;
    RastroUltimoErro ultimoErro = nullptr;
    RastroVerificarConexao verificarConexao = nullptr;
    RastroExFPontoControleRastreabilidade1 abrirEstacao = nullptr;
    RastroVersaoModulo versaoModulo = nullptr; // optional

    // Loads the file and resolves the entry points; false with a message
    // when the file does not load or lacks DBSyncXE, SetEmpresa, LibExit or
    // UltimoErro.
    bool carregar(const QString &arquivo, QString *erro);
    // "<entrada> falhou: <UltimoErro>".
    QString erro(const char *entrada) const;
};

} // namespace rastro::host
