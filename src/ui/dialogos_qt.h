#pragma once
// The station's dialogs with real Qt dialogs: the warning dialog TF_Aviso,
// message boxes, the input box, the lot picker, the default error box and
// the serial port setup dialog.
#include "station/dialogos.h"

#include <QByteArray>
#include <functional>

class QWidget;

namespace rastro {

// Qt's own texts (the standard buttons OK, Cancel, Yes, No of the message
// and input boxes) in Portuguese, as every other text of the station. Once
// per process; nothing changes when the translations are not installed.
void CarregarTraducoesQt();

class DialogosQt : public TDialogos {
public:
    explicit DialogosQt(QWidget *janela = nullptr) : m_janela(janela) { CarregarTraducoesQt(); }
    void setJanela(QWidget *janela) { m_janela = janela; }

    void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro) override;
    int CaixaMensagem(const QString &titulo, const QString &texto, TIconeMensagem icone,
                      TBotoesMensagem botoes) override;
    std::optional<QString> CaixaEntrada(const QString &titulo, const QString &rotulo,
                                        const QString &padrao) override;
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override;
    void MostrarErro(const QString &mensagem) override;
    bool configurarPorta(ConfiguracaoPortaSerial &config) override;
    // The printer chooser and the printer-graphics sender
    // (dialogos_impressao_qt.cpp).
    std::optional<QString> ExibirImpressora(const QString &portaAtual) override;
    void ExibirImpressaoGrf(Conexao &conexao) override;

    // Every printer graphics file the sender delivered to its port (the
    // printer now holds it), as sent.
    std::function<void(const QByteArray &)> aoEnviarGrafico;

private:
    QWidget *m_janela;
};

} // namespace rastro
