/*
 * Stores a dose entered on the form, either as a new row or as a change of an existing one. The
 * input is first normalised into one set of column values that both branches use; a change goes
 * through a field-by-field comparison with what the station had read, while a new row is inserted
 * together with a recount of the patient's records. A tetanus dose then also moves the patient's
 * tetanus date forward. The result is read back from the database, so the caller gets the stored
 * values and not its own input.
 */
#include "features/vaccinations/vaccination_save.h"

#include <fmt/core.h>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"

namespace talvoran::vaccinations {

void SavePatientVaccinationInput::describe(Fields& f) {
    f.record("SavePatientVaccinationInput");
    f.defaulted("id", id);
    f.required("patientId", patient_id);
    f.defaulted("workplaceId", workplace_id);
    f.defaulted("insuranceCode", insurance_code);
    f.required("date", date);
    // The shared fields differ in type (text, number, flag), so the lambda takes `auto&`. Only the
    // patient and the date are required; the rest may be left out.
    VaccinationFields::each([&](std::string_view key, auto& member) { f.defaulted(key, member); });
    f.defaulted("note", note);
}

VaccinationRow load_vaccination(const Db& db, std::int64_t id) {
    static const std::string sql = fmt::format("{} WHERE id = ?", vaccination_select);
    return on_failure(fmt::format("Chyba při načtení záznamu očkování #{}: ", id),
                      [&] { return db.one<VaccinationRow>(sql, id); });
}

namespace {

/// The dose's fields as the card reads them, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_vaccination_fields() {
    // The keys must be names that `VaccinationRow::describe` uses, since the list is matched
    // against that record's fields. It is built on the first call and lives until the program
    // ends, so the returned reference stays valid.
    static const std::vector<ComparedField> fields =
        compared_fields_of(vaccination_select, Fields::of<VaccinationRow>(),
                           {
                               {"date", "Datum aplikace"},
                               {"vaccineName", "Název vakcíny"},
                               {"vaccineCode", "Kód ÚZIS"},
                               {"suklCode", "Kód SÚKL"},
                               {"batch", "Šarže"},
                               {"expiration", "Exspirace šarže"},
                               {"doseOrder", "Pořadí dávky"},
                               {"vaccinationType", "Typ vakcinace"},
                               {"route", "Cesta podání"},
                               {"siteAndDisease", "Místo aplikace"},
                               {"nextDateFrom", "Další dávka od"},
                               {"nextDateTo", "Další dávka do"},
                               {"insuranceCode", "Pojišťovna"},
                               {"selfPayer", "Samoplátce"},
                               {"note", "Poznámka"},
                           });
    return fields;
}

}  // namespace

// Case does not matter, and the code may have blanks around it: " tet1" matches by its code,
// "Vakcína proti tetanu" by its name.
bool is_tetanus_dose(std::string_view vaccine_code, std::string_view vaccine_name) {
    return to_upper(trim(vaccine_code)).starts_with("TET") || contains(to_upper(vaccine_name), "TETAN");
}

VaccinationRow save_patient_vaccination(Call& call, const SavePatientVaccinationInput& input,
                                        const std::optional<SavePatientVaccinationInput>& read) {
    const Db db = call.db();
    // An unreadable application date becomes today, whereas the expiration and next-dose dates
    // below simply stay empty.
    const std::string date = normalize_date_iso(input.date).value_or(local_today().iso());
    const auto optional_date = [](const std::string& text) { return normalize_date_iso(text); };
    const std::int64_t workplace = input.workplace_id && *input.workplace_id > 0 ? *input.workplace_id : 1;
    // Anything below 2 is stored as the first dose: 0 and -3 become 1, while 2 stays 2.
    const std::int64_t dose_order = input.dose_order >= 2 ? input.dose_order : 1;
    const std::string type = trim_or(input.vaccination_type, "PRIMO");
    const std::string name = trim_or(input.vaccine_name, trim(input.vaccine_code));
    std::string insurer = trim(input.insurance_code);
    // An empty insurer is taken from the patient. A failed query is ignored and leaves the text
    // empty, and the patient's own value may be an empty string, which COALESCE lets through; the
    // check after the query turns both into "111".
    if (insurer.empty()) {
        failure_of([&] {
            insurer = db.first<std::string>("SELECT COALESCE(pojistovna_kod, '111') FROM pacienti WHERE id = ?",
                                            input.patient_id)
                          .value_or("111");
        });
        if (insurer.empty()) insurer = "111";
    }
    // The register id, the sent flag and the communication log are not among these values, so
    // changing a dose leaves its register state as it was.
    const Assignments values{{"pracoviste_id", workplace},
                             {"pojistovna_kod", insurer},
                             {"datum_aplikace", date},
                             {"kod_ockovaci_latky", trim(input.vaccine_code)},
                             {"sukl_kod_vakciny", trim(input.sukl_code)},
                             {"nazev_vakciny", name},
                             {"sarze", trim(input.batch)},
                             {"expirace", optional_date(input.expiration)},
                             {"poradi_davky", dose_order},
                             {"cesta_podani_kod", trim(input.route)},
                             {"misto_aplikace_kod", trim(input.site_and_disease)},
                             {"typ_vakcinace_kod", type},
                             {"samoplatce", input.self_payer},
                             {"datum_pristi_od", optional_date(input.next_date_from)},
                             {"datum_pristi_do", optional_date(input.next_date_to)},
                             {"poznamka", trim(input.note)}};
    std::int64_t id = 0;
    if (input.id && *input.id > 0) {
        id = *input.id;
        // Another patient's record, or none: nothing is changed, and the answer says which.
        if (!db.exists("SELECT 1 FROM ockovani_isin WHERE id = ? AND pacient_id = ?", id, input.patient_id))
            db.on_failure("Chyba při aktualizaci očkování: ").fail_unmatched("ockovani_isin", id, "očkování");
        // The condition repeats the patient's id, so the update itself cannot reach another
        // patient's dose.
        StoredComparison(input, read, compared_vaccination_fields())
            .update(db.on_failure("Chyba při aktualizaci očkování: "), "ockovani_isin", values,
                    "id = ? AND pacient_id = ?", {id, input.patient_id});
    } else {
        Assignments row{{"pacient_id", input.patient_id}};
        row.insert(row.end(), values.begin(), values.end());
        row.push_back({"odeslano_sukl_isin", false});
        const Db adding = db.on_failure("Chyba při ukládání nového očkování: ");
        // The order matters: the count lock is taken before the transaction and, being declared
        // first, is released after it. The insert precedes the recount so that the new row is
        // included, and both are committed together, which keeps the stored count in step with the
        // rows.
        const NamedLock counting = patients::lock_record_counts(adding);
        Transaction transaction(adding);
        patients::lock_patient(adding, input.patient_id);
        id = adding.insert("ockovani_isin", row);
        patients::count_again(adding, input.patient_id);
        transaction.commit();
    }
    // Runs for new and changed doses alike, with the name that may have been filled from the code.
    // The condition only lets the date grow: a dose from 2015 leaves a stored 2020 alone, and an
    // empty date is filled.
    if (is_tetanus_dose(input.vaccine_code, name)) {
        db.try_execute(
            "UPDATE pacienti SET datum_tetanus = ? WHERE id = ? AND (datum_tetanus IS NULL OR datum_tetanus < ?)", date,
            input.patient_id, date);
    }
    return load_vaccination(db, id);
}

// Gives code outside this file the same list that the save compares with, so the two cannot drift
// apart.
const std::vector<ComparedField>& vaccination_compared_fields() {
    return compared_vaccination_fields();
}

}  // namespace talvoran::vaccinations
