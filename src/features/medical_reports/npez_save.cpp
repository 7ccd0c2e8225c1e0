/*
 * Stores one row of npez_posudky_zadanky, as an update compared with what the station had read or
 * as an insert made under the patient's lock. The input's description supplies the names from
 * which the list of compared fields is built, and columns_of() turns the same input into column
 * values for both ways of saving. Once the row is stored, run_npez_service() sends or verifies it
 * where that applies. The document is read back last, so that the answer holds what the service
 * wrote as well.
 */
#include "features/medical_reports/npez_save.h"

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/transaction.h"
#include "features/medical_reports/npez_service.h"
#include "features/patients/patient_lock.h"

namespace talvoran::medical_reports {

// The keys given here, those of the inherited content included, are the ones that
// compared_npez_fields() looks up in its labels. A key renamed on one side only drops its field
// from the comparison.
void SavePatientNpezDocumentInput::describe(Fields& f) {
    f.record("SavePatientNpezDocumentInput");
    f.defaulted("id", id);
    f.required("patientId", patient_id);
    f.defaulted("workplaceId", workplace_id);
    each([&](std::string_view key, auto& member) { f.defaulted(key, member).lenient(); });
    f.defaulted("replacesId", replaces_id);
    f.defaulted("metadataJson", metadata_json).lenient();
    f.defaulted("sendToNpezNow", send_to_npez_now).lenient();
    f.defaulted("actorUsername", actor_username);
}

namespace {

constexpr std::string_view save_failed = "Chyba při aktualizaci posudku / žádanky: ";

std::optional<std::string> trimmed(std::string_view text) {
    return trim_non_empty(text);
}

// The columns that a full save writes. Status, sent flag, central identifier and log are left out
// on purpose of the list, as run_npez_service() sets them. The patient is left out too: an insert
// adds him, an update uses him as a condition.
Assignments columns_of(const SavePatientNpezDocumentInput& in) {
    const auto or_default = [](std::string_view text, std::string_view fallback) { return trim_or(text, fallback); };
    const auto time = normalize_time_to_hms(trim(in.issue_time));
    // A workplace that is absent, zero or negative becomes 1, while such a replaced document
    // becomes NULL. An issue date that does not normalize becomes today's local date, but an end
    // of validity that does not normalize stays NULL. Blank choices take their fallback, so a
    // blank category is stored as "ELP"; blank free texts carry no value.
    return {
        {"pracoviste_id", in.workplace_id && *in.workplace_id > 0 ? *in.workplace_id : 1},
        {"kategorie", or_default(in.category, "ELP")},
        {"podtyp", or_default(in.doc_subtype, "ELP_RP")},
        {"cislo_dokladu", in.doc_number.empty() ? std::nullopt : std::optional(in.doc_number)},
        {"datum_vystaveni", normalize_date_iso(in.issue_date).value_or(local_today().iso())},
        {"cas_vystaveni", time},
        {"platnost_do", normalize_date_iso(in.valid_until)},
        {"druh_prohlidky", or_default(in.exam_type, "PRAVIDELNA")},
        {"rezim_skupiny", or_default(in.driver_group_mode, "SKUPINA_1")},
        {"skupiny_rp", or_default(in.license_categories, "B")},
        {"doklad_typ", or_default(in.identity_doc_type, "OP")},
        {"doklad_cislo", trimmed(in.identity_doc_number)},
        {"odborne_vysetreni", in.specialist_exam_performed},
        {"odborne_vysetreni_specifikace", trimmed(in.specialist_exam_detail)},
        {"dopravne_psychologicke_vysetreni", in.traffic_psych_exam_performed},
        {"vysledek_posudku", or_default(in.assessment_result, "ZPUSOBILY")},
        {"harmonizovane_kody", trimmed(in.harmonized_codes)},
        {"podminka_text", trimmed(in.condition_text)},
        {"poznamka_interni", trimmed(in.internal_note)},
        {"vystavil_lekar", trimmed(in.issued_by_doctor)},
        {"vystavil_icz", trimmed(in.issued_by_icz)},
        {"vystavil_icp", trimmed(in.issued_by_icp)},
        {"nahrazuje_id", in.replaces_id && *in.replaces_id > 0 ? in.replaces_id : std::nullopt},
        {"metadata_json", trimmed(in.metadata_json)},
    };
}

/// The fields that the form edits, as the card reads them, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_npez_fields() {
    // Serves twice: as the labels of the fields, and as the filter below that decides which fields
    // are compared at all.
    static const FieldLabels labels = {
        {"category", "Kategorie"},
        {"docSubtype", "Druh"},
        {"docNumber", "Číslo dokladu"},
        {"issueDate", "Datum vystavení"},
        {"issueTime", "Čas vystavení"},
        {"validUntil", "Platnost do"},
        {"examType", "Druh prohlídky"},
        {"driverGroupMode", "Skupina řidičů"},
        {"licenseCategories", "Skupiny řidičského oprávnění"},
        {"identityDocType", "Doklad totožnosti"},
        {"identityDocNumber", "Číslo dokladu totožnosti"},
        {"assessmentResult", "Posudkový závěr"},
        {"harmonizedCodes", "Harmonizované kódy EU"},
        {"specialistExamPerformed", "Odborné vyšetření provedeno"},
        {"specialistExamDetail", "Které odborné vyšetření"},
        {"trafficPsychExamPerformed", "Dopravně psychologické vyšetření"},
        {"conditionText", "Podmínka / omezení"},
        {"internalNote", "Interní poznámka lékaře"},
        // Not on the form, but written with it: what the portal's check stored meanwhile is kept.
        {"metadataJson", "Údaje z ověření na portálu"},
    };
    // Built once, at the first call, and shared by reference afterwards. A field described by the
    // input but absent from the labels is dropped here.
    static const std::vector<ComparedField> fields = [] {
        std::vector<ComparedField> edited;
        for (auto& field : compared_fields_of(npez_card_select(), Fields::of<SavePatientNpezDocumentInput>(), labels)) {
            if (labels.contains(field.key)) edited.push_back(std::move(field));
        }
        return edited;
    }();
    return fields;
}

/// Of those, the one that a document sent and valid still takes.
const std::vector<ComparedField>& compared_note_field() {
    // Picked by key from the full list, so the note is compared by the same expression in both
    // kinds of update.
    static const std::vector<ComparedField> fields = [] {
        std::vector<ComparedField> note;
        for (const auto& field : compared_npez_fields()) {
            if (field.key == "internalNote") note.push_back(field);
        }
        return note;
    }();
    return fields;
}

}  // namespace

// A failure at any step ends the call, so the service runs only for a row that was stored, and the
// document is read back only after the service has finished.
NpezDocument save_patient_npez_document(Call& call, const SavePatientNpezDocumentInput& input,
                                        const std::optional<SavePatientNpezDocumentInput>& read) {
    const Db db = call.db();
    // Failures met through this handle carry the save's own heading. The service below gets the
    // plain one, since it sets headings of its own.
    const Db saving = db.on_failure(std::string(save_failed));
    std::int64_t id = 0;
    bool only_note = false;
    if (input.id && *input.id > 0) {
        id = *input.id;
        // The patient is part of the condition, so an id that belongs to another patient's
        // document finds nothing. NULL columns count as not sent and local.
        const auto state = saving.first<std::tuple<bool, std::string>>(
            "SELECT COALESCE(odeslano_npez, FALSE), COALESCE(stav_npez, 'LOKALNI') FROM npez_posudky_zadanky "
            "WHERE id = ? AND pacient_id = ?",
            id, input.patient_id);
        if (!state) saving.fail_unmatched("npez_posudky_zadanky", id, "doklad NPEZ");
        // What the portal holds is not changed here: a valid document takes only the doctor's own note.
        only_note = std::get<0>(*state) && std::get<1>(*state) == "ODESLANO_NPEZ";
        // The status has to be asked beside the sent flag, because an invalidation changes the
        // status and leaves the flag set. A sent document with 'ZNEPLATNENO' therefore goes to the
        // full update.
        if (only_note) {
            StoredComparison(input, read, compared_note_field())
                .update(saving, "npez_posudky_zadanky", Assignments{{"poznamka_interni", trimmed(input.internal_note)}},
                        "id = ?", {id});
        } else {
            StoredComparison(input, read, compared_npez_fields())
                .update(saving, "npez_posudky_zadanky", columns_of(input), "id = ? AND pacient_id = ?",
                        {id, input.patient_id});
        }
    } else {
        Assignments row{{"pacient_id", input.patient_id}};
        const auto columns = columns_of(input);
        row.insert(row.end(), columns.begin(), columns.end());
        // The lock is taken inside the transaction and before the insert, and the commit is
        // reached only when both have succeeded.
        Transaction transaction(saving);
        patients::lock_patient(saving, input.patient_id);
        id = saving.insert("npez_posudky_zadanky", row);
        transaction.commit();
    }
    // A sent and valid document is verified even where sending was asked for, so it is not sent
    // twice. Otherwise the service runs only on request.
    if (only_note || input.send_to_npez_now) {
        run_npez_service(db, {.document_id = id,
                              .service_action = only_note ? "OVERIT_STAV" : "ODESLAT_ELP",
                              .reason = "",
                              .actor_username = input.actor_username});
    }
    // Read with the card's date format, not the ISO one that the service uses for its request.
    const auto stored = find_npez_document(saving, id, false);
    if (!stored) fail("Doklad NPEZ nebyl v databázi nalezen.");
    return *stored;
}

const std::vector<ComparedField>& npez_compared_fields() {
    return compared_npez_fields();
}

}  // namespace talvoran::medical_reports
