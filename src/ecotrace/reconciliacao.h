#pragma once
// The reconciliation of a slaughter date's correlations: what the ECOTRACE
// service received against what the database holds.
//
// The registration commit sends the correlation before the label and the
// commit, so a label or commit failure after the service answered leaves
// the service holding a slaughter that was not registered (the station
// writes a log row saying so; a station killed meanwhile cannot). Every
// correlation log row names its registration (IdentificadorCorrelacionamento),
// and this reads them back: the correlations the service accepted
// (situation "Executada") whose registration does not exist, and the
// registrations committed without an accepted correlation.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace rastro {

class Conexao;

// An accepted correlation whose registration does not exist.
struct CorrelacionamentoSemRegistro {
    qint64 idRegistroAbate = 0;
    QString identificador;   // the log rows' key (lot, sequence, registration, document, date)
    QString aceitoEm;        // the workstation's date and time of the accepted row
    bool desfeito = false;   // the station logged the rollback (else: cut short, e.g. the station stopped)
    QString motivo;          // the rollback row's message
};

// A registration of the date without an accepted correlation.
struct RegistroSemCorrelacionamento {
    qint64 idRegistroAbate = 0;
    QString identificador;
    QString situacao;        // the last correlation row logged for it ("" = none)
    QString mensagem;        // that row's message
};

struct ReconciliacaoCorrelacionamentos {
    QDate dataAbate;
    std::optional<int> empresa;
    int registros = 0;               // registrations of the date (and company)
    int correlacionamentosAceitos = 0; // accepted correlation rows of the date (and company)
    std::vector<CorrelacionamentoSemRegistro> semRegistro;
    std::vector<RegistroSemCorrelacionamento> semCorrelacionamento;

    bool consistente() const { return semRegistro.empty() && semCorrelacionamento.empty(); }
    // The report in Portuguese, one line per finding.
    QString texto() const;
};

// Reads the registrations of `dataAbate` (of `empresa` when given) and the
// correlation rows of the integration log for that date; read only, any
// engine.
ReconciliacaoCorrelacionamentos ReconciliarCorrelacionamentos(Conexao &conexao, const QDate &dataAbate,
                                                              std::optional<int> empresa = std::nullopt);

} // namespace rastro
