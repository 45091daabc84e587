/*
 * Reconciles one slaughter date in three passes over the database. First it folds the integration
 * log's correlation rows for the date into a map keyed by registration id. Then it checks each
 * slaughter registration of the date, and of the company when one is given, against that map.
 * Last, it checks each accepted correlation against the registrations. Log rows are found with a
 * coarse LIKE and then parsed by a regular expression for the purchase order, the registration id
 * and the date. texto() turns the result into the operator's report.
 */
#include "reconciliacao.h"

#include "correlacionamento.h"
#include "db/consulta.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <map>

namespace rastro {

namespace {

// A correlation row's key: "Lote <order>-<lot seq> - Sequêncial <n> -
// Registro <id> - DIA <number> | Brinco <tag> - Abate <dd/MM/yyyy>".
const QRegularExpression &padraoIdentificador()
{
    // Captures: 1 the lot's purchase order, 2 the registration id, 3 the date. The middle part
    // takes either "DIA" or "Brinco", so rows keyed by a document and rows keyed by a tag both
    // match.
    static const QRegularExpression r(
        QStringLiteral("^Lote (\\d+)-\\d+ - Sequêncial \\d+ - Registro (\\d+) - (?:DIA|Brinco) .* - Abate (\\d\\d/\\d\\d/\\d\\d\\d\\d)$"));
    return r;
}

// What the log says about one registration, folded from its rows in log order. The accepted and
// rolled-back flags stay set once set; the last situation and message are those of the latest row.
struct LinhasDoRegistro {
    QString identificador;
    qint64 ordemCompra = 0;
    bool aceito = false;
    QString aceitoEm;
    bool desfeito = false;
    QString motivoDesfeito;
    QString ultimaSituacao;
    QString ultimaMensagem;
};

} // namespace

ReconciliacaoCorrelacionamentos ReconciliarCorrelacionamentos(Conexao &conexao, const QDate &dataAbate,
                                                              std::optional<int> empresa)
{
    ReconciliacaoCorrelacionamentos r;
    r.dataAbate = dataAbate;
    r.empresa = empresa;
    const QString data = dataAbate.toString(QStringLiteral("dd/MM/yyyy"));

    // The correlation rows of the date, by registration, in the order logged.
    std::map<qint64, LinhasDoRegistro> porRegistro;
    {
        Consulta q(conexao);
        q.setSql(QStringLiteral("SELECT L.ID_INTEGRACAO_LOG, L.IDENTIFICADOR, L.SITUACAO, L.JSON_ENVIO, "
                                "L.MENSAGEM_RETORNO, L.DATA_HORA_ESTACAO\n"
                                "  FROM ORBIS_MAT.INTEGRACAO_LOG L\n"
                                " WHERE L.IDENTIFICADOR LIKE :PADRAO\n"
                                " ORDER BY L.ID_INTEGRACAO_LOG"));
        // The LIKE only narrows the rows ('%' spans any text, including the lot sequence and the
        // document); the regular expression and the date comparison below decide which rows count.
        q.setTexto(QStringLiteral("PADRAO"), Valor(QStringLiteral("Lote % - Registro % - Abate ") + data));
        q.abrir();
        const QString desfeito = EnvioCorrelacionamentoDesfeito();
        for (; !q.eof(); q.proximo()) {
            const QString identificador = q.campo(QStringLiteral("IDENTIFICADOR")).comoTexto();
            const QRegularExpressionMatch m = padraoIdentificador().match(identificador);
            // A key that does not parse, or whose date group is not the requested date, is
            // skipped.
            if (!m.hasMatch() || m.captured(3) != data)
                continue;
            // Keyed by registration id, so all rows of one registration fold into one entry;
            // std::map also yields the accepted-without-registration list in ascending id order.
            LinhasDoRegistro &l = porRegistro[m.captured(2).toLongLong()];
            l.identificador = identificador;
            l.ordemCompra = m.captured(1).toLongLong();
            const QString situacao = q.campo(QStringLiteral("SITUACAO")).comoTexto();
            const QString mensagem = q.campo(QStringLiteral("MENSAGEM_RETORNO")).comoTexto();
            // A rollback row is recognised by its sent body being exactly the rollback marker
            // text, not by its situation. It does not clear aceito, so a correlation that was
            // accepted and then undone still counts as accepted and is reported with desfeito set.
            if (q.campo(QStringLiteral("JSON_ENVIO")).comoTexto() == desfeito) {
                l.desfeito = true;
                l.motivoDesfeito = mensagem;
            } else if (situacao == QLatin1String("Executada")) {
                l.aceito = true;
                l.aceitoEm = q.campo(QStringLiteral("DATA_HORA_ESTACAO")).comoTexto();
            }
            l.ultimaSituacao = situacao;
            l.ultimaMensagem = mensagem;
        }
    }

    // The company of each purchase order named by the rows.
    QHash<qint64, int> empresaDaOrdem;
    // Each distinct purchase order is looked up once. Without a company filter no query is made,
    // and daEmpresa accepts every row.
    if (empresa) {
        QSet<qint64> ordens;
        for (const auto &[id, l] : porRegistro)
            ordens.insert(l.ordemCompra);
        for (const qint64 ordem : ordens) {
            Consulta q(conexao);
            q.setSql(QStringLiteral("SELECT O.CODIGO_EMPRESA FROM ORBIS_PEC.ORDEM_COMPRA_GADO O "
                                    "WHERE O.ID_ORDEM_COMPRA_GADO = :ID"));
            q.setFloat(QStringLiteral("ID"), Valor(double(ordem)));
            q.abrir();
            // An order that does not exist is stored as -1, the same value daEmpresa assumes for
            // an order absent from the hash.
            empresaDaOrdem.insert(ordem, q.vazia() ? -1 : int(q.campo(0).comoInteiro()));
        }
    }
    const auto daEmpresa = [&](const LinhasDoRegistro &l) {
        return !empresa || empresaDaOrdem.value(l.ordemCompra, -1) == *empresa;
    };

    // The registrations of the date.
    QSet<qint64> registrados;
    {
        Consulta q(conexao);
        // Here the company filter is part of the query, so registrations need no daEmpresa check.
        q.setSql(empresa ? QStringLiteral("SELECT R.ID_REGISTRO_ABATE FROM ORBIS_PEC.REGISTRO_ABATE R "
                                          "WHERE R.DATA_ABATE = :DATA_ABATE AND R.CODIGO_EMPRESA = :EMPRESA "
                                          "ORDER BY R.SEQUENCIA_ABATE, R.ID_REGISTRO_ABATE")
                         : QStringLiteral("SELECT R.ID_REGISTRO_ABATE FROM ORBIS_PEC.REGISTRO_ABATE R "
                                          "WHERE R.DATA_ABATE = :DATA_ABATE "
                                          "ORDER BY R.SEQUENCIA_ABATE, R.ID_REGISTRO_ABATE"));
        q.setData(QStringLiteral("DATA_ABATE"), Valor(dataAbate));
        if (empresa)
            q.setInteiro(QStringLiteral("EMPRESA"), Valor(*empresa));
        q.abrir();
        for (; !q.eof(); q.proximo()) {
            const qint64 id = q.campo(0).comoInteiro();
            registrados.insert(id);
            ++r.registros;
            const auto l = porRegistro.find(id);
            // A registration with at least one accepted row is in order. Any other registration is
            // reported, with its last logged row when the log has one.
            if (l != porRegistro.end() && l->second.aceito)
                continue;
            RegistroSemCorrelacionamento s;
            s.idRegistroAbate = id;
            if (l != porRegistro.end()) {
                s.identificador = l->second.identificador;
                s.situacao = l->second.ultimaSituacao;
                s.mensagem = l->second.ultimaMensagem;
            } else {
                // With no log row at all, the key is built from the registration itself, in the
                // same form the log rows carry.
                s.identificador = IdentificadorCorrelacionamento(conexao, Valor(double(id)));
            }
            r.semCorrelacionamento.push_back(s);
        }
    }

    // Accepted correlations whose registration is not there (nor on another
    // date or of another company: it does not exist at all).
    for (const auto &[id, l] : porRegistro) {
        // Only accepted rows of the chosen company are counted, whether or not their registration
        // belongs to the date.
        if (!l.aceito || !daEmpresa(l))
            continue;
        ++r.correlacionamentosAceitos;
        if (registrados.contains(id))
            continue;
        // A registration missing from the date may still exist on another date or under another
        // company. One query by id tells whether it exists at all, and only a missing one is
        // reported.
        Consulta q(conexao);
        q.setSql(QStringLiteral("SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :ID"));
        q.setFloat(QStringLiteral("ID"), Valor(double(id)));
        q.abrir();
        if (!q.vazia())
            continue;
        CorrelacionamentoSemRegistro s;
        s.idRegistroAbate = id;
        s.identificador = l.identificador;
        s.aceitoEm = l.aceitoEm;
        s.desfeito = l.desfeito;
        s.motivo = l.motivoDesfeito;
        r.semRegistro.push_back(s);
    }
    return r;
}

// The heading carries the date and the company, followed by the two counts. Each list then follows
// with its size and one indented line per finding, and a verdict from consistente() closes the
// report.
QString ReconciliacaoCorrelacionamentos::texto() const
{
    QString t;
    QTextStream s(&t);
    s << "Correlacionamentos ECOTRACE do abate de " << dataAbate.toString(QStringLiteral("dd/MM/yyyy"));
    if (empresa)
        s << ", empresa " << *empresa;
    s << "\n";
    s << "Registros de abate: " << registros << "; correlacionamentos aceitos: " << correlacionamentosAceitos << "\n";
    s << "Correlacionamentos aceitos sem registro de abate: " << semRegistro.size() << "\n";
    for (const CorrelacionamentoSemRegistro &c : semRegistro) {
        s << "  " << c.identificador << " - aceito em " << c.aceitoEm.trimmed() << " - ";
        // Without a logged rollback the line says the registration was never written, since
        // nothing in the log explains the gap.
        if (c.desfeito)
            s << "registro desfeito: " << c.motivo;
        else
            s << "registro não gravado (sem linha de desfazimento no log: a estação foi interrompida?)";
        s << "\n";
    }
    s << "Registros de abate sem correlacionamento aceito: " << semCorrelacionamento.size() << "\n";
    for (const RegistroSemCorrelacionamento &c : semCorrelacionamento) {
        s << "  " << c.identificador << " - ";
        // An empty situation means the log holds no row at all for the registration.
        if (c.situacao.isEmpty())
            s << "nenhum correlacionamento no log";
        else
            s << c.situacao << ": " << c.mensagem;
        s << "\n";
    }
    s << (consistente() ? "Tudo confere." : "Há divergências.") << "\n";
    return t;
}

} // namespace rastro
