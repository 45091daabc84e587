// Shared routines that run one statement each on a connection.
#include "rotinas.h"

#include "consulta.h"
#include "erro.h"
#include "global_library.h"
#include "log.h"
#include "motor_sqlite.h"
#include "recusas_banco.h"

#include <cmath>
#include <limits>

namespace rastro {

namespace {

// Binds a variant key with the type its value carries.
void definirParametro(Consulta &q, const QString &nome, const Valor &v)
{
    // A whole number binds as an integer and any other number as a float; a Null key goes through
    // the text setter together with Texto.
    switch (v.tipo()) {
    case Valor::Tipo::Numero:
        if (v.isInteiro())
            q.setInteiro(nome, v);
        else
            q.setFloat(nome, v);
        break;
    case Valor::Tipo::Data:
        q.setDataHora(nome, v);
        break;
    case Valor::Tipo::Texto:
    case Valor::Tipo::Nulo:
        q.setTexto(nome, v);
        break;
    }
}

} // namespace

QDateTime DataHoraServidor(Conexao &c)
{
    Consulta q(c);
    // The column is aliased "Data" so the value is read back by that name from the first row.
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.abrir();
    return q.campo(QStringLiteral("Data")).comoDataHora();
}

int EmpresaCorrente(Conexao &c)
{
    Consulta q(c);
    // The package function's result is read as an integer and narrowed to int.
    q.setSql(QStringLiteral("select ORBIS.PKG_ORBIS.Get_Empresa EMPRESA from dual"));
    q.abrir();
    return int(q.campo(QStringLiteral("EMPRESA")).comoInteiro());
}

namespace {
// What a PostgreSQL session is given after its set-up, kept on the
// connection to be given again if it has to reconnect.
const QString ChaveEmpresaSessao = QStringLiteral("EMPRESA");
// One session key per IN-list key, e.g. key 7 gives "CLAUSULA_IN:7", so clearing one list forgets
// its replayed rows without touching other lists.
QString chaveClausulaInSessao(int chave)
{
    return QStringLiteral("CLAUSULA_IN:%1").arg(chave);
}
// Only PostgreSQL connections keep these replay entries; for other drivers the remember and forget
// calls are skipped.
bool lembrarSessao(const Conexao &c)
{
    return c.driver() == Driver::Postgres;
}
} // namespace

// The negated comparison also rejects NaN, since every comparison with NaN is false. Example:
// 2147483648 raises "Código de empresa fora do intervalo aceito (até 2147483647): 2147483648"; the
// 'f', 0 format prints such values as plain digits, not in exponent form.
void DefinirEmpresaSessao(Conexao &c, double empresa)
{
    // The station keeps the company as a whole number; a code beyond that range
    // would silently become another company.
    if (!(std::fabs(empresa) <= double(std::numeric_limits<int>::max())))
        throw Erro(QStringLiteral("Código de empresa fora do intervalo aceito (até %1): %2")
                       .arg(std::numeric_limits<int>::max())
                       .arg(QString::number(empresa, 'f', 0)));
    Consulta q(c);
    q.setSql(QStringLiteral("BEGIN ORBIS.PKG_ORBIS.SET_EMPRESA(:empresa); END;"));
    q.setFloat(QStringLiteral("empresa"), empresa);
    q.executar();
    // A reconnection sets the session's company again (Conexao::restabelecerSePerdida).
    if (lembrarSessao(c)) {
        // Forgetting before remembering means only the latest company is replayed: after
        // SetEmpresa(1) then SetEmpresa(2), a reconnection sets company 2. The replay calls this
        // function again, which registers itself anew.
        c.esquecerDaSessao(ChaveEmpresaSessao);
        c.lembrarNaSessao(ChaveEmpresaSessao, [empresa](Conexao &k) { DefinirEmpresaSessao(k, empresa); });
    }
}

Valor BuscarConfiguracao(Conexao &c, const QString &coluna)
{
    // The column is pasted into the statement text rather than bound, so it is validated first; a
    // bad name raises before any query object is created.
    ValidarIdentificadorSql(coluna, QStringLiteral("Nome de coluna da configuração"));
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ORBIS.CONFIG_ORBIS"));
    q.abrir();
    // An empty ORBIS.CONFIG_ORBIS gives a Null Valor instead of an error.
    if (q.eof())
        return Valor();
    return q.campo(coluna);
}

double ProximoValorSequence(Conexao &c, const QString &nome)
{
    // Trimming comes before validation, so " ORBIS.SEQ_X " is accepted and used as "ORBIS.SEQ_X".
    const QString seq = nome.trimmed();
    ValidarIdentificadorSql(seq, QStringLiteral("Nome de sequence"));
    // Only the statement is inside the try; an invalid name from the validation above keeps its
    // own message instead of becoming "não existe".
    try {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT ") + seq + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.abrir();
        return q.campo(QStringLiteral("SEQUENCIAL")).comoNumero();
    } catch (const std::exception &e) {
        qCWarning(lcFrame).noquote() << "ProximoValorSequence" << seq << "falhou:" << e.what();
        // A value that could not be made durable is not a missing sequence:
        // the operator sees why (no value was handed out).
        const QString mensagem = QString::fromUtf8(e.what());
        // Nor is a full disk or a lost connection.
        if (mensagem.contains(prefixoFalhaSequencia()) || mensagemDeDiscoCheio(mensagem)
            || mensagemDeConexaoPerdida(mensagem))
            throw Erro(mensagem);
        throw Erro(QStringLiteral("Sequence ") + seq + QStringLiteral(" não existe!"));
    }
}

QString SqlBuscarValorCampo(const QString &tabela, const QString &coluna, const QString &colunaChave,
                            const QString &condicao)
{
    // Example: ("ORBIS.T", "NOME", "ID", "ATIVO = 'S'") gives "SELECT NOME FROM ORBIS.T WHERE ID =
    // :1" and a second line "AND (ATIVO = 'S')"; the key is bound under the name "1".
    QString sql = QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                  + colunaChave + QStringLiteral(" = :1");
    if (!condicao.isEmpty())
        sql += QStringLiteral("\nAND (") + condicao + QStringLiteral(")");
    return sql;
}

Valor BuscarValorCampo(Conexao &c, const QString &tabela, const QString &coluna, const QString &colunaChave,
                       const Valor &chave, const QString &condicao)
{
    ValidarIdentificadorSql(tabela, QStringLiteral("Nome de tabela"));
    ValidarIdentificadorSql(coluna, QStringLiteral("Nome de coluna"));
    ValidarIdentificadorSql(colunaChave, QStringLiteral("Nome de coluna chave"));
    Consulta q(c);
    q.setSql(SqlBuscarValorCampo(tabela, coluna, colunaChave, condicao));
    definirParametro(q, QStringLiteral("1"), chave);
    q.abrir();
    if (q.eof())
        return Valor();
    // The first column is read by position and always returned as text, whatever its database
    // type.
    return Valor(q.campo(0).comoTexto());
}

void LimparClausulaIn(Conexao &c, int chave)
{
    Consulta q(c);
    q.setSql(QStringLiteral("DELETE ORBIS.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.setInteiro(QStringLiteral("Chave"), chave);
    q.executar();
    // Forgetting the key's session entry keeps a reconnection from reinserting rows that were just
    // deleted.
    if (lembrarSessao(c))
        c.esquecerDaSessao(chaveClausulaInSessao(chave));
}

void InserirClausulaIn(Conexao &c, int chave, const QVariant &valor)
{
    enum class Coluna { Numero, Data, Caracter, Nenhuma };
    Coluna coluna = Coluna::Nenhuma;
    // A null or invalid QVariant is never inspected and stays Nenhuma; so do 64-bit integers,
    // bools and any other type not listed.
    if (valor.isValid() && !valor.isNull()) {
        switch (valor.metaType().id()) {
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Float:
        case QMetaType::Double:
            coluna = Coluna::Numero;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            coluna = Coluna::Data;
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            coluna = Coluna::Caracter;
            break;
        default:
            break;
        }
    }
    if (coluna == Coluna::Nenhuma)
        throw Erro(QStringLiteral("Tipo de dado inválido!"));

    Consulta q(c);
    // The statement is built from three pieces, e.g. for a number "INSERT INTO ORBIS.CLAUSULA_IN (
    // CHAVE , ", "NUMERO ) " and "VALUES ( :CHAVE , :DADOS )".
    q.setSql(QStringLiteral("INSERT INTO ORBIS.CLAUSULA_IN ( CHAVE , "));
    switch (coluna) {
    case Coluna::Numero:
        q.adicionarLinha(QStringLiteral("NUMERO ) "));
        break;
    case Coluna::Data:
        q.adicionarLinha(QStringLiteral("DATA )"));
        break;
    case Coluna::Caracter:
        q.adicionarLinha(QStringLiteral("CARACTER ) "));
        break;
    case Coluna::Nenhuma:
        break;
    }
    q.adicionarLinha(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.setInteiro(QStringLiteral("CHAVE"), chave);
    switch (coluna) {
    case Coluna::Numero:
        // Every numeric type is sent as a double; all of the listed integer types fit in a double
        // exactly, e.g. UInt 4000000000.
        q.setFloat(QStringLiteral("DADOS"), valor.toDouble());
        break;
    case Coluna::Data:
        // A QDate is bound as a date only, while a QDateTime keeps its time of day.
        if (valor.metaType().id() == QMetaType::QDate)
            q.setData(QStringLiteral("DADOS"), valor.toDate());
        else
            q.setDataHora(QStringLiteral("DADOS"), valor.toDateTime());
        break;
    case Coluna::Caracter:
        // A QByteArray is decoded as UTF-8; a QString is sent as it is.
        q.setTexto(QStringLiteral("DADOS"), valor.metaType().id() == QMetaType::QByteArray
                                               ? QString::fromUtf8(valor.toByteArray())
                                               : valor.toString());
        break;
    case Coluna::Nenhuma:
        break;
    }
    // The replay lambda captures the key and the QVariant by value, so a reconnection inserts the
    // same value again, and that insert registers itself once more.
    q.executar();
    // The session's rows come back after a reconnection; rows written inside
    // a transaction follow its fate, which is not known here, and are not kept.
    if (lembrarSessao(c) && !c.emTransacao())
        c.lembrarNaSessao(chaveClausulaInSessao(chave), [chave, valor](Conexao &k) { InserirClausulaIn(k, chave, valor); });
}

void RegistrarUsoLayout(Conexao &c, double idLayoutExp)
{
    Consulta q(c);
    q.setSql(QStringLiteral(" begin "));
    q.adicionarLinha(QStringLiteral("   orbis_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "));
    q.adicionarLinha(QStringLiteral(" end; "));
    // The block is spread over three lines with adicionarLinha, and the layout id is bound as a
    // float.
    q.setFloat(QStringLiteral("ID_LAYOUT_EXP"), idLayoutExp);
    q.executar();
}

// The same routines on the main connection of the global data module.
QDateTime DataHoraServidor() { return DataHoraServidor(ConexaoPrincipal()); }
int EmpresaCorrente() { return EmpresaCorrente(ConexaoPrincipal()); }
void DefinirEmpresaSessao(double empresa) { DefinirEmpresaSessao(ConexaoPrincipal(), empresa); }
Valor BuscarConfiguracao(const QString &coluna) { return BuscarConfiguracao(ConexaoPrincipal(), coluna); }
double ProximoValorSequence(const QString &nome) { return ProximoValorSequence(ConexaoPrincipal(), nome); }
Valor BuscarValorCampo(const QString &tabela, const QString &coluna, const QString &colunaChave,
                       const Valor &chave, const QString &condicao)
{
    return BuscarValorCampo(ConexaoPrincipal(), tabela, coluna, colunaChave, chave, condicao);
}
void LimparClausulaIn(int chave) { LimparClausulaIn(ConexaoPrincipal(), chave); }
void InserirClausulaIn(int chave, const QVariant &valor) { InserirClausulaIn(ConexaoPrincipal(), chave, valor); }
void RegistrarUsoLayout(double idLayoutExp) { RegistrarUsoLayout(ConexaoPrincipal(), idLayoutExp); }

} // namespace rastro
