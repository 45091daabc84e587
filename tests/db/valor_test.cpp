/*
 * Checks Valor's null and equality rules and its conversions. A default Valor is null and equals
 * Valor::nulo(), but is neither zero nor an empty string. Numbers compare by value across integer
 * and double but never equal text. deVariant makes a string a date only when the whole text parses
 * as one.
 */
#include "valor.h"

#include <gtest/gtest.h>

using namespace rastro;

TEST(Valor, NuloEComparacoes)
{
    Valor nuncaAtribuido;
    EXPECT_TRUE(nuncaAtribuido.isNull());
    EXPECT_EQ(nuncaAtribuido, Valor::nulo());
    EXPECT_NE(Valor::nulo(), Valor(0));
    EXPECT_NE(Valor::nulo(), Valor(QString()));
    EXPECT_EQ(Valor(3), Valor(3.0));
    EXPECT_NE(Valor(3), Valor(QStringLiteral("3")));
    EXPECT_EQ(Valor(QDate(2026, 12, 15)), Valor(QDateTime(QDate(2026, 12, 15), QTime(0, 0))));
}

TEST(Valor, Conversoes)
{
    EXPECT_EQ(Valor(QStringLiteral(" 12.5 ")).comoNumero(), 12.5);
    EXPECT_EQ(Valor(QStringLiteral("12,5")).comoNumero(), 12.5);
    // Text that is not a number converts to 0 rather than failing, and a comma is accepted as the
    // decimal separator ("12,5" gives 12.5).
    EXPECT_EQ(Valor(QStringLiteral("abc")).comoNumero(), 0);
    EXPECT_EQ(Valor(qint64(1234567890123)).comoTexto(), QStringLiteral("1234567890123"));
    EXPECT_EQ(Valor(2.5).comoTexto(), QStringLiteral("2.5"));
    EXPECT_EQ(Valor(QStringLiteral("2026-12-15 08:30:00")).comoDataHora(),
              QDateTime(QDate(2026, 12, 15), QTime(8, 30)));
    EXPECT_TRUE(Valor::deVariant(QVariant(QStringLiteral("2026-12-15 00:00:00"))).isData());
    EXPECT_TRUE(Valor::deVariant(QVariant(QStringLiteral("2026-12-15 x"))).isTexto());
    EXPECT_TRUE(Valor::deVariant(QVariant(qint64(7))).isInteiro());
    EXPECT_TRUE(Valor::deVariant(QVariant()).isNull());
}
