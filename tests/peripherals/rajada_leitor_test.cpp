// A burst of framed codes on a real pseudo-terminal reaches the station's
// reader-1 handler whole, in order, without another scan, while that handler
// lets pending events run (as the station's dispatcher does) and so keeps
// the port's read notification busy.
#include "leitores_estacao.h"

#include "apoio_perifericos.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace rastro;
using teste::esperarAte;

namespace {

struct CasoRajada {
    const char *nome;
    int codigos;
    // true: the first code alone, the rest of the burst written while its
    // packet is being handled; false: the whole burst written at once.
    bool restoDuranteOPrimeiro;
};

void PrintTo(const CasoRajada &c, std::ostream *os) { *os << c.nome; }

QString codigo(int i)
{
    return QStringLiteral("01053500%1").arg(i, 8, 10, QLatin1Char('0'));
}

QByteArray enquadrar(int de, int ate)
{
    QByteArray bytes;
    for (int i = de; i < ate; ++i)
        bytes += '\x02' + codigo(i).toLatin1() + '\r';
    return bytes;
}

class RajadaLeitor : public ::testing::TestWithParam<CasoRajada> {};

TEST_P(RajadaLeitor, TodosOsCodigosChegamSemOutraLeitura)
{
    const CasoRajada &c = GetParam();
    teste::garantirApp();
    teste::ParPty pty;
    ASSERT_TRUE(pty.valido());

    LeitoresEstacao leitores;
    ConfiguracaoPortaSerial cfg;
    cfg.porta = pty.escravo();
    leitores.ComPort.setConfiguracao(cfg);
    leitores.ComDataPacket.setStringInicio(QStringLiteral("\x02"));
    leitores.ComDataPacket.setStringFim(QStringLiteral("\r"));
    ASSERT_TRUE(leitores.ComPort.abrir()) << leitores.ComPort.ultimoErro().toStdString();

    QStringList recebidos;
    bool restoEnviado = false;
    QObject::connect(&leitores, &LeitoresEstacao::pacoteLeitor, [&](const QString &s) {
        recebidos << s;
        if (c.restoDuranteOPrimeiro && !restoEnviado) {
            restoEnviado = true;
            ASSERT_TRUE(pty.enviar(enquadrar(1, c.codigos)));
        }
        // The station's handler: it works a little and lets pending events
        // run, long enough for the port to be notified of the new bytes.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    });

    ASSERT_TRUE(pty.enviar(c.restoDuranteOPrimeiro ? enquadrar(0, 1) : enquadrar(0, c.codigos)));
    // Nothing else is written: every code must come from what was sent.
    const bool todos = esperarAte([&] { return recebidos.size() >= c.codigos; }, 10000);
    ASSERT_TRUE(todos) << recebidos.size() << " of " << c.codigos << " codes reached the handler";
    teste::rodarEventos(50);
    ASSERT_EQ(recebidos.size(), c.codigos);
    for (int i = 0; i < c.codigos; ++i)
        ASSERT_EQ(recebidos[i], codigo(i)) << "position " << i;
}

INSTANTIATE_TEST_SUITE_P(Tabela, RajadaLeitor,
                         ::testing::Values(CasoRajada{"restoChegaDuranteOPrimeiro", 20, true},
                                           CasoRajada{"rajadaDe233DeUmaVez", 233, false}),
                         [](const ::testing::TestParamInfo<CasoRajada> &i) { return std::string(i.param.nome); });

} // namespace
