/*
 * Reads the cells of a result's current row into C++ values described at run time by `ValueType`.
 * A record goes through `sources_of`, which finds each field's column by its alias and notes
 * whether their types fit, and then `read_field` for each field; plain values and tuples go by
 * position through `read_cell`, without that check. Both paths settle NULL first and then share
 * `convert`, whose false they turn into a `DbError` that names the column.
 */
#include "db/rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "core/numbers.h"
#include "db/error.h"

namespace talvoran {
namespace {

using Cell = Row::Cell;
using WideInteger = ValueType::WideInteger;

// The caller must have dealt with NULL: an empty cell would reach std::get<double> and throw
// std::bad_variant_access.
std::string text_of(const Cell& cell) {
    if (const auto* text = std::get_if<std::string_view>(&cell)) return std::string(*text);
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
    if (const auto* large = std::get_if<std::uint64_t>(&cell)) return std::to_string(*large);
    return fmt::format("{}", std::get<double>(cell));
}

std::optional<WideInteger> integer_of(const Cell& cell) {
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) return *whole;
    if (const auto* large = std::get_if<std::uint64_t>(&cell)) return *large;
    // A text or a double is read as a decimal and then as an integer; where either step fails,
    // there is no value.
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
    // Without a value the target stays as it was, and false tells the caller to fail.
    if (value) *static_cast<T*>(target) = static_cast<T>(*value);
    return value.has_value();
}

/// A record's flag is stored as TINYINT, so a wider value is no flag but a wrong column.
bool store_flag(void* target, const std::optional<WideInteger>& value, bool is_narrow) {
    // With `is_narrow`, 200 is refused though the column is an integer; without it, as for a plain
    // bool, 200 reads as true.
    return (!is_narrow || (value && *value >= -128 && *value <= 127)) && store<bool>(target, value);
}

/// False when the value does not fit. NULL is the caller's.
bool convert(const Cell& cell, void* target, const ValueType& type, bool is_record) {
    switch (type.kind) {
        case ValueType::optional:
            // The value is written where `append` points, by the rules of the element's type. NULL
            // does not come this far, as both readers clear the optional themselves.
            return convert(cell, type.append(target), type.element(), is_record);
        case ValueType::text:
            *static_cast<std::string*>(target) = text_of(cell);
            return true;
        case ValueType::flag:
            return store_flag(target, integer_of(cell), is_record);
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

bool fits(const ValueType& type, ColumnType::Kind column) {
    const bool is_integer = column == ColumnType::signed_integer || column == ColumnType::unsigned_integer;
    switch (type.kind) {
        case ValueType::optional:
            return fits(type.element(), column);
        case ValueType::text:
            return column == ColumnType::text;
        case ValueType::flag:
            return is_integer || column == ColumnType::bit;
        case ValueType::integer:
            // The sign is told by the first letter of the type's name, so a signed type's name
            // must begin with "i" and no unsigned one's may. An unsigned column never fits a
            // signed field, however small its values.
            return column == (type.name[0] == 'i' ? ColumnType::signed_integer : ColumnType::unsigned_integer);
        case ValueType::floating:
            return column == ColumnType::floating;
        case ValueType::decimal:
            return is_integer || column == ColumnType::decimal;
        default:
            throw std::logic_error("a list or a record cannot be read from a column; declare it no_column()");
    }
}

std::string name_of(const ValueType& type) {
    switch (type.kind) {
        case ValueType::optional:
            return "optional " + name_of(type.element());
        case ValueType::text:
            return "text";
        case ValueType::flag:
            return "bool";
        case ValueType::integer:
            return type.name;
        case ValueType::floating:
            return "f64";
        case ValueType::decimal:
            return "decimal";
        default:
            return "value";
    }
}

}  // namespace

void Row::fail_column(std::size_t column, std::string_view cause) const {
    throw DbError(fmt::format("error occurred while decoding column \"{}\": {}", names_[column], cause));
}

void Row::read_cell(std::size_t column, void* target, const ValueType& type) const {
    // A tuple longer than the row fails here with std::out_of_range, not with a `DbError`.
    const Cell& cell = cells_.at(column);
    if (std::holds_alternative<std::monostate>(cell)) {
        if (type.kind != ValueType::optional) fail_column(column, "unexpected null");
        return type.clear(target);
    }
    if (!convert(cell, target, type, false)) fail_column(column, "mismatched types");
}

void Row::read_field(const Source& source, void* target, const ValueType& type) const {
    const Cell& cell = cells_[source.column];
    // NULL is settled before the fit, so an optional field takes it from a column of any type, and
    // a wrong type shows only at the first row with a value.
    if (std::holds_alternative<std::monostate>(cell)) {
        if (type.kind != ValueType::optional) fail_column(source.column, "unexpected null");
        return type.clear(target);
    }
    if (!source.fits) {
        fail_column(source.column, fmt::format("mismatched types; a field of type {} cannot take the SQL type {}",
                                               name_of(type), types_[source.column].name));
    }
    if (!convert(cell, target, type, true)) {
        fail_column(source.column, fmt::format("the value {} is out of range for {}", text_of(cell), name_of(type)));
    }
}

void Row::read_record(void* record, const Fields& fields) const {
    // `sources_of` holds an entry only for fields with a column name, in the order of the fields,
    // so the iterator moves on just for those. The test here and the one there must stay the same,
    // or values would land in the wrong fields.
    auto source = sources_of(fields).begin();
    for (const Field& field : fields.all()) {
        if (!field.column_name.empty()) read_field(*source++, field.in(record), *field.type);
    }
}

const std::vector<Row::Source>& Row::sources_of(const Fields& fields) const {
    // The cache goes by the address of `fields`, and its column numbers hold only for the names
    // and types of this result.
    for (const auto& [known, sources] : resolved_) {
        if (known == &fields) return sources;
    }
    std::vector<Source> sources;
    for (const Field& field : fields.all()) {
        if (field.column_name.empty()) continue;
        // Where two columns share an alias, the first is read.
        const auto name = std::ranges::find(names_, field.column_name);
        if (name == names_.end()) throw DbError("no column found for name: " + field.column_name);
        const auto column = static_cast<std::size_t>(name - names_.begin());
        sources.push_back({column, fits(*field.type, types_[column].kind)});
    }
    // The reference lasts until another record type is added, which may move the entries. As this
    // changes a const row, two threads must not read records from one row at once.
    return resolved_.emplace_back(&fields, std::move(sources)).second;
}

}  // namespace talvoran
