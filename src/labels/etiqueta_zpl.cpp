/*
 * Turns a stored label layout into ZPL texts, one per row of the layout's own SQL.
 * CarregarLayoutZpl reads the layout's SQL and the template column for the printer resolution.
 * PercorrerEtiquetas checks and binds the caller's parameters, opens the statement and fills the
 * template for each row through PreencherEtiqueta and TextoValorEtiqueta. ImprimirEtiquetaZPL and
 * GerarEtiquetasZPL share that path: the first sends each label and records the layout's use,
 * while the second only collects the texts. The Query variants first build the parameter list from
 * an already bound Consulta.
 */
#include "etiqueta_zpl.h"
#include "frame/formato_data.h"

#include "db/conexao.h"
#include "db/erro.h"
#include "db/log.h"
#include "frame/rotinas.h"

#include <functional>

namespace rastro {

namespace {

// The layout's statement and its template for one resolution, loaded together so a print never
// mixes rows.
struct LayoutZpl {
    QString sql;
    QString modelo; // empty when the resolution has no template
};

// The layout row and the template of the resolution (steps B.2 to B.4).
LayoutZpl CarregarLayoutZpl(Conexao &c, double idLayout, const QString &resolucao)
{
    const QString id = TextoIdLayout(idLayout);
    Consulta q(c);
    q.setSql(QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi"));
    q.adicionarLinha(QStringLiteral("FROM ORBIS_VEN.LAYOUT_EXP L"));
    q.adicionarLinha(QStringLiteral("WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP"));
    // Only template layouts qualify; an id whose NOVO_LAYOUT is not 1 gives the same "not located"
    // error.
    q.adicionarLinha(QStringLiteral("AND L.NOVO_LAYOUT = 1"));
    q.setFloat(QStringLiteral("ID_LAYOUT_EXP"), idLayout);
    q.abrir();
    if (q.eof())
        throw Erro(QStringLiteral("Layout Etiqueta (%1) não localizado. Por favor verifique.").arg(id));

    LayoutZpl l;
    l.sql = q.campo(QStringLiteral("SQL")).comoTexto();
    if (l.sql.trimmed().isEmpty())
        throw Erro(QStringLiteral("O campo Comando SQL do Layout Etiqueta (%1) está vazio. Por favor verifique.").arg(id));

    QString coluna;
    QString dpi;
    // Codes "1" to "3" choose the 203, 300 or 600 dpi column. Any other code leaves `modelo`
    // empty, so each row then yields an empty label.
    if (resolucao == QStringLiteral("1")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA");
        dpi = QStringLiteral("203 dpi");
    } else if (resolucao == QStringLiteral("2")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_300dpi");
        dpi = QStringLiteral("300 dpi");
    } else if (resolucao == QStringLiteral("3")) {
        coluna = QStringLiteral("LAYOUT_ETIQUETA_600dpi");
        dpi = QStringLiteral("600 dpi");
    }
    if (!coluna.isEmpty()) {
        l.modelo = q.campo(coluna).comoTexto();
        if (l.modelo.trimmed().isEmpty())
            throw Erro(QStringLiteral("O campo Código ZPL %1 do Layout Etiqueta (%2) está vazio. Por favor verifique.")
                           .arg(dpi, id));
    }
    return l;
}

// Steps B.6 to B.8: checks and binds the layout's parameters, opens its
// statement and hands each filled label to `porEtiqueta`, in row order.
void PercorrerEtiquetas(Conexao &c, const TParametrosEtiquetaList &lista, double idLayout, const LayoutZpl &layout,
                        const std::function<void(const QString &)> &porEtiqueta)
{
    Consulta dados(c);
    dados.setSql(layout.sql);
    const QStringList nomes = dados.nomesParametros();
    // Every name is validated before any is bound, so an unknown parameter fails before the
    // statement gets values. The record found must carry the SQL's name once both are upper-cased
    // in ASCII.
    for (const QString &nome : nomes) {
        const PParametrosEtiqueta p = lista.GetParam(nome);
        if (!p || MaiusculasAscii(p->nome) != MaiusculasAscii(nome))
            throw Erro(QStringLiteral("Parâmetro (%1) informado no SQL do Layout de Etiqueta (%2) não previsto na "
                                      "Rotina de Impressão")
                           .arg(nome, TextoIdLayout(idLayout)));
    }
    // The first loop guarantees that `p` is non-null here. A record without tipoDados is left
    // unbound.
    for (const QString &nome : nomes) {
        const PParametrosEtiqueta p = lista.GetParam(nome);
        if (p->tipoDados)
            dados.setParametro(nome, *p->tipoDados, p->valor);
    }
    dados.abrir();
    // One label per row, in row order; a statement without rows calls `porEtiqueta` zero times.
    for (const auto &linha : dados.linhas())
        porEtiqueta(PreencherEtiqueta(layout.modelo, dados.campos(), linha));
}

} // namespace

QString TextoValorEtiqueta(const Valor &v, const QLocale &localBase)
{
    QLocale local = localBase;
    // Grouping is suppressed so that numbers print without thousands separators: 1234.5 gives
    // "1234,5" under a Brazilian locale, not "1.234,5".
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (v.tipo()) {
    case Valor::Tipo::Nulo:
        return {};
    case Valor::Tipo::Texto:
        return v.comoTexto();
    case Valor::Tipo::Numero:
        // Integral values print without decimals: 42 gives "42".
        if (v.isInteiro())
            return local.toString(v.comoInteiro());
        // Up to 15 significant digits, with trailing zeros dropped: 0.1 gives "0.1".
        return local.toString(v.comoNumero(), 'g', 15);
    case Valor::Tipo::Data: {
        const QDateTime d = v.comoDataHora();
        // The module's one date format, whatever the workstation's locale.
        QString t = DataParaTexto(d.date());
        // A time of exactly 00:00:00 is treated as "no time", so such a value prints as the date
        // alone.
        if (d.time() != QTime(0, 0))
            t += u' ' + d.time().toString(QStringLiteral("HH:mm:ss"));
        return t;
    }
    }
    return {};
}

QString PreencherEtiqueta(const QString &modelo, const QStringList &colunas, const std::vector<Valor> &valores,
                          const QLocale &local)
{
    QString texto = modelo;
    // Pairs columns with values up to the shorter of the two lists.
    for (int i = 0; i < colunas.size() && i < int(valores.size()); ++i) {
        const QString &nome = colunas.at(i);
        const QString valor = TextoValorEtiqueta(valores[size_t(i)], local);
        const QString simples = QStringLiteral("<<") + nome + QStringLiteral(">>");
        // Presence is tested case-sensitively but replacement is case-insensitive. For column
        // LOTE, the template "<<LOTE>>/<<lote>>" has both replaced, while "<<lote>>" alone stays
        // untouched.
        if (texto.contains(simples, Qt::CaseSensitive))
            texto.replace(simples, valor, Qt::CaseInsensitive);
        const QString unicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
        if (texto.contains(unicode, Qt::CaseSensitive))
            texto.replace(unicode, HexParaTexto(valor.toLatin1()), Qt::CaseInsensitive);
    }
    return texto;
}

QString TextoIdLayout(double idLayout)
{
    // Shortest round-trip form: 12.0 gives "12" and 12.5 gives "12.5".
    return QString::number(idLayout, 'g', QLocale::FloatingPointShortest);
}

QString ResolucaoImpressoraEstacao(Conexao &c)
{
    Consulta q(c);
    q.setSql(QStringLiteral("select B.RESOLUCAO_IMPRESSORA_ZEBRA"));
    q.adicionarLinha(QStringLiteral("from orbis_pcp.parametro_balanca b"));
    q.adicionarLinha(QStringLiteral("where b.codigo_empresa = ORBIS.PKG_ORBIS.Get_Empresa"));
    q.adicionarLinha(QStringLiteral("and b.estacao = :estacao"));
    q.setTexto(QStringLiteral("estacao"), NomeEstacao());
    q.abrir();
    // A station with no parameter row gets "1", the 203 dpi column.
    if (q.eof())
        return QStringLiteral("1");
    return q.campo(0).comoTexto();
}

bool ImprimirEtiquetaZPL(Conexao &c, const TParametrosEtiquetaList &lista, const QString &porta, double idLayout)
{
    // The default factory builds the target that CriarAlvoImpressao makes for the port.
    return ImprimirEtiquetaZPL(c, lista, porta, idLayout, [](const QString &p) { return CriarAlvoImpressao(p); });
}

bool ImprimirEtiquetaZPL(Conexao &c, const TParametrosEtiquetaList &lista, const QString &porta, double idLayout,
                         const FabricaAlvoImpressao &fabrica)
{
    // The layout is loaded outside the try, so a missing layout or template fails without
    // recording the layout's use.
    const LayoutZpl layout = CarregarLayoutZpl(c, idLayout, ResolucaoImpressoraEstacao(c));
    try {
        PercorrerEtiquetas(c, lista, idLayout, layout,
                           [&](const QString &etiqueta) { EnviarImpressora(etiqueta, porta, fabrica); });
    } catch (...) {
        // The use is recorded on failure too. A failure while recording is only logged, so that
        // the rethrow below keeps the print's own error.
        try {
            RegistrarUsoLayout(c, idLayout);
        } catch (const Erro &e) {
            // The print's own failure is the one the caller needs to see.
            qCWarning(lcLabels).noquote() << e.mensagem();
        }
        throw;
    }
    // After a successful print, a failure while recording the use does propagate.
    RegistrarUsoLayout(c, idLayout);
    return true;
}

void ListaParametrosDaConsulta(const Consulta &q, TParametrosEtiquetaList &lista)
{
    for (const QString &nome : q.nomesParametros()) {
        TipoParametro tipo = TipoParametro::Texto;
        Valor valor;
        // A bound parameter keeps its type and value; an unbound one gets no type, so
        // PercorrerEtiquetas leaves it unbound.
        if (q.parametroVinculado(nome, &tipo, &valor))
            lista.Add(TParametrosEtiqueta{nome, valor, tipo});
        else
            lista.Add(TParametrosEtiqueta{nome, Valor(), std::nullopt});
    }
}

bool ImprimirEtiquetaQuery(Conexao &c, const Consulta &q, const QString &porta, double idLayout)
{
    TParametrosEtiquetaList lista;
    ListaParametrosDaConsulta(q, lista);
    return ImprimirEtiquetaZPL(c, lista, porta, idLayout);
}

bool ImprimirEtiquetaQuery(Conexao &c, const Consulta &q, const QString &porta, double idLayout,
                           const FabricaAlvoImpressao &fabrica)
{
    TParametrosEtiquetaList lista;
    ListaParametrosDaConsulta(q, lista);
    return ImprimirEtiquetaZPL(c, lista, porta, idLayout, fabrica);
}

QStringList GerarEtiquetasZPL(Conexao &c, const TParametrosEtiquetaList &lista, double idLayout,
                              const QString &resolucao)
{
    const LayoutZpl layout =
        CarregarLayoutZpl(c, idLayout, resolucao.isEmpty() ? ResolucaoImpressoraEstacao(c) : resolucao);
    QStringList etiquetas;
    // Labels are collected only: nothing is sent and RegistrarUsoLayout is not called.
    PercorrerEtiquetas(c, lista, idLayout, layout, [&](const QString &e) { etiquetas << e; });
    return etiquetas;
}

} // namespace rastro
