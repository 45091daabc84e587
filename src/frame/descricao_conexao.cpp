/*
 * Parses the host's connection description into ordered name/value pairs and turns them into
 * connection parameters. The constructor splits the text into lines and stores every non-empty
 * one. valor and possui scan the pairs in order, ignoring case. parametrosDaDescricao reads the
 * driver, database, user and password through valor and applies the default driver.
 */
#include "descricao_conexao.h"

#include "conexao.h"
#include "erro.h"

#include <QStringDecoder>
#include <cmath>

#ifndef RASTRO_DEFAULT_DRIVER
// A build can define its own default; otherwise this one applies.
#define RASTRO_DEFAULT_DRIVER "SQLITE"
#endif

namespace rastro {

DescricaoConexao::DescricaoConexao(const QString &texto)
{
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    // The loop also handles the segment after the last break; the check on fim ends it once the
    // text is exhausted.
    while (inicio <= n) {
        qsizetype fim = inicio;
        while (fim < n && texto.at(fim) != u'\r' && texto.at(fim) != u'\n')
            ++fim;
        const QString linha = texto.mid(inicio, fim - inicio);
        if (!linha.isEmpty()) {
            const qsizetype igual = linha.indexOf(u'=');
            // Only the first '=' splits the line, so a value may itself contain '='. A line
            // without '=' becomes a name with an empty value.
            if (igual >= 0)
                m_linhas.emplace_back(linha.left(igual), linha.mid(igual + 1));
            else
                m_linhas.emplace_back(linha, QString());
        }
        if (fim >= n)
            break;
        // CR LF is one line break; a lone CR or LF is one as well.
        inicio = fim + ((texto.at(fim) == u'\r' && fim + 1 < n && texto.at(fim + 1) == u'\n') ? 2 : 1);
    }
}

DescricaoConexao DescricaoConexao::deTexto8Bits(const QByteArray &texto)
{
    // Stateless, so every call decodes the bytes from scratch; on any invalid sequence the whole
    // text is decoded again as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString t = utf8.decode(texto);
    if (utf8.hasError())
        t = QString::fromLatin1(texto);
    return DescricaoConexao(t);
}

QString DescricaoConexao::valor(const QString &nome) const
{
    for (const auto &[n, v] : m_linhas)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells an absent name apart from one present with an empty value, which valor cannot do.
bool DescricaoConexao::possui(const QString &nome) const
{
    for (const auto &l : m_linhas)
        if (l.first.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString nomeDriverPadrao()
{
    return QStringLiteral(RASTRO_DEFAULT_DRIVER);
}

ParametrosConexao parametrosDaDescricao(const DescricaoConexao &d)
{
    ParametrosConexao p;
    QString driver = d.valor(QLatin1String(NomeDriver)).trimmed().toUpper();
    if (driver.isEmpty())
        driver = nomeDriverPadrao();
    p.driver = driverPorNome(driver);
    p.banco = d.valor(QLatin1String(NomeServidor));
    p.usuario = d.valor(QLatin1String(NomeUsuario));
    p.senha = d.valor(QLatin1String(NomeSenha));
    // Whitespace alone counts as missing, but the stored database name stays untrimmed.
    if (p.banco.trimmed().isEmpty())
        throw Erro(QStringLiteral("A descrição da conexão não informa o banco de dados (SERVER NAME)."));
    return p;
}

double empresaDoTexto(const QString &texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    // Text that parses to infinity or NaN also gives 0.
    return (ok && std::isfinite(v)) ? v : 0.0;
}

} // namespace rastro
