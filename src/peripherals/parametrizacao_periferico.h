#pragma once
// The terminal's peripheral parameters: one row of ORBIS_PCP.PARAMETRO_BALANCA
// keyed by the station name and the company, describing the scale, the two
// serial code readers, the pH-meter reader and a few terminal flags.
#include <QString>
#include <QtGlobal>

namespace rastro {

class Conexao;

enum TParidadePeriferico : quint8 { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };

enum TControleFluxo : quint8 { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString PortaComunicacao;
    qint32 TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    qint32 UtilizaEstabilizacaoBalanca = 1;
    qint32 UtilizaEstabilizacaoBalancao = 1;
    qint32 TamanhoString = 0;
    qint32 NumeroDecimais = 0;
    qint32 CaracterInicio = 0;
    qint32 CaracterFim = 0;
    qint32 PosicoesInicioPeso = 0;
    qint32 PosicoesInicioEstab = 0;
    qint32 QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    qint32 BitsSegundos = 0;
    qint32 BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    // Reader 1: the barcode reader.
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    qint32 BitsSegundosLeitor = 0;
    qint32 BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    qint32 EnviarFeedBackLeitorSerial = 0;
    // Reader 2: the RFID reader.
    qint32 AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    qint32 BitsSegundosLeitor2 = 0;
    qint32 BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    qint32 EnviarFeedBackLeitorSerial2 = 0;
    // pH-meter reader.
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    qint32 BitsSegundosLeitorPH = 0;
    qint32 BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    qint32 TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    qint32 TamanhoMedicaoPH = 0;
    qint32 PosicaoInicioMedicaoPH = 0;
    qint32 NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    qint32 TerminalSemPortaSerial = 0;
    qint32 terminalDIF = 0;
};

// Parity text of the table: "NENHUM", "PAR", "ÍMPAR" (accented), "MARCA",
// compared upper-cased; any other text, the empty text included, is space parity.
TParidadePeriferico ConverterParidade(const QString &texto);

// Flow-control text: "NENHUM", "HARDWARE", "SOFTWARE" (upper-cased);
// any other text is no flow control.
TControleFluxo ConverterControleFluxo(const QString &texto);

// The statement that reads the terminal's row.
QString SqlParametrizacaoPeriferico();

// Reads the terminal's row. No row gives the defaults with Parametrizado
// false; a column missing from the table raises the database layer's error;
// database errors are not caught here.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(Conexao &conexao, qint32 codigoEmpresa,
                                                           const QString &nomeEstacao);

} // namespace rastro
