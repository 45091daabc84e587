#pragma once
// The global data module: the module's one database connection and the
// set-up of every database session it opens.
#include "conexao.h"

#include <QString>

namespace rastro {

class DescricaoConexao;

class TGlobal_Library {
public:
    TGlobal_Library();
    ~TGlobal_Library();
    TGlobal_Library(const TGlobal_Library &) = delete;
    TGlobal_Library &operator=(const TGlobal_Library &) = delete;

    // The main connection. Its after-connect handler is
    // DBXConnectionAfterConnect, so every (re)connect repeats the set-up.
    Conexao DBXConnection;

    // The extra connection parameter "DEFAULT COMPANY", as the description
    // gave it.
    QString defaultCompany;

    // Takes database, user, password, driver and "DEFAULT COMPANY" from the
    // description and (re)opens DBXConnection. Any failure propagates and
    // leaves the connection closed.
    void Conectar(const DescricaoConexao &descricao);

    // Session set-up, in this order: the role ORBIS_USER with its password
    // (rastro::senhaPapelBanco), the NLS parameters, the session company.
    void DBXConnectionAfterConnect(Conexao &c);
};

// The session set-up on any connection: the three statements of
// DBXConnectionAfterConnect with `defaultCompany` as the company text.
void ConfigurarSessao(Conexao &c, const QString &defaultCompany);

// The module global. Null before CriarGlobalLibrary and after
// LiberarGlobalLibrary.
TGlobal_Library *Global_Library();
TGlobal_Library &CriarGlobalLibrary(); // creates it when absent
void LiberarGlobalLibrary();           // closes the connection and frees it

// DBXConnection of the global data module; raises Erro when the module has
// no data module.
Conexao &ConexaoPrincipal();

} // namespace rastro
