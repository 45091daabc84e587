#include "consulta.h"

#include "catalogo_sql.h"
#include "conexao.h"
#include "dialeto.h"
#include "erro.h"
#include "log.h"
#include "motor_postgres.h"
#include "recusas_banco.h"
#include "tabelas_sessao.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace rastro {

namespace {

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

// The k-th '?' outside literals, quoted names and comments becomes
// CAST(? AS <type of the k-th parameter>).
QString tiparParametrosPostgres(const QString &sql, const std::vector<TipoParametro> &tipos)
{
    auto nomeTipo = [](TipoParametro t) {
        switch (t) {
        case TipoParametro::Float:
            return QStringLiteral("numeric");
        case TipoParametro::Inteiro:
            return QStringLiteral("bigint");
        case TipoParametro::Data:
        case TipoParametro::DataHora:
            return QStringLiteral("timestamp");
        case TipoParametro::Texto:
            break;
        }
        return QStringLiteral("text");
    };
    QString r;
    size_t k = 0;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const int f = sql.indexOf(c, i + 1);
            const int fim = f < 0 ? n - 1 : f;
            r += sql.mid(i, fim - i + 1);
            i = fim;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            int f = sql.indexOf(u'\n', i);
            if (f < 0)
                f = n - 1;
            r += sql.mid(i, f - i + 1);
            i = f;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            int f = sql.indexOf(QLatin1String("*/"), i + 2);
            f = f < 0 ? n - 1 : f + 1;
            r += sql.mid(i, f - i + 1);
            i = f;
        } else if (c == u'?' && k < tipos.size()) {
            r += QStringLiteral("CAST(? AS %1)").arg(nomeTipo(tipos[k++]));
        } else {
            r += c;
        }
    }
    return r;
}

// Translations shared by every query object of the process, by text and
// dialect: the label engine and the integration make a new query object for
// each label or message, with the same statements every time. Translation is
// a pure function of the two, so a copy is as good as a new one. Bounded:
// statements built with literal values would otherwise pile up.
SqlTraduzido traducaoCompartilhada(const QString &sql, Dialeto d)
{
    static QMutex mutex;
    static std::unordered_map<QString, SqlTraduzido> porDialeto[3]; // by Dialeto
    constexpr size_t limite = 512;
    auto &mapa = porDialeto[int(d) % 3];
    {
        QMutexLocker l(&mutex);
        const auto it = mapa.find(sql);
        if (it != mapa.end())
            return it->second;
    }
    SqlTraduzido t = traduzirSql(sql, d); // throws on a bad text: nothing is kept
    t.sql = redirecionarTabelasSessao(t.sql, d);
    QMutexLocker l(&mutex);
    if (mapa.size() >= limite)
        mapa.clear();
    mapa.emplace(sql, t);
    return t;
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
    // Binding calls this once per parameter: the names are read once per text.
    if (m_nomesDoSql != m_sql || m_nomesDoSql.isNull()) {
        QStringList r;
        for (const QString &n : traducaoCompartilhada(m_sql, Dialeto::Oracle).parametros)
            if (!r.contains(n))
                r << n;
        m_nomesParametros = r;
        m_nomesDoSql = m_sql.isNull() ? QStringLiteral("") : m_sql;
    }
    return m_nomesParametros;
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

const SqlTraduzido &Consulta::traducao() const
{
    const Dialeto d = m_conexao.dialeto();
    if (m_traducaoDoSql.isNull() || m_traducaoDoSql != m_sql || m_traducaoDialeto != d) {
        m_traducao = traducaoCompartilhada(m_sql, d);
        m_traducaoDialeto = d;
        m_traducaoDoSql = m_sql.isNull() ? QStringLiteral("") : m_sql;
    }
    return m_traducao;
}

bool Consulta::preparar(QSqlQuery &q, QString *sqlFinal, bool tiposExplicitos, bool compilada)
{
    if (!m_conexao.aberta())
        throw ErroBanco(QStringLiteral("Conexão com o banco de dados não está aberta"));
    const SqlTraduzido &t = traducao();
    const QString &sqlMotor = t.sql;
    *sqlFinal = sqlMotor;
    if (tiposExplicitos && !compilada) {
        std::vector<TipoParametro> tipos;
        for (const QString &nome : t.parametros) {
            TipoParametro tp = TipoParametro::Texto;
            for (const auto &x : m_params)
                if (x.nome == nome)
                    tp = x.tipo;
            tipos.push_back(tp);
        }
        *sqlFinal = tiparParametrosPostgres(sqlMotor, tipos);
    }
    if (!compilada) {
        q.setForwardOnly(true);
        m_conexao.contarCompilacao();
        if (!q.prepare(*sqlFinal)) {
            if (m_conexao.driver() == Driver::Postgres)
                return false;
            throw ErroBanco(textoErro(q.lastError(), m_conexao.driver()));
        }
    }
    const Driver drv = m_conexao.driver();
    QStringList log;
    QStringList vistos;
    int posicao = 0;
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
            // SQLite stores dates as text; PostgreSQL takes the same text as an
            // untyped literal into its timestamp parameter, with no time zone
            // conversion on the way (a QDateTime would travel as UTC).
            const bool comoTexto = drv == Driver::Sqlite || drv == Driver::Postgres;
            if (vazio || !d.isValid())
                v = comoTexto ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QMetaType(QMetaType::QDateTime));
            else if (comoTexto)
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
            // By position: a kept statement is bound again from the first.
            q.bindValue(posicao++, v);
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
    return true;
}

void Consulta::rodar(const std::function<void(QSqlQuery &)> &depois)
{
    if (catalogo::gravando()) {
        std::map<QString, TipoParametro> tipos;
        for (const auto &p : m_params)
            if (p.definido)
                tipos[p.nome] = p.tipo;
        catalogo::registrar(m_sql, tipos);
    }
    QString sql;
    // Not kept: a statement whose columns come from a "*". SQLite recompiles
    // a kept statement when a table changes under it, and the driver reads
    // the new columns into the room it made for the old ones (a crash when
    // another connection added a column). Such a statement is compiled
    // fresh, once the connection's table definitions are up to date.
    if (m_conexao.driver() == Driver::Sqlite && !traducao().colunasExpandidas) {
        const QString sqlMotor = traducao().sql;
        bool compilada = false;
        if (QSqlQuery *guardado = m_conexao.emprestarComando(sqlMotor, &compilada)) {
            // Reset after use either way: a kept statement holds no read
            // snapshot or lock between runs.
            try {
                preparar(*guardado, &sql, false, compilada);
                if (!guardado->exec())
                    throw ErroBanco(textoErro(guardado->lastError(), m_conexao.driver()));
                depois(*guardado);
            } catch (...) {
                guardado->finish();
                m_conexao.devolverComando(sqlMotor, false);
                throw;
            }
            guardado->finish();
            m_conexao.devolverComando(sqlMotor, true);
            return;
        }
    }
    if (m_conexao.driver() == Driver::Postgres) {
        rodarPostgres(depois);
        return;
    }
    QSqlQuery q(m_conexao.banco());
    if (traducao().colunasExpandidas)
        m_conexao.atualizarEsquema();
    preparar(q, &sql, false);
    if (!q.exec())
        throw ErroBanco(textoErro(q.lastError(), m_conexao.driver()));
    depois(q);
}

void Consulta::rodarPostgres(const std::function<void(QSqlQuery &)> &depois)
{
    // A parameter whose type the server cannot infer from its place ("? IS
    // NULL", an overloaded function): the text is sent with the types bound.
    static const QStringList tipoIndeterminado = {QStringLiteral("42P18"), QStringLiteral("42725"),
                                                  QStringLiteral("42883"), QStringLiteral("42804")};
    const SqlTraduzido &t = traducao();
    // Kept compiled unless its columns come from a "*" (a table changed under
    // it would change the shape of its rows).
    const bool guardar = !t.colunasExpandidas;
    const bool emTransacao = m_conexao.emTransacao();
    // Statement-level rollback, only where the caller works past a failure
    // inside the transaction (Conexao::IsolamentoComandos).
    const bool isolar = emTransacao && m_conexao.comandosIsolados();
    std::optional<QSqlQuery> controle;
    auto comandoControle = [&](const char *c) {
        if (!controle)
            controle.emplace(m_conexao.banco());
        if (!controle->exec(QLatin1String(c)))
            throw ErroBanco(textoErro(controle->lastError(), m_conexao.driver()));
    };
    auto desfazerAte = [&](const char *ponto) {
        if (!m_conexao.aberta())
            return;
        if (!controle)
            controle.emplace(m_conexao.banco());
        controle->exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(QLatin1String(ponto)));
        controle->exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(QLatin1String(ponto)));
    };
    if (isolar)
        comandoControle("SAVEPOINT rastro_comando");
    try {
        for (;;) {
            const bool tipado = m_conexao.exigeTipos(t.sql);
            QString chave = t.sql;
            if (tipado) {
                // The typed text depends on the types bound: one kept statement per set of types.
                chave += u'\x1f';
                for (const QString &nome : t.parametros) {
                    QChar tipo = u'T';
                    for (const auto &x : m_params)
                        if (x.nome == nome)
                            tipo = QChar(u'0' + int(x.tipo));
                    chave += tipo;
                }
            }
            bool compilada = false;
            QSqlQuery *guardado = guardar ? m_conexao.emprestarComando(chave, &compilada) : nullptr;
            std::optional<QSqlQuery> avulso;
            if (!guardado)
                avulso.emplace(m_conexao.banco());
            QSqlQuery &q = guardado ? *guardado : *avulso;
            auto largar = [&] {
                if (guardado) {
                    q.finish();
                    m_conexao.devolverComando(chave, false);
                }
            };
            // The first run of a text that may yet need its types: refused by
            // the server inside a transaction, it would abort the transaction
            // before the typed retry, so it runs under a savepoint.
            const bool protegido = !compilada && !tipado && emTransacao && !isolar;
            if (protegido)
                comandoControle("SAVEPOINT rastro_preparo");
            QString sql;
            bool preparado = false, ok = false;
            try {
                preparado = preparar(q, &sql, tipado, compilada);
                ok = preparado && q.exec();
            } catch (...) {
                largar();
                if (protegido)
                    desfazerAte("rastro_preparo");
                throw;
            }
            if (!ok) {
                const QSqlError erro = q.lastError();
                if (preparado && guardado) {
                    // The run failed, not the statement: it stays prepared
                    // and kept (releasing it now, in a transaction the failure
                    // aborted, would fail and leave it on the server).
                    q.finish();
                    m_conexao.devolverComando(chave, true);
                } else {
                    largar();
                }
                if (protegido)
                    desfazerAte("rastro_preparo");
                if (!tipado && !compilada && tipoIndeterminado.contains(erro.nativeErrorCode())) {
                    m_conexao.marcarExigeTipos(t.sql);
                    continue;
                }
                throw ErroBanco(textoErro(erro, m_conexao.driver()));
            }
            // The rows are read before anything else runs on the connection
            // (the driver reads them one by one and drops them otherwise).
            try {
                depois(q);
            } catch (...) {
                largar();
                if (protegido)
                    desfazerAte("rastro_preparo");
                throw;
            }
            if (guardado) {
                q.finish();
                m_conexao.devolverComando(chave, true);
            }
            if (protegido)
                comandoControle("RELEASE SAVEPOINT rastro_preparo");
            break;
        }
        if (isolar)
            comandoControle("RELEASE SAVEPOINT rastro_comando");
    } catch (...) {
        if (isolar)
            desfazerAte("rastro_comando");
        throw;
    }
}

int Consulta::executar()
{
    fechar();
    int n = 0;
    rodar([&](QSqlQuery &r) {
        n = r.numRowsAffected();
        // A statement that returned rows (a translated procedure call) is drained.
        while (r.isSelect() && r.next()) {
        }
    });
    // A block that ends with COMMIT ends the open transaction, as on Oracle.
    if (m_conexao.emTransacao() && traducao().confirmar)
        m_conexao.confirmarTransacao();
    return n;
}

void Consulta::abrir()
{
    fechar();
    rodar([this](QSqlQuery &r) { lerLinhas(r); });
}

void Consulta::lerLinhas(QSqlQuery &q)
{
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
        else if (m_conexao.driver() == Driver::Postgres && id != QMetaType::Double) {
            // Binary integer columns: the length is the size in bytes.
            if (id == QMetaType::Short)
                m_tipos[i] = TipoCampo::Inteiro16;
            else if (id == QMetaType::Int)
                m_tipos[i] = TipoCampo::Inteiro32;
            else if (id == QMetaType::LongLong || id == QMetaType::ULongLong)
                m_tipos[i] = TipoCampo::Decimal;
        } else if (m_conexao.driver() != Driver::Sqlite && f.length() > 0) {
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
        throw ErroBanco(textoErro(q.lastError(), m_conexao.driver()));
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
