/*
 * Loads stored laboratory results and gives orphaned ones to their patient. Both loaders add their
 * condition to one shared SELECT, so a list and a single result have the same shape. Linking is a
 * separate step that changes `pacient_id` alone.
 */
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

// COALESCE turns NULL into text, as the members are plain strings. Dates and times are formatted
// here: 2024-03-05 and 07:30:15 arrive as "05.03.2024" and "07:30". The trailing space lets
// callers append WHERE.
const std::string_view lab_result_select =
    "SELECT CAST(id AS SIGNED) AS id, COALESCE(kategorie, 'OBECNE') AS category, "
    "COALESCE(DATE_FORMAT(datum, '%d.%m.%Y'), '') AS date, COALESCE(TIME_FORMAT(cas, '%H:%i'), '') AS time, "
    "COALESCE(vysledek_text, '') AS result_text, COALESCE(dasta_verze, '') AS dasta_version, "
    "COALESCE(odesilatel, '') AS sender_name, COALESCE(soubor_nazev, '') AS file_name, "
    "COALESCE(CAST(hodnoty_json AS CHAR), '') AS values_json FROM laborator_vysledky ";

// Sorting uses the raw columns, since the formatted date would sort by day first. The id settles
// ties.
std::vector<LabResult> load_patient_lab_results(const Db& db, std::int64_t patient_id) {
    return db.all<LabResult>(
        fmt::format("{}WHERE pacient_id = ? ORDER BY datum DESC, cas DESC, id DESC", lab_result_select), patient_id);
}

LabResult load_lab_result(const Db& db, std::int64_t id) {
    return db.one<LabResult>(fmt::format("{}WHERE id = ?", lab_result_select), id);
}

void link_orphan_lab_results(const Db& db, std::int64_t patient_id) {
    constexpr std::string_view bare_number = "REPLACE(REPLACE(COALESCE(rodne_cislo, ''), '/', ''), ' ', '')";
    // The patient's number with the ids of the orphans that carry it, in one statement: most loads find none, and an
    // UPDATE would lock every orphan on the way.
    constexpr std::string_view number_with_orphans =
        "SELECT COALESCE(p.rodne_cislo, ''), CAST(l.id AS SIGNED) FROM pacienti p "
        "LEFT JOIN laborator_vysledky l ON l.pacient_id IS NULL "
        "AND REPLACE(REPLACE(COALESCE(l.rodne_cislo, ''), '/', ''), ' ', '') = "
        "REGEXP_REPLACE(COALESCE(p.rodne_cislo, ''), '[^0-9]', '') "
        "AND REGEXP_REPLACE(COALESCE(p.rodne_cislo, ''), '[^0-9]', '') <> '' WHERE p.id = ?";
    std::optional<std::string> stored;
    std::vector<std::int64_t> orphans;
    // The LEFT JOIN returns a row with a NULL id when the patient has no orphans, so no row at all
    // means no such patient. The number repeats in each row and is taken once.
    db.each_row(number_with_orphans, {patient_id}, [&](const Row& row) {
        if (!stored) stored = row.get<std::string>(0);
        if (const auto id = row.get<std::optional<std::int64_t>>(1)) orphans.push_back(*id);
    });
    if (!stored || is_placeholder_birth_number(*stored)) return;
    const std::string digits = keep_ascii_digits(*stored);
    if (digits.empty()) return;
    if (orphans.empty()) return;
    if (db.exists(fmt::format("SELECT 1 FROM pacienti WHERE id <> ? AND {} = ? LIMIT 1", bare_number), patient_id,
                  digits)) {
        return;
    }
    // The NULL test is repeated because another station may have linked an orphan since the
    // SELECT; that link is left alone.
    db.execute(fmt::format("UPDATE laborator_vysledky SET pacient_id = ? WHERE pacient_id IS NULL AND id IN ({})",
                           placeholders(orphans.size())),
               patient_id, orphans);
}

}  // namespace talvoran::laboratory
