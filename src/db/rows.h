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

/// The current row of a result. Any column reads as a text; a number reads from any column whose value is that
/// number, so queries need no casts. NULL reads only into an optional.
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

private:
    friend class Statement;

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
    const std::vector<std::size_t>& columns_of(const Fields& fields) const;

    std::vector<std::string> names_;
    std::vector<Cell> cells_;
    // Aliases are looked up once per result and kind of record.
    mutable std::vector<std::pair<const Fields*, std::vector<std::size_t>>> resolved_;
};

}  // namespace talvoran
