#pragma once
// Packet framing of a reader line, with no port in it: bytes in, complete
// packets out. Each byte becomes the character of the same code.
//
// With an end string set, received text is buffered; text ahead of the start
// string (when one is set) is dropped; a packet ends at the first end string
// after the start and is handed on without both strings. With no end string,
// every chunk is a packet of its own, as received. A buffer that reaches
// TamanhoMaximoBuffer characters without a complete packet is dropped.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rastro {

class EmpacotadorPacotes {
public:
    static constexpr int TamanhoMaximoBuffer = 1024;

    // Both strings are taken verbatim (no escape decoding); empty means none.
    // Changing either empties the buffer.
    void setStringInicio(const QString &s);
    void setStringFim(const QString &s);
    const QString &stringInicio() const { return m_inicio; }
    const QString &stringFim() const { return m_fim; }

    // Feeds one chunk as received from the line; returns the packets it
    // completes, in order.
    QStringList receber(const QByteArray &bytes);

    // Drops any partial packet (a new line was opened).
    void limpar();

    const QString &buffer() const { return m_buffer; }

private:
    QString m_inicio;
    QString m_fim;
    QString m_buffer;
    // After an overflow with no start string, the rest of the oversized
    // packet (up to its end string) is not a code and is skipped.
    bool m_descartandoAteFim = false;
};

} // namespace rastro
