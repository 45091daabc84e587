// The module's C entry points (see rastro_modulo.h) and its life from load
// to LibExit.
#include "rastro_modulo.h"

#include "descricao_conexao.h"
#include "erro.h"
#include "formato_data.h"
#include "global_library.h"
#include "log.h"
#include "registro_log.h"
#include "rotinas.h"

#include "rotinas_sqlite.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QByteArray g_ultimoErro;
QByteArray g_textoVerificacao;
QCoreApplication *g_aplicacaoPropria = nullptr;

// Hosts built on Qt already have an application object. For any other host
// the module creates its own (Qt needs one to load the SQL driver plugins)
// and frees it in LibExit. The station window needs a QApplication: when the
// module gains its window layer, this is where it is created instead.
void garantirAplicacao()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "rastro";
    static char *argv[] = {nome, nullptr};
    g_aplicacaoPropria = new QCoreApplication(argc, argv);
}

// The module's globals: the log file, the enterprise routines of the
// embedded database and the global data module. Every entry point runs it
// first, so the globals exist before any work and a host may call DBSyncXE
// again after LibExit without reloading.
void prepararModulo()
{
    rastro::instalarArquivoLog();
    static const bool rotinasInstaladas = [] {
        rastro::instalarRotinasEnterpriseSqlite();
        return true;
    }();
    (void)rotinasInstaladas;
    rastro::CriarGlobalLibrary();
}

void exigirConexao()
{
    if (!rastro::ConexaoPrincipal().aberta())
        throw rastro::Erro(QStringLiteral("O módulo não está conectado ao banco de dados: chame DBSyncXE antes."));
}

template <class F>
int executarEntrada(const char *nome, F &&f)
{
    g_ultimoErro.clear();
    try {
        f();
        return RASTRO_OK;
    } catch (const rastro::AbortoSilencioso &) {
        qCInfo(lcFrame) << nome << "interrompido (aborto silencioso).";
        return RASTRO_ABORTO_SILENCIOSO;
    } catch (const rastro::Erro &e) {
        g_ultimoErro = e.mensagem().toUtf8();
    } catch (const std::exception &e) {
        g_ultimoErro = e.what();
    } catch (...) {
        g_ultimoErro = QByteArray("Erro desconhecido em ") + nome + '.';
    }
    if (g_ultimoErro.isEmpty())
        g_ultimoErro = QByteArray("Falha sem mensagem em ") + nome + '.';
    qCWarning(lcFrame).noquote() << nome << "falhou:" << QString::fromUtf8(g_ultimoErro);
    return RASTRO_ERRO;
}

// Nothing runs at static initialisation (the order across the linked
// libraries is unspecified): the module's globals are created by the first
// entry point, before it does anything else. At unload the log handler is
// taken back so that the host never calls into unloaded code.
struct DescargaModulo {
    ~DescargaModulo() { rastro::removerArquivoLog(); }
} g_descargaModulo;

} // namespace

extern "C" {

RASTRO_API int RASTRO_CALL DBSyncXE(void *, void *, const char *parametros)
{
    return executarEntrada("DBSyncXE", [&] {
        garantirAplicacao();
        prepararModulo();
        const QByteArray texto = parametros ? QByteArray(parametros) : QByteArray();
        rastro::CriarGlobalLibrary().Conectar(rastro::DescricaoConexao::deTexto8Bits(texto));
    });
}

RASTRO_API int RASTRO_CALL SetEmpresa(double empresa)
{
    return executarEntrada("SetEmpresa", [&] {
        prepararModulo();
        exigirConexao();
        qCInfo(lcFrame) << "SetEmpresa" << empresa;
        rastro::DefinirEmpresaSessao(empresa);
    });
}

RASTRO_API int RASTRO_CALL LibExit(void)
{
    const int r = executarEntrada("LibExit", [] {
        qCInfo(lcFrame) << "LibExit: liberando o módulo de dados.";
        rastro::LiberarGlobalLibrary();
        delete g_aplicacaoPropria;
        g_aplicacaoPropria = nullptr;
    });
    g_textoVerificacao.clear();
    rastro::removerArquivoLog();
    return r;
}

RASTRO_API const char *RASTRO_CALL UltimoErro(void)
{
    return g_ultimoErro.constData();
}

RASTRO_API int RASTRO_CALL VerificarConexao(const char **texto)
{
    return executarEntrada("VerificarConexao", [&] {
        if (!texto)
            throw rastro::Erro(QStringLiteral("VerificarConexao: ponteiro de saída nulo."));
        *texto = nullptr;
        prepararModulo();
        exigirConexao();
        const QDateTime servidor = rastro::DataHoraServidor();
        const int empresa = rastro::EmpresaCorrente();
        const QString estacao = rastro::NomeEstacao();
        g_textoVerificacao = (QStringLiteral("Data/hora do servidor: ") + rastro::DataParaTexto(servidor.date())
                              + u' ' + servidor.time().toString(QStringLiteral("HH:mm:ss"))
                              + QStringLiteral("\nEmpresa: ") + QString::number(empresa)
                              + QStringLiteral("\nEstação: ") + estacao)
                                 .toUtf8();
        *texto = g_textoVerificacao.constData();
    });
}

// Ex_F_PontoControleRastreabilidade1(void *, unsigned char modal) and
// ExibirEstacao belong here with the station window: create the window,
// keep it in the station-window global and show it through ExibirEstacao,
// inside executarEntrada like the entry points above.

} // extern "C"
