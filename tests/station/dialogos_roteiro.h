#pragma once
// TDialogos with scripted answers for the station's tests: every call is
// recorded, and answers are taken from queues (defaults when a queue is
// empty: OK, cancel, cancel).
#include "station/dialogos.h"
#include "station/pesquisa_lote.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace rastro::teste {

class DialogosRoteiro : public TDialogos {
public:
    struct Aviso {
        QString texto;
        int tamanhoFonte;
        bool som;
    };
    struct Mensagem {
        QString titulo, texto;
        TIconeMensagem icone;
    };
    std::vector<Aviso> avisos;
    std::vector<Mensagem> mensagens;
    QStringList entradas; // captions of the input boxes shown
    QStringList erros;    // the default error display
    int pesquisasLote = 0;
    int configuracoesPorta = 0;

    std::deque<int> respostasMensagem;
    std::deque<std::optional<QString>> respostasEntrada;
    // The lot picker: the row to choose, or nullopt to cancel.
    std::deque<std::optional<int>> escolhasLote;

    void MostrarAviso(const QString &texto, int tamanhoFonte, bool disparaSomErro) override
    {
        avisos.push_back({texto.trimmed(), tamanhoFonte, disparaSomErro});
    }
    int CaixaMensagem(const QString &titulo, const QString &texto, TIconeMensagem icone, TBotoesMensagem) override
    {
        mensagens.push_back({titulo, texto, icone});
        return proximo(respostasMensagem, Resposta::Ok);
    }
    std::optional<QString> CaixaEntrada(const QString &titulo, const QString &, const QString &) override
    {
        entradas << titulo;
        return proximo(respostasEntrada, std::optional<QString>());
    }
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override
    {
        ++pesquisasLote;
        const std::optional<int> linha = proximo(escolhasLote, std::optional<int>());
        if (!linha)
            return false;
        picker.Q_PesquisaLote.irPara(*linha);
        return true;
    }
    void MostrarErro(const QString &mensagem) override { erros << mensagem; }
    bool configurarPorta(ConfiguracaoPortaSerial &) override
    {
        ++configuracoesPorta;
        return false;
    }

    // The printer chooser: the ports it was opened with, and its answers
    // (default: left with "&Sair").
    QStringList portasImpressoraExibidas;
    std::deque<std::optional<QString>> respostasImpressora;
    std::optional<QString> ExibirImpressora(const QString &portaAtual) override
    {
        portasImpressoraExibidas << portaAtual;
        return proximo(respostasImpressora, std::optional<QString>());
    }
    // The printer-graphics sender: counted, and handed to a test's script.
    int impressoesGrf = 0;
    std::function<void(Conexao &)> roteiroImpressaoGrf;
    void ExibirImpressaoGrf(Conexao &conexao) override
    {
        ++impressoesGrf;
        if (roteiroImpressaoGrf)
            roteiroImpressaoGrf(conexao);
    }

private:
    template <class T>
    static T proximo(std::deque<T> &fila, T padrao)
    {
        if (fila.empty())
            return padrao;
        T v = fila.front();
        fila.pop_front();
        return v;
    }
};

} // namespace rastro::teste
