#pragma once
// The connection description a host hands to DBSyncXE: lines of
// name=value separated by CR, LF or CR LF. Names are matched without regard
// to letter case; a value is everything after the first "=" of its line,
// untrimmed; a missing name gives an empty value.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace rastro {

struct ParametrosConexao;

class DescricaoConexao {
public:
    DescricaoConexao() = default;
    explicit DescricaoConexao(const QString &texto);

    // The host's 8-bit text: UTF-8 when it is valid UTF-8, else Latin-1.
    static DescricaoConexao deTexto8Bits(const QByteArray &texto);

    // The value of the first line with this name; empty when absent.
    QString valor(const QString &nome) const;
    bool possui(const QString &nome) const;

    const std::vector<std::pair<QString, QString>> &linhas() const { return m_linhas; }

private:
    std::vector<std::pair<QString, QString>> m_linhas;
};

// Names read from the description.
inline constexpr const char *NomeServidor = "SERVER NAME";
inline constexpr const char *NomeUsuario = "USER NAME";
inline constexpr const char *NomeSenha = "PASSWORD";
inline constexpr const char *NomeEmpresaPadrao = "DEFAULT COMPANY";
inline constexpr const char *NomeDriver = "DRIVER";

// The build's driver when the description names none (RASTRO_DEFAULT_DRIVER).
QString nomeDriverPadrao();

// Database, user, password and driver of the main connection. An unknown
// driver or an empty "SERVER NAME" raises Erro naming the problem.
ParametrosConexao parametrosDaDescricao(const DescricaoConexao &d);

// "DEFAULT COMPANY" as a company code: empty or not a number gives 0.
double empresaDoTexto(const QString &texto);

} // namespace rastro
