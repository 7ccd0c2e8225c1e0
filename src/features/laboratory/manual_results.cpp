/*
 * Saves and deletes laboratory results entered by hand. A save normalises the input first, then
 * either inserts a row under a patient lock or updates an existing one through a comparison with
 * what the station had read. Both ways end by loading the row again, so the caller gets the stored
 * state in the same form as lab_result_select gives it.
 */
#include "features/laboratory/manual_results.h"

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::laboratory {
namespace {

/// The result as the card reads it, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_lab_result_fields() {
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid. The names must agree with those in the describe methods of LabResult and
    // SavePatientLabResultInput.
    static const std::vector<ComparedField> fields = compared_fields_of(lab_result_select, Fields::of<LabResult>(),
                                                                        {{"category", "Kategorie"},
                                                                         {"date", "Datum"},
                                                                         {"time", "Čas"},
                                                                         {"resultText", "Výsledek"},
                                                                         {"senderName", "Odesílatel"}});
    return fields;
}

}  // namespace

void SavePatientLabResultInput::describe(Fields& f) {
    f.record("SavePatientLabResultInput");
    f.optional("id", id);
    f.required("patientId", patient_id);
    f.required("category", category);
    f.required("date", date);
    f.required("time", time);
    f.required("resultText", result_text);
    f.optional("senderName", sender_name);
}

LabResult save_patient_lab_result(Call& call, const SavePatientLabResultInput& input,
                                  const std::optional<SavePatientLabResultInput>& read) {
    const Db db = call.db();
    // A date that is no date is refused in the date helper's own words.
    const std::string date = is_blank(input.date) ? local_today().iso() : parse_date_ymd_or_dmy(input.date).iso();
    constexpr std::string_view failed = "Chyba při uložení laboratorního výsledku: ";
    // Statements through `saving` carry the prefix in their failure message, those through `db` do
    // not. The date is parsed before this point and so keeps its own wording.
    const Db saving = db.on_failure(std::string(failed));
    const std::string category = trim_or(input.category, "OBECNE");
    const std::string sender = trim(input.sender_name.value_or(""));
    // When no time can be parsed, `cas` becomes NULL and the save goes on.
    const auto time = parse_time_hms(input.time);
    const std::optional<std::string> time_column = time ? std::optional(time->full) : std::nullopt;
    // A missing id, 0 or a negative one means a new result.
    if (!input.id || *input.id < 1) {
        Transaction transaction(saving);
        patients::lock_patient(saving, input.patient_id);
        // "RUCNI" takes the place of a DASTA version and marks the row as entered by hand. No
        // `legacy_id` is set, as fingerprints belong to the import.
        const auto id = saving.insert("laborator_vysledky", {{"pacient_id", input.patient_id},
                                                             {"kategorie", category},
                                                             {"datum", date},
                                                             {"cas", time_column},
                                                             {"vysledek_text", input.result_text},
                                                             {"dasta_verze", "RUCNI"},
                                                             {"odesilatel", sender.empty() ? "Ruční zápis" : sender}});
        transaction.commit();
        return on_failure(failed, [&] { return load_lab_result(db, id); });
    }
    Assignments changes{
        {"kategorie", category}, {"datum", date}, {"cas", time_column}, {"vysledek_text", input.result_text}};
    // An empty sender leaves the stored one as it is; the default "Ruční zápis" applies to new
    // rows alone.
    if (!sender.empty()) changes.push_back({"odesilatel", sender});
    // The patient is part of the condition, so an id that belongs to another patient's result
    // counts as not found.
    if (!db.exists("SELECT 1 FROM laborator_vysledky WHERE id = ? AND pacient_id = ?", *input.id, input.patient_id)) {
        saving.fail_unmatched("laborator_vysledky", *input.id, "laboratorní výsledek");
    }
    // A refusal of a field changed elsewhere speaks for itself, without the prefix of a failed statement.
    StoredComparison(input, read, compared_lab_result_fields())
        .update(saving, "laborator_vysledky", changes, "id = ? AND pacient_id = ?", {*input.id, input.patient_id});
    return on_failure(failed, [&] { return load_lab_result(db, *input.id); });
}

bool delete_patient_lab_result(Call& call, std::int64_t lab_result_id) {
    call.db()
        .on_failure("Chyba při mazání laboratorního výsledku: ")
        .delete_shown("DELETE FROM laborator_vysledky WHERE id = ?", lab_result_id);
    return true;
}

// Hands out the same list that the save uses, so the two cannot drift apart.
const std::vector<ComparedField>& lab_result_compared_fields() {
    return compared_lab_result_fields();
}

}  // namespace talvoran::laboratory
