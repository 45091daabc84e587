// The spooler target: one raw CUPS job per opening, sent to the default
// destination (the workstation's current printer).
#include "impressora.h"

#ifdef RASTRO_COM_CUPS
#include <cups/cups.h>
#endif

namespace rastro {

#ifdef RASTRO_COM_CUPS

namespace {

QString ultimoErroCups()
{
    return QString::fromUtf8(cupsLastErrorString());
}

class AlvoSpooler : public AlvoImpressao {
public:
    ~AlvoSpooler() override
    {
        if (m_job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_destino.constData(), m_job, 0);
    }

    bool ehSpooler() const override { return true; }

    void abrir() override
    {
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest)
            falha(ErroEntradaSaida::Etapa::Abertura,
                  QStringLiteral("nenhuma impressora padrão no spooler (%1)").arg(ultimoErroCups()));
        m_destino = QByteArray(dest->name);
        cupsFreeDests(1, dest);

        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_destino.constData(), "Etiqueta", 0, nullptr);
        if (m_job <= 0) {
            m_job = 0;
            falha(ErroEntradaSaida::Etapa::Abertura, ultimoErroCups());
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_destino.constData(), m_job, "etiqueta", CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE)
            falha(ErroEntradaSaida::Etapa::Abertura, ultimoErroCups());
        m_documentoAberto = true;
    }

    void escrever(const QByteArray &dados) override
    {
        if (!m_documentoAberto
            || cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size()))
                   != HTTP_STATUS_CONTINUE) {
            m_falhou = true;
            falha(ErroEntradaSaida::Etapa::Escrita, ultimoErroCups());
        }
    }

    void fechar() override
    {
        if (!m_documentoAberto)
            falha(ErroEntradaSaida::Etapa::Fechamento, QStringLiteral("nenhum trabalho aberto"));
        m_documentoAberto = false;
        if (m_falhou)
            return; // the destructor cancels the incomplete job
        const ipp_status_t st = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_destino.constData());
        if (st > IPP_STATUS_OK_CONFLICTING)
            falha(ErroEntradaSaida::Etapa::Fechamento, ultimoErroCups());
        m_job = 0; // handed over to the spooler
    }

private:
    [[noreturn]] void falha(ErroEntradaSaida::Etapa etapa, const QString &motivo)
    {
        throw ErroEntradaSaida(etapa, QStringLiteral("Erro do spooler de impressão (%1): %2")
                                          .arg(QString::fromUtf8(m_destino), motivo));
    }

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

std::unique_ptr<AlvoImpressao> CriarAlvoSpooler()
{
    return std::make_unique<AlvoSpooler>();
}

#else

namespace {
class AlvoSemSpooler : public AlvoImpressao {
public:
    bool ehSpooler() const override { return true; }
    void abrir() override
    {
        throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                               QStringLiteral("esta compilação não inclui o spooler (libcups)"));
    }
    void escrever(const QByteArray &) override {}
    void fechar() override {}
};
} // namespace

bool spoolerDisponivel()
{
    return false;
}

std::unique_ptr<AlvoImpressao> CriarAlvoSpooler()
{
    return std::make_unique<AlvoSemSpooler>();
}

#endif

} // namespace rastro
