// On the demo database: the label of a confirmed animal arrives at the
// virtual label printer, "Ultima Etiqueta" and "Segunda Via" reprint it, and
// the preview command shows the same bytes without sending them; through a
// real cupsd raw queue the template (which selects UTF-8) arrives in UTF-8
// and the field-by-field layout in the code page, as the preview shows them.
#include "impressao_estacao.h"

#include "impressora_virtual_processo.h"
#include "servidor_cups.h"

#include "db/conexao.h"
#include "db/consulta.h"
#include "enterprise/banco_enterprise.h"
#include "enterprise/rotinas_sqlite.h"
#include "frame/global_library.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

const char kSenhaPapel[] = "LABELSTESTROLEPASSWORD0000001";

// Window stub for the demo. The date and the second-copy sequence are plain fields that the test
// sets. Any warning or information box fails the test through ADD_FAILURE, because every print in
// these runs must find its label.
class TelaDemo : public TelaImpressaoEtiqueta {
public:
    QDate data;
    double sequencia = 0;
    QDate dataAbate() const override { return data; }
    double sequenciaSegundaVia() const override { return sequencia; }
    // Zeroing here is what the print calls to leave second-copy mode, so the test sets the
    // sequence only after "Segunda Via" and just before Enter.
    void limparSequenciaSegundaVia() override { sequencia = 0; }
    void exibirPainelSequencia(bool) override {}
    void prepararSequenciaSegundaVia() override {}
    void MostrarAviso(const QString &t, int, bool) override { ADD_FAILURE() << t.toStdString(); }
    void mostrarInformacao(const QString &t) override { ADD_FAILURE() << t.toStdString(); }
};

class LabelsDemo : public ::testing::Test {
protected:
    // Each test gets a fresh demo database in its own temporary directory, plus a connection to
    // it.
    void SetUp() override
    {
        qputenv("ClientName", "ESTACAO01");
        // The same role password goes to the environment and, below, to the database creation as
        // senhaPapel, so the two always match.
        qputenv("RASTRO_ROLE_PASSWORD", kSenhaPapel);
        m_arquivo = m_dir.filePath(QStringLiteral("demo.db"));
        // A demo with 40 documents and no Ecotrace integration. After creation, m_data takes the
        // demo's slaughter date, so registrations and the window use the date its lots were made
        // for.
        OpcoesDemo demo;
        demo.documentos = 40;
        demo.integracaoEcotrace = false;
        OpcoesCriacao criacao;
        criacao.senhaPapel = QString::fromLatin1(kSenhaPapel);
        criarBancoSqlite(m_arquivo, demo, criacao);
        m_data = demo.dataAbate;

        // The routines are installed before abrir. The aposConectar hook set below runs
        // ConfigurarSessao on the connection as soon as it opens.
        instalarRotinasEnterpriseSqlite();
        ParametrosConexao p;
        p.driver = Driver::Sqlite;
        p.banco = m_arquivo;
        conexao.aposConectar = [](Conexao &c) { ConfigurarSessao(c, QStringLiteral("1")); };
        conexao.abrir(p);
    }

    // The registration a confirmation writes, with the station's badge rule
    // for labels printed here (the sequence, at least four digits).
    void registrar(int id, int sequencia)
    {
        // Takes the lowest lot id of the demo's date for the new registration. If no lot has that
        // date, min returns null.
        Consulta lote(conexao);
        lote.setSql(QStringLiteral("select min(id_lote_abate) from orbis_pec.lote_abate where data = :data"));
        lote.setData(QStringLiteral("data"), Valor(m_data));
        lote.abrir();
        Consulta q(conexao);
        q.setSql(QStringLiteral("insert into orbis_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, "
                                "cracha, numero_brinco, id_lote_abate, sequencia_abate, resultado_classificacao, "
                                "sexo) values (:id, :data, 1, :cracha, 'BR0000001', :lote, :seq, 'EX', 'M')"));
        q.setFloat(QStringLiteral("id"), id);
        q.setData(QStringLiteral("data"), Valor(m_data));
        // Left-pads the sequence with zeros to four digits: 37 gives "0037" and 5 gives "0005".
        // rightJustified does not truncate, so 12345 stays "12345".
        q.setTexto(QStringLiteral("cracha"), QString::number(sequencia).rightJustified(4, u'0'));
        q.setFloat(QStringLiteral("lote"), lote.campo(0));
        q.setFloat(QStringLiteral("seq"), sequencia);
        q.executar();
    }

    // The station's parameters as CarregarParametros reads them for company 1.
    DadosEtiquetaEstacao parametros()
    {
        Consulta q(conexao);
        // The left join keeps the parameters row when the configured layout has no row, leaving
        // LAYOUT_ATIVO and NOVO_LAYOUT null.
        q.setSql(QStringLiteral("select p.METODO_IDENTIFICA_ANIMAL_ABATE, p.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, "
                                "l.ATIVO LAYOUT_ATIVO, l.NOVO_LAYOUT from orbis_pec.parametros p "
                                "left join orbis_ven.layout_exp l on l.id_layout_exp = p.id_layout_etq_identifica_abate "
                                "where p.codigo_empresa = :EMPRESA"));
        q.setFloat(QStringLiteral("EMPRESA"), 1);
        q.abrir();
        DadosEtiquetaEstacao d;
        d.metodoIdentificaAnimalAbate = q.campo(QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"));
        d.idLayoutEtqIdentificaAbate = q.campo(QStringLiteral("ID_LAYOUT_ETQ_IDENTIFICA_ABATE"));
        d.layout_etiqueta_ativo = q.campo(QStringLiteral("LAYOUT_ATIVO"));
        d.novo_layout = q.campo(QStringLiteral("NOVO_LAYOUT"));
        // Company 1, the same company the query filtered on.
        d.defaultCompany = Valor(1);
        return d;
    }

    // What rastro-label-preview prints for a layout and a registration.
    QByteArray previa(int layout, int registro)
    {
        QProcess p;
        // Runs the preview binary on the same database file with resolution 1.
        p.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
                {QStringLiteral("--banco"), m_arquivo, QStringLiteral("--driver"), QStringLiteral("SQLITE"),
                 QStringLiteral("--layout"), QString::number(layout), QStringLiteral("--registro"),
                 QString::number(registro), QStringLiteral("--resolucao"), QStringLiteral("1")});
        // Allows 30 seconds (Qt takes milliseconds). A timeout or a non-zero exit records a
        // failure with the tool's stderr and returns an empty array, so the caller's comparison
        // also fails instead of going on with bad output.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().constData();
            return {};
        }
        return p.readAllStandardOutput();
    }

    // The directory holds the database and the field-by-field output file. Members are destroyed
    // in reverse order, so conexao closes before the directory and its files are removed.
    QTemporaryDir m_dir;
    QString m_arquivo;
    QDate m_data;
    Conexao conexao;
};

TEST_F(LabelsDemo, ConfirmedAnimalsLabelArrivesAtTheVirtualPrinterAndIsReprinted)
{
    // The virtual printer starts before anything prints. Its address is then used as the station's
    // printer port.
    ImpressoraVirtualProcesso impressora;
    QString motivo;
    ASSERT_TRUE(impressora.iniciar(&motivo)) << motivo.toStdString();

    TelaDemo tela;
    tela.data = m_data;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    ImpressaoEtiquetaEstacao impressao(conexao, tela, segundaVia, ultimaEtiqueta);
    DadosEtiquetaEstacao d = parametros();
    // The buttons and the commit's print act only when the method is "E". This checks that the
    // demo's parameters select it, so the rest of the test is not a no-op.
    ASSERT_EQ(d.metodoIdentificaAnimalAbate, Valor("E"));
    d.portaImpressora = impressora.endereco();

    // The commit's print step: inside the transaction, then committed.
    conexao.iniciarTransacao();
    // The registration is inserted on the same connection before the print, so the label query
    // sees the uncommitted row.
    registrar(900001, 37);
    d.idRegistroAbate = Valor(900001);
    d.numeroCracha = Valor("0037");
    impressao.ImprimirEtiqueta(d);
    conexao.confirmarTransacao();
    // Sequence 38 is registered after the commit, so it becomes the highest sequence of the date
    // when "Ultima Etiqueta" runs.
    registrar(900002, 38);

    impressao.B_UltimaEtiquetaClick(d); // the last of the day: sequence 38
    // Enters second-copy mode. The sequence 37 typed next, then Enter, reprints the first label.
    impressao.B_SegundaViaClick(d);
    tela.sequencia = 37;
    impressao.TeclaEnterSegundaVia(d);

    // Labels arrive in print order: the commit's 37, the last label 38, then the second copy of
    // 37.
    ASSERT_TRUE(impressora.aguardarEtiquetas(3));
    const QStringList etiquetas = impressora.etiquetas();
    ASSERT_EQ(etiquetas.size(), 3);
    const QByteArray primeira = ImpressoraVirtualProcesso::ler(etiquetas[0]);
    EXPECT_TRUE(primeira.startsWith("^XA\n^CI28\n")) << primeira.constData();
    EXPECT_TRUE(primeira.endsWith("^XZ\r\n"));
    EXPECT_TRUE(primeira.contains("^FDSEQ 37^FS")) << primeira.constData();
    // The accented word must appear in its UTF-8 bytes, matching the template's UTF-8 header.
    EXPECT_TRUE(primeira.contains("Frigor\xc3\xad" "fico")) << primeira.constData();
    EXPECT_TRUE(primeira.contains("^FD0037^FS"));
    // No "<<" left means every placeholder in the template was replaced.
    EXPECT_FALSE(primeira.contains("<<")) << primeira.constData();
    EXPECT_TRUE(ImpressoraVirtualProcesso::ler(etiquetas[1]).contains("^FDSEQ 38^FS"));
    // The second copy is byte-for-byte the label printed at commit.
    EXPECT_EQ(ImpressoraVirtualProcesso::ler(etiquetas[2]), primeira);

    // The preview command shows the very bytes, and records nothing.
    Consulta usos(conexao);
    usos.setSql(QStringLiteral("select quantidade_utilizacoes from orbis_ven.layout_exp where id_layout_exp = 1"));
    usos.abrir();
    const Valor antes = usos.campo(0);
    // Three prints leave layout 1 at three uses. The preview below must not change the count.
    EXPECT_EQ(antes, Valor(3));

    QProcess previa;
    previa.start(QStringLiteral(RASTRO_LABEL_PREVIEW_BIN),
                 {QStringLiteral("--banco"), m_arquivo, QStringLiteral("--driver"), QStringLiteral("SQLITE"),
                  QStringLiteral("--layout"), QStringLiteral("1"), QStringLiteral("--registro"),
                  QStringLiteral("900001"), QStringLiteral("--resolucao"), QStringLiteral("1")});
    ASSERT_TRUE(previa.waitForFinished(30000));
    EXPECT_EQ(previa.exitCode(), 0) << previa.readAllStandardError().constData();
    // The preview's stdout must equal the first label exactly, CRLF ending included.
    EXPECT_EQ(previa.readAllStandardOutput(), primeira);
    usos.abrir();
    EXPECT_EQ(usos.campo(0), antes);
}

TEST_F(LabelsDemo, FieldByFieldLayoutOfTheDemo)
{
    TelaDemo tela;
    tela.data = m_data;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    ImpressaoEtiquetaEstacao impressao(conexao, tela, segundaVia, ultimaEtiqueta);
    DadosEtiquetaEstacao d = parametros();
    // Layout 2 with novo_layout 0 selects the field-by-field layout instead of the template.
    d.idLayoutEtqIdentificaAbate = Valor(2);
    d.novo_layout = Valor(0);
    const QString arquivo = m_dir.filePath(QStringLiteral("campos.txt"));
    // A plain file path as the port, so the printout can be read back from the file.
    d.portaImpressora = arquivo;
    registrar(900003, 5);
    d.idRegistroAbate = Valor(900003);
    d.numeroCracha = Valor("0005");
    impressao.ImprimirEtiqueta(d);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // The content ends with a newline, so split gives a trailing empty element after the two
    // lines.
    ASSERT_EQ(linhas.size(), 3); // two lines and the end
    // Here the sequence is zero-padded to six digits: 5 gives "000005".
    EXPECT_TRUE(linhas[0].startsWith("SEQ: 000005")) << linhas[0].constData();
    EXPECT_TRUE(linhas[1].startsWith(m_data.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + " BR0000001"))
        << linhas[1].constData();
}

} // namespace

namespace {

// Returns "<missing>" for a file that cannot be opened, so a failed expectation shows that marker
// instead of empty bytes.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(LabelsDemo, ThroughTheSpoolerEachLabelInTheBytesItDeclares)
{
    // Skipped when the build has no libcups. The next skip covers machines where cupsd cannot
    // start.
    if (!spoolerDisponivel())
        GTEST_SKIP() << "this build has no libcups";
    // The default settings: the Windows-1252 code page.
    qputenv("RASTRO_PRINTER_PORTS", m_dir.filePath(QStringLiteral("sem-arquivo.ini")).toUtf8());
    // A private cupsd that receives the jobs in place of a real printer.
    ServidorCups cups;
    QString motivo;
    if (!cups.iniciar(&motivo))
        GTEST_SKIP() << "cupsd cannot run on this machine: " << motivo.toStdString();
    ASSERT_TRUE(cups.criarFilaPadrao(QStringLiteral("zebra_demo"), &motivo)) << motivo.toStdString();

    TelaDemo tela;
    tela.data = m_data;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    ImpressaoEtiquetaEstacao impressao(conexao, tela, segundaVia, ultimaEtiqueta);
    // The same registration 37 as the virtual-printer test.
    registrar(900001, 37);
    // The lot's destination with an accented acronym for the field-by-field
    // layout.
    conexao.executarDireto(QStringLiteral("update orbis_pec.destino_abate set sigla = 'UNIÃO' where id_destino_abate = "
                                    "(select l.id_destino_abate from orbis_pec.lote_abate l join "
                                    "orbis_pec.registro_abate r on r.id_lote_abate = l.id_lote_abate "
                                    "where r.id_registro_abate = 900001)"));

    DadosEtiquetaEstacao d = parametros();
    // The TSPRN port goes through the spooler. The test expects the two jobs in the queue created
    // above.
    d.portaImpressora = QStringLiteral("TSPRN");
    d.idRegistroAbate = Valor(900001);
    d.numeroCracha = Valor("0037");
    impressao.ImprimirEtiqueta(d); // layout 1, the template
    d.idLayoutEtqIdentificaAbate = Valor(2);
    d.novo_layout = Valor(0);
    impressao.ImprimirEtiqueta(d); // layout 2, field by field

    // Jobs are read in submission order: t[0] is the template and t[1] is field by field.
    ASSERT_TRUE(cups.aguardarTrabalhos(2)) << "jobs written: " << cups.trabalhos().size();
    const QStringList t = cups.trabalhos();
    ASSERT_EQ(t.size(), 2);
    const QByteArray modelo = lerArquivo(t[0]);
    EXPECT_TRUE(modelo.startsWith("^XA\n^CI28\n")) << modelo.constData();
    EXPECT_TRUE(modelo.contains("Frigor\xc3\xad" "fico")) << modelo.toHex(' ').constData();
    const QByteArray campos = lerArquivo(t[1]);
    // The accented letter of 'UNIÃO' must arrive as one code-page byte, not as the two UTF-8 bytes
    // the template would use.
    EXPECT_TRUE(campos.contains("UNI\xc3O")) << campos.toHex(' ').constData();
    EXPECT_TRUE(campos.startsWith("SEQ: 000037")) << campos.constData();

    // The preview shows the very bytes the queue received.
    EXPECT_EQ(previa(1, 900001).toHex(' '), modelo.toHex(' '));
    EXPECT_EQ(previa(2, 900001).toHex(' '), campos.toHex(' '));
    // Cleared so later tests in the process get the settings file path they expect.
    qunsetenv("RASTRO_PRINTER_PORTS");
}

} // namespace
