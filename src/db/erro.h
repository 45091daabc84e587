#pragma once
// Error types shared by every layer. Errors are exceptions carrying the
// message the operator or the host is shown; they are caught only at an
// operation's boundary.
#include <QString>
#include <stdexcept>

namespace rastro {

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString &mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

// A failure reported by the database (or by the statement translation).
class ErroBanco : public Erro {
public:
    using Erro::Erro;
};

// Ends an operation without showing anything: the boundary swallows it,
// but a caller inside a transaction still sees a failure.
class AbortoSilencioso : public Erro {
public:
    AbortoSilencioso() : Erro(QStringLiteral("Operation aborted")) {}
};

} // namespace rastro
