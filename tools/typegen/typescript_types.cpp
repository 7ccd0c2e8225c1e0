#include "typescript_types.h"

#include "commands/refusal_reply.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace talvoran::typegen {
namespace {

enum class Form { reply, args };

/// What a lenient field takes: any value, read as its text or its truth. Objects and lists would be kept as their
/// JSON text, which no field means, so the page may not send them.
constexpr std::string_view lenient_value = "string | number | boolean | null";

struct RecordForms {
    const ValueType* type = nullptr;
    bool in_reply = false;
    bool in_args = false;
    std::string name;
};

std::string pascal_case(std::string_view snake) {
    std::string name;
    bool is_start = true;
    for (const char c : snake) {
        if (c == '_') {
            is_start = true;
            continue;
        }
        name += is_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        is_start = false;
    }
    return name;
}

bool is_identifier(std::string_view name) {
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    return !name.empty() && is_letter(name.front()) &&
           std::ranges::all_of(name, [&](char c) { return is_letter(c) || (c >= '0' && c <= '9'); });
}

/// The namespaces and the name of a C++ type, without the anonymous ones.
std::vector<std::string_view> type_path(std::string_view type_name) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = type_name.find("::", start);
        const std::string_view part = type_name.substr(start, end - start);
        if (!part.empty() && !part.starts_with('{') && !part.starts_with('(')) parts.push_back(part);
        if (end == std::string_view::npos) return parts;
        start = end + 2;
    }
}

bool is_number(ValueType::Kind kind) {
    return kind == ValueType::integer || kind == ValueType::floating || kind == ValueType::decimal;
}

std::string or_null(std::string type) {
    return type.ends_with(" | null") ? type : type + " | null";
}

class Generator {
public:
    explicit Generator(const CommandTable& table) : table_(table) {
        for (const auto& [name, command] : table.commands()) {
            for (const auto& parameter : command.parameters) visit(*parameter.type, Form::args);
            if (command.reply) visit(*command.reply, Form::reply);
        }
        // What every error reply carries beside its text.
        visit(type_of<RefusalReply>(), Form::reply);
        name_records();
    }

    std::string text() const {
        std::map<std::string, std::string> interfaces;
        for (const auto& [fields, forms] : records_) {
            if (forms.in_reply) interfaces[forms.name] = record_interface(*fields, Form::reply);
            if (forms.in_args) interfaces[forms.name + "Args"] = record_interface(*fields, Form::args);
        }
        std::string out = "// Written by the build from the program's command table (talvoran-typegen): do not edit.\n";
        for (const auto& [name, body] : interfaces) out += fmt::format("\nexport interface {} {{\n{}}}\n", name, body);
        out += "\nexport interface Commands {\n";
        for (const auto& [name, command] : table_.commands()) {
            const std::string reply = command.reply ? type_text(*command.reply, Form::reply) : "null";
            out += fmt::format("    {}: {{ args: {}; reply: {} }};\n", name, arguments_text(command), reply);
        }
        out += "}\n";
        return out;
    }

private:
    void visit(const ValueType& type, Form form) {
        if (type.kind == ValueType::optional || type.kind == ValueType::list) return visit(type.element(), form);
        if (type.kind != ValueType::record) return;
        RecordForms& forms = records_[&type.fields()];
        forms.type = &type;
        bool& is_seen = form == Form::reply ? forms.in_reply : forms.in_args;
        if (std::exchange(is_seen, true)) return;
        for (const Field& field : type.fields().all()) {
            if (!field.key.empty()) visit(*field.type, form);
        }
    }

    /// A record's own name where it gives one, else its C++ name; names that two records share take their
    /// namespace in front, so that adding a record renames only the records of that one name.
    void name_records() {
        std::map<std::string, std::vector<RecordForms*>> by_name;
        for (auto& [fields, forms] : records_) {
            const auto path = type_path(forms.type->type_name());
            forms.name = fields->name().empty() ? std::string(path.back()) : fields->name();
            by_name[forms.name].push_back(&forms);
        }
        std::map<std::string, std::string> taken;
        for (auto& [name, sharing] : by_name) {
            for (RecordForms* forms : sharing) {
                const auto path = type_path(forms->type->type_name());
                if (sharing.size() > 1) forms->name = pascal_case(path.size() > 1 ? path[path.size() - 2] : "") + name;
                if (!is_identifier(forms->name)) {
                    throw std::logic_error(
                        fmt::format("the record {} has no TypeScript name", forms->type->type_name()));
                }
                for (const std::string& form_name : {forms->name, forms->name + "Args"}) {
                    const auto [clash, is_new] = taken.emplace(form_name, forms->type->type_name());
                    if (!is_new) {
                        throw std::logic_error(fmt::format("the records {} and {} are both called {}", clash->second,
                                                           forms->type->type_name(), form_name));
                    }
                }
            }
        }
    }

    std::string type_text(const ValueType& type, Form form) const {
        switch (type.kind) {
            case ValueType::text:
                return "string";
            case ValueType::flag:
                return "boolean";
            case ValueType::integer:
            case ValueType::floating:
            case ValueType::decimal:  // written as a number and read from one
                return "number";
            case ValueType::optional:
                return or_null(type_text(type.element(), form));
            case ValueType::list: {
                const std::string element = type_text(type.element(), form);
                return (element.find(' ') == std::string::npos ? element : "(" + element + ")") + "[]";
            }
            case ValueType::record:
                return records_.at(&type.fields()).name + (form == Form::args ? "Args" : "");
            case ValueType::texts_by_id:
                return form == Form::reply ? "Record<string, string>" : "never";  // never read
            case ValueType::json:
                return "unknown";
        }
        throw std::logic_error("a value of no known kind");
    }

    /// What the reader takes for the field, after its conversion.
    std::string argument_text(const Field& field) const {
        const ValueType& type = *field.type;
        const bool is_optional = type.kind == ValueType::optional;
        const ValueType& value = is_optional ? type.element() : type;
        if (field.conversion == Conversion::lenient) {
            // Anything becomes a text, or a flag; an optional text takes the text and is never left empty.
            if (type.kind == ValueType::flag || value.kind == ValueType::text) return std::string(lenient_value);
            throw std::logic_error(fmt::format("the lenient field {} is neither a text nor a flag", field.key));
        }
        if (field.conversion == Conversion::null_as_empty) {
            // Null is read as "" for a text and as 0 for anything else, which the value must then take.
            const std::string text = type_text(value, Form::args);
            const bool takes_null = type.kind == ValueType::text || is_number(value.kind);
            return takes_null ? or_null(text) : text;
        }
        return type_text(type, Form::args);
    }

    std::string record_interface(const Fields& fields, Form form) const {
        std::string body;
        for (const Field& field : fields.all()) {
            if (field.key.empty()) continue;
            if (form == Form::reply) {
                body += fmt::format("    {}: {};\n", field.key, type_text(*field.type, form));
                continue;
            }
            // An optional value may be missing even where the record requires it.
            const bool may_be_missing = field.presence != Presence::required || field.type->kind == ValueType::optional;
            body += fmt::format("    {}{}: {};\n", field.key, may_be_missing ? "?" : "", argument_text(field));
        }
        return body;
    }

    std::string arguments_text(const CommandTable::Command& command) const {
        if (command.parameters.empty()) return "Record<string, never>";
        std::vector<std::string> keys;
        for (const auto& [key, type] : command.parameters) {
            const bool is_optional = type->kind == ValueType::optional;
            keys.push_back(fmt::format("{}{}: {}", key, is_optional ? "?" : "", type_text(*type, Form::args)));
        }
        return fmt::format("{{ {} }}", fmt::join(keys, "; "));
    }

    const CommandTable& table_;
    std::map<const Fields*, RecordForms> records_;
};

}  // namespace

std::string typescript_types(const CommandTable& table) {
    return Generator(table).text();
}

}  // namespace talvoran::typegen
