/*
 * Registers SQLite scalar functions that stand in for the enterprise database's stored routines.
 * They cover session settings (company, NLS parameters, active role), lookups that join ORBIS_PEC
 * and ORBIS_VEN rows into text, the downgrade walk over slaughter destinations, layout-use
 * counting and the integration log. Each call of instalarRotinasEnterprise makes one EstadoSessao,
 * and every function registered in it shares that state through a shared pointer, so they all see
 * the same company, NLS map, role, cached statements and log handle. Each body runs inside
 * protegido, which turns a thrown error into the SQL call's error. Installation also turns on
 * foreign keys, may switch ORBIS_MAT to WAL, and counts layout uses that an interrupted commit
 * left uncounted.
 */
#include "rotinas_sqlite.h"

#include "db/conexao.h"
#include "db/configuracao.h"
#include "db/log.h"
#include "db/motor_sqlite.h"
#include "esquema_sqlite.h"
#include "sqlite_util.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace rastro {

namespace {

// State of one database session (one sqlite3 handle).
struct EstadoSessao {
    // False means GET_EMPRESA answers NULL; setEmpresa sets it, and passing NULL clears it.
    bool empresaDefinida = false;
    // Chooses how GET_EMPRESA answers. A whole number, even one passed as a float (7.0), comes
    // back as the integer empresaInteiro (7). A fraction (7.5) comes back as the double
    // empresaReal.
    bool empresaInteira = true;
    qint64 empresaInteiro = 0;
    double empresaReal = 0;
    // Keys are upper-cased parameter names. The map stays empty until SET_NLS_PARAMETERS runs, and
    // a new call replaces the whole map.
    QHash<QString, QString> nls;
    // Upper-cased role name, stored only after setRole checks the password; empty means no role,
    // reported as NULL.
    QString papel;
    // The integration log's own handle on the ORBIS_MAT file (see
    // inserirLogEcotrace), opened on first use and kept for the session.
    sqlite3 *log = nullptr;
    // Path the log handle was opened on; a call with a different ORBIS_MAT path closes it and
    // opens the new one.
    QByteArray arquivoLog;

    // The routines' statements, compiled once per session by text (a
    // routine called in a statement runs once per row). Kept only when the
    // session's connection releases them before it closes (Conexao::aoFechar):
    // a handle with statements left open does not close.
    bool guardarComandos = false;
    // Keyed by the address of the SQL literal, so each call site reuses its own prepared statement
    // for the rest of the session.
    std::unordered_map<const char *, sqlite3_stmt *> comandos;

    // Copying is deleted because the object owns raw sqlite handles; a copy would finalise and
    // close them twice.
    EstadoSessao() = default;
    EstadoSessao(const EstadoSessao &) = delete;
    EstadoSessao &operator=(const EstadoSessao &) = delete;
    // Runs when the last shared pointer goes. Each registration's user data holds one, and so does
    // the aoFechar closure, so the statements and log handle last while any of them remains.
    ~EstadoSessao()
    {
        finalizarComandos();
        if (log)
            sqlite3_close_v2(log);
    }

    // guardarComandos is cleared first, so calls made after this point compile one-off statements
    // instead of caching new ones that nothing would finalise.
    void finalizarComandos()
    {
        guardarComandos = false;
        for (auto &[texto, comando] : comandos)
            sqlite3_finalize(comando);
        comandos.clear();
    }

    // Returns the kept handle when the path matches. Otherwise it opens the file read-write
    // without the create flag, so the ORBIS_MAT file must already exist.
    sqlite3 *handleLog(const char *arquivo)
    {
        if (log && arquivoLog == arquivo)
            return log;
        if (log) {
            sqlite3_close_v2(log);
            log = nullptr;
        }
        sqlite3 *h = nullptr;
        if (sqlite3_open_v2(arquivo, &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can hand back a handle even when it fails, so the message is read
            // from it before it is closed and the error is thrown.
            const QString m = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_close_v2(h);
            throw ErroBanco(QStringLiteral("%1 (%2)").arg(m, QString::fromUtf8(arquivo)));
        }
        // Waits up to 10000 ms for locks held by other connections on the same file instead of
        // failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(h, 10000);
        try {
            // As every connection runs (Conexao): WAL, fully synchronised.
            sqlite::executar(h, QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
                                               "PRAGMA journal_size_limit = %1").arg(limiteLogWalBytes));
        } catch (...) {
            sqlite3_close_v2(h);
            throw;
        }
        log = h;
        arquivoLog = arquivo;
        return log;
    }
};

using Estado = std::shared_ptr<EstadoSessao>;
using Rotina = void (*)(sqlite3_context *, int, sqlite3_value **);

EstadoSessao &estado(sqlite3_context *ctx)
{
    // The user data is the heap-allocated Estado made in registrar; the first dereference reaches
    // the shared pointer, the second the session.
    return **static_cast<Estado *>(sqlite3_user_data(ctx));
}

sqlite3 *banco(sqlite3_context *ctx)
{
    return sqlite3_context_db_handle(ctx);
}

void resultadoTexto(sqlite3_context *ctx, const QString &t, bool vazioNulo = true)
{
    // A null QString is SQL NULL. So is an empty one unless vazioNulo is false, which matches the
    // Oracle rule that '' is NULL.
    if (t.isNull() || (vazioNulo && t.isEmpty())) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray b = t.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is freed when this function returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

QString textoArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    // A SQL NULL gives a null QString. The byte count from sqlite3_value_bytes is passed
    // explicitly rather than relying on the terminating zero.
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool nuloArg(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// A numeric argument (ids arrive bound as floats or integers); 0 for NULL.
qint64 idArg(sqlite3_value *v)
{
    // Numeric affinity is applied first, so the text '12' counts as INTEGER 12. A float truncates
    // toward zero (3.9 gives 3). A BLOB or non-numeric text throws the ORA-06502 error.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return qint64(sqlite3_value_double(v));
    case SQLITE_NULL:
        return 0;
    default:
        throw ErroBanco(QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor"));
    }
}

// A routine's statement (`sql` a literal: its address is its key), kept
// compiled for the session when it may be, compiled for this call otherwise.
// Reset when the returned object goes.
std::unique_ptr<sqlite::Comando> comando(sqlite3_context *ctx, const char *sql)
{
    sqlite3 *db = banco(ctx);
    EstadoSessao &s = estado(ctx);
    // Without session caching, the Comando owns a statement compiled for this call alone.
    if (!s.guardarComandos)
        return std::make_unique<sqlite::Comando>(db, QString::fromUtf8(sql));
    // operator[] inserts a null entry on first use, and the prepare writes straight into it.
    sqlite3_stmt *&guardado = s.comandos[sql];
    // PERSISTENT tells SQLite the statement is long-lived. On failure the entry is erased so the
    // map only ever holds compiled statements, and the error is reported with the first 120
    // characters of the SQL on one line.
    if (!guardado && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &guardado, nullptr) != SQLITE_OK) {
        sqlite3_finalize(guardado);
        guardado = nullptr;
        s.comandos.erase(sql);
        sqlite::falhar(db, QString::fromUtf8(sql).simplified().left(120));
    }
    // The Comando only borrows the cached statement; the map keeps ownership until
    // finalizarComandos.
    return std::make_unique<sqlite::Comando>(db, guardado, sqlite::Comando::Emprestado{});
}

// The text of the first column of the first row, or a null QString.
QString consultaTexto(sqlite3_context *ctx, const char *sql, qint64 id)
{
    const auto comandoConsulta = comando(ctx, sql);
    sqlite::Comando &c = *comandoConsulta;
    // The id is bound to ?1. A missing row and a NULL first column both give a null QString, which
    // resultadoTexto returns as SQL NULL.
    c.inteiro(1, id);
    return c.proximo() && !c.ehNulo(0) ? c.texto(0) : QString();
}

// Runs a routine body, turning any error into the SQLite error of the call.
template <void (*F)(sqlite3_context *, int, sqlite3_value **)>
void protegido(sqlite3_context *ctx, int n, sqlite3_value **args)
{
    // F is a template argument, so each routine gets its own plain function pointer, as
    // sqlite3_create_function_v2 needs. An Erro reports its mensagem. Any other std::exception
    // reports what(), with length -1 so SQLite reads up to the terminating zero.
    try {
        F(ctx, n, args);
    } catch (const Erro &e) {
        const QByteArray m = e.mensagem().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// --- ORBIS ---------------------------------------------------------------

void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **a)
{
    EstadoSessao &s = estado(ctx);
    // Numeric affinity here means the text '7' is stored as the integer 7. Any other type throws
    // ORA-06502 and leaves the state unchanged.
    switch (sqlite3_value_numeric_type(a[0])) {
    case SQLITE_NULL:
        s.empresaDefinida = false;
        break;
    case SQLITE_INTEGER:
        s.empresaDefinida = true;
        s.empresaInteira = true;
        s.empresaInteiro = sqlite3_value_int64(a[0]);
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(a[0]);
        s.empresaDefinida = true;
        // Keeps both forms. 7.0 compares equal to its truncation and is later answered as the
        // integer 7; 7.5 keeps empresaInteira false and is answered as 7.5.
        s.empresaInteira = d == double(qint64(d));
        s.empresaInteiro = qint64(d);
        s.empresaReal = d;
        break;
    }
    default:
        throw ErroBanco(QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor"));
    }
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const EstadoSessao &s = estado(ctx);
    if (!s.empresaDefinida)
        sqlite3_result_null(ctx);
    else if (s.empresaInteira)
        sqlite3_result_int64(ctx, s.empresaInteiro);
    else
        sqlite3_result_double(ctx, s.empresaReal);
}

void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    EstadoSessao &s = estado(ctx);
    QHash<QString, QString> nls;
    // Reads the whole table on every call. Names are upper-cased so lookups ignore case, and when
    // two rows upper-case to the same name, the one read last wins.
    sqlite::Comando c(banco(ctx), QStringLiteral("SELECT PARAMETRO, VALOR FROM ORBIS.PARAMETRO_NLS"));
    while (c.proximo())
        nls.insert(c.texto(0).toUpper(), c.texto(1));
    // The session map is replaced only after the read succeeds, so a failing read leaves the
    // previous settings in place.
    s.nls = nls;
    sqlite3_result_null(ctx);
}

void nlsParametro(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const EstadoSessao &s = estado(ctx);
    // The requested name is trimmed and upper-cased to match the stored keys. An unknown name, or
    // a parameter whose value is empty, gives NULL.
    const QString nome = textoArg(a[0]).trimmed().toUpper();
    resultadoTexto(ctx, s.nls.contains(nome) ? s.nls.value(nome) : QString());
}

QByteArray hashSenha(const QString &sal, const QString &senha)
{
    // SHA-256 of the salt's bytes followed by the password's bytes, as lower-case hex;
    // definirSenhaPapel stores it the same way.
    return QCryptographicHash::hash(sal.toUtf8() + senha.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Compares every byte without stopping at the first difference. Only a length mismatch returns
// early.
bool iguaisTempoConstante(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

void setRole(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The name is normalised the same way definirSenhaPapel stores it, so role names match
    // regardless of case or surrounding spaces.
    const QString papel = textoArg(a[0]).trimmed().toUpper();
    const QString senha = textoArg(a[1]);
    sqlite::Comando c(banco(ctx),
                      QStringLiteral("SELECT SAL, HASH_SENHA FROM ORBIS.PAPEL_BANCO WHERE NOME_PAPEL = ?1"));
    c.texto(1, papel);
    if (!c.proximo())
        throw ErroBanco(QStringLiteral("ORA-01924: papel '%1' não concedido ou não existe").arg(papel));
    // The stored hash is lower-cased because toHex produces lower-case digits. An unknown role
    // raises ORA-01924 and a wrong password ORA-01979; in both cases papel keeps its previous
    // value.
    if (!iguaisTempoConstante(hashSenha(c.texto(0), senha), c.texto(1).toLatin1().toLower()))
        throw ErroBanco(QStringLiteral("ORA-01979: senha inválida para o papel %1").arg(papel));
    estado(ctx).papel = papel;
    sqlite3_result_null(ctx);
}

void papelAtivo(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultadoTexto(ctx, estado(ctx).papel);
}

// --- ORBIS_PEC.PKG_LOTE_ABATE --------------------------------------------

void currais(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The subquery removes duplicate pen codes and sorts them before they are joined with ", ". A
    // lot with no pens gives NULL.
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT group_concat(CODIGO, ', ') FROM (SELECT DISTINCT C.CODIGO FROM ORBIS_PEC.LOTE_ABATE_CURRAL LC "
        "JOIN ORBIS_PEC.CURRAL C ON C.ID_CURRAL = LC.ID_CURRAL WHERE LC.ID_LOTE_ABATE = ?1 ORDER BY C.CODIGO)",
        idArg(a[0])));
}

// The name of the lot's owner entity; a missing lot or owner gives NULL.
void nomePecuaristaLote(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT E.NOME FROM ORBIS_PEC.LOTE_ABATE L JOIN ORBIS_VEN.ENTIDADE E "
        "ON E.ID_ENTIDADE = L.ID_ENTIDADE_PROPRIETARIO WHERE L.ID_LOTE_ABATE = ?1",
        idArg(a[0])));
}

// The same lookup as nomePecuaristaLote, but from a purchase order's owner.
void nomePecuarista(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT E.NOME FROM ORBIS_PEC.ORDEM_COMPRA_GADO O JOIN ORBIS_VEN.ENTIDADE E "
        "ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
        idArg(a[0])));
}

// Oracle-style concatenation, where NULL swallows the part it is in. A NULL UF drops only "/UF", a
// NULL city drops the whole " - city/UF", and a NULL description makes the result NULL.
#define TEXTO_PROPRIEDADE \
    "P.DESCRICAO || coalesce(' - ' || P.CIDADE || coalesce('/' || P.UF, ''), '')"

// The lot's property as "description - city/UF"; a lot without a property gives NULL.
void propriedadeRuralLote(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT " TEXTO_PROPRIEDADE " FROM ORBIS_PEC.LOTE_ABATE L JOIN ORBIS_PEC.PROPRIEDADE_RURAL P "
        "ON P.ID_PROPRIEDADE_RURAL = L.ID_PROPRIEDADE_RURAL WHERE L.ID_LOTE_ABATE = ?1",
        idArg(a[0])));
}

// The same text as propriedadeRuralLote, taken from a purchase order's property.
void propriedadeRural(sqlite3_context *ctx, int, sqlite3_value **a)
{
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT " TEXTO_PROPRIEDADE " FROM ORBIS_PEC.ORDEM_COMPRA_GADO O JOIN ORBIS_PEC.PROPRIEDADE_RURAL P "
        "ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
        idArg(a[0])));
}

// --- ORBIS_PEC: species, downgrade, invoices -----------------------------

void especieGado(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const qint64 ordem = idArg(a[0]);
    const qint64 recebimento = idArg(a[1]);
    const qint64 lote = idArg(a[2]);
    const char *sql = nullptr;
    qint64 chave = 0;
    // The source is chosen by priority: the lot's pens (optionally narrowed to one reception),
    // then the reception's items, then the order's items. When all three ids are 0, the order
    // query finds nothing and the result is NULL.
    if (lote != 0) {
        sql = "SELECT DISTINCT E.DESCRICAO FROM ORBIS_PEC.LOTE_ABATE_CURRAL LC "
              "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO "
              "JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO "
              "WHERE LC.ID_LOTE_ABATE = ?1 AND (?2 = 0 OR I.ID_RECEBIMENTO_GADO = ?2) ORDER BY 1";
        chave = lote;
    } else if (recebimento != 0) {
        sql = "SELECT DISTINCT E.DESCRICAO FROM ORBIS_PEC.ITEM_RECEBIMENTO_GADO I "
              "JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO "
              "WHERE I.ID_RECEBIMENTO_GADO = ?1 AND ?2 = ?2 ORDER BY 1";
        chave = recebimento;
    } else {
        sql = "SELECT DISTINCT E.DESCRICAO FROM ORBIS_PEC.ITEM_ORDEM_COMPRA_GADO I "
              "JOIN ORBIS_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO "
              "WHERE I.ID_ORDEM_COMPRA_GADO = ?1 AND ?2 = ?2 ORDER BY 1";
        chave = ordem;
    }
    const auto c = comando(ctx, sql);
    c->inteiro(1, chave).inteiro(2, recebimento);
    QStringList nomes;
    while (c->proximo())
        nomes << c->texto(0);
    // The distinct descriptions are joined with ", "; no species gives an empty string, which
    // becomes NULL.
    resultadoTexto(ctx, nomes.join(QStringLiteral(", ")));
}

// The destination a lot (or a document, or a GTA) is downgraded to; see the
// PostgreSQL routine of the same name. Each statement reaches its rows
// through an index (the lot's own GTAs and the GTAs of its pens' receptions
// are two branches of a union, not an OR no index serves).
void retornaProximaProcedencia(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const qint64 idDia = idArg(a[0]);
    const qint64 idGta = idArg(a[1]);
    const qint64 lote = idArg(a[2]);

    qint64 destino = 0;
    {
        const auto cl = comando(ctx, "SELECT ID_DESTINO_ABATE FROM ORBIS_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = ?1");
        cl->inteiro(1, lote);
        // A missing lot, or a lot without a destination, answers NULL with no walk.
        if (!cl->proximo() || cl->ehNulo(0)) {
            sqlite3_result_null(ctx);
            return;
        }
        destino = cl->inteiro(0);
    }

    QStringList motivos;
    auto coletar = [&](const char *sql, qint64 chave) {
        const auto c = comando(ctx, sql);
        c->inteiro(1, chave);
        while (c->proximo())
            motivos << c->texto(0);
    };
    // Reasons are collected from the given day, the given GTA, or both, and only from rows flagged
    // DESCLASSIFICADO = 1.
    if (idDia != 0)
        coletar("SELECT H.MOTIVO_DESCLASSIFICACAO FROM ORBIS_PEC.HISTORICO_ANOMALIA_DIA H "
                "JOIN ORBIS_PEC.DIA D ON D.ID_DIA = H.ID_DIA WHERE D.ID_DIA = ?1 AND D.DESCLASSIFICADO = 1",
                idDia);
    if (idGta != 0)
        coletar("SELECT H.MOTIVO_DESCLASSIFICACAO FROM ORBIS_PEC.HISTORICO_ANOMALIA_GTA H "
                "JOIN ORBIS_PEC.GTA G ON G.ID_GTA = H.ID_GTA WHERE G.ID_GTA = ?1 AND G.DESCLASSIFICADO = 1",
                idGta);
    // Only when neither a day nor a GTA is given are the lot's GTAs used. The UNION also removes
    // duplicate reasons across its two branches.
    if (idDia == 0 && idGta == 0)
        coletar("SELECT H.MOTIVO_DESCLASSIFICACAO FROM ORBIS_PEC.GTA G "
                "JOIN ORBIS_PEC.HISTORICO_ANOMALIA_GTA H ON H.ID_GTA = G.ID_GTA "
                "WHERE G.ID_LOTE_ABATE = ?1 AND G.DESCLASSIFICADO = 1 "
                "UNION "
                "SELECT H.MOTIVO_DESCLASSIFICACAO FROM ORBIS_PEC.LOTE_ABATE_CURRAL LC "
                "JOIN ORBIS_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO "
                "JOIN ORBIS_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO "
                "JOIN ORBIS_PEC.HISTORICO_ANOMALIA_GTA H ON H.ID_GTA = G.ID_GTA "
                "WHERE LC.ID_LOTE_ABATE = ?1 AND G.DESCLASSIFICADO = 1",
                lote);

    // Walks from the lot's destination. While any reason has an active downgrading rule for the
    // current destination, it moves to that destination's ID_DESTINO_ABATE_REBAIXADO. For example,
    // with rule (1, X) and destination 1 downgrading to 2, the walk returns 2 unless a rule (2, X)
    // moves it further.
    qint64 atual = destino;
    if (!motivos.isEmpty()) {
        const auto regra = comando(ctx,
            "SELECT count(*) FROM ORBIS_PEC.DESTINO_ABATE_MOTIVO DM "
            "JOIN ORBIS_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO "
            "WHERE DM.ID_DESTINO_ABATE = ?1 AND DM.MOTIVO_DESCLASSIFICACAO = ?2 AND DM.DESCLASSIFICA = 1 "
            "AND coalesce(M.ATIVO, 1) = 1");
        const auto proximo = comando(ctx,
            "SELECT ID_DESTINO_ABATE_REBAIXADO FROM ORBIS_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = ?1");
        // Visited destinations stop the walk at a cycle. If 2 downgrades back to 1, the walk ends
        // at 2.
        QSet<qint64> visitados{atual};
        for (;;) {
            bool desclassifica = false;
            for (const QString &m : std::as_const(motivos)) {
                regra->inteiro(1, atual).texto(2, m);
                desclassifica = regra->proximo() && regra->inteiro(0) > 0;
                // The statements are reused inside the loop, so each one is reset before it is
                // bound again.
                regra->reiniciar();
                if (desclassifica)
                    break;
            }
            if (!desclassifica)
                break;
            proximo->inteiro(1, atual);
            const bool temProximo = proximo->proximo() && !proximo->ehNulo(0);
            const qint64 seguinte = temProximo ? proximo->inteiro(0) : 0;
            proximo->reiniciar();
            if (!temProximo || visitados.contains(seguinte))
                break;
            visitados.insert(seguinte);
            atual = seguinte;
        }
    }
    // NULL means the lot's own destination stands; otherwise the answer is the last destination
    // reached.
    if (atual == destino)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, atual);
}

void concatenaNotaProdutor(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // The order's producer invoice numbers, sorted and joined with "," with no space; NULL when
    // the order has none.
    resultadoTexto(ctx, consultaTexto(ctx,
        "SELECT group_concat(NUMERO_NOTA_FISCAL_PRODUTOR, ',') FROM (SELECT NUMERO_NOTA_FISCAL_PRODUTOR "
        "FROM ORBIS_PEC.NOTA_FISCAL_PRODUTOR WHERE ID_ORDEM_COMPRA_GADO = ?1 ORDER BY NUMERO_NOTA_FISCAL_PRODUTOR)",
        idArg(a[0])));
}

// --- ORBIS_VEN, ORBIS_MAT procedures ---------------------------------------

// The highest use row counted in LAYOUT_EXP (0 before the first).
qint64 ultimoUsoContado(sqlite3 *db)
{
    return sqlite::consultarInteiro(db, QStringLiteral(
        "SELECT COALESCE(MAX(ULTIMO_USO), 0) FROM ORBIS_VEN.USO_LAYOUT_EXP_CONTADO"));
}

// The highest use id registered, or 0 before the first use.
qint64 ultimoUsoRegistrado(sqlite3 *db)
{
    return sqlite::consultarInteiro(db, QStringLiteral(
        "SELECT COALESCE(MAX(ID_USO_LAYOUT_EXP), 0) FROM ORBIS_PEC.USO_LAYOUT_EXP"));
}

// Adds the uses not counted yet to their layouts' counters and dates, and
// marks them counted. Runs inside the caller's transaction.
void contarUsosLayout(sqlite3 *db)
{
    // Counts by id: every use above the mark is new. For example, a mark of 10 and uses up to 13
    // add uses 11 to 13 to their layouts' counters, set each layout's date to the latest of those
    // uses, and move the mark to 13.
    const qint64 contado = ultimoUsoContado(db);
    const qint64 registrado = ultimoUsoRegistrado(db);
    // No new uses means no writes at all.
    if (registrado <= contado)
        return;
    sqlite::Comando atualizar(db, QStringLiteral(
        "UPDATE ORBIS_VEN.LAYOUT_EXP\n"
        "   SET QUANTIDADE_UTILIZACOES = QUANTIDADE_UTILIZACOES\n"
        "         + (SELECT COUNT(*) FROM ORBIS_PEC.USO_LAYOUT_EXP U\n"
        "             WHERE U.ID_LAYOUT_EXP = LAYOUT_EXP.ID_LAYOUT_EXP AND U.ID_USO_LAYOUT_EXP > ?1),\n"
        "       DATA_UTILIZACAO = (SELECT MAX(U.DATA_UTILIZACAO) FROM ORBIS_PEC.USO_LAYOUT_EXP U\n"
        "             WHERE U.ID_LAYOUT_EXP = LAYOUT_EXP.ID_LAYOUT_EXP AND U.ID_USO_LAYOUT_EXP > ?1)\n"
        " WHERE ID_LAYOUT_EXP IN (SELECT U.ID_LAYOUT_EXP FROM ORBIS_PEC.USO_LAYOUT_EXP U WHERE U.ID_USO_LAYOUT_EXP > ?1)"));
    atualizar.inteiro(1, contado);
    atualizar.executar();
    sqlite::Comando marcar(db, QStringLiteral(
        "INSERT OR REPLACE INTO ORBIS_VEN.USO_LAYOUT_EXP_CONTADO (ID, ULTIMO_USO) VALUES (1, ?1)"));
    marcar.inteiro(1, registrado);
    marcar.executar();
}

// Databases made before the uses had their own rows get the two tables
// (the counters as they are count every earlier use).
void garantirTabelasUsoLayout(sqlite3 *db)
{
    // Looks the table up in that schema's sqlite_master. The names are formatted into the SQL, and
    // only the fixed literals below are ever passed.
    const auto existe = [&](const char *esquema, const char *tabela) {
        return sqlite::consultarInteiro(db, QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'table' "
                                                           "AND name = '%2'").arg(QLatin1String(esquema), QLatin1String(tabela))) > 0;
    };
    const std::pair<const char *, const char *> tabelas[] = {{"ORBIS_PEC", "USO_LAYOUT_EXP"},
                                                              {"ORBIS_VEN", "USO_LAYOUT_EXP_CONTADO"}};
    for (const auto &[esquema, tabela] : tabelas) {
        if (existe(esquema, tabela))
            continue;
        // Finds the table's CREATE statement in the schema's DDL by its prefix and runs it as
        // CREATE TABLE IF NOT EXISTS. The cut keeps the space after "CREATE TABLE". If no
        // statement matches, nothing is created.
        const QString inicio = QStringLiteral("CREATE TABLE %1.%2 (").arg(QLatin1String(esquema), QLatin1String(tabela));
        for (const QString &comando : comandosDdl(ddlEsquemaSqlite(QLatin1String(esquema))))
            if (comando.startsWith(inicio))
                sqlite::executar(db, QStringLiteral("CREATE TABLE IF NOT EXISTS") + comando.mid(int(qstrlen("CREATE TABLE"))));
    }
}

// A layout's use is one row in ORBIS_PEC (the registrations' file), so it
// commits or rolls back with the registration that printed the label; the
// counter and date in ORBIS_VEN follow in the same transaction. Should the
// ORBIS_VEN part of a commit be lost (each file of a WAL database commits on
// its own, ORBIS_PEC first), the counter is only behind, never ahead, and
// the next use or the next connection counts what is missing.
void setarDataUtilizacao(sqlite3_context *ctx, int, sqlite3_value **a)
{
    sqlite3 *db = banco(ctx);
    // A savepoint: in automatic-commit mode the use and its counting are
    // one transaction too; inside the registration's, a nested one.
    sqlite::executar(db, QStringLiteral("SAVEPOINT RASTRO_USO_LAYOUT"));
    // Any failure rolls back to the savepoint and releases it before rethrowing. The cleanup's own
    // result is not checked, so the first error is the one reported.
    try {
        sqlite::Comando c(db, QStringLiteral(
            "INSERT INTO ORBIS_PEC.USO_LAYOUT_EXP (ID_LAYOUT_EXP, DATA_UTILIZACAO) VALUES (?1, RASTRO_SYSDATE())"));
        c.inteiro(1, idArg(a[0]));
        c.executar();
        contarUsosLayout(db);
        sqlite::executar(db, QStringLiteral("RELEASE RASTRO_USO_LAYOUT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO RASTRO_USO_LAYOUT; RELEASE RASTRO_USO_LAYOUT", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_result_null(ctx);
}

// The workstation's "dd/mm/yyyy  hh:mm:ss" (separators of its regional settings).
QString dataHoraEstacao(const QString &texto)
{
    // Day, month, four-digit year, then hours, minutes and optional seconds, with any non-digit as
    // a separator. Missing seconds become 0 because an empty capture converts to 0.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})\\D(\\d{1,2})\\D(\\d{4})\\s+(\\d{1,2})\\D(\\d{1,2})(?:\\D(\\d{1,2}))?\\s*$"));
    const auto m = re.match(texto);
    if (!m.hasMatch())
        return {};
    const QDateTime dt(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                       QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
    // A date that does not exist, such as day 31 of month 2, makes the QDateTime invalid and gives
    // an empty string.
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The integration log is written as an autonomous transaction: a failed
// exchange stays logged even when the caller's transaction (the slaughter
// registration) rolls back. On a file database the row goes through the
// session's own handle on the ORBIS_MAT file, opened once and kept for the
// session (WAL, so the caller's open read does not block it); an in-memory
// database has no second handle and logs inside the caller's transaction.
void inserirLogEcotrace(sqlite3_context *ctx, int, sqlite3_value **a)
{
    sqlite3 *db = banco(ctx);
    qint64 id = 0;
    QString agora, usuario;
    {
        // The id, time and user come from the connection's RASTRO_NEXTVAL, RASTRO_SYSDATE and
        // RASTRO_USER functions, read before any row is written.
        sqlite::Comando c(db, QStringLiteral("SELECT RASTRO_NEXTVAL('ORBIS_MAT.SQ_INTEGRACAO_LOG'), RASTRO_SYSDATE(), RASTRO_USER()"));
        if (!c.proximo())
            sqlite::falhar(db, QStringLiteral("ORBIS_MAT.SQ_INTEGRACAO_LOG"));
        id = c.inteiro(0);
        agora = c.texto(1);
        usuario = c.texto(2);
    }
    const char *arquivo = sqlite3_db_filename(db, "ORBIS_MAT");
    // The row goes through a separate handle only inside an open transaction and when ORBIS_MAT
    // has a file name. In automatic-commit mode the insert commits on its own, and an in-memory
    // attachment has no file to open.
    const bool autonomo = sqlite3_get_autocommit(db) == 0 && arquivo && *arquivo;
    sqlite3 *destino = autonomo ? estado(ctx).handleLog(arquivo) : db;
    // The separate handle opens the ORBIS_MAT file as its main database, so the table name is left
    // unqualified there.
    const QString tabela = autonomo ? QStringLiteral("INTEGRACAO_LOG") : QStringLiteral("ORBIS_MAT.INTEGRACAO_LOG");
    sqlite::Comando c(destino, QStringLiteral(
        "INSERT INTO %1 (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, DATA_HORA, "
        "DATA_HORA_ESTACAO, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, "
        "DATA_REGISTRO, USUARIO) VALUES (?10, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?11, ?12)").arg(tabela));
    if (nuloArg(a[0]))
        c.nulo(1);
    else
        c.inteiro(1, idArg(a[0]));
    // The workstation time is stored twice: parsed into DATA_HORA (empty when it does not parse)
    // and as the raw text, cut to 30 characters, in DATA_HORA_ESTACAO.
    const QString dataHora = textoArg(a[1]);
    c.texto(2, dataHoraEstacao(dataHora));
    c.texto(3, dataHora.left(30));
    c.valorSqlite(4, a[2]);
    if (nuloArg(a[3]))
        c.nulo(5);
    else
        c.inteiro(5, idArg(a[3]));
    // Arguments 4 to 7 (situation, JSON sent, JSON returned, return message) go to parameters 6 to
    // 9 with their SQLite values as given.
    for (int i = 4; i < 8; ++i)
        c.valorSqlite(i + 2, a[i]);
    c.inteiro(10, id);
    c.texto(11, agora);
    c.texto(12, usuario);
    c.executar();
    sqlite3_result_null(ctx);
}

void registrar(sqlite3 *db, const Estado &estado, const QString &nomeOracle, int argumentos, Rotina f)
{
    const QByteArray nome = nomeFuncaoRotina(nomeOracle).toUtf8();
    // Each registration holds its own heap copy of the shared pointer. SQLite calls the destroy
    // lambda when the function is replaced or the connection closes, releasing that one reference.
    auto *dado = new Estado(estado);
    const int rc = sqlite3_create_function_v2(db, nome.constData(), argumentos, SQLITE_UTF8, dado, f, nullptr,
                                              nullptr, [](void *p) { delete static_cast<Estado *>(p); });
    if (rc != SQLITE_OK)
        sqlite::falhar(db, QString::fromUtf8(nome));
}

} // namespace

QString nomeFuncaoRotina(const QString &nomeOracle)
{
    // For example, " orbis_pec.pkg_lote_abate.currais" becomes
    // "ORBIS_PEC__PKG_LOTE_ABATE__CURRAIS": trimmed, upper-cased, each dot replaced by two
    // underscores.
    return nomeOracle.trimmed().toUpper().replace(QLatin1Char('.'), QStringLiteral("__"));
}

void instalarRotinasEnterprise(sqlite3 *db, Conexao *conexao)
{
    const Estado s = std::make_shared<EstadoSessao>();
    // Statements are cached only when a Conexao can finalise them before its handle closes.
    // Without one, every call compiles its own.
    if (conexao) {
        s->guardarComandos = true;
        conexao->aoFechar([s] { s->finalizarComandos(); });
    }
    // Each function is registered with a fixed argument count; SQLite rejects a call with any
    // other count.
    registrar(db, s, QStringLiteral("ORBIS.PKG_ORBIS.SET_EMPRESA"), 1, protegido<setEmpresa>);
    registrar(db, s, QStringLiteral("ORBIS.PKG_ORBIS.GET_EMPRESA"), 0, protegido<getEmpresa>);
    registrar(db, s, QStringLiteral("ORBIS.SET_NLS_PARAMETERS"), 0, protegido<setNlsParameters>);
    registrar(db, s, QStringLiteral("RASTRO_NLS_PARAMETRO"), 1, protegido<nlsParametro>);
    registrar(db, s, QStringLiteral("RASTRO_SET_ROLE"), 2, protegido<setRole>);
    registrar(db, s, QStringLiteral("RASTRO_PAPEL_ATIVO"), 0, protegido<papelAtivo>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.CURRAIS"), 1, protegido<currais>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE"), 1, protegido<nomePecuaristaLote>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE"), 1, protegido<propriedadeRuralLote>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA"), 1, protegido<nomePecuarista>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL"), 1, protegido<propriedadeRural>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO"), 3, protegido<especieGado>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA"), 3,
              protegido<retornaProximaProcedencia>);
    registrar(db, s, QStringLiteral("ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR"), 1,
              protegido<concatenaNotaProdutor>);
    registrar(db, s, QStringLiteral("ORBIS_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO"), 1, protegido<setarDataUtilizacao>);
    registrar(db, s, QStringLiteral("ORBIS_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE"), 8, protegido<inserirLogEcotrace>);
    // Foreign-key enforcement is a per-connection setting, so it is turned on here for every
    // connection.
    sqlite::executar(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    const char *mat = sqlite3_db_filename(db, "ORBIS_MAT");
    // The journal mode is changed only outside a transaction, since SQLite does not switch it
    // inside one. WAL lets the log handle write while this connection has a read open.
    if (mat && *mat && sqlite3_get_autocommit(db))
        sqlite::executar(db, QStringLiteral("PRAGMA ORBIS_MAT.journal_mode = WAL"));
    repararUsosLayout(db);
}

void repararUsosLayout(sqlite3 *db)
{
    // A database being created gets its tables from the schema script.
    if (!sqlite3_get_autocommit(db) || !possuiMarcaRastro(db))
        return;
    try {
        garantirTabelasUsoLayout(db);
        if (ultimoUsoRegistrado(db) <= ultimoUsoContado(db))
            return;
        // IMMEDIATE takes the write lock before the mark is read again, so no other writer can
        // move the mark between the check and the update.
        sqlite::executar(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // The mark before counting is kept only for the warning, which reports uses antes + 1
            // through the new mark.
            const qint64 antes = ultimoUsoContado(db);
            contarUsosLayout(db);
            sqlite::executar(db, QStringLiteral("COMMIT"));
            qCWarning(lcDb) << "label-layout uses" << antes + 1 << "to" << ultimoUsoRegistrado(db)
                            << "were registered but not counted (an interrupted commit); counted now";
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const Erro &e) {
        // The connection still serves; the next use or connection counts them.
        qCWarning(lcDb).noquote() << "label-layout uses not counted:" << e.mensagem();
    }
}

void instalarRotinasEnterpriseSqlite()
{
    static std::once_flag uma;
    // call_once makes the hook register only once per process, even from several threads. Each
    // connection the hook serves passes its Conexao, so its statements are cached.
    std::call_once(uma, [] {
        registrarExtensaoSqlite([](sqlite3 *db, Conexao &c) { instalarRotinasEnterprise(db, &c); });
    });
}

void definirSenhaPapel(sqlite3 *db, const QString &papel, const QString &senha)
{
    // An empty password is refused before validarSenhaPapel sees it.
    if (senha.isEmpty())
        throw Erro(QStringLiteral("A senha do papel %1 não pode ser vazia.").arg(papel));
    validarSenhaPapel(senha);
    // 16 random bytes, filled as four 32-bit words from the system generator, become a
    // 32-character hex salt.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    const QString sal = QString::fromLatin1(bytes.toHex());
    sqlite::Comando c(db, QStringLiteral(
        "INSERT OR REPLACE INTO ORBIS.PAPEL_BANCO (NOME_PAPEL, SAL, HASH_SENHA, DATA_ALTERACAO) "
        "VALUES (?1, ?2, ?3, ?4)"));
    // INSERT OR REPLACE overwrites an existing role's salt and hash. The name is stored
    // upper-cased and trimmed, as setRole looks it up.
    c.texto(1, papel.trimmed().toUpper())
        .texto(2, sal)
        .texto(3, QString::fromLatin1(hashSenha(sal, senha)))
        .texto(4, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    c.executar();
}

} // namespace rastro
