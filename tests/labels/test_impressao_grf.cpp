// The printer chooser's list, ".\PORT.INI" and the printer-graphics sender on
// the demo database (packages 1 to 9; layout 1 uses packages 3 and 7, layout
// 2 packages 1 and 2; package 5 holds three files, package 9 none).
#include "impressao_grf.h"
#include "porta_impressao.h"

#include "impressora_virtual_processo.h"

#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "frame/rotinas.h"
#include "support/banco_teste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rastro;

namespace {

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<ausente>");
    return f.readAll();
}

void gravarArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// ---- TF_Impressora -----------------------------------------------------------------------

TEST(LabelsGrfImpressora, ListaESelecao)
{
    // The list holds eight ports in a fixed order, and each index checked below is a position in
    // it: PRN is 0, TSPRN is 1, LPT1 is 2 and COM3 is 7.
    EXPECT_EQ(PortasImpressora(), QStringList({"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
    struct Caso {
        const char *porta;
        int indice;
        const char *confirmada; // what OK gives back for that selection
    };
    // Lookup is an exact, case-sensitive match. So "lpt1", ports beyond the list such as LPT4 and
    // COM4, the empty string and a network address all give -1. Confirming -1 gives back an empty
    // string.
    const Caso casos[] = {
        {"PRN", 0, "PRN"},   {"TSPRN", 1, "TSPRN"}, {"LPT1", 2, "LPT1"}, {"COM3", 7, "COM3"},
        {"LPT4", -1, ""},    {"COM4", -1, ""},      {"lpt1", -1, ""},    {"", -1, ""},
        {"tcp://127.0.0.1:9100", -1, ""},
    };
    for (const Caso &c : casos) {
        const int i = IndicePortaImpressora(QString::fromUtf8(c.porta));
        EXPECT_EQ(i, c.indice) << c.porta;
        EXPECT_EQ(PortaImpressoraSelecionada(i), QString::fromUtf8(c.confirmada)) << c.porta;
    }
    // Index 8 is one past the last entry and confirms as a null QString rather than a port.
    EXPECT_EQ(PortaImpressoraSelecionada(8), QString());
}

// ---- ".\PORT.INI" -------------------------------------------------------------------------

class LabelsGrfPortaIni : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so a PORT.INI written by one test is never seen by
    // another.
    QTemporaryDir dir;
    QString arquivo() const { return dir.filePath(QStringLiteral("PORT.INI")); }
};

// Writing stores "[PORTA] " followed by the port exactly as given, with no line ending and spaces
// kept, and encodes it as UTF-8. Reading trims the value, so "  LPT1  " is stored with its spaces
// but read back as "LPT1".
TEST_F(LabelsGrfPortaIni, GravaExatamenteELeDeVolta)
{
    struct Caso {
        const char *porta;
        const char *lida;
    };
    const Caso casos[] = {
        {"LPT2", "LPT2"},
        {"COM4", "COM4"},
        {"tcp://127.0.0.1:9100", "tcp://127.0.0.1:9100"},
        {"/var/spool/etiquetas/saída.prn", "/var/spool/etiquetas/saída.prn"},
        {"  LPT1  ", "LPT1"},
    };
    for (const Caso &c : casos) {
        const QString porta = QString::fromUtf8(c.porta);
        GravarPortaImpressao(arquivo(), porta);
        EXPECT_EQ(lerArquivo(arquivo()), QByteArray("[PORTA] ") + porta.toUtf8()) << c.porta;
        EXPECT_EQ(LerPortaImpressao(arquivo()), std::optional<QString>(QString::fromUtf8(c.lida))) << c.porta;
    }
}

// Reading takes only the first line, ended by CRLF, LF or CR, and skips its first seven characters
// without checking them, as "XXXXXXXCOM1" shows. The rest is then trimmed. A first line that is
// too short or empty gives an empty string rather than nullopt.
TEST_F(LabelsGrfPortaIni, LeAPrimeiraLinhaAPartirDoOitavoCaractere)
{
    struct Caso {
        const char *bytes;
        const char *porta;
    };
    // Traces: "[PORTA]LPT3" loses the seven characters "[PORTA]" and leaves "LPT3". "[PORT" is
    // shorter than seven characters, so it gives "". "\r\n[PORTA] LPT1" has an empty first line,
    // so the later port is never reached.
    const Caso casos[] = {
        {"[PORTA] LPT2", "LPT2"},
        {"[PORTA] LPT2\r\n[PORTA] COM1\r\n", "LPT2"},
        {"[PORTA] COM1\nlixo", "COM1"},
        {"[PORTA] COM2\rlixo", "COM2"},
        {"[PORTA]LPT3", "LPT3"},
        {"XXXXXXXCOM1", "COM1"},
        {"[PORTA]    PRN   ", "PRN"},
        {"[PORTA] ", ""},
        {"[PORT", ""},
        {"", ""},
        {"\r\n[PORTA] LPT1", ""},
    };
    for (const Caso &c : casos) {
        gravarArquivo(arquivo(), QByteArray(c.bytes));
        EXPECT_EQ(LerPortaImpressao(arquivo()), std::optional<QString>(QString::fromUtf8(c.porta))) << c.bytes;
    }
    // Only a missing file gives nullopt, which tells "no file" apart from an empty port.
    QFile::remove(arquivo());
    EXPECT_EQ(LerPortaImpressao(arquivo()), std::nullopt);
}

// The previous content is longer and ends in CRLF. An exact comparison proves the new write
// truncates it, with no trailing bytes left over.
TEST_F(LabelsGrfPortaIni, RegravaSemSobrasDoArquivoAnterior)
{
    gravarArquivo(arquivo(), QByteArray("[PORTA] /um/caminho/bem/mais/longo/que/a/porta\r\n"));
    GravarPortaImpressao(arquivo(), QStringLiteral("LPT1"));
    EXPECT_EQ(lerArquivo(arquivo()), QByteArray("[PORTA] LPT1"));
}

// When the folder does not exist the write throws Erro and creates nothing, not even the folder.
TEST_F(LabelsGrfPortaIni, FalhaDeCriacaoELevantada)
{
    const QString semPasta = dir.filePath(QStringLiteral("nao-existe/PORT.INI"));
    EXPECT_THROW(GravarPortaImpressao(semPasta, QStringLiteral("LPT1")), Erro);
    EXPECT_FALSE(QFile::exists(semPasta));
}

// ArquivoPortaImpressao resolves against the current working directory. The test switches into the
// temporary folder and restores the old directory before any expectation runs, so a failure cannot
// leave the process in the wrong folder.
TEST_F(LabelsGrfPortaIni, ArquivoNaPastaCorrente)
{
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString caminho = ArquivoPortaImpressao();
    // A default-constructed dialog uses that current-folder path. The callback passed to B_OKClick
    // receives error messages, so any call here is a test failure.
    TF_PortaImpressao7 f;
    f.texto = QStringLiteral("COM2");
    f.B_OKClick([](const QString &t) { ADD_FAILURE() << t.toStdString(); });
    QDir::setCurrent(anterior);
    EXPECT_EQ(QFileInfo(caminho).absoluteFilePath(), QFileInfo(arquivo()).absoluteFilePath());
    EXPECT_EQ(lerArquivo(arquivo()), QByteArray("[PORTA] COM2"));
}

// The dialog offers ten choices, which include LPT4 and COM4, unlike the eight of
// PortasImpressora. When the typed text is empty or blank, OK reports one message and aborts
// silently, and the file stays as it was or stays absent.
TEST_F(LabelsGrfPortaIni, DialogoDaPorta)
{
    struct Caso {
        const char *existente; // nullptr: no file
        const char *digitado;
        bool fecha;
        const char *arquivoDepois; // nullptr: no file
    };
    const Caso casos[] = {
        {nullptr, "LPT2", true, "[PORTA] LPT2"},
        {"[PORTA] COM1", "LPT4", true, "[PORTA] LPT4"},
        {"[PORTA] COM1", "", false, "[PORTA] COM1"},
        {"[PORTA] COM1", "   ", false, "[PORTA] COM1"},
        {nullptr, "", false, nullptr},
    };
    for (const Caso &c : casos) {
        // Every case starts with no file, so a write made by the previous case cannot leak in.
        QFile::remove(arquivo());
        if (c.existente)
            gravarArquivo(arquivo(), QByteArray(c.existente));
        TF_PortaImpressao7 f(arquivo());
        EXPECT_EQ(f.itens,
                  QStringList({"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"}));
        f.FormShow();
        // FormShow fills the text with the stored port, which is the file content after its first
        // eight characters (mid(8)). With no file the text is empty.
        EXPECT_EQ(f.texto, c.existente ? QString::fromUtf8(c.existente).mid(8) : QString()) << c.digitado;
        f.texto = QString::fromUtf8(c.digitado);
        QStringList erros;
        bool fechou = false;
        // fechou becomes true only if B_OKClick returns normally. A refusal shows up as
        // AbortoSilencioso.
        try {
            f.B_OKClick([&](const QString &t) { erros << t; });
            fechou = true;
        } catch (const AbortoSilencioso &) {
        }
        EXPECT_EQ(fechou, c.fecha) << c.digitado;
        EXPECT_EQ(erros, c.fecha ? QStringList() : QStringList({"A porta de impressão não foi selecionada!"}));
        EXPECT_EQ(lerArquivo(arquivo()), c.arquivoDepois ? QByteArray(c.arquivoDepois) : QByteArray("<ausente>"));
    }
}

// ---- Windows-1252 ----------------------------------------------------------------------------

TEST(LabelsGrfCodificacao, Windows1252)
{
    // Plain ASCII, including the CR LF pair, passes through byte for byte. Characters with no byte
    // in the code page, such as 漢, each become a single '?'. The four-byte UTF-8 input also yields
    // only one '?', not one per UTF-16 unit.
    struct Caso {
        const char *texto;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"~DGE:LOGO.GRF,96,8,00FF", QByteArray("~DGE:LOGO.GRF,96,8,00FF")},
        {"ação", QByteArray("a\xe7\xe3o")},
        {"ÿ", QByteArray("\xff")},
        {"€ – — “x” ™ Ÿ", QByteArray("\x80 \x96 \x97 \x93x\x94 \x99 \x9f")},
        {"漢", QByteArray("?")},
        {"\xF0\x9F\x98\x80", QByteArray("?")},
        {"\r\n", QByteArray("\r\n")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CodificarWindows1252(QString::fromUtf8(c.texto)), c.bytes) << c.texto;
}

// ---- TF_ImpressaoGRF7 on the demo database ----------------------------------------------------

class TelaGrfRoteiro : public TelaImpressaoGrf {
public:
    // The answers are consumed from the front, one per question. Once the list is empty, every
    // further question is answered Yes.
    std::vector<bool> respostas; // answers to the questions, in order (default Yes)
    QStringList perguntas, erros, advertencias, informacoes;
    // Counts how often the port dialog was requested, and fechamentos counts how often the form
    // asked to close.
    int portas = 0;
    int fechamentos = 0;

    bool perguntar(const QString &t) override
    {
        perguntas << t;
        if (respostas.empty())
            return true;
        const bool r = respostas.front();
        respostas.erase(respostas.begin());
        return r;
    }
    void mostrarErro(const QString &t) override { erros << t; }
    void mostrarAdvertencia(const QString &t) override { advertencias << t; }
    void mostrarInformacao(const QString &t) override { informacoes << t; }
    void exibirPortaImpressao() override { ++portas; }
    void fechar() override { ++fechamentos; }
};

// Every opening becomes its own file job-N.prn (real file targets); before
// each opening the number of log rows is noted.
struct Trabalhos {
    QString pasta;
    Conexao *conexao = nullptr;
    QStringList portas;
    std::vector<qint64> registrosAntes;
    int falharNaAbertura = 0; // 1-based opening that fails; 0 = none

    // The returned factory captures this, so it is only valid while this Trabalhos object exists.
    // Each call records the port, notes the current number of log rows, and then opens the next
    // job file.
    FabricaAlvoImpressao fabrica()
    {
        return [this](const QString &porta) {
            portas << porta;
            Consulta q(*conexao);
            q.setSql(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao"));
            q.abrir();
            // Comparing these counts with the starting count shows that each file's log row is
            // written before the next file is opened.
            registrosAntes.push_back(q.campo(0).comoInteiro());
            // n is the 1-based number of this opening, because the port was appended just above.
            const int n = int(portas.size());
            // The failing opening points into the folder "sem-pasta", which does not exist, so
            // opening the file target fails there. Every other opening gets its own job-N.prn.
            const QString destino = n == falharNaAbertura
                                        ? pasta + QStringLiteral("/sem-pasta/job.prn")
                                        : pasta + QStringLiteral("/job-%1.prn").arg(n);
            return CriarAlvoArquivo(destino, false);
        };
    }
    // A job that was never created reads as "<ausente>", as lerArquivo returns for a missing file.
    QByteArray trabalho(int n) const { return lerArquivo(pasta + QStringLiteral("/job-%1.prn").arg(n)); }
};

class LabelsGrfEnvio : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log test expects ESTACAO_TRABALHO to be "ESTACAO07", so the workstation name
        // recorded for each send comes from this variable.
        qputenv("ClientName", "ESTACAO07");
        ASSERT_TRUE(dir.isValid());
        trabalhos.pasta = dir.path();
        trabalhos.conexao = &banco.conexao();
    }

    Conexao &c() { return banco.conexao(); }

    void executar(const QString &sql)
    {
        Consulta q(c());
        q.setSql(sql);
        q.executar();
    }
    qint64 contar(const QString &sql)
    {
        Consulta q(c());
        q.setSql(sql);
        q.abrir();
        return q.campo(0).comoInteiro();
    }
    // Replaces the contents of key 99 with the given layout ids, stored as doubles. The form reads
    // its layouts from this key when it is shown.
    void layouts(const std::vector<int> &ids)
    {
        LimparClausulaIn(c(), 99);
        for (int id : ids)
            InserirClausulaIn(c(), 99, QVariant(double(id)));
    }
    QString portaIni() const { return dir.filePath(QStringLiteral("PORT.INI")); }

    // The order matters: key 99 is filled before FormShow reads it, and the port file and factory
    // are set before any send.
    std::unique_ptr<TF_ImpressaoGRF7> abrir(const std::vector<int> &idsLayout)
    {
        layouts(idsLayout);
        auto f = std::make_unique<TF_ImpressaoGRF7>(c(), tela);
        f->arquivoPorta = portaIni();
        f->setFabricaAlvo(trabalhos.fabrica());
        f->FormShow();
        return f;
    }
    // Only a value of exactly 1 counts as marked, so a package set to 2 would not be listed here.
    static std::vector<int> marcados(const TF_ImpressaoGRF7 &f)
    {
        std::vector<int> r;
        for (int i = 0; i < f.quantidadePacotes(); ++i)
            if (f.SELECIONADO(i) == 1)
                r.push_back(int(f.campoPacote(i, QStringLiteral("ID_PACOTE_GRF")).comoInteiro()));
        return r;
    }
    // Every package is set to 1 or 0, so the pre-selection made by FormShow is fully replaced.
    static void marcarSomente(TF_ImpressaoGRF7 &f, const std::vector<int> &pacotes)
    {
        for (int i = 0; i < f.quantidadePacotes(); ++i) {
            const int id = int(f.campoPacote(i, QStringLiteral("ID_PACOTE_GRF")).comoInteiro());
            f.setSELECIONADO(i, std::find(pacotes.begin(), pacotes.end(), id) != pacotes.end() ? 1 : 0);
        }
    }
    qint64 registros() { return contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao")); }

    // banco comes first among the members, so the connection exists when SetUp takes its address
    // for trabalhos.
    teste::BancoDemoTeste banco;
    QTemporaryDir dir;
    TelaGrfRoteiro tela;
    Trabalhos trabalhos;
};

// Packages of the layouts in key 99 are marked, and their union is listed in package order: layout
// 1 marks 3 and 7, layout 2 marks 1 and 2. All nine packages are always listed. An empty key or an
// unknown layout marks none.
TEST_F(LabelsGrfEnvio, PreSelecaoPelosLayoutsDaChave99)
{
    struct Caso {
        std::vector<int> layouts;
        std::vector<int> marcados;
        std::vector<int> layoutsMostrados;
    };
    const Caso casos[] = {
        {{1}, {3, 7}, {1}},
        {{2}, {1, 2}, {2}},
        {{2, 1}, {1, 2, 3, 7}, {1, 2}},
        {{}, {}, {}},
        {{4242}, {}, {}},
    };
    // Each case builds a fresh form, and layouts() clears key 99 first. Q_Layout lists layouts in
    // id order, so {2, 1} shows as {1, 2}.
    for (const Caso &caso : casos) {
        auto f = abrir(caso.layouts);
        EXPECT_EQ(f->quantidadePacotes(), 9);
        EXPECT_EQ(marcados(*f), caso.marcados);
        std::vector<int> mostrados;
        for (f->Q_Layout.primeiro(); !f->Q_Layout.eof(); f->Q_Layout.proximo())
            mostrados.push_back(int(f->Q_Layout.campo(QStringLiteral("ID_LAYOUT_EXP")).comoInteiro()));
        EXPECT_EQ(mostrados, caso.layoutsMostrados);
        EXPECT_TRUE(f->btnConfirmarHabilitado);
        EXPECT_EQ(f->abaAtiva, TF_ImpressaoGRF7::Pacotes);
        EXPECT_EQ(f->Q_Grf.linhaAtual(), 0);
    }
}

// Trace: inverting {3, 7} over nine packages gives the other seven. Inverting all nine gives none.
TEST_F(LabelsGrfEnvio, BotoesDeSelecao)
{
    auto f = abrir({1});
    ASSERT_EQ(marcados(*f), (std::vector<int>{3, 7}));
    struct Passo {
        void (TF_ImpressaoGRF7::*botao)();
        std::vector<int> marcados;
    };
    const Passo passos[] = {
        {&TF_ImpressaoGRF7::b_InverterSelecaoClick, {1, 2, 4, 5, 6, 8, 9}},
        {&TF_ImpressaoGRF7::b_InverterSelecaoClick, {3, 7}},
        {&TF_ImpressaoGRF7::b_SelecionarTodosClick, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {&TF_ImpressaoGRF7::b_InverterSelecaoClick, {}},
        {&TF_ImpressaoGRF7::b_SelecionarTodosClick, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {&TF_ImpressaoGRF7::b_DesmarcarTodosClick, {}},
    };
    for (const Passo &p : passos) {
        ((*f).*p.botao)();
        EXPECT_EQ(marcados(*f), p.marcados);
    }
    // A value other than 0 or 1 counts as "not 0" for the inversion.
    f->setSELECIONADO(0, 2);
    f->b_InverterSelecaoClick();
    // The value 2 counted as marked, so the inversion turned it into 0.
    EXPECT_EQ(f->SELECIONADO(0), 0);
    // The marks never reach the database.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.pacote_grf")), 9);
}

TEST_F(LabelsGrfEnvio, SemPacotesEnviarDesabilitado)
{
    // All four tables are emptied so that the form finds no package at all. It then disables
    // confirmation and leaves Q_ExpGRF closed.
    executar(QStringLiteral("delete from orbis_ven.layout_exp_grf"));
    executar(QStringLiteral("delete from orbis_pcp.arquivos_grf_impressao"));
    executar(QStringLiteral("delete from orbis_pcp.arquivos_grf"));
    executar(QStringLiteral("delete from orbis_pcp.pacote_grf"));
    auto f = abrir({1});
    EXPECT_EQ(f->quantidadePacotes(), 0);
    EXPECT_FALSE(f->btnConfirmarHabilitado);
    EXPECT_EQ(f->Q_ExpGRF.ativa(), false);
}

// Package 5 holds three files, so the send makes three openings on the port read from PORT.INI,
// with one log row per file.
TEST_F(LabelsGrfEnvio, UmPacoteComTresArquivosTresTrabalhosETresRegistros)
{
    GravarPortaImpressao(portaIni(), QStringLiteral("LPT2"));
    auto f = abrir({1});
    marcarSomente(*f, {5});
    const qint64 antes = registros();
    f->btnConfirmarClick();

    EXPECT_EQ(tela.perguntas, QStringList({"Deseja enviar os arquivos selecionados para a impressora ?"}));
    EXPECT_EQ(tela.informacoes, QStringList({"Registros Enviados com Sucesso!"}));
    EXPECT_TRUE(tela.erros.isEmpty());
    EXPECT_TRUE(tela.advertencias.isEmpty());
    EXPECT_EQ(tela.fechamentos, 1);

    // One opening per file, each logged before the next is sent.
    EXPECT_EQ(trabalhos.portas, QStringList({"LPT2", "LPT2", "LPT2"}));
    // registrosAntes shows that the k-th opening happened after k-1 new log rows had been written.
    EXPECT_EQ(trabalhos.registrosAntes, (std::vector<qint64>{antes, antes + 1, antes + 2}));

    Consulta arquivos(c());
    arquivos.setSql(QStringLiteral("select id_arquivos_grf, nome_arquivo, arquivo from orbis_pcp.arquivos_grf "
                                   "where id_pacote_grf = 5 order by id_arquivos_grf"));
    arquivos.abrir();
    ASSERT_EQ(arquivos.quantidade(), 3);
    Consulta log(c());
    log.setSql(QStringLiteral("select * from orbis_pcp.arquivos_grf_impressao order by id_arquivos_grf_impressao"));
    log.abrir();
    // The new log rows sit at 0-based positions antes to antes+2, in the same order as the files
    // by id.
    ASSERT_EQ(log.quantidade(), antes + 3);
    std::vector<double> ids;
    for (int n = 1; n <= 3; ++n, arquivos.proximo()) {
        // Each job is the file's ARQUIVO text followed by an appended CR LF.
        EXPECT_EQ(trabalhos.trabalho(n), arquivos.campo(QStringLiteral("ARQUIVO")).comoTexto().toLatin1() + "\r\n");
        log.irPara(int(antes) + n - 1);
        EXPECT_EQ(log.campo(QStringLiteral("ID_ARQUIVOS_GRF")).comoNumero(),
                  arquivos.campo(QStringLiteral("ID_ARQUIVOS_GRF")).comoNumero());
        EXPECT_EQ(log.campo(QStringLiteral("NOME_ARQUIVO")).comoTexto(),
                  arquivos.campo(QStringLiteral("NOME_ARQUIVO")).comoTexto());
        EXPECT_EQ(log.campo(QStringLiteral("DESCRICAO_PACOTE")).comoTexto(), QStringLiteral("FONTE CONDENSADA"));
        EXPECT_EQ(log.campo(QStringLiteral("USUARIO_IMPRESSAO")).comoTexto(), QStringLiteral("RASTRO"));
        EXPECT_EQ(log.campo(QStringLiteral("ESTACAO_TRABALHO")).comoTexto(), QStringLiteral("ESTACAO07"));
        EXPECT_EQ(log.campo(QStringLiteral("PORTA_IMPRESSAO")).comoTexto(), QStringLiteral("LPT2"));
        EXPECT_TRUE(log.campo(QStringLiteral("DATA_IMPRESSAO")).comoDataHora().isValid());
        ids.push_back(log.campo(QStringLiteral("ID_ARQUIVOS_GRF_IMPRESSAO")).comoNumero());
    }
    // The three log ids are consecutive, one per file in send order.
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[1] + 1);
    // Key 1 holds the packages of the send.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 1 and numero = 5")), 1);
    // Key 1 ends up holding only package 5, so whatever it held before the send was cleared.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 1")), 1);
}

TEST_F(LabelsGrfEnvio, CasosQueNaoEnviamNada)
{
    struct Caso {
        const char *nome;
        const char *portaIni; // nullptr: no file
        std::vector<int> pacotes;
        bool resposta;
        const char *erro;
        const char *advertencia;
        qint64 linhasChave1; // key 1's earlier row survives only a "No"
    };
    const Caso casos[] = {
        {"pacote sem arquivos", "[PORTA] LPT1", {9}, true, nullptr, "É Necessário selecionar ao menos um arquivo!", 0},
        {"nada marcado", "[PORTA] LPT1", {}, true, nullptr, "É Necessário selecionar ao menos um arquivo!", 0},
        {"sem PORT.INI", nullptr, {5}, true, "A porta de impressão não foi selecionada!", nullptr, 0},
        {"porta vazia", "[PORTA] ", {5}, true, "A porta de impressão não foi selecionada!", nullptr, 0},
        {"resposta Não", "[PORTA] LPT1", {5}, false, nullptr, nullptr, 1},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(portaIni());
        if (caso.portaIni)
            gravarArquivo(portaIni(), QByteArray(caso.portaIni));
        // The screen double is reset for each case and given one scripted answer to the
        // confirmation question.
        tela = TelaGrfRoteiro();
        tela.respostas = {caso.resposta};
        auto f = abrir({1});
        marcarSomente(*f, caso.pacotes);
        // Key 1 is seeded with 4242. It survives only a "No", so key 1 is cleared after a Yes and
        // before the file and port checks that abort.
        LimparClausulaIn(c(), 1);
        InserirClausulaIn(c(), 1, QVariant(4242.0));
        const qint64 antes = registros();

        bool abortou = false;
        try {
            f->btnConfirmarClick();
        } catch (const AbortoSilencioso &) {
            abortou = true;
        }
        // An error or a warning always aborts silently, while a "No" returns normally. In every
        // one of these cases nothing is opened, logged, announced or closed.
        EXPECT_EQ(abortou, caso.erro != nullptr || caso.advertencia != nullptr);
        EXPECT_EQ(tela.erros, caso.erro ? QStringList({QString::fromUtf8(caso.erro)}) : QStringList());
        EXPECT_EQ(tela.advertencias, caso.advertencia ? QStringList({QString::fromUtf8(caso.advertencia)}) : QStringList());
        EXPECT_TRUE(tela.informacoes.isEmpty());
        EXPECT_EQ(tela.fechamentos, 0);
        EXPECT_TRUE(trabalhos.portas.isEmpty());
        EXPECT_EQ(registros(), antes);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 1 and numero = 4242")),
                  caso.linhasChave1);
    }
}

// The second of the three openings fails, and its ErroEntradaSaida reaches the caller. The first
// file's log row stays, and the form neither reports success nor closes.
TEST_F(LabelsGrfEnvio, FalhaNoMeioParaOEnvioComOsAnterioresRegistrados)
{
    GravarPortaImpressao(portaIni(), QStringLiteral("COM1"));
    trabalhos.falharNaAbertura = 2;
    auto f = abrir({});
    marcarSomente(*f, {5});
    const qint64 antes = registros();
    EXPECT_THROW(f->btnConfirmarClick(), ErroEntradaSaida);
    EXPECT_EQ(trabalhos.portas.size(), 2);
    EXPECT_EQ(registros(), antes + 1);
    EXPECT_TRUE(tela.informacoes.isEmpty());
    EXPECT_EQ(tela.fechamentos, 0);
}

// The send commits a transaction the caller already had open. The key 10 row inserted inside that
// transaction therefore survives the later rollback call, and the log gains one row per file of
// package 1.
TEST_F(LabelsGrfEnvio, RegistroConfirmaATransacaoAberta)
{
    GravarPortaImpressao(portaIni(), QStringLiteral("LPT1"));
    auto f = abrir({});
    marcarSomente(*f, {1});
    c().iniciarTransacao();
    InserirClausulaIn(c(), 10, QVariant(77.0));
    f->btnConfirmarClick();
    EXPECT_FALSE(c().emTransacao());
    c().desfazerTransacao();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 10 and numero = 77")), 1);
    EXPECT_EQ(registros(), contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf where id_pacote_grf = 1")));
    EXPECT_GT(registros(), 0);
}

// Package 10's file name carries surrounding spaces, and its content holds non-ASCII characters
// and an embedded CR LF. The job is the Windows-1252 encoding of the text plus a final CR LF. The
// log stores the name trimmed and the description as written.
TEST_F(LabelsGrfEnvio, TextoNaPaginaDeCodigoAnsi)
{
    executar(QStringLiteral("insert into orbis_pcp.pacote_grf (id_pacote_grf, descricao, ativo) values (10, 'AÇÃO', 1)"));
    executar(QStringLiteral("insert into orbis_pcp.arquivos_grf (id_arquivos_grf, id_pacote_grf, nome_arquivo, arquivo) "
                            "values (900, 10, '  ACAO.GRF  ', '^FDPreço € 5^FS' || char(13) || char(10) || '^XZ')"));
    GravarPortaImpressao(portaIni(), QStringLiteral("LPT1"));
    auto f = abrir({});
    marcarSomente(*f, {10});
    f->btnConfirmarClick();
    EXPECT_EQ(trabalhos.trabalho(1), QByteArray("^FDPre\xe7o \x80 5^FS\r\n^XZ\r\n"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao "
                                    "where nome_arquivo = 'ACAO.GRF' and descricao_pacote = 'AÇÃO'")),
              1);
}

// Leaving clears key 99 only, and the row under key 10 stays. The port button goes through the
// screen's exibirPortaImpressao.
TEST_F(LabelsGrfEnvio, SairLimpaAChave99)
{
    auto f = abrir({1, 2});
    InserirClausulaIn(c(), 10, QVariant(5.0));
    ASSERT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 99")), 2);
    f->btnPortaClick();
    EXPECT_EQ(tela.portas, 1);
    f->B_SairClick();
    EXPECT_EQ(tela.fechamentos, 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 99")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis.clausula_in where chave = 10")), 1);
}

// A real network printer: every file arrives as its own connection.
TEST_F(LabelsGrfEnvio, ImpressoraDeRedeRecebeUmTrabalhoPorArquivo)
{
    // The test is skipped when the virtual printer cannot start. Otherwise the real printer-target
    // factory replaces the file factory, and the port is the printer's address.
    ImpressoraVirtualProcesso impressora;
    QString motivo;
    if (!impressora.iniciar(&motivo))
        GTEST_SKIP() << "impressora virtual indisponível: " << motivo.toStdString();
    GravarPortaImpressao(portaIni(), impressora.endereco());
    auto f = abrir({1});
    f->setFabricaAlvo([](const QString &porta) { return CriarAlvoImpressao(porta); });
    marcarSomente(*f, {5, 7});
    f->btnConfirmarClick();

    Consulta itens(c());
    itens.setSql(QStringLiteral("select arquivo from orbis_pcp.arquivos_grf where id_pacote_grf in (5, 7)"));
    itens.abrir();
    const int n = itens.quantidade();
    ASSERT_EQ(n, 5); // three files and two
    // Packages 5 and 7 give five files, and each arrives as its own labelled connection. The
    // arrival order is not fixed, so both lists are sorted before comparing them.
    ASSERT_TRUE(impressora.aguardarEtiquetas(n));
    const QStringList recebidos = impressora.etiquetas();
    ASSERT_EQ(recebidos.size(), n);
    QList<QByteArray> esperados;
    for (; !itens.eof(); itens.proximo())
        esperados << itens.campo(0).comoTexto().toLatin1() + "\r\n";
    QList<QByteArray> chegados;
    for (const QString &r : recebidos)
        chegados << ImpressoraVirtualProcesso::ler(r);
    std::sort(esperados.begin(), esperados.end());
    std::sort(chegados.begin(), chegados.end());
    EXPECT_EQ(chegados, esperados);
    // Every log row records the printer's address as its port.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from orbis_pcp.arquivos_grf_impressao where porta_impressao = '")
                     + impressora.endereco() + QStringLiteral("'")),
              n);
}

} // namespace
