// Keys typed into the numeric edit: the first byte gives the decimals (0 to
// 4) and the caret's start; the rest is UTF-8 text typed key by key, each
// through the key filter and then into the box as the box inserts it.
#include "alvo_fuzz.h"
#include "forms/num_edit_regras.h"

using namespace rastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray b = fuzz::bytes(dados, tamanho);
    if (b.isEmpty())
        return 0;
    const int decimais = uchar(b[0]) % 5;
    const SeparadoresNumero s{QLatin1Char(','), QLatin1Char('.')};
    EstadoNumEdit estado;
    const QString teclas = QString::fromUtf8(b.mid(1));
    for (const QChar tecla : teclas) {
        const ResultadoTeclaNumEdit r = FiltrarTeclaNumEdit(estado, tecla, decimais, QStringLiteral("edtValor"), s);
        estado = r.estado;
        RASTRO_FUZZ_EXIGIR(estado.cursor >= 0 && estado.cursor <= estado.texto.size());
        RASTRO_FUZZ_EXIGIR(estado.inicioSelecao >= 0 && estado.tamanhoSelecao >= 0
                           && estado.inicioSelecao + estado.tamanhoSelecao <= estado.texto.size());
        if (!r.caracter.isNull())
            estado = AplicarCaracterNumEdit(estado, r.caracter);
        RASTRO_FUZZ_EXIGIR(estado.cursor >= 0 && estado.cursor <= estado.texto.size());
        // Every few keys the caret moves and selects, as the mouse would.
        if (tecla.unicode() % 7 == 0 && !estado.texto.isEmpty()) {
            estado.cursor = int(tecla.unicode() / 7) % (estado.texto.size() + 1);
            estado.inicioSelecao = qMin(estado.cursor, int(estado.texto.size()));
            estado.tamanhoSelecao = int(tecla.unicode() % 3) % (estado.texto.size() - estado.inicioSelecao + 1);
        }
    }
    const double valor = LerValorNumEdit(estado.texto, QStringLiteral("edtValor"), s);
    (void)TextoExibicaoNumEdit(valor, decimais, true, s);
    (void)LerValorNumEdit(teclas, QStringLiteral("edtValor"), s);
    return 0;
}
