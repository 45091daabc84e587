// Replays a fuzz target's seed corpus without libFuzzer: every file named on
// the command line (or found in a folder named there) goes once through the
// target's LLVMFuzzerTestOneInput. Registered as a CTest test per target, so
// the normal build runs every corpus.
#include "alvo_fuzz.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

// Targets without a set-up of their own.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    QStringList arquivos;
    for (int i = 1; i < argc; ++i) {
        const QString caminho = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(caminho).isDir()) {
            QDirIterator it(caminho, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                arquivos << it.next();
        } else {
            arquivos << caminho;
        }
    }
    arquivos.sort();
    if (arquivos.isEmpty()) {
        std::fprintf(stderr, "Nenhuma entrada para repetir\n");
        return 1;
    }
    for (const QString &a : arquivos) {
        QFile f(a);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Não foi possível ler %s\n", qPrintable(a));
            return 1;
        }
        const QByteArray b = f.readAll();
        std::fprintf(stderr, "%s (%lld bytes)\n", qPrintable(QFileInfo(a).fileName()), qint64(b.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size()));
    }
    std::fprintf(stderr, "%lld entradas repetidas sem falha\n", qint64(arquivos.size()));
    return 0;
}
