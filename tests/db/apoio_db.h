#pragma once
// Shared fixture of the database layer's tests: an empty embedded database
// (main file plus the attached schema files) in a temporary folder.
#include "conexao.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rastro::teste {

inline void garantirApp()
{
    static int argc = 1;
    static char nome[] = "t";
    static char *argv[] = {nome, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

class BancoVazioTeste : public ::testing::Test {
protected:
    void abrirBanco(const QString &usuario)
    {
        garantirApp();
        ASSERT_TRUE(dir.isValid());
        p.banco = dir.filePath(QStringLiteral("teste.db"));
        p.usuario = usuario;
        p.criarSeAusente = true;
        c.abrir(p);
    }

    QTemporaryDir dir;
    ParametrosConexao p;
    Conexao c;
};

} // namespace rastro::teste
