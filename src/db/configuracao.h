#pragma once
// Deployment settings of the module that are not in the database.
#include <QString>

#include <functional>

namespace rastro {

// The password of the database role ORBIS_USER: environment variable
// RASTRO_ROLE_PASSWORD, else the file $XDG_CONFIG_HOME/rastro/role-password
// (~/.config/rastro/role-password), which must be readable by its owner
// only. Throws Erro when neither is usable. Never log the result.
QString senhaPapelBanco();
QString caminhoArquivoSenhaPapel();

// The one rule for the role password on every engine, checked where it is set
// (database creation) and where it is used (every connect): SET ROLE takes no
// bind variable, so the password goes into the statement text, between double
// quotes as Oracle allows (citarSenhaPapel). Accepted: 1 to 30 printable ASCII
// characters other than blank, '"', ':' and '?' (a leading digit, '_', '$'
// and '#' included). Throws Erro otherwise, without the password.
constexpr int TamanhoMaximoSenhaPapel = 30;
void validarSenhaPapel(const QString &senha);
// The password checked and between double quotes, for "SET ROLE r IDENTIFIED BY".
QString citarSenhaPapel(const QString &senha);

// Reads a small settings file of `[section]` and `key=value` lines (blank lines
// and lines starting with ";" or "#" skipped), calling `linha` with the section
// in lower case, the key and the value, both trimmed. A file that cannot be
// opened gives no line.
void lerArquivoIni(const QString &arquivo,
                   const std::function<void(const QString &secao, const QString &chave, const QString &valor)> &linha);

} // namespace rastro
