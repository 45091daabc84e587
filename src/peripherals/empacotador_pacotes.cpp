#include "empacotador_pacotes.h"

namespace rastro {

void EmpacotadorPacotes::setStringInicio(const QString &s)
{
    m_inicio = s;
    limpar();
}

void EmpacotadorPacotes::setStringFim(const QString &s)
{
    m_fim = s;
    limpar();
}

void EmpacotadorPacotes::limpar()
{
    m_buffer.clear();
    m_descartandoAteFim = false;
}

QStringList EmpacotadorPacotes::receber(const QByteArray &bytes)
{
    QStringList pacotes;
    if (bytes.isEmpty())
        return pacotes;

    const QString texto = QString::fromLatin1(bytes);
    if (m_fim.isEmpty()) {
        pacotes.append(texto);
        return pacotes;
    }

    m_buffer.append(texto);
    for (;;) {
        if (m_descartandoAteFim) {
            const qsizetype fim = m_buffer.indexOf(m_fim);
            if (fim < 0) {
                // Keep only what could be the beginning of the end string.
                m_buffer = m_buffer.right(m_fim.size() - 1);
                break;
            }
            m_buffer.remove(0, fim + m_fim.size());
            m_descartandoAteFim = false;
            continue;
        }

        qsizetype inicioDados = 0;
        if (!m_inicio.isEmpty()) {
            const qsizetype inicio = m_buffer.indexOf(m_inicio);
            if (inicio < 0) {
                // Noise ahead of the start string: keep only a tail that may
                // be the first part of a start string split across chunks.
                m_buffer = m_buffer.right(m_inicio.size() - 1);
                break;
            }
            m_buffer.remove(0, inicio);
            inicioDados = m_inicio.size();
        }

        const qsizetype fim = m_buffer.indexOf(m_fim, inicioDados);
        if (fim < 0)
            break;
        pacotes.append(m_buffer.mid(inicioDados, fim - inicioDados));
        m_buffer.remove(0, fim + m_fim.size());
    }

    if (m_buffer.size() >= TamanhoMaximoBuffer) {
        m_buffer.clear();
        m_descartandoAteFim = m_inicio.isEmpty();
    }
    return pacotes;
}

} // namespace rastro
