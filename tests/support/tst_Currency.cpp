/*
 * Checks Currency, a fixed-point money type kept as a 64-bit raw count of ten-thousandths, and
 * Exato, the exact intermediate its products and quotients go through. Parsing accepts '.' or ','
 * as the separator, surrounding blanks, a sign and an exponent. Digits past four places are
 * rounded half to even, and anything else, including out-of-range values, gives an empty optional.
 * Arithmetic rounds back to four places half to even, while Vezes keeps the whole product. The
 * type is registered under the name "Currency" for QVariant.
 */
#include "support/Currency.h"
#include "ImprimeQt.h"
#include "support/uErros.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {
// Dereferences without checking, so only valid literals may go through it.
Currency C(const char* texto) { return *Currency::Parse(QString::fromUtf8(texto)); }
}  // namespace

TEST(Currency, ParseEFormato)
{
    struct Caso
    {
        const char* texto;
        int64_t raw;
        bool valido;
    };
    // Raw 1.5 rounds to 2 and raw 2.5 also rounds to 2, the even neighbour; raw 0.5 rounds to 0.
    // "1e2" is 100, that is 1000000 raw.
    const Caso casos[] = {
        {"1.5", 15000, true},        {"1,5", 15000, true},       {" -0.0001 ", -1, true},
        {"+3", 30000, true},         {"0.00005", 0, true},       {"0.00015", 2, true},  // ties to even
        {"0.00025", 2, true},        {"-0.00015", -2, true},     {"1e2", 1000000, true},
        {"1.2.3", 0, false},         {"", 0, false},             {"abc", 0, false},
        {"1 000", 0, false},         {"-", 0, false},            {"1,5.0", 0, false},
        {"99999999999999999999", 0, false},  // out of range
    };
    for (const Caso& c : casos) {
        auto v = Currency::Parse(QString::fromUtf8(c.texto));
        ASSERT_EQ(v.has_value(), c.valido) << c.texto;
        if (c.valido) {
            EXPECT_EQ(v->Raw(), c.raw) << c.texto;
        }
    }

    // Without a place count, trailing zeros are dropped. With a count, the value is rounded half
    // to even: raw 123450 (12.345) gives "12.34". A result that rounds to zero loses its sign.
    EXPECT_EQ(Currency::FromRaw(123400).ToString(), QStringLiteral("12.34"));
    EXPECT_EQ(Currency::FromRaw(-5000).ToString(), QStringLiteral("-0.5"));
    EXPECT_EQ(Currency(3).ToString(), QStringLiteral("3"));
    EXPECT_EQ(Currency::FromRaw(-1).ToString(), QStringLiteral("-0.0001"));
    EXPECT_EQ(Currency::FromRaw(123450).ToString(2), QStringLiteral("12.34"));
    EXPECT_EQ(Currency::FromRaw(123450).ToString(2, u','), QStringLiteral("12,34"));
    EXPECT_EQ(Currency::FromRaw(-49).ToString(2), QStringLiteral("0.00"));  // no "-0.00"
    EXPECT_EQ(Currency(7).ToString(4), QStringLiteral("7.0000"));

    // FromDouble rounds to four places. A value beyond the 64-bit range throws EConvertError.
    EXPECT_EQ(Currency::FromDouble(0.1).Raw(), 1000);
    EXPECT_EQ(Currency::FromDouble(2.675).Raw(), 26750);
    EXPECT_THROW(Currency::FromDouble(1e300), EConvertError);
}

// Arredonda rounds half to even only on an exact tie. -2.3551 is past the half and goes to -2.36,
// and 9.9999 at three places carries into 10. Trunca always cuts toward zero.
TEST(Currency, ArredondaETrunca)
{
    struct Caso
    {
        const char* valor;
        int casas;
        const char* arredondado;
        const char* truncado;
    };
    const Caso casos[] = {
        {"2.345", 2, "2.34", "2.34"},  {"2.355", 2, "2.36", "2.35"},  {"-2.345", 2, "-2.34", "-2.34"},
        {"-2.3551", 2, "-2.36", "-2.35"}, {"0.5", 0, "0", "0"},        {"1.5", 0, "2", "1"},
        {"-1.5", 0, "-2", "-1"},       {"1.2345", 4, "1.2345", "1.2345"}, {"9.9999", 3, "10", "9.999"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(C(c.valor).Arredonda(c.casas), C(c.arredondado)) << c.valor;
        EXPECT_EQ(C(c.valor).Trunca(c.casas), C(c.truncado)) << c.valor;
    }
}

TEST(Currency, ProdutosEQuocientes)
{
    // Each product is rounded to four places half to even. 10/3 gives 3.3333, and -2/3 gives
    // -0.6667 because its remainder is past the half. Dividing by zero throws EZeroDivide.
    EXPECT_EQ(C("1.2345") * C("2"), C("2.469"));
    EXPECT_EQ(C("0.0001") * C("0.5"), C("0"));       // 0.00005 -> even
    EXPECT_EQ(C("0.0003") * C("0.5"), C("0.0002"));  // 0.00015 -> even
    EXPECT_EQ(C("10") / C("3"), C("3.3333"));
    EXPECT_EQ(C("-2") / C("3"), C("-0.6667"));
    EXPECT_THROW(C("1") / Currency(), EZeroDivide);
    // Large values stay exact through the 128-bit intermediate.
    EXPECT_EQ(C("900000000") * C("1000"), C("900000000000"));
    EXPECT_THROW(C("900000000000") * C("900000000000"), EConvertError);

    // Exato keeps the product before any rounding.
    Exato p = C("12.3456").Vezes(C("7.8901"));
    EXPECT_EQ(p.ToString(), QStringLiteral("97.40801856"));
    EXPECT_EQ(p.ToCurrency(), C("97.408"));
    EXPECT_EQ((p / Exato(100)).ToString(), QStringLiteral("0.9740801856"));
    // Exato quotients carry twelve decimals, and the last one is rounded: 2/3 ends in ...667.
    EXPECT_EQ((Exato(1) / Exato(3)).ToString(), QStringLiteral("0.333333333333"));
    EXPECT_EQ((Exato(2) / Exato(3)).ToString(), QStringLiteral("0.666666666667"));
    EXPECT_EQ((Exato(-2) / Exato(3)).ToString(), QStringLiteral("-0.666666666667"));
    EXPECT_EQ((Exato(C("0.0001")) * Exato(C("0.0001"))).ToString(), QStringLiteral("0.00000001"));
    EXPECT_THROW(Exato(1) / Exato(), EZeroDivide);
    // Parsing rounds "1.00005" to 1.0000 half to even, so nothing is left to round up.
    EXPECT_EQ(Exato(C("1.00005")).ToCurrency(), C("1"));
    // Exato's raw unit is 10^-12, so adding 50000000 adds 0.00005 and makes the tie 1.00015, which
    // rounds to the even 1.0002.
    EXPECT_EQ(Exato::FromRaw(Exato(C("1.0001")).Raw() + 50000000).ToCurrency(), C("1.0002"));  // 1.00015 -> even
    EXPECT_EQ(Exato(C("-1.23456")).Trunca(2).ToString(), QStringLiteral("-1.23"));
    EXPECT_EQ(Exato(C("-1.235")).Arredonda(2).ToString(), QStringLiteral("-1.24"));
}

TEST(Currency, AtravessaQVariant)
{
    QVariant v = QVariant::fromValue(C("1.25"));
    EXPECT_EQ(v.value<Currency>(), C("1.25"));
    // Looking the type up by name works only because Currency is registered under that exact name.
    EXPECT_EQ(QMetaType::fromName("Currency"), QMetaType::fromType<Currency>());
}
