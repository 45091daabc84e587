#pragma once
// "PORT.INI": one section per reader port, named after the port component
// ("ComPort", "ComPortRFID"), holding its basic settings as text:
//
//   [ComPort]
//   Port=COM1
//   BaudRate=9600            (or Custom, with CustomBaudRate=<rate>)
//   StopBits=1               (1, 1.5, 2)
//   DataBits=8               (5 to 8)
//   Parity=None              (None, Odd, Even, Mark, Space)
//   FlowControl=None         (Hardware, Software, None, Custom)
//
// Lines end in CR LF. Writing one section keeps the file's other sections
// and any other keys of that section as they are.
#include "porta_serial.h"

#include <QList>
#include <QPair>
#include <QString>

namespace rastro {

using ChavesIni = QList<QPair<QString, QString>>;

// The keys and value texts of one port's section, in file order.
ChavesIni ChavesConfiguracaoPorta(const ConfiguracaoPortaSerial &c);

// Reads the settings back from the keys of a section; keys that are missing
// or hold an unknown text leave that setting as it was. False when the
// section has none of the keys.
bool ConfiguracaoPortaDeChaves(const ChavesIni &chaves, ConfiguracaoPortaSerial &c);

// Writes (replaces) the given keys in one section of an INI file, creating
// the file and the section when missing; removes the keys in `remover`.
// False on any failure; the file is replaced atomically.
bool GravarSecaoIni(const QString &arquivo, const QString &secao, const ChavesIni &chaves,
                    const QStringList &remover = {});

// The keys of one section, in file order; empty when the file or the
// section is missing.
ChavesIni LerSecaoIni(const QString &arquivo, const QString &secao);

// Reads a port's section (the port component's name) from an INI file.
bool LerConfiguracaoPorta(const QString &arquivo, const QString &secao, ConfiguracaoPortaSerial &c);

} // namespace rastro
