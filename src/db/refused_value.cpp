/*
 * Turns a server error about a value into a Czech sentence that names the field on the screen.
 * `refused_value` takes the column or key out of the server's message by regular expressions, asks
 * `FieldNames` which field reads that column, and asks information_schema, where a connection is
 * given, for what the message lacks. Any of these steps may find nothing, and the sentence then
 * falls back to a form that names no field. The patterns follow the server's English wording, so a
 * changed wording loses the names but not the refusal.
 */
#include "db/refused_value.h"

#include <mysqld_error.h>

#include <fmt/format.h>

#include <algorithm>
#include <regex>

#include "core/plural.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/db.h"

namespace talvoran {
namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// The names in `expression`, bare or in backticks, outside its quoted texts, that may be columns: neither a number
/// nor a function.
std::vector<std::string_view> names_in(std::string_view expression) {
    // The names are views into `expression`, which must outlive them. "COALESCE(t.amount, 0)"
    // gives t and amount: COALESCE stands before a parenthesis and 0 is a number. Keywords are not
    // told apart, so "CAST(id AS SIGNED)" gives id, AS and SIGNED, which matters to whoever counts
    // the names.
    std::vector<std::string_view> names;
    for (std::size_t at = 0; at < expression.size();) {
        const char c = expression[at];
        if (c == '\'' || c == '"' || c == '`') {
            const auto end = expression.find(c, at + 1);
            // A quote that is never closed ends the scan, with the names found so far.
            if (end == std::string_view::npos) break;
            if (c == '`') names.push_back(expression.substr(at + 1, end - at - 1));
            at = end + 1;
        } else if (is_word_char(c)) {
            std::size_t end = at;
            while (end < expression.size() && is_word_char(expression[end])) ++end;
            const std::string_view word = expression.substr(at, end - at);
            // Spaces between a function's name and its parenthesis are passed over, so "COUNT (x)"
            // gives x alone. A word that ends the expression has no next character, hence the test
            // for npos before the index.
            const auto next = expression.find_first_not_of(' ', end);
            if (!is_all_digits(word) && (next == std::string_view::npos || expression[next] != '('))
                names.push_back(word);
            at = end;
        } else {
            ++at;
        }
    }
    return names;
}

/// A field named by its alias alone, such as "sort_order", has no name on its screen.
bool is_screen_name(std::string_view label) {
    // One character outside lower-case ASCII letters, digits and the underscore is enough: "Datum"
    // is a screen name, while "sort_order" and an empty label are not.
    for (const char c : label)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return true;
    return false;
}

std::string quoted(std::string_view name) {
    return fmt::format("„{}“", name);
}

/// „A“, „B“ a „C“
std::string quoted_list(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " a " : ", ";
        list += quoted(names[i]);
    }
    return list;
}

/// The groups of the first match of `pattern` in `message`, none where it does not match.
std::vector<std::string> groups(const std::string& message, const char* pattern) {
    std::smatch found;
    if (!std::regex_search(message, found, std::regex(pattern))) return {};
    std::vector<std::string> all;
    // Group 0, the whole match, is left out, so the first group is at index 0. A group that took
    // no part in the match comes as an empty text, which `column_named` relies on.
    for (std::size_t i = 1; i < found.size(); ++i) all.push_back(found[i].str());
    return all;
}

/// The first group of every match.
std::vector<std::string> every_match(const std::string& text, const char* pattern) {
    std::vector<std::string> all;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        all.push_back((*it)[1].str());
    return all;
}

/// What the server read of the schema, or nothing where the read failed: the refusal is told without it.
template <class T, class... Values>
std::vector<T> schema_read(const Db* schema, std::string_view sql, const Values&... values) {
    std::vector<T> rows;
    if (schema != nullptr) (void)failure_of([&] { rows = schema->all<T>(sql, values...); });
    return rows;
}

}  // namespace

// Only the address of `fields` is kept, so the vector must outlive this object and stay where it
// is; the table and the list are copied.
void FieldNames::add(std::string_view table, const std::vector<ComparedField>& fields, std::string_view list) {
    tables_.emplace_back(std::string(table), &fields, std::string(list));
}

std::optional<RefusedField> FieldNames::of(std::string_view table, std::string_view column) const {
    // A field read from the column alone names it better than one that reads it among others, as a fallback; a field
    // of a name of its own better than one known by its column's, which the page still marks by its key but the
    // sentence does not name.
    const ComparedField* best = nullptr;
    std::string_view best_list;
    std::size_t fewest = 0;
    // The second pass, over fields known by an alias, runs only when the first found nothing, so a
    // field with a screen name wins even where it reads more columns.
    for (const bool by_screen_name : {true, false}) {
        for (const auto& [name, fields, list] : tables_) {
            if (!equals_ignoring_ascii_case(name, table)) continue;
            for (const ComparedField& field : *fields) {
                if (is_screen_name(field.label) != by_screen_name) continue;
                const auto names = names_in(field.expression);
                const bool reads = std::ranges::any_of(
                    names, [&](std::string_view each) { return equals_ignoring_ascii_case(each, column); });
                // For the column amount, a field read by "amount" (one name) beats one read by
                // "COALESCE(amount, price)" (two). On a tie the field added first stays, as the
                // comparison is strict.
                if (reads && (best == nullptr || names.size() < fewest)) {
                    best = &field;
                    best_list = list;
                    fewest = names.size();
                }
            }
        }
        if (best != nullptr) break;
    }
    if (best == nullptr) return std::nullopt;
    return RefusedField{best_list.empty() ? best->key : fmt::format("{}.{}", best_list, best->key),
                        is_screen_name(best->label) ? best->label : std::string(), std::nullopt};
}

std::string line_of(std::optional<std::int64_t> id, std::size_t& added) {
    // An id that is absent, zero or negative counts as an added line. Ids 12, none, 0 give "12",
    // "-1", "-2", so one counter, starting at 0, must serve the whole list, with one call for each
    // line in the order sent.
    return id && *id > 0 ? std::to_string(*id) : fmt::format("-{}", ++added);
}

std::string out_of_range(std::string_view label) {
    return label.empty() ? "Jedna z hodnot je mimo rozsah, který databáze dovolí"
                         : fmt::format("Hodnota v poli {} je mimo rozsah, který databáze dovolí", quoted(label));
}

bool is_refused_value(unsigned code) {
    // The same codes have their cases in `refused_value`; one added only here would come back from
    // there as the untouched cause.
    switch (code) {
        case ER_DUP_ENTRY:
        case ER_DATA_TOO_LONG:
        case ER_WARN_DATA_OUT_OF_RANGE:
        case ER_BAD_NULL_ERROR:
        case ER_ROW_IS_REFERENCED:
        case ER_ROW_IS_REFERENCED_2:
        case ER_NO_REFERENCED_ROW:
        case ER_NO_REFERENCED_ROW_2:
        case ER_CONSTRAINT_FAILED:
        case ER_TRUNCATED_WRONG_VALUE:
            return true;
        default:
            return false;
    }
}

std::string written_table(std::string_view sql) {
    const auto words = split_whitespace(sql);
    std::size_t at = 0;
    // The bound is tested at each call, so the loops that skip modifiers stop at the end of a
    // statement cut short.
    const auto word_is = [&](std::string_view word) {
        return at < words.size() && equals_ignoring_ascii_case(words[at], word);
    };
    if (word_is("INSERT") || word_is("REPLACE")) {
        ++at;
        while (word_is("IGNORE") || word_is("LOW_PRIORITY") || word_is("DELAYED") || word_is("HIGH_PRIORITY")) ++at;
        if (word_is("INTO")) ++at;
    } else if (word_is("UPDATE")) {
        ++at;
        while (word_is("IGNORE") || word_is("LOW_PRIORITY")) ++at;
    } else if (word_is("DELETE")) {
        ++at;
        while (word_is("IGNORE") || word_is("LOW_PRIORITY") || word_is("QUICK")) ++at;
        // A DELETE that names its tables before FROM, as one over a join may, gives no table.
        if (!word_is("FROM")) return {};
        ++at;
    } else {
        return {};
    }
    if (at >= words.size()) return {};
    std::string_view table = words[at];
    // In "INSERT INTO `clinic`.`visits`(id, day)" the word is "`clinic`.`visits`(id,": the cut at
    // the parenthesis leaves "`clinic`.`visits`", the cut after the dot "`visits`", and the trim
    // visits.
    table = table.substr(0, table.find('('));
    if (const auto dot = table.rfind('.'); dot != std::string_view::npos) table = table.substr(dot + 1);
    return trim_matches(table, "`");
}

DbError refused_value(const DbError& cause, std::string_view not_done, std::string_view table, const FieldNames* names,
                      const Db* schema, const LineAt* line) {
    const std::string& message = cause.server_message();
    const std::string server_words = cause.server_words();
    std::vector<RefusedField> named;
    // Gives the label for the sentence and, as a side effect, adds the field to `named`. A field
    // without a screen name is added too but gives an empty text, so the page can mark it although
    // the sentence cannot name it; an unknown column adds nothing.
    const auto name_of = [&](std::string_view in, std::string_view column) {
        auto field = names == nullptr ? std::nullopt : names->of(in, column);
        if (!field) return std::string();
        // For the list "items" and the line "-2", the key "items.amount" becomes
        // "items.-2.amount". Fields of other lists, or of the main row, keep their keys.
        if (line != nullptr && field->key.starts_with(line->list + "."))
            field->key.insert(line->list.size() + 1, line->line + ".");
        named.push_back(*field);
        return field->label;
    };
    // The server names a column bare or with its database and table before it.
    const auto column_named = [&] {
        // Only one of the two groups takes part in a match: the first for a column in backticks
        // after its database and table, the second for a bare one in quotes.
        auto found = groups(message, R"(for column (?:`[^`]*`\.`[^`]*`\.`([^`]*)`|'([^']*)'))");
        return found.empty() ? std::string() : found[0].empty() ? found[1] : found[0];
    };
    std::string said;
    switch (cause.code()) {
        case ER_DUP_ENTRY: {
            // The first group is greedy, so a value that itself holds an apostrophe, such as
            // O'Neil, is taken whole.
            const auto found = groups(message, R"(Duplicate entry '(.*)' for key '([^']*)')");
            std::vector<std::string> fields;
            if (!found.empty() && !table.empty()) {
                std::string key = found[1];
                // The key may come with its table before it, as "visits.day_room", while
                // INDEX_NAME holds only the part after the dot.
                if (const auto dot = key.rfind('.'); dot != std::string::npos) key = key.substr(dot + 1);
                // A key of several columns is told by all its fields or by none: naming the day
                // alone, where day and room together must be unique, would mislead. The marks in
                // `named` are dropped along with the names. Without a schema the loop has no
                // columns, and the general sentence is used.
                bool all_named = true;
                for (const std::string& column : schema_read<std::string>(
                         schema,
                         "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                         "AND TABLE_NAME = ? AND INDEX_NAME = ? ORDER BY SEQ_IN_INDEX",
                         std::string(table), key)) {
                    const std::string name = name_of(table, column);
                    all_named = all_named && !name.empty();
                    if (!name.empty()) fields.push_back(name);
                }
                if (!all_named) {
                    fields.clear();
                    named.clear();
                }
            }
            // The value is quoted only for a single field, because for a key of several columns
            // the server joins their values into one text, such as "5-2024".
            if (fields.size() == 1) {
                said = fmt::format("Jiný záznam už má hodnotu {} v poli {}", quoted(found[0]), quoted(fields[0]));
            } else if (!fields.empty()) {
                said = fmt::format("Jiný záznam už má stejné údaje v polích {}", quoted_list(fields));
            } else {
                said = "Jiný záznam už má stejné údaje";
            }
            break;
        }
        case ER_DATA_TOO_LONG: {
            const auto found = groups(message, R"(column '([^']*)')");
            const std::string name = found.empty() ? "" : name_of(table, found[0]);
            // Stays empty where the schema cannot be read or the column is of another type; the
            // sentence then only lacks its limit. It is given even when the field has no name.
            std::string limit;
            if (!found.empty() && !table.empty()) {
                for (const auto& [type, length] : schema_read<std::tuple<std::string, std::int64_t>>(
                         schema,
                         "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?",
                         std::string(table), found[0]))
                    // A long text's limit is of bytes, which a person does not count.
                    if (type == "varchar" || type == "char")
                        limit = fmt::format(" (nejvýše {})", counted(length, {"znak", "znaky", "znaků"}));
            }
            said = name.empty() ? fmt::format("Jeden z textů je delší, než databáze dovolí{}", limit)
                                : fmt::format("Text v poli {} je delší, než databáze dovolí{}", quoted(name), limit);
            break;
        }
        case ER_WARN_DATA_OUT_OF_RANGE: {
            const auto found = groups(message, R"(column '([^']*)')");
            const std::string name = found.empty() ? "" : name_of(table, found[0]);
            said = out_of_range(name);
            break;
        }
        case ER_TRUNCATED_WRONG_VALUE: {
            const std::string column = column_named();
            const std::string name = column.empty() ? "" : name_of(table, column);
            // Both a date and a date with a time match, as whatever follows the day is ignored:
            // "2023-02-30 00:00:00" is told as "30.2.2023". Any other wrong value, such as a text
            // for a number, leaves `date` empty and gets the general sentence.
            const auto date = groups(message, R"(^Incorrect date(?:time)? value: '(\d{4})-(\d{2})-(\d{2}))");
            if (date.empty()) {
                said = name.empty() ? "Jedna z hodnot není platná"
                                    : fmt::format("Hodnota v poli {} není platná", quoted(name));
                break;
            }
            // Told as the person typed it, day and month without their zeros.
            const std::string typed = fmt::format("{}.{}.{}", std::stoi(date[2]), std::stoi(date[1]), date[0]);
            said = name.empty() ? fmt::format("Datum {} v kalendáři není", quoted(typed))
                                : fmt::format("Datum {} v poli {} v kalendáři není", quoted(typed), quoted(name));
            break;
        }
        case ER_BAD_NULL_ERROR: {
            const auto found = groups(message, R"(Column '([^']*)')");
            const std::string name = found.empty() ? "" : name_of(table, found[0]);
            said = name.empty() ? "Jeden z povinných údajů chybí" : fmt::format("Pole {} je povinné", quoted(name));
            break;
        }
        case ER_ROW_IS_REFERENCED:
        case ER_ROW_IS_REFERENCED_2:
            // No field is looked up, since what stands in the way is rows that refer to this one,
            // not a value that was typed.
            said = "Na záznam ještě odkazují jiné záznamy";
            break;
        case ER_NO_REFERENCED_ROW:
        case ER_NO_REFERENCED_ROW_2: {
            // The server names the table that refers and its column.
            const auto found = groups(message, R"(`([^`]*)`, CONSTRAINT `[^`]*` FOREIGN KEY \(`([^`]*)`)");
            // The lookup goes by the table in the message, not by `table`, so that the column is
            // sought in the table that holds the foreign key.
            const std::string name = found.empty() ? "" : name_of(found[0], found[1]);
            // The clause opens the sentence here, so its first byte gives way to a capital Z;
            // `parent_row_not_found` must therefore begin with a one-byte letter.
            said = name.empty() ? fmt::format("Z{}", std::string_view(parent_row_not_found).substr(1))
                                : fmt::format(
                                      "Záznam, na který odkazuje pole {}, v databázi není (mezitím jej mohl "
                                      "smazat jiný uživatel)",
                                      quoted(name));
            break;
        }
        case ER_CONSTRAINT_FAILED: {
            // A check of one column is named by the column, after its table.
            auto found = groups(message, R"(CONSTRAINT `([^`]*)` failed for `[^`]*`\.`([^`]*)`)");
            // "visits.amount" becomes amount. A name without a dot stays whole, because npos + 1
            // is 0.
            if (!found.empty()) found[0] = found[0].substr(found[0].rfind('.') + 1);
            std::string name = found.empty() ? "" : name_of(found[1], found[0]);
            // The constraint's own name was no labelled column, so the columns in backticks in its
            // clause are tried in order until one gives a label. Those tried before it that have a
            // field but no label are marked all the same.
            if (name.empty() && !found.empty()) {
                for (const std::string& clause : schema_read<std::string>(
                         schema,
                         "SELECT CHECK_CLAUSE FROM information_schema.CHECK_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                         "DATABASE() AND TABLE_NAME = ? AND CONSTRAINT_NAME = ?",
                         found[1], found[0]))
                    for (const std::string& column : every_match(clause, R"(`([^`]*)`)"))
                        if (name.empty()) name = name_of(found[1], column);
            }
            said = name.empty() ? "Jedna z hodnot není dovolená"
                                : fmt::format("Hodnota v poli {} není dovolená", quoted(name));
            break;
        }
        default:
            return cause;
    }
    return cause.told_as(with_detail(fmt::format("{}; {}", said, not_done), server_words),
                         {.kind = RefusalKind::value_refused, .fields = std::move(named)});
}

}  // namespace talvoran
