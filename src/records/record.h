#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/decimal.h"

// A record is a struct that lists its fields once:
//
//     struct Receipt {
//         std::int64_t id = 0;
//         std::int64_t workplace_id = 1;  // what a defaulted field keeps when it is not sent
//         std::string note;
//
//         void describe(Fields& f) {
//             f.record("Receipt");
//             f.required("id", id);
//             f.defaulted("workplaceId", workplace_id);
//             f.defaulted("note", note).lenient().column("poznamka");
//         }
//     };
//
// The list becomes a table, built once per type. Reading JSON (reader.h), writing it (writer.h) and reading query
// rows (db/rows.h) are ordinary functions that walk that table, so a record costs the compiler next to nothing.
namespace talvoran {

class Json;
class Fields;
struct ValueType;

template <class T>
concept Record = requires(T record, Fields& fields) {
    record.describe(fields);
};

template <class T>
const ValueType& type_of();

enum class Presence {
    required,
    /// May be missing from an object, but an array needs an element for it.
    optional,
    defaulted,
};

enum class Conversion { exact, null_as_empty, lenient };

struct Field {
    std::string key;          // empty: not part of the JSON
    std::string column_name;  // empty: not read from a row
    Presence presence;
    const ValueType* type;
    std::ptrdiff_t offset;
    Conversion conversion = Conversion::exact;

    /// The query's alias, when it is not the key in snake case.
    Field& column(std::string_view alias);
    Field& no_column() { return column(""); }
    /// A text or flag that takes any JSON value.
    Field& lenient();
    /// Reads null as "" or 0.
    Field& null_as_empty();

    void* in(void* record) const { return static_cast<char*>(record) + offset; }
    const void* in(const void* record) const { return static_cast<const char*>(record) + offset; }
};

/// What a record's `describe` fills in.
class Fields {
public:
    /// The name in decoding errors. A record that is never read from JSON needs none.
    void record(std::string_view name) { name_ = name; }

    template <class T>
    Field& required(std::string_view key, T& member) {
        return add(key, Presence::required, type_of<T>(), &member);
    }
    template <class T>
    Field& optional(std::string_view key, std::optional<T>& member) {
        return add(key, Presence::optional, type_of<std::optional<T>>(), &member);
    }
    template <class T>
    Field& defaulted(std::string_view key, T& member) {
        return add(key, Presence::defaulted, type_of<T>(), &member);
    }
    /// A field of a reply or a row, where presence means nothing.
    template <class T>
    Field& field(std::string_view key, T& member) {
        return required(key, member);
    }
    /// Read from a row and never sent.
    template <class T>
    void column_only(std::string_view alias, T& member) {
        defaulted("", member).column(alias);
    }

    const std::string& name() const { return name_; }
    const std::vector<Field>& all() const { return all_; }

    template <Record T>
    static const Fields& of() {
        static const Fields fields = [] {
            T prototype{};
            Fields described(&prototype);
            prototype.describe(described);
            return described;
        }();
        return fields;
    }

private:
    explicit Fields(const void* prototype) : prototype_(reinterpret_cast<std::intptr_t>(prototype)) {}
    Field& add(std::string_view key, Presence presence, const ValueType& type, const void* member);

    std::intptr_t prototype_;
    std::string name_;
    std::vector<Field> all_;
};

/// A page number or size: an unsigned integer that decoding errors call "usize".
using usize = unsigned long long;
using TextsById = std::map<std::int64_t, std::string>;

/// How to reach into a value whose C++ type is no longer known.
struct ValueType {
    enum Kind { text, flag, integer, floating, decimal, optional, list, record, texts_by_id, json };
    using WideInteger = __int128;

    Kind kind;

    // integer
    const char* name = nullptr;
    WideInteger (*load)(const void*) = nullptr;
    /// False when the number does not fit.
    bool (*store)(void*, WideInteger) = nullptr;

    // optional and list: an optional is a list of at most one element
    const ValueType& (*element)() = nullptr;
    std::size_t (*size)(const void*) = nullptr;
    const void* (*at)(const void*, std::size_t) = nullptr;
    void* (*append)(void*) = nullptr;
    void (*clear)(void*) = nullptr;

    // record
    const Fields& (*fields)() = nullptr;
    /// The C++ type with its namespaces, for a record that gives no name of its own.
    std::string_view (*type_name)() = nullptr;
};

namespace detail {

template <std::integral T>
constexpr const char* integer_name() {
    if (std::same_as<T, usize>) return "usize";
    constexpr bool is_signed = std::numeric_limits<T>::is_signed;
    if (sizeof(T) == 8) return is_signed ? "i64" : "u64";
    if (sizeof(T) == 4) return is_signed ? "i32" : "u32";
    if (sizeof(T) == 2) return is_signed ? "i16" : "u16";
    return is_signed ? "i8" : "u8";
}

// One overload per kind; the pointer only selects it.
constexpr ValueType value_type(std::string*) {
    return {ValueType::text};
}
constexpr ValueType value_type(bool*) {
    return {ValueType::flag};
}
constexpr ValueType value_type(double*) {
    return {ValueType::floating};
}
constexpr ValueType value_type(Decimal*) {
    return {ValueType::decimal};
}
constexpr ValueType value_type(TextsById*) {
    return {ValueType::texts_by_id};
}
constexpr ValueType value_type(Json*) {
    return {ValueType::json};
}

template <std::integral T>
constexpr ValueType value_type(T*) {
    return {.kind = ValueType::integer,
            .name = integer_name<T>(),
            .load = [](const void* v) -> ValueType::WideInteger { return *static_cast<const T*>(v); },
            .store = [](void* v, ValueType::WideInteger n) { return (*static_cast<T*>(v) = static_cast<T>(n)) == n; }};
}

template <class T>
constexpr ValueType value_type(std::optional<T>*) {
    using Optional = std::optional<T>;
    return {.kind = ValueType::optional,
            .element = type_of<T>,
            .size = [](const void* v) -> std::size_t { return static_cast<const Optional*>(v)->has_value(); },
            .at = [](const void* v, std::size_t) -> const void* { return &**static_cast<const Optional*>(v); },
            .append = [](void* v) -> void* { return &static_cast<Optional*>(v)->emplace(); },
            .clear = [](void* v) { static_cast<Optional*>(v)->reset(); }};
}

template <class T>
constexpr ValueType value_type(std::vector<T>*) {
    using List = std::vector<T>;
    return {.kind = ValueType::list,
            .element = type_of<T>,
            .size = [](const void* v) { return static_cast<const List*>(v)->size(); },
            .at = [](const void* v, std::size_t i) -> const void* { return &(*static_cast<const List*>(v))[i]; },
            .append = [](void* v) -> void* { return &static_cast<List*>(v)->emplace_back(); },
            .clear = [](void* v) { static_cast<List*>(v)->clear(); }};
}

/// "talvoran::visits::VisitRow", read from the compiler's own signature of this function.
template <class T>
std::string_view type_name() {
    // GCC writes "... [with T = talvoran::visits::VisitRow; ...]", Clang "... [T = talvoran::visits::VisitRow]".
    const std::string_view signature = __PRETTY_FUNCTION__;
    const std::size_t start = signature.find("T = ") + 4;
    return signature.substr(start, signature.find_first_of(";]", start) - start);
}

template <Record T>
constexpr ValueType value_type(T*) {
    return {.kind = ValueType::record, .fields = Fields::of<T>, .type_name = type_name<T>};
}

}  // namespace detail

template <class T>
const ValueType& type_of() {
    static constexpr ValueType type = detail::value_type(static_cast<T*>(nullptr));
    return type;
}

}  // namespace talvoran
