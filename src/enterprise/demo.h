#pragma once
// Demo data of the enterprise database: a deterministic slaughter day (and,
// when more documents are asked for, registered history days before it).
#include <QDate>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace rastro {

class Conexao;

struct OpcoesDemo {
    // The slaughter day the demo lots are scheduled for (today by default).
    QDate dataAbate = QDate::currentDate();
    // Identification documents (ORBIS_PEC.DIA) in total. Up to
    // documentosPorDia of them belong to the slaughter day and are not yet
    // registered; the rest fill earlier days, fully registered.
    int documentos = 3000;
    int documentosPorDia = 2400;
    // Seed of the generator: the same options give the same data.
    quint32 semente = 20240514;
    // Station names that get a terminal row in ORBIS_PCP.PARAMETRO_BALANCA
    // (one per company). The first is the demo station.
    QStringList estacoes{QStringLiteral("ESTACAO01")};
    // The ECOTRACE integration rows (ORBIS_MAT.INTEGRACAO_API/_RECURSO).
    bool integracaoEcotrace = true;
    QString urlEcotrace = QStringLiteral("http://127.0.0.1:18080");
    QString usuarioEcotrace = QStringLiteral("integracao@rastro.local");
    // Empty: the environment variable RASTRO_ECOTRACE_PASSWORD, else the
    // demo service's password "ecotrace-demo".
    QString senhaEcotrace;

    bool operator==(const OpcoesDemo &) const = default;
};

// What the generator wrote: rows per table and the highest ids drawn, so the
// sequences can start after them.
struct EstatisticaDemo {
    qint64 documentos = 0;
    qint64 lotes = 0;
    qint64 registros = 0;
    qint64 maiorRegistroAbate = 0;
    qint64 maiorHistoricoAnomalia = 0;
    qint64 maiorArquivoGrfImpressao = 0;
    qint64 maiorIntegracaoLog = 0;
};

// Loads the demo data (the basic configuration included) into an empty
// enterprise schema, inside a savepoint: all of it or, on an error, nothing.
EstatisticaDemo carregarDadosDemo(sqlite3 *db, const OpcoesDemo &opcoes);

// The rows every database needs even without demo data: the NLS settings
// (ORBIS.PARAMETRO_NLS).
void carregarConfiguracaoBasica(sqlite3 *db);

// The ECOTRACE password the demo writes for the given options.
QString senhaEcotraceDemo(const OpcoesDemo &opcoes);

// Codes of the demo companies (ORBIS_FIS.EMPRESA): 1, 2, 3.
QList<int> empresasDemo();

// A species (ID_ESPECIE_GADO) of the demo data that an animal of this sex
// ("M" or "F") and age band code (1 to 5) may be registered as at company 1:
// active, of the animal's sex, its gender allowing the band, with a weighing
// classification. 0 when there is none (unknown sex or band). Drivers of the
// demo station send it as the species command "G<id>".
int especieDemo(const QString &sexo, int codigoFaixa);

// The same for an identification document (ORBIS_PEC.DIA, by number): its
// sex and the age band of its months as the station reads them (the months
// given, else from the birth date to today). 0 when there is none.
int especieDemoDoDocumento(Conexao &c, const QString &numeroDia);

// The numbers of a lot's unregistered identification documents that carry
// sex, breed and age (birth date or months), in number order: the animals a
// demo driver can register without asking for anything.
QStringList documentosDemoPendentesDoLote(Conexao &c, qint64 idLote);

} // namespace rastro
