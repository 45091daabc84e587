#include "leitor_teclado.h"

namespace rastro {

namespace {

QString maiusculasAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return r;
}

} // namespace

bool CapturaLeitorTeclado::parada(qint64 instanteMs) const
{
    return capturando() && instanteMs - m_ultimaTecla > IntervaloMaximoLeituraMs;
}

QString CapturaLeitorTeclado::abandonar()
{
    QString teclas;
    teclas.swap(m_buffer);
    return teclas;
}

ResultadoTeclaLeitor CapturaLeitorTeclado::processarTecla(QChar tecla, qint64 instanteMs)
{
    ResultadoTeclaLeitor r;
    if (parada(instanteMs))
        r.devolvidas = abandonar(); // typed by a person: the keys go to the field

    const bool teclaX = tecla == QLatin1Char('x') || tecla == QLatin1Char('X');
    const bool fim = tecla == QChar(13) || tecla == QChar(0);
    const bool bufferComX = m_buffer.left(1).toUpper() == QStringLiteral("X");

    if (teclaX && !bufferComX) {
        m_buffer = tecla;
        m_ultimaTecla = instanteMs;
        r.engolida = true;
    } else if (capturando() && !fim) {
        m_buffer.append(tecla);
        m_ultimaTecla = instanteMs;
        r.engolida = true;
    } else if (capturando() && fim && m_buffer.size() == 1) {
        // "X" and Enter: no reader sends an empty code; the operator typed
        // an X at the end of a text and pressed Enter, which goes on.
        r.devolvidas += abandonar();
    } else if (capturando() && fim) {
        r.engolida = true;
        r.codigo = maiusculasAscii(m_buffer.mid(1));
        m_buffer.clear();
    }
    return r;
}

QString TituloEntradaManual() { return QStringLiteral("Código de Barras - MANUAL"); }

QString PromptEntradaManual() { return QStringLiteral("Código de Barras:"); }

bool TeclaEntradaManual(int codigoTecla, bool shift, bool ctrl)
{
    return shift && ctrl && (codigoTecla == 66 || codigoTecla == 98);
}

std::optional<QString> CodigoEntradaManual(const QString &resposta)
{
    if (resposta.trimmed().isEmpty())
        return std::nullopt;
    return resposta.toUpper();
}

} // namespace rastro
