#pragma once
// The lot picker TF_PontoControlePesquisaLote ("Pesquisa Lote"): the query
// of the day's lots and the grid that shows it. The station binds and opens
// Q_PesquisaLote, then shows the picker through TDialogos; the window (or a
// test) leaves the query on the chosen row.
#include "db/consulta.h"

#include <QString>
#include <vector>

namespace rastro {

class Conexao;

class TF_PontoControlePesquisaLote {
public:
    explicit TF_PontoControlePesquisaLote(Conexao &conexao) : Q_PesquisaLote(conexao) {}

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
};

} // namespace rastro
