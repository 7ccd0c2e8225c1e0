#include "db/rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/numbers.h"
#include "db/error.h"

namespace talvoran {
namespace {

using Cell = Row::Cell;

std::string text_of(const Cell& cell) {
    if (const auto* text = std::get_if<std::string_view>(&cell)) return std::string(*text);
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
    if (const auto* large = std::get_if<std::uint64_t>(&cell)) return std::to_string(*large);
    return fmt::format("{}", std::get<double>(cell));
}

std::optional<ValueType::WideInteger> integer_of(const Cell& cell) {
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) return *whole;
    if (const auto* large = std::get_if<std::uint64_t>(&cell)) return *large;
    const auto decimal = Decimal::parse(text_of(cell));
    return decimal ? parse_integer(decimal->to_string()) : std::nullopt;
}

std::optional<double> floating_of(const Cell& cell) {
    const auto* number = std::get_if<double>(&cell);
    return number ? *number : parse_double(text_of(cell));
}

std::optional<Decimal> decimal_of(const Cell& cell) {
    const auto* number = std::get_if<double>(&cell);
    return number ? Decimal::from_double(*number) : Decimal::parse(text_of(cell));
}

template <class T, class Value>
bool store(void* target, const std::optional<Value>& value) {
    if (value) *static_cast<T*>(target) = static_cast<T>(*value);
    return value.has_value();
}

bool convert(const Cell& cell, void* target, const ValueType& type) {
    if (std::holds_alternative<std::monostate>(cell)) {
        if (type.kind == ValueType::optional) type.clear(target);
        return type.kind == ValueType::optional;
    }
    switch (type.kind) {
        case ValueType::optional:
            return convert(cell, type.append(target), type.element());
        case ValueType::text:
            *static_cast<std::string*>(target) = text_of(cell);
            return true;
        case ValueType::flag:
            return store<bool>(target, integer_of(cell));
        case ValueType::integer: {
            const auto number = integer_of(cell);
            return number && type.store(target, *number);
        }
        case ValueType::floating:
            return store<double>(target, floating_of(cell));
        case ValueType::decimal:
            return store<Decimal>(target, decimal_of(cell));
        default:
            throw std::logic_error("a list or a record cannot be read from a column; declare it no_column()");
    }
}

}  // namespace

void Row::read_cell(std::size_t column, void* target, const ValueType& type) const {
    const Cell& cell = cells_.at(column);
    if (convert(cell, target, type)) return;
    throw DbError(fmt::format("error occurred while decoding column \"{}\": {}", names_[column],
                              std::holds_alternative<std::monostate>(cell) ? "unexpected null" : "mismatched types"));
}

void Row::read_record(void* record, const Fields& fields) const {
    auto column = columns_of(fields).begin();
    for (const Field& field : fields.all()) {
        if (!field.column_name.empty()) read_cell(*column++, field.in(record), *field.type);
    }
}

const std::vector<std::size_t>& Row::columns_of(const Fields& fields) const {
    for (const auto& [known, columns] : resolved_) {
        if (known == &fields) return columns;
    }
    std::vector<std::size_t> columns;
    for (const Field& field : fields.all()) {
        if (field.column_name.empty()) continue;
        const auto name = std::ranges::find(names_, field.column_name);
        if (name == names_.end()) throw DbError("no column found for name: " + field.column_name);
        columns.push_back(static_cast<std::size_t>(name - names_.begin()));
    }
    return resolved_.emplace_back(&fields, std::move(columns)).second;
}

}  // namespace talvoran
