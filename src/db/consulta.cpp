#include "consulta.h"

#include "conexao.h"
#include "dialeto.h"
#include "erro.h"
#include "log.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace rastro {

namespace {

QString textoErro(const QSqlError &e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

const char *nomeTipo(TipoParametro t)
{
    switch (t) {
    case TipoParametro::Float:
        return "float";
    case TipoParametro::Inteiro:
        return "inteiro";
    case TipoParametro::Data:
        return "data";
    case TipoParametro::DataHora:
        return "data-hora";
    case TipoParametro::Texto:
        return "texto";
    }
    return "";
}

bool ehSegredo(const QString &sql)
{
    return sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
}

// The value mapping of the connection: how a column's values are delivered
// from its precision and scale (as far as the driver reports them).
TipoCampo tipoPorPrecisao(int precisao, int escala)
{
    if (escala > 0)
        return TipoCampo::Float;
    if (precisao <= 0)
        return TipoCampo::Decimal;
    if (precisao <= 2)
        return TipoCampo::Inteiro8;
    if (precisao <= 4)
        return TipoCampo::Inteiro16;
    if (precisao <= 8)
        return TipoCampo::Inteiro32;
    return TipoCampo::Decimal;
}

} // namespace

Consulta::Consulta(Conexao &c) : m_conexao(c) {}

Consulta::~Consulta() = default;

void Consulta::setSql(const QString &sql)
{
    fechar();
    m_sql = sql;
    m_params.clear();
}

void Consulta::adicionarLinha(const QString &linha)
{
    fechar();
    if (!m_sql.isEmpty())
        m_sql += u'\n';
    m_sql += linha;
}

QStringList Consulta::nomesParametros() const
{
    QStringList r;
    for (const QString &n : traduzirSql(m_sql, Dialeto::Oracle).parametros)
        if (!r.contains(n))
            r << n;
    return r;
}

void Consulta::setParametro(const QString &nomeOriginal, TipoParametro tipo, const Valor &v)
{
    QString nome = nomeOriginal.trimmed().toUpper();
    if (nome.startsWith(u':'))
        nome.remove(0, 1);
    if (!nomesParametros().contains(nome))
        throw ErroBanco(QStringLiteral("Parâmetro '%1' não encontrado no comando").arg(nome));
    // Check the value fits the declared type now, so the error names it.
    if (!v.isNull() && !(v.isTexto() && v.comoTexto().isEmpty())) {
        bool ok = true;
        double d = 0;
        switch (tipo) {
        case TipoParametro::Float:
            ok = v.paraNumero(&d);
            break;
        case TipoParametro::Inteiro:
            ok = v.paraNumero(&d) && std::isfinite(d);
            break;
        case TipoParametro::Data:
        case TipoParametro::DataHora:
            ok = v.comoDataHora().isValid();
            break;
        case TipoParametro::Texto:
            break;
        }
        if (!ok)
            throw ErroBanco(QStringLiteral("Valor inválido para o parâmetro '%1' (%2): %3")
                                .arg(nome, QLatin1String(nomeTipo(tipo)), v.comoTexto()));
    }
    for (auto &p : m_params) {
        if (p.nome == nome) {
            p.tipo = tipo;
            p.valor = v;
            p.definido = true;
            return;
        }
    }
    m_params.push_back({nome, tipo, v, true});
}

void Consulta::preparar(QSqlQuery &q, QString *sqlFinal)
{
    if (!m_conexao.aberta())
        throw ErroBanco(QStringLiteral("Conexão com o banco de dados não está aberta"));
    const SqlTraduzido t = traduzirSql(m_sql, m_conexao.dialeto());
    *sqlFinal = t.sql;
    q.setForwardOnly(true);
    if (!q.prepare(t.sql))
        throw ErroBanco(textoErro(q.lastError()));
    const Driver drv = m_conexao.driver();
    QStringList log;
    QStringList vistos;
    for (const QString &nome : t.parametros) {
        const Param *p = nullptr;
        for (const auto &x : m_params)
            if (x.nome == nome)
                p = &x;
        if (!p || !p->definido)
            throw ErroBanco(QStringLiteral("Parâmetro '%1' sem valor").arg(nome));
        QVariant v;
        const bool vazio = p->valor.isNull() || (p->valor.isTexto() && p->valor.comoTexto().isEmpty());
        switch (p->tipo) {
        case TipoParametro::Float:
            v = vazio ? QVariant(QMetaType(QMetaType::Double)) : QVariant(p->valor.comoNumero());
            break;
        case TipoParametro::Inteiro:
            v = vazio ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(qint64(std::llround(p->valor.comoNumero())));
            break;
        case TipoParametro::Data:
        case TipoParametro::DataHora: {
            QDateTime d = p->valor.comoDataHora();
            if (p->tipo == TipoParametro::Data && d.isValid())
                d = QDateTime(d.date(), QTime(0, 0));
            if (vazio || !d.isValid())
                v = drv == Driver::Sqlite ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QMetaType(QMetaType::QDateTime));
            else if (drv == Driver::Sqlite)
                v = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                v = d;
            break;
        }
        case TipoParametro::Texto:
            v = vazio ? QVariant(QMetaType(QMetaType::QString)) : QVariant(p->valor.comoTexto());
            break;
        }
        if (drv == Driver::Oracle) {
            if (!vistos.contains(nome))
                q.bindValue(u':' + nome, v);
            vistos << nome;
        } else {
            q.addBindValue(v);
        }
        if (lcDb().isDebugEnabled())
            log << nome + u'=' + (v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    if (lcDb().isDebugEnabled()) {
        if (ehSegredo(m_sql))
            qCDebug(lcDb).noquote() << "SET ROLE (password not logged)";
        else
            qCDebug(lcDb).noquote() << m_sql.simplified() << (log.isEmpty() ? QString() : u'[' + log.join(QStringLiteral(", ")) + u']');
    }
}

int Consulta::executar()
{
    fechar();
    QSqlQuery q(m_conexao.banco());
    QString sql;
    preparar(q, &sql);
    if (!q.exec())
        throw ErroBanco(textoErro(q.lastError()));
    const int n = q.numRowsAffected();
    // A statement that returned rows (a translated procedure call) is drained.
    while (q.isSelect() && q.next()) {
    }
    return n;
}

void Consulta::abrir()
{
    fechar();
    QSqlQuery q(m_conexao.banco());
    QString sql;
    preparar(q, &sql);
    if (!q.exec())
        throw ErroBanco(textoErro(q.lastError()));
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    const bool upper = m_conexao.driver() != Driver::Oracle;
    std::vector<bool> temPrecisao(n, false);
    m_tipos.assign(n, TipoCampo::Desconhecido);
    for (int i = 0; i < n; ++i) {
        QString nome = rec.fieldName(i);
        // Unquoted names are upper case on Oracle; PostgreSQL folds them to
        // lower case, so a lower-case name there is an unquoted one.
        if (upper && (m_conexao.driver() == Driver::Sqlite || nome == nome.toLower()))
            nome = m_conexao.driver() == Driver::Sqlite ? nome : nome.toUpper();
        m_campos << nome;
        const QSqlField f = rec.field(i);
        const int id = f.metaType().id();
        if (id == QMetaType::QDateTime || id == QMetaType::QDate)
            m_tipos[i] = TipoCampo::DataHora;
        else if (id == QMetaType::QString)
            m_tipos[i] = TipoCampo::Texto;
        else if (m_conexao.driver() != Driver::Sqlite && f.length() > 0) {
            m_tipos[i] = tipoPorPrecisao(f.length(), f.precision());
            temPrecisao[i] = true;
        }
    }
    while (q.next()) {
        std::vector<Valor> linha;
        linha.reserve(n);
        for (int i = 0; i < n; ++i) {
            Valor v = Valor::deVariant(q.value(i));
            if (temPrecisao[i] && v.isNumero()) {
                const TipoCampo t = m_tipos[i];
                if (t == TipoCampo::Float)
                    v = Valor(v.comoNumero());
                else if (t != TipoCampo::Decimal)
                    v = Valor(qint64(v.comoNumero()));
            }
            linha.push_back(std::move(v));
        }
        m_linhas.push_back(std::move(linha));
    }
    if (q.lastError().isValid())
        throw ErroBanco(textoErro(q.lastError()));
    // Without precision from the driver, the values tell the type.
    for (int i = 0; i < n; ++i) {
        if (temPrecisao[i])
            continue;
        TipoCampo t = TipoCampo::Desconhecido;
        for (const auto &l : m_linhas) {
            const Valor &v = l[i];
            if (v.isNull())
                continue;
            TipoCampo k = v.isData()      ? TipoCampo::DataHora
                          : v.isTexto()   ? TipoCampo::Texto
                          : v.isInteiro() ? (std::fabs(v.comoNumero()) < 2147483648.0 ? TipoCampo::Inteiro32 : TipoCampo::Decimal)
                                          : TipoCampo::Float;
            if (t == TipoCampo::Desconhecido || (t == TipoCampo::Inteiro32 && k == TipoCampo::Float))
                t = k;
        }
        if (t == TipoCampo::Desconhecido)
            t = m_tipos[i];
        m_tipos[i] = t;
    }
    m_ativa = true;
    m_linha = 0;
}

void Consulta::fechar()
{
    m_ativa = false;
    m_campos.clear();
    m_tipos.clear();
    m_linhas.clear();
    m_linha = 0;
}

int Consulta::indiceCampo(const QString &nome) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TipoCampo Consulta::tipoCampo(const QString &nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw ErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return m_tipos[i];
}

Valor Consulta::campo(const QString &nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw ErroBanco(QStringLiteral("Campo '%1' não encontrado").arg(nome));
    return campo(i);
}

Valor Consulta::campo(int indice) const
{
    if (!m_ativa)
        throw ErroBanco(QStringLiteral("Consulta não está aberta"));
    if (indice < 0 || indice >= int(m_campos.size()))
        throw ErroBanco(QStringLiteral("Campo %1 não existe").arg(indice));
    if (eof())
        return {};
    return m_linhas[m_linha][indice];
}

} // namespace rastro
