#pragma once
// The lot picker TF_PontoControlePesquisaLote ("Pesquisa Lote"): the query
// of the day's lots, the grid that shows it and the picker's own handlers.
// The station binds and opens Q_PesquisaLote, then shows the picker through
// TDialogos; the window (or a test) moves the query to the chosen row and
// forwards the keys, the buttons and the grid's double click to the handlers
// below, which decide how the picker closes.
#include "db/consulta.h"

#include <QDate>
#include <QString>
#include <vector>

namespace rastro {

class Conexao;

class TF_PontoControlePesquisaLote {
public:
    explicit TF_PontoControlePesquisaLote(Conexao &conexao);

    // How the picker closed: still open, OK or cancel.
    enum class TResultado { Aberto, Ok, Cancelado };

    QString caption = QStringLiteral("Pesquisa Lote");
    Consulta Q_PesquisaLote;

    struct Coluna {
        QString titulo;
        QString campo;
    };
    // gridLotes, in order.
    std::vector<Coluna> colunas{
        {QStringLiteral("Seq"), QStringLiteral("SEQUENCIA_LOTE")},
        {QStringLiteral("Lote"), QStringLiteral("NUMERO_LOTE")},
        {QStringLiteral("Curral"), QStringLiteral("CURRAL")},
        {QStringLiteral("O.C."), QStringLiteral("ID_ORDEM_COMPRA_GADO")},
        {QStringLiteral("Pecuarista"), QStringLiteral("PECUARISTA")},
        {QStringLiteral("Cidade"), QStringLiteral("PROCEDENCIA")},
        {QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE_CABECAS")},
        {QString(), QStringLiteral("DESCRICAO_RASTREADO")},
        {QStringLiteral("Procedência"), QStringLiteral("SIGLA_DESTINO_REBAIXADA")},
        {QStringLiteral("Espécie"), QStringLiteral("ESPECIE")},
    };
    QString captionB_Ok = QStringLiteral("<F12> &Ok");
    QString captionB_Sair = QStringLiteral("<F11> &Cancela");
    bool B_OkHabilitado = true;
    bool B_SairHabilitado = true;

    TResultado resultado = TResultado::Aberto;

    // Binds and opens Q_PesquisaLote for a company (bound as text) and a
    // slaughter date, positions on its first row and re-opens the picker:
    // OK can only be pressed while there is a lot to choose.
    void AbrirPesquisa(const QString &empresa, const QDate &dataAbate);

    // Handlers. Enter presses B_Ok and Escape B_Sair (F12 and F11 too, as
    // the captions say), each only while the button is enabled; a key that
    // presses a button is swallowed (Key = 0).
    void FormKeyDown(int &Key);
    void B_OkClick();
    void B_SairClick();
    // A double click on a row of the grid: the row becomes current and B_Ok
    // is pressed.
    void gridLotesDblClick(int linha);
    // The grid's current row changed.
    void gridLotesLinhaAlterada(int linha);

    bool fechado() const { return resultado != TResultado::Aberto; }
};

} // namespace rastro
