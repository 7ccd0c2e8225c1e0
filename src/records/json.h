#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/failure.h"

namespace talvoran {

/// A JSON value of unknown shape, such as a service's answer. What has a known shape is a record instead.
class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;
    /// A whole number beyond every integer kind, as written: no integer field takes it, and it stays a whole number.
    struct HugeInteger {
        std::string digits;
    };

    Json(std::nullptr_t = nullptr) {}
    Json(const char* text) : value_(std::string(text)) {}
    Json(std::string text) : value_(std::move(text)) {}
    Json(double number) : value_(number) {}
    Json(Array elements) : value_(std::move(elements)) {}
    Json(Object members) : value_(std::move(members)) {}
    Json(HugeInteger number) : value_(std::move(number)) {}
    template <std::integral Integer>
    Json(Integer number) {
        if constexpr (std::same_as<Integer, bool>) {
            value_ = number;
        } else if (std::in_range<std::int64_t>(number)) {
            value_ = static_cast<std::int64_t>(number);
        } else {
            value_ = static_cast<std::uint64_t>(number);
        }
    }

    /// The value as a `bool`, `std::int64_t`, `double`, `std::string`, `Array` or `Object`, or null when it is of
    /// another kind. Only integers too large for `std::int64_t` are `std::uint64_t`, and those too large for that a
    /// `HugeInteger`.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&value_);
    }
    template <class T>
    T* as() {
        return std::get_if<T>(&value_);
    }
    bool is_null() const { return as<std::monostate>() != nullptr; }
    /// Any kind of number.
    std::optional<double> number() const;

    const Json* find(std::string_view key) const;
    Json* find(std::string_view key);
    /// Null when this is no object or has no such member.
    const Json& operator[](std::string_view key) const;

    /// Where the value ended in the text that it was read from.
    std::size_t end_offset = 0;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object, HugeInteger>
        value_;
};

/// A fault at a known place of a JSON text.
class JsonFault : public Failure {
public:
    JsonFault(const std::string& message, std::size_t at) : Failure(message), offset(at) {}
    /// Fails with the message followed by the line and column.
    [[noreturn]] void fail_in(std::string_view text) const;

    std::size_t offset;
};

enum class MemberOrder {
    /// By key, and of a repeated key the last value.
    sorted,
    as_written,
};

/// Fails with the fault and its place.
Json parse_json(std::string_view text, MemberOrder order = MemberOrder::sorted);
std::optional<Json> try_parse_json(std::string_view text);

/// A value of an outside document as plain text: a text without its blanks, quotes and brackets, a list's texts
/// joined by ", ", anything else as JSON. Nothing for a missing value, null, "?" or what comes out empty.
std::optional<std::string> json_value_text(const Json* value);

}  // namespace talvoran
