#pragma once
// The one small interface through which the station opens dialogs. The Qt
// window implements it with real dialogs (src/ui); tests implement it with
// scripted answers.
#include "peripherals/leitores_estacao.h"

#include <QString>
#include <optional>

namespace rastro {

class Conexao;
class TF_PontoControlePesquisaLote;

enum class TIconeMensagem { Nenhum, Informacao, Aviso, Erro, Pergunta };

// Buttons of a standard message box.
enum class TBotoesMensagem { Ok, OkCancelar, SimNao, SimNaoCancelar };

// Answers of the dialogs (the toolkit's modal results; TF_Aviso uses 1, 6, 7).
namespace Resposta {
constexpr int Ok = 1;
constexpr int Cancelar = 2;
constexpr int Sim = 6;
constexpr int Nao = 7;
} // namespace Resposta

// Also the serial component's port setup dialog (configurarPorta).
class TDialogos : public DialogoConfiguracaoPorta {
public:
    virtual ~TDialogos() = default;

    // The large warning dialog TF_Aviso: the text trimmed, the given font
    // size in points, OK button only; plays the error sound when asked.
    virtual void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro) = 0;

    // A standard message box; returns one of Resposta.
    virtual int CaixaMensagem(const QString &titulo, const QString &texto, TIconeMensagem icone,
                              TBotoesMensagem botoes) = 0;

    // An input box with a caption, a prompt and a default; nullopt on cancel.
    virtual std::optional<QString> CaixaEntrada(const QString &titulo, const QString &rotulo,
                                                const QString &padrao) = 0;

    // Shows the lot picker modally over its open query Q_PesquisaLote. On OK
    // the query is left on the chosen row and the result is true; on cancel
    // the result is false.
    virtual bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) = 0;

    // The toolkit's default error display, for an error that escapes an
    // event handler.
    virtual void MostrarErro(const QString &mensagem) = 0;

    // The printer chooser TF_Impressora, modal, over the station's label
    // port: the port chosen with OK (empty when no item is selected), or
    // nullopt when it was left with "&Sair". The window's dialogs (src/ui)
    // show it; an implementation without it answers as if left with "&Sair".
    virtual std::optional<QString> ExibirImpressora(const QString &portaAtual)
    {
        Q_UNUSED(portaAtual);
        return std::nullopt;
    }

    // The printer-graphics sender TF_ImpressaoGRF7, modal, on the station's
    // connection; key 99 of ORBIS.CLAUSULA_IN holds the label layout. The
    // window's dialogs (src/ui) show it; an implementation without it sends
    // nothing, as if the sender were closed at once.
    virtual void ExibirImpressaoGrf(Conexao &conexao) { Q_UNUSED(conexao); }
};

} // namespace rastro
