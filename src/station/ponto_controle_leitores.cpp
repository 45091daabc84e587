// The station's readers: the serial barcode reader (ComPort), the RFID
// reader (ComPortRFID), the keyboard-wedge reader and the manual code entry.
// The ports, framers and the wedge capture are LeitoresEstacao's; the
// station starts and closes them and hands every code on.
#include "station/ponto_controle.h"

#include <QElapsedTimer>

#include <algorithm>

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

qint64 TF_PontoControleRastreabilidade1::instanteTecla() const
{
    return instanteTeclaMs != 0 ? instanteTeclaMs : instanteMonotonicoMs();
}

void TF_PontoControleRastreabilidade1::TimerLeitorUSBTimer()
{
    const qint64 agora = instanteMonotonicoMs();
    const qint64 referencia = std::max(m_ultimoTickLeitor, m_chegadaTeclaLeitura);
    m_ultimoTickLeitor = agora;
    // A tick that comes late shows that the station was busy: keys of the
    // read may be waiting behind it, and they go first.
    constexpr qint64 FolgaTick = 40;
    if (agora - referencia > tela.TimerLeitorUSB.intervalo + FolgaTick) {
        VigiarLeitorTeclado();
        return;
    }
    if (agora - m_chegadaTeclaLeitura > CapturaLeitorTeclado::IntervaloMaximoLeituraMs)
        DevolverDigitacao(Leitores.leitorTeclado.abandonar());
    VigiarLeitorTeclado();
}

void TF_PontoControleRastreabilidade1::VigiarLeitorTeclado()
{
    const bool capturando = Leitores.leitorTeclado.capturando();
    if (capturando && !tela.TimerLeitorUSB.habilitado)
        m_ultimoTickLeitor = 0;
    tela.TimerLeitorUSB.habilitado = capturando;
}

void TF_PontoControleRastreabilidade1::CapturarLeitorTeclado(QChar &Key)
{
    if (m_devolvendoDigitacao)
        return;
    const ResultadoTeclaLeitor r = Leitores.leitorTeclado.processarTecla(Key, instanteTecla());
    DevolverDigitacao(r.devolvidas);
    if (r.engolida) {
        Key = QChar();
        m_chegadaTeclaLeitura = instanteMonotonicoMs();
    }
    VigiarLeitorTeclado();
    if (r.codigo)
        ProcessarCodigoLido(*r.codigo);
}

void TF_PontoControleRastreabilidade1::LiberarDigitacao(int Key)
{
    CapturaLeitorTeclado &captura = Leitores.leitorTeclado;
    if (!captura.capturando())
        return;
    // A reader types characters and Enter, nothing else.
    const bool teclaDeLeitor = !(Key >= Tecla::F1 && Key <= Tecla::F12) && Key != Tecla::Escape
                               && Key != Tecla::Backspace && !(Key >= Tecla::Esquerda && Key <= Tecla::Abaixo)
                               && Key != 9 && Key != 46;
    const bool enterSemCodigo = Key == Tecla::Enter && captura.buffer().size() == 1;
    if (!teclaDeLeitor || enterSemCodigo || captura.parada(instanteTecla())) {
        DevolverDigitacao(captura.abandonar());
        VigiarLeitorTeclado();
    }
}

void TF_PontoControleRastreabilidade1::DevolverDigitacao(const QString &teclas)
{
    if (teclas.isEmpty())
        return;
    TControle *foco = tela.foco;
    // Typed into the ear-tag field by the operator: a manual ear tag (its
    // KeyDown handler left the keys alone while they looked like a read).
    if (foco == &tela.edtBrinco)
        operacaoTela.brincoManual = 1;
    QString entregues;
    m_devolvendoDigitacao = true;
    try {
        for (QChar c : teclas) {
            if (foco)
                ControleKeyPress(*foco, c);
            if (!c.isNull())
                entregues.append(c);
        }
    } catch (...) {
        m_devolvendoDigitacao = false;
        throw;
    }
    m_devolvendoDigitacao = false;
    if (!entregues.isEmpty() && entregarTexto)
        entregarTexto(entregues);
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
