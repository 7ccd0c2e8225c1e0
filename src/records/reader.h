#pragma once

#include <optional>
#include <string_view>

#include "records/json.h"
#include "records/record.h"

// A record is read from an object by key, or from an array by position. The failures are in English: they are about
// the shape of a message, which only a developer can mend.
namespace talvoran {

/// Moves the texts out of `source`, since they may be whole documents.
void read_json(Json& source, void* target, const ValueType& type);
void read_json_text(std::string_view text, void* target, const ValueType& type);

template <class T>
T from_json(Json source) {
    T value{};
    read_json(source, &value, type_of<T>());
    return value;
}

/// For files and stored columns: a repeated field is refused, and a failure names its line and column.
template <class T>
T from_json_text(std::string_view text) {
    T value{};
    read_json_text(text, &value, type_of<T>());
    return value;
}

template <class T>
std::optional<T> try_from_json_text(std::string_view text) {
    std::optional<T> value;
    failure_of([&] { value = from_json_text<T>(text); });
    return value;
}

}  // namespace talvoran
