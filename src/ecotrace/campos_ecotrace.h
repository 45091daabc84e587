#pragma once
// The field lists of the ECOTRACE messages, each in the order its members go
// out. Built once on first use and only read afterwards.
#include "de_dados_para_json.h"

namespace rastro {

const TListaCampos &CamposCorrelacionamento();
const TListaCampos &CamposClassificacaoAbate();
const TListaCampos &CamposEscalaAbate();
const TListaCampos &CamposNotaFiscal();
const TListaCampos &CamposAtualizaPesoResgate();
const TListaCampos &CamposAtualizaPeso();
const TListaCampos &CamposCancelaPeso();
const TListaCampos &CamposCodigoBarras();

} // namespace rastro
