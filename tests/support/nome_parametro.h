#pragma once
// Readable names for the cases of parameterised tests (the third argument
// of INSTANTIATE_TEST_SUITE_P), so that CTest and GoogleTest show
// "Casos/TraducaoSqlite.TraduzComoEsperado/3_SELECT_SYSDATE_FROM_DUAL"
// instead of the bytes of the case.
//
//   INSTANTIATE_TEST_SUITE_P(Casos, Tabela, ::testing::Values(...),
//       [](const ::testing::TestParamInfo<Caso> &i) { return rastro::teste::nomeCaso(i.param.descricao); });
//   // a case named by its input, which another case may repeat:
//       [](const ::testing::TestParamInfo<Caso> &i) { return rastro::teste::nomeCaso(i.index, i.param.texto); });
#include <QString>
#include <string>

namespace rastro::teste {

// Letters and digits of the text (accents dropped), every other run of
// characters as one "_", at most `maximo` characters; "vazio" when nothing
// is left.
inline std::string nomeCaso(const QString &texto, int maximo = 48)
{
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    std::string nome;
    bool separar = false;
    for (const QChar c : decomposto) {
        const char16_t u = c.unicode();
        const bool valido = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (valido) {
            if (separar && !nome.empty())
                nome += '_';
            separar = false;
            nome += char(u);
            if (int(nome.size()) >= maximo)
                break;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            separar = true;
        }
    }
    return nome.empty() ? std::string("vazio") : nome;
}

inline std::string nomeCaso(const char *texto, int maximo = 48)
{
    return nomeCaso(QString::fromUtf8(texto), maximo);
}

// The case's position first, so that inputs that read alike stay distinct.
inline std::string nomeCaso(size_t indice, const QString &texto, int maximo = 48)
{
    return std::to_string(indice) + '_' + nomeCaso(texto, maximo);
}

inline std::string nomeCaso(size_t indice, const char *texto, int maximo = 48)
{
    return nomeCaso(indice, QString::fromUtf8(texto), maximo);
}

} // namespace rastro::teste
