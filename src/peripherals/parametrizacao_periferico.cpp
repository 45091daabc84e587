/*
 * Loads one station's peripheral parameters from the database and turns its text codes into the
 * parameter enums. CarregarParametrizacaoPeriferico runs the query for the station and the
 * company. When a row comes back, it fills every field from a column through small converters;
 * with no row, it returns the structure as default-constructed.
 */
#include "parametrizacao_periferico.h"

#include "consulta.h"

namespace rastro {

namespace {

// These converters fix how each kind of column is read: upper-cased text, the first character
// only, a flag that is true only for exactly 1, a 32-bit integer, and a real.
QString maiusculas(const Valor &v) { return v.comoTexto().toUpper(); }
QString primeiroCaractere(const Valor &v) { return v.comoTexto().left(1); }
bool igualUm(const Valor &v) { return v.comoInteiro() == 1; }
qint32 inteiro(const Valor &v) { return qint32(v.comoInteiro()); }
double real(const Valor &v) { return v.comoNumero(); }

} // namespace

// The text is compared after upper-casing, so "ímpar" matches "ÍMPAR", but "impar" without the
// accent does not. Any text not listed, the empty one included, gives ppEspaco.
TParidadePeriferico ConverterParidade(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QStringLiteral("NENHUM"))
        return ppNenhum;
    if (t == QStringLiteral("PAR"))
        return ppPar;
    if (t == QStringLiteral("ÍMPAR"))
        return ppImpar;
    if (t == QStringLiteral("MARCA"))
        return ppMarca;
    return ppEspaco;
}

// Any text other than hardware or software, in any case, the empty one included, gives cfNenhum.
TControleFluxo ConverterControleFluxo(const QString &texto)
{
    const QString t = texto.toUpper();
    if (t == QStringLiteral("HARDWARE"))
        return cfHardware;
    if (t == QStringLiteral("SOFTWARE"))
        return cfSoftware;
    return cfNenhum;
}

QString SqlParametrizacaoPeriferico()
{
    // The station and company values are bound as named parameters in
    // CarregarParametrizacaoPeriferico.
    return QStringLiteral("select p.* from orbis_pcp.parametro_balanca p "
                          "where estacao = :nomeEstacao and codigo_empresa = :codigoEmpresa");
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(Conexao &conexao, qint32 codigoEmpresa,
                                                           const QString &nomeEstacao)
{
    TParametrizacaoPeriferico p;

    Consulta q(conexao);
    q.setSql(SqlParametrizacaoPeriferico());
    q.setTexto(QStringLiteral("nomeEstacao"), nomeEstacao);
    q.setInteiro(QStringLiteral("codigoEmpresa"), codigoEmpresa);
    q.abrir();
    // With no row every field keeps its default; Parametrizado is set only past this point.
    if (q.vazia())
        return p;

    auto c = [&q](const char *nome) { return q.campo(QString::fromLatin1(nome)); };

    p.Parametrizado = true;
    p.ArmazenaBuffer = igualUm(c("ARMAZENA_BUFFER"));
    p.Balanca = maiusculas(c("BALANCA"));
    p.PortaComunicacao = maiusculas(c("PORTA"));
    p.TempoEspera = inteiro(c("SLEEP"));
    // Only the first character of these columns is kept; an empty value gives an empty string.
    p.CaracterEstab = primeiroCaractere(c("CARACTER_ESTAB"));
    p.CaracterOsc = primeiroCaractere(c("CARACTER_ZERADA"));
    p.MascaraStringPeso = c("MASCARA_STRING_PESO").comoTexto();
    p.UtilizaEstabilizacaoBalanca = inteiro(c("UTILIZA_ESTABILIZACAO_BALANCA"));
    p.UtilizaEstabilizacaoBalancao = inteiro(c("UTILIZA_ESTABILIZACAO_BALANCAO"));
    p.TamanhoString = inteiro(c("TAMANHO_STRING"));
    p.NumeroDecimais = inteiro(c("NUMERO_DECIMAIS"));
    // These two columns are read as numbers, while the reader start and end string columns below
    // are kept as text.
    p.CaracterInicio = inteiro(c("INICIO_STRING"));
    p.CaracterFim = inteiro(c("FIM_STRING"));
    p.PosicoesInicioPeso = inteiro(c("POSICOES_PESO"));
    p.PosicoesInicioEstab = inteiro(c("POSICOES_ESTAB"));
    p.QuantidadeVerificacaoPeso = inteiro(c("QUANTIDADE_VERIFICACAO_PESO"));
    // Read as a whole number and kept as a real.
    p.VariacaoVerificacaoPeso = double(inteiro(c("VARIACAO_VERIFICACAO_PESO")));
    p.BitsSegundos = inteiro(c("BITS_SEGUNDOS"));
    p.BitsDados = inteiro(c("BITS_DADOS"));
    // Stop bits are read as a real, so a value of 1.5 survives.
    p.BitsParada = real(c("BITS_PARADA"));
    p.Paridade = ConverterParidade(c("Paridade").comoTexto());
    p.ControleFluxo = ConverterControleFluxo(c("Controle_Fluxo").comoTexto());

    p.PortaComunicacaoLeitor = maiusculas(c("PORTA_LEITOR"));
    // Kept as stored, not upper-cased. Reader activation compares it exactly with "S", so "s" in
    // the database leaves reader 1 off.
    p.TipoLeitor = c("TIPO_LEITOR").comoTexto();
    p.StringInicioLeitor = c("STRING_INICIO_LEITOR").comoTexto();
    p.StringFimLeitor = c("STRING_FIM_LEITOR").comoTexto();
    p.BitsSegundosLeitor = inteiro(c("BITS_SEGUNDOS_LEITOR"));
    p.BitsDadosLeitor = inteiro(c("BITS_DADOS_LEITOR"));
    p.BitsParadaLeitor = real(c("BITS_PARADA_LEITOR"));
    p.ParidadeLeitor = ConverterParidade(c("Paridade_Leitor").comoTexto());
    p.ControleFluxoLeitor = ConverterControleFluxo(c("Controle_Fluxo_Leitor").comoTexto());
    p.EnviarFeedBackLeitorSerial = inteiro(c("ENVIAR_FEEDBACK_LEITOR_SERIAL"));

    // Kept as an integer; reader 2 starts only when this is 1 and TipoLeitor2 is exactly "S".
    p.AtivaLeitor2 = inteiro(c("ATIVA_LEITOR_2"));
    p.PortaComunicacaoLeitor2 = maiusculas(c("PORTA_LEITOR_2"));
    p.TipoLeitor2 = c("TIPO_LEITOR_2").comoTexto();
    p.StringInicioLeitor2 = c("STRING_INICIO_LEITOR_2").comoTexto();
    p.StringFimLeitor2 = c("STRING_FIM_LEITOR_2").comoTexto();
    p.BitsSegundosLeitor2 = inteiro(c("BITS_SEGUNDOS_LEITOR_2"));
    p.BitsDadosLeitor2 = inteiro(c("BITS_DADOS_LEITOR_2"));
    p.BitsParadaLeitor2 = real(c("BITS_PARADA_LEITOR_2"));
    p.ParidadeLeitor2 = ConverterParidade(c("Paridade_Leitor_2").comoTexto());
    p.ControleFluxoLeitor2 = ConverterControleFluxo(c("Controle_Fluxo_Leitor_2").comoTexto());
    p.EnviarFeedBackLeitorSerial2 = inteiro(c("ENV_FEEDBACK_LEITOR_SERIAL_2"));

    p.PortaComunicacaoLeitorPH = maiusculas(c("PORTA_LEITOR_PH"));
    p.TipoLeitorPH = c("TIPO_LEITOR_PH").comoTexto();
    p.BitsSegundosLeitorPH = inteiro(c("BITS_SEGUNDOS_LEITOR_PH"));
    p.BitsDadosLeitorPH = inteiro(c("BITS_DADOS_LEITOR_PH"));
    p.BitsParadaLeitorPH = real(c("BITS_PARADA_LEITOR_PH"));
    p.ParidadeLeitorPH = ConverterParidade(c("Paridade_Leitor_PH").comoTexto());
    p.ControleFluxoLeitorPH = ConverterControleFluxo(c("Controle_Fluxo_Leitor_PH").comoTexto());
    p.TerminalPossuiLeitorPH = inteiro(c("UTILIZA_LEITOR_PH"));
    p.StringInicioLeitorPH = c("STRING_INICIO_LEITOR_PH").comoTexto();
    p.StringFimLeitorPH = c("STRING_FIM_LEITOR_PH").comoTexto();
    p.TamanhoMedicaoPH = inteiro(c("TAMANHO_MEDICAO_PH"));
    p.PosicaoInicioMedicaoPH = inteiro(c("POSICAO_INICIO_MEDICAO_PH"));
    p.NumeroDecimaisMedicaoPH = inteiro(c("NUMERO_DECIMAIS_MEDICAO_PH"));
    // Stored as a flag that is true only for 1. TerminalSemPortaSerial below keeps its integer,
    // and any non-zero value there skips both serial readers.
    p.UsaSpoolImpressaoEtiqueta = igualUm(c("USA_SPOOL_IMPRESSAO_ETIQUETA"));
    p.TerminalSemPortaSerial = inteiro(c("TERMINAL_SEM_PORTA_SERIAL"));
    p.terminalDIF = inteiro(c("TERMINAL_DIF"));
    return p;
}

} // namespace rastro
