#pragma once
// The module's log file for operations staff. Messages of every category
// (rastro.db, rastro.frame, ...) that pass the logging rules are appended to
// the file, one line each; critical messages also reach the handler that
// was installed before (the host's console). Debug messages (statements
// with their parameter values) are off by default;
// QT_LOGGING_RULES="rastro.*.debug=true" turns them on.
#include <QString>

namespace rastro {

// RASTRO_LOG_FILE when set, else $XDG_STATE_HOME/rastro/rastro.log
// (~/.local/state/rastro/rastro.log).
QString caminhoArquivoLog();

// Installs the file handler (once; further calls do nothing). A file that
// cannot be opened leaves only the previous handler.
void instalarArquivoLog();
// Restores the previous handler and closes the file. Must run before the
// code of the handler is unloaded.
void removerArquivoLog();

} // namespace rastro
