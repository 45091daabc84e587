#pragma once
// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput
// (and, when it needs a set-up, LLVMFuzzerInitialize); it is linked either
// with libFuzzer (scripts/fuzz.sh, clang) or with repetir_corpus.cpp, which
// replays the committed seed corpus as an ordinary test.
//
// A target checks what must hold for any input with RASTRO_FUZZ_EXIGIR: a
// violation prints the condition and aborts, which both drivers report.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define RASTRO_FUZZ_EXIGIR(condicao)                                                                        \
    do {                                                                                                    \
        if (!(condicao)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: condição violada: %s\n", __FILE__, __LINE__, #condicao);           \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (0)

namespace rastro::fuzz {

inline QByteArray bytes(const uint8_t *dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}

// The input cut into parts at each zero byte (at most `maximo` parts; the
// last keeps the rest).
inline QList<QByteArray> partes(const QByteArray &b, int maximo)
{
    QList<QByteArray> r;
    qsizetype inicio = 0;
    while (r.size() < maximo - 1) {
        const qsizetype zero = b.indexOf('\0', inicio);
        if (zero < 0)
            break;
        r << b.mid(inicio, zero - inicio);
        inicio = zero + 1;
    }
    r << b.mid(inicio);
    return r;
}

} // namespace rastro::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
