#pragma once
// Opening the station from the module: Ex_F_PontoControleRastreabilidade1
// creates a new station window on the main connection and shows it through
// ExibirEstacao; the station-window global refers to the newest window.
#include <QDateTime>
#include <functional>

namespace rastro {

class TJanelaEstacao;

// The station-window global (null when none).
TJanelaEstacao *JanelaEstacao();

// Modal: only when the server's clock (DataHoraServidor) and the local
// clock differ by 3 hours at most, otherwise the warning "Data/hora do
// servidor é muito diferente do computador local." and no station; in both
// cases the window is destroyed afterwards and the global cleared.
// Not modal: shown at once, no clock check; the window stays (closing
// hides it).
void ExibirEstacao(TJanelaEstacao *janela, bool modal);

// Creates the window (FormCreate) on the main connection and calls
// ExibirEstacao.
void AbrirEstacao(bool modal);

// Destroys every station window still open (the module's release, before
// the connection is freed).
void FecharJanelasEstacao();

// The local clock read by the modal check; tests replace it.
void DefinirRelogioLocal(std::function<QDateTime()> relogio);

} // namespace rastro
