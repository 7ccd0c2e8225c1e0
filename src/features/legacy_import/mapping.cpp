/*
 * Carries rows from the export files into database tables as each TableMapping describes.
 * import_table empties the table where asked and hands over to write_rows, which builds every
 * row's values in column order and passes them to RowWriter. The column makers at the end return
 * functions that run later, once per row, and some of them read the table name and row number that
 * write_rows keeps in the shared ImportContext. That context also gathers the omissions, where
 * values that had to be left out are counted with a few examples.
 */
#include "features/legacy_import/mapping.h"

#include <algorithm>

#include "core/text.h"
#include "db/bulk_insert.h"

namespace talvoran::legacy_import {

// Keys are trimmed and case-folded, so " A1 " and "a1" are one id. A repeated id takes the later
// value, and a blank one is dropped.
void IdMap::set(std::string_view legacy_id, std::int64_t id) {
    const std::string key = fold_case(trim(legacy_id));
    if (!key.empty()) ids_[key] = id;
}

// The key must be folded exactly as in set, or stored ids would not be found.
std::optional<std::int64_t> IdMap::find(std::string_view legacy_id) const {
    const auto found = ids_.find(fold_case(trim(legacy_id)));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

// One entry stands for each file, field and reason together. The count grows with every call, but
// only the first three distinct non-blank examples are kept: a, a, b, c, d gives a count of 5 with
// a, b and c.
void Omissions::note(std::string_view file, std::string_view field, std::string_view reason, std::string_view example) {
    constexpr std::size_t shown = 3;
    auto found = std::ranges::find_if(items_, [&](const Omission& item) {
        return item.file == file && item.field == field && item.reason == reason;
    });
    if (found == items_.end())
        found = items_.insert(
            items_.end(),
            Omission{.file = std::string(file), .field = std::string(field), .reason = std::string(reason)});
    ++found->count;
    const std::string text = trim(example);
    if (!text.empty() && found->examples.size() < shown &&
        std::ranges::find(found->examples, text) == found->examples.end())
        found->examples.push_back(text);
}

// ALTER TABLE commits an open transaction implicitly, so this has to run before the transaction
// that holds the import, not inside it.
void prepare_schema(const Db& db, const std::vector<TableMapping>& mappings) {
    for (const auto& mapping : mappings) {
        for (const auto statement : mapping.schema) db.execute(statement);
    }
}

// The before statements run even when the table is not emptied, and ahead of the DELETE when it
// is.
void empty_table(const Db& db, const TableMapping& mapping) {
    for (const auto statement : mapping.before) db.execute(statement);
    // DELETE rather than TRUNCATE, which would end the transaction that keeps a failed import from emptying tables.
    if (mapping.emptied) db.execute("DELETE FROM `" + std::string(mapping.table) + "`");
}

std::int64_t import_table(const Db& db, const fs::path& folder, const TableMapping& mapping, ImportContext& context) {
    empty_table(db, mapping);
    return write_rows(db, folder, mapping, context);
}

namespace {

/// How the summary names a record: the value of its first naming field, and the others' with their names.
std::string name_of(const ExportRow& row, const std::vector<std::string_view>& fields) {
    std::string name;
    for (const auto field : fields) {
        const auto value = trim_view(row.get(field));
        if (value.empty()) continue;
        if (!name.empty()) name += ", ";
        // Only the first listed field goes without its name. With fields nazev and Název, a blank
        // nazev and Praha in the second give "Název Praha".
        name += field == fields.front() ? std::string(value) : fmt::format("{} {}", field, value);
    }
    return name;
}

/// A value left empty, with the record it belongs to.
void note_empty(ImportContext& context, const ExportRow& row, std::string_view field, std::string_view reason) {
    // A value 31.2.2020 in the record with Id 7 becomes „31.2.2020“ (Id 7); without an Id the
    // bracket is left off.
    std::string example = "„" + trim(row.get(field)) + "“";
    if (const auto id = trim_view(row.get("Id")); !id.empty()) example += " (Id " + std::string(id) + ")";
    context.omissions.note(context.file, field, reason, example);
}

// The name is not escaped, so it must not contain a backtick itself.
std::string quoted(std::string_view name) {
    return "`" + std::string(name) + "`";
}

// The column order written here is the order every row's values must follow, whether they come
// from columns, rows_of, held rows or gathered.
std::string insert_head(const TableMapping& mapping) {
    std::string head = std::string(mapping.verb) + " " + quoted(mapping.table) + " (";
    for (std::size_t i = 0; i < mapping.columns.size(); ++i)
        head += (i > 0 ? "," : "") + quoted(mapping.columns[i].name);
    return head + ")";
}

// Stays empty unless update_in_place is set. Columns a and b give ON DUPLICATE KEY UPDATE `a` =
// VALUES(`a`), `b` = VALUES(`b`).
std::string insert_tail(const TableMapping& mapping) {
    std::string tail;
    if (mapping.update_in_place) {
        for (const auto& column : mapping.columns) {
            const std::string name = quoted(column.name);
            tail += (tail.empty() ? "ON DUPLICATE KEY UPDATE " : ", ") + name + " = VALUES(" + name + ")";
        }
    }
    return tail;
}

/// The key is the first column, and its value goes last.
std::string update_statement(const TableMapping& mapping) {
    // Columns a, b and c give SET `b`=?,`c`=? WHERE `a`=?, so the mapping needs at least two
    // columns for a valid statement.
    std::string update = "UPDATE " + quoted(mapping.table) + " SET ";
    for (std::size_t i = 1; i < mapping.columns.size(); ++i)
        update += (i > 1 ? "," : "") + quoted(mapping.columns[i].name) + "=?";
    return update + " WHERE " + quoted(mapping.columns.front().name) + "=?";
}

/// Rows many to a statement, or one statement each for updates.
class RowWriter {
public:
    // An empty update_ is what tells add to use the bulk insert; only the verb UPDATE fills it.
    RowWriter(const Db& db, const TableMapping& mapping)
        : db_(db),
          update_(mapping.verb == "UPDATE" ? update_statement(mapping) : ""),
          rows_(db, insert_head(mapping), insert_tail(mapping)) {}

    void add(Params values) {
        if (update_.empty()) return rows_.add(std::move(values));
        // Moves the key from first to last to match the WHERE placeholder: 7, x, y becomes x, y,
        // 7. The row must not be empty.
        std::rotate(values.begin(), values.begin() + 1, values.end());
        db_.execute(update_, values);
    }
    void flush() { rows_.flush(); }

private:
    const Db& db_;
    std::string update_;
    BulkInsert rows_;
};

}  // namespace

// Writes held rows first, then the file's rows, then gathered ones, all numbered in one sequence.
// The result is the number of rows handed to the writer, not the number the database changed.
std::int64_t write_rows(const Db& db, const fs::path& folder, const TableMapping& mapping, ImportContext& context) {
    // The scans read their files to the end before any row is built, so column functions can rely
    // on what the visits left in the context.
    for (const auto& scan : mapping.scans)
        stream_export_rows(folder, scan.file, [&](const ExportRow& row) { scan.visit(row, context); });
    RowWriter rows(db, mapping);
    // legacy_id and row_number read these from the context, so they must be set before the first
    // value is built.
    context.table = mapping.table;
    context.row_number = 0;
    context.db = &db;
    for (const auto statement : mapping.before_rows) db.execute(statement);
    // Deletes old rows only once a held or kept file row turns up, so an export without any leaves
    // the table as it was. It must be called before row_number is raised, since zero means nothing
    // has been written yet.
    const auto start_rows = [&] {
        if (mapping.emptied_for_rows && context.row_number == 0)
            db.execute("DELETE FROM `" + std::string(mapping.table) + "`");
    };
    if (const auto held = context.held_rows.find(mapping.table); held != context.held_rows.end()) {
        for (auto& values : held->second) {
            start_rows();
            ++context.row_number;
            rows.add(std::move(values));
        }
        // The values have been moved out, so the entry goes too and a later call for this table
        // does not write them again.
        context.held_rows.erase(held);
    }
    const bool use_fallback = !mapping.fallback_file.empty() && !find_ignoring_case(folder, mapping.file);
    // The context holds the name of the file really read, so the omissions point to the fallback
    // when that was used.
    context.file = use_fallback ? mapping.fallback_file : mapping.file;
    if (!mapping.file.empty()) {
        stream_export_rows(folder, context.file, [&](const ExportRow& row) {
            // A row that keep refuses gets no number, and it is reported only where the mapping
            // gives a reason.
            if (mapping.keep && !mapping.keep(row, context)) {
                if (mapping.skipped)
                    context.omissions.note(context.file, "", mapping.skipped(row), name_of(row, mapping.named_by));
                return;
            }
            start_rows();
            // One export row may become several table rows here, or none. This path uses neither
            // columns nor made.
            if (mapping.rows_of) {
                for (auto& values : mapping.rows_of(row, context)) {
                    ++context.row_number;
                    rows.add(std::move(values));
                }
                return;
            }
            // Raised before the values are built, so the row_number column gives 1 for the first
            // row.
            ++context.row_number;
            Params values;
            values.reserve(mapping.columns.size());
            for (const auto& column : mapping.columns) values.push_back(column.value(row, context));
            rows.add(std::move(values));
            if (mapping.made) mapping.made(row, context);
        });
    }
    // Comes after the file has been read, so gathered can use what its rows left in the context.
    if (mapping.gathered) {
        for (auto& values : mapping.gathered(context)) {
            ++context.row_number;
            rows.add(std::move(values));
        }
    }
    // Rows still waiting must reach the table before the after statements, which may work on them.
    rows.flush();
    for (const auto statement : mapping.after) db.execute(statement);
    return context.row_number;
}

// The returned function keeps only a view of the field name, as the other makers do, so the name
// must outlive the mapping; string literals do.
ColumnValue text(std::string_view field, std::size_t limit) {
    return [field, limit](const ExportRow& row, ImportContext&) { return Param(text_value(row.get(field), limit)); };
}

// The fallback is owned by the returned function, so a temporary string may be passed.
ColumnValue text_else(std::string_view field, std::string fallback, std::size_t limit) {
    return [field, fallback = std::move(fallback), limit](const ExportRow& row, ImportContext&) {
        return Param(legacy_import::text_or(row.get(field), fallback, limit));
    };
}

ColumnValue text_else_field(std::string_view field, std::string_view fallback_field, std::size_t limit) {
    // The fallback is escaped like any value, so a name with an apostrophe cannot break the row.
    return [=](const ExportRow& row, ImportContext&) {
        return Param(legacy_import::text_or(row.get(field), trim(row.get(fallback_field)), limit));
    };
}

ColumnValue number(std::string_view field, Value fallback, std::string_view max_abs, int max_decimals) {
    return [=](const ExportRow& row, ImportContext&) {
        return Param(number_value(row.get(field), fallback, max_abs, max_decimals));
    };
}

ColumnValue integer(std::string_view field, Value fallback) {
    return [=](const ExportRow& row, ImportContext&) { return Param(integer_value(row.get(field), fallback)); };
}

ColumnValue flag(std::string_view field, bool fallback) {
    return [=](const ExportRow& row, ImportContext&) { return Param(flag_value(row.get(field), fallback) ? 1 : 0); };
}

namespace {

// Notes nothing when why_not_a_date gives no reason.
void note_no_date(ImportContext& context, const ExportRow& row, std::string_view field) {
    if (const auto why = why_not_a_date(row.get(field)))
        note_empty(context, row, field, fmt::format("{}: datum ponecháno prázdné", *why));
}

constexpr std::string_view no_time = "čas mimo 0:00 až 23:59 nebo nečitelný";

}  // namespace

ColumnValue date(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        auto value = date_value(row.get(field));
        if (!value) note_no_date(context, row, field);
        return Param(std::move(value));
    };
}

ColumnValue time(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        auto value = time_value(row.get(field));
        // A time that was never filled in is left empty without a note; only a value that could
        // not be read is reported.
        if (!value && holds_value(row.get(field)))
            note_empty(context, row, field, fmt::format("{}: čas ponechán prázdný", no_time));
        return Param(std::move(value));
    };
}

ColumnValue date_time(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        auto value = date_time_value(row.get(field));
        const std::string text = trim(row.get(field));
        if (!value) {
            note_no_date(context, row, field);
        } else if (const auto blank = text.find(' ');
                   blank != std::string::npos && blank > 0 && !time_value(text.substr(blank + 1))) {
            // The date was readable but the part after the first blank is no time, as 25:00 would
            // be. A text with no blank has no time part and is not noted.
            note_empty(context, row, field, fmt::format("{}: uložena půlnoc", no_time));
        }
        return Param(std::move(value));
    };
}

// Uniqueness is kept per table, under the table name that write_rows has put in the context.
ColumnValue legacy_id(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        return Param(context.legacy_ids.unique(context.table, row.get(field)));
    };
}

// The map must be filled before this table's rows are written. A missing map is treated like an
// unknown id: the reference stays empty, with a note only if the field held something.
ColumnValue reference(std::string_view map, std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        const auto found = context.id_maps.find(map);
        auto id = found == context.id_maps.end() ? std::nullopt : found->second.find(row.get(field));
        if (!id && holds_value(row.get(field)))
            note_empty(context, row, field, "odkazuje na záznam, který export nemá: odkaz ponechán prázdný");
        return Param(id);
    };
}

ColumnValue row_number() {
    return [](const ExportRow&, ImportContext& context) { return Param(context.row_number); };
}

// Gives the same reason for every row and keeps only a view of it, so the text must outlive the
// mapping.
std::function<std::string_view(const ExportRow&)> because(std::string_view reason) {
    return [reason](const ExportRow&) { return reason; };
}

// Each row gets its own copy, because the values are moved on into the writer.
ColumnValue fixed(Param value) {
    return [value = std::move(value)](const ExportRow&, ImportContext&) { return value; };
}

}  // namespace talvoran::legacy_import
