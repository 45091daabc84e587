/*
 * Runs the slaughter station's label print. It first decides which registration id and badge to
 * bind: the current registration's, the last one of the date, or the second copy of a typed
 * sequence. Next it checks the station's layout configuration, showing a warning and aborting
 * silently on a problem. It then binds the layout SQL and hands it to the template engine or to
 * the field-layout printer, depending on novo_layout. The request flags are references to the
 * window's own booleans. The button handlers set them, and ImprimirEtiqueta consumes them and
 * always clears them through a scope guard.
 */
#include "impressao_estacao.h"

#include "etiqueta_zpl.h"
#include "layout_campos.h"

#include "db/conexao.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "frame/rotinas.h"

#include <QScopeGuard>
#include <cmath>

namespace rastro {

namespace {

const QString kLayoutNaoInformado = QStringLiteral(
    "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
    "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!");

// Only identification method "E" enables the last-label and second-copy buttons.
bool metodoEtiqueta(const DadosEtiquetaEstacao &d)
{
    return d.metodoIdentificaAnimalAbate.comoTexto() == QStringLiteral("E");
}

// A null or non-numeric value is not zero, so only a value that reads as 0 marks the layout
// inactive.
bool igualZero(const Valor &v)
{
    double n = 0;
    return !v.isNull() && v.paraNumero(&n) && n == 0;
}

QString textoInteiro(const Valor &v)
{
    // Rounded to the nearest integer: 12.6 gives "13" and 7.0 gives "7".
    return QString::number(qint64(std::llround(v.comoNumero())));
}

void abrirRegistro(Consulta &q, const QString &sql, const QDate &data, const Valor &empresa,
                   const Valor *sequencia)
{
    // Closing first lets the same Consulta be reused with a new statement.
    q.fechar();
    q.setSql(sql);
    q.setData(QStringLiteral("data_abate"), Valor(data));
    // Only the second-copy statement has :sequencia_abate, so the sequence is bound only when one
    // is given.
    if (sequencia)
        q.setFloat(QStringLiteral("sequencia_abate"), *sequencia);
    q.setFloat(QStringLiteral("codigo_empresa"), empresa);
    q.abrir();
}

} // namespace

QString SqlUltimaEtiqueta()
{
    // The subquery picks the highest sequence of the date and company, so the row returned is the
    // latest registration.
    return QStringLiteral(
        "select * from orbis_pec.registro_abate\n"
        "where data_abate = :data_abate\n"
        "and codigo_empresa = :codigo_empresa\n"
        "and sequencia_abate = (select max(r.sequencia_abate) from orbis_pec.registro_abate r\n"
        "                       where r.data_abate = :data_abate\n"
        "                       and r.codigo_empresa = :codigo_empresa)");
}

QString SqlSegundaVia()
{
    return QStringLiteral(
        "select * from orbis_pec.registro_abate\n"
        "where data_abate = :data_abate\n"
        "and sequencia_abate = :sequencia_abate\n"
        "and codigo_empresa = :codigo_empresa");
}

void VincularParametrosEtiqueta(Consulta &q, const Valor &idRegistroAbate, const Valor &cracha,
                                const QDate &dataAbate, const Valor &empresa)
{
    // The names are matched case-sensitively against this list, so only the exact upper-case names
    // are bound.
    const QStringList nomes = q.nomesParametros();
    if (nomes.contains(QStringLiteral("ID_REGISTRO_ABATE")))
        q.setFloat(QStringLiteral("ID_REGISTRO_ABATE"), idRegistroAbate);
    if (nomes.contains(QStringLiteral("CRACHA")))
        q.setTexto(QStringLiteral("CRACHA"), cracha);
    if (nomes.contains(QStringLiteral("DATA_ABATE")))
        q.setDataHora(QStringLiteral("DATA_ABATE"), Valor(dataAbate));
    if (nomes.contains(QStringLiteral("EMPRESA")))
        q.setFloat(QStringLiteral("EMPRESA"), empresa);
}

ImpressaoEtiquetaEstacao::ImpressaoEtiquetaEstacao(Conexao &conexao, TelaImpressaoEtiqueta &tela, bool &segundaVia,
                                                   bool &ultimaEtiqueta)
    : m_conexao(conexao), m_tela(tela), segundaVia(segundaVia), ultimaEtiqueta(ultimaEtiqueta),
      m_fabrica([](const QString &p) { return CriarAlvoImpressao(p); })
{
}

void ImpressaoEtiquetaEstacao::ImprimirEtiqueta(const DadosEtiquetaEstacao &d)
{
    // The guard also runs when an exception is thrown. It reads `segundaVia` before clearing it,
    // so that the panel is reset only in second-copy mode.
    const auto limpeza = qScopeGuard([this] {
        if (segundaVia) {
            m_tela.limparSequenciaSegundaVia();
            m_tela.exibirPainelSequencia(false);
        }
        segundaVia = false;
        ultimaEtiqueta = false;
    });

    const QDate data = m_tela.dataAbate();
    Consulta qUltimaEtiqueta(m_conexao);
    Consulta qSegundaVia(m_conexao);

    if (ultimaEtiqueta)
        abrirRegistro(qUltimaEtiqueta, SqlUltimaEtiqueta(), data, d.defaultCompany, nullptr);

    if (segundaVia) {
        const Valor sequencia(m_tela.sequenciaSegundaVia());
        abrirRegistro(qSegundaVia, SqlSegundaVia(), data, d.defaultCompany, &sequencia);
        // A sequence with no registration is reported and ends the call normally; the guard still
        // resets the mode.
        if (qSegundaVia.eof()) {
            m_tela.mostrarInformacao(QStringLiteral("Etiqueta não encontrada"));
            return;
        }
    }

    if (d.idLayoutEtqIdentificaAbate.comoTexto().isEmpty()) {
        m_tela.MostrarAviso(kLayoutNaoInformado, 15, false);
        throw AbortoSilencioso();
    }

    // The warning shows the layout id as stored, before any rounding.
    if (igualZero(d.layout_etiqueta_ativo)) {
        m_tela.MostrarAviso(QStringLiteral("O Layout (%1) parametrizado nos Parâmetros de Compra Gado, encontrasse "
                                           "\"Inativo\", alterar o Layout no cadastro de Parâmetros de Compra Gado!")
                                .arg(d.idLayoutEtqIdentificaAbate.comoTexto()),
                            15, false);
        throw AbortoSilencioso();
    }

    // The rounded id is both the key for the lookup and the id shown in the message below.
    const QString idInteiro = textoInteiro(d.idLayoutEtqIdentificaAbate);
    // The SQL is read from LAYOUT_EXP by this id, with ATIVO = 1 passed as the extra condition.
    const QString sqlLayout = BuscarValorCampo(m_conexao, QStringLiteral("ORBIS_VEN.LAYOUT_EXP"),
                                               QStringLiteral("SQL"), QStringLiteral("ID_LAYOUT_EXP"),
                                               Valor(idInteiro), QStringLiteral("ATIVO = 1"))
                                  .comoTexto();
    if (sqlLayout.trimmed().isEmpty()) {
        m_tela.MostrarAviso(QStringLiteral("É necessário informar o SQL para o Layout %1, informado em: \"Parâmetros "
                                           "Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de "
                                           "Controle\" - Campo \"Layout Etiqueta Identificação!")
                                .arg(idInteiro),
                            15, false);
        throw AbortoSilencioso();
    }

    // The second copy wins over the last label; a request whose query found
    // no row binds 0 and an empty badge.
    Valor idRegistro = d.idRegistroAbate;
    Valor cracha = d.numeroCracha;
    // Outside the two requests, the current registration's id and badge are used unchanged.
    if (segundaVia || ultimaEtiqueta) {
        const Consulta &origem = segundaVia ? qSegundaVia : qUltimaEtiqueta;
        idRegistro = Valor(origem.campo(QStringLiteral("id_registro_abate")).comoNumero());
        cracha = Valor(origem.campo(QStringLiteral("CRACHA")).comoTexto());
    }
    const Valor empresa = d.defaultCompany;
    // The same binder is passed to the field-layout path, so any query it binds gets these four
    // values.
    const auto vincular = [&](Consulta &q) { VincularParametrosEtiqueta(q, idRegistro, cracha, data, empresa); };

    Consulta qSql(m_conexao);
    qSql.setSql(sqlLayout);
    vincular(qSql);

    const double idLayout = d.idLayoutEtqIdentificaAbate.comoNumero();
    double novoLayout = 0;
    // Only a novo_layout that reads as exactly 1 uses the template engine; null, non-numeric or
    // other values use the field layout.
    if (d.novo_layout.paraNumero(&novoLayout) && novoLayout == 1)
        ImprimirEtiquetaQuery(m_conexao, qSql, d.portaImpressora, idLayout, m_fabrica);
    else
        ImprimirLayoutCampos(m_conexao, qSql, idLayout, vincular, d.portaImpressora, m_fabrica);
}

void ImpressaoEtiquetaEstacao::B_UltimaEtiquetaClick(const DadosEtiquetaEstacao &d)
{
    if (!metodoEtiqueta(d))
        return;
    // The flag is set before printing because ImprimirEtiqueta reads it to open the last-label
    // query.
    ultimaEtiqueta = true;
    ImprimirEtiqueta(d);
}

void ImpressaoEtiquetaEstacao::B_SegundaViaClick(const DadosEtiquetaEstacao &d)
{
    if (!metodoEtiqueta(d))
        return;
    // Nothing is printed yet: the print waits for Enter on the sequence field.
    segundaVia = true;
    m_tela.exibirPainelSequencia(true);
    m_tela.prepararSequenciaSegundaVia();
}

void ImpressaoEtiquetaEstacao::TeclaEnterSegundaVia(const DadosEtiquetaEstacao &d)
{
    // An empty field reads as 0 and leaves second-copy mode without printing.
    if (m_tela.sequenciaSegundaVia() > 0) {
        ImprimirEtiqueta(d);
        return;
    }
    m_tela.exibirPainelSequencia(false);
    m_tela.limparSequenciaSegundaVia();
    segundaVia = false;
}

} // namespace rastro
