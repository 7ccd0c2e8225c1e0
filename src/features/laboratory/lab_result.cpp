#include "features/laboratory/lab_result.h"

#include <fmt/core.h>

#include "core/birth_number.h"
#include "core/text.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::laboratory {

void LabResult::describe(Fields& f) {
    f.record("LabResult");
    f.field("id", id);
    f.field("category", category);
    f.field("date", date);
    f.field("time", time);
    f.field("resultText", result_text);
    f.field("dastaVersion", dasta_version);
    f.field("senderName", sender_name);
    f.field("fileName", file_name);
    f.field("valuesJson", values_json);
}

const std::string_view lab_result_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(kategorie, 'OBECNE') AS category, "
    "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '') AS date, COALESCE(TIME_FORMAT(cas, '%H:%i'), '') AS time, "
    "COALESCE(vysledek_text, '') AS result_text, COALESCE(dasta_verze, '') AS dasta_version, "
    "COALESCE(odesilatel, '') AS sender_name, COALESCE(soubor_nazev, '') AS file_name, "
    "COALESCE(CAST(hodnoty_json AS CHAR), '') AS values_json FROM laborator_vysledky ";

std::vector<LabResult> load_patient_lab_results(const Db& db, std::int64_t patient_id) {
    return db.all<LabResult>(
        fmt::format("{}WHERE pacient_id = ? ORDER BY datum DESC, cas DESC, id DESC", lab_result_select), patient_id);
}

LabResult load_lab_result(const Db& db, std::int64_t id) {
    return db.one<LabResult>(fmt::format("{}WHERE id = ?", lab_result_select), id);
}

void link_orphan_lab_results(const Db& db, std::int64_t patient_id) {
    const auto stored =
        db.first<std::string>("SELECT COALESCE(rodne_cislo, '') FROM pacienti WHERE id = ? LIMIT 1", patient_id);
    if (!stored || is_placeholder_birth_number(*stored)) return;
    const std::string digits = keep_ascii_digits(*stored);
    if (digits.empty()) return;
    constexpr std::string_view bare_number = "REPLACE(REPLACE(COALESCE(rodne_cislo, ''), '/', ''), ' ', '')";
    // The ids first: most loads find none, and an UPDATE would lock every orphan on the way.
    const auto orphans = db.all<std::int64_t>(
        fmt::format("SELECT CAST(id AS SIGNED) FROM laborator_vysledky WHERE pacient_id IS NULL AND {} = ?",
                    bare_number),
        digits);
    if (orphans.empty()) return;
    if (db.exists(fmt::format("SELECT 1 FROM pacienti WHERE id <> ? AND {} = ? LIMIT 1", bare_number), patient_id,
                  digits)) {
        return;
    }
    db.execute(fmt::format("UPDATE laborator_vysledky SET pacient_id = ? WHERE pacient_id IS NULL AND id IN ({})",
                           placeholders(orphans.size())),
               patient_id, orphans);
}

}  // namespace talvoran::laboratory
