// Shared routines that do not touch the database.
#include "rotinas.h"

#include "erro.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace rastro {

namespace {

// Windows' GetComputerName fills a buffer of 16 characters: at most 15.
constexpr qsizetype TamanhoNomeComputador = 15;

// The checks run on the trimmed text, but callers return the untrimmed variable: " ABCD " passes
// and comes back as " ABCD ", while "  ab  " trims to two characters and fails.
bool clienteUsavel(const QString &cliente)
{
    const QString t = cliente.trimmed();
    return !t.isEmpty() && t != u"Console" && t.size() >= 4;
}

} // namespace

QString NomeComputador()
{
    return QSysInfo::machineHostName().left(TamanhoNomeComputador);
}

QString NomeEstacao()
{
    // A variable of 16 characters or more does not fit the 16-character
    // buffer the station name was always read into, and counts as empty.
    QString cliente = qEnvironmentVariable("ClientName");
    // Example: a 16-character ClientName is cleared here and the computer name is used instead,
    // even if the variable would otherwise pass clienteUsavel.
    if (cliente.size() >= 16)
        cliente.clear();
    return (clienteUsavel(cliente) ? cliente : NomeComputador()).toUpper();
}

QString NomeEstacaoVerificado()
{
    const QString cliente = qEnvironmentVariable("ClientName");
    // Unlike NomeEstacao, no length cutoff applies here; a "?" or U+00FF anywhere in the variable
    // makes it fall back to the computer name.
    const bool usavel = clienteUsavel(cliente) && !cliente.contains(u'?') && !cliente.contains(QChar(0x00FF));
    return (usavel ? cliente : NomeComputador()).toUpper();
}

bool IdentificadorSqlValido(const QString &nome)
{
    // The expression is compiled once and then shared. "ORBIS.T_1" matches; "1T", "A..B" and "A."
    // do not, since each dotted part must start with a letter.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*(\\.[A-Za-z][A-Za-z0-9_$#]*)*$"));
    return re.match(nome).hasMatch();
}

void ValidarIdentificadorSql(const QString &nome, const QString &oQue)
{
    if (!IdentificadorSqlValido(nome))
        throw Erro(QStringLiteral("%1 inválido: \"%2\". Use apenas letras, dígitos, _, $, # e ponto "
                                  "(esquema.nome), começando por letra.")
                       .arg(oQue, nome));
}

QString HexParaTexto(const QByteArray &hex)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // The condition i + 1 < size drops an odd last digit: "41004" yields the bytes 41 and 00, and
    // the final "4" is ignored.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int alto = nibble(hex.at(i));
        const int baixo = nibble(hex.at(i + 1));
        if (alto < 0 || baixo < 0)
            break;
        bytes.append(char((alto << 4) | baixo));
    }
    QString texto;
    texto.reserve(bytes.size() / 2);
    // Bytes pair low byte first, so 41 00 becomes U+0041 "A"; with "410042" the lone byte 42 is
    // dropped and the result is "A".
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        texto.append(QChar(char16_t(quint8(bytes.at(i)) | (quint8(bytes.at(i + 1)) << 8))));
    return texto;
}

bool PossuiNaoDigito(const QString &texto)
{
    // An empty text never enters the loop and gives false; "-5" gives true because "-" is not a
    // digit.
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return true;
    return false;
}

std::vector<std::optional<int>> OrganizarBarraFerramentas(const std::vector<ControleBarra> &controles)
{
    std::vector<std::optional<int>> esquerda(controles.size());
    const int n = int(controles.size());
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // The inner search is quadratic in the control count. It stops at the first control with
        // tag i even when that control is hidden, so a visible duplicate with the same tag stays
        // unmoved. Example: tags 1, 0, 2 with widths 10, 20, 30, all visible, give left edges 20,
        // 0, 30.
        for (int k = 0; k < n; ++k) {
            if (controles[k].tag != i)
                continue;
            if (controles[k].visivel) {
                esquerda[k] = x;
                x += controles[k].largura;
            }
            break;
        }
    }
    return esquerda;
}

} // namespace rastro
