// The spooler target: one raw CUPS job per opening, sent to the default
// destination (the workstation's current printer). The job goes through a
// connection of its own to the scheduler, whose every wait is bounded: the
// connect and the job's creation by the connect time-out, the writing and
// the end of the job by the print's time limit.
#include "impressora.h"

#include <QDeadlineTimer>

#ifdef RASTRO_COM_CUPS
#include <cups/cups.h>
#endif

namespace rastro {

#ifdef RASTRO_COM_CUPS

namespace {

// The scheduler's message for the most recent CUPS call on this thread; every failure below
// reports it as its reason.
QString ultimoErroCups()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// One print through the scheduler. abrir connects, finds the default destination, creates a job
// and starts one raw document; escrever streams bytes into it; fechar finishes it. m_prazo is the
// single deadline that aindaNoPrazo checks during every network wait. It first holds the connect
// limit, and once the document is open it holds the writing limit, so writing and closing share
// tempoEscritaMs.
class AlvoSpooler : public AlvoImpressao {
public:
    AlvoSpooler(int tempoConexaoMs, int tempoEscritaMs)
        : m_tempoConexaoMs(tempoConexaoMs), m_tempoEscritaMs(tempoEscritaMs)
    {
    }

    ~AlvoSpooler() override
    {
        if (m_http) {
            // m_job stays above zero from cupsCreateJob until fechar finishes the document, so a
            // failure after the job was created leaves something to cancel. The deadline is
            // renewed because m_prazo may already have run out, and aindaNoPrazo would then end
            // the cancel request at once.
            if (m_job > 0) {
                // An unfinished job is withdrawn, with a short limit of its own.
                m_prazo = QDeadlineTimer(1000, Qt::PreciseTimer);
                cupsCancelJob2(m_http, m_destino.constData(), m_job, 0);
            }
            httpClose(m_http);
        }
    }

    bool ehSpooler() const override { return true; }

    void abrir() override
    {
        m_prazo = QDeadlineTimer(m_tempoConexaoMs, Qt::PreciseTimer);
        // The 1 asks for a blocking connect, bounded by m_tempoConexaoMs.
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, m_tempoConexaoMs,
                              nullptr);
        // falha never returns, so a null connection never reaches httpSetTimeout.
        if (!m_http)
            falha(ErroEntradaSaida::Etapa::Abertura,
                  QStringLiteral("o spooler não respondeu (%1)").arg(ultimoErroCups()), m_tempoConexaoMs,
                  QStringLiteral("O spooler de impressão não está respondendo."));
        // Every wait of the connection asks whether the limit still holds.
        httpSetTimeout(m_http, 0.1, &AlvoSpooler::aindaNoPrazo, this);

        // A null name asks for the default destination. The lookup, the job's creation and the
        // document's start all still run under the connect deadline.
        cups_dest_t *dest = cupsGetNamedDest(m_http, nullptr, nullptr);
        if (!dest)
            falha(ErroEntradaSaida::Etapa::Abertura,
                  QStringLiteral("nenhuma impressora padrão no spooler (%1)").arg(ultimoErroCups()), m_tempoConexaoMs,
                  QStringLiteral("Não há impressora padrão no spooler de impressão."));
        m_destino = QByteArray(dest->name);
        cupsFreeDests(1, dest);

        m_job = cupsCreateJob(m_http, m_destino.constData(), "Etiqueta", 0, nullptr);
        // cupsCreateJob gives 0 on failure. m_job is forced to 0 so that the destructor has no job
        // to cancel.
        if (m_job <= 0) {
            m_job = 0;
            falha(ErroEntradaSaida::Etapa::Abertura, ultimoErroCups(), m_tempoConexaoMs,
                  QStringLiteral("O spooler de impressão recusou o trabalho da etiqueta."));
        }
        // The final 1 marks this as the job's only document; CUPS_FORMAT_RAW hands the bytes to
        // the printer unfiltered.
        if (cupsStartDocument(m_http, m_destino.constData(), m_job, "etiqueta", CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            falha(ErroEntradaSaida::Etapa::Abertura, ultimoErroCups(), m_tempoConexaoMs,
                  QStringLiteral("O spooler de impressão recusou o trabalho da etiqueta."));
        m_documentoAberto = true;
        m_prazo = QDeadlineTimer(m_tempoEscritaMs, Qt::PreciseTimer);
    }

    void escrever(const QByteArray &dados) override
    {
        // A write before abrir succeeded, or after fechar, fails like a write the scheduler
        // refused. Only HTTP_STATUS_CONTINUE means the scheduler takes more data.
        if (!m_documentoAberto
            || cupsWriteRequestData(m_http, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE) {
            // fechar then skips finishing the document, and the destructor cancels the job.
            m_falhou = true;
            falha(ErroEntradaSaida::Etapa::Escrita, ultimoErroCups(), m_tempoEscritaMs,
                  QStringLiteral("O spooler de impressão não recebeu a etiqueta."));
        }
    }

    void fechar() override
    {
        // Closing twice, or without a successful abrir, throws with no sentence for the operator.
        if (!m_documentoAberto)
            falha(ErroEntradaSaida::Etapa::Fechamento, QStringLiteral("nenhum trabalho aberto"), m_tempoEscritaMs,
                  QString());
        m_documentoAberto = false;
        if (m_falhou)
            return; // the destructor cancels the incomplete job
        const ipp_status_t st = cupsFinishDocument(m_http, m_destino.constData());
        // Statuses up to IPP_STATUS_OK_CONFLICTING are IPP successes; on anything above, m_job
        // stays set and the destructor cancels the job.
        if (st > IPP_STATUS_OK_CONFLICTING)
            falha(ErroEntradaSaida::Etapa::Fechamento, ultimoErroCups(), m_tempoEscritaMs,
                  QStringLiteral("O spooler de impressão não aceitou a etiqueta."));
        m_job = 0; // handed over to the spooler
    }

private:
    // The CUPS time-out callback, asked every 0.1 s of a wait: 1 keeps waiting, 0 ends the wait,
    // and the call that was waiting then fails.
    static int aindaNoPrazo(http_t *, void *dados)
    {
        return static_cast<AlvoSpooler *>(dados)->m_prazo.hasExpired() ? 0 : 1;
    }

    // `motivo` is the scheduler's (logged; its language is the system's),
    // `paraOperador` the sentence the operator's text carries.
    [[noreturn]] void falha(ErroEntradaSaida::Etapa etapa, const QString &motivo, int limiteMs,
                            const QString &paraOperador)
    {
        // Once the deadline has run out, any failure is reported as a time-out, whatever the
        // scheduler said. For example, a write with a 10000 ms limit tells the operator "não
        // recebeu a etiqueta em 10000 ms".
        if (m_prazo.hasExpired()) {
            const QString complemento =
                etapa == ErroEntradaSaida::Etapa::Abertura
                    ? QStringLiteral("O spooler de impressão não respondeu em %1 ms (tempo esgotado).").arg(limiteMs)
                    : QStringLiteral("O spooler de impressão não recebeu a etiqueta em %1 ms (tempo esgotado).")
                          .arg(limiteMs);
            throw ErroEntradaSaida(etapa,
                                   QStringLiteral("Erro do spooler de impressão (%1): tempo esgotado (%2 ms)")
                                       .arg(QString::fromUtf8(m_destino))
                                       .arg(limiteMs),
                                   complemento);
        }
        throw ErroEntradaSaida(etapa,
                               QStringLiteral("Erro do spooler de impressão (%1): %2").arg(QString::fromUtf8(m_destino), motivo),
                               paraOperador);
    }

    int m_tempoConexaoMs;
    int m_tempoEscritaMs;
    QDeadlineTimer m_prazo;
    http_t *m_http = nullptr;
    QByteArray m_destino;
    int m_job = 0;
    bool m_documentoAberto = false;
    bool m_falhou = false;
};

} // namespace

bool spoolerDisponivel()
{
    return true;
}

std::unique_ptr<AlvoImpressao> CriarAlvoSpooler(int tempoConexaoMs, int tempoEscritaMs)
{
    return std::make_unique<AlvoSpooler>(tempoConexaoMs, tempoEscritaMs);
}

#else

namespace {
// Used in builds without CUPS. ehSpooler still answers true, and abrir always throws with the
// operator sentence that this installation does not print through the spooler.
class AlvoSemSpooler : public AlvoImpressao {
public:
    bool ehSpooler() const override { return true; }
    void abrir() override
    {
        throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                               QStringLiteral("esta compilação não inclui o spooler (libcups)"),
                               QStringLiteral("Esta instalação não imprime pelo spooler de impressão."));
    }
    void escrever(const QByteArray &) override {}
    void fechar() override {}
};
} // namespace

bool spoolerDisponivel()
{
    return false;
}

std::unique_ptr<AlvoImpressao> CriarAlvoSpooler(int, int)
{
    return std::make_unique<AlvoSemSpooler>();
}

#endif

} // namespace rastro
