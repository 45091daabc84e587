// The registration commit with a label printer that fails to take the label
// in time (a network printer that takes the bytes far too slowly, a printer
// name the network does not know): the confirmation ends within its limit
// with the operator's text as the technical message, everything is rolled
// back, and the animal is kept so confirming again with a working printer
// writes it.
#include "impressora_rede_teste.h"

#include "station/confirmacao_apoio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace rastro;
using namespace rastro::teste;

namespace {

struct CasoImpressora {
    const char *nome;
    bool lenta;                 // a network printer that reads 2 KB every 100 ms
    QString porta;              // otherwise, this port
    QStringList mensagens;      // the technical message is one of these
};

void PrintTo(const CasoImpressora &c, std::ostream *os)
{
    *os << c.nome;
}

class ConfirmacaoImpressora : public ConfirmacaoTeste, public ::testing::WithParamInterface<CasoImpressora> {
protected:
    void SetUp() override
    {
        ConfirmacaoTeste::SetUp();
        QFile f(pasta.filePath(QStringLiteral("printer-ports.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[tempos]\ntempoConexaoMs=2000\ntempoEscritaMs=2000\n");
        f.close();
        qputenv("RASTRO_PRINTER_PORTS", f.fileName().toUtf8());
        e().Parametros.metodoIdentificaAnimalAbate = Valor(QStringLiteral("E"));
        escolherLote();
    }
    void TearDown() override { qunsetenv("RASTRO_PRINTER_PORTS"); }

    // The label of layout 1 with a stored logo of 8 MB: more than a
    // printer's connection can hold without reading it.
    void etiquetaComLogotipo()
    {
        Consulta q(conexao());
        q.setSql(QStringLiteral("UPDATE ORBIS_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = :T WHERE ID_LAYOUT_EXP = 1"));
        q.setTexto(QStringLiteral("T"), Valor(QStringLiteral("^XA^FO10,10^GFA,8000000,8000000,100,")
                                              + QString(8000000, u'F') + QStringLiteral("^FS^FD<<CRACHA>>^FS^XZ")));
        q.executar();
    }

    QTemporaryDir pasta;
};

TEST_P(ConfirmacaoImpressora, TerminaNoLimiteDesfazEMantemOAnimal)
{
    const CasoImpressora &c = GetParam();
    ImpressoraRedeTeste lenta;
    if (c.lenta) {
        etiquetaComLogotipo();
        ASSERT_TRUE(lenta.iniciar(ImpressoraRedeTeste::Modo::Gotejante));
        e().Parametros.portaImpressora = lenta.endereco();
    } else {
        e().Parametros.portaImpressora = c.porta;
    }
    prepararAnimal(QStringLiteral("BR7001"));
    const qint64 registros = totalRegistros();
    const qint64 historicoAntes = totalHistorico();

    QElapsedTimer relogio;
    relogio.start();
    e().btnConfirmaClick();
    const qint64 ms = relogio.elapsed();

    QStringList esperadas;
    for (const QString &m : c.mensagens)
        esperadas << QStringLiteral("Mensagem Técnica: ") + m;
    EXPECT_TRUE(esperadas.contains(t().lblMensagemTecnica.caption)) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_NE(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!"));
    EXPECT_EQ(totalRegistros(), registros);
    EXPECT_EQ(totalHistorico(), historicoAntes);
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(e().RegistroAbate.numeroBrinco.comoTexto(), QStringLiteral("BR7001"));
    // Hang guard (the slow printer gives up by itself after 30 s).
    EXPECT_LT(ms, 25000);
    lenta.recebido(true);

    // A printer that works: the same animal is confirmed.
    e().Parametros.portaImpressora = pasta.filePath(QStringLiteral("zebra.prn"));
    e().btnConfirmaClick();
    EXPECT_EQ(t().lblMensagem.caption, QStringLiteral("CONFIRMADO!")) << t().lblMensagemTecnica.caption.toStdString();
    EXPECT_EQ(registrosDoBrinco(QStringLiteral("BR7001")), 1);
    EXPECT_TRUE(QFile::exists(e().Parametros.portaImpressora));
}

const QString kSemNome = QStringLiteral("tcp://impressora-inexistente.invalid:9100");

INSTANTIATE_TEST_SUITE_P(
    Tabela, ConfirmacaoImpressora,
    ::testing::Values(
        CasoImpressora{"impressoraLenta", true, QString(),
                       {QStringLiteral("Problemas ao enviar dados para a impressora ! A impressora não recebeu a "
                                       "etiqueta em 2000 ms (tempo esgotado).")}},
        CasoImpressora{"impressoraSemNomeNaRede", false, kSemNome,
                       {QStringLiteral("Problemas ao abrir a porta %1 da impressora ! A impressora "
                                       "\"impressora-inexistente.invalid\" não foi encontrada na rede.")
                            .arg(kSemNome),
                        // Where no name server answers, the lookup runs out of time instead.
                        QStringLiteral("Problemas ao abrir a porta %1 da impressora ! A impressora "
                                       "\"impressora-inexistente.invalid\" não foi localizada na rede em 2000 ms "
                                       "(tempo esgotado).")
                            .arg(kSemNome)}}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
