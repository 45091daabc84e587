/*
 * Translates Oracle SQL text into the SQLite or PostgreSQL dialect, and checks Oracle text for
 * rules and for links between binds and columns. Every entry point starts with tokenizar, which
 * splits the text into typed tokens so that literals, quoted names and comments are never
 * rewritten. traduzirSql either only collects the bind names (Oracle) or passes the text to a
 * Tradutor, whose traduzir hands off to bloco, setRole or comando. comando walks the tokens,
 * palavra rewrites words and dotted chains, and fresh Tradutor instances translate DECODE, CAST
 * and LISTAGG arguments. Each translator appends bind names in the order of the emitted text, so
 * nested names must be merged back in that same order.
 */
#include "dialeto.h"

#include <algorithm>

#include "erro.h"

#include <QHash>
#include <vector>

// The translator works on tokens, so string literals, quoted identifiers and
// comments pass through untouched. The constructs it rewrites:
//   SCHEMA.SEQ.NEXTVAL           -> RASTRO_NEXTVAL('SCHEMA.SEQ')      (SQLite)
//                                -> nextval('schema.seq')             (PostgreSQL)
//   SYSDATE                      -> RASTRO_SYSDATE()
//   USER                         -> RASTRO_USER()
//   A.B.C(args) / A.B.C          -> A__B__C(args) / A__B__C()         (SQLite)
//                                -> a.b__c(args)                       (PostgreSQL)
//   SCHEMA.F(args)               -> SCHEMA__F(args)                    (SQLite)
//   BEGIN call; END;             -> SELECT call
//   BEGIN statement; END;        -> statement
//   BEGIN statement; COMMIT; END; -> statement, with SqlTraduzido::confirmar set
//   SET ROLE r IDENTIFIED BY p   -> SELECT RASTRO_SET_ROLE('R', 'p')
//   CAST(x AS VARCHAR2(n))       -> SUBSTR(CAST(x AS TEXT), 1, n)
//   DELETE table                 -> DELETE FROM table
//   FROM DUAL                    -> (dropped)
//   LISTAGG(v, s) WITHIN GROUP (ORDER BY k)
//                                -> RASTRO_LISTAGG(v, s, k)           (SQLite)
//                                -> rastro.listagg(v, s, k)           (PostgreSQL)
//   MINUS                        -> EXCEPT
//   DECODE(e, s, r, ..., d)      -> CASE WHEN (e) IS NOT DISTINCT FROM (s) THEN (r) ... END  (PostgreSQL)
//   TRIM( / LEAST( / GREATEST(   -> rastro.trim( / rastro.least( / rastro.greatest(        (PostgreSQL)
//   "NAME" (no lower case)       -> "name"                            (PostgreSQL)
//   :name                        -> ?  (names kept in order for binding)
// and refuses "(+)", ROWNUM, CONNECT BY, DECLARE blocks and blocks with more
// than one statement (a closing COMMIT aside). On every engine, Oracle's
// included, it refuses a PL/SQL block (BEGIN or DECLARE) that names one bind
// variable more than once: the Oracle driver binds by position, one value per
// occurrence, while the server numbers a block's distinct names only.

namespace rastro {

namespace {

// Espaco and Comentario are the blank kinds: proximo and anterior skip them, and comando copies
// them unchanged.
enum class TipoToken { Espaco, Comentario, Literal, IdentCitado, Palavra, Numero, Parametro, Simbolo };

// texto is the exact slice of the source, except for Parametro, whose texto is the name without
// its colon.
struct Token {
    TipoToken tipo;
    QString texto;
    QString upper() const { return texto.toUpper(); }
    // Matches words only and ignores case, so a literal 'END' or a quoted "END" never counts as
    // the keyword.
    bool eh(const char *p) const { return tipo == TipoToken::Palavra && texto.compare(QLatin1String(p), Qt::CaseInsensitive) == 0; }
    bool simbolo(QChar c) const { return tipo == TipoToken::Simbolo && texto.size() == 1 && texto.at(0) == c; }
    bool vazio() const { return tipo == TipoToken::Espaco || tipo == TipoToken::Comentario; }
};

// Characters allowed after the first one in names and bind names: letters, digits, underscore,
// dollar and hash.
bool charIdent(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Each branch consumes one token from the current position. Joining every texto, with ':' put back
// before Parametro names, gives the input again. An unterminated block comment, string literal or
// quoted identifier raises ErroBanco. A -- comment may run to the end of the text and stops before
// the newline, which then starts the next blank token.
std::vector<Token> tokenizar(const QString &s)
{
    std::vector<Token> t;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const int ini = i;
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            t.push_back({TipoToken::Espaco, s.mid(ini, i - ini)});
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
            t.push_back({TipoToken::Comentario, s.mid(ini, i - ini)});
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const int f = s.indexOf(QLatin1String("*/"), i + 2);
            if (f < 0)
                throw ErroBanco(QStringLiteral("Comentário não terminado no comando SQL"));
            i = f + 2;
            t.push_back({TipoToken::Comentario, s.mid(ini, i - ini)});
        } else if (c == u'\'') {
            // A doubled quote inside a literal is an escaped quote, so 'it''s' stays one Literal
            // token of 7 characters.
            ++i;
            for (;;) {
                if (i >= n)
                    throw ErroBanco(QStringLiteral("Literal de texto não terminado no comando SQL"));
                if (s.at(i) == u'\'') {
                    if (i + 1 < n && s.at(i + 1) == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            t.push_back({TipoToken::Literal, s.mid(ini, i - ini)});
        } else if (c == u'"') {
            // Quoted identifiers have no escape: the next double quote closes them.
            const int f = s.indexOf(u'"', i + 1);
            if (f < 0)
                throw ErroBanco(QStringLiteral("Identificador entre aspas não terminado no comando SQL"));
            i = f + 1;
            t.push_back({TipoToken::IdentCitado, s.mid(ini, i - ini)});
        } else if (c == u':' && i + 1 < n && charIdent(s.at(i + 1))) {
            ++i;
            while (i < n && charIdent(s.at(i)))
                ++i;
            t.push_back({TipoToken::Parametro, s.mid(ini + 1, i - ini - 1)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            while (i < n && (s.at(i).isDigit() || s.at(i) == u'.'))
                ++i;
            if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
                ++i;
                if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
                    ++i;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            t.push_back({TipoToken::Numero, s.mid(ini, i - ini)});
        } else if (c.isLetter() || c == u'_') {
            while (i < n && charIdent(s.at(i)))
                ++i;
            t.push_back({TipoToken::Palavra, s.mid(ini, i - ini)});
        } else {
            // two-character operators kept whole
            static const QStringList duplos = {QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="),
                                               QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral(":="),
                                               QStringLiteral("=>")};
            // At the end of the text mid returns a single character, and the size test sends it to
            // the one-character branch.
            const QString dois = s.mid(i, 2);
            if (dois.size() == 2 && duplos.contains(dois)) {
                i += 2;
                t.push_back({TipoToken::Simbolo, dois});
            } else {
                ++i;
                t.push_back({TipoToken::Simbolo, QString(c)});
            }
        }
    }
    return t;
}

// Index of the next significant token at or after i, or -1.
int proximo(const std::vector<Token> &t, int i)
{
    for (int k = i; k < int(t.size()); ++k)
        if (!t[k].vazio())
            return k;
    return -1;
}

// Index of the last significant token at or before i, or -1. An i of -1 returns -1 at once.
int anterior(const std::vector<Token> &t, int i)
{
    for (int k = i; k >= 0; --k)
        if (!t[k].vazio())
            return k;
    return -1;
}

// Index of the parenthesis closing the one at `abre`.
int fechaParentese(const std::vector<Token> &t, int abre)
{
    // Depth is counted from the opening token itself, so inner pairs are passed over: in ( a , ( b
    // ) ) the first '(' closes at the last token. Reaching the end without getting back to depth
    // zero throws.
    int nivel = 0;
    for (int k = abre; k < int(t.size()); ++k) {
        if (t[k].simbolo(u'('))
            ++nivel;
        else if (t[k].simbolo(u')') && --nivel == 0)
            return k;
    }
    throw ErroBanco(QStringLiteral("Parêntese não fechado no comando SQL"));
}

QString citarLiteral(const QString &s)
{
    // Doubles inner quotes and wraps the result in single quotes, so O'BRIEN becomes 'O''BRIEN'.
    QString r = s;
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

// The statements of an anonymous block "BEGIN ... END", split on the
// top-level ";", without the empty ones.
std::vector<std::vector<Token>> comandosBloco(const std::vector<Token> &t, int begin)
{
    int fim = -1;
    // Searches backward for the last END, so an END inside the body (a CASE ... END) is not taken
    // as the block's end. Tokens after it, such as the final ';', are ignored.
    for (int k = int(t.size()) - 1; k > begin; --k) {
        if (t[k].eh("END")) {
            fim = k;
            break;
        }
    }
    if (fim < 0)
        throw ErroBanco(QStringLiteral("Bloco PL/SQL sem END"));
    std::vector<Token> corpo(t.begin() + begin + 1, t.begin() + fim);
    // Starts with one empty statement, and each top-level ';' opens a new one. Counting depth
    // keeps semicolons inside parentheses from splitting.
    std::vector<std::vector<Token>> comandos(1);
    int nivel = 0;
    for (const Token &k : corpo) {
        if (k.simbolo(u'('))
            ++nivel;
        if (k.simbolo(u')'))
            --nivel;
        if (nivel == 0 && k.simbolo(u';')) {
            comandos.emplace_back();
            continue;
        }
        comandos.back().push_back(k);
    }
    // Statements holding only blanks are dropped, so BEGIN x; ; END; yields one statement.
    std::vector<std::vector<Token>> uteis;
    for (auto &c : comandos)
        if (proximo(c, 0) >= 0)
            uteis.push_back(c);
    return uteis;
}

// "COMMIT" or "COMMIT WORK".
bool ehCommit(const std::vector<Token> &c)
{
    std::vector<const Token *> palavras;
    for (const Token &k : c)
        if (!k.vazio())
            palavras.push_back(&k);
    return (palavras.size() == 1 && palavras[0]->eh("COMMIT"))
           || (palavras.size() == 2 && palavras[0]->eh("COMMIT") && palavras[1]->eh("WORK"));
}

// A PL/SQL block (BEGIN ... or DECLARE ...) names each bind variable once.
void conferirParametrosDoBloco(const std::vector<Token> &t)
{
    // Applies only when the first significant token is BEGIN or DECLARE, so plain statements may
    // repeat a name. Names are compared upper case, so :a and :A are the same name.
    const int p = proximo(t, 0);
    if (p < 0 || !(t[p].eh("BEGIN") || t[p].eh("DECLARE")))
        return;
    QStringList vistos;
    for (const Token &k : t) {
        if (k.tipo != TipoToken::Parametro)
            continue;
        const QString nome = k.upper();
        if (vistos.contains(nome))
            throw ErroBanco(QStringLiteral("O parâmetro :%1 aparece mais de uma vez no bloco PL/SQL; no Oracle "
                                           "cada ocorrência precisa de um nome próprio (ou de uma variável local)")
                                .arg(nome));
        vistos << nome;
    }
}

// One translation pass for one dialect. It collects bind names in emitted order and whether a
// block ended in COMMIT. Each sub-expression gets its own instance, whose names are then appended
// to this one's list.
class Tradutor {
public:
    explicit Tradutor(Dialeto d) : m_d(d) {}

    SqlTraduzido traduzir(const QString &oracle)
    {
        std::vector<Token> t = tokenizar(oracle);
        const int p = proximo(t, 0);
        // Only separators (";", ";;") is no statement either.
        if (p < 0 || std::all_of(t.begin(), t.end(), [](const Token &k) { return k.vazio() || k.simbolo(u';'); }))
            throw ErroBanco(QStringLiteral("Comando SQL vazio"));
        // Repeated block binds are checked before any other handling. DECLARE is refused here,
        // while the Oracle path of traduzirSql lets it through.
        conferirParametrosDoBloco(t);
        if (t[p].eh("DECLARE"))
            throw ErroBanco(QStringLiteral("Bloco PL/SQL com DECLARE não é suportado neste banco; use a variante portável do comando"));
        QString sql;
        if (t[p].eh("BEGIN"))
            sql = bloco(t, p);
        else if (t[p].eh("SET")) {
            const int q = proximo(t, p + 1);
            if (q >= 0 && t[q].eh("ROLE"))
                sql = setRole(t, q);
            else
                throw ErroBanco(QStringLiteral("Comando SET não suportado: ") + oracle.simplified().left(40));
        } else
            sql = comando(std::vector<Token>(t.begin() + p, t.end()), true);
        // The text is trimmed. The parameter list and commit flag are the members filled during
        // the pass.
        return {sql.trimmed(), m_parametros, m_confirmar};
    }

private:
    QString bloco(const std::vector<Token> &t, int begin)
    {
        // BEGIN <one statement or call> ; [COMMIT ;] END ;
        std::vector<std::vector<Token>> uteis = comandosBloco(t, begin);
        // A trailing COMMIT is removed and recorded, so BEGIN UPDATE t SET x = 1; COMMIT; END;
        // leaves one UPDATE with confirmar true. A COMMIT on its own is refused rather than turned
        // into an empty statement.
        if (uteis.size() >= 2 && ehCommit(uteis.back())) {
            uteis.pop_back();
            m_confirmar = true;
        } else if (uteis.size() == 1 && ehCommit(uteis.back())) {
            throw ErroBanco(QStringLiteral("Bloco PL/SQL só com COMMIT não é suportado neste banco; use confirmarTransacao"));
        }
        if (uteis.size() != 1)
            throw ErroBanco(QStringLiteral("Bloco PL/SQL com mais de um comando não é suportado neste banco; use a variante portável do comando"));
        auto &c = uteis.front();
        const int p = proximo(c, 0);
        // Strips leading blanks so that c.front() is the first word.
        c.erase(c.begin(), c.begin() + p);
        // DML inside a block is translated as a plain statement. The flag is false because
        // splitting the block has already removed its semicolons.
        if (c.front().eh("SELECT") || c.front().eh("INSERT") || c.front().eh("UPDATE") || c.front().eh("DELETE")
            || c.front().eh("MERGE"))
            return comando(c, false);
        // Anything that is not DML must be a procedure call. Every token is scanned, so
        // assignments, IF, LOOP and even an '=' inside call arguments are refused.
        for (const Token &k : c)
            if (k.simbolo(u'=') || k.texto == QLatin1String(":=") || k.eh("IF") || k.eh("LOOP"))
                throw ErroBanco(QStringLiteral("Construção PL/SQL não suportada neste banco: ") + k.texto);
        // A procedure call, with or without arguments.
        const int ultimo = anterior(c, int(c.size()) - 1);
        // A call without parentheses gets '()' so the SELECT form is valid. BEGIN PKG.P; END;
        // becomes SELECT PKG.P(), and palavra then renames it to PKG__P on SQLite.
        if (!c[ultimo].simbolo(u')')) {
            c.push_back({TipoToken::Simbolo, QStringLiteral("(")});
            c.push_back({TipoToken::Simbolo, QStringLiteral(")")});
        }
        std::vector<Token> sel;
        sel.push_back({TipoToken::Palavra, QStringLiteral("SELECT")});
        sel.push_back({TipoToken::Espaco, QStringLiteral(" ")});
        sel.insert(sel.end(), c.begin(), c.end());
        return comando(sel, false);
    }

    // Expects SET ROLE name IDENTIFIED BY password. The role name is upper-cased. The password
    // joins every significant token after BY except ';', drops the blanks between them and loses
    // one surrounding pair of double quotes. SET ROLE op IDENTIFIED BY "abc"; gives SELECT
    // RASTRO_SET_ROLE('OP', 'abc') on SQLite.
    QString setRole(const std::vector<Token> &t, int role)
    {
        const int nome = proximo(t, role + 1);
        const int ident = nome >= 0 ? proximo(t, nome + 1) : -1;
        const int by = ident >= 0 ? proximo(t, ident + 1) : -1;
        const int senha = by >= 0 ? proximo(t, by + 1) : -1;
        if (nome < 0 || ident < 0 || !t[ident].eh("IDENTIFIED") || by < 0 || !t[by].eh("BY") || senha < 0)
            throw ErroBanco(QStringLiteral("Comando SET ROLE malformado"));
        QString s;
        for (int k = senha; k < int(t.size()); ++k)
            if (!t[k].vazio() && !t[k].simbolo(u';'))
                s += t[k].texto;
        if (s.startsWith(u'"') && s.endsWith(u'"') && s.size() >= 2)
            s = s.mid(1, s.size() - 2);
        const QString funcao = m_d == Dialeto::Postgres ? QStringLiteral("rastro_set_role") : QStringLiteral("RASTRO_SET_ROLE");
        return QStringLiteral("SELECT %1(%2, %3)").arg(funcao, citarLiteral(t[nome].upper()), citarLiteral(s));
    }

    // A quoted name whose letters are all upper case is the name Oracle gives
    // an unquoted one; PostgreSQL gives that one in lower case.
    QString identificadorCitado(const QString &citado) const
    {
        // Quote characters are unaffected by case changes, so "CODIGO" becomes "codigo" while
        // "Codigo" passes unchanged.
        if (m_d == Dialeto::Postgres && citado == citado.toUpper())
            return citado.toLower();
        return citado;
    }

    QString nomeFuncao(const QStringList &partes) const
    {
        // On PostgreSQL three parts become schema.package__routine, so A.B.C gives a.b__c, and
        // shorter names are joined and lowered. Other engines use nomeRotinaEngine, so A.B.C gives
        // A__B__C.
        if (m_d == Dialeto::Postgres) {
            if (partes.size() == 3)
                return partes[0].toLower() + u'.' + partes[1].toLower() + QStringLiteral("__") + partes[2].toLower();
            return partes.join(u'.').toLower();
        }
        return nomeRotinaEngine(partes.join(u'.'));
    }

    // Copies blank, comment, literal and number tokens verbatim and rewrites quoted names. Each
    // bind becomes '?' (or stays ':name' on Oracle) and its upper-case name is recorded. Words go
    // to palavra, which may consume several tokens and returns where to resume.
    QString comando(std::vector<Token> t, bool removerPontoEVirgula)
    {
        // drop a trailing ';'
        if (removerPontoEVirgula) {
            const int u = anterior(t, int(t.size()) - 1);
            if (u >= 0 && t[u].simbolo(u';'))
                t.erase(t.begin() + u, t.end());
        }
        QString out;
        const int n = int(t.size());
        for (int i = 0; i < n; ++i) {
            const Token &k = t[i];
            switch (k.tipo) {
            case TipoToken::Espaco:
            case TipoToken::Comentario:
            case TipoToken::Literal:
            case TipoToken::Numero:
                out += k.texto;
                break;
            case TipoToken::IdentCitado:
                out += identificadorCitado(k.texto);
                break;
            case TipoToken::Parametro:
                if (m_d == Dialeto::Oracle) {
                    out += u':' + k.texto;
                } else {
                    out += u'?';
                }
                // The name is recorded once per occurrence, so :a used twice appears twice,
                // matching the positional '?' markers.
                m_parametros << k.texto.toUpper();
                break;
            case TipoToken::Simbolo:
                if (k.simbolo(u'(')) {
                    const int a = proximo(t, i + 1);
                    const int b = a >= 0 ? proximo(t, a + 1) : -1;
                    // An opening parenthesis, a '+' and a closing one, with any blanks between, is
                    // Oracle's outer-join mark and is refused.
                    if (a >= 0 && b >= 0 && t[a].simbolo(u'+') && t[b].simbolo(u')'))
                        throw ErroBanco(QStringLiteral("Junção externa (+) não suportada neste banco; use LEFT JOIN"));
                }
                // Any ';' still present at this point lies inside the statement: the trailing one
                // was removed, or the block split has already used them. So it is taken as a
                // second statement.
                if (k.simbolo(u';'))
                    throw ErroBanco(QStringLiteral("Mais de um comando SQL no mesmo texto não é suportado"));
                out += k.texto;
                break;
            case TipoToken::Palavra:
                // palavra returns the last index it consumed, and the loop's ++i resumes after it.
                i = palavra(t, i, out);
                break;
            }
        }
        return out;
    }

    // Handles a word (and the dotted chain it starts); returns the index of
    // the last token consumed.
    int palavra(const std::vector<Token> &t, int i, QString &out)
    {
        const int n = int(t.size());
        // On Oracle words pass through unchanged, with no chain or keyword handling.
        if (m_d == Dialeto::Oracle) {
            out += t[i].texto;
            return i;
        }
        // Dotted chain a.b.c (no spaces around dots)
        QStringList partes{t[i].texto};
        int fim = i;
        // A chain is collected only when the dots touch the names, so A . B stays three separate
        // tokens.
        while (fim + 2 < n && t[fim + 1].simbolo(u'.')
               && (t[fim + 2].tipo == TipoToken::Palavra || t[fim + 2].tipo == TipoToken::IdentCitado)) {
            partes << t[fim + 2].texto;
            fim += 2;
        }
        const QString u = partes.last().toUpper();
        const int depois = proximo(t, fim + 1);
        const bool abreParentese = depois >= 0 && t[depois].simbolo(u'(');
        // True for a word right after a dot, such as COL in "T".COL. Such a word is never treated
        // as a keyword like USER or SYSDATE.
        const bool aposPonto = i > 0 && t[i - 1].simbolo(u'.');
        // "INSERT INTO S.T (cols)", "CREATE TABLE S.T (...)", "REFERENCES S.T (col)",
        // "ON S.T (col)": a table followed by a column list, not a call.
        const int antes = anterior(t, i - 1);
        // A two-part name after these words that is followed by '(' is kept as a table with a
        // column list, not a call. For example: INSERT INTO, CREATE TABLE IF NOT EXISTS, CREATE
        // VIEW.
        const bool nomeDeTabela = antes >= 0
                                  && (t[antes].eh("INTO") || t[antes].eh("TABLE") || t[antes].eh("REFERENCES")
                                      || t[antes].eh("ON") || t[antes].eh("EXISTS") || t[antes].eh("VIEW"));

        // The sequence is everything before NEXTVAL. S.SEQ_X.NEXTVAL gives
        // RASTRO_NEXTVAL('S.SEQ_X') on SQLite or nextval('s.seq_x') on PostgreSQL.
        if (partes.size() >= 2 && u == QLatin1String("NEXTVAL")) {
            partes.removeLast();
            const QString seq = partes.join(u'.').toUpper();
            if (m_d == Dialeto::Postgres)
                out += QStringLiteral("nextval(%1)").arg(citarLiteral(seq.toLower()));
            else
                out += QStringLiteral("RASTRO_NEXTVAL(%1)").arg(citarLiteral(seq));
            return fim;
        }
        if (partes.size() >= 2 && u == QLatin1String("CURRVAL"))
            throw ErroBanco(QStringLiteral("CURRVAL não é suportado neste banco"));
        // A three-part name is always taken as a routine, and gets '()' when no argument list
        // follows.
        if (partes.size() == 3) {
            out += nomeFuncao(partes);
            if (!abreParentese)
                out += QStringLiteral("()");
            return fim;
        }
        // Two parts followed by '(' outside the table contexts is a schema-level function call.
        if (partes.size() == 2 && abreParentese && !nomeDeTabela) {
            out += nomeFuncao(partes);
            return fim;
        }
        if (partes.size() > 3)
            throw ErroBanco(QStringLiteral("Nome com mais de três partes não é suportado: ") + partes.join(u'.'));
        // A two-part name that is not a call is upper-cased, so s.t gives S.T. A quoted second
        // part goes through identificadorCitado instead.
        if (partes.size() == 2) {
            out += partes[0].toUpper() + u'.' + (partes[1].startsWith(u'"') ? identificadorCitado(partes[1]) : partes[1].toUpper());
            return fim;
        }

        // From here on the word stands alone, and unless it is rewritten it is emitted upper case
        // at the end.
        const QString w = t[i].texto.toUpper();
        if (!aposPonto) {
            if (w == QLatin1String("SYSDATE")) {
                out += m_d == Dialeto::Postgres ? QStringLiteral("rastro_sysdate()") : QStringLiteral("RASTRO_SYSDATE()");
                return i;
            }
            // USER( is left as a call of that name; only the bare word becomes the engine's user
            // function.
            if (w == QLatin1String("USER") && !abreParentese) {
                out += m_d == Dialeto::Postgres ? QStringLiteral("rastro_user()") : QStringLiteral("RASTRO_USER()");
                return i;
            }
            if (w == QLatin1String("ROWNUM"))
                throw ErroBanco(QStringLiteral("ROWNUM não é suportado neste banco; leia a primeira linha no cliente"));
            if (w == QLatin1String("CONNECT") || w == QLatin1String("PRIOR"))
                throw ErroBanco(QStringLiteral("Consulta hierárquica (CONNECT BY) não é suportada neste banco"));
            if (w == QLatin1String("MINUS")) {
                out += QStringLiteral("EXCEPT");
                return i;
            }
            // Returning d skips FROM, the blanks and DUAL together, so SELECT 1 FROM DUAL becomes
            // SELECT 1 before trimming. When DUAL is followed by a dot it is a qualifier and FROM
            // is kept.
            if (w == QLatin1String("FROM")) {
                const int d = proximo(t, i + 1);
                if (d >= 0 && t[d].eh("DUAL")) {
                    const int depoisDual = proximo(t, d + 1);
                    if (depoisDual < 0 || !t[depoisDual].simbolo(u'.'))
                        return d; // SELECT without FROM
                }
            }
            // DELETE t becomes DELETE FROM t. The following word is then emitted by the main loop
            // as usual.
            if (w == QLatin1String("DELETE")) {
                out += QStringLiteral("DELETE");
                const int d = proximo(t, i + 1);
                if (d >= 0 && !t[d].eh("FROM"))
                    out += QStringLiteral(" FROM");
                return i;
            }
            // CAST and LISTAGG consume tokens through their closing parenthesis and return its
            // index.
            if (w == QLatin1String("CAST") && abreParentese)
                return cast(t, depois, out);
            if (w == QLatin1String("LISTAGG") && abreParentese)
                return listagg(t, depois, out);
            if (m_d == Dialeto::Postgres && abreParentese) {
                if (w == QLatin1String("DECODE"))
                    return decode(t, depois, out);
                // Grammar keywords in PostgreSQL: the engine's versions are
                // reached by their qualified names (Oracle's Null rules).
                if (w == QLatin1String("LEAST") || w == QLatin1String("GREATEST")) {
                    out += QStringLiteral("rastro.") + w.toLower();
                    return i;
                }
                // The TRIM(LEADING/TRAILING/BOTH ... FROM ...) form keeps the server's own TRIM.
                if (w == QLatin1String("TRIM") && !trimComSintaxe(t, depois)) {
                    out += QStringLiteral("rastro.trim");
                    return i;
                }
            }
        }
        // Any other word is emitted upper case. PostgreSQL folds unquoted names to lower case, so
        // the name matches Oracle's unquoted one.
        out += w;
        return i;
    }

    // TRIM(LEADING/TRAILING/BOTH ... FROM ...) keeps the standard syntax.
    bool trimComSintaxe(const std::vector<Token> &t, int abre)
    {
        // Every token between the parentheses counts, nested ones included.
        const int fecha = fechaParentese(t, abre);
        for (int k = abre + 1; k < fecha; ++k)
            if (t[k].eh("FROM") || t[k].eh("LEADING") || t[k].eh("TRAILING") || t[k].eh("BOTH"))
                return true;
        return false;
    }

    // DECODE(expr, s1, r1, ..., [default]) -> CASE WHEN (expr) IS NOT DISTINCT
    // FROM (s1) THEN (r1) ... ELSE (default) END: Null matches Null, and the
    // server types the result as it types CASE. Returns the closing index.
    int decode(const std::vector<Token> &t, int abre, QString &out)
    {
        const int fecha = fechaParentese(t, abre);
        // Arguments are split on top-level commas only, so DECODE(a, f(b, c), d) has three.
        std::vector<std::vector<Token>> args(1);
        int nivel = 0;
        for (int k = abre + 1; k < fecha; ++k) {
            if (t[k].simbolo(u'('))
                ++nivel;
            else if (t[k].simbolo(u')'))
                --nivel;
            if (nivel == 0 && t[k].simbolo(u',')) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(t[k]);
        }
        // Fewer than three arguments is refused with Oracle's own message.
        if (args.size() < 3)
            throw ErroBanco(QStringLiteral("ORA-00938: argumentos insuficientes para DECODE"));
        struct Parte {
            QString sql;
            QStringList parametros;
        };
        std::vector<Parte> partes;
        for (const auto &a : args) {
            if (proximo(a, 0) < 0)
                throw ErroBanco(QStringLiteral("Argumento vazio em DECODE"));
            // Each argument gets its own translator so its bind names can be placed wherever its
            // text lands in the CASE.
            Tradutor interno(m_d);
            const QString e = interno.comando(a, false).trimmed();
            partes.push_back({e, interno.m_parametros});
        }
        QString r = QStringLiteral("CASE");
        size_t i = 1;
        // The expression is repeated in every WHEN, so its binds are added once per pair.
        // DECODE(:e, 1, 'a', 2, 'b', 'z') gives CASE WHEN (?) IS NOT DISTINCT FROM (1) THEN ('a')
        // WHEN (?) ... ELSE ('z') END, with E listed twice.
        for (; i + 1 < partes.size(); i += 2) {
            r += QStringLiteral(" WHEN (%1) IS NOT DISTINCT FROM (%2) THEN (%3)").arg(partes[0].sql, partes[i].sql, partes[i + 1].sql);
            m_parametros << partes[0].parametros << partes[i].parametros << partes[i + 1].parametros;
        }
        // An even total leaves one argument over, which becomes ELSE. An odd total has no ELSE, so
        // unmatched values give Null.
        if (i < partes.size()) {
            r += QStringLiteral(" ELSE (%1)").arg(partes[i].sql);
            m_parametros << partes[i].parametros;
        }
        out += r + QStringLiteral(" END");
        return fecha;
    }

    // The arguments between the parentheses at `abre` and `fecha`, split on
    // their top-level commas.
    static std::vector<std::vector<Token>> argumentos(const std::vector<Token> &t, int abre, int fecha)
    {
        // Empty parentheses yield one empty argument, which callers treat as an error.
        std::vector<std::vector<Token>> args(1);
        int nivel = 0;
        for (int k = abre + 1; k < fecha; ++k) {
            if (t[k].simbolo(u'('))
                ++nivel;
            else if (t[k].simbolo(u')'))
                --nivel;
            if (nivel == 0 && t[k].simbolo(u',')) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(t[k]);
        }
        return args;
    }

    QString traduzirParte(const std::vector<Token> &parte)
    {
        // Translates a slice with a fresh translator and appends its bind names here. Callers must
        // call it in the order the results are emitted.
        Tradutor interno(m_d);
        const QString e = interno.comando(parte, false).trimmed();
        m_parametros << interno.m_parametros;
        return e;
    }

    // LISTAGG ( value [, separator] ) WITHIN GROUP ( ORDER BY key [ASC] ):
    // the engine's aggregate of (value, separator, key); an OVER clause after
    // it stays as it is. Returns the index of the group's closing parenthesis.
    int listagg(const std::vector<Token> &t, int abre, QString &out)
    {
        const QString recusa = QStringLiteral("LISTAGG só é suportado neste banco na forma "
                                              "LISTAGG(valor, separador) WITHIN GROUP (ORDER BY chave)");
        const int fecha = fechaParentese(t, abre);
        const auto args = argumentos(t, abre, fecha);
        const int within = proximo(t, fecha + 1);
        const int group = within >= 0 ? proximo(t, within + 1) : -1;
        const int abreGrupo = group >= 0 ? proximo(t, group + 1) : -1;
        // More than two arguments, or no WITHIN GROUP ( right after the call, is refused.
        if (args.size() > 2 || within < 0 || !t[within].eh("WITHIN") || group < 0 || !t[group].eh("GROUP")
            || abreGrupo < 0 || !t[abreGrupo].simbolo(u'('))
            throw ErroBanco(recusa);
        const int fechaGrupo = fechaParentese(t, abreGrupo);
        const int order = proximo(t, abreGrupo + 1);
        const int by = order >= 0 ? proximo(t, order + 1) : -1;
        if (order < 0 || !t[order].eh("ORDER") || by < 0 || by >= fechaGrupo || !t[by].eh("BY"))
            throw ErroBanco(recusa);
        // Exactly one ordering key is accepted. A trailing ASC is dropped, and DESC or NULLS
        // anywhere in it is refused.
        const auto chaves = argumentos(t, by, fechaGrupo);
        std::vector<Token> chave = chaves.front();
        const int ultimo = anterior(chave, int(chave.size()) - 1);
        if (ultimo >= 0 && chave[ultimo].eh("ASC"))
            chave.erase(chave.begin() + ultimo, chave.end());
        for (const Token &k : chave)
            if (k.eh("DESC") || k.eh("NULLS"))
                throw ErroBanco(recusa);
        for (const auto &a : args)
            if (proximo(a, 0) < 0)
                throw ErroBanco(recusa);
        if (chaves.size() != 1 || proximo(chave, 0) < 0)
            throw ErroBanco(recusa);
        const QString valor = traduzirParte(args[0]);
        // Without a separator the empty literal '' is passed. LISTAGG(nome, ', ') WITHIN GROUP
        // (ORDER BY nome) gives RASTRO_LISTAGG(NOME, ', ', NOME) on SQLite.
        const QString separador = args.size() == 2 ? traduzirParte(args[1]) : QStringLiteral("''");
        const QString ordem = traduzirParte(chave);
        out += QStringLiteral("%1(%2, %3, %4)")
                   .arg(m_d == Dialeto::Postgres ? QStringLiteral("rastro.listagg") : QStringLiteral("RASTRO_LISTAGG"),
                        valor, separador, ordem);
        // Returning the group's closing index leaves any following OVER clause to the main loop.
        return fechaGrupo;
    }

    // CAST ( expr AS type ): returns the index of the closing parenthesis.
    int cast(const std::vector<Token> &t, int abre, QString &out)
    {
        const int fecha = fechaParentese(t, abre);
        int as = -1;
        int nivel = 0;
        // The last top-level AS is used. The type is the first word after it and the length the
        // first number, so VARCHAR2(20 CHAR) gives VARCHAR2 and 20.
        for (int k = abre + 1; k < fecha; ++k) {
            if (t[k].simbolo(u'('))
                ++nivel;
            else if (t[k].simbolo(u')'))
                --nivel;
            else if (nivel == 0 && t[k].eh("AS"))
                as = k;
        }
        if (as < 0)
            throw ErroBanco(QStringLiteral("CAST sem AS"));
        std::vector<Token> expr(t.begin() + abre + 1, t.begin() + as);
        QString tipo;
        QString tamanho;
        for (int k = as + 1; k < fecha; ++k) {
            if (t[k].tipo == TipoToken::Palavra && tipo.isEmpty())
                tipo = t[k].upper();
            else if (t[k].tipo == TipoToken::Numero && tamanho.isEmpty())
                tamanho = t[k].texto;
        }
        Tradutor interno(m_d);
        const QString e = interno.comando(expr, false).trimmed();
        m_parametros << interno.m_parametros;
        // Text casts keep the length by truncating with SUBSTR, 4000 when none is written. CAST(x
        // AS VARCHAR2(10)) gives SUBSTR(CAST(X AS TEXT), 1, 10) on SQLite, and PostgreSQL wraps
        // that again as VARCHAR.
        if (tipo == QLatin1String("VARCHAR2") || tipo == QLatin1String("VARCHAR") || tipo == QLatin1String("CHAR")) {
            if (m_d == Dialeto::Postgres)
                out += QStringLiteral("CAST(SUBSTR(CAST(%1 AS TEXT), 1, %2) AS VARCHAR)").arg(e, tamanho.isEmpty() ? QStringLiteral("4000") : tamanho);
            else
                out += QStringLiteral("SUBSTR(CAST(%1 AS TEXT), 1, %2)").arg(e, tamanho.isEmpty() ? QStringLiteral("4000") : tamanho);
        } else if (tipo == QLatin1String("NUMBER") || tipo == QLatin1String("INTEGER") || tipo == QLatin1String("FLOAT")) {
            // All numeric targets become NUMERIC, whatever precision was written.
            out += QStringLiteral("CAST(%1 AS NUMERIC)").arg(e);
        } else if (tipo == QLatin1String("DATE")) {
            // DATE becomes TIMESTAMP(0) on PostgreSQL, with no fractions of seconds. Elsewhere the
            // bare expression is emitted.
            out += m_d == Dialeto::Postgres ? QStringLiteral("CAST(%1 AS TIMESTAMP(0))").arg(e) : e;
        } else {
            throw ErroBanco(QStringLiteral("CAST para o tipo %1 não é suportado neste banco").arg(tipo));
        }
        return fecha;
    }

    Dialeto m_d;
    // Set only by bloco when it strips a closing COMMIT.
    bool m_confirmar = false;
    // Upper-case bind names in emitted order, one entry per occurrence.
    QStringList m_parametros;
};

} // namespace

namespace {
// True when a '*' follows a comma, dot, SELECT, DISTINCT, ALL, UNIQUE or RETURNING, that is, when
// all columns are asked for rather than a product. Blanks and comments are skipped when finding
// the previous token. COUNT(*) does not count, since its '*' follows '('.
bool expandeColunas(const std::vector<Token> &t)
{
    const Token *anterior = nullptr;
    for (const Token &k : t) {
        if (k.vazio())
            continue;
        if (k.simbolo(u'*') && anterior
            && (anterior->simbolo(u',') || anterior->simbolo(u'.') || anterior->eh("SELECT") || anterior->eh("DISTINCT")
                || anterior->eh("ALL") || anterior->eh("UNIQUE") || anterior->eh("RETURNING")))
            return true;
        anterior = &k;
    }
    return false;
}
} // namespace

bool expandeColunas(const QString &sql)
{
    // Tokenizing errors propagate to the caller.
    return expandeColunas(tokenizar(sql));
}

QString nomeRotinaEngine(const QString &nomeOracle)
{
    // Trims, upper-cases, and turns each dot into a double underscore: pkg.proc gives PKG__PROC.
    QString r = nomeOracle.trimmed().toUpper();
    r.replace(u'.', QStringLiteral("__"));
    return r;
}

SqlTraduzido traduzirSql(const QString &oracle, Dialeto d)
{
    // On Oracle the text is sent unchanged, but the repeated-bind check for blocks still applies
    // and can throw.
    if (d == Dialeto::Oracle) {
        // Only the parameter names are needed; the text goes unchanged.
        SqlTraduzido r{oracle, {}};
        const std::vector<Token> t = tokenizar(oracle);
        conferirParametrosDoBloco(t);
        for (const auto &k : t)
            if (k.tipo == TipoToken::Parametro)
                r.parametros << k.texto.toUpper();
        const int p = proximo(t, 0);
        if (p >= 0 && t[p].eh("BEGIN")) {
            try {
                const auto comandos = comandosBloco(t, p);
                // Flags a block of two or more statements that ends in COMMIT, the same case the
                // translator strips.
                r.confirmar = comandos.size() >= 2 && ehCommit(comandos.back());
            } catch (const ErroBanco &) {
                // A malformed block is the server's to refuse.
            }
        }
        r.colunasExpandidas = expandeColunas(t);
        return r;
    }
    // Other dialects get a full translation. colunasExpandidas is computed on the Oracle text,
    // before any rewriting.
    SqlTraduzido r = Tradutor(d).traduzir(oracle);
    r.colunasExpandidas = expandeColunas(oracle);
    return r;
}

namespace {

// The tokens that carry meaning (no blanks, no comments).
std::vector<Token> significativos(const QString &sql)
{
    std::vector<Token> t;
    // Tokenizing errors propagate.
    for (Token &k : tokenizar(sql))
        if (!k.vazio())
            t.push_back(std::move(k));
    return t;
}

// Oracle's reserved words of SQL (V$RESERVED_WORDS, RESERVED = 'Y'): none
// can name a bind variable (ORA-01745).
bool palavraReservadaOracle(const QString &palavra)
{
    static const QStringList reservadas = {
        "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK",
        "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT",
        "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT",
        "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER",
        "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE",
        "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE",
        "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE",
        "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START",
        "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE", "UPDATE",
        "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH"};
    // The comparison is upper case, so :date and :DATE are both reserved.
    return reservadas.contains(palavra.toUpper());
}

// Longest name the checks below accept; anything longer is reported.
constexpr int TamanhoMaximoNomeOracle = 30;

bool comparacao(const Token &k)
{
    if (k.tipo != TipoToken::Simbolo)
        return false;
    // Operators like '<=' can be matched as one token because the tokenizer keeps them whole.
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                    QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="),
                                    QStringLiteral(">=")};
    return ops.contains(k.texto);
}

// The column of a name chain ending at `fim` ("T.COL" or "COL"), or empty.
QString colunaTerminandoEm(const std::vector<Token> &t, int fim)
{
    // Only the token at fim is examined, which for T.COL is COL. A quoted or non-word token gives
    // empty.
    if (fim < 0 || t[fim].tipo != TipoToken::Palavra)
        return {};
    return t[fim].upper();
}

// The column of a name chain starting at `ini`, or empty.
QString colunaComecandoEm(const std::vector<Token> &t, int ini)
{
    const int n = int(t.size());
    if (ini >= n || t[ini].tipo != TipoToken::Palavra)
        return {};
    int k = ini;
    // Follows word.word chains to their last word. A chain followed by '(' is a call and gives
    // empty: :d = TRUNC(x) gives nothing, :d = A.DT gives DT.
    while (k + 2 < n && t[k + 1].simbolo(u'.') && t[k + 2].tipo == TipoToken::Palavra)
        k += 2;
    if (k + 1 < n && t[k + 1].simbolo(u'('))
        return {}; // a function call
    return t[k].upper();
}

} // namespace

QStringList conferirRegrasOracle(const QString &sql)
{
    // Collects messages instead of throwing, and an empty list means nothing was found. A
    // tokenizing error becomes the only message.
    QStringList faltas;
    std::vector<Token> t;
    try {
        t = significativos(sql);
    } catch (const ErroBanco &e) {
        return {e.mensagem()};
    }
    if (t.empty())
        return {QStringLiteral("Comando SQL vazio")};
    const int n = int(t.size());
    const bool bloco = t[0].eh("BEGIN") || t[0].eh("DECLARE");
    if (bloco) {
        // A block must end in END followed by ';'.
        if (n < 2 || !t[n - 1].simbolo(u';') || !t[n - 2].eh("END"))
            faltas << QStringLiteral("Bloco PL/SQL não termina em END;");
        try {
            conferirParametrosDoBloco(tokenizar(sql));
        } catch (const ErroBanco &e) {
            faltas << e.mensagem();
        }
    } else {
        // Outside blocks only the first ';' is reported: as the last token it is a trailing
        // terminator, otherwise a second statement.
        for (int k = 0; k < n; ++k) {
            if (!t[k].simbolo(u';'))
                continue;
            faltas << (k == n - 1 ? QStringLiteral("Comando SQL termina em ';' (ORA-00911 no Oracle)")
                                  : QStringLiteral("Mais de um comando SQL no mesmo texto"));
            break;
        }
    }
    // Every query block has its FROM at its own level of parentheses.
    std::vector<int> nivel(n, 0);
    // nivel[k] is the depth of token k, and a ')' takes the depth of its matching '('. In SELECT
    // (SELECT 1) FROM x both parentheses are at 0 and the inner SELECT is at 1.
    for (int k = 0, d = 0; k < n; ++k) {
        if (t[k].simbolo(u')'))
            --d;
        nivel[k] = d;
        if (t[k].simbolo(u'('))
            ++d;
    }
    for (int k = 0; k < n; ++k) {
        if (!t[k].eh("SELECT"))
            continue;
        bool temFrom = false;
        // Scans at the SELECT's own depth until the depth drops below it, and a set operator or
        // ';' ends the query block. In the example above the inner SELECT reaches ')' without a
        // FROM and is reported. Only the first such SELECT is reported.
        for (int j = k + 1; j < n && nivel[j] >= nivel[k]; ++j) {
            if (nivel[j] != nivel[k])
                continue;
            if (t[j].eh("FROM")) {
                temFrom = true;
                break;
            }
            if (t[j].simbolo(u';') || t[j].eh("UNION") || t[j].eh("MINUS")
                || t[j].eh("INTERSECT") || t[j].eh("EXCEPT"))
                break;
        }
        if (!temFrom) {
            faltas << QStringLiteral("SELECT sem FROM (ORA-00923 no Oracle)");
            break;
        }
    }
    // vistos holds upper-case names already met, shared by words, binds and quoted names, so each
    // reserved bind or over-long name is reported once.
    QStringList vistos;
    for (const Token &k : t) {
        QString nome;
        if (k.tipo == TipoToken::Parametro) {
            if (palavraReservadaOracle(k.texto) && !vistos.contains(k.upper()))
                faltas << QStringLiteral("Palavra reservada como parâmetro: :%1 (ORA-01745 no Oracle)").arg(k.upper());
            nome = k.texto;
        } else if (k.tipo == TipoToken::Palavra) {
            nome = k.texto;
        } else if (k.tipo == TipoToken::IdentCitado) {
            // A quoted name's length is counted without its quotes.
            nome = k.texto.mid(1, k.texto.size() - 2);
        } else {
            continue;
        }
        if (nome.size() > TamanhoMaximoNomeOracle && !vistos.contains(nome.toUpper()))
            faltas << QStringLiteral("Nome com mais de %1 caracteres: %2 (ORA-00972 no Oracle)")
                          .arg(TamanhoMaximoNomeOracle)
                          .arg(nome);
        vistos << nome.toUpper();
    }
    return faltas;
}

std::vector<ParametroColuna> colunasDosParametros(const QString &sql)
{
    std::vector<ParametroColuna> r;
    const std::vector<Token> t = significativos(sql);
    const int n = int(t.size());
    // Entries are upper-case bind names. An empty column means no match and is not recorded.
    auto anotar = [&r](const QString &p, const QString &c) {
        if (!c.isEmpty())
            r.push_back({p.toUpper(), c});
    };
    for (int i = 0; i < n; ++i) {
        if (t[i].tipo != TipoToken::Parametro)
            continue;
        // COL = :p, with the column two tokens back.
        if (i >= 2 && comparacao(t[i - 1]))
            anotar(t[i].texto, colunaTerminandoEm(t, i - 2));
        // :p = T.COL, with the chain starting after the operator.
        if (i + 2 < n && comparacao(t[i + 1]))
            anotar(t[i].texto, colunaComecandoEm(t, i + 2));
        if (i >= 2 && t[i - 1].eh("BETWEEN"))
            anotar(t[i].texto, colunaTerminandoEm(t, i - 2));
        // In COL BETWEEN :a AND :b the upper bound is also tied to COL. A bind can collect several
        // entries, one per pattern it matches.
        if (i >= 4 && t[i - 1].eh("AND") && t[i - 2].tipo == TipoToken::Parametro && t[i - 3].eh("BETWEEN"))
            anotar(t[i].texto, colunaTerminandoEm(t, i - 4));
    }
    // INSERT INTO T (c1, c2, ...) VALUES (v1, v2, ...): a value that is a bind alone.
    for (int i = 0; i + 1 < n; ++i) {
        if (!t[i].eh("INSERT") || !t[i + 1].eh("INTO"))
            continue;
        // The first '(' after INSERT INTO opens the column list. If none is left, no later INSERT
        // can have one either, so the loop stops.
        int abre = i + 2;
        while (abre < n && !t[abre].simbolo(u'('))
            ++abre;
        if (abre >= n)
            break;
        const int fecha = fechaParentese(t, abre);
        // An INSERT whose list is not followed by VALUES ( is skipped. Unbalanced parentheses make
        // fechaParentese throw.
        if (fecha + 2 >= n || !t[fecha + 1].eh("VALUES") || !t[fecha + 2].simbolo(u'('))
            continue;
        const int fechaValores = fechaParentese(t, fecha + 2);
        auto separar = [&t](int a, int b) {
            std::vector<std::vector<const Token *>> partes(1);
            int d = 0;
            for (int k = a + 1; k < b; ++k) {
                if (t[k].simbolo(u'('))
                    ++d;
                else if (t[k].simbolo(u')'))
                    --d;
                if (d == 0 && t[k].simbolo(u',')) {
                    partes.emplace_back();
                    continue;
                }
                partes.back().push_back(&t[k]);
            }
            return partes;
        };
        const auto colunas = separar(abre, fecha);
        const auto valores = separar(fecha + 2, fechaValores);
        // Columns and values pair by position, and only a lone word column with a lone bind value
        // is recorded. INSERT INTO T (A, B) VALUES (:x, :y + 1) gives X with A only.
        for (size_t k = 0; k < colunas.size() && k < valores.size(); ++k)
            if (colunas[k].size() == 1 && colunas[k][0]->tipo == TipoToken::Palavra && valores[k].size() == 1
                && valores[k][0]->tipo == TipoToken::Parametro)
                anotar(valores[k][0]->texto, colunas[k][0]->upper());
    }
    return r;
}

} // namespace rastro
