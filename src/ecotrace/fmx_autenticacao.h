#pragma once
// The ECOTRACE access data of a company: its CNPJ and the integration's
// login, password and address, read from the database at construction.
// SENHA is a secret: it goes only into the authentication request.
#include <QString>

namespace rastro {

class Conexao;

class TFMXAutenticacao {
public:
    TFMXAutenticacao(Conexao &ASQLConnection, int ACodigoEmpresa, const QString &ANomeAPI, int AIDAPI);

    QString CNPJ;
    QString EMAIL;
    QString SENHA;
    QString BASEURL;
    QString HOST;
    QString PORTA;
    Conexao *SQLCONNECTION = nullptr;
    QString DBNAME;

    // HOST and PORTA of an address: after "//", up to the first ":" (the
    // whole rest without one), and up to ten characters after that ":".
    static void separarHostPorta(const QString &url, QString *host, QString *porta);
    static QString limparCnpj(const QString &cgc);
};

} // namespace rastro
