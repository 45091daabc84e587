// The connection description a host hands over: any 8-bit text.
#include "alvo_fuzz.h"
#include "db/conexao.h"
#include "db/erro.h"
#include "frame/descricao_conexao.h"

using namespace rastro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const DescricaoConexao d = DescricaoConexao::deTexto8Bits(fuzz::bytes(dados, tamanho));
    for (const auto &[nome, valor] : d.linhas()) {
        RASTRO_FUZZ_EXIGIR(!nome.contains(u'\r') && !nome.contains(u'\n'));
        RASTRO_FUZZ_EXIGIR(!valor.contains(u'\r') && !valor.contains(u'\n'));
        RASTRO_FUZZ_EXIGIR(d.possui(nome));
    }
    try {
        const ParametrosConexao p = parametrosDaDescricao(d);
        RASTRO_FUZZ_EXIGIR(!p.banco.isEmpty());
    } catch (const Erro &) {
        // A clear refusal is what a bad description gets.
    }
    const double empresa = empresaDoTexto(d.valor(QString::fromLatin1(NomeEmpresaPadrao)));
    RASTRO_FUZZ_EXIGIR(empresa == empresa); // never NaN
    return 0;
}
