#pragma once
// Whether this process can show windows: the test Qt's platform start-up
// would make, done without starting it (a QApplication that finds no
// display aborts the whole process, host included).
#include <QString>

namespace rastro {

// True when the platform Qt would choose (QT_QPA_PLATFORM, else the session
// type and the build's default) can start: offscreen and the other
// platforms without a display server always can; xcb when the X server of
// DISPLAY accepts a connection; wayland when the compositor's socket
// accepts one. Otherwise false, and `motivo` (when given) says why, in
// Portuguese, in one line.
bool TelaGraficaDisponivel(QString *motivo = nullptr);

} // namespace rastro
