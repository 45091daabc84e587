#include "impressora.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>
#include <QtGlobal>

namespace rastro {

namespace {

const QString kSpooler = QStringLiteral("TSPRN");

QString textoErroSistema(const QFile &f)
{
    return f.errorString();
}

class AlvoArquivo : public AlvoImpressao {
public:
    AlvoArquivo(const QString &caminho, bool somenteExistente)
        : m_arquivo(caminho), m_somenteExistente(somenteExistente)
    {
    }

    void abrir() override
    {
        QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Unbuffered;
        // A device is written as it is; only a plain file is created or emptied.
        if (m_somenteExistente)
            modo |= QIODevice::ExistingOnly;
        else
            modo |= QIODevice::Truncate;
        if (!m_arquivo.open(modo))
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                                   QStringLiteral("Erro de E/S ao abrir \"%1\": %2")
                                       .arg(m_arquivo.fileName(), textoErroSistema(m_arquivo)));
    }

    void escrever(const QByteArray &dados) override
    {
        qint64 enviado = 0;
        while (enviado < dados.size()) {
            const qint64 n = m_arquivo.write(dados.constData() + enviado, dados.size() - enviado);
            if (n <= 0)
                throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Escrita,
                                       QStringLiteral("Erro de E/S ao gravar em \"%1\": %2")
                                           .arg(m_arquivo.fileName(), textoErroSistema(m_arquivo)));
            enviado += n;
        }
    }

    void fechar() override
    {
        m_arquivo.unsetError();
        m_arquivo.close();
        if (m_arquivo.error() != QFileDevice::NoError)
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento,
                                   QStringLiteral("Erro de E/S ao fechar \"%1\": %2")
                                       .arg(m_arquivo.fileName(), textoErroSistema(m_arquivo)));
    }

private:
    QFile m_arquivo;
    bool m_somenteExistente;
};

class AlvoRede : public AlvoImpressao {
public:
    AlvoRede(const QString &host, quint16 porta, int tempoConexaoMs, int tempoEscritaMs)
        : m_host(host), m_porta(porta), m_tempoConexaoMs(tempoConexaoMs), m_tempoEscritaMs(tempoEscritaMs)
    {
    }

    void abrir() override
    {
        m_socket.connectToHost(m_host, m_porta, QIODevice::WriteOnly);
        if (!m_socket.waitForConnected(m_tempoConexaoMs))
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Abertura,
                                   QStringLiteral("Erro de E/S ao conectar em %1:%2: %3")
                                       .arg(m_host)
                                       .arg(m_porta)
                                       .arg(m_socket.errorString()));
    }

    void escrever(const QByteArray &dados) override
    {
        if (m_socket.write(dados) != dados.size())
            falhaEscrita();
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(m_tempoEscritaMs))
                falhaEscrita();
        }
    }

    void fechar() override
    {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento,
                                   QStringLiteral("Erro de E/S ao fechar %1:%2: %3")
                                       .arg(m_host)
                                       .arg(m_porta)
                                       .arg(m_socket.errorString()));
        m_socket.disconnectFromHost();
        if (m_socket.state() != QAbstractSocket::UnconnectedState
            && !m_socket.waitForDisconnected(m_tempoEscritaMs)) {
            const QString motivo = m_socket.errorString();
            m_socket.abort();
            throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Fechamento,
                                   QStringLiteral("Erro de E/S ao fechar %1:%2: %3")
                                       .arg(m_host)
                                       .arg(m_porta)
                                       .arg(motivo));
        }
    }

private:
    [[noreturn]] void falhaEscrita()
    {
        const QString motivo = m_socket.errorString();
        m_socket.abort();
        throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Escrita,
                               QStringLiteral("Erro de E/S ao enviar para %1:%2: %3")
                                   .arg(m_host)
                                   .arg(m_porta)
                                   .arg(motivo));
    }

    QTcpSocket m_socket;
    QString m_host;
    quint16 m_porta;
    int m_tempoConexaoMs;
    int m_tempoEscritaMs;
};

bool possuiCaractereControle(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

[[noreturn]] void nomeInvalido(const QString &porta, const QString &motivo)
{
    throw ErroEntradaSaida(ErroEntradaSaida::Etapa::Nome,
                           QStringLiteral("Porta de impressão \"%1\" inválida: %2").arg(porta, motivo));
}

// "tcp://host:port" -> host and port; the port defaults to 9100, the raw port
// of network label printers.
std::unique_ptr<AlvoImpressao> alvoRedePorEndereco(const QString &porta, const QString &endereco,
                                                   const ConfiguracaoPortasImpressora &cfg)
{
    const QUrl url(endereco, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QStringLiteral("tcp"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == QStringLiteral("/"))
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        nomeInvalido(porta, QStringLiteral("endereço de rede malformado (use tcp://host:porta)"));
    const int numero = url.port(9100);
    if (numero <= 0 || numero > 65535)
        nomeInvalido(porta, QStringLiteral("porta de rede fora do intervalo"));
    return CriarAlvoRede(url.host(), quint16(numero), cfg.tempoConexaoMs, cfg.tempoEscritaMs);
}

bool ehEnderecoRede(const QString &s)
{
    return s.startsWith(QStringLiteral("tcp://"), Qt::CaseInsensitive);
}

} // namespace

QString ConfiguracaoPortasImpressora::caminhoPadrao()
{
    const QByteArray env = qgetenv("RASTRO_PRINTER_PORTS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rastro/printer-ports.ini");
}

ConfiguracaoPortasImpressora ConfiguracaoPortasImpressora::carregar()
{
    return carregar(caminhoPadrao());
}

// A small reader of our own: port names are matched without regard to case,
// which QSettings does not do on this platform.
ConfiguracaoPortasImpressora ConfiguracaoPortasImpressora::carregar(const QString &arquivo)
{
    ConfiguracaoPortasImpressora cfg;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return cfg;
    QTextStream in(&f);
    QString secao;
    while (!in.atEnd()) {
        const QString linha = in.readLine().trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#'))
            continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            secao = linha.mid(1, linha.size() - 2).trimmed().toLower();
            continue;
        }
        const int igual = linha.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1).trimmed();
        if (secao == QStringLiteral("portas")) {
            cfg.portas[chave.toUpper()] = valor;
        } else if (secao == QStringLiteral("rede")) {
            bool ok = false;
            const int ms = valor.toInt(&ok);
            if (!ok || ms <= 0)
                continue;
            if (chave.compare(QStringLiteral("tempoConexaoMs"), Qt::CaseInsensitive) == 0)
                cfg.tempoConexaoMs = ms;
            else if (chave.compare(QStringLiteral("tempoEscritaMs"), Qt::CaseInsensitive) == 0)
                cfg.tempoEscritaMs = ms;
        }
    }
    return cfg;
}

QString ConfiguracaoPortasImpressora::dispositivoPadrao(const QString &p)
{
    static const QRegularExpression re(QStringLiteral("^(PRN|LPT([1-4])|COM([1-4]))$"));
    const auto m = re.match(p);
    if (!m.hasMatch())
        return {};
    if (m.captured(1) == QStringLiteral("PRN"))
        return QStringLiteral("/dev/usb/lp0");
    if (!m.captured(2).isEmpty())
        return QStringLiteral("/dev/usb/lp%1").arg(m.captured(2).toInt() - 1);
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(3).toInt() - 1);
}

std::unique_ptr<AlvoImpressao> CriarAlvoArquivo(const QString &caminho, bool somenteExistente)
{
    return std::make_unique<AlvoArquivo>(caminho, somenteExistente);
}

std::unique_ptr<AlvoImpressao> CriarAlvoRede(const QString &host, quint16 porta, int tempoConexaoMs,
                                             int tempoEscritaMs)
{
    return std::make_unique<AlvoRede>(host, porta, tempoConexaoMs, tempoEscritaMs);
}

std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta)
{
    return CriarAlvoImpressao(porta, ConfiguracaoPortasImpressora::carregar());
}

std::unique_ptr<AlvoImpressao> CriarAlvoImpressao(const QString &porta, const ConfiguracaoPortasImpressora &cfg)
{
    const QString nome = porta.trimmed();
    if (nome.isEmpty())
        nomeInvalido(porta, QStringLiteral("nenhuma porta escolhida"));
    if (possuiCaractereControle(nome))
        nomeInvalido(porta, QStringLiteral("caracteres de controle no nome"));

    const QString chave = nome.toUpper();
    const auto mapeada = cfg.portas.find(chave);
    if (mapeada != cfg.portas.end()) {
        const QString destino = mapeada->second;
        if (destino.isEmpty() || possuiCaractereControle(destino))
            nomeInvalido(porta, QStringLiteral("destino vazio ou inválido no arquivo de portas"));
        if (ehEnderecoRede(destino))
            return alvoRedePorEndereco(porta, destino, cfg);
        if (destino.compare(kSpooler, Qt::CaseInsensitive) == 0)
            return CriarAlvoSpooler();
        return CriarAlvoArquivo(destino, destino.startsWith(QStringLiteral("/dev/")));
    }
    if (chave == kSpooler)
        return CriarAlvoSpooler();
    if (ehEnderecoRede(nome))
        return alvoRedePorEndereco(porta, nome, cfg);
    const QString dispositivo = ConfiguracaoPortasImpressora::dispositivoPadrao(chave);
    if (!dispositivo.isEmpty())
        return CriarAlvoArquivo(dispositivo, true);
    return CriarAlvoArquivo(nome, nome.startsWith(QStringLiteral("/dev/")));
}

QByteArray BytesEtiqueta(const QString &texto, bool spooler)
{
    const QString comFim = texto + QStringLiteral("\r\n");
    if (!spooler)
        return comFim.toUtf8();
    QStringEncoder codificador(QStringConverter::System);
    return codificador.encode(comFim);
}

void EnviarImpressora(const QString &texto, const QString &porta)
{
    EnviarImpressora(texto, porta, [](const QString &p) { return CriarAlvoImpressao(p); });
}

void EnviarImpressora(const QString &texto, const QString &porta, const FabricaAlvoImpressao &fabrica)
{
    if (texto.trimmed().isEmpty())
        return;

    std::unique_ptr<AlvoImpressao> alvo;
    try {
        alvo = fabrica(porta);
    } catch (const ErroEntradaSaida &e) {
        qWarning("%s", qUtf8Printable(e.mensagem()));
        throw Erro(QStringLiteral("Problemas ao abrir conexão com a porta %1 da impressora !").arg(porta));
    }

    try {
        alvo->abrir();
    } catch (const ErroEntradaSaida &e) {
        qWarning("%s", qUtf8Printable(e.mensagem()));
        throw Erro(QStringLiteral("Problemas ao abrir a porta %1 da impressora !").arg(porta));
    }

    try {
        alvo->escrever(BytesEtiqueta(texto, alvo->ehSpooler()));
    } catch (const ErroEntradaSaida &e) {
        qWarning("%s", qUtf8Printable(e.mensagem()));
        // Release the target; the write failure is what the operator is told.
        try {
            alvo->fechar();
        } catch (const ErroEntradaSaida &) {
        }
        throw Erro(QStringLiteral("Problemas ao enviar dados para a impressora !"));
    }

    try {
        alvo->fechar();
    } catch (const ErroEntradaSaida &e) {
        qWarning("%s", qUtf8Printable(e.mensagem()));
        throw Erro(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
    }
}

} // namespace rastro
