#pragma once
// Deployment settings of the module that are not in the database.
#include <QString>

namespace rastro {

// The password of the database role ORBIS_USER: environment variable
// RASTRO_ROLE_PASSWORD, else the file $XDG_CONFIG_HOME/rastro/role-password
// (~/.config/rastro/role-password), which must be readable by its owner
// only. Throws Erro when neither is usable. Never log the result.
QString senhaPapelBanco();
QString caminhoArquivoSenhaPapel();

} // namespace rastro
