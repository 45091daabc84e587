// The station's C entry point of the module (see frame/rastro_modulo.h),
// inside the frame's entry-point boundary. Loading the module registers the
// window layer with the frame: the application object it needs (a
// QApplication, for hosts without one) and the closing of the station
// windows among LibExit's steps, before the connection is freed.
#include "frame/entrada_modulo.h"
#include "frame/rastro_modulo.h"
#include "frame/tela_grafica.h"
#include "db/erro.h"
#include "ui/estacao.h"

#include <QApplication>

namespace {

QCoreApplication *criarAplicacaoJanelas(int &argc, char **argv)
{
    return new QApplication(argc, argv);
}

// Only stores two function pointers (the frame keeps them in constant-
// initialised storage), so the order of static initialisation is harmless.
const bool g_registrado = [] {
    rastro::RegistrarCriadorAplicacao(&criarAplicacaoJanelas);
    rastro::RegistrarFinalizacaoModulo(&rastro::FecharJanelasEstacao);
    return true;
}();

} // namespace

extern "C" {

// Opens the station window; the first argument is ignored, `modal` non-zero
// opens it modally (after the clock check).
RASTRO_API int RASTRO_CALL Ex_F_PontoControleRastreabilidade1(void *, unsigned char modal)
{
    (void)g_registrado;
    return rastro::ExecutarEntrada("Ex_F_PontoControleRastreabilidade1", [&] {
        rastro::ExigirConexao("Ex_F_PontoControleRastreabilidade1");
        rastro::GarantirAplicacao();
        // Without a display DBSyncXE made a QCoreApplication (a QApplication
        // would have aborted the host): the station says so instead.
        QString motivo;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) && !rastro::TelaGraficaDisponivel(&motivo))
            throw rastro::Erro(QStringLiteral("Não é possível abrir a estação: %1. Sem tela, a estação roda com "
                                              "QT_QPA_PLATFORM=offscreen.")
                                   .arg(motivo));
        rastro::AbrirEstacao(modal != 0);
    });
}

} // extern "C"
