// Statements through the Oracle translator, for both engines and Oracle
// itself: a statement is translated or refused with an error, nothing else.
#include "alvo_fuzz.h"
#include "db/dialeto.h"
#include "db/erro.h"

using namespace rastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString sql = QString::fromUtf8(fuzz::bytes(dados, tamanho));
    for (const Dialeto d : {Dialeto::Sqlite, Dialeto::Postgres, Dialeto::Oracle}) {
        try {
            const SqlTraduzido t = traduzirSql(sql, d);
            for (const QString &p : t.parametros)
                RASTRO_FUZZ_EXIGIR(!p.isEmpty() && p == p.toUpper());
        } catch (const Erro &) {
        }
    }
    return 0;
}
