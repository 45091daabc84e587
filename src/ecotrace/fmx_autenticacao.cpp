/*
 * Reads a company's ECOTRACE access data in the constructor. The CNPJ comes from the company row
 * with its punctuation stripped. The user, password, URL, host and port come from the first
 * integration row found by name or by id.
 */
#include "fmx_autenticacao.h"

#include "db/consulta.h"

namespace rastro {

// Removes every '/', '-' and '.'; "12.345/6-7" becomes "1234567".
QString TFMXAutenticacao::limparCnpj(const QString &cgc)
{
    QString r = cgc;
    r.remove(QLatin1Char('/')).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    return r;
}

void TFMXAutenticacao::separarHostPorta(const QString &url, QString *host, QString *porta)
{
    const qsizetype barras = url.indexOf(QStringLiteral("//"));
    const QString resto = barras >= 0 ? url.mid(barras + 2) : url;
    const qsizetype doisPontos = resto.indexOf(QLatin1Char(':'));
    if (doisPontos < 0) {
        *host = resto;
        porta->clear();
        return;
    }
    *host = resto.left(doisPontos);
    *porta = resto.mid(doisPontos + 1, 10);
}

TFMXAutenticacao::TFMXAutenticacao(Conexao &ASQLConnection, int ACodigoEmpresa, const QString &ANomeAPI, int AIDAPI)
    : SQLCONNECTION(&ASQLConnection)
{
    Consulta q(ASQLConnection);
    q.setSql(QStringLiteral("SELECT CGC FROM ORBIS_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.setInteiro(QStringLiteral("CODIGO_EMPRESA"), ACodigoEmpresa);
    q.abrir();
    CNPJ = limparCnpj(q.campo(QStringLiteral("CGC")).comoTexto());
    q.fechar();

    q.setSql(QStringLiteral("SELECT USUARIO, SENHA, URL FROM ORBIS_MAT.INTEGRACAO_API"));
    // The by-name branch applies only when the id is 0. The name is compared with Upper(NOME), so
    // ANomeAPI must be in upper case to match. Only the first row returned is read.
    q.adicionarLinha(QStringLiteral(" WHERE Upper(NOME) = :NOME AND :ID_INTEGRACAO_API = 0"));
    q.adicionarLinha(QStringLiteral("UNION ALL"));
    q.adicionarLinha(QStringLiteral("SELECT USUARIO, SENHA, URL FROM ORBIS_MAT.INTEGRACAO_API"));
    q.adicionarLinha(QStringLiteral(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"));
    q.setTexto(QStringLiteral("NOME"), ANomeAPI);
    q.setInteiro(QStringLiteral("ID_INTEGRACAO_API"), AIDAPI);
    q.abrir();
    if (!q.eof()) {
        const QString url = q.campo(QStringLiteral("URL")).comoTexto();
        // With no row, or a row whose URL is empty, all five access fields stay empty.
        if (!url.isEmpty()) {
            EMAIL = q.campo(QStringLiteral("USUARIO")).comoTexto();
            SENHA = q.campo(QStringLiteral("SENHA")).comoTexto();
            BASEURL = url;
            separarHostPorta(url, &HOST, &PORTA);
        }
    }
    q.fechar();
}

} // namespace rastro
