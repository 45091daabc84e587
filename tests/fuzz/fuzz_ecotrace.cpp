// ECOTRACE answers: any text as the service's answer goes through the
// integration log's reading of it (JSON or not), the \u decoding of
// TFMXUtils and the JSON writer. What the writer escapes and the decoder
// turns back must still read as the same text.
#include "alvo_fuzz.h"
#include "db/conexao.h"
#include "ecotrace/fmx_ecotrace.h"
#include "ecotrace/fmx_utils.h"
#include "ecotrace/json_escrita.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <memory>

using namespace rastro;

namespace {
std::unique_ptr<Conexao> conexao;
std::unique_ptr<TFMXEcoTrace> cliente;

// The text of a JSON string literal, as a JSON reader sees it.
QString lerTextoJson(const QString &literal, bool *ok)
{
    QJsonParseError erro{};
    const QJsonDocument d = QJsonDocument::fromJson((QStringLiteral("[\"") + literal + QStringLiteral("\"]")).toUtf8(), &erro);
    *ok = erro.error == QJsonParseError::NoError && d.isArray() && d.array().size() == 1 && d.array().at(0).isString();
    return *ok ? d.array().at(0).toString() : QString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    // The log row cannot be written on an empty database: its warning is expected.
    QLoggingCategory::setFilterRules(QStringLiteral("rastro.*=false"));
    conexao = std::make_unique<Conexao>();
    ParametrosConexao p;
    p.driver = Driver::Sqlite;
    p.banco = QStringLiteral(":memory:");
    conexao->abrir(p);
    cliente = std::make_unique<TFMXEcoTrace>(QStringLiteral("127.0.0.1"), 9);
    cliente->setSQLConexao(conexao.get());
    // Released before Qt's own globals go at exit.
    std::atexit([] {
        cliente.reset();
        conexao.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString texto = QString::fromUtf8(fuzz::bytes(dados, tamanho));
    // The answer as the integration log reads it (errors are swallowed there).
    cliente->GravarLogIntegracao(QStringLiteral("{}"), texto);
    // The \u decoding on arbitrary text.
    (void)TFMXUtils::ReplaceHexToString(texto);
    // The writer's escapes read back as the text, before and after decoding.
    bool ok = false;
    const QString escapado = escaparTextoJson(texto);
    RASTRO_FUZZ_EXIGIR(lerTextoJson(escapado, &ok) == texto && ok);
    RASTRO_FUZZ_EXIGIR(lerTextoJson(TFMXUtils::ReplaceHexToString(escapado), &ok) == texto && ok);
    RASTRO_FUZZ_EXIGIR(lerTextoJson(escaparTextoJsonMinimo(texto), &ok) == texto && ok);
    const QJsonDocument erro = QJsonDocument::fromJson(TFMXEcoTrace::MontarJSONErro(texto).toUtf8());
    RASTRO_FUZZ_EXIGIR(erro.isObject() && erro.object().value(QStringLiteral("msg")).toString() == texto);
    return 0;
}
