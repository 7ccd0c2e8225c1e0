/*
 * Reads stored reports from the database and describes them for the reply. A single select list
 * serves the card, the patient's list and the lookup by id, which differ in their date form and in
 * the conditions added after it. Its aliases are the snake case of the reply keys, so a renamed
 * field has to change in both places.
 */
#include "features/medical_reports/npez_document.h"

#include <fmt/core.h>

namespace talvoran::medical_reports {

void NpezDocument::describe(Fields& f) {
    f.record("NpezDocument");
    f.field("id", id);
    f.field("patientId", patient_id);
    f.field("workplaceId", workplace_id);
    // The shared content fields are placed between the ids and the sending state, in the order
    // that `each` gives.
    each([&](std::string_view key, auto& member) { f.field(key, member); });
    f.field("statusNpez", status_npez);
    f.field("sentToNpez", sent_to_npez);
    f.field("npezSentAt", npez_sent_at);
    f.field("npezInvalidatedAt", npez_invalidated_at);
    f.field("invalidationReason", invalidation_reason);
    f.field("replacesId", replaces_id);
    f.field("metadataJson", metadata_json);
    f.field("communicationLog", communication_log);
}

namespace {

/// The select list with the issue and expiry dates in `date_format`.
std::string npez_select(std::string_view date_format) {
    // The list ends at the table name, so callers add their own WHERE. `{0}` puts the same form
    // into the issue and expiry dates, while the sent and invalidated times are day first in
    // either case. NULL columns get a default here: a report without a status reads as 'LOKALNI',
    // one without a workplace as 1, and one that replaces nothing as 0.
    return fmt::format(
        "SELECT CAST(id AS SIGNED) AS id, CAST(pacient_id AS SIGNED) AS patient_id, "
        "CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS workplace_id, COALESCE(kategorie, 'ELP') AS category, "
        "COALESCE(podtyp, 'ELP_RP') AS doc_subtype, COALESCE(cislo_dokladu, '') AS doc_number, "
        "COALESCE(npez_id, '') AS npez_id, "
        "COALESCE(DATE_FORMAT(datum_vystaveni, '{0}'), '') AS issue_date, "
        "COALESCE(TIME_FORMAT(cas_vystaveni, '%H:%i'), '') AS issue_time, "
        "COALESCE(DATE_FORMAT(platnost_do, '{0}'), '') AS valid_until, "
        "COALESCE(druh_prohlidky, 'PRAVIDELNA') AS exam_type, "
        "COALESCE(rezim_skupiny, 'SKUPINA_1') AS driver_group_mode, "
        "COALESCE(skupiny_rp, 'B') AS license_categories, COALESCE(doklad_typ, 'OP') AS identity_doc_type, "
        "COALESCE(doklad_cislo, '') AS identity_doc_number, "
        "COALESCE(odborne_vysetreni, FALSE) AS specialist_exam_performed, "
        "COALESCE(odborne_vysetreni_specifikace, '') AS specialist_exam_detail, "
        "COALESCE(dopravne_psychologicke_vysetreni, FALSE) AS traffic_psych_exam_performed, "
        "COALESCE(vysledek_posudku, 'ZPUSOBILY') AS assessment_result, "
        "COALESCE(harmonizovane_kody, '') AS harmonized_codes, "
        "COALESCE(podminka_text, '') AS condition_text, COALESCE(poznamka_interni, '') AS internal_note, "
        "COALESCE(vystavil_lekar, '') AS issued_by_doctor, COALESCE(vystavil_icz, '') AS issued_by_icz, "
        "COALESCE(vystavil_icp, '') AS issued_by_icp, COALESCE(stav_npez, 'LOKALNI') AS status_npez, "
        "COALESCE(odeslano_npez, FALSE) AS sent_to_npez, "
        "COALESCE(DATE_FORMAT(npez_odeslano_at, '%d.%m.%Y %H:%i'), '') AS npez_sent_at, "
        "COALESCE(DATE_FORMAT(npez_zneplatneno_at, '%d.%m.%Y %H:%i'), '') AS npez_invalidated_at, "
        "COALESCE(duvod_zneplatneni, '') AS invalidation_reason, "
        "CAST(COALESCE(nahrazuje_id, 0) AS SIGNED) AS replaces_id, "
        "COALESCE(metadata_json, '') AS metadata_json, COALESCE(komunikacni_log, '') AS communication_log FROM "
        "npez_posudky_zadanky",
        date_format);
}

}  // namespace

// Returned without a condition; the caller completes the query.
std::string npez_card_select() {
    return npez_select("%d.%m.%Y");
}

std::vector<NpezDocument> load_npez_documents(const Db& db, std::int64_t patient_id) {
    // Sorts by the column `datum_vystaveni`, not by the alias `issue_date`: day-first text would
    // put the 31st of January after the 1st of December. Reports of one day follow with the
    // highest id first.
    static const std::string sql =
        npez_select("%d.%m.%Y") + " WHERE pacient_id = ? ORDER BY datum_vystaveni DESC, id DESC";
    return db.all<NpezDocument>(sql, patient_id);
}

// Looks up by id alone, so a caller that must keep to one patient has to compare `patient_id`
// itself. The result is empty when no row has the id.
std::optional<NpezDocument> find_npez_document(const Db& db, std::int64_t id, bool iso_dates) {
    // Both texts are built once, at the first call, and `iso_dates` merely picks one.
    static const std::string iso = npez_select("%Y-%m-%d") + " WHERE id = ?";
    static const std::string czech = npez_select("%d.%m.%Y") + " WHERE id = ?";
    return db.first<NpezDocument>(iso_dates ? iso : czech, id);
}

}  // namespace talvoran::medical_reports
