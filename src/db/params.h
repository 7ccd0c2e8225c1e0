#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/dates.h"
#include "core/decimal.h"

namespace talvoran {

/// Bytes that are no text. They are not copied, so they must outlive the statement.
struct Blob {
    std::string_view bytes;
};

/// The value of one `?`. An empty optional is NULL.
struct Param {
    Param(std::nullopt_t = std::nullopt) {}
    Param(const char* text) : value(std::string(text)) {}
    Param(std::string_view text) : value(std::string(text)) {}
    Param(std::string text) : value(std::move(text)) {}
    Param(Blob bytes) : value(bytes) {}
    Param(double number) : value(number) {}
    Param(Decimal number) : value(number) {}
    Param(const Date& date) : value(date.iso()) {}
    template <std::integral Integer>
    Param(Integer number) : value(static_cast<std::int64_t>(number)) {}
    template <class T>
    Param(const std::optional<T>& maybe) : Param(maybe ? Param(*maybe) : Param()) {}

    std::variant<std::monostate, std::int64_t, double, Decimal, std::string, Blob> value;
};

using Params = std::vector<Param>;

/// "?, ?, ?" for an `IN` list. For none it gives "NULL", which nothing equals.
std::string placeholders(std::size_t count);

/// A column and what to store in it. Keeping the two together spares counting question marks in wide tables.
struct Assignment {
    std::string_view column;
    Param value;
};
using Assignments = std::vector<Assignment>;

/// "`a` = ?, `b` = ?", with the values added to `params`.
std::string set_clause(const Assignments& assignments, Params& params);

namespace detail {

template <class T>
void add_param(Params& params, const T& value) {
    params.emplace_back(value);
}

template <class T>
void add_param(Params& params, const std::vector<T>& values) {
    params.insert(params.end(), values.begin(), values.end());
}

}  // namespace detail

/// A vector among the values fills one `?` per element.
template <class... Values>
Params params_of(const Values&... values) {
    Params params;
    params.reserve(sizeof...(values));
    (detail::add_param(params, values), ...);
    return params;
}

}  // namespace talvoran
