/*
 * Finds and checks the password of the database role. senhaPapelBanco takes it from the
 * environment or from a per-user file that group and others may not touch. validarSenhaPapel and
 * citarSenhaPapel check it before it is quoted into SET ROLE text. lerArquivoIni reads section and
 * key=value lines and hands each pair to a callback.
 */
#include "configuracao.h"

#include "erro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QStandardPaths>

namespace rastro {

QString caminhoArquivoSenhaPapel()
{
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to ~/.config.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/rastro/role-password");
}

void validarSenhaPapel(const QString &senha)
{
    // Oracle takes a password between double quotes with any character but
    // the double quote, up to 30 bytes. Also left out: blanks and control
    // characters, and ':' and '?' (the driver looks for bind variables in the
    // text). Printable ASCII, so characters and bytes count the same.
    bool ok = !senha.isEmpty() && senha.size() <= TamanhoMaximoSenhaPapel;
    // Once ok turns false it stays false: "ab c" fails at the blank, since 0x20 is not above 0x20.
    for (const QChar c : senha)
        ok = ok && c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'"' && c != u':' && c != u'?';
    if (!ok)
        throw Erro(QStringLiteral("A senha do papel ORBIS_USER configurada é inválida: use de 1 a %1 letras, "
                                  "dígitos ou símbolos, sem espaços, aspas duplas, ':' ou '?'.")
                       .arg(TamanhoMaximoSenhaPapel));
}

QString citarSenhaPapel(const QString &senha)
{
    validarSenhaPapel(senha);
    return u'"' + senha + u'"';
}

void lerArquivoIni(const QString &arquivo,
                   const std::function<void(const QString &secao, const QString &chave, const QString &valor)> &linha)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    QString secao;
    while (!in.atEnd()) {
        const QString texto = in.readLine().trimmed();
        if (texto.isEmpty() || texto.startsWith(u';') || texto.startsWith(u'#'))
            continue;
        // "[Gado]" sets the section "gado"; a line "[x" with no closing bracket falls through and
        // counts only if it holds an '='.
        if (texto.startsWith(u'[') && texto.endsWith(u']')) {
            secao = texto.mid(1, texto.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype igual = texto.indexOf(u'=');
        // Lines with no '=' or starting with '=' (an empty key) are dropped; only the first '='
        // splits, so "a=b=c" gives key "a" and value "b=c".
        if (igual <= 0)
            continue;
        linha(secao, texto.left(igual).trimmed(), texto.mid(igual + 1).trimmed());
    }
}

QString senhaPapelBanco()
{
    // The variable wins over the file; an empty variable falls through to the file.
    const QString env = qEnvironmentVariable("RASTRO_ROLE_PASSWORD");
    if (!env.isEmpty())
        return env;
    const QString caminho = caminhoArquivoSenhaPapel();
    QFileInfo info(caminho);
    if (!info.exists())
        throw Erro(QStringLiteral("Senha do papel do banco não configurada: defina RASTRO_ROLE_PASSWORD ou crie %1").arg(caminho));
    const auto permissoes = info.permissions();
    // Any group or other read or write bit refuses the file: mode 640 or 604 fails, while 600 and
    // 400 pass.
    if (permissoes & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw Erro(QStringLiteral("O arquivo %1 não pode ser legível por outros usuários (use chmod 600)").arg(caminho));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(QStringLiteral("Não foi possível ler %1").arg(caminho));
    // Trimming drops a trailing newline; the password is not validated here.
    const QString s = QString::fromUtf8(f.readAll()).trimmed();
    if (s.isEmpty())
        throw Erro(QStringLiteral("O arquivo %1 está vazio").arg(caminho));
    return s;
}

} // namespace rastro
