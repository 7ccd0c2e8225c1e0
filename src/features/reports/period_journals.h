/*
 * Declares the row types of the three period journals and the functions that fill them. Each row
 * stands alone: it repeats the patient's name, birth number, insurer and workplace, so it can be
 * printed or filtered without another lookup. The functions share one shape, a database and two
 * days in, a sorted list out, and keep no state between calls.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "records/record.h"

namespace talvoran::reports {

// One recorded procedure. The amounts from count on are already multiplied by it, except
// point_value, so they must not be multiplied again when summing.
struct RegistryProcedureRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    // The same day twice: this form sorts and compares as text, date_cz is for display. Both are
    // empty when the day is missing.
    std::string date_iso;
    std::string date_cz;
    // "HH:MM", or empty when no visit of that day has a time.
    std::string time_str;
    std::string patient_name;
    std::string birth_number;
    // The insurer stored on the record, else the patient's current one, else empty.
    std::string insurance_code;
    std::string procedure_code;
    std::string procedure_name;
    std::int64_t count = 0;
    // Rounded to a whole number after multiplying by the count, while total_price uses the
    // unrounded value, so the price cannot always be recomputed from this row.
    std::int64_t pma = 0;
    std::int64_t points = 0;
    double point_value = 0;
    double total_price = 0;
    std::int64_t duration_minutes = 0;
    // The record's workplace, else the patient's, else 1; a stored 0 counts as missing.
    std::int64_t workplace_id = 0;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("dateIso", date_iso);
        f.field("dateCz", date_cz);
        f.field("timeStr", time_str);
        f.field("patientName", patient_name);
        f.field("birthNumber", birth_number);
        f.field("insuranceCode", insurance_code);
        f.field("procedureCode", procedure_code);
        f.field("procedureName", procedure_name);
        f.field("count", count);
        f.field("pma", pma);
        f.field("points", points);
        f.field("pointValue", point_value);
        f.field("totalPrice", total_price);
        f.field("durationMinutes", duration_minutes);
        f.field("workplaceId", workplace_id);
    }
};

// One recorded material item, with the quantity as a fraction where needed.
struct RegistryZulpRow {
    std::int64_t id = 0;
    std::int64_t patient_id = 0;
    std::string date_iso;
    std::string date_cz;
    std::string patient_name;
    std::string birth_number;
    std::string insurance_code;
    // Tells which codebook the item code belongs to; a blank stored group is given as "1".
    std::string group_code;
    std::string item_code;
    std::string item_name;
    double quantity = 0;
    // For the whole quantity, rounded to two places.
    double total_price = 0;
    std::int64_t workplace_id = 0;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("patientId", patient_id);
        f.field("dateIso", date_iso);
        f.field("dateCz", date_cz);
        f.field("patientName", patient_name);
        f.field("birthNumber", birth_number);
        f.field("insuranceCode", insurance_code);
        f.field("groupCode", group_code);
        f.field("itemCode", item_code);
        f.field("itemName", item_name);
        f.field("quantity", quantity);
        f.field("totalPrice", total_price);
        f.field("workplaceId", workplace_id);
    }
};

// One item of a prescription; items of the same prescription share recept_id and differ in id.
struct RegistryPrescriptionRow {
    std::int64_t id = 0;
    std::int64_t recept_id = 0;
    // Taken from the prescription first, then from the item, and 0 when neither names a patient.
    std::int64_t patient_id = 0;
    std::string date_iso;
    std::string date_cz;
    std::string patient_name;
    std::string birth_number;
    std::string insurance_code;
    std::int64_t workplace_id = 0;
    // Empty when the item has no code, which tells such an item from a coded one of group "1".
    std::string group_code;
    std::string item_code;
    std::string item_name;
    double quantity = 0;
    double total_price = 0;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("receptId", recept_id);
        f.field("patientId", patient_id);
        f.field("dateIso", date_iso);
        f.field("dateCz", date_cz);
        f.field("patientName", patient_name);
        f.field("birthNumber", birth_number);
        f.field("insuranceCode", insurance_code);
        f.field("workplaceId", workplace_id);
        f.field("groupCode", group_code);
        f.field("itemCode", item_code);
        f.field("itemName", item_name);
        f.field("quantity", quantity);
        f.field("totalPrice", total_price);
    }
};

// Every record of the period, of all patients, with today's codebook names and prices. `first` and `last` are
// "YYYY-MM-DD" and both belong to the period.
std::vector<RegistryProcedureRow> procedure_journal(const Db& db, const std::string& first, const std::string& last);
// Sorted by group, then day, then id.
std::vector<RegistryZulpRow> material_journal(const Db& db, const std::string& first, const std::string& last);
// Sorted by day of issue, then item id.
std::vector<RegistryPrescriptionRow> prescription_journal(const Db& db, const std::string& first,
                                                          const std::string& last);

// The statements, also run bare by the measurements.
extern const std::string_view procedures_query;
extern const std::string_view material_query;
extern const std::string_view prescriptions_query;

}  // namespace talvoran::reports
