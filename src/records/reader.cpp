/*
 * Fills C++ values from JSON by walking the type tables, with the target known only as an untyped
 * pointer and a description of its type. Reader::value chooses by kind and calls itself for
 * optionals and lists; records go field by field, where a conversion may first replace the source
 * value. The source is used up on the way, since texts and JSON values are moved out of it. A
 * mismatch throws a fault holding the offending value's offset, to which only the text entry point
 * adds line and column. After a failure the target may be partly filled.
 */
#include "records/reader.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"
#include "records/writer.h"

namespace talvoran {
namespace {

template <class T>
T& as(void* value) {
    // Nothing checks this cast, so the kind in the type description must match what the pointer
    // really points to.
    return *static_cast<T*>(value);
}

std::string description_of(const Json& value) {
    if (value.is_null()) return "null";
    if (value.as<Json::Array>()) return "sequence";
    if (value.as<Json::Object>()) return "map";
    if (value.as<std::string>()) return "string " + to_json(value);
    const char* kind = value.as<bool>() ? "boolean" : value.as<double>() ? "floating point" : "integer";
    // Written out whole, as it came: as a floating point number it would read 1.8446744073709552e19.
    if (const auto* huge = value.as<Json::HugeInteger>()) return fmt::format("integer `{}`", huge->digits);
    return fmt::format("{} `{}`", kind, to_json(value));
}

[[noreturn]] void refuse(const Json& value, const std::string& message) {
    throw JsonFault(message, value.end_offset);
}

[[noreturn]] void refuse_type(const Json& value, std::string_view expected) {
    refuse(value, fmt::format("invalid type: {}, expected {}", description_of(value), expected));
}

template <class T>
T& expect(Json& value, std::string_view expected) {
    T* content = value.as<T>();
    if (!content) refuse_type(value, expected);
    return *content;
}

double expect_number(const Json& value) {
    // Integers count as numbers here, so 5 fills a double, whereas an integer field refuses 5.0.
    const auto number = value.number();
    if (!number) refuse_type(value, "f64");
    return *number;
}

std::string deserialize_lenient_text(Json& value) {
    if (auto* text = value.as<std::string>()) return std::move(*text);
    // Null and false both read as no text, while true gives "true" and 12 gives "12".
    if (value.is_null() || (value.as<bool>() && !*value.as<bool>())) return "";
    return to_json(value);
}

bool deserialize_lenient_flag(const Json& value) {
    if (const auto* flag = value.as<bool>()) return *flag;
    if (const auto* number = value.as<std::int64_t>()) return *number != 0;
    const auto* text = value.as<std::string>();
    // What is neither flag, integer nor text gives an empty word and so false: null and 1.0 are
    // false. The number 2 is true, but the text "2" is not.
    const std::string word = text ? to_upper(trim_view(*text)) : "";
    return word == "1" || word == "ANO" || word == "YES" || word == "TRUE" || word == "DOCASNA";
}

struct Reader {
    bool from_text;

    void value(Json& source, void* target, const ValueType& type) const {
        switch (type.kind) {
            case ValueType::text:
                as<std::string>(target) = std::move(expect<std::string>(source, "a string"));
                return;
            case ValueType::flag:
                as<bool>(target) = expect<bool>(source, "a boolean");
                return;
            case ValueType::integer:
                return integer(source, target, type);
            case ValueType::floating:
                as<double>(target) = expect_number(source);
                return;
            case ValueType::decimal:
                as<Decimal>(target) = Decimal::from_double(expect_number(source));
                return;
            case ValueType::optional:
                return source.is_null() ? type.clear(target) : value(source, type.append(target), type.element());
            case ValueType::list:
                // Clearing first makes the JSON replace a default list instead of extending it.
                // Each appended element is filled before the next append, which may move the
                // elements.
                type.clear(target);
                for (Json& element : expect<Json::Array>(source, "a sequence")) {
                    value(element, type.append(target), type.element());
                }
                return;
            case ValueType::record:
                if (source.as<Json::Object>()) return record_by_key(source, target, type.fields());
                if (source.as<Json::Array>()) return record_by_position(source, target, type.fields());
                refuse_type(source, "struct " + type.fields().name());
            case ValueType::json:
                as<Json>(target) = std::move(source);
                return;
            case ValueType::texts_by_id:
                throw std::logic_error("a map is only ever written");
        }
    }

    static void integer(Json& source, void* target, const ValueType& type) {
        // Caught before expect, which would call it an invalid type although only its size is
        // wrong.
        if (source.as<Json::HugeInteger>()) {
            refuse(source, fmt::format("invalid value: {}, expected {}", description_of(source), type.name));
        }
        const auto* large = source.as<std::uint64_t>();
        // The 128-bit type holds both ranges, so store can compare after its cast: 300 in an 8-bit
        // unsigned field becomes 44, differs from 300 and is refused.
        const auto number = large ? ValueType::WideInteger{*large} : expect<std::int64_t>(source, type.name);
        if (!type.store(target, number)) {
            refuse(source, fmt::format("invalid value: {}, expected {}", description_of(source), type.name));
        }
    }

    void field(Json& source, void* record, const Field& field) const {
        const ValueType::Kind kind = field.type->kind;
        if (field.conversion == Conversion::lenient) {
            source =
                kind == ValueType::flag ? Json(deserialize_lenient_flag(source)) : deserialize_lenient_text(source);
        } else if (field.conversion == Conversion::null_as_empty && source.is_null()) {
            source = kind == ValueType::text ? Json("") : Json(0);
        }
        value(source, field.in(record), *field.type);
    }

    void record_by_key(Json& source, void* record, const Fields& fields) const {
        const std::vector<Field>& all = fields.all();
        std::vector<bool> seen(all.size());
        for (auto& [key, member] : *source.as<Json::Object>()) {
            const auto known = std::ranges::find(all, key, &Field::key);
            // Unknown keys are ignored. The check for an empty key keeps a member named "" from
            // matching a field that is only read from rows.
            if (key.empty() || known == all.end()) continue;
            const auto index = static_cast<std::size_t>(known - all.begin());
            if (seen[index]) refuse(member, fmt::format("duplicate field `{}`", key));
            seen[index] = true;
            field(member, record, *known);
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            // An optional type may be missing even from a required field; the member then keeps
            // what it held.
            const bool is_needed = all[i].presence == Presence::required && all[i].type->kind != ValueType::optional;
            if (is_needed && !seen[i]) refuse(source, fmt::format("missing field `{}`", all[i].key));
        }
    }

    void record_by_position(Json& source, void* record, const Fields& fields) const {
        Json::Array& elements = *source.as<Json::Array>();
        std::size_t position = 0;
        for (const Field& next : fields.all()) {
            // A field without a key takes up no position. With a required first and a defaulted
            // second field, [1] fills the first and leaves the second's default, while [] is
            // refused.
            if (next.key.empty()) continue;
            if (position < elements.size()) {
                field(elements[position], record, next);
            } else if (next.presence != Presence::defaulted) {
                const auto count = std::ranges::count_if(fields.all(), [](const Field& f) { return !f.key.empty(); });
                refuse(source, fmt::format("invalid length {}, expected struct {} with {} elements", position,
                                           fields.name(), count));
            }
            ++position;
        }
        if (elements.size() <= position) return;
        if (from_text) refuse(elements[position], "trailing characters");
        refuse(source, fmt::format("invalid length {}, expected fewer elements in array", elements.size()));
    }
};

}  // namespace

void read_json(Json& source, void* target, const ValueType& type) {
    Reader{.from_text = false}.value(source, target, type);
}

void read_json_text(std::string_view text, void* target, const ValueType& type) {
    // Repeated keys must survive parsing to be refused as duplicates; the sorted order would keep
    // only the last. Parsing stays outside the try because its failures already name their place.
    Json source = parse_json(text, MemberOrder::as_written);
    try {
        Reader{.from_text = true}.value(source, target, type);
    } catch (const JsonFault& fault) {
        fault.fail_in(text);
    }
}

}  // namespace talvoran
