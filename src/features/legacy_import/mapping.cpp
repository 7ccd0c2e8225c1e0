#include "features/legacy_import/mapping.h"

#include <algorithm>

#include "core/text.h"
#include "db/bulk_insert.h"

namespace talvoran::legacy_import {

void IdMap::set(std::string_view legacy_id, std::int64_t id) {
    const std::string key = fold_case(trim(legacy_id));
    if (!key.empty()) ids_[key] = id;
}

std::optional<std::int64_t> IdMap::find(std::string_view legacy_id) const {
    const auto found = ids_.find(fold_case(trim(legacy_id)));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

void prepare_schema(const Db& db, const std::vector<TableMapping>& mappings) {
    for (const auto& mapping : mappings) {
        for (const auto statement : mapping.schema) db.execute(statement);
        if (mapping.prepare) mapping.prepare(db);
    }
}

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

std::string quoted(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string insert_head(const TableMapping& mapping) {
    std::string head = std::string(mapping.verb) + " " + quoted(mapping.table) + " (";
    for (std::size_t i = 0; i < mapping.columns.size(); ++i)
        head += (i > 0 ? "," : "") + quoted(mapping.columns[i].name);
    return head + ")";
}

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
    std::string update = "UPDATE " + quoted(mapping.table) + " SET ";
    for (std::size_t i = 1; i < mapping.columns.size(); ++i)
        update += (i > 1 ? "," : "") + quoted(mapping.columns[i].name) + "=?";
    return update + " WHERE " + quoted(mapping.columns.front().name) + "=?";
}

/// Rows many to a statement, or one statement each for updates.
class RowWriter {
public:
    RowWriter(const Db& db, const TableMapping& mapping)
        : db_(db),
          update_(mapping.verb == "UPDATE" ? update_statement(mapping) : ""),
          rows_(db, insert_head(mapping), insert_tail(mapping)) {}

    void add(Params values) {
        if (update_.empty()) return rows_.add(std::move(values));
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

std::int64_t write_rows(const Db& db, const fs::path& folder, const TableMapping& mapping, ImportContext& context) {
    for (const auto& scan : mapping.scans)
        stream_export_rows(folder, scan.file, [&](const ExportRow& row) { scan.visit(row, context); });
    RowWriter rows(db, mapping);
    context.table = mapping.table;
    context.row_number = 0;
    context.db = &db;
    for (const auto statement : mapping.before_rows) db.execute(statement);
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
        context.held_rows.erase(held);
    }
    const bool use_fallback = !mapping.fallback_file.empty() && !find_ignoring_case(folder, mapping.file);
    if (!mapping.file.empty()) {
        stream_export_rows(folder, use_fallback ? mapping.fallback_file : mapping.file, [&](const ExportRow& row) {
            if (mapping.keep && !mapping.keep(row, context)) return;
            start_rows();
            if (mapping.rows_of) {
                for (auto& values : mapping.rows_of(row, context)) {
                    ++context.row_number;
                    rows.add(std::move(values));
                }
                return;
            }
            ++context.row_number;
            Params values;
            values.reserve(mapping.columns.size());
            for (const auto& column : mapping.columns) values.push_back(column.value(row, context));
            rows.add(std::move(values));
            if (mapping.made) mapping.made(row, context);
        });
    }
    if (mapping.gathered) {
        for (auto& values : mapping.gathered(context)) {
            ++context.row_number;
            rows.add(std::move(values));
        }
    }
    rows.flush();
    for (const auto statement : mapping.after) db.execute(statement);
    return context.row_number;
}

ColumnValue text(std::string_view field, std::size_t limit) {
    return [field, limit](const ExportRow& row, ImportContext&) { return Param(text_value(row.get(field), limit)); };
}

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

ColumnValue date(std::string_view field) {
    return [=](const ExportRow& row, ImportContext&) { return Param(date_value(row.get(field))); };
}

ColumnValue time(std::string_view field) {
    return [=](const ExportRow& row, ImportContext&) { return Param(time_value(row.get(field))); };
}

ColumnValue date_time(std::string_view field) {
    return [=](const ExportRow& row, ImportContext&) { return Param(date_time_value(row.get(field))); };
}

ColumnValue legacy_id(std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        return Param(context.legacy_ids.unique(context.table, row.get(field)));
    };
}

ColumnValue reference(std::string_view map, std::string_view field) {
    return [=](const ExportRow& row, ImportContext& context) {
        const auto found = context.id_maps.find(map);
        return found == context.id_maps.end() ? Param() : Param(found->second.find(row.get(field)));
    };
}

ColumnValue row_number() {
    return [](const ExportRow&, ImportContext& context) { return Param(context.row_number); };
}

ColumnValue fixed(Param value) {
    return [value = std::move(value)](const ExportRow&, ImportContext&) { return value; };
}

}  // namespace talvoran::legacy_import
