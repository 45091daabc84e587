#pragma once
// Shared routines of the module. The database routines run one statement on
// the main connection (DBXConnection of the global data module), or on the
// connection passed first; each creates and frees its own query object and
// lets the database error propagate.
#include "valor.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace rastro {

class Conexao;

// --- station name -----------------------------------------------------------

// The station (terminal) name: the "ClientName" environment variable when
// usable (shorter than 16 characters, trimmed not empty, not "Console", at
// least 4 characters), else the computer name; upper case.
QString NomeEstacao();
// As NomeEstacao, reading the whole variable, and also falling back to the
// computer name when the variable holds "?" or "ÿ".
QString NomeEstacaoVerificado();
// The computer name: the host name cut to 15 characters.
QString NomeComputador();

// --- database routines --------------------------------------------------------

QDateTime DataHoraServidor();
QDateTime DataHoraServidor(Conexao &c);

int EmpresaCorrente();
int EmpresaCorrente(Conexao &c);

// Makes `empresa` the working company of the database session.
void DefinirEmpresaSessao(double empresa);
void DefinirEmpresaSessao(Conexao &c, double empresa);

// The named column of the first row of ORBIS.CONFIG_ORBIS; Null when the
// table has no row. `coluna` must be an identifier.
Valor BuscarConfiguracao(const QString &coluna);
Valor BuscarConfiguracao(Conexao &c, const QString &coluna);

// The next value of a sequence ("SCHEMA.NAME", trimmed). Any failure of the
// statement raises "Sequence <name> não existe!".
double ProximoValorSequence(const QString &nome);
double ProximoValorSequence(Conexao &c, const QString &nome);

// The first column of the first row of `tabela` where `colunaChave` equals
// `chave`, as text; Null when there is no row. `tabela`, `coluna` and
// `colunaChave` must be identifiers. `condicao`, when not empty, is added as
// "AND (<condicao>)": it is SQL text by design (the label layouts carry it)
// and must never be built from operator input.
Valor BuscarValorCampo(const QString &tabela, const QString &coluna, const QString &colunaChave,
                       const Valor &chave, const QString &condicao = QString());
Valor BuscarValorCampo(Conexao &c, const QString &tabela, const QString &coluna,
                       const QString &colunaChave, const Valor &chave,
                       const QString &condicao = QString());
// The statement BuscarValorCampo sends (one line, or two with a condition).
QString SqlBuscarValorCampo(const QString &tabela, const QString &coluna, const QString &colunaChave,
                            const QString &condicao);

// Scratch table ORBIS.CLAUSULA_IN for IN lists.
void LimparClausulaIn(int chave);
void LimparClausulaIn(Conexao &c, int chave);
// The column follows the value's type: an 8-bit unsigned, 16-bit or 32-bit
// integer, a float or a double goes to NUMERO; a QDate or QDateTime to DATA;
// a QString or QByteArray to CARACTER. Anything else (a 64-bit integer, a
// null or invalid QVariant, a bool, ...) sends nothing and raises
// "Tipo de dado inválido!". Pass a number read from a query as a double
// (QVariant(valor.comoNumero())).
void InserirClausulaIn(int chave, const QVariant &valor);
void InserirClausulaIn(Conexao &c, int chave, const QVariant &valor);

// Records that a label layout was used.
void RegistrarUsoLayout(double idLayoutExp);
void RegistrarUsoLayout(Conexao &c, double idLayoutExp);

// --- SQL names ----------------------------------------------------------------

// True for an identifier: letters, digits, "_", "$" and "#", starting with a
// letter, optionally qualified with dots (SCHEMA.NAME).
bool IdentificadorSqlValido(const QString &nome);
// Raises Erro("<o que> inválido: ...") unless `nome` is an identifier.
void ValidarIdentificadorSql(const QString &nome, const QString &oQue);

// --- texts --------------------------------------------------------------------

// Each pair of hexadecimal digits is one byte; the bytes are read as UTF-16
// code units, low byte first. Decoding stops at the first pair that is not
// hexadecimal; an odd last digit or byte is dropped.
QString HexParaTexto(const QByteArray &hex);

// True when any character lies outside "0" to "9"; false for an empty text.
bool PossuiNaoDigito(const QString &texto);

// --- toolbar layout -----------------------------------------------------------

struct ControleBarra {
    int tag = 0;
    bool visivel = true;
    int largura = 0;
};

// For i = 0 .. n-1, the first control whose tag is i, if visible, gets the
// running left position (from 0) and adds its width to it. The result has
// one entry per control, in the input's order: the new left edge, or no
// value for a control that is not moved (hidden, or tag outside 0 .. n-1,
// or not the first with its tag). The window applies the result.
std::vector<std::optional<int>> OrganizarBarraFerramentas(const std::vector<ControleBarra> &controles);

} // namespace rastro
