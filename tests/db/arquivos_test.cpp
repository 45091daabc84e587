// The embedded database's files checked at connect: a damaged page, and a
// folder or file this station cannot write, are refused naming the file.
#include "apoio_db.h"
#include "consulta.h"
#include "erro.h"
#include "motor_sqlite.h"
#include "verificacao_sqlite.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <sys/wait.h>
#include <unistd.h>

namespace rastro::teste {
namespace {

// Fixture that fills a schema file with enough rows to have pages to damage, then closes the
// connection so that each test makes its own c.abrir(p) and runs the checks done at connect.
// p.criarSeAusente is cleared before the tests reopen those same files with p.
class ArquivosBanco : public BancoVazioTeste {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(abrirBanco(QStringLiteral("RASTRO")));
        Consulta ddl(c);
        ddl.setSql(QStringLiteral("CREATE TABLE ORBIS_PEC.CARGA (ID INTEGER PRIMARY KEY, TEXTO VARCHAR2(200))"));
        ddl.executar();
        // All 3000 inserts run in one transaction, committed before fechar(), so every row is in
        // the files the tests reopen.
        c.iniciarTransacao();
        // Each TEXTO is "linha i " repeated eight times (i = 12 gives 9 × 8 = 72 characters). 3000
        // such rows spread the table over many pages, so that page 20 exists for PaginaDanificada.
        for (int i = 0; i < 3000; ++i) {
            Consulta q(c);
            q.setSql(QStringLiteral("INSERT INTO ORBIS_PEC.CARGA (ID, TEXTO) VALUES (:ID, :TEXTO)"));
            q.setInteiro(QStringLiteral("ID"), Valor(qint64(i)));
            q.setTexto(QStringLiteral("TEXTO"), Valor(QStringLiteral("linha %1 ").arg(i).repeated(8)));
            q.executar();
        }
        c.confirmarTransacao();
        c.fechar();
        p.criarSeAusente = false;
    }

    // Overwrites one page of a file with garbage, as a failing disk would.
    static void danificarPagina(const QString &arquivo, int pagina)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The file must reach past the end of the page being overwritten. For page 20 that is more
        // than 21 × 4096 = 86016 bytes. A smaller file stops the test here instead of writing past
        // its end.
        ASSERT_GT(f.size(), qint64(pagina + 1) * 4096) << arquivo.toStdString();
        f.seek(qint64(pagina) * 4096);
        f.write(QByteArray(4096, '\x5a'));
    }
};

TEST_F(ArquivosBanco, ArquivoInteiroConecta)
{
    // Baseline: untouched files connect and all 3000 rows are counted. The refusals in the other
    // tests therefore come from the damage or the permissions, not from SetUp.
    c.abrir(p);
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM ORBIS_PEC.CARGA"));
    q.abrir();
    EXPECT_EQ(q.campo(QStringLiteral("N")).comoInteiro(), 3000);
}

TEST_F(ArquivosBanco, PaginaDanificadaRecusaAConexaoNomeandoOArquivo)
{
    // Only the file that holds schema ORBIS_PEC is damaged, and the error message must contain
    // that same path.
    const QString arquivo = caminhoEsquemaSqlite(p.banco, QStringLiteral("ORBIS_PEC"));
    danificarPagina(arquivo, 20);
    try {
        c.abrir(p);
        ADD_FAILURE() << "conectou a um arquivo danificado";
    } catch (const ErroBanco &e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("danificado"))) << e.what();
        EXPECT_TRUE(e.mensagem().contains(arquivo)) << e.what();
    }
    // After a refused connect the connection must not report itself open.
    EXPECT_FALSE(c.aberta());
}

// Runs the write-permission check as an unprivileged user (root writes anywhere)
// and returns its message, empty when it passed.
QString verificarComoUsuarioComum(const QString &banco)
{
    // The child sends its result through the pipe and exits with 0, or with 2 if it could not
    // change ids. The parent reads until end of file and then reaps the child.
    int canal[2];
    if (pipe(canal) != 0)
        return QStringLiteral("pipe");
    const pid_t filho = fork();
    if (filho == 0) {
        close(canal[0]);
        // Only a root process changes ids. The group goes first, because after setuid a non-root
        // process can no longer change its group. Otherwise the check runs with the caller's own
        // rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        QByteArray saida;
        try {
            verificarPermissaoGravacaoSqlite(banco);
        } catch (const ErroBanco &e) {
            saida = e.mensagem().toUtf8();
        }
        (void)!write(canal[1], saida.constData(), size_t(saida.size()));
        _exit(0);
    }
    // The parent must close its write end, or read() would never see end of file and the loop
    // would block.
    close(canal[1]);
    QByteArray lido;
    char buf[512];
    ssize_t n;
    while ((n = read(canal[0], buf, sizeof buf)) > 0)
        lido.append(buf, n);
    close(canal[0]);
    int estado = 0;
    waitpid(filho, &estado, 0);
    // A child that exited with 2 (ids not changed) or did not exit normally fails here. Its
    // message is still returned.
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    return QString::fromUtf8(lido);
}

TEST_F(ArquivosBanco, SemPermissaoDeGravacaoNomeiaPastaEArquivo)
{
    const QString pasta = QFileInfo(p.banco).absolutePath();
    const auto todos = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOwner
                       | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QString pec = caminhoEsquemaSqlite(p.banco, QStringLiteral("ORBIS_PEC"));
    const bool root = geteuid() == 0;

    // A folder the station cannot write (its journals live there).
    ASSERT_TRUE(QFile::setPermissions(pasta, todos));
    // With the folder read-only, the message must mention "pasta" and the folder's path.
    QString m = verificarComoUsuarioComum(p.banco);
    EXPECT_TRUE(m.contains(QStringLiteral("pasta")) && m.contains(pasta)) << m.toStdString();

    // A writable folder with one read-only file: that file is named.
    ASSERT_TRUE(QFile::setPermissions(pasta, todos | QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                                 | QFileDevice::WriteOther));
    // Every file is made writable to the user the check runs as. When the test runs as root, the
    // check runs under another id, which falls under "other", so WriteOther is granted. Otherwise
    // the check runs as the owner, so WriteOwner is granted.
    for (const QString &a : QDir(pasta).entryList(QDir::Files))
        QFile::setPermissions(QDir(pasta).filePath(a),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                  | (root ? QFileDevice::WriteOther : QFileDevice::WriteOwner));
    // Now only the ORBIS_PEC file lacks write, so the message must name that file.
    QFile::setPermissions(pec, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    m = verificarComoUsuarioComum(p.banco);
    EXPECT_TRUE(m.contains(pec)) << m.toStdString();

    // Everything writable again: the check passes.
    QFile::setPermissions(pec, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                   | QFileDevice::WriteOther);
    EXPECT_EQ(verificarComoUsuarioComum(p.banco), QString());
    // Leaves the folder writable by its owner once the test ends.
    QFile::setPermissions(pasta, todos | QFileDevice::WriteOwner);
}

} // namespace
} // namespace rastro::teste
