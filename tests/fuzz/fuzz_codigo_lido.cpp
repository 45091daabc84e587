// Read codes through the station: each line of the input arrives from the
// reader line (ProcessarCodigoLido: commands, prefixes, ear tags, badges,
// SISBOV serials), on the demo database with a lot picked, as company 1's
// operator at ESTACAO01 works. The station keeps its state from one input
// to the next, as it does on the line; its refusals are messages.
#include "alvo_fuzz.h"
#include "conducao_estacao.h"
#include "support/banco_teste.h"

#include <QLoggingCategory>
#include <memory>

using namespace rastro;

namespace {
std::unique_ptr<teste::BancoDemoTeste> banco;
std::unique_ptr<conducao::EstacaoConduzida> estacao;
std::vector<qint64> lotes;
size_t lote = 0;

bool escolherLote()
{
    for (size_t n = 0; n < lotes.size(); ++n, lote = (lote + 1) % lotes.size())
        if (estacao->escolherLote(lotes[lote]))
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("rastro.*=false"));
    OpcoesDemo o = teste::opcoesBancoTeste();
    o.integracaoEcotrace = false;
    banco = std::make_unique<teste::BancoDemoTeste>(o);
    estacao = std::make_unique<conducao::EstacaoConduzida>(banco->conexao(), banco->dataAbate(),
                                                           banco->pasta() + QStringLiteral("/etiquetas.prn"));
    for (const conducao::LoteConduzido &l : estacao->lotesDoDia())
        lotes.push_back(l.id);
    RASTRO_FUZZ_EXIGIR(!lotes.empty());
    RASTRO_FUZZ_EXIGIR(escolherLote());
    // Released before Qt's own globals go at exit.
    std::atexit([] {
        estacao.reset();
        banco.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho > 4096)
        return 0;
    const QString texto = QString::fromUtf8(fuzz::bytes(dados, tamanho));
    for (const QString &codigo : texto.split(u'\n')) {
        estacao->lerCodigo(codigo);
        estacao->dialogos.limpar();
        // A closed lot (or none) is the operator's F3 again.
        if (!estacao->e().operacaoTela.selecionouLoteAbate)
            escolherLote();
    }
    RASTRO_FUZZ_EXIGIR(!estacao->conexao().emTransacao());
    return 0;
}
