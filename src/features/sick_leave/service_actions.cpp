/*
 * Records e-sick-leave actions in the neschopenky table and builds the XML that belongs to them.
 * execute_cssz_epn_service loads the settings and then takes one of three ways: a configuration
 * report, the take-over of another doctor's case as a new row, or an action on an existing
 * certificate. The last locks the row, lets action_of choose label, operation and new flags from
 * the stored state, builds the XML, updates the row and reads it back before the commit. The
 * database is the only state that the steps share, so the locks and their order carry the
 * correctness.
 */
#include "features/sick_leave/service_actions.h"

#include <fmt/core.h>

#include "core/dates.h"
#include "core/failure.h"
#include "core/plural.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/named_lock.h"
#include "db/transaction.h"
#include "features/patients/record_counts.h"
#include "features/sick_leave/certificate_save.h"
#include "features/sick_leave/epn_settings.h"
#include "net/certificate.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::sick_leave {
namespace {

// The birth number is kept twice: as stored for messages, and without the slash for the request.
// Street, city, zip, phone and email serve only the take-over, which copies them into the new
// certificate.
struct PatientData {
    std::string first_name;
    std::string last_name;
    std::string birth_number;
    std::string birth_number_digits;
    std::string birth_date;
    std::string street;
    std::string city;
    std::string zip;
    std::string phone;
    std::string email;

    void describe(Fields& f) {
        f.field("firstName", first_name);
        f.field("lastName", last_name);
        f.field("birthNumber", birth_number);
        f.field("birthNumberDigits", birth_number_digits);
        f.field("birthDate", birth_date);
        f.field("street", street);
        f.field("city", city);
        f.field("zip", zip);
        f.field("phone", phone);
        f.field("email", email);
    }
};

// Used only by the take-over. All members are empty when the employer could not be read.
struct EmployerData {
    std::string name;
    std::string profession;
    std::string street;
    std::string cp;
    std::string co;
    std::string city;
    std::string zip;

    void describe(Fields& f) {
        f.field("name", name);
        f.field("profession", profession);
        f.field("street", street);
        f.field("cp", cp);
        f.field("co", co);
        f.field("city", city);
        f.field("zip", zip);
    }
};

// Selects which UPDATE execute_cssz_epn_service runs. Termination and duration also fill empty
// date columns; plain touches just the two flags and the log.
enum class UpdateForm { plain, termination, duration };

// What one action does to a certificate. The label goes into the log and the answer, the operation
// names the XML element, and sent and terminated are the values the row will have afterwards, not
// changes to it.
struct Action {
    std::string label;
    std::string_view operation;
    bool sent;
    bool terminated;
    UpdateForm form = UpdateForm::plain;
};

// Reads the flag as it was before this action, so the first sending of a standard certificate
// gives "Odeslání neschopenky" and the next one "Odeslání opravy neschopenky". Types other than D,
// M and N count as a standard one.
std::string sending_label(const SickLeaveRecord& record) {
    const std::string_view correction = record.sent_to_cssz ? "opravy " : "";
    const std::string_view subject = record.pn_type == "D"   ? "dlouhodobé péče"
                                     : record.pn_type == "M" ? "potvrzení o datu porodu"
                                     : record.pn_type == "N" ? "ošetřování"
                                                             : "neschopenky";
    return fmt::format("Odeslání {}{}", correction, subject);
}

// Names are compared exactly, with letter case. `today` must be in the Czech form, because it
// stands in for record dates of that form in the labels. Actions that are mere queries hand both
// flags back unchanged.
Action action_of(const std::string& name, const SickLeaveRecord& record, const std::string& today) {
    const bool sent = record.sent_to_cssz;
    const bool terminated = record.is_terminated;
    if (name == "OdeslatVznik") return {sending_label(record), "PodaniRdpn1", true, terminated};
    if (name == "Ukonceni") {
        // The label names the stored end date if there is one, in step with the termination
        // UPDATE, which fills neschopnost_do only when it is NULL.
        const std::string until = record.to_date.empty() ? today : record.to_date;
        std::string label = record.pn_type == "N" ? fmt::format("Ukončení ošetřování\nOšetřování do: {}", until)
                                                  : fmt::format("Ukončení neschopenky\nNeschopnost do: {}", until);
        // A certificate that is already terminated gets the plain form, so repeating the action
        // adds a log entry but leaves the dates and the final diagnosis alone.
        return {std::move(label), "PodaniRdpn3", true, true, terminated ? UpdateForm::plain : UpdateForm::termination};
    }
    if (name == "PotvrzeniTrvani") {
        // A confirmation of duration refers to a case that ČSSZ must know already, so the first
        // part has to be marked as sent.
        if (!sent) {
            fail(
                "Nelze odeslat Potvrzení o trvání DPN (II. díl) pro neschopenku, která ještě nebyla prvotně odeslána "
                "do "
                "ČSSZ (I. díl).");
        }
        // The stored day wins over today, just as the duration UPDATE keeps a datum_trvani_ke_dni
        // that is already set.
        const std::string day = record.confirmed_as_of_date.empty() ? today : record.confirmed_as_of_date;
        return {fmt::format("Potvrzení o trvání DPN (ke dni {})", day), "PodaniPtdpn", true, terminated,
                UpdateForm::duration};
    }
    if (name == "HlaseniZmenyHol") return {"Hlášení ošetřujícího lékaře (HOL)", "PodaniHol", sent, terminated};
    if (name == "VratAdresuPojistence") {
        return {"Dotaz na adresu pojištěnce v ČSSZ", "VratAdresuPojistence", sent, terminated};
    }
    if (name == "VratZamestnavatelePojistence") {
        return {"Dotaz na zaměstnavatele pojištěnce v ČSSZ", "VratZamestnavatelePojistence", sent, terminated};
    }
    // An unknown name is not refused: it is logged under its own name with a general operation,
    // and the flags stay as they are.
    return {fmt::format("Podání ČSSZ ({})", name), "PodaniCssz", sent, terminated};
}

// Puts the newest entry on top, with a blank line between entries. Entry "B" over an older " A "
// gives "B", an empty line and "A"; a blank older log gives just "B".
std::string with_older_log(const std::string& entry, std::string_view older) {
    const std::string_view kept = trim_view(older);
    return kept.empty() ? entry : fmt::format("{}\n\n{}", entry, kept);
}

CsszEpnServiceResult configuration_report(const Db& db, const std::string& action, const EpnSettings& settings) {
    std::int64_t offices = 0;
    // A failed count leaves 0, so the report still shows the settings.
    failure_of([&] { offices = db.one<std::int64_t>("SELECT COUNT(*) FROM cis_kody_ssz"); });
    const std::string message = fmt::format(
        "Informace o konfiguraci ČSSZ eNeschopenka (APEP / B2B):\n• Režim komunikace: {}\n• Endpoint ČSSZ B2B: {}\n"
        "• IČPE ošetřujícího lékaře: {}\n• Výchozí kód OSSZ/PSSZ/MSSZ: {}\n• Lékař: {}\n"
        "• Klientský SSL a podpisový certifikát: {}\n• Číselník Kódy SSZ: {}",
        settings.mode, settings.endpoint, settings.icpe, settings.ssz_code, settings.doctor_name,
        inspect_pfx_certificate(settings.ssl_cert_data, settings.ssl_cert_password), counted(offices, nouns::item));
    return {.action = action, .message = message};
}

// Creates a certificate for a case known only by its decision number. Patient and employer data
// are copied from the patient's row; issue date, start and day of take-over are all today. No XML
// is built, so xml_request stays empty in the result.
CsszEpnServiceResult take_over_case(const Db& db, const CsszEpnServiceRequestInput& input, const std::string& action,
                                    const EpnSettings& settings, const PatientData& patient,
                                    const EmployerData& employer) {
    const std::string number = trim(input.override_decision_number.value_or(""));
    if (number.size() < 10) fail("Zadejte platné číslo rozhodnutí cizího případu DPN (18 znaků).");
    // The clock is read once, so that the dates and the log entry agree even around midnight.
    const LocalTime now = local_now();
    const std::string today = now.date.iso();
    std::int64_t id = 0;
    {
        // The case becomes this patient's, so its number must not be another patient's already.
        const NamedLock counting = patients::lock_record_counts(db);
        // Both locks are taken before the transaction begins. Locals are destroyed in reverse
        // order, so they are released after it has ended, and the next holder's check sees the
        // committed number.
        NamedLock lock(db, std::string(decision_number_lock));
        Transaction transaction(db);
        const Db described = db.on_failure("Chyba při uložení cizího případu DPN: ");
        // Must stay under the lock together with the insert; otherwise two sessions could both
        // find the number free. The patient is passed along because only another patient's use of
        // the number counts.
        refuse_taken_decision_number(described, number, input.patient_id);
        // The row starts as sent, so a confirmation of duration is accepted for it at once and a
        // later sending is labelled as a correction. Its type 'standard' gives it the sick-leave
        // wording in labels.
        id = described.insert(
            "neschopenky",
            {
                {"pacient_id", input.patient_id},
                {"pracoviste_id", 1},
                {"cislo_pn", number},
                {"typ_pn", "standard"},
                {"datum_vystaveni", today},
                {"neschopnost_od", today},
                {"kod_ssz", settings.ssz_code},
                {"spravce_pojisteni", "101"},
                {"druh_nemoci", "Nemoc"},
                {"adresa_ulice", trim_non_empty(patient.street)},
                {"adresa_obec", trim_non_empty(patient.city)},
                {"adresa_psc", trim_non_empty(patient.zip)},
                {"adresa_kod_statu", "CZ"},
                {"telefon_pacienta", trim_non_empty(patient.phone)},
                {"email_pacienta", trim_non_empty(patient.email)},
                {"zamestnani_nazev", trim_non_empty(employer.name)},
                {"zamestnani_profese", trim_non_empty(employer.profession)},
                {"zamestnani_ulice", trim_non_empty(employer.street)},
                {"zamestnani_cp", trim_non_empty(employer.cp)},
                {"zamestnani_co", trim_non_empty(employer.co)},
                {"zamestnani_obec", trim_non_empty(employer.city)},
                {"zamestnani_psc", trim_non_empty(employer.zip)},
                {"prevzeti_do_pece", "1"},  // a text column in databases that an older version created
                {"prevzeti_do_pece_dne", today},
                {"odeslana_cssz", true},
                {"komunikacni_log",
                 fmt::format("{}\n Převzetí / načtení cizího případu DPN č. {} z ČSSZ.", now.czech(), number)},
            });
        // Runs after the insert so that the new row is counted, and before the commit so that row
        // and count become visible together.
        patients::count_again(described, input.patient_id);
        transaction.commit();
    }
    // The row is read back after the commit, with the locks already released, and so comes with
    // the defaults and date forms of the common SELECT.
    return {
        .action = action,
        .message = fmt::format("Cizí případ DPN č. {} byl založen do evidence pacienta {} {} ({}).", number,
                               patient.last_name, patient.first_name, patient.birth_number),
        .updated_sick_leave = load_sick_leave(db, id),
    };
}

}  // namespace

// Every operation gets the same body; only the name of the wrapping element differs. Empty values
// still produce their element, so the structure does not depend on how complete the data is.
std::string epn_request_xml(std::string_view operation, const RequestParties& parties, const SickLeaveRecord& record) {
    // The empty text padded to `indent` makes the leading spaces: value(8, "urn2:Icpe",
    // "00000000") gives eight spaces, then <urn2:Icpe>00000000</urn2:Icpe> and a line break. The
    // element name is written as it is; only the text is escaped.
    const auto value = [](int indent, std::string_view element, std::string_view text) {
        return fmt::format("{:{}}<{}>{}</{}>\n", "", indent, element, xml_escape(text), element);
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:urn=\"urn:cz:cssz:ikre:dpn:b2b:v2\" xmlns:urn2=\"urn:cz:cssz:ikre:dpn:types:v2\">\n"
        "  <soapenv:Header/>\n"
        "  <soapenv:Body>\n";
    // The operation is inserted unescaped, so it must be a valid element name. action_of supplies
    // nothing but literals, even for an unknown action.
    xml += fmt::format("    <urn:{}>\n      <urn:Lekar>\n", operation);
    xml += value(8, "urn2:Icpe", parties.icpe);
    xml += value(8, "urn2:Jmeno", parties.doctor_name);
    xml += "      </urn:Lekar>\n      <urn:PozadavekData>\n";
    xml += value(8, "urn2:KodSSZ", record.ssz_code);
    xml += value(8, "urn2:SpravcePojisteni", record.insurance_admin);
    xml += value(8, "urn2:CisloRozhodnuti", record.decision_number);
    xml += "        <urn2:Pojistenec>\n";
    xml += value(10, "urn2:Jmeno", parties.first_name);
    xml += value(10, "urn2:Prijmeni", parties.last_name);
    xml += value(10, "urn2:RodneCislo", parties.birth_number);
    xml += value(10, "urn2:DatumNarozeni", parties.birth_date);
    xml += "        </urn2:Pojistenec>\n";
    xml += value(8, "urn2:Diagnoza", record.diagnosis_entry);
    // The closing element must repeat the name opened above. The text ends without a line break.
    xml += fmt::format("      </urn:PozadavekData>\n    </urn:{}>\n  </soapenv:Body>\n</soapenv:Envelope>", operation);
    return xml;
}

// The checks run from cheap to binding: configuration queries leave first, then the patient must
// exist, then a take-over leaves, and only then is a certificate required and locked. Refusals
// come before the UPDATE, so a refused action leaves no log entry.
CsszEpnServiceResult execute_cssz_epn_service(Call& call, const CsszEpnServiceRequestInput& input) {
    const Db db = call.db();
    ensure_sick_leave_codebooks(db);
    const std::string action = trim(input.service_action);
    // No workplace is passed, so the search for a substitute account prefers workplace 1.
    const EpnSettings settings = load_epn_settings(db, std::nullopt, input.actor_username);
    // These two ignore letter case and are answered before the patient is read, so the patient id
    // plays no part in them.
    if (equals_ignore_case(action, "VratIcpe") || equals_ignore_case(action, "TestService")) {
        return configuration_report(db, action, settings);
    }

    // When rc_bez_lomitka is NULL, the digits are made from the birth number: "123456/7890"
    // becomes "1234567890". A failure here stops the action, unlike one in the employer query
    // below.
    const auto patient = db.on_failure("Chyba načtení pacienta: ")
                             .first<PatientData>(R"(
        SELECT COALESCE(jmeno, '') AS first_name, COALESCE(prijmeni, '') AS last_name,
               COALESCE(rodne_cislo, '') AS birth_number,
               COALESCE(rc_bez_lomitka, REPLACE(COALESCE(rodne_cislo, ''), '/', '')) AS birth_number_digits,
               COALESCE(DATE_FORMAT(datum_narozeni, '%Y-%m-%d'), '') AS birth_date, COALESCE(ulice, '') AS street,
               COALESCE(obec, '') AS city, COALESCE(psc, '') AS zip, COALESCE(telefon, '') AS phone,
               COALESCE(email, '') AS email
        FROM pacienti WHERE id = ?)",
                                                 input.patient_id);
    if (!patient) fail("Pacient #{} nebyl nalezen.", input.patient_id);
    EmployerData employer;
    // Employer data is a convenience for the take-over, so neither a failure nor an absent row may
    // stop the action; both leave the members empty.
    failure_of([&] {
        employer = db.first<EmployerData>(R"(
            SELECT COALESCE(zamestnavatel_nazev, '') AS name, COALESCE(povolani, '') AS profession,
                   COALESCE(zamestnavatel_ulice, '') AS street, COALESCE(zamestnavatel_cp, '') AS cp,
                   COALESCE(zamestnavatel_co, '') AS co, COALESCE(zamestnavatel_obec, '') AS city,
                   COALESCE(zamestnavatel_psc, '') AS zip
            FROM pacienti WHERE id = ?)",
                                          input.patient_id)
                       .value_or(EmployerData{});
    });
    // Must come before the check of the certificate id, because a take-over creates its row and
    // has no id yet.
    if (action == "VratCiziPripadDleCislaRozhodnuti") {
        return take_over_case(db, input, action, settings, *patient, employer);
    }

    // A missing id, zero and negative ids are refused alike.
    const auto id = input.sick_leave_id.value_or(0);
    if (id <= 0) fail("Nejprve uložte nebo vyberte záznam neschopenky.");

    // Read, write and read again under the row's lock, so that simultaneous actions keep each other's entries.
    Transaction transaction(db);
    // FOR UPDATE holds the row until the transaction ends. A NULL owner is read as 0, which tells
    // an unowned row, refused by the patient check, from a row that no longer exists.
    const auto owner =
        db.on_failure(fmt::format("Chyba při načtení záznamu neschopenky #{}: ", id))
            .first<std::int64_t>(
                "SELECT CAST(COALESCE(pacient_id, 0) AS SIGNED) FROM neschopenky WHERE id = ? FOR UPDATE", id);
    if (!owner) fail_as(RefusalKind::deleted_elsewhere, deleted_before_sending);
    // A request must never mix two patients.
    if (*owner != input.patient_id) fail("Neschopenka {}", another_patients_row);
    // Loaded only after the lock is held. Read earlier, the log could miss an entry that another
    // session has just added, and the UPDATE would overwrite it.
    const SickLeaveRecord record = load_sick_leave(db, id);
    if (is_blank(record.decision_number)) {
        fail("Neschopenka nemá vyplněné Číslo rozhodnutí. Klikněte na tlačítko 'Vytvořit číslo'.");
    }

    // One reading of the clock gives both forms: the Czech one for labels, the ISO one for the
    // date columns.
    const LocalTime now = local_now();
    const std::string today = now.date.czech();
    const std::string today_iso = now.date.iso();
    const Action chosen = action_of(action, record, today);
    // The parties are filled by position and all six members are texts, so swapped values would
    // still compile. The order must follow RequestParties: IČPE, doctor, first name, last name,
    // birth number, birth date.
    const std::string xml = epn_request_xml(chosen.operation,
                                            {settings.icpe, settings.doctor_name, patient->first_name,
                                             patient->last_name, patient->birth_number_digits, patient->birth_date},
                                            record);
    const std::string log = with_older_log(fmt::format("{}\n{}", now.czech(), chosen.label), record.communication_log);

    const Db described = db.on_failure("Chyba při aktualizaci neschopenky: ");
    switch (chosen.form) {
        case UpdateForm::plain:
            described.execute(
                "UPDATE neschopenky SET odeslana_cssz = ?, ukoncena_stav = ?, komunikacni_log = ? WHERE id = ?",
                chosen.sent, chosen.terminated, log, id);
            break;
        case UpdateForm::termination:
            // COALESCE keeps dates that the doctor has entered: an earlier neschopnost_do stays,
            // and only NULL becomes today. An empty final diagnosis takes over the entry
            // diagnosis. Today is bound twice, once for each date column.
            described.execute(R"(
            UPDATE neschopenky SET odeslana_cssz = ?, ukoncena_stav = TRUE,
                datum_ukonceni_rozhodnuti = COALESCE(datum_ukonceni_rozhodnuti, ?),
                neschopnost_do = COALESCE(neschopnost_do, ?),
                diagnoza_konecna = COALESCE(NULLIF(diagnoza_konecna, ''), diagnoza_vstupni), komunikacni_log = ?
            WHERE id = ?)",
                              chosen.sent, today_iso, today_iso, log, id);
            break;
        case UpdateForm::duration:
            // Fills the day of the confirmation and the day it speaks for only where they are
            // NULL, so a repeated confirmation keeps the first values.
            described.execute(R"(
            UPDATE neschopenky SET odeslana_cssz = ?, ukoncena_stav = ?,
                datum_potvrzeni_trvani = COALESCE(datum_potvrzeni_trvani, ?),
                datum_trvani_ke_dni = COALESCE(datum_trvani_ke_dni, ?), komunikacni_log = ?
            WHERE id = ?)",
                              chosen.sent, chosen.terminated, today_iso, today_iso, log, id);
            break;
    }
    // Read before the commit, while the row is still locked, so the answer shows exactly what this
    // action left, including the dates that the UPDATE filled in.
    SickLeaveRecord updated = load_sick_leave(db, id);
    transaction.commit();

    // raw_response stays empty, as nothing was transmitted. The line break inside the label
    // becomes a dash to keep the message on one line.
    return {
        .action = action,
        .message = fmt::format("Akce '{}' pro rozhodnutí č. {} byla zaznamenána (režim {}, endpoint {}).",
                               replace_all(chosen.label, "\n", " – "), updated.decision_number, settings.mode,
                               settings.endpoint),
        .xml_request = xml,
        .updated_sick_leave = std::move(updated),
    };
}

}  // namespace talvoran::sick_leave
