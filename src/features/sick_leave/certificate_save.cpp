/*
 * Turns the certificate form into column values and writes them as a new row or over a stored one.
 * The values are prepared first, with defaults from the settings; then the count lock, the
 * decision number lock and the transaction are taken, in that order. Inside them the number is
 * checked, the row is written and, for a new certificate, the patient's counts are renewed. The
 * stored row is read back once the locks are gone. An update goes through a field comparison with
 * what the station had read, whose field list is shared with the command registration.
 */
#include "features/sick_leave/certificate_save.h"

#include <fmt/core.h>

#include "core/dates.h"
#include "core/text.h"
#include "db/compared_save.h"
#include "db/named_lock.h"
#include "db/transaction.h"
#include "features/patients/patient_lock.h"
#include "features/patients/record_counts.h"
#include "features/sick_leave/epn_settings.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::sick_leave {
namespace {

// Optional text columns get NULL for blank input, so blank and absent are stored alike.
std::optional<std::string> text_rule(const std::string& text) {
    return trim_non_empty(text);
}

// Text that cannot be normalized gives nothing and does not fail, so the column becomes NULL
// unless the caller supplies a fallback, as the issue date does.
std::optional<std::string> date_rule(const std::string& text) {
    return normalize_date_iso(text);
}

// Follows the date rule: without a usable time the column is NULL.
std::optional<std::string> time_rule(const std::string& text) {
    return normalize_time_to_hms(text);
}

// Codes are stored without dots, so "J06.9" becomes "J069". A lone dot becomes empty text.
std::string diagnosis_code(const std::string& text) {
    return replace_all(trim(text), ".", "");
}

// These five are texts in databases that an older version created.
std::string_view text_flag(bool value) {
    // Used for the stay change, the regime violation, taking over, handing over and
    // hospitalization. The other yes/no columns are given the bool itself.
    return value ? "1" : "0";
}

// The match is exact, so the caller trims first. Any type other than the three letters, "standard"
// included, gets the general sentence. The views point at literals and stay valid after the
// return.
std::string_view creation_text(std::string_view type) {
    if (type == "D") return "Založení dlouhodobé péče.";
    if (type == "N") return "Založení ošetřování.";
    if (type == "M") return "Založení potvrzení o datu porodu.";
    return "Založení neschopenky.";
}

// Limit for a disease type derived from the care reason. One that the user typed is not cut.
constexpr std::size_t disease_type_width = 20;

/// The columns that an insert and an update both write, in the form's order.
Assignments shared_columns(const SavePatientSickLeaveInput& in, const EpnSettings& settings) {
    // Settled first, because the insurance administrator and the disease type below depend on it.
    const std::string type = trim_or(in.pn_type, "standard");
    // Falls back to today, and itself serves as the fallback for the first day of incapacity. With
    // both dates blank, the certificate starts and is issued today.
    const std::string issue_date = date_rule(in.issue_date).value_or(local_today().iso());
    // Kept in a variable because it is used twice: as the decision's end date, and to mark the
    // certificate ended even when the form's own flag is off.
    const auto terminated_date = date_rule(in.terminated_date);
    // A typed value wins. Only the standard type has a default; for another type a blank stays
    // NULL.
    std::optional<std::string> insurance_admin = trim_non_empty(in.insurance_admin);
    if (!insurance_admin && type == "standard") insurance_admin = "101";
    // A blank type is derived. For "N" it is the care reason, cut to 20 characters, or
    // "Onemocnění" when that is blank too; for the rest it is "Nemoc".
    std::string disease_type = trim(in.disease_type);
    if (disease_type.empty()) {
        disease_type =
            type == "N" ? truncate_chars(trim_or(in.care_reason, "Onemocnění"), disease_type_width) : "Nemoc";
    }
    // For the final and the changed diagnosis, where an empty code means NULL. The entry diagnosis
    // skips this and is stored as empty text.
    const auto diagnosis_or_null = [](const std::string& text) { return trim_non_empty(diagnosis_code(text)); };
    // The patient, the issuer and the communication log are left out because insert and update
    // treat them differently; the caller adds them. A missing, zero or negative workplace becomes
    // 1, by the same rule that the caller uses to load the settings. The office code is taken from
    // the form, then from the settings, and is NULL when both are blank.
    return {
        {"pracoviste_id", in.workplace_id && *in.workplace_id > 0 ? *in.workplace_id : 1},
        {"cislo_pn", trim(in.decision_number)},
        {"typ_pn", type},
        {"datum_vystaveni", issue_date},
        {"neschopnost_od", date_rule(in.from_date).value_or(issue_date)},
        {"neschopnost_do", date_rule(in.to_date)},
        {"datum_ukonceni_rozhodnuti", terminated_date},
        {"datum_potvrzeni_trvani", date_rule(in.confirmed_date)},
        {"datum_trvani_ke_dni", date_rule(in.confirmed_as_of_date)},
        {"datum_kontroly", date_rule(in.checkup_date)},
        {"poznamka_ke_kontrole", text_rule(in.checkup_note)},
        {"diagnoza_vstupni", diagnosis_code(in.diagnosis_entry)},
        {"diagnoza_konecna", diagnosis_or_null(in.diagnosis_final)},
        {"zmena_dg", diagnosis_or_null(in.diagnosis_change)},
        {"zmena_dg_od", date_rule(in.diagnosis_change_date)},
        {"kod_ssz", trim_non_empty(trim_or(in.ssz_code, settings.ssz_code))},
        {"spravce_pojisteni", insurance_admin},
        {"identifikator_typ", trim_or(in.identifier_type, "Rodné číslo")},
        {"duvod_osetrovani", text_rule(in.care_reason)},
        {"druh_nemoci", disease_type},
        {"pracovni_uraz", in.work_injury},
        {"uraz_jinou_osobou", in.other_person_injury},
        {"alkohol", in.alcohol},
        {"zapocet_podpurci_doby", in.support_period_credit},
        {"adresa_ulice", text_rule(in.address_street)},
        {"adresa_cp", text_rule(in.address_cp)},
        {"adresa_co", text_rule(in.address_co)},
        {"adresa_obec", text_rule(in.address_city)},
        {"adresa_psc", text_rule(in.address_zip)},
        {"adresa_kod_statu", trim_or(in.address_country, "CZ")},
        {"adresa_dodatek", text_rule(in.address_supplement)},
        {"telefon_pacienta", text_rule(in.patient_phone)},
        {"email_pacienta", text_rule(in.patient_email)},
        {"vychazky_od", date_rule(in.walks_from)},
        {"vychazky_do", date_rule(in.walks_to)},
        {"dopoledne_od", time_rule(in.morning_from)},
        {"dopoledne_do", time_rule(in.morning_to)},
        {"odpoledne_od", time_rule(in.afternoon_from)},
        {"odpoledne_do", time_rule(in.afternoon_to)},
        {"vychazky_individualni", in.walks_individual},
        {"zmena_vychazek", text_rule(in.walks_change_mode)},
        {"zamestnani_nazev", text_rule(in.employer_name)},
        {"zamestnani_vs", text_rule(in.employer_vs)},
        {"zamestnani_profese", text_rule(in.profession)},
        {"zamestnani_ulice", text_rule(in.employer_street)},
        {"zamestnani_cp", text_rule(in.employer_cp)},
        {"zamestnani_co", text_rule(in.employer_co)},
        {"zamestnani_obec", text_rule(in.employer_city)},
        {"zamestnani_psc", text_rule(in.employer_zip)},
        {"zamestnani_kod_statu", trim_or(in.employer_country, "CZ")},
        {"zamestnani_dodatek", text_rule(in.employer_supplement)},
        {"zmena_mp", text_flag(in.stay_change)},
        {"zmena_mp_od", date_rule(in.stay_change_from)},
        {"zmena_mp_do", date_rule(in.stay_change_to)},
        {"poruseni_rezimu", text_flag(in.regime_violation)},
        {"poruseni_rezimu_poznamka", text_rule(in.regime_violation_note)},
        {"prevzeti_do_pece", text_flag(in.taken_over_care)},
        {"prevzeti_do_pece_dne", date_rule(in.taken_over_date)},
        {"prevzeti_do_pece_predal", text_rule(in.taken_over_from_name)},
        {"prevzeti_do_pece_predal_icpe", text_rule(in.taken_over_from_icpe)},
        {"predani_do_pece", text_flag(in.handed_over_care)},
        {"predani_do_pece_dne", date_rule(in.handed_over_date)},
        {"zmena_hospitalizace", text_flag(in.hospitalization_change)},
        {"zmena_hospitalizace_zacatek", date_rule(in.hospitalization_from)},
        {"zmena_hospitalizace_konec", date_rule(in.hospitalization_to)},
        {"ukoncena_stav", in.is_terminated || terminated_date.has_value()},
        {"odeslana_cssz", in.sent_to_cssz},
        {"poznamky", text_rule(in.notes)},
    };
}

/// The certificate's fields as the card reads them, under the form's names, for a save to compare.
const std::vector<ComparedField>& compared_certificate_fields() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. Each pair is a field name of the record and its Czech label. The names have to
    // match those that the record describes, because the list is resolved against its fields and
    // its select.
    static const std::vector<ComparedField> fields =
        compared_fields_of(sick_leave_select, Fields::of<SickLeaveRecord>(),
                           {
                               {"pnType", "Druh"},
                               {"decisionNumber", "Číslo rozhodnutí"},
                               {"issueDate", "Datum vystavení"},
                               {"fromDate", "Neschopen od"},
                               {"toDate", "Neschopen do"},
                               {"identifierType", "Identifikátor pojištěnce"},
                               {"diseaseType", "Druh (Nemoc, Úraz…)"},
                               {"careReason", "Důvod ošetřování (typ N)"},
                               {"diagnosisEntry", "Diagnóza vstupní"},
                               {"diagnosisFinal", "Diagnóza konečná"},
                               {"diagnosisChange", "Změna diagnózy"},
                               {"diagnosisChangeDate", "Změna diagnózy od"},
                               {"sszCode", "Kód OSSZ"},
                               {"insuranceAdmin", "Správce pojištění"},
                               {"workInjury", "Pracovní úraz / nemoc z povolání"},
                               {"otherPersonInjury", "Úraz zaviněný jinou osobou"},
                               {"alcohol", "Alkohol / návykové látky"},
                               {"supportPeriodCredit", "Započtení podpůrčí doby"},
                               {"addressStreet", "Ulice"},
                               {"addressCp", "Číslo popisné"},
                               {"addressCo", "Číslo orientační"},
                               {"addressCity", "Obec"},
                               {"addressZip", "PSČ"},
                               {"addressCountry", "Stát"},
                               {"addressSupplement", "Doplněk (patro, zvonek)"},
                               {"patientPhone", "Telefon"},
                               {"patientEmail", "E-mail"},
                               {"walksFrom", "Vycházky od"},
                               {"walksTo", "Vycházky do"},
                               {"morningFrom", "Dopoledne od"},
                               {"morningTo", "Dopoledne do"},
                               {"afternoonFrom", "Odpoledne od"},
                               {"afternoonTo", "Odpoledne do"},
                               {"walksIndividual", "Individuální vycházky"},
                               {"walksChangeMode", "Změna vycházek (HOL)"},
                               {"employerName", "Název zaměstnavatele"},
                               {"employerVs", "Variabilní symbol"},
                               {"profession", "Druh práce"},
                               {"employerStreet", "Ulice zaměstnavatele"},
                               {"employerCp", "Číslo popisné zaměstnavatele"},
                               {"employerCo", "Číslo orientační zaměstnavatele"},
                               {"employerCity", "Obec zaměstnavatele"},
                               {"employerZip", "PSČ zaměstnavatele"},
                               {"employerCountry", "Stát zaměstnavatele"},
                               {"employerSupplement", "Doplněk adresy zaměstnavatele"},
                               {"confirmedDate", "Potvrzení trvání (II. díl) dne"},
                               {"confirmedAsOfDate", "Trvá ke dni"},
                               {"checkupDate", "Příští kontrola"},
                               {"checkupNote", "Poznámka ke kontrole"},
                               {"terminatedDate", "Ukončení (III. díl) dne"},
                               {"stayChange", "Změna místa pobytu"},
                               {"stayChangeFrom", "Pobyt od"},
                               {"stayChangeTo", "Pobyt do"},
                               {"regimeViolation", "Porušení režimu"},
                               {"regimeViolationNote", "Popis porušení"},
                               {"takenOverCare", "Převzetí do péče"},
                               {"takenOverDate", "Převzat dne"},
                               {"takenOverFromName", "Předal (lékař, zařízení)"},
                               {"takenOverFromIcpe", "IČPE předávajícího"},
                               {"handedOverCare", "Předání do péče"},
                               {"handedOverDate", "Předán dne"},
                               {"hospitalizationChange", "Hospitalizace"},
                               {"hospitalizationFrom", "Hospitalizace od"},
                               {"hospitalizationTo", "Hospitalizace do"},
                               {"notes", "Poznámky"},
                               {"communicationLog", "Komunikační log"},
                               {"isTerminated", "Ukončena"},
                               {"sentToCssz", "Odesláno ČSSZ"},
                           });
    return fields;
}

}  // namespace

// The check alone reserves nothing. The caller has to keep the lock until its own write is
// committed, or two stations could both find the same number free.
void refuse_taken_decision_number(const Db& db, const std::string& number, std::int64_t patient_id) {
    // Certificates without a number may be many, so an empty one never counts as taken.
    if (number.empty()) return;
    // The NULL test is needed because in SQL a comparison with NULL is not true, so a certificate
    // without a patient would otherwise be overlooked. The same patient may carry one number on
    // several certificates.
    if (db.exists("SELECT 1 FROM neschopenky WHERE cislo_pn = ? AND (pacient_id IS NULL OR pacient_id <> ?) LIMIT 1",
                  number, patient_id)) {
        db.fail(fmt::format("číslo rozhodnutí {} je již použito.", number));
    }
}

// A positive id means an update, a missing or non-positive one an insert. Both branches share the
// prepared columns, the locks and the commit.
SickLeaveRecord save_patient_sick_leave(Call& call, const SavePatientSickLeaveInput& in,
                                        const std::optional<SavePatientSickLeaveInput>& read) {
    const Db db = call.db();
    ensure_sick_leave_codebooks(db);
    const EpnSettings settings =
        load_epn_settings(db, in.workplace_id && *in.workplace_id > 0 ? *in.workplace_id : 1, in.actor_username);
    // Prepared before any lock is taken, so other stations do not wait for the form to be
    // normalized.
    Assignments columns = shared_columns(in, settings);
    const std::string number = trim(in.decision_number);

    std::int64_t id = 0;
    {
        // A new certificate is counted in the patient list.
        const NamedLock counting = patients::lock_record_counts(db);
        // Locks are released in reverse order of declaration, after the transaction has ended. The
        // next station to check a number therefore already sees the one committed here. Keep this
        // order: a number lock inside the transaction would open a gap before the commit.
        NamedLock lock(db, std::string(decision_number_lock));
        Transaction transaction(db);
        if (in.id && *in.id > 0) {
            id = *in.id;
            // The handle carries the message prefix for this branch, so a failure tells whether an
            // update or an insert went wrong.
            const Db described = db.on_failure("Chyba při aktualizaci neschopenky: ");
            // Another patient's certificate is left alone, and answered as an unknown one would be.
            const auto stored = described.first<std::string>(
                "SELECT COALESCE(cislo_pn, '') FROM neschopenky WHERE id = ? AND pacient_id = ? FOR UPDATE", id,
                in.patient_id);
            // The lookup locks the row until the transaction ends, so the number compared next
            // cannot change before the update.
            if (!stored) described.fail_unmatched("neschopenky", id, "neschopenka");
            // Only a changed number is checked. A certificate whose unchanged number also stands
            // at another patient can still have its other fields saved. Both sides are trimmed, so
            // outer spaces are no change.
            if (number != trim(*stored)) refuse_taken_decision_number(described, number, in.patient_id);
            // An update stores the log as the form has it, and clearing it gives NULL. The
            // creation entry is not written again.
            columns.push_back({"komunikacni_log", text_rule(in.communication_log)});
            // The condition repeats the patient beside the id, so the write is held to the same
            // row that the lookup found.
            StoredComparison(in, read, compared_certificate_fields())
                .update(described, "neschopenky", columns, "id = ? AND pacient_id = ?", {id, in.patient_id});
        } else {
            const Db described = db.on_failure("Chyba při ukládání nové neschopenky: ");
            // Comes before the number check and the insert, so the patient is locked for the whole
            // creation.
            patients::lock_patient(described, in.patient_id);
            refuse_taken_decision_number(described, number, in.patient_id);
            std::string log = trim(in.communication_log);
            // A log typed by the user is kept as it is. Otherwise the certificate starts with an
            // entry of two lines: the current time, then the creation sentence for its type.
            if (log.empty()) {
                log = fmt::format("{}\n {}", local_now().czech(), creation_text(trim_or(in.pn_type, "standard")));
            }
            // Written only here, so an update cannot move a certificate to another patient.
            columns.insert(columns.begin(), {"pacient_id", in.patient_id});
            // The issuer comes from the settings at creation. Updates leave both columns out, so a
            // later edit by another doctor does not change who issued it.
            columns.push_back({"vystavil_icpe", trim_non_empty(settings.icpe)});
            columns.push_back({"vystavil_jmeno", trim_non_empty(settings.doctor_name)});
            columns.push_back({"komunikacni_log", log});
            id = described.insert("neschopenky", columns);
            // Has to follow the insert to include the new row, and precede the commit so that both
            // are stored or neither.
            patients::count_again(described, in.patient_id);
        }
        transaction.commit();
    }
    // Read after the commit with the locks released, so the answer shows the values as stored,
    // with defaults and normalization applied.
    return load_sick_leave(db, id);
}

// Hands out the very list that the save compares by, so the registered command and the save cannot
// differ.
const std::vector<ComparedField>& sick_leave_compared_fields() {
    return compared_certificate_fields();
}

}  // namespace talvoran::sick_leave
