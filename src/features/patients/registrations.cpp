/*
 * Loads, saves and deletes a patient's registrations, and keeps a copy of the earliest one's dates
 * on the patient's own row. Both the save and the delete lock the patient first, change the
 * registration, then copy the dates again, all in one transaction, so the copy and the
 * registrations cannot part. A change is also compared with what the station had read, and the
 * save returns the row as read back from the database.
 */
#include "features/patients/registrations.h"

#include <algorithm>

#include "core/dates.h"
#include "core/numbers.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"

namespace talvoran::patients {
namespace {

constexpr std::string_view updating = "Chyba při aktualizaci registrace pacienta: ";
constexpr std::string_view inserting = "Chyba při vkládání registrace pacienta: ";
constexpr std::string_view reading_back = "Chyba při načtení uložené registrace: ";
constexpr std::string_view deleting = "Chyba při mazání registrace pacienta: ";

/// A billing mark is a positive number; anything else frees the registration for billing again.
template <class Integer>
std::optional<Integer> positive_number(std::string_view text) {
    // For example, " 2024 " gives 2024, while "0" and "-5" give none and are stored as NULL.
    const auto number = parse_integer<Integer>(trim_view(text));
    return number && *number > 0 ? number : std::nullopt;
}

/// Changes of one patient's registrations wait for each other, so the dates copied last are the latest.
void queue_registration_changes(const Db& db, std::int64_t patient_id) {
    // Needs an open transaction, as the row lock lasts until that ends. A patient that is gone is
    // no failure here: the SELECT then just finds no row to lock.
    db.execute("SELECT id FROM pacienti WHERE id = ? FOR UPDATE", patient_id);
}

}  // namespace

std::vector<RegistrationRow> load_registrations(const Db& db, std::int64_t patient_id) {
    // A registration without a first day sorts as 9999-12-31, which puts it last, and the id
    // settles equal days.
    return db.all<RegistrationRow>(
        fmt::format("{} WHERE pacient_id = ? ORDER BY COALESCE(datum_registrace, '9999-12-31') ASC, id ASC",
                    registration_select),
        patient_id);
}

// Picks the registration that `load_registrations` would list first, so the two orders must stay
// the same. Call it after the change and in its transaction, with the patient locked.
void sync_patient_registration_dates(const Db& db, std::int64_t patient_id) {
    using Dates = std::tuple<std::optional<std::string>, std::optional<std::string>>;
    // With registrations from 2019-01-01 to 2021-06-30 and from 2021-07-01 on, the patient gets
    // the first pair of dates. With no registration left both are empty, and the UPDATE below
    // clears the patient's dates to NULL.
    const Dates first =
        db.first<Dates>(
              "SELECT DATE_FORMAT(datum_registrace, '%Y-%m-%d'), "
              "DATE_FORMAT(datum_ukonceni_registrace, '%Y-%m-%d') FROM registrace_kapitace "
              "WHERE pacient_id = ? ORDER BY COALESCE(datum_registrace, '9999-12-31') ASC, id ASC LIMIT 1",
              patient_id)
            .value_or(Dates());
    db.execute("UPDATE pacienti SET datum_registrace = ?, datum_ukonceni_registrace = ? WHERE id = ?",
               std::get<0>(first), std::get<1>(first), patient_id);
}

namespace {

/// The registration as the card reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_registration_fields() {
    // Built once, at the first call. The keys must match those of `RegistrationRow::describe`; the
    // labels are what the user sees on the form.
    static const std::vector<ComparedField> fields =
        compared_fields_of(registration_select, Fields::of<RegistrationRow>(),
                           {{"workplaceId", "Pracoviště"},
                            {"registrationDate", "Registrace od"},
                            {"terminationDate", "Ukončení registrace"},
                            {"dpob", "Dávka: pobočka"},
                            {"drok", "Dávka: rok"},
                            {"dcid", "Dávka: číslo"}});
    return fields;
}

}  // namespace

RegistrationRow save_patient_registration(Call& call, const SavePatientRegistrationInput& input,
                                          const std::optional<SavePatientRegistrationInput>& read) {
    const Db db = call.db();
    // Zero or a negative workplace becomes 1, which is also how the query reads a missing one.
    const std::int64_t workplace = std::max<std::int64_t>(input.workplace_id, 1);
    const auto registered = normalize_date_iso(input.registration_date);
    const auto ended = normalize_date_iso(input.termination_date);
    // Trimmed before the cut, so that leading spaces do not use up the four characters, and again
    // after it, as the cut may end on a space: " 123 45" becomes "123 " and then "123".
    const auto dpob = trim_non_empty(truncate_chars(trim_view(input.dpob), 4));
    const auto drok = positive_number<std::int32_t>(input.drok);
    const auto dcid = positive_number<std::int64_t>(input.dcid);
    const bool is_change = input.id.value_or(0) > 0;
    const Db writing = db.on_failure(std::string(is_change ? updating : inserting));

    Transaction transaction(db);
    lock_patient(db, input.patient_id);
    std::int64_t id = 0;
    if (is_change) {
        id = *input.id;
        // The comparison's condition goes to the end of the UPDATE, so its parameters are appended
        // after the id and the patient.
        const StoredComparison compared(input, read, compared_registration_fields());
        Params values = params_of(workplace, registered, ended, dpob, drok, dcid, id, input.patient_id);
        compared.add_params(values);
        const auto written = writing.execute(
            "UPDATE registrace_kapitace SET pracoviste_id = ?, datum_registrace = ?, datum_ukonceni_registrace = ?, "
            "dpob = ?, drok = ?, dcid = ? WHERE id = ? AND pacient_id = ?" +
                compared.condition(),
            values);
        // Another patient's registration, or one that is gone, is left alone and reported as such.
        if (written.rows == 0) {
            const Db reading = db.on_failure(std::string(reading_back));
            // Separates a registration that this patient does not have, which fails as unmatched,
            // from one that is there but was not written, which goes to the comparison with the
            // stored values.
            if (!db.exists("SELECT 1 FROM registrace_kapitace WHERE id = ? AND pacient_id = ?", id, input.patient_id))
                writing.fail_unmatched("registrace_kapitace", id, "registrace");
            compared.refuse(reading, "FROM registrace_kapitace WHERE id = ? AND pacient_id = ?",
                            {id, input.patient_id});
        }
    } else {
        id = writing
                 .execute(
                     "INSERT INTO registrace_kapitace (pacient_id, pracoviste_id, datum_registrace, "
                     "datum_ukonceni_registrace, dpob, drok, dcid) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     input.patient_id, workplace, registered, ended, dpob, drok, dcid)
                 .insert_id;
    }
    // Run for a new registration as well as a change, since either may alter which one is the
    // earliest. It uses `writing`, so a failure here carries the save's own message.
    sync_patient_registration_dates(writing, input.patient_id);
    // Comes before the commit, so that a failed read does not leave a saved registration that the
    // station was told had failed.
    auto saved = db.on_failure(std::string(reading_back))
                     .one<RegistrationRow>(fmt::format("{} WHERE id = ?", registration_select), id);
    transaction.commit();
    return saved;
}

void delete_patient_registration(Call& call, std::int64_t registration_id, std::int64_t patient_id) {
    const Db db = call.db().on_failure(std::string(deleting));
    Transaction transaction(db);
    // Taken before the delete, so that another change of this patient's registrations cannot come
    // between it and the copying of the dates.
    queue_registration_changes(db, patient_id);
    // The patient is part of the condition, so an id of another patient's registration deletes
    // nothing and is reported.
    if (db.execute("DELETE FROM registrace_kapitace WHERE id = ? AND pacient_id = ?", registration_id, patient_id)
            .rows == 0)
        db.fail_unmatched_delete("registrace_kapitace", registration_id, "registrace");
    // If the earliest registration was the one deleted, the next one's dates take its place on the
    // patient.
    sync_patient_registration_dates(db, patient_id);
    transaction.commit();
}

const std::vector<ComparedField>& registration_compared_fields() {
    return compared_registration_fields();
}

}  // namespace talvoran::patients
