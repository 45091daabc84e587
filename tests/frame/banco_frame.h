#pragma once
// Test fixtures of the module frame: a temporary enterprise database on
// SQLite (schema, role password and NLS settings, no demo data) and a
// recorder of the statements each new session runs.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace rastro {
class Conexao;
}

namespace frameteste {

// Qt needs an application object to load the SQL driver plugins.
void garantirAplicacao();

inline const char *senhaPapelTeste() { return "SENHAPAPELTESTE2024ABCDEFGHIJ"; }

class BancoFrame {
public:
    // `senhaPapel`: the role password the database is made with.
    explicit BancoFrame(const QString &senhaPapel = QString::fromLatin1(senhaPapelTeste()));
    QString caminho() const { return m_caminho; }
    // A connection description of this database, with `extra` lines.
    QByteArray descricao(const QByteArray &extra = "DEFAULT COMPANY=12") const;
    // Runs Oracle SQL on a connection that skips the session set-up.
    void executar(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_caminho;
};

// Every SQLite session opened after instalar() records the statements that
// call the session routines (role, NLS, company), and can be told to make
// one of those routines fail.
struct GravadorSessao {
    static void instalar();
    static void iniciar();               // clears and starts recording
    static QStringList comandos();
    static void falharRotina(const QString &nomeEngine, int argumentos); // empty name: none
};

} // namespace frameteste
