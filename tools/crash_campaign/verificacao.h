#pragma once
// What the crash campaign reads from the database after every kill, and the
// checks it makes on it. Everything is read through the database's content
// (statements on the station's own connection kind, PRAGMA integrity_check
// on every file), never from the layout of the files.
#include "db/conexao.h"
#include "ecotrace/reconciliacao.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <map>
#include <vector>

namespace rastro::campanha {

// One registration of company 1 on the slaughter day.
struct Registro {
    qint64 id = 0;
    QString documento;   // NUMERO_DIA of its document ("" without one)
    QString dados;       // every column but the id, "NAME=value" joined
    QStringList historico; // its anomaly-history rows (without their ids), sorted
    qint64 lote = 0;
    qint64 sequencia = 0;
    QString identificador; // the key its correlation's log rows must carry
};

// One integration-log row written since the campaign began.
struct LinhaLog {
    qint64 id = 0;
    QString identificador; // as logged
    QString chave;         // the identifier without the registration id: the same in every run
    QString situacao;
    bool inteira = false; // identifier, state, message sent and date present
};

struct Estado {
    std::vector<Registro> registros; // in slaughter-sequence order
    std::vector<LinhaLog> logs;
    // The slaughter day's correlations against its registrations (company 1).
    ReconciliacaoCorrelacionamentos reconciliacao;
    std::map<qint64, QString> historicos; // every history row of the day's registrations: id -> row
    QStringList historicoOrfao;      // history rows whose registration is missing
    QStringList sequenciasRepetidas; // date/company/sequence present more than once
    // The highest ids in the tables and the next value each sequence gives.
    qint64 maiorRegistro = 0, maiorHistorico = 0, maiorLog = 0;
    qint64 proximoRegistro = 0, proximoHistorico = 0, proximoLog = 0;
    // The label layouts' use counters added up (ORBIS_VEN.LAYOUT_EXP): the
    // station prints one label per registration, so this moves with them.
    qint64 usosLayout = 0;
};

// The connection as the station opens it (role, NLS settings, company 1).
void conectar(Conexao &c, const ParametrosConexao &p);

// Reads the state. `logBase`: the integration-log rows up to this id are
// older than the campaign. Draws one value from each sequence.
Estado lerEstado(Conexao &c, const QDate &data, qint64 logBase);

// The highest integration-log id (the campaign's base line).
qint64 maiorIdLog(Conexao &c);

// PRAGMA integrity_check of every database file: those attached to the
// station's connection (main and schemas) through it, and every other *.db
// file in the folder (the sequences file among them) on its own. Returns
// one line per problem.
QStringList verificarArquivos(Conexao &c, const QString &pasta);

// The identifier the correlation's log rows carry for a registration,
// without its registration id (chaveCorrelacao): the same in every run.
QString identificadorCorrelacao(Conexao &c, const Registro &r);
QString chaveCorrelacao(const QString &identificador);

// Checks each state read during the campaign against the run without
// kills and against what earlier checks saw.
class Verificador {
public:
    // `referencia`: the state after the run without kills; `logAutonomo`:
    // the integration log is written outside the station's transaction
    // (PostgreSQL: rows of attempts cut short may stay).
    Verificador(const Estado &referencia, const QHash<QString, QString> &identificadores, bool logAutonomo);

    // Checks one state; returns the anomalies found (also kept in anomalias()).
    // `mortes`: the kills so far (each may leave one correlation the service
    // took for a registration that was never committed).
    QStringList verificar(const Estado &e, const QString &momento, bool final, int mortes = 0);

    const QStringList &anomalias() const { return m_anomalias; }

private:
    void anomalia(const QString &momento, const QString &texto);

    Estado m_ref;
    std::map<QString, const Registro *> m_refPorDocumento;
    QHash<QString, QString> m_identificadores; // document -> its log identifier
    QHash<QString, int> m_logsReferencia;     // "identifier|state" -> rows in the run without kills
    bool m_logAutonomo;
    std::map<qint64, QString> m_idsVistos;     // registration id -> document, from earlier checks
    std::map<qint64, QString> m_historicosVistos; // history id -> its row
    QStringList m_anomalias;
};

} // namespace rastro::campanha
