/*
 * Reads a snapshot of the slaughter day's database state and checks it against the snapshot from
 * the run without kills. `lerEstado` builds an `Estado`: registrations, anomaly history,
 * integration-log rows past a base id, the correlation reconciliation, the highest ids and the
 * next sequence values. A `Verificador` is built once from the reference state, and `verificar` is
 * then called for each later state. Each call adds the registration and history ids it saw to the
 * object, so calls must come in the order the states were read. `maiorIdLog`, taken before the
 * campaign, gives the `logBase` that `lerEstado` needs. `verificarArquivos` runs SQLite integrity
 * checks on the connection's attached files and on the other *.db files in a folder.
 */
#include "verificacao.h"

#include "banco_enterprise.h"
#include "db/consulta.h"
#include "db/erro.h"
#include "ecotrace/correlacionamento.h"
#include "frame/global_library.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace rastro::campanha {

namespace {

QString texto(const Valor &v)
{
    // A null is written as "<nulo>", so in the compared text it differs from an empty string.
    return v.isNull() ? QStringLiteral("<nulo>") : v.comoTexto();
}

qint64 inteiro(Conexao &c, const QString &sql)
{
    Consulta q(c);
    q.setSql(sql);
    q.abrir();
    // Only the first column of the first row is read; an empty result or a NULL gives 0.
    return q.vazia() || q.campo(0).isNull() ? 0 : q.campo(0).comoInteiro();
}

// The rows of PRAGMA integrity_check other than "ok".
QStringList integridade(sqlite3 *db, const QString &esquema, const QString &nome)
{
    QStringList r;
    const QByteArray sql = QStringLiteral("PRAGMA \"%1\".integrity_check").arg(esquema).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        r << QStringLiteral("%1: %2").arg(nome, QString::fromUtf8(sqlite3_errmsg(db)));
        return r;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString linha = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // A sound database answers with a single "ok" row, which is dropped here, so the result is
        // then empty.
        if (linha != QLatin1String("ok"))
            r << QStringLiteral("%1: %2").arg(nome, linha);
    }
    // Stepping can stop on an error (for example a busy file) after some rows were read; the error
    // is added after those rows.
    if (rc != SQLITE_DONE)
        r << QStringLiteral("%1: %2").arg(nome, QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(st);
    return r;
}

} // namespace

void conectar(Conexao &c, const ParametrosConexao &p)
{
    // The session hook is assigned before `abrir`, so it is already set when the connection opens.
    c.aposConectar = [](Conexao &k) { ConfigurarSessao(k, QStringLiteral("1")); };
    c.abrir(p);
}

qint64 maiorIdLog(Conexao &c)
{
    // NVL turns an empty table into 0, so every row written later has a larger id than this base.
    return inteiro(c, QStringLiteral("SELECT NVL(MAX(ID_INTEGRACAO_LOG), 0) FROM ORBIS_MAT.INTEGRACAO_LOG"));
}

Estado lerEstado(Conexao &c, const QDate &data, qint64 logBase)
{
    Estado e;
    {
        Consulta q(c);
        // The LEFT JOIN keeps registrations without a day document, whose document is then "".
        // Ordering by sequence and then id gives the order that `verificar` compares position by
        // position.
        q.setSql(QStringLiteral(
            "SELECT R.*, D.NUMERO_DIA NUMERO_DOCUMENTO FROM ORBIS_PEC.REGISTRO_ABATE R "
            "LEFT JOIN ORBIS_PEC.DIA D ON D.ID_DIA = R.ID_DIA "
            "WHERE R.DATA_ABATE = :D AND R.CODIGO_EMPRESA = 1 ORDER BY R.SEQUENCIA_ABATE, R.ID_REGISTRO_ABATE"));
        q.setData(QStringLiteral("D"), Valor(data));
        q.abrir();
        const QStringList campos = q.campos();
        for (; !q.eof(); q.proximo()) {
            Registro r;
            QStringList dados;
            for (int i = 0; i < campos.size(); ++i) {
                // Column names are upper-cased, so the comparisons below do not depend on the case
                // the driver reports.
                const QString nome = campos[i].toUpper();
                // The id and the document are kept out of `dados`, because ids differ between
                // runs; all other columns go into it.
                if (nome == QLatin1String("ID_REGISTRO_ABATE"))
                    r.id = q.campo(i).comoInteiro();
                else if (nome == QLatin1String("NUMERO_DOCUMENTO"))
                    r.documento = q.campo(i).isNull() ? QString() : q.campo(i).comoTexto();
                else
                    dados << nome + u'=' + texto(q.campo(i));
                // These are separate `if`s rather than `else if`, so lot and sequence stay in
                // `dados` and also fill their own fields.
                if (nome == QLatin1String("ID_LOTE_ABATE"))
                    r.lote = q.campo(i).comoInteiro();
                if (nome == QLatin1String("SEQUENCIA_ABATE"))
                    r.sequencia = q.campo(i).comoInteiro();
            }
            // Columns join in query order, e.g. "SEQUENCIA_ABATE=3, ID_LOTE_ABATE=7, PESO=<nulo>".
            r.dados = dados.join(QStringLiteral(", "));
            e.registros.push_back(std::move(r));
        }
    }
    {
        Consulta q(c);
        // The join limits history to the day's company-1 registrations, the same set as the first
        // query.
        q.setSql(QStringLiteral(
            "SELECT H.ID_HISTORICO_ANOMALIA, H.ID_REGISTRO_ABATE, H.RESULTADO_CLASSIFICACAO, H.MOTIVO_DESCLASSIFICACAO, "
            "H.PONTO_CONTROLE FROM ORBIS_PEC.HISTORICO_ANOMALIA H JOIN ORBIS_PEC.REGISTRO_ABATE R "
            "ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE R.DATA_ABATE = :D AND R.CODIGO_EMPRESA = 1"));
        q.setData(QStringLiteral("D"), Valor(data));
        q.abrir();
        QHash<qint64, QStringList> porRegistro;
        for (; !q.eof(); q.proximo()) {
            // The row without its own id, "classification|reason|control point", so it compares
            // equal across runs.
            const QString linha = QStringList{texto(q.campo(2)), texto(q.campo(3)), texto(q.campo(4))}.join(u'|');
            const qint64 registro = q.campo(1).comoInteiro();
            porRegistro[registro] << linha;
            // Keyed by history id and prefixed with the registration id, so `verificar` can spot a
            // history id that later points at different content.
            e.historicos[q.campo(0).comoInteiro()] = QString::number(registro) + u'|' + linha;
        }
        for (Registro &r : e.registros) {
            // `value` gives an empty list for a registration without history; sorting makes the
            // comparison independent of row order.
            r.historico = porRegistro.value(r.id);
            r.historico.sort();
        }
    }
    {
        Consulta q(c);
        // Orphans are searched across all dates, not just the day being read.
        q.setSql(QStringLiteral("SELECT H.ID_HISTORICO_ANOMALIA, H.ID_REGISTRO_ABATE FROM ORBIS_PEC.HISTORICO_ANOMALIA H "
                                "WHERE NOT EXISTS (SELECT 1 FROM ORBIS_PEC.REGISTRO_ABATE R "
                                "WHERE R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE)"));
        q.abrir();
        for (; !q.eof(); q.proximo())
            e.historicoOrfao << QStringLiteral("histórico %1 do registro %2").arg(texto(q.campo(0)), texto(q.campo(1)));
    }
    {
        Consulta q(c);
        // Repeated sequences are also checked over the whole table; each group with more than one
        // row becomes one line.
        q.setSql(QStringLiteral("SELECT DATA_ABATE, CODIGO_EMPRESA, SEQUENCIA_ABATE, COUNT(*) N FROM ORBIS_PEC.REGISTRO_ABATE "
                                "GROUP BY DATA_ABATE, CODIGO_EMPRESA, SEQUENCIA_ABATE HAVING COUNT(*) > 1"));
        q.abrir();
        for (; !q.eof(); q.proximo())
            e.sequenciasRepetidas << QStringLiteral("data %1, empresa %2, sequência %3: %4 registros")
                                         .arg(texto(q.campo(0)), texto(q.campo(1)), texto(q.campo(2)), texto(q.campo(3)));
    }
    {
        Consulta q(c);
        q.setSql(QStringLiteral("SELECT ID_INTEGRACAO_LOG, IDENTIFICADOR, SITUACAO, JSON_ENVIO, DATA_HORA "
                                "FROM ORBIS_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG > :B ORDER BY ID_INTEGRACAO_LOG"));
        // Only rows strictly after the base id are kept, in id order, so rows older than the
        // campaign are never counted.
        q.setFloat(QStringLiteral("B"), Valor(logBase));
        q.abrir();
        for (; !q.eof(); q.proximo()) {
            LinhaLog l;
            l.id = q.campo(0).comoInteiro();
            l.identificador = texto(q.campo(1));
            l.situacao = texto(q.campo(2));
            // A row is whole only when identifier, state, message sent and date are all non-null.
            l.inteira = !q.campo(1).isNull() && !q.campo(2).isNull() && !q.campo(3).isNull() && !q.campo(4).isNull();
            e.logs.push_back(l);
        }
        for (LinhaLog &l : e.logs)
            l.chave = chaveCorrelacao(l.identificador);
    }
    for (Registro &r : e.registros)
        r.identificador = IdentificadorCorrelacionamento(c, Valor(double(r.id)));
    // Reconciles the day's correlations for company 1, the same company the queries above filter
    // on.
    e.reconciliacao = ReconciliarCorrelacionamentos(c, data, 1);
    // The highest ids are read before the sequences, so a next value at or below them means the
    // sequence would hand out an existing id.
    e.maiorRegistro = inteiro(c, QStringLiteral("SELECT NVL(MAX(ID_REGISTRO_ABATE), 0) FROM ORBIS_PEC.REGISTRO_ABATE"));
    e.maiorHistorico =
        inteiro(c, QStringLiteral("SELECT NVL(MAX(ID_HISTORICO_ANOMALIA), 0) FROM ORBIS_PEC.HISTORICO_ANOMALIA"));
    e.maiorLog = maiorIdLog(c);
    e.usosLayout = inteiro(c, QStringLiteral("SELECT NVL(SUM(QUANTIDADE_UTILIZACOES), 0) FROM ORBIS_VEN.LAYOUT_EXP"));
    // Each NEXTVAL consumes one value of its sequence, so every call of `lerEstado` advances all
    // three sequences.
    e.proximoRegistro = inteiro(c, QStringLiteral("SELECT ORBIS_PEC.SQ_REGISTRO_ABATE.NEXTVAL V FROM DUAL"));
    e.proximoHistorico = inteiro(c, QStringLiteral("SELECT ORBIS_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL V FROM DUAL"));
    e.proximoLog = inteiro(c, QStringLiteral("SELECT ORBIS_MAT.SQ_INTEGRACAO_LOG.NEXTVAL V FROM DUAL"));
    return e;
}

QStringList verificarArquivos(Conexao &c, const QString &pasta)
{
    QStringList problemas;
    QSet<QString> vistos;
    sqlite3 *db = handleSqlite(c);
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &st, nullptr);
        // The rows are collected and the statement finalized before any integrity check prepares
        // its own statement on the same handle.
        QList<std::pair<QString, QString>> bancos;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString nome = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const char *arquivo = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
            // A schema without a file (in memory) has a NULL file column, which becomes "" here.
            bancos.append({nome, QString::fromUtf8(arquivo ? arquivo : "")});
        }
        sqlite3_finalize(st);
        for (const auto &[nome, arquivo] : bancos) {
            // The temp schema is skipped and gets no integrity check.
            if (nome == QLatin1String("temp"))
                continue;
            problemas << integridade(db, nome, QFileInfo(arquivo).fileName());
            // The canonical path is stored so the folder scan below skips files already checked
            // through the connection.
            vistos.insert(QFileInfo(arquivo).canonicalFilePath());
        }
    }
    const QDir d(pasta);
    for (const QString &n : d.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        // Both sides use canonical paths, so different spellings or links to the same file still
        // match.
        const QString caminho = QFileInfo(d.filePath(n)).canonicalFilePath();
        if (vistos.contains(caminho))
            continue;
        sqlite3 *outro = nullptr;
        // READWRITE without CREATE, so a missing file fails to open instead of being created
        // empty.
        if (sqlite3_open_v2(caminho.toUtf8().constData(), &outro, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            problemas << QStringLiteral("%1: %2").arg(n, QString::fromUtf8(sqlite3_errmsg(outro)));
        } else {
            // Waits up to 10 seconds for a lock held elsewhere before the check fails as busy.
            sqlite3_busy_timeout(outro, 10000);
            problemas << integridade(outro, QStringLiteral("main"), n);
        }
        // Closed on both branches, including when the open failed.
        sqlite3_close_v2(outro);
    }
    return problemas;
}

QString chaveCorrelacao(const QString &identificador)
{
    // Drops the registration id from an identifier: "A - Registro 45 - B" becomes "A - B", so the
    // key is the same in runs that assigned different ids.
    static const QRegularExpression registro(QStringLiteral(" - Registro \\d+ - "));
    // Copied because `QString::replace` changes the string in place.
    QString chave = identificador;
    return chave.replace(registro, QStringLiteral(" - "));
}

QString identificadorCorrelacao(Conexao &c, const Registro &r)
{
    return chaveCorrelacao(IdentificadorCorrelacionamento(c, Valor(double(r.id))));
}

Verificador::Verificador(const Estado &referencia, const QHash<QString, QString> &identificadores, bool logAutonomo)
    : m_ref(referencia), m_identificadores(identificadores), m_logAutonomo(logAutonomo)
{
    // Pointers into `m_ref.registros`, which is not changed after construction. When two
    // registrations share a document, the last one wins, and registrations without one share the
    // key "".
    for (const Registro &r : m_ref.registros)
        m_refPorDocumento[r.documento] = &r;
    // Counts the reference log rows per "key|state"; `verificar` derives the counts it expects
    // from these.
    for (const LinhaLog &l : m_ref.logs)
        ++m_logsReferencia[l.chave + u'|' + l.situacao];
}

void Verificador::anomalia(const QString &momento, const QString &texto)
{
    m_anomalias << QStringLiteral("%1: %2").arg(momento, texto);
}

QStringList Verificador::verificar(const Estado &e, const QString &momento, bool final, int mortes)
{
    // Remembers the size so that only this call's anomalies are returned, while all of them stay
    // in `m_anomalias`.
    const qsizetype antes = m_anomalias.size();

    // Every registration whole, equal to the run without kills, and the
    // registrations a prefix of that run's (the same animals in the same order).
    QSet<QString> documentos;
    for (size_t i = 0; i < e.registros.size(); ++i) {
        const Registro &r = e.registros[i];
        if (documentos.contains(r.documento))
            anomalia(momento, QStringLiteral("documento %1 registrado duas vezes").arg(r.documento));
        documentos.insert(r.documento);
        const auto ref = m_refPorDocumento.find(r.documento);
        if (ref == m_refPorDocumento.end()) {
            anomalia(momento, QStringLiteral("registro %1 (documento %2) não existe na execução sem quedas").arg(r.id).arg(r.documento));
            continue;
        }
        if (r.dados != ref->second->dados)
            anomalia(momento, QStringLiteral("registro %1 (documento %2) difere da execução sem quedas: %3 | esperado %4")
                                  .arg(r.id).arg(r.documento, r.dados, ref->second->dados));
        if (r.historico != ref->second->historico)
            anomalia(momento, QStringLiteral("registro %1 (documento %2) com histórico [%3], esperado [%4]")
                                  .arg(r.id).arg(r.documento, r.historico.join(u','), ref->second->historico.join(u',')));
        // Position i must hold the reference's document at i, so a state that is a prefix of the
        // reference passes and a reordering does not.
        if (i >= m_ref.registros.size() || m_ref.registros[i].documento != r.documento)
            anomalia(momento, QStringLiteral("o %1º registro é o documento %2, na execução sem quedas é %3")
                                  .arg(i + 1).arg(r.documento,
                                                  i < m_ref.registros.size() ? m_ref.registros[i].documento : QStringLiteral("nenhum")));
    }
    // Only the final state must have as many registrations as the reference; earlier states may
    // have fewer.
    if (final && e.registros.size() != m_ref.registros.size())
        anomalia(momento, QStringLiteral("%1 registros ao fim, a execução sem quedas fez %2")
                              .arg(e.registros.size()).arg(m_ref.registros.size()));
    for (const QString &o : e.historicoOrfao)
        anomalia(momento, QStringLiteral("histórico sem registro: %1").arg(o));
    for (const QString &s : e.sequenciasRepetidas)
        anomalia(momento, QStringLiteral("sequência de abate repetida: %1").arg(s));

    // No id reused: a registration (or history row) seen before keeps its id
    // and its content, none is lost, and every sequence is past its table.
    std::map<qint64, QString> idsAgora;
    for (const Registro &r : e.registros)
        idsAgora[r.id] = r.documento;
    // Each id seen by an earlier call must still be present with the same document; otherwise a
    // committed registration was lost or its id was reused.
    for (const auto &[id, documento] : m_idsVistos) {
        const auto agora = idsAgora.find(id);
        if (agora == idsAgora.end())
            anomalia(momento, QStringLiteral("registro %1 (documento %2) confirmado antes e agora ausente").arg(id).arg(documento));
        else if (agora->second != documento)
            anomalia(momento, QStringLiteral("id %1 reutilizado: documento %2, antes %3").arg(id).arg(agora->second, documento));
    }
    for (const auto &[id, linha] : m_historicosVistos) {
        const auto agora = e.historicos.find(id);
        if (agora == e.historicos.end())
            anomalia(momento, QStringLiteral("histórico %1 (%2) gravado antes e agora ausente").arg(id).arg(linha));
        else if (agora->second != linha)
            anomalia(momento, QStringLiteral("id de histórico %1 reutilizado: %2, antes %3").arg(id).arg(agora->second, linha));
    }
    // Updated only after the comparisons, so this state's ids are checked from the next call on.
    for (const auto &[id, documento] : idsAgora)
        m_idsVistos[id] = documento;
    for (const auto &[id, linha] : e.historicos)
        m_historicosVistos[id] = linha;
    if (e.proximoRegistro <= e.maiorRegistro)
        anomalia(momento, QStringLiteral("SQ_REGISTRO_ABATE dá %1, já usado (maior id %2)").arg(e.proximoRegistro).arg(e.maiorRegistro));
    if (e.proximoHistorico <= e.maiorHistorico)
        anomalia(momento, QStringLiteral("SQ_HISTORICO_ANOMALIA dá %1, já usado (maior id %2)").arg(e.proximoHistorico).arg(e.maiorHistorico));
    if (e.proximoLog <= e.maiorLog)
        anomalia(momento, QStringLiteral("SQ_INTEGRACAO_LOG dá %1, já usado (maior id %2)").arg(e.proximoLog).arg(e.maiorLog));

    // The label layouts' use counter moves with the registrations: every
    // registration printed its label in its own transaction, so the counter
    // is the run without kills' less the registrations this state lacks.
    const qint64 usosEsperados = m_ref.usosLayout - qint64(m_ref.registros.size()) + qint64(e.registros.size());
    if (e.usosLayout != usosEsperados)
        anomalia(momento, QStringLiteral("contador de uso dos layouts de etiqueta em %1, esperado %2 (um uso por registro)")
                              .arg(e.usosLayout).arg(usosEsperados));

    // The integration log: every row whole; the registrations' rows as in
    // the run without kills, in proportion to the registrations made under
    // each identifier. Written inside the station's transaction, the log has
    // exactly those rows; written on its own (autonomous), rows of attempts
    // cut short may stay beside them.
    QHash<QString, int> logs;
    for (const LinhaLog &l : e.logs) {
        if (!l.inteira)
            anomalia(momento, QStringLiteral("linha %1 do log de integração incompleta").arg(l.id));
        // Rows are counted by key and state, mirroring how `m_logsReferencia` was filled.
        ++logs[l.chave + u'|' + l.situacao];
    }
    QHash<QString, int> feitosPorIdentificador, refPorIdentificador;
    // A document missing from `m_identificadores` counts under the empty identifier.
    for (const Registro &r : e.registros)
        ++feitosPorIdentificador[m_identificadores.value(r.documento)];
    for (const Registro &r : m_ref.registros)
        ++refPorIdentificador[m_identificadores.value(r.documento)];
    // The union of reference and current keys, so a key found only now is also checked (its
    // expected count is then 0).
    QSet<QString> chaves;
    for (auto it = m_logsReferencia.cbegin(); it != m_logsReferencia.cend(); ++it)
        chaves.insert(it.key());
    for (auto it = logs.cbegin(); it != logs.cend(); ++it)
        chaves.insert(it.key());
    for (const QString &chave : chaves) {
        // The identifier is the part of the key before its first '|'.
        const QString identificador = chave.section(u'|', 0, 0);
        const int porRegistro = refPorIdentificador.value(identificador);
        // Scales the reference rows by the share of the identifier's registrations made so far.
        // Example: 4 rows over 2 reference registrations, with 1 made now, expects 4 * 1 / 2 = 2.
        // The division truncates.
        const int esperadas = porRegistro > 0
                                  ? m_logsReferencia.value(chave) * feitosPorIdentificador.value(identificador) / porRegistro
                                  : 0;
        const int achadas = logs.value(chave);
        // Too few rows is always an anomaly; extra rows are accepted only when the log is written
        // autonomously.
        if (achadas < esperadas || (!m_logAutonomo && achadas > esperadas))
            anomalia(momento, QStringLiteral("log de integração \"%1\": %2 linhas, esperadas %3").arg(chave).arg(achadas).arg(esperadas));
    }

    // Every correlation's rows say what it was sent for (lot, sequence,
    // registration, document, date), and every committed registration has
    // its accepted correlation under its own key.
    static const QRegularExpression completo(
        QStringLiteral("^Lote \\d+-\\d+ - Sequêncial \\d+ - Registro \\d+ - (DIA|Brinco) .+ - Abate \\d\\d/\\d\\d/\\d{4}$"));
    QSet<QString> aceitos;
    for (const LinhaLog &l : e.logs) {
        // Only identifiers that start with "Lote " are matched against the full pattern; all
        // others pass unchecked.
        if (l.identificador.startsWith(QLatin1String("Lote ")) && !completo.match(l.identificador).hasMatch())
            anomalia(momento, QStringLiteral("linha %1 do log de integração não diz para que registro o correlacionamento "
                                             "foi enviado: \"%2\"").arg(l.id).arg(l.identificador));
        // Accepted correlations are matched by the full identifier, registration id included, and
        // not by the key.
        if (l.situacao == QLatin1String("Executada"))
            aceitos.insert(l.identificador);
    }
    // (Those whose correlation the run without kills could send: a lot whose
    // order has no supplier or property sends none.)
    QSet<QString> aceitosRef, documentosAceitosRef;
    for (const LinhaLog &l : m_ref.logs)
        if (l.situacao == QLatin1String("Executada"))
            aceitosRef.insert(l.identificador);
    // Restricts the check to documents whose correlation was accepted in the run without kills.
    for (const Registro &r : m_ref.registros)
        if (aceitosRef.contains(r.identificador))
            documentosAceitosRef.insert(r.documento);
    for (const Registro &r : e.registros)
        if (documentosAceitosRef.contains(r.documento) && !aceitos.contains(r.identificador))
            anomalia(momento, QStringLiteral("registro %1 (documento %2) sem correlacionamento aceito sob \"%3\"")
                                  .arg(r.id).arg(r.documento, r.identificador));

    // The reconciliation agrees: no registration without its correlation
    // but those the run without kills had, and no more correlations without
    // a registration than kills (a kill between the service's answer and the
    // commit), none of them for a registration ever committed.
    QSet<QString> semCorrelacaoRef; // documents
    for (const auto &s : m_ref.reconciliacao.semCorrelacionamento)
        for (const Registro &r : m_ref.registros)
            if (r.id == s.idRegistroAbate)
                semCorrelacaoRef.insert(r.documento);
    for (const auto &s : e.reconciliacao.semCorrelacionamento) {
        // `documento` stays "" when no registration in this state has that id.
        QString documento;
        for (const Registro &r : e.registros)
            if (r.id == s.idRegistroAbate)
                documento = r.documento;
        if (!semCorrelacaoRef.contains(documento))
            anomalia(momento, QStringLiteral("reconciliação: registro sem correlacionamento aceito: %1 (%2)")
                                  .arg(s.identificador, s.situacao.isEmpty() ? QStringLiteral("nada no log") : s.situacao));
    }
    // Each kill may leave at most one accepted correlation whose registration never committed.
    if (qsizetype(e.reconciliacao.semRegistro.size()) > mortes)
        anomalia(momento, QStringLiteral("reconciliação: %1 correlacionamentos aceitos sem registro, com %2 quedas")
                              .arg(e.reconciliacao.semRegistro.size()).arg(mortes));
    // A correlation without a registration is an anomaly when that registration id was seen
    // committed by an earlier call.
    for (const auto &s : e.reconciliacao.semRegistro)
        if (m_idsVistos.count(s.idRegistroAbate))
            anomalia(momento, QStringLiteral("reconciliação: o registro %1 foi confirmado e agora falta (%2)")
                                  .arg(s.idRegistroAbate).arg(s.identificador));
    // Returns only the anomalies added during this call.
    return m_anomalias.mid(antes);
}

} // namespace rastro::campanha
