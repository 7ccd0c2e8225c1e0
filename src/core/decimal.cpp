#include "core/decimal.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"

namespace talvoran {
namespace {

using Wide = __int128;
constexpr int max_whole_digits = 20;

constexpr Wide power_of_ten(int exponent) {
    return exponent <= 0 ? 1 : 10 * power_of_ten(exponent - 1);
}

Wide magnitude(Wide value) {
    return value < 0 ? -value : value;
}

Wide divide_rounding(Wide dividend, Wide divisor) {
    const Wide quotient = (magnitude(dividend) + magnitude(divisor) / 2) / magnitude(divisor);
    return (dividend < 0) == (divisor < 0) ? quotient : -quotient;
}

[[noreturn]] void fail_out_of_range() {
    fail("Číslo je mimo povolený rozsah.");
}

}  // namespace

Decimal Decimal::from_units(Units units) {
    static constexpr Wide limit = power_of_ten(max_whole_digits + precision);
    if (magnitude(units) > limit) fail_out_of_range();
    Decimal result;
    result.units_ = units;
    return result;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const std::string_view whole = text.substr(0, text.find('.'));
    const std::string_view fraction = text.substr(std::min(whole.size() + 1, text.size()));
    std::string digits = std::string(whole).append(fraction);
    if (!is_all_digits(digits) || whole.size() > max_whole_digits) return std::nullopt;

    digits.resize(whole.size() + precision + 1, '0');
    Wide tenths_of_units = 0;
    for (const char digit : digits) tenths_of_units = tenths_of_units * 10 + (digit - '0');
    return from_units(divide_rounding(tenths_of_units, negative ? -10 : 10));
}

Decimal Decimal::from_double(double number) {
    // The shortest text is the number that was meant: 1.005 stays 1.005, whatever its binary neighbour is.
    auto value = parse(fmt::format("{}", number));
    if (!value) value = parse(fmt::format("{:.9f}", number));
    if (!value) fail_out_of_range();
    return *value;
}

Decimal Decimal::rounded(int decimals) const {
    const Wide step = power_of_ten(precision - decimals);
    return from_units(divide_rounding(units_, step) * step);
}

std::string Decimal::to_string(int decimals) const {
    const Wide units = rounded(decimals).units_;
    std::string text = fmt::format("{}{}", units < 0 ? "-" : "", magnitude(units) / units_per_whole);
    if (decimals <= 0) return text;
    std::string fraction = fmt::format("{:0{}}", magnitude(units) % units_per_whole, precision);
    fraction.resize(static_cast<std::size_t>(decimals), '0');
    return text + '.' + fraction;
}

std::string Decimal::to_string() const {
    std::string text = to_string(precision);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) text.pop_back();
    return text;
}

double Decimal::to_double() const {
    return parse_double(to_string()).value();
}

Decimal operator*(Decimal a, Decimal b) {
    Wide product = 0;
    if (__builtin_mul_overflow(a.units_, b.units_, &product) || magnitude(product / 10) > power_of_ten(36)) {
        fail_out_of_range();
    }
    return Decimal::from_units(divide_rounding(product, Decimal::units_per_whole));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.units_ == 0) fail("Nelze dělit nulou.");
    return Decimal::from_units(divide_rounding(a.units_ * Decimal::units_per_whole, b.units_));
}

}  // namespace talvoran
