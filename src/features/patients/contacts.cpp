#include "features/patients/contacts.h"

#include "core/text.h"

namespace talvoran::patients {

std::vector<PatientContactRow> load_patient_contacts(const Db& db, std::int64_t patient_id) {
    return db.all<PatientContactRow>(fmt::format("{} WHERE pacient_id = ? ORDER BY id ASC", patient_contact_select),
                                     patient_id);
}

PatientContactRow save_patient_contact(Call& call, const SavePatientContactInput& input) {
    if (is_blank(input.last_name)) fail("Příjmení kontaktní / blízké osoby je povinný údaj.");
    const Db db = call.db();
    PatientContactRow row{.id = input.id.value_or(0), .patient_id = input.patient_id};
    static_cast<PatientContactFields&>(row) = {
        .last_name = trim(input.last_name),
        .first_name = trim(input.first_name),
        .relationship = trim(input.relationship),
        .street = trim(input.street),
        .city = trim(input.city),
        .zip = trim(input.zip),
        .phone = trim(input.phone),
        .email = trim(input.email),
        .status = trim_or(input.status, "Aktivní"),
    };
    const auto stored = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
    const Params values =
        params_of(row.last_name, stored(row.first_name), stored(row.relationship), stored(row.street), stored(row.city),
                  stored(row.zip), stored(row.phone), stored(row.email), row.status);
    if (row.id > 0) {
        // Another patient's contact, or one that is gone, is not overwritten and not answered as saved.
        const Db updating = db.on_failure("Chyba při aktualizaci kontaktní osoby: ");
        const auto written = updating.execute(
            "UPDATE pacient_kontakty SET prijmeni = ?, jmeno = ?, vztah = ?, ulice = ?, obec = ?, "
            "psc = ?, telefon = ?, email = ?, status = ? WHERE id = ? AND pacient_id = ?",
            values, row.id, row.patient_id);
        if (written.rows == 0) updating.fail_unmatched("pacient_kontakty", row.id, "kontaktní osoba");
    } else {
        row.id = db.on_failure("Chyba při vkládání kontaktní osoby: ")
                     .execute(
                         "INSERT INTO pacient_kontakty (pacient_id, prijmeni, jmeno, vztah, ulice, obec, psc, "
                         "telefon, email, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         row.patient_id, values)
                     .insert_id;
    }
    return row;
}

void delete_patient_contact(Call& call, std::int64_t contact_id) {
    call.db()
        .on_failure("Chyba při odstraňování kontaktní osoby: ")
        .execute("DELETE FROM pacient_kontakty WHERE id = ?", contact_id);
}

}  // namespace talvoran::patients
