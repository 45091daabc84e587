/*
 * Builds and runs the CREATE TABLE statement for ORBIS_PCP.PARAMETRO_BALANCA from a fixed list of
 * column names and SQL types, skipping at most one column that the caller names. The list lives in
 * a function-local static, so every table built in a process uses the same columns in the same
 * order, and the builder reads it once per call.
 */
#pragma once
// The terminal-parameters table, built by the tests themselves so that a
// column can be left out.
#include "conexao.h"

#include <QList>
#include <QPair>
#include <QString>

namespace rastro::teste {

// Every column the loader reads, with its SQL type.
inline const QList<QPair<const char *, const char *>> &colunasParametroBalanca()
{
    // Built on the first call and kept for the rest of the process, so the returned reference
    // stays valid; the order here is the column order of the built table.
    static const QList<QPair<const char *, const char *>> c = {
        {"ARMAZENA_BUFFER", "NUMBER"},
        {"BALANCA", "VARCHAR2(30)"},
        {"PORTA", "VARCHAR2(30)"},
        {"SLEEP", "NUMBER"},
        {"CARACTER_ESTAB", "VARCHAR2(5)"},
        {"CARACTER_ZERADA", "VARCHAR2(5)"},
        {"MASCARA_STRING_PESO", "VARCHAR2(40)"},
        {"UTILIZA_ESTABILIZACAO_BALANCA", "NUMBER"},
        {"UTILIZA_ESTABILIZACAO_BALANCAO", "NUMBER"},
        {"TAMANHO_STRING", "NUMBER"},
        {"NUMERO_DECIMAIS", "NUMBER"},
        {"INICIO_STRING", "NUMBER"},
        {"FIM_STRING", "NUMBER"},
        {"POSICOES_PESO", "NUMBER"},
        {"POSICOES_ESTAB", "NUMBER"},
        {"QUANTIDADE_VERIFICACAO_PESO", "NUMBER"},
        {"VARIACAO_VERIFICACAO_PESO", "NUMBER"},
        {"BITS_SEGUNDOS", "NUMBER"},
        {"BITS_DADOS", "NUMBER"},
        {"BITS_PARADA", "NUMBER"},
        {"PARIDADE", "VARCHAR2(10)"},
        {"CONTROLE_FLUXO", "VARCHAR2(10)"},
        {"PORTA_LEITOR", "VARCHAR2(30)"},
        {"TIPO_LEITOR", "VARCHAR2(2)"},
        {"STRING_INICIO_LEITOR", "VARCHAR2(10)"},
        {"STRING_FIM_LEITOR", "VARCHAR2(10)"},
        {"BITS_SEGUNDOS_LEITOR", "NUMBER"},
        {"BITS_DADOS_LEITOR", "NUMBER"},
        {"BITS_PARADA_LEITOR", "NUMBER"},
        {"PARIDADE_LEITOR", "VARCHAR2(10)"},
        {"CONTROLE_FLUXO_LEITOR", "VARCHAR2(10)"},
        {"ENVIAR_FEEDBACK_LEITOR_SERIAL", "NUMBER"},
        {"ATIVA_LEITOR_2", "NUMBER"},
        {"PORTA_LEITOR_2", "VARCHAR2(30)"},
        {"TIPO_LEITOR_2", "VARCHAR2(2)"},
        {"STRING_INICIO_LEITOR_2", "VARCHAR2(10)"},
        {"STRING_FIM_LEITOR_2", "VARCHAR2(10)"},
        {"BITS_SEGUNDOS_LEITOR_2", "NUMBER"},
        {"BITS_DADOS_LEITOR_2", "NUMBER"},
        {"BITS_PARADA_LEITOR_2", "NUMBER"},
        {"PARIDADE_LEITOR_2", "VARCHAR2(10)"},
        {"CONTROLE_FLUXO_LEITOR_2", "VARCHAR2(10)"},
        {"ENV_FEEDBACK_LEITOR_SERIAL_2", "NUMBER"},
        {"PORTA_LEITOR_PH", "VARCHAR2(30)"},
        {"TIPO_LEITOR_PH", "VARCHAR2(2)"},
        {"BITS_SEGUNDOS_LEITOR_PH", "NUMBER"},
        {"BITS_DADOS_LEITOR_PH", "NUMBER"},
        {"BITS_PARADA_LEITOR_PH", "NUMBER"},
        {"PARIDADE_LEITOR_PH", "VARCHAR2(10)"},
        {"CONTROLE_FLUXO_LEITOR_PH", "VARCHAR2(10)"},
        {"UTILIZA_LEITOR_PH", "NUMBER"},
        {"STRING_INICIO_LEITOR_PH", "VARCHAR2(10)"},
        {"STRING_FIM_LEITOR_PH", "VARCHAR2(10)"},
        {"TAMANHO_MEDICAO_PH", "NUMBER"},
        {"POSICAO_INICIO_MEDICAO_PH", "NUMBER"},
        {"NUMERO_DECIMAIS_MEDICAO_PH", "NUMBER"},
        {"USA_SPOOL_IMPRESSAO_ETIQUETA", "NUMBER"},
        {"TERMINAL_SEM_PORTA_SERIAL", "NUMBER"},
        {"TERMINAL_DIF", "NUMBER"},
    };
    return c;
}

// CODIGO_EMPRESA and ESTACAO are outside the list and so can never be left out. A name that
// matches no listed column leaves the table whole.
inline void criarTabelaParametroBalanca(Conexao &c, const QString &semColuna = QString())
{
    // The two leading columns close without a comma, so each listed column can add its own ", "
    // prefix and the text stays well formed however many are skipped.
    QString ddl = QStringLiteral("CREATE TABLE ORBIS_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA NUMBER, ESTACAO VARCHAR2(30)");
    for (const auto &col : colunasParametroBalanca()) {
        // An exact, case-sensitive match of the whole name, so only that one column is dropped;
        // "SLEEP" drops SLEEP but "sleep" drops nothing.
        if (semColuna == QLatin1String(col.first))
            continue;
        // For example, the pair {"SLEEP", "NUMBER"} appends ", SLEEP NUMBER".
        ddl += QStringLiteral(", ") + QLatin1String(col.first) + QLatin1Char(' ') + QLatin1String(col.second);
    }
    ddl += QLatin1Char(')');
    // The whole statement is handed to the connection as a single text, with no bound parameters.
    c.executarDireto(ddl);
}

} // namespace rastro::teste
