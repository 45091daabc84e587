/*
 * Feeds a port's received bytes to a framer and hands each complete packet on through
 * pacoteRecebido, in arrival order even when a handler lets more bytes come in.
 */
#include "pacote_dados_serial.h"

#include "porta_serial.h"

namespace rastro {

PacoteDadosSerial::PacoteDadosSerial(QObject *parent) : QObject(parent) {}

void PacoteDadosSerial::setPorta(PortaSerial *porta)
{
    // Setting the same port again keeps the partial packet; any other change drops both
    // connections and the buffer.
    if (porta == m_porta)
        return;
    disconnect(m_conexaoDados);
    disconnect(m_conexaoEstado);
    m_porta = porta;
    m_empacotador.limpar();
    if (!porta)
        return;
    m_conexaoDados = connect(porta, &PortaSerial::dadosRecebidos, this, &PacoteDadosSerial::receber);
    // A partial packet never continues across a close and a new open.
    m_conexaoEstado = connect(porta, &PortaSerial::estadoAlterado, this, [this](bool) { m_empacotador.limpar(); });
}

void PacoteDadosSerial::receber(const QByteArray &bytes)
{
    m_fila.append(m_empacotador.receber(bytes));
    // A nested call from inside a handler only queues its packets, and the outer loop delivers
    // them after the earlier ones. The guard clears the flag even if a handler throws.
    if (m_entregando)
        return;
    struct Entrega {
        bool &flag;
        explicit Entrega(bool &f) : flag(f) { flag = true; }
        ~Entrega() { flag = false; }
    } entrega(m_entregando);
    while (!m_fila.isEmpty()) {
        const QString pacote = m_fila.takeFirst();
        emit pacoteRecebido(pacote);
    }
}

} // namespace rastro
