// Reader bytes through the packet framer: the first two bytes give the
// lengths (0 to 3) of the start and end strings, which follow; the rest
// arrives in chunks whose sizes come from the bytes themselves.
#include "alvo_fuzz.h"
#include "peripherals/empacotador_pacotes.h"

using namespace rastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray b = fuzz::bytes(dados, tamanho);
    if (b.size() < 2)
        return 0;
    const int nInicio = uchar(b[0]) % 4;
    const int nFim = uchar(b[1]) % 4;
    if (b.size() < 2 + nInicio + nFim)
        return 0;
    const QString inicio = QString::fromLatin1(b.mid(2, nInicio));
    const QString fim = QString::fromLatin1(b.mid(2 + nInicio, nFim));
    EmpacotadorPacotes e;
    e.setStringInicio(inicio);
    e.setStringFim(fim);
    qsizetype pos = 2 + nInicio + nFim;
    while (pos < b.size()) {
        const qsizetype n = qMin<qsizetype>(b.size() - pos, 1 + uchar(b[pos]) % 64);
        const QByteArray pedaco = b.mid(pos, n);
        pos += n;
        const QStringList pacotes = e.receber(pedaco);
        for (const QString &p : pacotes) {
            // Only a buffer that reaches the limit without a complete packet
            // is dropped: a packet completed by this chunk holds at most what
            // was buffered before it (under the limit) and the chunk itself.
            RASTRO_FUZZ_EXIGIR(p.size() < EmpacotadorPacotes::TamanhoMaximoBuffer + n);
            // A packet ends at the first end string after its start.
            if (!fim.isEmpty())
                RASTRO_FUZZ_EXIGIR(!p.contains(fim));
        }
        if (fim.isEmpty())
            RASTRO_FUZZ_EXIGIR(pacotes.size() == 1 && pacotes.first() == QString::fromLatin1(pedaco));
        RASTRO_FUZZ_EXIGIR(e.buffer().size() < EmpacotadorPacotes::TamanhoMaximoBuffer);
    }
    return 0;
}
