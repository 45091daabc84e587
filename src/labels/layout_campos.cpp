/*
 * Turns a field-by-field layout into printed text. The layout's own SQL is opened first, so its
 * columns' names and types are known. Each stored field becomes an RPAD select-list item, and the
 * items are wrapped in a statement that selects from the layout's SQL as a subquery. Each result
 * row is split into lines by column group, trimmed and ended with CR LF. The lines are then either
 * encoded and sent to one opening of a printer target or joined into a preview. qSql is opened,
 * closed, given the generated text, rebound and opened again.
 */
#include "layout_campos.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "frame/rotinas.h"


namespace rastro {

namespace {

// Makes an Oracle string literal: O'BRIEN becomes 'O''BRIEN'.
QString literalSql(const QString &s)
{
    QString r = s;
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

// The column name between double quotes, as the layout names it; an embedded
// double quote is doubled so the name cannot end the identifier early.
QString identificadorSql(const QString &s)
{
    QString r = s;
    r.replace(u'"', QStringLiteral("\"\""));
    return u'"' + r + u'"';
}

// Blanks and control characters off both ends.
QString aparar(const QString &s)
{
    // Every code point up to 0x20 counts as blank, so tabs, CR and LF are trimmed too; an
    // all-blank string becomes empty.
    int inicio = 0;
    int fim = int(s.size());
    while (inicio < fim && s.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && s.at(fim - 1).unicode() <= 0x20)
        --fim;
    return s.mid(inicio, fim - inicio);
}

CampoLayoutExp campoDaLinha(const Consulta &q)
{
    CampoLayoutExp c;
    c.ordemRegistro = q.campo(QStringLiteral("ORDEM_REGISTRO"));
    c.tipo = q.campo(QStringLiteral("TIPO"));
    c.formato = q.campo(QStringLiteral("FORMATO"));
    c.tamanho = q.campo(QStringLiteral("TAMANHO"));
    c.conteudo = q.campo(QStringLiteral("CONTEUDO"));
    c.nome = q.campo(QStringLiteral("NOME"));
    return c;
}

// Steps E.1 to E.4: leaves qSql open on the generated statement.
void PrepararLayoutCampos(Conexao &c, Consulta &qSql, double idLayout,
                          const std::function<void(Consulta &)> &vincularParametros)
{
    const QString sqlLayout = qSql.sql();
    // Opened on the layout's SQL only so that MontarColunaLayout can read its columns.
    qSql.abrir();

    Consulta qCampos(c);
    qCampos.setSql(SqlCamposLayout());
    // The id arrives as a double and is rounded to the nearest integer: 12.0 gives 12.
    qCampos.setInteiro(QStringLiteral("ID_LAYOUT_EXP"), Valor(qint64(std::llround(idLayout))));
    qCampos.abrir();
    QString itens;
    for (; !qCampos.eof(); qCampos.proximo())
        MontarColunaLayout(itens, campoDaLinha(qCampos), qSql);

    qSql.fechar();
    qSql.setSql(SqlLayoutCampos(itens, sqlLayout));
    vincularParametros(qSql);
    qSql.abrir();
}

// The printed lines, each followed by CR LF.
QStringList LinhasImpressas(const Consulta &qSql)
{
    QStringList r;
    for (const auto &linha : qSql.linhas())
        for (const QString &texto : LinhasLayoutCampos(qSql.campos(), linha))
            r << texto + QStringLiteral("\r\n");
    return r;
}

} // namespace

QString SqlCamposLayout()
{
    return QStringLiteral(
        "SELECT R.ORDEM ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO, L.ORDEM, L.TIPO,\n"
        "       L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME\n"
        "FROM ORBIS_VEN.LAYOUT_EXP_CAMPO L\n"
        "JOIN ORBIS_VEN.LAYOUT_EXP_REGISTRO R ON L.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO\n"
        "WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
        "ORDER BY R.ORDEM, L.ORDEM");
}

QString ItemColunaLayout(const CampoLayoutExp &campo, TipoCampo tipoColuna)
{
    const QString c = campo.conteudo.comoTexto();
    const QString t = campo.tamanho.comoTexto();
    const QString f = literalSql(campo.formato.comoTexto());
    const QString alias = QStringLiteral(") AS X") + campo.ordemRegistro.comoTexto();

    // For a constant field "ABC", width 10, record 1, the item is RPAD('ABC', 10) AS X1. Every
    // field of a record shares the alias X<record order>, which is what GrupoColunaLayout groups
    // lines on. The width's text is inserted as it stands.
    if (campo.tipo.comoTexto() != QStringLiteral("V"))
        return QStringLiteral("RPAD(") + literalSql(c) + QStringLiteral(", ") + t + alias;

    switch (tipoColuna) {
    case TipoCampo::Inteiro32:
    case TipoCampo::Float:
        // The NLS setting ',.' gives a decimal comma and a period as group separator. TO_CHAR's
        // leading blanks are trimmed before padding.
        return QStringLiteral("RPAD(TRIM(TO_CHAR(") + identificadorSql(c) + QStringLiteral(", ") + f
               + QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')), ") + t + alias;
    case TipoCampo::DataHora:
        return QStringLiteral("RPAD(TO_CHAR(") + identificadorSql(c) + QStringLiteral(" , ") + f
               + QStringLiteral("), ") + t + alias;
    case TipoCampo::Texto:
        return QStringLiteral("RPAD(") + identificadorSql(c) + QStringLiteral(", ") + t + alias;
    default:
        // Any other column type yields no item, and MontarColunaLayout then skips the field.
        return {};
    }
}

void MontarColunaLayout(QString &comando, const CampoLayoutExp &campo, const Consulta &qSql)
{
    TipoCampo tipo = TipoCampo::Desconhecido;
    CampoLayoutExp resolvido = campo;
    // Constant fields keep Desconhecido; ItemColunaLayout never looks at the type for them.
    if (campo.tipo.comoTexto() == QStringLiteral("V")) {
        // The field names its column in any case; the statement quotes the
        // column's own name (upper case when the layout's SQL does not quote
        // it), or Oracle would look for a column of that exact spelling.
        tipo = qSql.tipoCampo(campo.conteudo.comoTexto());
        resolvido.conteudo = Valor(qSql.campos().at(qSql.indiceCampo(campo.conteudo.comoTexto())));
    }
    const QString item = ItemColunaLayout(resolvido, tipo);
    if (item.isEmpty())
        return;
    comando += comando.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(", ");
    comando += item;
}

QString SqlLayoutCampos(const QString &itens, const QString &sqlLayout)
{
    // With no item, each row of the layout's SQL still gives one row with a single column.
    if (itens.isEmpty())
        return QStringLiteral("SELECT NULL LINHA FROM (") + sqlLayout + u')';
    return itens + QStringLiteral("   FROM (") + sqlLayout + u')';
}

QString GrupoColunaLayout(const QString &nomeColuna)
{
    // "X1_2" gives "X1"; a name without "_" is its own group.
    const int i = nomeColuna.indexOf(u'_');
    return i < 0 ? nomeColuna : nomeColuna.left(i);
}

QStringList LinhasLayoutCampos(const QStringList &colunas, const std::vector<Valor> &valores)
{
    QStringList linhas;
    if (colunas.isEmpty())
        return linhas;
    QString grupo = GrupoColunaLayout(colunas.first());
    QString linha;
    for (int i = 0; i < colunas.size() && i < int(valores.size()); ++i) {
        const QString g = GrupoColunaLayout(colunas.at(i));
        const QString valor = valores[size_t(i)].comoTexto();
        // Columns X1, X1_1, X2 with values "AB ", "CD", "EF" give "AB CD" and "EF". Only adjacent
        // columns merge, so X1, X2, X1 give three lines.
        if (g != grupo) {
            linhas << aparar(linha);
            linha = valor;
        } else {
            linha += valor;
        }
        grupo = g;
    }
    // The last group is flushed here, so a non-empty column list always gives at least one line.
    linhas << aparar(linha);
    return linhas;
}

void ImprimirLayoutCampos(Conexao &c, Consulta &qSql, double idLayout,
                          const std::function<void(Consulta &)> &vincularParametros, const QString &porta,
                          const FabricaAlvoImpressao &fabrica)
{
    PrepararLayoutCampos(c, qSql, idLayout, vincularParametros);
    // The workstation's code page, on a port as through the spooler.
    const QString pagina = PaginaCodigoImpressora();
    // Every line is encoded before the target is created, so an unknown code page raises before
    // anything is opened.
    std::vector<QByteArray> linhas;
    for (const QString &texto : LinhasImpressas(qSql))
        linhas.push_back(CodificarPaginaCodigo(texto, pagina));

    std::unique_ptr<AlvoImpressao> alvo = fabrica(porta);
    alvo->abrir();
    try {
        for (const QByteArray &linha : linhas)
            alvo->escrever(linha);
    } catch (const ErroEntradaSaida &) {
        // After a write failure the target is still closed. If closing fails too, the closing
        // error is raised and the use is not recorded; otherwise the use is recorded and the write
        // error is raised again.
        try {
            alvo->fechar();
        } catch (const ErroEntradaSaida &) {
            throw; // the target is lost: nothing more to record
        }
        RegistrarUsoLayout(c, idLayout);
        throw;
    }
    alvo->fechar();
    RegistrarUsoLayout(c, idLayout);
}

QString GerarTextoLayoutCampos(Conexao &c, Consulta &qSql, double idLayout,
                               const std::function<void(Consulta &)> &vincularParametros)
{
    PrepararLayoutCampos(c, qSql, idLayout, vincularParametros);
    // Each line already ends in CR LF, so the lines are joined with no separator.
    return LinhasImpressas(qSql).join(QString());
}

} // namespace rastro
