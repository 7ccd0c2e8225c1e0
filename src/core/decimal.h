#pragma once

#include <compare>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace talvoran {

/// An exact amount with eight decimals: enough for the product of a four-decimal price and quantity.
/// Halves round away from zero, as they do in the database. An amount out of range is a `Failure`.
class Decimal {
public:
    constexpr Decimal() = default;
    template <std::integral Integer>
    constexpr Decimal(Integer whole) : units_(static_cast<Units>(whole) * units_per_whole) {}

    /// Digits with an optional sign and decimal point; nothing is trimmed.
    static std::optional<Decimal> parse(std::string_view text);
    static Decimal from_double(double number);

    Decimal rounded(int decimals) const;
    /// Rounded to exactly this many decimals: "12.50".
    std::string to_string(int decimals) const;
    /// Without trailing zeros: "12.5".
    std::string to_string() const;
    double to_double() const;

    friend Decimal operator+(Decimal a, Decimal b) { return from_units(a.units_ + b.units_); }
    friend Decimal operator-(Decimal a, Decimal b) { return from_units(a.units_ - b.units_); }
    friend Decimal operator*(Decimal a, Decimal b);
    friend Decimal operator/(Decimal a, Decimal b);
    Decimal operator-() const { return from_units(-units_); }
    Decimal& operator+=(Decimal other) { return *this = *this + other; }
    Decimal& operator-=(Decimal other) { return *this = *this - other; }
    friend auto operator<=>(const Decimal&, const Decimal&) = default;

private:
    using Units = __int128;
    static constexpr int precision = 8;
    static constexpr Units units_per_whole = 100'000'000;

    static Decimal from_units(Units units);

    Units units_ = 0;
};

}  // namespace talvoran
