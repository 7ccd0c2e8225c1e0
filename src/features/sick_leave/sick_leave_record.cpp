/*
 * Turns rows of neschopenky into SickLeaveRecord values. One SELECT text serves both loaders,
 * which differ only in the condition and order they append, so a certificate looks the same
 * whether it is loaded alone or in a patient's list. The SELECT does the conversion: dates become
 * dd.mm.yyyy texts, NULLs become defaults, and two display texts are composed from several
 * columns. SickLeaveRecord::describe then names the members to match. Callers of load_sick_leave
 * must have called ensure_sick_leave_codebooks before; the list loader does so itself.
 */
#include "features/sick_leave/sick_leave_record.h"

#include <fmt/core.h>

#include "schema/sick_leave_columns.h"

namespace talvoran::sick_leave {

// Five of the flags are texts in databases that an older version created: blank, "0", "ne" and "false" are false.
const std::string_view sick_leave_select =
    "SELECT CAST(id AS SIGNED) AS id, CAST(COALESCE(pracoviste_id, 1) AS SIGNED) AS workplace_id, "
    "COALESCE(cislo_pn, '') AS decision_number, COALESCE(typ_pn, 'standard') AS pn_type, "
    "COALESCE(DATE_FORMAT(datum_vystaveni, '%d.%m.%Y'), '') AS issue_date, "
    "COALESCE(DATE_FORMAT(neschopnost_od, '%d.%m.%Y'), '') AS from_date, "
    "COALESCE(DATE_FORMAT(neschopnost_do, '%d.%m.%Y'), '') AS to_date, "
    "COALESCE(DATE_FORMAT(datum_ukonceni_rozhodnuti, '%d.%m.%Y'), '') AS terminated_date, "
    "COALESCE(DATE_FORMAT(datum_potvrzeni_trvani, '%d.%m.%Y'), '') AS confirmed_date, "
    "COALESCE(DATE_FORMAT(datum_trvani_ke_dni, '%d.%m.%Y'), '') AS confirmed_as_of_date, "
    "COALESCE(DATE_FORMAT(datum_kontroly, '%d.%m.%Y'), '') AS checkup_date, "
    "COALESCE(poznamka_ke_kontrole, '') AS checkup_note, "
    "COALESCE(diagnoza_vstupni, '') AS diagnosis_entry, "
    "COALESCE(diagnoza_konecna, '') AS diagnosis_final, COALESCE(zmena_dg, '') AS diagnosis_change, "
    "COALESCE(DATE_FORMAT(zmena_dg_od, '%d.%m.%Y'), '') AS diagnosis_change_date, "
    "COALESCE(kod_ssz, '') AS ssz_code, COALESCE(spravce_pojisteni, '101') AS insurance_admin, "
    "COALESCE(NULLIF(identifikator_typ, ''), 'Rodné číslo') AS identifier_type, "
    "COALESCE(duvod_osetrovani, '') AS care_reason, COALESCE(druh_nemoci, 'Nemoc') AS disease_type, "
    "COALESCE(pracovni_uraz, FALSE) AS work_injury, "
    "COALESCE(uraz_jinou_osobou, FALSE) AS other_person_injury, COALESCE(alkohol, FALSE) AS alcohol, "
    "COALESCE(zapocet_podpurci_doby, FALSE) AS support_period_credit, "
    "COALESCE(adresa_ulice, '') AS address_street, COALESCE(adresa_cp, '') AS address_cp, "
    "COALESCE(adresa_co, '') AS address_co, COALESCE(adresa_obec, '') AS address_city, "
    "COALESCE(adresa_psc, '') AS address_zip, "
    "COALESCE(NULLIF(adresa_kod_statu, ''), 'CZ') AS address_country, "
    "COALESCE(adresa_dodatek, '') AS address_supplement, "
    "COALESCE(telefon_pacienta, '') AS patient_phone, COALESCE(email_pacienta, '') AS patient_email, "
    "COALESCE(DATE_FORMAT(vychazky_od, '%d.%m.%Y'), '') AS walks_from, "
    "COALESCE(DATE_FORMAT(vychazky_do, '%d.%m.%Y'), '') AS walks_to, "
    "COALESCE(TIME_FORMAT(dopoledne_od, '%H:%i'), '') AS morning_from, "
    "COALESCE(TIME_FORMAT(dopoledne_do, '%H:%i'), '') AS morning_to, "
    "COALESCE(TIME_FORMAT(odpoledne_od, '%H:%i'), '') AS afternoon_from, "
    "COALESCE(TIME_FORMAT(odpoledne_do, '%H:%i'), '') AS afternoon_to, "
    "COALESCE(vychazky_individualni, FALSE) AS walks_individual, "
    "COALESCE(zmena_vychazek, '') AS walks_change_mode, COALESCE(zamestnani_nazev, '') AS employer_name, "
    "COALESCE(zamestnani_vs, '') AS employer_vs, COALESCE(zamestnani_profese, '') AS profession, "
    "COALESCE(zamestnani_ulice, '') AS employer_street, COALESCE(zamestnani_cp, '') AS employer_cp, "
    "COALESCE(zamestnani_co, '') AS employer_co, COALESCE(zamestnani_obec, '') AS employer_city, "
    "COALESCE(zamestnani_psc, '') AS employer_zip, "
    "COALESCE(NULLIF(zamestnani_kod_statu, ''), 'CZ') AS employer_country, "
    "COALESCE(zamestnani_dodatek, '') AS employer_supplement, "
    "(LOWER(TRIM(COALESCE(zmena_mp, ''))) NOT IN ('', '0', 'ne', 'false')) AS stay_change, "
    "COALESCE(DATE_FORMAT(zmena_mp_od, '%d.%m.%Y'), '') AS stay_change_from, "
    "COALESCE(DATE_FORMAT(zmena_mp_do, '%d.%m.%Y'), '') AS stay_change_to, "
    "(LOWER(TRIM(COALESCE(poruseni_rezimu, ''))) NOT IN ('', '0', 'ne', 'false')) AS regime_violation, "
    "COALESCE(poruseni_rezimu_poznamka, '') AS regime_violation_note, "
    "(LOWER(TRIM(COALESCE(prevzeti_do_pece, ''))) NOT IN ('', '0', 'ne', 'false')) AS taken_over_care, "
    "COALESCE(DATE_FORMAT(prevzeti_do_pece_dne, '%d.%m.%Y'), '') AS taken_over_date, "
    "COALESCE(prevzeti_do_pece_predal, '') AS taken_over_from_name, "
    "COALESCE(prevzeti_do_pece_predal_icpe, '') AS taken_over_from_icpe, "
    "(LOWER(TRIM(COALESCE(predani_do_pece, ''))) NOT IN ('', '0', 'ne', 'false')) AS handed_over_care, "
    "COALESCE(DATE_FORMAT(predani_do_pece_dne, '%d.%m.%Y'), '') AS handed_over_date, "
    "(LOWER(TRIM(COALESCE(zmena_hospitalizace, ''))) NOT IN ('', '0', 'ne', 'false')) AS hospitalization_change, "
    "COALESCE(DATE_FORMAT(zmena_hospitalizace_zacatek, '%d.%m.%Y'), '') AS hospitalization_from, "
    "COALESCE(DATE_FORMAT(zmena_hospitalizace_konec, '%d.%m.%Y'), '') AS hospitalization_to, "
    "COALESCE(vystavil_icpe, '') AS issued_by_icpe, COALESCE(vystavil_jmeno, '') AS issued_by_name, "
    "CONCAT_WS(', ', NULLIF(TRIM(CONCAT_WS(' ', NULLIF(adresa_ulice, ''), NULLIF(CONCAT_WS('/', NULLIF(adresa_cp, ''), "
    "NULLIF(adresa_co, '')), ''))), ''), NULLIF(adresa_obec, ''), NULLIF(adresa_psc, '')) AS stay_address, "
    "CONCAT_WS(' | ', CONCAT('Od: ', DATE_FORMAT(vychazky_od, '%d.%m.%Y')), CONCAT(TIME_FORMAT(dopoledne_od, '%H:%i'), "
    "'–', TIME_FORMAT(dopoledne_do, '%H:%i')), CONCAT(TIME_FORMAT(odpoledne_od, '%H:%i'), '–', "
    "TIME_FORMAT(odpoledne_do, '%H:%i'))) AS walks_info, "
    "COALESCE(ukoncena_stav, FALSE) AS is_terminated, COALESCE(odeslana_cssz, FALSE) AS sent_to_cssz, "
    "COALESCE(komunikacni_log, '') AS communication_log, COALESCE(poznamky, '') AS notes FROM neschopenky";

// Each key has a column in sick_leave_select whose alias is its snake_case form, and both lists
// run in the same order. A field added here needs its column there.
void SickLeaveRecord::describe(Fields& f) {
    f.record("SickLeaveRecord");
    f.field("id", id);
    f.field("workplaceId", workplace_id);
    // Registers the shared certificate fields at the same place as the input does, straight after
    // the workplace.
    each([&](std::string_view key, auto& member) { f.field(key, member); });
    // The issuer's number and name belong to the record alone; the form's input has no such
    // members, so they cannot come in with a save.
    f.field("issuedByIcpe", issued_by_icpe);
    f.field("issuedByName", issued_by_name);
    // Composed by the SELECT, not stored. Empty parts drop out together with their separators:
    // street S, numbers 12 and 3, city M and zip Z give "S 12/3, M, Z"; without the second number
    // and the zip it is "S 12, M". With no part at all it is empty.
    f.field("stayAddress", stay_address);
    // Also composed. CONCAT gives NULL as soon as one argument is NULL, and CONCAT_WS skips it, so
    // a half-filled range disappears whole: a start date, 09:00 to 11:00 and an afternoon without
    // an end give "Od: dd.mm.yyyy | 09:00–11:00".
    f.field("walksInfo", walks_info);
    // These two flags steer the actions: is_terminated decides whether a termination still fills
    // dates, and sent_to_cssz whether a duration may be confirmed.
    f.field("isTerminated", is_terminated);
    f.field("sentToCssz", sent_to_cssz);
    // The whole history, newest entry first. An action writes it back in full, so it must be
    // loaded under the row's lock before it is extended.
    f.field("communicationLog", communication_log);
    f.field("notes", notes);
}

// Runs on the caller's db, so inside a transaction it sees that transaction's own changes.
// execute_cssz_epn_service relies on this when it loads the row again after its UPDATE and before
// the commit.
SickLeaveRecord load_sick_leave(const Db& db, std::int64_t id) {
    // Built once, on the first call. The SELECT is passed as an argument and not as the format
    // itself, so nothing in it is taken for a placeholder.
    static const std::string sql = fmt::format("{} WHERE id = ?", sick_leave_select);
    return db.on_failure(fmt::format("Chyba při načtení záznamu neschopenky #{}: ", id)).one<SickLeaveRecord>(sql, id);
}

// Newest certificates first. One without an issue date is placed by its start of incapacity; if
// both are NULL, it comes last, as MySQL sorts NULL lowest. Equal dates are ordered by id, the
// higher one first, which keeps the list stable between calls.
std::vector<SickLeaveRecord> load_patient_sick_leaves(const Db& db, std::int64_t patient_id) {
    static const std::string sql = fmt::format(
        "{} WHERE pacient_id = ? ORDER BY COALESCE(datum_vystaveni, neschopnost_od) DESC, id DESC", sick_leave_select);
    // Must precede the query. load_sick_leave has no such call, because its callers make it once
    // at the start of their work.
    ensure_sick_leave_codebooks(db);
    return db.all<SickLeaveRecord>(sql, patient_id);
}

}  // namespace talvoran::sick_leave
