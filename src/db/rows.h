#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "records/record.h"

namespace talvoran {

/// What a result column holds, as the server declares it for the whole result.
struct ColumnType {
    enum Kind { null, signed_integer, unsigned_integer, bit, floating, decimal, text, bytes, temporal, other };

    Kind kind = other;
    /// Such as "BIGINT UNSIGNED", for errors.
    std::string name;
};

/// The current row of a result.
///
/// A record is read by the columns' aliases, and each field takes only the columns made for it: a text a character
/// column, a signed integer a signed one, a double FLOAT or DOUBLE, a flag any integer or BIT. So a query that forgot
/// its COALESCE or its cast fails at once instead of passing a wrong value on. NULL reads only into an optional.
///
/// A plain value or a tuple, read by position, converts from whatever the column holds: any column reads as a text,
/// and a number from any column whose value is that number.
class Row {
public:
    using Cell = std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string_view>;

    /// A record by the columns' aliases, a tuple by their positions, anything else from the first column.
    template <class T>
    T as() const {
        T value{};
        read(value);
        return value;
    }

    template <class T>
    T get(std::size_t column) const {
        T value{};
        read_cell(column, &value, type_of<T>());
        return value;
    }

    std::size_t size() const { return cells_.size(); }
    const ColumnType& type_of_column(std::size_t column) const { return types_.at(column); }

private:
    friend class Statement;
    friend class TextResults;

    /// A field's column, looked up once per result.
    struct Source {
        std::size_t column;
        bool fits;
    };

    template <class T>
    void read(T& value) const {
        read_cell(0, &value, type_of<T>());
    }
    template <Record T>
    void read(T& record) const {
        read_record(&record, Fields::of<T>());
    }
    template <class... Ts>
    void read(std::tuple<Ts...>& tuple) const {
        std::size_t column = 0;
        std::apply([&](Ts&... value) { (read_cell(column++, &value, type_of<Ts>()), ...); }, tuple);
    }

    void read_cell(std::size_t column, void* target, const ValueType& type) const;
    void read_record(void* record, const Fields& fields) const;
    void read_field(const Source& source, void* target, const ValueType& type) const;
    const std::vector<Source>& sources_of(const Fields& fields) const;
    [[noreturn]] void fail_column(std::size_t column, std::string_view cause) const;

    std::vector<std::string> names_;
    std::vector<ColumnType> types_;
    std::vector<Cell> cells_;
    mutable std::vector<std::pair<const Fields*, std::vector<Source>>> resolved_;
};

}  // namespace talvoran
