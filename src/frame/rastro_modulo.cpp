// The module's C entry points (see rastro_modulo.h) and its life from load
// to LibExit.
#include "rastro_modulo.h"

#include "descricao_conexao.h"
#include "entrada_modulo.h"
#include "erro.h"
#include "formato_data.h"
#include "global_library.h"
#include "log.h"
#include "registro_log.h"
#include "rotinas.h"

#include "rotinas_sqlite.h"

#include "rastro_versao.h"

#include <QDateTime>
#include <dlfcn.h>

namespace {

QByteArray g_textoVerificacao;

// The file this module was loaded from, for the start-up line of the log.
QString arquivoDoModulo()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&VersaoModulo), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QStringLiteral("?");
}

// The module's globals: the log file, the enterprise routines of the
// embedded database and the global data module. Every entry point runs it
// first, so the globals exist before any work and a host may call DBSyncXE
// again after LibExit without reloading.
void prepararModulo()
{
    rastro::instalarArquivoLog();
    // Once per load: which version runs, and from where.
    static const bool versaoRegistrada = [] {
        qCInfo(lcFrame).noquote() << QStringLiteral("rastro %1 (módulo %2)")
                                         .arg(QLatin1String(RASTRO_VERSAO), arquivoDoModulo());
        return true;
    }();
    (void)versaoRegistrada;
    static const bool rotinasInstaladas = [] {
        rastro::instalarRotinasEnterpriseSqlite();
        return true;
    }();
    (void)rotinasInstaladas;
    rastro::CriarGlobalLibrary();
}

void exigirConexao()
{
    rastro::ExigirConexao();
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
    return rastro::ExecutarEntrada("DBSyncXE", [&] {
        rastro::GarantirAplicacao();
        rastro::FixarBibliotecasDoModulo();
        prepararModulo();
        const QByteArray texto = parametros ? QByteArray(parametros) : QByteArray();
        rastro::CriarGlobalLibrary().Conectar(rastro::DescricaoConexao::deTexto8Bits(texto));
    });
}

RASTRO_API int RASTRO_CALL SetEmpresa(double empresa)
{
    return rastro::ExecutarEntrada("SetEmpresa", [&] {
        prepararModulo();
        exigirConexao();
        qCInfo(lcFrame) << "SetEmpresa" << empresa;
        rastro::DefinirEmpresaSessao(empresa);
    });
}

RASTRO_API int RASTRO_CALL LibExit(void)
{
    const int r = rastro::ExecutarEntrada("LibExit", [] {
        qCInfo(lcFrame) << "LibExit: liberando o módulo de dados.";
        rastro::ExecutarFinalizacoesModulo();
        rastro::LiberarGlobalLibrary();
        rastro::LiberarAplicacao();
        // What the run loaded since (a TLS back-end, say) stays loaded too.
        rastro::FixarBibliotecasDoModulo();
    });
    g_textoVerificacao.clear();
    rastro::removerArquivoLog();
    return r;
}

RASTRO_API const char *RASTRO_CALL UltimoErro(void)
{
    return rastro::UltimaMensagemErro();
}

RASTRO_API int RASTRO_CALL VerificarConexao(const char **texto)
{
    return rastro::ExecutarEntrada("VerificarConexao", [&] {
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

RASTRO_API const char *RASTRO_CALL VersaoModulo(void)
{
    return RASTRO_VERSAO;
}

// Ex_F_PontoControleRastreabilidade1(void *, unsigned char modal) comes with
// the station window (its layer adds its source to this library): it runs
// inside rastro::ExecutarEntrada like the entry points above, registers a
// QApplication creator (RegistrarCriadorAplicacao) and the closing of its
// windows (RegistrarFinalizacaoModulo).

} // extern "C"
