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

// The module file: `informado`, else beside the executable, else the file
// the build made.
QString caminhoModulo(const QString &informado, const QString &programa);

struct ModuloRastro {
    QLibrary biblioteca;
    RastroDBSyncXE dbSyncXE = nullptr;
    RastroSetEmpresa setEmpresa = nullptr;
    RastroLibExit libExit = nullptr;
    RastroUltimoErro ultimoErro = nullptr;
    RastroVerificarConexao verificarConexao = nullptr;
    RastroExFPontoControleRastreabilidade1 abrirEstacao = nullptr;

    // Loads the file and resolves the entry points; false with a message
    // when the file does not load or lacks DBSyncXE, SetEmpresa, LibExit or
    // UltimoErro.
    bool carregar(const QString &arquivo, QString *erro);
    // "<entrada> falhou: <UltimoErro>".
    QString erro(const char *entrada) const;
};

} // namespace rastro::host
