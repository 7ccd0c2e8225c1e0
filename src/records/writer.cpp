/*
 * Writes C++ values as JSON into one growing string, finding its way by the type tables.
 * Writer::value chooses by kind and comes back for the elements and fields of lists and records.
 * Brackets, commas and line breaks mostly go through open, next_item, key and close, which share a
 * depth and one flag for an empty container; an item must be announced by next_item or key before
 * its value is written. The rows form writes a list of records as one list of keys and then bare
 * values, and first compares the columns to find those worth writing once.
 */
#include "records/writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/numbers.h"
#include "core/text.h"
#include "records/json.h"

namespace talvoran {
namespace {

template <class T>
const T& as(const void* value) {
    return *static_cast<const T*>(value);
}

class Writer {
public:
    explicit Writer(JsonLayout layout) : indented_(layout == JsonLayout::indented) { out_.reserve(128); }

    std::string finish() && { return std::move(out_); }

    void value(const void* value, const ValueType& type) {
        switch (type.kind) {
            case ValueType::text:
                return text(as<std::string>(value));
            case ValueType::flag:
                return flag(as<bool>(value));
            case ValueType::integer:
                return integer(type.load(value));
            case ValueType::floating:
                return floating(as<double>(value));
            case ValueType::decimal:
                return floating(as<Decimal>(value).to_double());
            case ValueType::optional:
                return type.size(value) == 0 ? null() : this->value(type.at(value, 0), type.element());
            case ValueType::list:
                return list(value, type);
            case ValueType::record:
                return record(value, type.fields());
            case ValueType::texts_by_id:
                return texts_by_id(as<TextsById>(value));
            case ValueType::json:
                return json(as<Json>(value));
        }
    }

private:
    void null() { out_ += "null"; }
    void flag(bool value) { out_ += value ? "true" : "false"; }

    void integer(ValueType::WideInteger value) {
        // The sign picks the 64-bit type, so both -9223372036854775808 and 18446744073709551615
        // keep all digits; a value beyond 64 bits would be cut.
        const auto digits = value < 0 ? fmt::format_int(static_cast<std::int64_t>(value))
                                      : fmt::format_int(static_cast<std::uint64_t>(value));
        out_.append(digits.data(), digits.size());
    }

    /// The shortest digits that read back the same: 150.0, 0.00001, 1e16.
    void floating(double value) {
        if (!std::isfinite(value)) return null();
        const double size = std::abs(value);
        const bool is_plain = size == 0 || (size >= 1e-5 && size < 1e16);
        char buffer[48];
        const auto format = is_plain ? std::chars_format::fixed : std::chars_format::scientific;
        const std::string_view digits(buffer, std::to_chars(buffer, std::end(buffer), value, format).ptr);
        if (is_plain) {
            // Fixed notation gives 150 for 150.0; the added .0 makes it read back as a floating
            // point number and not as an integer.
            out_.append(digits).append(contains(digits, ".") ? "" : ".0");
        } else {
            const std::size_t exponent = digits.find('e') + 1;
            out_ += digits.substr(0, exponent);
            // to_chars writes the exponent with a sign and at least two digits, as in 1e-07; going
            // through an integer shortens it to 1e-7.
            integer(parse_integer(digits.substr(exponent)).value());
        }
    }

    void text(std::string_view value) {
        out_ += '"';
        while (!value.empty()) {
            const std::size_t run = plain_run(value);
            out_.append(value.data(), run);
            value.remove_prefix(run);
            if (value.empty()) break;
            escape(static_cast<unsigned char>(value.front()));
            value.remove_prefix(1);
        }
        out_ += '"';
    }

    /// The bytes up to the first that needs escaping. Czech letters are copied as they are, but bytes that are no
    /// UTF-8 are not: the reply must stay readable.
    static std::size_t plain_run(std::string_view value) {
        std::size_t run = 0;
        while (run < value.size()) {
            const auto c = static_cast<unsigned char>(value[run]);
            if (c < 0x80) {
                if (c < 0x20 || c == '"' || c == '\\') break;
                ++run;
                continue;
            }
            std::string_view rest = value.substr(run);
            take_char(rest);
            // take_char cuts one character off rest, and the difference is its length in bytes: 2
            // for é at the start of a text, since rest is then 2 bytes shorter than the value.
            const std::size_t length = value.size() - run - rest.size();
            if (length == 1) break;  // a lone byte above 0x7F
            run += length;
        }
        return run;
    }

    void escape(unsigned char c) {
        // A broken sequence gives one replacement character for each byte that plain_run stopped
        // at.
        if (c >= 0x80) return append_char(out_, replacement_character);
        constexpr std::string_view meanings = "\"\\\b\f\n\r\t";
        constexpr std::string_view letters = "\"\\bfnrt";
        const auto known = meanings.find(static_cast<char>(c));
        out_ += '\\';
        out_ += known == std::string_view::npos ? fmt::format("u{:04x}", unsigned{c}) : std::string(1, letters[known]);
    }

    void list(const void* value, const ValueType& type) {
        open('[');
        for (std::size_t i = 0, size = type.size(value); i < size; ++i) {
            next_item();
            this->value(type.at(value, i), type.element());
        }
        close(']');
    }

    void record(const void* value, const Fields& fields) {
        open('{');
        for (const Field& field : fields.all()) {
            if (field.key.empty()) continue;
            key(field.key);
            this->value(field.in(value), *field.type);
        }
        close('}');
    }

public:
    /// A list of records as its keys once and then each record's values in their order; of `keys` only, where given.
    /// A column whose plain value is the same in every one of two or more rows is given once, in the keys' row as
    /// `{"key": value}`, and left out of the rows: a list's empty fields and its one workplace cross once.
    void rows(const void* value, const ValueType& type, const std::vector<std::string>& keys = {}) {
        std::vector<const Field*> written;
        // The fields' own order decides the columns, not the order of keys, and a key that no
        // field has is passed over.
        for (const Field& field : type.element().fields().all())
            if (!field.key.empty() && (keys.empty() || std::find(keys.begin(), keys.end(), field.key) != keys.end()))
                written.push_back(&field);
        const std::size_t size = type.size(value);
        // An empty entry means the column is written in every row; no value can be confused with
        // it, since even an empty text is written as two quotes. Rows with id 1 and 2 that share w
        // 1 come out as [["id",{"w":1}],[1],[2]].
        const std::vector<std::string> same = same_in_every_row(value, type, written);
        open('[');
        next_item();
        open('[');
        for (std::size_t column = 0; column < written.size(); ++column) {
            if (same[column].empty()) {
                next_item();
                text(written[column]->key);
                continue;
            }
            next_item();
            out_ += '{';
            text(written[column]->key);
            out_ += ':';
            out_ += same[column];
            out_ += '}';
        }
        close(']');
        // Every row keeps its brackets even when all columns are shared, so the number of rows can
        // still be read: two equal rows of plain values give two [].
        for (std::size_t i = 0; i < size; ++i) {
            next_item();
            open('[');
            const void* record = type.at(value, i);
            for (std::size_t column = 0; column < written.size(); ++column) {
                if (!same[column].empty()) continue;
                next_item();
                this->value(written[column]->in(record), *written[column]->type);
            }
            close(']');
        }
        close(']');
    }

    /// A record whose lists of records are each in rows form, as `{"#rows": rows}`.
    void record_with_rows(const void* value, const Fields& fields) {
        open('{');
        for (const Field& field : fields.all()) {
            if (field.key.empty()) continue;
            key(field.key);
            const ValueType& type = *field.type;
            // The kind is tested first because element is set only for optionals and lists. Other
            // lists keep their usual form, while an empty list of records still gets its row of
            // keys.
            if (type.kind != ValueType::list || type.element().kind != ValueType::record) {
                this->value(field.in(value), type);
                continue;
            }
            open('{');
            key("#rows");
            rows(field.in(value), type);
            close('}');
        }
        close('}');
    }

private:
    /// A value that the page can share between its records: no list or record that one of them might change.
    static bool is_plain(const ValueType& type) {
        switch (type.kind) {
            case ValueType::text:
            case ValueType::flag:
            case ValueType::integer:
            case ValueType::floating:
            case ValueType::decimal:
                return true;
            case ValueType::optional:
                return is_plain(type.element());
            default:
                return false;
        }
    }

    /// For each column, its value's text where every row holds that same plain value; empty where they differ.
    static std::vector<std::string> same_in_every_row(const void* value, const ValueType& type,
                                                      const std::vector<const Field*>& columns) {
        std::vector<std::string> same(columns.size());
        const std::size_t size = type.size(value);
        // A single row would have nothing to share with, and returning here also keeps at(value,
        // 0) away from an empty list.
        if (size < 2) return same;
        Writer probe(JsonLayout::compact);
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const Field& field = *columns[column];
            if (!is_plain(*field.type)) continue;
            // Columns are compared by their JSON text, which serves every plain kind alike and can
            // be written out later as it is.
            probe.value(field.in(type.at(value, 0)), *field.type);
            std::string first = std::exchange(probe.out_, {});
            bool all = true;
            for (std::size_t i = 1; i < size && all; ++i) {
                probe.out_.clear();
                probe.value(field.in(type.at(value, i)), *field.type);
                all = probe.out_ == first;
            }
            // The last compared text is still in the buffer and would otherwise lead the next
            // column's first text.
            probe.out_.clear();
            if (all) same[column] = std::move(first);
        }
        return same;
    }

    void texts_by_id(const TextsById& entries) {
        open('{');
        // The map iterates by ascending id, and ids become texts because JSON keys must be.
        for (const auto& [id, entry] : entries) {
            key(std::to_string(id));
            text(entry);
        }
        close('}');
    }

    void json(const Json& value) {
        if (const auto* truth = value.as<bool>()) return flag(*truth);
        if (const auto* whole = value.as<std::int64_t>()) return integer(*whole);
        if (const auto* large = value.as<std::uint64_t>()) return integer(*large);
        if (const auto* fraction = value.as<double>()) return floating(*fraction);
        if (const auto* huge = value.as<Json::HugeInteger>()) return void(out_ += huge->digits);
        if (const auto* string = value.as<std::string>()) return text(*string);
        if (const auto* elements = value.as<Json::Array>()) return list(elements, type_of<Json::Array>());
        // Null has to be ruled out before the loop below, which dereferences the object without a
        // check.
        if (value.is_null()) return null();
        open('{');
        for (const auto& [name, member] : *value.as<Json::Object>()) {
            key(name);
            json(member);
        }
        close('}');
    }

    void open(char bracket) {
        out_ += bracket;
        ++depth_;
        is_empty_ = true;
    }

    void next_item() {
        // Only the first item after open finds the flag set and goes without a comma.
        if (!std::exchange(is_empty_, false)) out_ += ',';
        new_line();
    }

    void key(std::string_view name) {
        next_item();
        text(name);
        out_ += indented_ ? ": " : ":";
    }

    void close(char bracket) {
        // Lowering the depth first aligns the bracket with the line that opened it. Clearing the
        // flag marks the outer container as filled, so one flag serves all levels; [] and {} stay
        // on one line.
        --depth_;
        if (!std::exchange(is_empty_, false)) new_line();
        out_ += bracket;
    }

    void new_line() {
        if (indented_) out_.append(1, '\n').append(2 * depth_, ' ');
    }

    std::string out_;
    bool indented_;
    bool is_empty_ = false;
    std::size_t depth_ = 0;
};

}  // namespace

std::string write_json(const void* value, const ValueType& type, JsonLayout layout) {
    Writer writer(layout);
    writer.value(value, type);
    return std::move(writer).finish();
}

std::string write_json_rows(const void* value, const ValueType& type, const std::vector<std::string>& keys) {
    Writer writer(JsonLayout::compact);
    // Only the outermost list, or the lists directly in an outermost record, take the rows form;
    // deeper ones are written as usual.
    if (type.kind == ValueType::list && type.element().kind == ValueType::record) {
        writer.rows(value, type, keys);
    } else if (type.kind == ValueType::record) {
        writer.record_with_rows(value, type.fields());
    } else {
        writer.value(value, type);
    }
    return std::move(writer).finish();
}

}  // namespace talvoran
