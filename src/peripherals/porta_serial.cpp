#include "porta_serial.h"

#include <QDir>
#include <QFileInfo>

#include <poll.h>

namespace rastro {

namespace {

// Walks the path one component at a time, taking the one entry that matches
// a missing component regardless of case.
QString resolverIgnorandoCaixa(const QString &caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString atual = QStringLiteral("/");
    for (const QString &parte : partes) {
        QString proximo = QDir(atual).filePath(parte);
        if (!QFileInfo::exists(proximo)) {
            const QStringList entradas = QDir(atual).entryList(
                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
            QString achada;
            int quantos = 0;
            for (const QString &e : entradas) {
                if (e.compare(parte, Qt::CaseInsensitive) == 0) {
                    achada = e;
                    ++quantos;
                }
            }
            if (quantos != 1)
                return caminho;
            proximo = QDir(atual).filePath(achada);
        }
        atual = proximo;
    }
    return atual;
}

} // namespace

QString CaminhoDispositivoPorta(const QString &nomePorta)
{
    const QString nome = nomePorta.trimmed();
    if (nome.isEmpty())
        return {};
    const QString caminho = nome.startsWith(QLatin1Char('/')) ? nome : QStringLiteral("/dev/") + nome;
    if (QFileInfo::exists(caminho))
        return caminho;
    return resolverIgnorandoCaixa(caminho);
}

PortaSerial::PortaSerial(const QString &nomeComponente, QObject *parent)
    : QObject(parent), m_nomeComponente(nomeComponente)
{
    connect(&m_porta, &QSerialPort::readyRead, this, &PortaSerial::lerDisponiveis);
    connect(&m_porta, &QSerialPort::errorOccurred, this, &PortaSerial::tratarErro);
}

PortaSerial::~PortaSerial()
{
    const QSignalBlocker bloqueio(this);
    if (m_porta.isOpen())
        m_porta.close();
}

bool PortaSerial::aberta() const { return m_porta.isOpen(); }

bool PortaSerial::abrir()
{
    if (m_porta.isOpen())
        return true;
    m_ultimoErro.clear();
    m_porta.setPortName(caminhoDispositivo());
    m_porta.setBaudRate(m_config.velocidade);
    m_porta.setDataBits(m_config.bitsDados);
    m_porta.setStopBits(m_config.bitsParada);
    m_porta.setParity(m_config.paridade);
    switch (m_config.fluxo) {
    case FluxoPorta::Nenhum:
        m_porta.setFlowControl(QSerialPort::NoFlowControl);
        break;
    case FluxoPorta::Hardware:
        m_porta.setFlowControl(QSerialPort::HardwareControl);
        break;
    case FluxoPorta::Software:
        m_porta.setFlowControl(QSerialPort::SoftwareControl);
        break;
    }
    if (!m_porta.open(QIODevice::ReadWrite)) {
        m_ultimoErro = m_porta.errorString();
        m_porta.clearError();
        return false;
    }
    // Modem lines: DTR stays off; RTS is off unless it carries the
    // handshake. A pseudo-terminal has no modem lines and refuses both calls,
    // which is not a failure of the port.
    m_porta.setDataTerminalReady(false);
    if (m_config.fluxo != FluxoPorta::Hardware)
        m_porta.setRequestToSend(false);
    m_porta.clearError();
    emit estadoAlterado(true);
    return true;
}

void PortaSerial::fechar()
{
    if (!m_porta.isOpen())
        return;
    m_porta.close();
    m_porta.clearError();
    emit estadoAlterado(false);
}

void PortaSerial::limparBuffers()
{
    if (m_porta.isOpen()) {
        m_porta.clear(QSerialPort::AllDirections);
        m_porta.clearError();
    }
}

void PortaSerial::lerDisponiveis()
{
    // Reads until nothing is left. The packet handlers let pending events
    // run, so bytes that arrive meanwhile are read into the port's buffer,
    // and Qt does not emit readyRead again while this slot runs: without
    // the loop they would wait there for the next scan.
    while (m_porta.isOpen()) {
        const QByteArray bytes = m_porta.readAll();
        if (bytes.isEmpty())
            return;
        emit dadosRecebidos(bytes);
    }
}

bool PortaSerial::linhaDesligada() const
{
    if (!m_porta.isOpen())
        return false;
    if (!QFileInfo::exists(m_porta.portName()))
        return true;
    pollfd p {int(m_porta.handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return p.revents & (POLLHUP | POLLERR | POLLNVAL);
}

void PortaSerial::tratarErro(QSerialPort::SerialPortError erro)
{
    if (!m_porta.isOpen())
        return;
    // A USB reader unplugged reports a resource error; a line hung up (a
    // pseudo-terminal whose other end closed) reports read errors with the
    // descriptor in hang-up. Other errors (noise on the line, modem-line
    // calls a pseudo-terminal refuses) leave the port open.
    const bool perdida = erro == QSerialPort::ResourceError ||
                         ((erro == QSerialPort::ReadError || erro == QSerialPort::WriteError) && linhaDesligada());
    if (!perdida)
        return;
    // The device went away: hand on what had already arrived, then close.
    lerDisponiveis();
    m_ultimoErro = m_porta.errorString();
    m_porta.close();
    m_porta.clearError();
    emit estadoAlterado(false);
    emit portaPerdida(m_ultimoErro);
}

} // namespace rastro
