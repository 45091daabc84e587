#pragma once
// The crash campaign: a station process registering animals on one
// database, killed with SIGKILL at random moments (start-up, reading an ear
// tag, inside the commit) and restarted on the same database; after every
// kill the database is checked (verificacao.h).
#include "db/conexao.h"

#include <QDate>
#include <QString>

namespace rastro::campanha {

struct OpcoesCampanha {
    Driver motor = Driver::Sqlite;
    int mortes = 30;           // kills
    quint32 semente = 0;       // 0: a random seed (printed, to repeat a run)
    int animais = 0;           // registrations to reach; 0: from the kills
    int documentosDia = 0;     // documents on the slaughter day; 0: from the animals
    QString pasta;             // SQLite: keep the databases here (otherwise a temporary folder)
    bool ecotrace = true;      // the correlation sent to a local ECOTRACE service
    bool detalhes = false;     // one line per kill
    QString programa;          // this executable, started as the station
};

// Runs the campaign; returns 0 when no anomaly was found, 1 otherwise,
// 77 when the engine is not available here.
int executarCampanha(const OpcoesCampanha &opcoes);

struct OpcoesEstacao {
    ParametrosConexao banco;
    QDate data;
    int alvo = 0;              // stop when company 1 has this many registrations on the day
    QString etiquetas;         // label file
};

// The station process: registers animals until `alvo`, writing one marker
// line per step on stdout ("P" shown, "E lot" picking a lot, "L doc" reading,
// "C doc" confirming, "F doc" registered, "FIM n" / "ESGOTADO n" at the end).
int executarEstacao(const OpcoesEstacao &opcoes);

} // namespace rastro::campanha
