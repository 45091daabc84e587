#pragma once
// The demo lot the headless run registers, read from the demo database:
// the first lot of the company on the demo day that still has heads to
// register and an unregistered identification document (with sex, breed
// and age) for each of them.
#include <QDate>
#include <QString>
#include <QStringList>

namespace rastro {
class Conexao;
}

namespace rastro::headless {

struct LoteDemo {
    qint64 idLote = 0;
    QString numeroLote;
    qint64 cabecas = 0;
    qint64 registrados = 0;
    QStringList brincos; // the documents' numbers, as the reader sends them
};

// The demo day stored in the database (main.RASTRO_BANCO).
QDate diaAbateDemo(Conexao &c);

// Null idLote when no lot qualifies. The smallest qualifying lot, or with
// `maior` the largest.
LoteDemo escolherLoteDemo(Conexao &c, int empresa, const QDate &dia, bool maior = false);

// The registration of a document, when there is one.
struct RegistroDemo {
    bool existe = false;
    qint64 sequencia = 0;
    QString resultado;       // RESULTADO_CLASSIFICACAO
    QString situacaoEcotrace; // SITUACAO of the last integration log row after `logAntes`, empty: none
};
RegistroDemo lerRegistro(Conexao &c, const QString &brinco, qint64 logAntes);

// The newest ORBIS_MAT.INTEGRACAO_LOG id (0 when empty).
qint64 ultimoLogIntegracao(Conexao &c);

} // namespace rastro::headless
