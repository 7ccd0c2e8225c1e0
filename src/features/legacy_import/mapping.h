#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "features/legacy_import/values.h"
#include "features/legacy_import/xml_rows.h"
#include "records/record.h"

// One engine takes every export file into its table; each table is declared once, as data: its file, what an older
// schema may lack, whether it is emptied, which records become rows and where each column's value comes from.
namespace talvoran::legacy_import {

/// The older program's identifiers, in any letter case, and the new row ids they became.
class IdMap {
public:
    void set(std::string_view legacy_id, std::int64_t id);
    std::optional<std::int64_t> find(std::string_view legacy_id) const;

private:
    std::map<std::string, std::int64_t, std::less<>> ids_;
};

/// What the files read before the patients tell of each of them, by the older program's patient id.
struct PatientFacts {
    struct PrimaryDiagnosis {
        /// The number of its row among the standing diagnoses written.
        std::int64_t row = 0;
        bool marked_primary = false;
    };
    std::map<std::string, PrimaryDiagnosis, std::less<>> primary_diagnoses;
    std::int64_t standing_diagnoses = 0;
    /// "YYYY-MM-DD"
    std::map<std::string, std::string, std::less<>> latest_visits;
};

/// Records of one kind that the import did not take, or took with a field left empty, and why.
struct Omission {
    std::string file;
    /// The field left empty; empty where the whole record was not taken.
    std::string field;
    std::string reason;
    std::int64_t count = 0;
    /// The first few, as the older program named them.
    std::vector<std::string> examples;

    void describe(Fields& f) {
        f.record("FmImportOmission");
        f.required("file", file);
        f.required("field", field);
        f.required("reason", reason);
        f.required("count", count);
        f.required("examples", examples);
    }
};

/// The omissions of one import, by file, field and reason, in the order first met.
class Omissions {
public:
    void note(std::string_view file, std::string_view field, std::string_view reason, std::string_view example);
    const std::vector<Omission>& list() const { return items_; }

private:
    std::vector<Omission> items_;
};

/// What one import keeps from table to table.
struct ImportContext {
    LegacyIds legacy_ids;
    DiagnosisHarvest diagnoses;
    std::map<std::string, IdMap, std::less<>> id_maps;
    PatientFacts patients;
    /// Rows that one file gives for a table written later, by that table; they go before the rows of its own file.
    std::map<std::string, std::vector<Params>, std::less<>> held_rows;
    /// The connection that the rows go to while they are written, for values that the database helps to form.
    const Db* db = nullptr;
    Omissions omissions;
    /// The table being written, the file its rows come from, and the number of the row being made, from 1.
    std::string_view table;
    std::string_view file;
    std::int64_t row_number = 0;
};

using ColumnValue = std::function<Param(const ExportRow&, ImportContext&)>;

struct MappedColumn {
    std::string_view name;
    ColumnValue value;
};

/// A file read only for what the rows of a later one need of it.
struct FileScan {
    std::string_view file;
    std::function<void(const ExportRow&, ImportContext&)> visit;
};

struct TableMapping {
    /// Empty for a table that gets only its schema additions.
    std::string_view file;
    /// Read instead when `file` is missing.
    std::string_view fallback_file;
    std::string_view table;
    /// Tables and columns that an older schema may lack. They run before any row changes, outside the transaction.
    std::vector<std::string_view> schema;
    /// Emptied in the transaction before its rows, also when the file is missing.
    bool emptied = true;
    /// Emptied only once the file gives a row, so that an export without any keeps the table as it is.
    bool emptied_for_rows = false;
    /// "INSERT INTO", "INSERT IGNORE INTO", "REPLACE INTO", or "UPDATE", where each row updates the one whose first
    /// column has its first value.
    std::string_view verb = "INSERT INTO";
    /// A row whose key is already there updates the mapped columns of that row, which keeps its id and its other
    /// columns; the verb is then "INSERT INTO".
    bool update_in_place = false;
    /// Run in the transaction after the emptying and before the rows.
    std::vector<std::string_view> before_rows;
    /// In the transaction: before the table is emptied, and after its rows.
    std::vector<std::string_view> before;
    std::vector<std::string_view> after;
    /// Read before the file, in this order.
    std::vector<FileScan> scans;
    std::vector<MappedColumn> columns;
    /// Which records become rows; all when empty.
    std::function<bool(const ExportRow&, const ImportContext&)> keep;
    /// Why a record that `keep` refuses is not taken, as the summary says it; such a record goes unsaid without.
    std::function<std::string_view(const ExportRow&)> skipped;
    /// The fields that name a record in the summary's examples.
    std::vector<std::string_view> named_by = {"Id"};
    /// For a record that gives several rows: their values, in the order of `columns`, whose own values are then unused.
    std::function<std::vector<Params>(const ExportRow&, ImportContext&)> rows_of;
    /// After a row is made, as to enter its new id in a map.
    std::function<void(const ExportRow&, ImportContext&)> made;
    /// Rows gathered on the way through earlier files, written after those of the file, in the order of `columns`.
    std::function<std::vector<Params>(const ImportContext&)> gathered;
};

/// Runs every mapping's schema statements.
void prepare_schema(const Db& db, const std::vector<TableMapping>& mappings);
/// Runs the mapping's statements for before the emptying, then empties the table when its mapping says so.
void empty_table(const Db& db, const TableMapping& mapping);
/// Writes the rows of the mapping's file from the folder. Gives the rows made.
std::int64_t write_rows(const Db& db, const fs::path& folder, const TableMapping& mapping, ImportContext& context);
/// Both.
std::int64_t import_table(const Db& db, const fs::path& folder, const TableMapping& mapping, ImportContext& context);

// The column sources that the mappings are built from. Every field is converted as its helper's value function says.
ColumnValue text(std::string_view field, std::size_t limit = 0);
ColumnValue text_else(std::string_view field, std::string fallback, std::size_t limit = 0);
/// The field's text, else that of another field, both cut to the limit.
ColumnValue text_else_field(std::string_view field, std::string_view fallback_field, std::size_t limit = 0);
ColumnValue number(std::string_view field, Value fallback = std::nullopt, std::string_view max_abs = "999999999.99",
                   int max_decimals = 4);
ColumnValue integer(std::string_view field, Value fallback = std::nullopt);
ColumnValue flag(std::string_view field, bool fallback = false);
ColumnValue date(std::string_view field);
ColumnValue time(std::string_view field);
ColumnValue date_time(std::string_view field);
/// The row's identifier in the older program, unique within the table.
ColumnValue legacy_id(std::string_view field);
/// The new id of the record that the field names, through the map of that table; NULL when it is not known.
ColumnValue reference(std::string_view map, std::string_view field);
ColumnValue row_number();
/// The reason of `skipped` for every record refused.
std::function<std::string_view(const ExportRow&)> because(std::string_view reason);
ColumnValue fixed(Param value);

/// The practice's settings.
std::vector<TableMapping> settings_mappings();
/// The public codebooks that the export carries, and the columns that older codebooks lack.
std::vector<TableMapping> codebook_mappings();
/// The practice's own catalogues: insurers, doctors, compounded drugs, devices, sets of procedures, day care prices,
/// assessment addresses.
std::vector<TableMapping> catalogue_mappings();
/// The patients with their cards, contacts, standing diagnoses, registrations, pregnancies, dental records, prepared
/// texts, documents, calendar and laboratory results.
std::vector<TableMapping> patient_mappings();
/// The workplaces, the accounts and the workplaces that each account may work at.
std::vector<TableMapping> staff_mappings();
/// The recorded care: visits, procedures, billed material, trips, vaccinations; prescriptions; sick leave.
std::vector<TableMapping> visit_mappings();
std::vector<TableMapping> prescription_mappings();
std::vector<TableMapping> sick_leave_mappings();
/// The invoices and billing batches with all their records, then the diagnosis codes met on the way. They share
/// what the batch files tell of each other, so each call serves one import.
std::vector<TableMapping> batch_mappings();

}  // namespace talvoran::legacy_import
