/*
 * Owns the global data module and the session set-up that every connection repeats. Conectar reads
 * the description, stores the company text and opens DBXConnection. The open then triggers the
 * after-connect hook installed in the constructor, which runs ConfigurarSessao. The unique_ptr
 * global is the single instance: created on demand, freed by LiberarGlobalLibrary.
 */
#include "global_library.h"

#include "configuracao.h"
#include "consulta.h"
#include "descricao_conexao.h"
#include "erro.h"
#include "log.h"
#include "rotinas.h"

#include <QRegularExpression>
#include <memory>

namespace rastro {

namespace {

std::unique_ptr<TGlobal_Library> g_globalLibrary;

} // namespace

TGlobal_Library::TGlobal_Library()
{
    // The hook captures this, so it is only valid while this object lives.
    DBXConnection.aposConectar = [this](Conexao &c) { DBXConnectionAfterConnect(c); };
}

TGlobal_Library::~TGlobal_Library()
{
    // The hook is cleared before closing, so nothing calls back into an object being destroyed.
    DBXConnection.aposConectar = nullptr;
    DBXConnection.fechar();
}

void TGlobal_Library::Conectar(const DescricaoConexao &descricao)
{
    // Parameters are read first, so a bad description throws before the current connection is
    // touched.
    const ParametrosConexao p = parametrosDaDescricao(descricao);
    if (!descricao.possui(QLatin1String(NomeDriver)))
        qCInfo(lcFrame).noquote() << "Descrição da conexão sem DRIVER; usando o padrão" << nomeDriverPadrao();
    // Stored before abrir, because the after-connect hook reads it during the open.
    defaultCompany = descricao.valor(QLatin1String(NomeEmpresaPadrao));
    qCInfo(lcFrame).noquote() << "Conectando: driver" << nomeDriver(p.driver) << "banco" << p.banco
                              << "usuário" << p.usuario << "DEFAULT COMPANY" << defaultCompany;
    if (DBXConnection.aberta())
        DBXConnection.fechar();
    DBXConnection.abrir(p);
    qCInfo(lcFrame) << "Conectado.";
}

void TGlobal_Library::DBXConnectionAfterConnect(Conexao &c)
{
    ConfigurarSessao(c, defaultCompany);
}

void ConfigurarSessao(Conexao &c, const QString &defaultCompany)
{
    // The role password is quoted by citarSenhaPapel before being joined into the statement text.
    const QString senha = citarSenhaPapel(senhaPapelBanco());
    {
        // Each statement runs in its own scope, so its Consulta is destroyed before the next one
        // starts.
        Consulta q(c);
        q.setSql(QStringLiteral("SET ROLE ORBIS_USER IDENTIFIED BY ") + senha);
        q.executar();
    }
    {
        Consulta q(c);
        q.setSql(QStringLiteral("BEGIN ORBIS.SET_NLS_PARAMETERS; END;"));
        q.executar();
    }
    // A company text that is empty or not numeric sets company 0.
    DefinirEmpresaSessao(c, empresaDoTexto(defaultCompany));
}

TGlobal_Library *Global_Library()
{
    return g_globalLibrary.get();
}

TGlobal_Library &CriarGlobalLibrary()
{
    // Calling this again returns the existing instance without creating a new one.
    if (!g_globalLibrary)
        g_globalLibrary = std::make_unique<TGlobal_Library>();
    return *g_globalLibrary;
}

void LiberarGlobalLibrary()
{
    g_globalLibrary.reset();
}

Conexao &ConexaoPrincipal()
{
    // Only the module's absence is checked; a closed connection is still returned.
    if (!g_globalLibrary)
        throw Erro(QStringLiteral("O módulo não está conectado ao banco de dados: chame DBSyncXE antes."));
    return g_globalLibrary->DBXConnection;
}

} // namespace rastro
