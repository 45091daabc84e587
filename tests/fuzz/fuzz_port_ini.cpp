// PORT.INI files as found on a workstation: any bytes as the file; its
// reader port's section is read, written back and read again.
#include "alvo_fuzz.h"
#include "peripherals/arquivo_port_ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace rastro;

namespace {
// The folder lasts for the whole run, and every input overwrites the same PORT.INI inside it.
std::unique_ptr<QTemporaryDir> pasta;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    pasta = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    // The inner block closes the file, so the input's bytes are on disk before the readers open
    // it.
    const QString arquivo = QDir(pasta->path()).filePath(QStringLiteral("PORT.INI"));
    {
        QFile f(arquivo);
        RASTRO_FUZZ_EXIGIR(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fuzz::bytes(dados, tamanho));
    }
    // Both sections go through the round trip in the same file, so the second pass reads a file
    // the first pass has already rewritten.
    for (const QString secao : {QStringLiteral("ComPort"), QStringLiteral("ComPortRFID")}) {
        ConfiguracaoPortaSerial c;
        // The result is not checked, because arbitrary bytes may not parse. Only the keys then
        // derived from `c` are written.
        LerConfiguracaoPorta(arquivo, secao, c);
        const ChavesIni escritas = ChavesConfiguracaoPorta(c);
        RASTRO_FUZZ_EXIGIR(GravarSecaoIni(arquivo, secao, escritas));
        // What was written reads back the same.
        const ChavesIni lidas = LerSecaoIni(arquivo, secao);
        // Each written key must appear among the keys read back, matched ignoring case, with its
        // value unchanged.
        for (const auto &[chave, valor] : escritas) {
            bool achou = false;
            for (const auto &[k, v] : lidas)
                if (k.compare(chave, Qt::CaseInsensitive) == 0) {
                    RASTRO_FUZZ_EXIGIR(v == valor);
                    achou = true;
                    break;
                }
            RASTRO_FUZZ_EXIGIR(achou);
        }
        ConfiguracaoPortaSerial relida;
        // Unlike the first read, this one must succeed and yield exactly the keys that were
        // written.
        RASTRO_FUZZ_EXIGIR(LerConfiguracaoPorta(arquivo, secao, relida));
        RASTRO_FUZZ_EXIGIR(ChavesConfiguracaoPorta(relida) == escritas);
    }
    return 0;
}
