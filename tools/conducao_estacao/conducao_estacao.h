#pragma once
// The station as company 1's operator at ESTACAO01 works it, without a
// window: the ear tag arrives from the reader line, the command barcode
// "900000" confirms, F3 picks a lot in the picker. The station runs on a
// connection the caller opened (and set up) on any engine; labels go to a
// file.
#include "station/dialogos_roteiro.h"
#include "station/ponto_controle.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <vector>

namespace rastro::conducao {

// A lot of company 1 on the slaughter day and its unregistered documents
// that carry sex, breed and age, in number order.
struct LoteConduzido {
    qint64 id = 0;
    qint64 cabecas = 0;
    QStringList documentos;
};

// Scripted dialogs whose lot picker chooses the lot asked for.
class DialogosConducao : public teste::DialogosRoteiro {
public:
    qint64 loteDesejado = 0;
    bool ExibirPesquisaLote(TF_PontoControlePesquisaLote &picker) override;
    // Drops what was recorded (the lists would grow over many animals).
    void limpar();
};

class EstacaoConduzida {
public:
    // Creates and shows the station on `conexao` (the session company is
    // set to 1) and sends its labels to the file `arquivoEtiquetas`. Throws
    // Erro when the database's station is not the demo's ESTACAO01 (reader
    // line "L", labels printed here).
    EstacaoConduzida(Conexao &conexao, const QDate &dataAbate, const QString &arquivoEtiquetas);
    ~EstacaoConduzida();
    EstacaoConduzida(const EstacaoConduzida &) = delete;
    EstacaoConduzida &operator=(const EstacaoConduzida &) = delete;

    TF_PontoControleRastreabilidade1 &e() { return *m_estacao; }
    Conexao &conexao() { return m_conexao; }
    DialogosConducao dialogos;

    // Lots of company 1 on the day, in sequence order, with their documents.
    std::vector<LoteConduzido> lotesDoDia();
    // Numbers of every unregistered document.
    QStringList documentosPendentes();
    // Numbers of up to `limite` registered documents of earlier days.
    QStringList documentosRegistrados(int limite);

    // F3 and the picker's row of the lot; false when the picker does not
    // list it or the station did not take it.
    bool escolherLote(qint64 lote);
    // A code as the serial reader delivers it.
    void lerCodigo(const QString &codigo);
    // The species command of the animal on the screen ("G" and the demo
    // species its sex and age band allow), when the station asks for the
    // species; false when it asks and the animal has none.
    bool informarEspecie();
    // The first column of the first row of a statement without parameters.
    qint64 inteiro(const QString &sql);
    // What the station shows after a refusal or a failure: the message
    // lines and the error boxes.
    QString mensagens() const;

private:
    Conexao &m_conexao;
    QDate m_dataAbate;
    std::unique_ptr<TF_PontoControleRastreabilidade1> m_estacao;
};

} // namespace rastro::conducao
