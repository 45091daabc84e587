#include "entrada_modulo.h"

#include "erro.h"
#include "log.h"
#include "rastro_modulo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <vector>

namespace rastro {

namespace {

QByteArray g_ultimoErro;
CriadorAplicacao g_criador = nullptr;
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
    static int argc = 1;
    static char nome[] = "rastro";
    static char *argv[] = {nome, nullptr};
    g_aplicacaoPropria = g_criador ? g_criador(argc, argv) : new QCoreApplication(argc, argv);
}

void LiberarAplicacao()
{
    delete g_aplicacaoPropria;
    g_aplicacaoPropria = nullptr;
}

void RegistrarFinalizacaoModulo(void (*finalizar)())
{
    finalizacoes().push_back(finalizar);
}

void ExecutarFinalizacoesModulo()
{
    for (auto *f : finalizacoes())
        f();
}

} // namespace rastro
