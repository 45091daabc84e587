// The station's C entry point of the module (see frame/rastro_modulo.h).
#include "frame/rastro_modulo.h"

#include "db/erro.h"
#include "ui/estacao.h"

#include <QByteArray>
#include <QDebug>

extern "C" {

// Opens the station window; the first argument is ignored, `modal` non-zero
// opens it modally. Returns RASTRO_OK, or RASTRO_ERRO after logging the
// failure (the module's UltimoErro is kept by the frame's entry points).
RASTRO_API int RASTRO_CALL Ex_F_PontoControleRastreabilidade1(void *, unsigned char modal)
{
    try {
        rastro::AbrirEstacao(modal != 0);
        return RASTRO_OK;
    } catch (const rastro::AbortoSilencioso &) {
        return RASTRO_ABORTO_SILENCIOSO;
    } catch (const rastro::Erro &e) {
        qWarning().noquote() << "Ex_F_PontoControleRastreabilidade1 falhou:" << e.mensagem();
    } catch (const std::exception &e) {
        qWarning() << "Ex_F_PontoControleRastreabilidade1 falhou:" << e.what();
    } catch (...) {
        qWarning() << "Ex_F_PontoControleRastreabilidade1 falhou.";
    }
    return RASTRO_ERRO;
}

} // extern "C"
