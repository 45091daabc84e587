#pragma once
// What every C entry point of the module shares (rastro_modulo.h): the error
// boundary that keeps the last message for UltimoErro, the module's
// application object and the steps LibExit runs. Entry points added by other
// layers (the station's Ex_F_PontoControleRastreabilidade1) use the same.
#include <functional>

class QCoreApplication;

namespace rastro {

// Runs `f` as the entry point `nome`: clears the last message, and turns an
// error into RASTRO_ERRO (message kept for UltimoErro and logged) or, for a
// silent abort, RASTRO_ABORTO_SILENCIOSO. Never lets an exception out.
int ExecutarEntrada(const char *nome, const std::function<void()> &f) noexcept;

// The message of the last failed entry point (UTF-8; empty after success).
const char *UltimaMensagemErro() noexcept;

// Makes sure the process has a Qt application object. A host built on Qt
// has one; otherwise the module creates it with the registered creator (the
// window layer registers one that makes a QApplication) when the process
// can show windows (TelaGraficaDisponivel), else a QCoreApplication, so
// that no display never aborts the host; LiberarAplicacao frees it.
using CriadorAplicacao = QCoreApplication *(*)(int &argc, char **argv);
void RegistrarCriadorAplicacao(CriadorAplicacao criador);
void GarantirAplicacao();
void LiberarAplicacao();

// Raises the error "O módulo não está conectado ao banco de dados: chame
// DBSyncXE antes[ de <entrada>]." unless DBSyncXE has connected.
void ExigirConexao(const char *entrada = nullptr);

// Keeps loaded, until the process ends, every library the module brought
// into the process (Qt's network library, say): Qt keeps pointers into
// them in the application object (clean-up hooks run by its destructor),
// which may outlive the module when the host unloads it first.
void FixarBibliotecasDoModulo();

// Steps LibExit runs before it frees the global data module (closing the
// station windows, for example), in the order registered.
void RegistrarFinalizacaoModulo(void (*finalizar)());
void ExecutarFinalizacoesModulo();

} // namespace rastro
