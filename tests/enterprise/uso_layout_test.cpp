// The label-layout use counter on the embedded database, whose schemas are
// separate files: a registration and the use of the label it printed are
// written in one transaction over two files (ORBIS_PEC, ORBIS_VEN), and a
// commit over several WAL files is atomic only per file. Whatever part of
// the commit is lost (a failed write of either file, the process killed
// between the two), the counter never contradicts the registrations once a
// connection is opened again.
#include "apoio_enterprise.h"
#include "db/motor_sqlite.h"
#include "support/vfs_contador.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace rastro;
using namespace rastro::teste;

namespace {

const QString BlocoUsoLayout =
    QStringLiteral(" begin \n   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ");
constexpr int Layout = 1;

class UsoLayoutTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        VfsContador::instalar();
        banco = std::make_unique<BancoDemoTeste>();
        usosAntes = usos(c());
        lote = valor(c(), QStringLiteral("SELECT MIN(ID_LOTE_ABATE) FROM ORBIS_PEC.LOTE_ABATE")).comoInteiro();
    }
    void TearDown() override
    {
        VfsContador::falharEscrita({});
        VfsContador::aoEscrever({}, {});
    }

    Conexao &c() { return banco->conexao(); }
    // The write-ahead log of one schema's file (its name: SQLite names the
    // files by their full path).
    QString logDoEsquema(const QString &esquema) const
    {
        return QFileInfo(caminhoEsquemaSqlite(banco->caminho(), esquema)).fileName() + QStringLiteral("-wal");
    }

    static qint64 usos(Conexao &k)
    {
        return valor(k, QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM ORBIS_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"))
            .comoInteiro();
    }
    static qint64 registros(Conexao &k, const QString &brinco)
    {
        return valor(k, QStringLiteral("SELECT COUNT(*) FROM ORBIS_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = :B"),
                     {{"B", TipoParametro::Texto, Valor(brinco)}})
            .comoInteiro();
    }
    // The counter as a station sees it when it starts.
    qint64 usosAoAbrir()
    {
        Conexao outra;
        outra.abrir(banco->parametros());
        return usos(outra);
    }

    // A registration and its label's use, in one transaction, as the
    // station's commit writes them.
    void registrar(Conexao &k, const QString &brinco, qint64 id, qint64 sequencia)
    {
        k.desfazerTransacao();
        k.iniciarTransacao();
        executar(k,
                 QStringLiteral("INSERT INTO ORBIS_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                                "NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO) "
                                "VALUES (:ID, :D, 1, :B, :L, :S, 'NR')"),
                 {{"ID", TipoParametro::Float, Valor(id)},
                  {"D", TipoParametro::Data, Valor(banco->dataAbate())},
                  {"B", TipoParametro::Texto, Valor(brinco)},
                  {"L", TipoParametro::Float, Valor(lote)},
                  {"S", TipoParametro::Float, Valor(sequencia)}});
        executar(k, BlocoUsoLayout, {{"ID_LAYOUT_EXP", TipoParametro::Float, Valor(Layout)}});
        k.confirmarTransacao();
    }

    std::unique_ptr<BancoDemoTeste> banco;
    qint64 usosAntes = 0;
    qint64 lote = 0;
};

struct CasoArquivo {
    const char *nome;
    const char *esquema; // the file whose write fails
    bool registroFica;   // the other file's part of the commit holds
};
void PrintTo(const CasoArquivo &c, std::ostream *os)
{
    *os << c.nome;
}

class FalhaDeUmArquivo : public UsoLayoutTeste, public ::testing::WithParamInterface<CasoArquivo> {};

// The write of each file fails in turn (a full disk) while the commit
// writes it: the counter always counts exactly the registrations that
// stayed, and the connection keeps working once the disk has room.
TEST_P(FalhaDeUmArquivo, ContadorSegueOsRegistros)
{
    const CasoArquivo &caso = GetParam();
    const QString log = logDoEsquema(QString::fromLatin1(caso.esquema));
    VfsContador::falharEscrita([log](const QString &nome) { return nome.endsWith(u'/' + log); });
    EXPECT_THROW(registrar(c(), QStringLiteral("USO0001"), 970001, 97001), ErroBanco);
    c().desfazerTransacao();
    VfsContador::falharEscrita({});

    const qint64 ficou = registros(c(), QStringLiteral("USO0001"));
    EXPECT_EQ(ficou, caso.registroFica ? 1 : 0);
    EXPECT_EQ(usosAoAbrir(), usosAntes + ficou);

    // The same connection goes on: the next label counts every use.
    registrar(c(), QStringLiteral("USO0002"), 970002, 97002);
    EXPECT_EQ(usos(c()), usosAntes + ficou + 1);
    EXPECT_EQ(usosAoAbrir(), usosAntes + ficou + 1);
}

INSTANTIATE_TEST_SUITE_P(Arquivos, FalhaDeUmArquivo,
                         ::testing::Values(CasoArquivo{"registros", "ORBIS_PEC", false},
                                           CasoArquivo{"layouts", "ORBIS_VEN", true}),
                         [](const ::testing::TestParamInfo<CasoArquivo> &i) { return std::string(i.param.nome); });

// The process is killed between the two files of the commit (the
// registrations' file committed, the layouts' not yet written): the next
// connection finds the use and counts it.
TEST_F(UsoLayoutTeste, QuedaEntreOsDoisArquivos)
{
    const QString logLayouts = logDoEsquema(QStringLiteral("ORBIS_VEN"));
    const ParametrosConexao parametros = banco->parametros();
    // No connection crosses the fork: the child opens its own.
    c().fechar();
    constexpr int Morto = 42;
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        try {
            Conexao k;
            k.abrir(parametros);
            VfsContador::aoEscrever([logLayouts](const QString &nome) { return nome.endsWith(u'/' + logLayouts); },
                                    [] { ::_exit(Morto); });
            registrar(k, QStringLiteral("USO0003"), 970003, 97003);
        } catch (...) {
        }
        ::_exit(1);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), Morto) << "the commit never reached the layouts' file";

    c().abrir(parametros);
    EXPECT_EQ(registros(c(), QStringLiteral("USO0003")), 1);
    EXPECT_EQ(usos(c()), usosAntes + 1);
}

// A database made before the uses had rows of their own gets their tables
// when it is opened, and counts on from the counter it had.
TEST_F(UsoLayoutTeste, BancoAnteriorGanhaAsTabelas)
{
    executar(c(), QStringLiteral("DROP TABLE ORBIS_PEC.USO_LAYOUT_EXP"));
    executar(c(), QStringLiteral("DROP TABLE ORBIS_VEN.USO_LAYOUT_EXP_CONTADO"));
    c().fechar();
    c().abrir(banco->parametros());
    registrar(c(), QStringLiteral("USO0004"), 970004, 97004);
    EXPECT_EQ(usos(c()), usosAntes + 1);
    EXPECT_EQ(usosAoAbrir(), usosAntes + 1);
}

} // namespace
