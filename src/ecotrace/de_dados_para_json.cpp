/*
 * Turns data-set rows into JSON text by walking a field list. For each entry it finds the column,
 * converts the value by the entry's JSON type and writes one member to an ObjetoJson;
 * objetoDaLinha does this for one row. The array builders move the data set's cursor from the
 * first row to eof, so they leave it past the last row. When the invoices are asked for, their
 * text is parsed only to check that it is a JSON array, then appended verbatim as the last member
 * "notas_fiscais". Conversion failures raise Erro.
 */
#include "de_dados_para_json.h"

#include "db/erro.h"
#include "json_escrita.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace rastro {

namespace {

// Decides whether a tpNumeric member is written as an integer. Integer column types always are. An
// unknown column type falls back to whether the value itself is an integer. Any other column type
// gives a decimal, so a float column holding 3.0 is written as a decimal.
bool colunaInteira(TipoCampo tipo, const Valor &v)
{
    switch (tipo) {
    case TipoCampo::Inteiro8:
    case TipoCampo::Inteiro16:
    case TipoCampo::Inteiro32:
        return true;
    case TipoCampo::Desconhecido:
        return v.isInteiro();
    default:
        return false;
    }
}

// A null value reads as 0, so a null numeric column writes 0 rather than JSON null. A non-null
// value that paraNumero rejects raises Erro quoting the value's text.
double comoNumeroObrigatorio(const Valor &v)
{
    if (v.isNull())
        return 0;
    double d = 0;
    if (!v.paraNumero(&d))
        throw Erro(QStringLiteral("'%1' não é um valor numérico válido").arg(v.comoTexto()));
    return d;
}

// Null gives false and a number gives true when it is non-zero. For text, only the first non-blank
// character counts, case-insensitively: "Sim", "yes", "true" and "1" give true, and "Não", "false"
// and "0" give false. Blank text or any other first letter raises.
bool comoBooleano(const Valor &v)
{
    if (v.isNull())
        return false;
    if (v.isNumero())
        return v.comoNumero() != 0;
    const QString t = v.comoTexto().trimmed();
    if (!t.isEmpty()) {
        const QChar c = t.at(0).toUpper();
        if (c == u'T' || c == u'Y' || c == u'S' || c == u'1')
            return true;
        if (c == u'F' || c == u'N' || c == u'0')
            return false;
    }
    throw Erro(QStringLiteral("'%1' não é um valor booleano válido").arg(v.comoTexto()));
}

// The value's own date-time is tried first. Only text that fails it is parsed with the three
// day-first formats, longest first, so a text with hours and minutes but no seconds matches the
// second format.
QDateTime comoDataHora(const Valor &v)
{
    QDateTime d = v.comoDataHora();
    if (!d.isValid() && v.isTexto()) {
        const QString t = v.comoTexto().trimmed();
        for (const auto &formato : {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"),
                                    QStringLiteral("dd/MM/yyyy")}) {
            d = QDateTime::fromString(t, formato);
            if (d.isValid())
                break;
        }
    }
    if (!d.isValid())
        throw Erro(QStringLiteral("'%1' não é uma data válida").arg(v.comoTexto()));
    return d;
}

void escreverMembro(ObjetoJson &obj, const ConjuntoDados &ds, const TDeDadosParaJSON &item)
{
    const QString &nome = item.NomeColunaAPI;
    const int indice = ds.indiceCampo(item.NomeColunaDataSet);
    if (indice < 0) {
        switch (item.TipoDoCampoJSON) {
        case TJSONTipoCampo::tpString: obj.texto(nome, QString()); break;
        case TJSONTipoCampo::tpBoolean: obj.booleano(nome, false); break;
        case TJSONTipoCampo::tpDate:
        case TJSONTipoCampo::tpDateTime: obj.nulo(nome); break;
        case TJSONTipoCampo::tpNumeric:
        case TJSONTipoCampo::tpInteger: obj.inteiro(nome, 0); break;
        case TJSONTipoCampo::tpMoney: break;
        }
        return;
    }
    const Valor v = ds.campo(indice);
    switch (item.TipoDoCampoJSON) {
    case TJSONTipoCampo::tpString:
        obj.texto(nome, v.comoTexto());
        break;
    case TJSONTipoCampo::tpNumeric:
        // llround rounds halves away from zero: 2.5 is written as 3 and -2.5 as -3.
        if (colunaInteira(ds.tipoCampo(indice), v))
            obj.inteiro(nome, qint64(std::llround(comoNumeroObrigatorio(v))));
        else
            obj.decimal(nome, comoNumeroObrigatorio(v));
        break;
    case TJSONTipoCampo::tpInteger:
        obj.inteiro(nome, qint64(std::llround(comoNumeroObrigatorio(v))));
        break;
    case TJSONTipoCampo::tpBoolean:
        obj.booleano(nome, comoBooleano(v));
        break;
    case TJSONTipoCampo::tpDate:
        // A value whose text is blank is written as null rather than parsed, so an empty date
        // column does not raise in comoDataHora.
        if (v.comoTexto().trimmed().isEmpty())
            obj.nulo(nome);
        else
            obj.texto(nome, comoDataHora(v).date().toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case TJSONTipoCampo::tpDateTime:
        if (v.comoTexto().trimmed().isEmpty())
            obj.nulo(nome);
        else
            obj.texto(nome, comoDataHora(v).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
        break;
    case TJSONTipoCampo::tpMoney:
        break;
    }
}

ObjetoJson objetoDaLinha(const ConjuntoDados &ds, const TListaCampos &campos)
{
    ObjetoJson obj;
    for (const auto &item : campos)
        escreverMembro(obj, ds, item);
    return obj;
}

// The parse is only a check: a text that is not a JSON array raises before anything is appended to
// the object.
void acrescentarNotas(ObjetoJson &obj, const QString &notasFiscais)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(notasFiscais.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isArray())
        throw Erro(QStringLiteral("Notas fiscais inválidas: o texto não é um array JSON"));
    // The text comes from MontarJSONArrayDoDataSet and is already in the
    // writer's form; it is kept as it is so its member order survives.
    obj.bruto(QStringLiteral("notas_fiscais"), notasFiscais.trimmed());
}

} // namespace

QString MontarJSONDoDataSet(const ConjuntoDados *dataSet, const TListaCampos &campos,
                            const QString &notasFiscais, bool comArray)
{
    // A null data set gives the empty text. notasFiscais is never read unless comArray is set.
    if (!dataSet)
        return {};
    ObjetoJson obj = objetoDaLinha(*dataSet, campos);
    if (comArray)
        acrescentarNotas(obj, notasFiscais);
    return obj.json();
}

QString MontarJSONArrayDoDataSet(ConjuntoDados *dataSet, const TListaCampos &campos)
{
    if (!dataSet)
        return {};
    QStringList itens;
    // The loop starts at primeiro, so wherever the cursor stood before is lost.
    for (dataSet->primeiro(); !dataSet->eof(); dataSet->proximo())
        itens.append(objetoDaLinha(*dataSet, campos).json());
    return montarArrayJson(itens);
}

QString MontarJSONArrayDoDataSetComNotas(ConjuntoDados *dataSet, const TListaCampos &campos,
                                         const QString &notasFiscais)
{
    if (!dataSet)
        return {};
    QStringList itens;
    // Every row gets its own copy of the same invoice array, and the invoice text is parsed again
    // for each row.
    for (dataSet->primeiro(); !dataSet->eof(); dataSet->proximo()) {
        ObjetoJson obj = objetoDaLinha(*dataSet, campos);
        acrescentarNotas(obj, notasFiscais);
        itens.append(obj.json());
    }
    return montarArrayJson(itens);
}

} // namespace rastro
