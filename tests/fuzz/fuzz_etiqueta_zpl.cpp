// Template filling with hostile column values: the parts of the input (cut
// at zero bytes) are the template, then column name and value pairs; a
// value's first character gives its kind (n number, d date, h date and
// time, z null, anything else text).
#include "alvo_fuzz.h"
#include "db/valor.h"
#include "labels/etiqueta_zpl.h"

#include <QDateTime>
#include <QLocale>

using namespace rastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QList<QByteArray> p = fuzz::partes(fuzz::bytes(dados, tamanho), 17);
    const QString modelo = QString::fromUtf8(p.value(0));
    QStringList colunas;
    std::vector<Valor> valores;
    for (int i = 1; i + 1 < p.size(); i += 2) {
        colunas << QString::fromUtf8(p[i]);
        const QByteArray v = p[i + 1];
        const QString resto = QString::fromUtf8(v.mid(1));
        switch (v.isEmpty() ? 't' : v[0]) {
        case 'n':
            valores.emplace_back(resto.toDouble());
            break;
        case 'd':
            valores.emplace_back(QDate::fromString(resto, Qt::ISODate));
            break;
        case 'h':
            valores.emplace_back(QDateTime::fromString(resto, Qt::ISODate));
            break;
        case 'z':
            valores.emplace_back();
            break;
        default:
            valores.emplace_back(resto);
        }
    }
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    const QString zpl = PreencherEtiqueta(modelo, colunas, valores, ptBR);
    // Nothing of the template is lost when no column fills it.
    if (colunas.isEmpty())
        RASTRO_FUZZ_EXIGIR(zpl == modelo);
    for (const Valor &v : valores)
        (void)TextoValorEtiqueta(v, ptBR);
    return 0;
}
