/*
 * Reads, saves and deletes the rows of pacient_kontakty. A save first trims the input into a row,
 * then branches on its id: a positive one runs a single conditional UPDATE, anything else an
 * INSERT in a transaction that locks the patient first. Both branches bind the same value list and
 * answer the row built in memory, without reading it back.
 */
#include "features/patients/contacts.h"

#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"

namespace talvoran::patients {

std::vector<PatientContactRow> load_patient_contacts(const Db& db, std::int64_t patient_id) {
    return db.all<PatientContactRow>(fmt::format("{} WHERE pacient_id = ? ORDER BY id ASC", patient_contact_select),
                                     patient_id);
}

namespace {

/// The contact as the card reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_contact_fields() {
    // Built once, on the first call; the save and contact_compared_fields then share this one
    // list.
    static const std::vector<ComparedField> fields =
        compared_fields_of(patient_contact_select, Fields::of<PatientContactRow>(),
                           {{"lastName", "Příjmení"},
                            {"firstName", "Jméno"},
                            {"relationship", "Vztah"},
                            {"phone", "Telefon"},
                            {"email", "E-mail"},
                            {"street", "Ulice"},
                            {"city", "Obec"},
                            {"zip", "PSČ"},
                            {"status", "Stav"}});
    return fields;
}

}  // namespace

PatientContactRow save_patient_contact(Call& call, const SavePatientContactInput& input,
                                       const std::optional<SavePatientContactInput>& read) {
    // Checked before call.db(), so a blank surname is refused without touching the database.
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
    // Text left empty by trimming is stored as NULL: a phone of two spaces becomes "" in the
    // answered row and NULL in the table. The surname and the status are bound as they are, since
    // the check above and the default keep them from being empty.
    const auto stored = [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text); };
    // The order is that of the columns in both statements below, from prijmeni to status; a column
    // added or moved in one place has to follow in all three.
    const Params values =
        params_of(row.last_name, stored(row.first_name), stored(row.relationship), stored(row.street), stored(row.city),
                  stored(row.zip), stored(row.phone), stored(row.email), row.status);
    if (row.id > 0) {
        const Db updating = db.on_failure("Chyba při aktualizaci kontaktní osoby: ");
        const StoredComparison comparison(input, read, compared_contact_fields());
        // Parameters follow the placeholders: nine values, the id, the patient, and last those of
        // the comparison, whose condition ends the WHERE clause.
        Params params = params_of(values, row.id, row.patient_id);
        comparison.add_params(params);
        // The row must be this patient's, so another patient's contact is never overwritten.
        if (updating
                .execute(fmt::format("UPDATE pacient_kontakty SET prijmeni = ?, jmeno = ?, vztah = ?, ulice = ?, "
                                     "obec = ?, psc = ?, telefon = ?, email = ?, status = ? WHERE id = ? AND "
                                     "pacient_id = ?{}",
                                     comparison.condition()),
                         params)
                .rows == 0) {
            // Another patient's contact, or one that is gone, is told apart before what this station read.
            if (!db.exists("SELECT 1 FROM pacient_kontakty WHERE id = ? AND pacient_id = ?", row.id, row.patient_id))
                updating.fail_unmatched("pacient_kontakty", row.id, "kontaktní osoba");
            comparison.refuse(updating, "FROM pacient_kontakty WHERE id = ? AND pacient_id = ?",
                              {row.id, row.patient_id});
        }
    } else {
        // The lock is taken inside the transaction and before the insert, so both belong to the
        // same unit of work.
        Transaction transaction(db);
        lock_patient(db, row.patient_id);
        // The generated key replaces the 0 or negative id, so the answered row can be saved again
        // as a change.
        row.id = db.on_failure("Chyba při vkládání kontaktní osoby: ")
                     .execute(
                         "INSERT INTO pacient_kontakty (pacient_id, prijmeni, jmeno, vztah, ulice, obec, psc, "
                         "telefon, email, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         row.patient_id, values)
                     .insert_id;
        transaction.commit();
    }
    return row;
}

void delete_patient_contact(Call& call, std::int64_t contact_id) {
    call.db()
        .on_failure("Chyba při odstraňování kontaktní osoby: ")
        .delete_shown("DELETE FROM pacient_kontakty WHERE id = ?", contact_id);
}

// Opens the list of the unnamed namespace to other files, by reference and without a copy.
const std::vector<ComparedField>& contact_compared_fields() {
    return compared_contact_fields();
}

}  // namespace talvoran::patients
