/*
 * Looks things up in a JSON value already in memory, reporting absence by an empty result or a
 * shared null, and turns a fault's byte offset into a line and column.
 */
#include "records/json.h"

#include <algorithm>
#include <utility>

#include "core/failure.h"
#include "core/numbers.h"
#include "core/text.h"
#include "records/writer.h"

namespace talvoran {

std::optional<double> Json::number() const {
    if (const auto* whole = as<std::int64_t>()) return static_cast<double>(*whole);
    if (const auto* large = as<std::uint64_t>()) return static_cast<double>(*large);
    if (const auto* fraction = as<double>()) return *fraction;
    if (const auto* huge = as<HugeInteger>()) return parse_double(huge->digits);
    return std::nullopt;
}

const Json* Json::find(std::string_view key) const {
    const auto* members = as<Object>();
    if (!members) return nullptr;
    const auto member = std::ranges::find(*members, key, &Object::value_type::first);
    return member == members->end() ? nullptr : &member->second;
}

Json* Json::find(std::string_view key) {
    return const_cast<Json*>(std::as_const(*this).find(key));
}

const Json& Json::operator[](std::string_view key) const {
    // The null is static, so a missing member gives a lasting reference and lookups chain:
    // value["a"]["b"] is null when "a" is missing.
    static const Json null;
    const Json* member = find(key);
    return member ? *member : null;
}

void JsonFault::fail_in(std::string_view text) const {
    const std::string_view read = text.substr(0, offset);
    const std::size_t line_start = read.rfind('\n') + 1;
    fail("{} at line {} column {}", what(), std::ranges::count(read, '\n') + 1, read.size() - line_start);
}

std::optional<std::string> json_value_text(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    std::string text;
    if (const auto* string = value->as<std::string>()) {
        text = trim(trim_matches(trim(*string), "\"[]"));
        if (text == "?") return std::nullopt;
    } else if (const auto* list = value->as<Json::Array>()) {
        std::vector<std::string> parts;
        for (const Json& element : *list) {
            // Elements that are no string or are blank are dropped: ["a", 5, " "] gives "a".
            if (const auto* part = element.as<std::string>(); part && !is_blank(*part)) parts.push_back(trim(*part));
        }
        text = join(parts, ", ");
    } else {
        text = trim_matches(to_json(*value), "\"");
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace talvoran
