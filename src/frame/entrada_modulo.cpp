/*
 * Provides the shared plumbing for the module's C entry points. It runs each entry inside an
 * exception boundary whose message is kept in a global buffer. It creates a Qt application object
 * when the host has none, pins the loaded Qt libraries in memory, and keeps a list of clean-up
 * steps. The globals here are shared by every entry point; the registered creator must be set
 * before GarantirAplicacao to take effect.
 */
#include "entrada_modulo.h"

#include "erro.h"
#include "global_library.h"
#include "log.h"
#include "rastro_modulo.h"
#include "tela_grafica.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <vector>

#include <dlfcn.h>
#include <link.h>

namespace rastro {

namespace {

// Owned buffer whose data UltimaMensagemErro hands out; it stays valid until the next entry point
// clears it.
QByteArray g_ultimoErro;
CriadorAplicacao g_criador = nullptr;
// Set only when this module created the application object, so LiberarAplicacao never deletes one
// the host owns.
QCoreApplication *g_aplicacaoPropria = nullptr;

std::vector<void (*)()> &finalizacoes()
{
    static std::vector<void (*)()> lista;
    return lista;
}

} // namespace

int ExecutarEntrada(const char *nome, const std::function<void()> &f) noexcept
{
    try {
        // Cleared first, so a success leaves an empty message.
        g_ultimoErro.clear();
        f();
        return RASTRO_OK;
    } catch (const AbortoSilencioso &) {
        qCInfo(lcFrame) << nome << "interrompido (aborto silencioso).";
        return RASTRO_ABORTO_SILENCIOSO;
    } catch (const Erro &e) {
        g_ultimoErro = e.mensagem().toUtf8();
    } catch (const std::exception &e) {
        g_ultimoErro = e.what();
    } catch (...) {
        g_ultimoErro = QByteArray("Erro desconhecido em ") + nome + '.';
    }
    // Logging runs inside its own try block, so a failure there cannot break the noexcept promise.
    try {
        if (g_ultimoErro.isEmpty())
            g_ultimoErro = QByteArray("Falha sem mensagem em ") + nome + '.';
        qCWarning(lcFrame).noquote() << nome << "falhou:" << QString::fromUtf8(g_ultimoErro);
    } catch (...) {
    }
    return RASTRO_ERRO;
}

const char *UltimaMensagemErro() noexcept
{
    return g_ultimoErro.constData();
}

void RegistrarCriadorAplicacao(CriadorAplicacao criador)
{
    g_criador = criador;
}

void GarantirAplicacao()
{
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char nome[] = "rastro";
    static char *argv[] = {nome, nullptr};
    QString motivo;
    // The registered creator is used only when a display is available; otherwise a core
    // application is built and the reason is logged.
    if (g_criador && TelaGraficaDisponivel(&motivo)) {
        g_aplicacaoPropria = g_criador(argc, argv);
    } else {
        if (g_criador)
            qCInfo(lcFrame).noquote() << "Sem tela:" << motivo << "- a estação não poderá ser aberta.";
        g_aplicacaoPropria = new QCoreApplication(argc, argv);
    }
}

void ExigirConexao(const char *entrada)
{
    // Requires both a global data module and an open connection.
    if (!Global_Library() || !Global_Library()->DBXConnection.aberta())
        throw Erro(QStringLiteral("O módulo não está conectado ao banco de dados: chame DBSyncXE antes%1.")
                       .arg(entrada ? QStringLiteral(" de %1").arg(QLatin1String(entrada)) : QString()));
}

void LiberarAplicacao()
{
    // Deleting a null pointer does nothing, so this is harmless when the host owns the
    // application.
    delete g_aplicacaoPropria;
    g_aplicacaoPropria = nullptr;
}

void FixarBibliotecasDoModulo()
{
    // Qt's libraries and its plugins: Qt's global clean-up (the
    // application object's destructor, the plugin loaders, the network
    // library's per-application statics) calls into them after the module
    // is gone. RTLD_NOLOAD | RTLD_NODELETE only marks objects already
    // loaded; the module's own file is never marked, so it still unloads.
    const QByteArray plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toLocal8Bit() + '/';
    // The callback must be a plain function pointer, so it receives this state through the void*
    // argument instead of a capture.
    struct Busca {
        QByteArray plugins;
        std::vector<QByteArray> arquivos;
    } busca{plugins, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *dados) {
            auto *b = static_cast<Busca *>(dados);
            const QByteArray nome(info->dlpi_name ? info->dlpi_name : "");
            if (nome.contains("/libQt6") || nome.startsWith("libQt6") || nome.startsWith(b->plugins))
                b->arquivos.push_back(nome);
            // Returning 0 lets dl_iterate_phdr go on to the next loaded object.
            return 0;
        },
        &busca);
    for (const QByteArray &arquivo : busca.arquivos)
        if (void *h = dlopen(arquivo.constData(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(h); // drops only the reference dlopen just took
}

void RegistrarFinalizacaoModulo(void (*finalizar)())
{
    // There is no duplicate check, so a step registered twice runs twice.
    finalizacoes().push_back(finalizar);
}

void ExecutarFinalizacoesModulo()
{
    // The list is not cleared afterwards, so a second call repeats every step.
    for (auto *f : finalizacoes())
        f();
}

} // namespace rastro
