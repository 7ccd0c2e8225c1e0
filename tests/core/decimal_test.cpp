/*
 * Checks decimal amounts from reading through arithmetic to text. Values keep eight decimals, and
 * to_string rounds further only when given a number of places. Unreadable text gives an empty
 * optional, while division by zero and results out of range fail with a sentence.
 */
#include <gmock/gmock.h>

#include "core/decimal.h"
#include "core/failure.h"

namespace talvoran {
namespace {

// value() throws on an empty optional, so a mistyped sample stops the test instead of passing as
// zero.
Decimal read(std::string_view text) {
    return Decimal::parse(text).value();
}

TEST(Decimal, ReadsAndWritesExactAmounts) {
    EXPECT_EQ(read("12.5").to_string(2), "12.50");
    EXPECT_EQ(read("-0.5").to_string(), "-0.5");
    EXPECT_EQ(read("+7").to_string(), "7");
    EXPECT_EQ(read(".25").to_string(), "0.25");
    EXPECT_EQ(read("5.").to_string(), "5");
    EXPECT_EQ(read("0.000000005").to_string(), "0.00000001");  // eight decimals are kept
    EXPECT_EQ((read("0.1") + read("0.2")).to_string(), "0.3");
    // No spaces, decimal commas or exponents are accepted, and 21 digits are too many.
    for (const char* unreadable : {"", ".", "-", "1,5", "1.2.3", " 1", "1e5", "--1", "123456789012345678901"}) {
        EXPECT_EQ(Decimal::parse(unreadable), std::nullopt) << unreadable;
    }
}

// Halves move away from zero on both sides, and -0.004 rounded to two places loses its minus sign.
TEST(Decimal, RoundsHalvesAwayFromZero) {
    const std::tuple<std::string_view, int, std::string_view> cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},  {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},    {"1.005", 2, "1.01"},   {"-0.004", 2, "0.00"},
    };
    for (const auto& [amount, decimals, text] : cases) EXPECT_EQ(read(amount).to_string(decimals), text) << amount;
    EXPECT_EQ(Decimal::from_double(1.005).to_string(2), "1.01");  // the number meant, not its binary neighbour
    EXPECT_EQ(Decimal::from_double(1e16).to_string(), "10000000000000000");
    EXPECT_EQ(Decimal::from_double(0.00001).to_string(), "0.00001");
}

TEST(Decimal, MultipliesAndDividesPricesAndQuantities) {
    // The exact product is 13.596, rounded only when written.
    EXPECT_EQ((read("45.32") * read("0.3")).to_string(2), "13.60");
    EXPECT_EQ((read("1.02") * 350).to_string(), "357");
    EXPECT_EQ((read("10") / read("3")).to_string(), "3.33333333");
    EXPECT_EQ((read("-10") / read("4")).to_string(2), "-2.50");
    EXPECT_LT(read("-1"), read("0.5"));
    EXPECT_EQ(failure_of([] { read("1") / read("0"); }), "Nelze dělit nulou.");
    // Twenty nines can still be read, but their square is near 10^40 and must fail rather than
    // wrap around.
    const Decimal huge = read("99999999999999999999");
    EXPECT_EQ(failure_of([&] { huge* huge; }), "Číslo je mimo povolený rozsah.");
    EXPECT_EQ(failure_of([] { Decimal::from_double(std::numeric_limits<double>::infinity()); }),
              "Číslo je mimo povolený rozsah.");
}

}  // namespace
}  // namespace talvoran
