/*
 * Supplies one made-up patient for the list and, when demonstration data is wanted, for the
 * database. Both uses start from the same row. The insert takes eight of its fields, so the
 * address, birth date and counts appear in the in-memory list but are not written to `pacienti`.
 */
#include "features/patients/sample_patient.h"

#include "core/dates.h"
#include "platform/installation_settings.h"

namespace talvoran::patients {

std::vector<PatientListRow> build_sample_patient() {
    // The outer braces make the vector and the inner ones its single row; the designators must
    // keep the order in which `PatientListRow` declares its members.
    return {{
        .id = 1,
        .first_name = "Alena",
        .last_name = "Vzorová",
        .birth_number = "835712/0002",
        .birth_date = "12.07.1983",
        .sex = "Z",
        .insurance_code = "111",
        .street = "Lipová 12",
        .city = "Dolní Lhota",
        .zip = "79999",
        .phone = "600000111",
        .email = "alena.vzorova@example.com",
        .allergies = "Penicilin",
        .blood_group = "A+",
        .in_waiting_room = true,
        .last_visit = "14.10.2024",
        .workplace_id = 2,
        .active_card = true,
        .irregular_care = false,
        .visit_count = 12,
        .procedure_count = 24,
        .zulp_count = 4,
        .prescription_count = 8,
        .vaccination_count = 2,
        .sick_leave_count = 3,
        .active_sick_leave_count = 1,
    }};
}

void seed_sample_patient(const Db& db) {
    // The setting is tested first, so the table is not counted when demonstration data is off. One
    // existing patient is enough to skip the insert.
    if (!installation::seed_demo() || db.one<std::int64_t>("SELECT COUNT(*) FROM pacienti") > 0) return;
    for (const PatientListRow& row : build_sample_patient()) {
        // The column is a DATE, which would take the Czech form as a zero date.
        db.execute(
            "INSERT IGNORE INTO pacienti (jmeno, prijmeni, rodne_cislo, pojistovna_kod, telefon, email, alergie, "
            "posledni_navsteva, pracoviste_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)",
            row.first_name, row.last_name, row.birth_number, row.insurance_code, row.phone, row.email, row.allergies,
            normalize_date_iso(row.last_visit));
    }
}

}  // namespace talvoran::patients
