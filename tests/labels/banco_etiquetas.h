#pragma once
// A small enterprise database for the label tests: the SQLite schema in
// memory, the session company 1 and the station name ESTACAO01, with helpers
// that write just the rows a test needs (foreign keys are not enforced here,
// so a registration needs no lot, document or receipt).
#include "impressora.h"

#include "db/conexao.h"
#include "db/valor.h"

#include <QByteArrayList>
#include <QString>

class BancoEtiquetas {
public:
    BancoEtiquetas();
    ~BancoEtiquetas();

    rastro::Conexao conexao;

    void executar(const QString &sqlOracle);
    rastro::Valor valor(const QString &sqlOracle);

    void inserirLayout(int id, const QString &sql, const rastro::Valor &zpl203, const rastro::Valor &zpl300,
                       const rastro::Valor &zpl600, int novoLayout = 1, int ativo = 1);
    void inserirResolucao(const rastro::Valor &codigo, const QString &estacao = QStringLiteral("ESTACAO01"),
                          int empresa = 1);
    void inserirRegistro(int id, const QDate &data, int sequencia, const QString &cracha, int empresa = 1,
                         const QString &brinco = QString());
    void inserirCampo(int idRegistroLayout, int idLayout, int ordemRegistro, int idCampo, int ordem,
                      const QString &tipo, const rastro::Valor &formato, int tamanho, const QString &conteudo);
    // Times the layout's use was recorded.
    qint64 usosLayout(int id);
};

// A printer that keeps each opening of its target as one send, in order.
class GravadorEnvios {
public:
    rastro::FabricaAlvoImpressao fabrica();
    QByteArrayList envios;   // one entry per target closed
    QStringList portas;      // the port of each target created
    int abertos = 0;
};
