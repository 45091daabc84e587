#pragma once
// The packet framer bound to a reader's port: bytes from the port go
// through an EmpacotadorPacotes and every complete packet is announced by
// pacoteRecebido, on the thread that owns the port.
#include "empacotador_pacotes.h"

#include <QObject>
#include <QPointer>

namespace rastro {

class PortaSerial;

class PacoteDadosSerial : public QObject {
    Q_OBJECT
public:
    explicit PacoteDadosSerial(QObject *parent = nullptr);

    void setPorta(PortaSerial *porta);
    PortaSerial *porta() const { return m_porta; }

    void setStringInicio(const QString &s) { m_empacotador.setStringInicio(s); }
    void setStringFim(const QString &s) { m_empacotador.setStringFim(s); }
    const QString &stringInicio() const { return m_empacotador.stringInicio(); }
    const QString &stringFim() const { return m_empacotador.stringFim(); }

    // Feeds bytes as if the port had delivered them.
    void receber(const QByteArray &bytes);

signals:
    void pacoteRecebido(const QString &pacote);

private:
    EmpacotadorPacotes m_empacotador;
    QPointer<PortaSerial> m_porta;
    // Packets not yet handed on: a handler that lets pending events run may
    // bring in more bytes while earlier packets still wait, and order holds.
    QStringList m_fila;
    bool m_entregando = false;
    QMetaObject::Connection m_conexaoDados;
    QMetaObject::Connection m_conexaoEstado;
};

} // namespace rastro
