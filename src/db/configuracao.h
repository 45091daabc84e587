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

// The one rule for the role password, checked where it is set (database creation)
// and where it is used (every connect): SET ROLE takes no bind variable, so the
// password goes into the statement text and only a plain word is accepted (the
// deployed passwords are capital letters and digits). Throws Erro otherwise.
void validarSenhaPapel(const QString &senha);

// Reads a small settings file of `[section]` and `key=value` lines (blank lines
// and lines starting with ";" or "#" skipped), calling `linha` with the section
// in lower case, the key and the value, both trimmed. A file that cannot be
// opened gives no line.
void lerArquivoIni(const QString &arquivo,
                   const std::function<void(const QString &secao, const QString &chave, const QString &valor)> &linha);

} // namespace rastro
