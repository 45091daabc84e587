// The station's readers: the serial barcode reader (ComPort), the RFID
// reader (ComPortRFID), the keyboard-wedge reader and the manual code entry.
// The ports, framers and the wedge capture are LeitoresEstacao's; the
// station starts and closes them and hands every code on.
#include "station/ponto_controle.h"

#include <QElapsedTimer>

namespace rastro {

namespace {
qint64 instanteMonotonicoMs()
{
    static QElapsedTimer relogio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return relogio.elapsed();
}
} // namespace

void TF_PontoControleRastreabilidade1::AtivarLeitorCodigoBarras()
{
    Leitores.AtivarLeitorCodigoBarras(parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::AtivarLeitorRFID()
{
    Leitores.AtivarLeitorRFID(parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::FecharLeitores()
{
    Leitores.FecharLeitores(parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::B_PortaClick()
{
    Leitores.B_PortaClick();
}

void TF_PontoControleRastreabilidade1::btnLeitorRFIDClick()
{
    Leitores.btnLeitorRFIDClick();
}

void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const QString &Str)
{
    if (operacaoTela.atalhoAcionado == Atalho::F2)
        operacaoTela.brincoManual = 0;
    ProcessarCodigoLido(Str);
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const QString &Str)
{
    ProcessarTagRFID(Str);
}

void TF_PontoControleRastreabilidade1::TimerLeitorUSBTimer()
{
    Leitores.leitorTeclado.limpar();
}

void TF_PontoControleRastreabilidade1::CapturarLeitorTeclado(QChar &Key)
{
    const ResultadoTeclaLeitor r = Leitores.leitorTeclado.processarTecla(Key, instanteMonotonicoMs());
    if (r.engolida)
        Key = QChar();
    if (r.codigo)
        ProcessarCodigoLido(*r.codigo);
}

void TF_PontoControleRastreabilidade1::InformarCodigoManual()
{
    const std::optional<QString> resposta =
        dialogos().CaixaEntrada(TituloEntradaManual(), PromptEntradaManual(), QString());
    if (!resposta)
        return;
    if (const std::optional<QString> codigo = CodigoEntradaManual(*resposta))
        ComDataPacketPacket(*codigo);
}

} // namespace rastro
