#pragma once
// Helpers of the renderer's tests: dots of a label image, runs of a row,
// bands of rows with ink, and reading a barcode back with zbarimg (or a
// Data Matrix with dmtxread).
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace rastro::teste {

inline bool ponto(const QImage &img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// Runs of one row between x0 and x1 (exclusive): (dark?, length) pairs.
inline std::vector<std::pair<bool, int>> corridas(const QImage &img, int y, int x0, int x1)
{
    std::vector<std::pair<bool, int>> r;
    for (int x = x0; x < x1; ++x) {
        const bool p = ponto(img, x, y);
        if (!r.empty() && r.back().first == p)
            ++r.back().second;
        else
            r.emplace_back(p, 1);
    }
    return r;
}

// Bands of consecutive rows holding ink (text lines, bars).
inline int faixasComTinta(const QImage &img)
{
    int faixas = 0;
    bool anterior = false;
    for (int y = 0; y < img.height(); ++y) {
        bool tinta = false;
        for (int x = 0; x < img.width() && !tinta; ++x)
            tinta = ponto(img, x, y);
        if (tinta && !anterior)
            ++faixas;
        anterior = tinta;
    }
    return faixas;
}

// The ink's bounding box (null when the image is blank).
inline QRect limitesTinta(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (ponto(img, x, y))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// Differing dots between two images of the same size, as a fraction.
inline double fracaoDiferente(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (ponto(a, x, y) != ponto(b, x, y))
                ++n;
    return double(n) / (double(a.width()) * a.height());
}

// Dots of either image with no dot of the other within `raio` dots, as a
// fraction of the image: edges moved by a dot (font hinting) count nothing,
// a missing or shifted field counts all its dots.
inline double fracaoSemPar(const QImage &a, const QImage &b, int raio = 1)
{
    if (a.size() != b.size())
        return 1.0;
    auto temVizinho = [raio](const QImage &img, int x, int y) {
        for (int dy = -raio; dy <= raio; ++dy)
            for (int dx = -raio; dx <= raio; ++dx)
                if (ponto(img, x + dx, y + dy))
                    return true;
        return false;
    };
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool pa = ponto(a, x, y);
            const bool pb = ponto(b, x, y);
            if (pa != pb && ((pa && !temVizinho(b, x, y)) || (pb && !temVizinho(a, x, y))))
                ++n;
        }
    return double(n) / (double(a.width()) * a.height());
}

// What zbarimg reads in an image ("CODE-128:0037", ...); `erro` when it
// cannot run.
inline QStringList lerCodigos(const QImage &img, QString *erro)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("codigo.png"));
    // A white margin, as a scanner needs a quiet zone.
    QImage comMargem(img.width() + 80, img.height() + 80, QImage::Format_RGB32);
    comMargem.fill(Qt::white);
    {
        QPainter p(&comMargem);
        p.drawImage(40, 40, img.convertToFormat(QImage::Format_RGB32));
    }
    comMargem.save(arq);
    QProcess z;
    z.start(QStringLiteral(RASTRO_ZBARIMG), {QStringLiteral("-q"), QStringLiteral("--nodbus"), arq});
    if (!z.waitForFinished(30000)) {
        *erro = QStringLiteral("zbarimg não rodou: ") + z.errorString();
        return {};
    }
    return QString::fromUtf8(z.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

#ifdef RASTRO_DMTXREAD
// What dmtxread reads in an image (the Data Matrix symbols' texts); `erro`
// when it cannot run.
inline QStringList lerDataMatrix(const QImage &img, QString *erro)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("matriz.png"));
    QImage comMargem(img.width() + 80, img.height() + 80, QImage::Format_RGB32);
    comMargem.fill(Qt::white);
    {
        QPainter p(&comMargem);
        p.drawImage(40, 40, img.convertToFormat(QImage::Format_RGB32));
    }
    comMargem.save(arq);
    QProcess d;
    d.start(QStringLiteral(RASTRO_DMTXREAD), {QStringLiteral("-n"), QStringLiteral("-m"), QStringLiteral("20000"), arq});
    if (!d.waitForFinished(30000) || d.exitStatus() != QProcess::NormalExit) {
        *erro = QStringLiteral("dmtxread não rodou: ") + d.errorString();
        return {};
    }
    return QString::fromUtf8(d.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
#endif

} // namespace rastro::teste
