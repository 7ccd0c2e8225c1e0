/*
 * Builds the field table of a record type: each added field gets its JSON key, a default column
 * name and the member's distance from the start of a prototype, which later finds the same member
 * in any record of that type.
 */
#include "records/record.h"

namespace talvoran {
namespace {

std::string snake_case(std::string_view key) {
    std::string name;
    for (const char c : key) {
        const bool is_capital = c >= 'A' && c <= 'Z';
        if (is_capital) name += '_';
        name += is_capital ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name;
}

}  // namespace

Field& Field::column(std::string_view alias) {
    column_name = alias;
    return *this;
}

Field& Field::lenient() {
    conversion = Conversion::lenient;
    return *this;
}

Field& Field::null_as_empty() {
    conversion = Conversion::null_as_empty;
    return *this;
}

Field& Fields::add(std::string_view key, Presence presence, const ValueType& type, const void* member) {
    const std::ptrdiff_t offset = reinterpret_cast<std::intptr_t>(member) - prototype_;
    // The reference serves only until the next add, which may move the fields.
    return all_.emplace_back(Field{std::string(key), snake_case(key), presence, &type, offset});
}

}  // namespace talvoran
