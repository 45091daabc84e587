// The module's C entry points called through the real shared library,
// loaded with dlopen as a host loads it. This process has no Qt application
// object while the module runs, like a host that is not built on Qt.
#include "banco_frame.h"
#include "rastro_modulo.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Entry points resolved from one dlopen handle; all of them stay null until carregar() succeeds.
struct Modulo {
    void *handle = nullptr;
    RastroDBSyncXE dbSyncXE = nullptr;
    RastroSetEmpresa setEmpresa = nullptr;
    RastroLibExit libExit = nullptr;
    RastroUltimoErro ultimoErro = nullptr;
    RastroVerificarConexao verificarConexao = nullptr;

    void carregar()
    {
        // RTLD_NOW resolves every symbol at load time, so missing dependencies fail here rather
        // than at the first call. RTLD_LOCAL keeps the module's symbols out of the global
        // namespace, as a host would load it.
        handle = dlopen(RASTRO_MODULO_ARQUIVO, RTLD_NOW | RTLD_LOCAL);
        // A failed ASSERT returns only from carregar(), but gtest then skips the test body because
        // SetUp has a fatal failure.
        ASSERT_NE(handle, nullptr) << dlerror();
        dbSyncXE = reinterpret_cast<RastroDBSyncXE>(dlsym(handle, "DBSyncXE"));
        setEmpresa = reinterpret_cast<RastroSetEmpresa>(dlsym(handle, "SetEmpresa"));
        libExit = reinterpret_cast<RastroLibExit>(dlsym(handle, "LibExit"));
        ultimoErro = reinterpret_cast<RastroUltimoErro>(dlsym(handle, "UltimoErro"));
        verificarConexao = reinterpret_cast<RastroVerificarConexao>(dlsym(handle, "VerificarConexao"));
        ASSERT_TRUE(dbSyncXE && setEmpresa && libExit && ultimoErro && verificarConexao);
    }
    void descarregar()
    {
        // The handle is reset so that TearDown after an explicit descarregar() does not call
        // dlclose twice.
        if (handle)
            dlclose(handle);
        handle = nullptr;
    }
    QString erro() const { return QString::fromUtf8(ultimoErro()); }
    // On failure this records a test failure and returns an empty string; the text pointer is read
    // only on success.
    QString verificar()
    {
        const char *texto = nullptr;
        const int r = verificarConexao(&texto);
        EXPECT_EQ(r, RASTRO_OK) << erro().toStdString();
        return r == RASTRO_OK ? QString::fromUtf8(texto) : QString();
    }
};

// The station name the tests expect: the host name cut to 15 characters and upper-cased. The
// buffer is zeroed and one byte is held back, so the name stays terminated even if gethostname
// truncates it.
QString computador()
{
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    return QString::fromLocal8Bit(nome).left(15).toUpper();
}

class FrameModulo : public ::testing::Test {
protected:
    // One database for the whole suite, shared by every test.
    static void SetUpTestSuite()
    {
        // The database is made with a Qt application object of the test's
        // own, gone before the module is loaded.
        frameteste::garantirAplicacao();
        banco = new frameteste::BancoFrame;
        // Deleting the test's own application object leaves the process without one, as a host not
        // built on Qt would be; SetUp checks this before each test.
        delete QCoreApplication::instance();
    }
    static void TearDownTestSuite()
    {
        delete banco;
        banco = nullptr;
    }
    void SetUp() override
    {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        // The module reads the role password from this variable, and each test sets it afresh
        // because the failure cases change it.
        qputenv("RASTRO_ROLE_PASSWORD", frameteste::senhaPapelTeste());
        qunsetenv("ClientName");
        // A separate log per test inside its own temporary directory, so lerLog() sees only that
        // test's entries.
        qputenv("RASTRO_LOG_FILE", log.filePath(QStringLiteral("rastro.log")).toUtf8());
        m.carregar();
    }
    void TearDown() override
    {
        // Called even when the test already called LibExit, so the module must accept a second
        // call.
        if (m.libExit)
            m.libExit();
        m.descarregar();
    }

    QString lerLog() const
    {
        QFile f(log.filePath(QStringLiteral("rastro.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static frameteste::BancoFrame *banco;
    QTemporaryDir log;
    Modulo m;
};

frameteste::BancoFrame *FrameModulo::banco = nullptr;

TEST_F(FrameModulo, ExportaSoAsEntradasDoModulo)
{
    // These internal names must not resolve, so that only the module's C entry points are
    // exported.
    for (const char *interno : {"_ZN6rastro11NomeEstacaoEv", "_ZN6rastro15TGlobal_LibraryC1Ev",
                                "_ZN6rastro7Conexao5abrirERKNS_17ParametrosConexaoE"})
        EXPECT_EQ(dlsym(m.handle, interno), nullptr) << interno;
}

TEST_F(FrameModulo, FalhasDeConexaoDeixamOModuloUtilizavel)
{
    // A new empty directory, so falta.db surely does not exist.
    QTemporaryDir vazio;
    // Nothing works before DBSyncXE.
    EXPECT_EQ(m.setEmpresa(3), RASTRO_ERRO);
    EXPECT_TRUE(m.erro().contains(QStringLiteral("não está conectado"))) << m.erro().toStdString();

    struct Caso {
        const char *nome;
        QByteArray descricao;
        QByteArray senhaPapel;
        const char *trecho;
    };
    // Each case sets its role password, or the test one when `senhaPapel` is empty, and must fail
    // with the given text in the error. The test password must never appear in that error.
    const std::vector<Caso> falhas = {
        {"arquivo_ausente",
         "DRIVER=SQLITE\r\nSERVER NAME=" + vazio.filePath(QStringLiteral("falta.db")).toUtf8(), {}, "não encontrado"},
        {"driver_desconhecido", banco->descricao("DEFAULT COMPANY=1").replace("DRIVER=SQLITE", "DRIVER=DB2"), {},
         "DB2"},
        {"senha_do_papel_errada", banco->descricao(), "OUTRASENHA", "ORA-01979"},
        {"sem_banco", "USER NAME=x", {}, "SERVER NAME"},
        {"empresa_fora_do_intervalo", banco->descricao("DEFAULT COMPANY=99999999999"), {}, "fora do intervalo"},
    };
    for (const auto &c : falhas) {
        qputenv("RASTRO_ROLE_PASSWORD", c.senhaPapel.isEmpty() ? QByteArray(frameteste::senhaPapelTeste()) : c.senhaPapel);
        EXPECT_EQ(m.dbSyncXE(nullptr, nullptr, c.descricao.constData()), RASTRO_ERRO) << c.nome;
        EXPECT_TRUE(m.erro().contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << m.erro().toStdString();
        EXPECT_FALSE(m.erro().contains(QLatin1String(frameteste::senhaPapelTeste()))) << c.nome;
    }
    // A null description also fails, and it must still leave a message.
    EXPECT_EQ(m.dbSyncXE(nullptr, nullptr, nullptr), RASTRO_ERRO);
    EXPECT_FALSE(m.erro().isEmpty());

    // The same module connects afterwards, names in any letter case.
    qputenv("RASTRO_ROLE_PASSWORD", frameteste::senhaPapelTeste());
    // Lower-case names and LF-only line breaks must still connect the same module after all those
    // failures.
    const QByteArray minusculas = "driver=SQLITE\nserver name=" + banco->caminho().toUtf8() + "\ndefault company=12";
    ASSERT_EQ(m.dbSyncXE(nullptr, nullptr, minusculas.constData()), RASTRO_OK) << m.erro().toStdString();
    // A successful call clears the previous error.
    EXPECT_EQ(m.erro(), QString());

    const QString texto = m.verificar();
    const QStringList linhas = texto.split(u'\n');
    ASSERT_EQ(linhas.size(), 3) << texto.toStdString();
    // The date follows the DD/MM/YYYY format that BancoFrame stored, followed by the time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data/hora do servidor: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(linhas[0])
                    .hasMatch())
        << linhas[0].toStdString();
    EXPECT_EQ(linhas[1], QStringLiteral("Empresa: 12"));
    EXPECT_EQ(linhas[2], QStringLiteral(u"Estação: ") + computador());

    EXPECT_EQ(m.setEmpresa(3), RASTRO_OK) << m.erro().toStdString();
    EXPECT_TRUE(m.verificar().contains(QStringLiteral("\nEmpresa: 3\n")));
    // A code out of range is refused and the session keeps its company.
    EXPECT_EQ(m.setEmpresa(99999999999.0), RASTRO_ERRO);
    EXPECT_TRUE(m.erro().contains(QStringLiteral("99999999999"))) << m.erro().toStdString();
    EXPECT_TRUE(m.verificar().contains(QStringLiteral("\nEmpresa: 3\n")));

    // LibExit frees the data module: the connection is gone.
    EXPECT_EQ(m.libExit(), RASTRO_OK);
    const char *texto2 = nullptr;
    // After LibExit the output pointer is left null.
    EXPECT_EQ(m.verificarConexao(&texto2), RASTRO_ERRO);
    EXPECT_EQ(texto2, nullptr);
    EXPECT_TRUE(m.erro().contains(QStringLiteral("não está conectado")));
}

TEST_F(FrameModulo, SemDefaultCompanyAEmpresaEZero)
{
    const QByteArray d = "DRIVER=SQLITE\r\nSERVER NAME=" + banco->caminho().toUtf8() + "\r\nUSER NAME=x\r\n";
    ASSERT_EQ(m.dbSyncXE(nullptr, nullptr, d.constData()), RASTRO_OK) << m.erro().toStdString();
    EXPECT_TRUE(m.verificar().contains(QStringLiteral("\nEmpresa: 0\n")));
    // A null output pointer is refused even while connected.
    EXPECT_EQ(m.verificarConexao(nullptr), RASTRO_ERRO);
}

TEST_F(FrameModulo, ReconectaDepoisDeLibExitEDescarga)
{
    ASSERT_EQ(m.dbSyncXE(nullptr, nullptr, banco->descricao("DEFAULT COMPANY=5").constData()), RASTRO_OK)
        << m.erro().toStdString();
    EXPECT_EQ(m.libExit(), RASTRO_OK);
    m.descarregar();
    // Once the module is unloaded, no application object remains, so the module does not leave
    // behind the one it creates.
    EXPECT_EQ(QCoreApplication::instance(), nullptr); // the module's own application object is gone
    m.carregar();
    ASSERT_EQ(m.dbSyncXE(nullptr, nullptr, banco->descricao("DEFAULT COMPANY=6").constData()), RASTRO_OK)
        << m.erro().toStdString();
    EXPECT_TRUE(m.verificar().contains(QStringLiteral("\nEmpresa: 6\n")));
}

TEST_F(FrameModulo, LogComComandosESemSenha)
{
    // What QT_LOGGING_RULES="rastro.*.debug=true" does for an operator; the
    // rules live in QtCore, shared with the module.
    QLoggingCategory::setFilterRules(QStringLiteral("rastro.*.debug=true"));
    ASSERT_EQ(m.dbSyncXE(nullptr, nullptr, banco->descricao("DEFAULT COMPANY=12").constData()), RASTRO_OK)
        << m.erro().toStdString();
    EXPECT_EQ(m.setEmpresa(4), RASTRO_OK);
    EXPECT_EQ(m.libExit(), RASTRO_OK);
    const QString texto = lerLog();
    EXPECT_TRUE(texto.contains(QStringLiteral("rastro.frame: Conectando"))) << texto.toStdString();
    // Bound values appear in brackets after the statement in the log.
    EXPECT_TRUE(texto.contains(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END; [EMPRESA=4]")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("BEGIN ORBIS.SET_NLS_PARAMETERS; END;")));
    EXPECT_FALSE(texto.contains(QLatin1String(frameteste::senhaPapelTeste())));
}

} // namespace
