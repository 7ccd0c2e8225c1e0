/*
 * Keeps a patient's standing diagnoses and the main mark among them, for one patient or for many
 * at once. The writes run in transactions, and typed codes go through resolve, which also offers
 * them to the clinic's list. An add locks the patient before it looks for a main diagnosis,
 * because the first one becomes main; a delete of the main one promotes the oldest left. The bulk
 * addition locks its patients first, then resolves the diagnoses once, then loads what each chunk
 * of patients has and hands it to add_to_patient.
 */
#include "features/visits/diagnoses.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "core/text.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/visits/care_rules.h"

namespace talvoran::visits {
namespace {

// These words are stored in typ_diagnozy and also stand as literals in the SQL below, so changing
// one means changing both.
constexpr std::string_view main_type = "Hlavní";
constexpr std::string_view other_type = "Vedlejší";
// The workplace is fixed at 1, the one whose list the diagnoses are offered to. The parameters are
// patient, code, name, type and note, in that order.
constexpr std::string_view insert_diagnosis =
    "INSERT INTO pacient_diagnozy (pacient_id, pracoviste_id, kod_mkn10, nazev_diagnozy, typ_diagnozy, poznamka) "
    "VALUES (?, 1, ?, ?, ?, ?)";

/// "hlavní" in any ASCII case; the accented letter must be as written.
bool asks_for_main(std::string_view type) {
    return equals_ignoring_ascii_case(trim_view(type), "hlavní");
}

/// Taken before reading the patient's diagnoses, so that two adds cannot both find no main diagnosis.
void hold_patient(const Db& db, std::int64_t patient_id) {
    // The lock lasts until the transaction ends, so the caller must have one open. A patient who
    // is not there locks nothing, and that is not reported here.
    db.execute("SELECT id FROM pacienti WHERE id = ? FOR UPDATE", patient_id);
}

// A text that is no code is not refused: "123" is kept as the code "123" with the trimmed name,
// and is not offered to the clinic's list.
ClinicDiagnosis resolve(const Db& db, std::string_view typed_code, std::string_view name) {
    const std::string code = to_upper(trim(typed_code));
    // An empty name may be passed on, as the choice of name then falls to the one typed after the
    // code or the codebook's.
    const std::string trimmed_name = trim(name);
    return ensure_clinic_diagnosis(db, code, trimmed_name).value_or(ClinicDiagnosis{code, trimmed_name});
}

std::string format_code_name_label(const ClinicDiagnosis& diagnosis) {
    // Gives "E11.9 – Diabetes", or "E11.9" alone where there is no name.
    return diagnosis.name.empty() ? diagnosis.code : diagnosis.code + " \u2013 " + diagnosis.name;
}

// A diagnosis resolved once and then given to each patient of a bulk addition. The key is its code
// in upper case, by which duplicates are found.
struct Resolved {
    ClinicDiagnosis diagnosis;
    std::string key;
    std::string note;
};

/// One patient's share of a bulk addition, inside its transaction.
void add_to_patient(const Db& db, std::int64_t patient_id, const std::vector<Resolved>& resolved,
                    const BulkAddPatientDiagnosesInput& input, std::map<std::string, std::int64_t>& existing,
                    bool& has_main, BulkAddDiagnosesResult& result) {
    // Set by any write for this patient, so that she counts once in updated_patients however many
    // diagnoses she gets.
    bool changed = false;
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        const auto& entry = resolved[i];
        const bool first_as_main = i == 0 && input.set_first_as_primary;
        // Only the first entry can displace a main diagnosis. The others become main just where
        // the patient has none: with two new entries and no main one, the first becomes main and
        // the second does not.
        const bool becomes_main = !has_main || first_as_main;
        if (input.skip_duplicates) {
            // A skipped duplicate is not made main merely because the patient lacks a main one;
            // the next entry that is inserted takes that place.
            if (const auto found = existing.find(entry.key); found != existing.end()) {
                ++result.skipped_existing_count;
                if (first_as_main) {
                    // One statement marks the diagnosis found and clears the patient's others, so
                    // the switch needs no second step.
                    db.on_failure(fmt::format("Chyba při nastavení hlavní diagnózy u pacienta #{}: ", patient_id))
                        .execute(
                            "UPDATE pacient_diagnozy SET typ_diagnozy = CASE WHEN id = ? THEN 'Hlavní' "
                            "ELSE 'Vedlejší' END WHERE pacient_id = ?",
                            found->second, patient_id);
                    has_main = true;
                    changed = true;
                }
                continue;
            }
        }
        // The old main one steps down before the insert, as this update covers all the patient's
        // rows and would demote the new one too.
        if (becomes_main && has_main) {
            db.on_failure(fmt::format("Chyba při přepnutí hlavní diagnózy u pacienta #{}: ", patient_id))
                .execute("UPDATE pacient_diagnozy SET typ_diagnozy = 'Vedlejší' WHERE pacient_id = ?", patient_id);
        }
        if (becomes_main) has_main = true;
        const auto new_id =
            db.on_failure(fmt::format("Chyba při hromadném vkládání diagnózy {} u pacienta #{}: ", entry.diagnosis.code,
                                      patient_id))
                .execute(insert_diagnosis, patient_id, entry.diagnosis.code, entry.diagnosis.name,
                         becomes_main ? main_type : other_type, entry.note)
                .insert_id;
        // With skip_duplicates off the key may be there already, and the older id then stays.
        existing.emplace(entry.key, new_id);
        ++result.inserted_count;
        changed = true;
    }
    if (changed) ++result.updated_patients;
}

std::vector<std::vector<std::int64_t>> chunks_of(const std::vector<std::int64_t>& ids) {
    constexpr std::size_t size = 500;
    std::vector<std::vector<std::int64_t>> chunks;
    // Bounds the number of placeholders in one query: 1201 ids give chunks of 500, 500 and 201,
    // and no ids give no chunk.
    for (std::size_t start = 0; start < ids.size(); start += size) {
        chunks.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start),
                            ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + size)));
    }
    return chunks;
}

}  // namespace

// A positive id edits that diagnosis; a missing, zero or negative one adds a new one. Either way
// the answer is the row as resolved, not as typed.
PatientDiagnosisRow add_patient_diagnosis(Call& call, CreatePatientDiagnosisInput input) {
    if (is_blank(input.code_mkn10)) fail("Kód diagnózy MKN-10 je povinný.");
    const Db db = call.db();
    const std::string note = trim(input.note);
    PatientDiagnosisRow row{.note = input.note};
    // The clinic's list is offered the diagnosis in the save's transaction, once the record is known to be there.
    const auto resolved = [&] {
        const ClinicDiagnosis diagnosis = resolve(db, input.code_mkn10, input.name);
        row.code_mkn10 = diagnosis.code;
        row.name = diagnosis.name;
        return diagnosis;
    };

    if (input.id && *input.id > 0) {
        const Db edit = db.on_failure("Chyba při úpravě stálé diagnózy: ");
        Transaction transaction(edit);
        // The id is matched together with the patient, so another patient's diagnosis counts as
        // unmatched. The row stays locked until the commit.
        if (!edit.exists("SELECT 1 FROM pacient_diagnozy WHERE id = ? AND pacient_id = ? FOR UPDATE", *input.id,
                         input.patient_id))
            edit.fail_unmatched("pacient_diagnozy", *input.id, "diagnóza");
        const ClinicDiagnosis diagnosis = resolved();
        // The type is left out: an edit never moves the main mark, whatever type the input asks
        // for.
        edit.execute_found(
            "UPDATE pacient_diagnozy SET kod_mkn10 = ?, nazev_diagnozy = ?, poznamka = ? WHERE id = ? AND pacient_id = "
            "?",
            diagnosis.code, diagnosis.name, note, *input.id, input.patient_id);
        // The answer therefore carries the stored type, with null read as "Vedlejší".
        row.diag_type = edit.one<std::string>(
            "SELECT COALESCE(typ_diagnozy, 'Vedlejší') FROM pacient_diagnozy "
            "WHERE id = ? LIMIT 1",
            *input.id);
        transaction.commit();
        row.id = *input.id;
        return row;
    }

    const Db add = db.on_failure("Chyba při ukládání stálé diagnózy: ");
    Transaction transaction(add);
    // Must come before the count of main diagnoses, which another add could otherwise change
    // before this one inserts.
    patients::lock_patient(add, input.patient_id);
    const ClinicDiagnosis diagnosis = resolved();
    const auto mains = add.one<std::int64_t>(
        "SELECT COUNT(*) FROM pacient_diagnozy WHERE pacient_id = ? AND typ_diagnozy = 'Hlavní'", input.patient_id);
    // The first diagnosis becomes main even if sent as "Vedlejší", and so does one added to a
    // patient whose others have lost the mark.
    const bool is_main = mains == 0 || asks_for_main(input.diag_type);
    // Runs before the insert, so that the new row is not demoted with the rest.
    if (is_main)
        add.execute("UPDATE pacient_diagnozy SET typ_diagnozy = 'Vedlejší' WHERE pacient_id = ?", input.patient_id);
    row.diag_type = is_main ? main_type : other_type;
    row.id =
        add.execute(insert_diagnosis, input.patient_id, diagnosis.code, diagnosis.name, row.diag_type, note).insert_id;
    transaction.commit();
    return row;
}

void delete_patient_diagnosis(Call& call, std::int64_t diagnosis_id) {
    const Db db = call.db().on_failure("Chyba při odstraňování stálé diagnózy: ");
    // Read before the transaction, so that the patient can be locked ahead of the diagnosis, in
    // the order that the add uses. A diagnosis without a patient gives 0, which skips both the
    // lock and the promotion.
    const auto owner = db.first<std::int64_t>(
        "SELECT CAST(COALESCE(pacient_id, 0) AS SIGNED) FROM pacient_diagnozy WHERE id = ?", diagnosis_id);
    if (!owner) fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    Transaction transaction(db);
    if (*owner >= 1) hold_patient(db, *owner);
    // Read with the row locked, so that the main mark cannot move between this and the delete.
    const auto type = db.first<std::string>(
        "SELECT COALESCE(typ_diagnozy, '') FROM pacient_diagnozy WHERE id = ? FOR UPDATE", diagnosis_id);
    db.delete_shown("DELETE FROM pacient_diagnozy WHERE id = ?", diagnosis_id);
    if (*owner >= 1 && type == main_type) {
        // Searched after the delete, so the removed row cannot be picked; the lowest id counts as
        // oldest. Deleting the main 4 out of 4, 7 and 9 makes 7 main, and deleting the last one
        // leaves nothing to promote.
        if (const auto oldest = db.first<std::int64_t>(
                "SELECT CAST(id AS SIGNED) FROM pacient_diagnozy WHERE pacient_id = ? ORDER BY id ASC LIMIT 1",
                *owner)) {
            db.execute("UPDATE pacient_diagnozy SET typ_diagnozy = 'Hlavní' WHERE id = ?", *oldest);
        }
    }
    transaction.commit();
}

void set_primary_patient_diagnosis(Call& call, std::int64_t patient_id, std::int64_t diagnosis_id) {
    const Db db = call.db().on_failure("Chyba při nastavení výchozí stálé diagnózy: ");
    // A diagnosis that is not the patient's would leave her without a main one.
    Transaction transaction(db);
    if (!db.exists("SELECT 1 FROM pacient_diagnozy WHERE id = ? AND pacient_id = ? FOR UPDATE", diagnosis_id,
                   patient_id))
        db.fail_unmatched("pacient_diagnozy", diagnosis_id, fmt::format("Diagnóza {}", diagnosis_id));
    // Sets and clears in one statement: choosing 5 out of 3, 5 and 8 leaves 5 as main and the
    // other two as "Vedlejší".
    db.execute(
        "UPDATE pacient_diagnozy SET typ_diagnozy = CASE WHEN id = ? THEN 'Hlavní' ELSE 'Vedlejší' END "
        "WHERE pacient_id = ?",
        diagnosis_id, patient_id);
    transaction.commit();
}

BulkAddDiagnosesResult bulk_add_patient_diagnoses(Call& call, BulkAddPatientDiagnosesInput input) {
    const Db db = call.db();
    std::vector<std::int64_t> patients;
    std::set<std::int64_t> seen;
    // Ids that are not positive and repeats are dropped, the order kept: 7, 0, 3, 7 gives 7, 3,
    // and total_patients is then 2.
    for (const auto id : input.patient_ids) {
        if (id > 0 && seen.insert(id).second) patients.push_back(id);
    }
    if (patients.empty()) fail("Nejsou vybráni žádní pacienti (filtr nevrací žádné záznamy).");

    // Held in an optional so that a failure to begin gets its own message, while the transaction
    // lives on to the end of the function.
    std::optional<Transaction> transaction;
    on_failure("Nepodařilo se zahájit databázovou transakci: ", [&] { transaction.emplace(db); });
    // The patient rows are locked in id order, as the single add locks its one, so that no two calls deadlock; one
    // that another station deleted meanwhile refuses the whole addition.
    std::vector<std::int64_t> by_id = patients;
    std::sort(by_id.begin(), by_id.end());
    for (const auto& chunk : chunks_of(by_id)) {
        const auto locked =
            db.on_failure(fmt::format("Chyba při načítání existujících diagnóz pacienta #{}: ", chunk.front()))
                .all<std::int64_t>(fmt::format("SELECT CAST(id AS SIGNED) FROM pacienti WHERE id IN ({}) ORDER BY id "
                                               "FOR UPDATE",
                                               placeholders(chunk.size())),
                                   chunk);
        // The ids are distinct, so fewer rows than ids means that a patient is gone.
        if (locked.size() != chunk.size()) fail_as(RefusalKind::deleted_elsewhere, patient_deleted_elsewhere);
    }

    // Offered to the clinic's list within the addition, with its patients known to be there.
    std::vector<Resolved> resolved;
    std::set<std::string> keys;
    for (const auto& item : input.diagnoses) {
        // Blank entries are passed over silently; the addition is refused only if no entry is
        // left.
        if (is_blank(item.code_mkn10)) continue;
        ClinicDiagnosis diagnosis = resolve(db, item.code_mkn10, item.name);
        // Taken from the resolved code, so "E11.9" and "e119" count as one where the codebook
        // leads both to the same row. The first one's name and note are kept.
        std::string key = to_upper(trim(diagnosis.code));
        if (key.empty() || !keys.insert(key).second) continue;
        resolved.push_back({std::move(diagnosis), std::move(key), trim(item.note)});
    }
    if (resolved.empty()) fail("Zadejte alespoň jednu platnou diagnózu MKN-10.");

    BulkAddDiagnosesResult result{.total_patients = static_cast<std::int64_t>(patients.size())};
    for (const auto& entry : resolved) result.resolved_diagnoses.push_back(format_code_name_label(entry.diagnosis));

    struct Existing {
        std::map<std::string, std::int64_t> ids_by_code;
        bool has_main = false;
    };
    std::map<std::int64_t, Existing> existing_of;
    for (const auto& chunk : chunks_of(patients)) {
        // Keeps in memory the diagnoses of one chunk of patients at a time.
        existing_of.clear();
        db.on_failure(fmt::format("Chyba při načítání existujících diagnóz pacienta #{}: ", chunk.front()))
            .each_row(fmt::format("SELECT CAST(pacient_id AS SIGNED), CAST(id AS SIGNED), "
                                  "UPPER(TRIM(COALESCE(kod_mkn10, ''))), COALESCE(typ_diagnozy, '') "
                                  "FROM pacient_diagnozy WHERE pacient_id IN ({}) ORDER BY id",
                                  placeholders(chunk.size())),
                      params_of(chunk), [&](const Row& row) {
                          const auto [patient_id, id, code, type] =
                              row.as<std::tuple<std::int64_t, std::int64_t, std::string, std::string>>();
                          auto& existing = existing_of[patient_id];
                          // The rows come in id order and emplace keeps the first, so a code that
                          // the patient has as 4 and 9 stands for 4, the one that may be made
                          // main.
                          existing.ids_by_code.emplace(code, id);
                          if (asks_for_main(type)) existing.has_main = true;
                      });
        for (const auto patient_id : chunk) {
            // Makes an empty entry for a patient who has no diagnoses, whose first inserted one
            // then becomes main. The references let add_to_patient record what it adds.
            auto& [existing, has_main] = existing_of[patient_id];
            add_to_patient(db, patient_id, resolved, input, existing, has_main, result);
        }
    }
    // The counts are returned only after the commit, which covers all the chunks together.
    on_failure("Chyba při potvrzení databázové transakce: ", [&] { transaction->commit(); });
    return result;
}

}  // namespace talvoran::visits
