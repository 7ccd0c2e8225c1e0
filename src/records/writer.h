#pragma once

#include <string>
#include <vector>

#include "records/record.h"

namespace talvoran {

enum class JsonLayout {
    /// Replies and stored columns.
    compact,
    /// Files that a person may open.
    indented,
};

std::string write_json(const void* value, const ValueType& type, JsonLayout layout);

/// A list of records in rows form, `[["id","name"],[1,"Jan"],[2,"Eva"]]`: the keys once, then each record's values
/// in the keys' order. Half the size of a long list's objects, for the page, which makes the objects again. A column
/// whose text, number or flag is the same in every row of two or more stands once in the keys' row, as
/// `[["id",{"workplaceId":1}],[1],[2]]`, and in no row. In a record, each of its fields that is a list of records is
/// so, as `{"#rows": [["id"],[1]]}`; any other value is written as `write_json` writes it. `keys` names the fields of a
/// list's records that its reader reads, the others left out; empty, all.
std::string write_json_rows(const void* value, const ValueType& type, const std::vector<std::string>& keys = {});

template <class T>
std::string to_json_rows(const T& value, const std::vector<std::string>& keys = {}) {
    return write_json_rows(&value, type_of<T>(), keys);
}

/// Writes any value that a record's field can hold.
template <class T>
std::string to_json(const T& value, JsonLayout layout = JsonLayout::compact) {
    return write_json(&value, type_of<T>(), layout);
}

}  // namespace talvoran
