#pragma once

#include <string>

#include "records/record.h"

namespace talvoran {

enum class JsonLayout {
    /// Replies and stored columns.
    compact,
    /// Files that a person may open.
    indented,
};

std::string write_json(const void* value, const ValueType& type, JsonLayout layout);

/// Writes any value that a record's field can hold.
template <class T>
std::string to_json(const T& value, JsonLayout layout = JsonLayout::compact) {
    return write_json(&value, type_of<T>(), layout);
}

}  // namespace talvoran
