/*
 * Sends one stored prescription or voucher to the agency and records the outcome in its row of
 * recepty. The helpers turn free-form database text (notification kind, phone, specialty,
 * validity) into the fixed codes that a request needs, and SendValues carries them to the request
 * builder that the document type picks. The work runs in a fixed order under a per-document lock:
 * load, refuse, build, exchange, store. Nothing is written here before the final UPDATE, so a
 * refusal on the way leaves the row as it was. Outside production a failed exchange still ends in
 * a stored identifier.
 */
#include "features/drug_agency/prescription_send.h"

#include <fmt/format.h>

#include <charconv>
#include <map>

#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/named_lock.h"
#include "features/drug_agency/document_lock.h"
#include "features/drug_agency/erp_settings.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/patient_identification.h"
#include "features/drug_agency/prescription_request.h"
#include "features/drug_agency/soap_exchange.h"
#include "features/drug_agency/soap_text.h"
#include "features/drug_agency/voucher_request.h"
#include "features/prescriptions/prescription_loader.h"
#include "net/certificate_check.h"

namespace talvoran::drug_agency {

namespace {

using prescriptions::PrescriptionRow;

// The aliases repeat the field names of PatientCard, so a renamed field needs its alias changed
// too. COALESCE turns NULL into text, as the card has no absent values. The birth number loses its
// slash here, and a NULL insurer becomes 111, while an empty one stays empty.
constexpr std::string_view patient_statement = R"(SELECT COALESCE(jmeno, '') AS jmeno,
    COALESCE(prijmeni, '') AS prijmeni,
    REPLACE(COALESCE(rodne_cislo, ''), '/', '') AS rodne_cislo,
    COALESCE(DATE_FORMAT(datum_narozeni, '%Y-%m-%d'), '') AS datum_narozeni,
    COALESCE(pojistovna_kod, '111') AS pojistovna_kod,
    COALESCE(telefon, '') AS telefon,
    COALESCE(email, '') AS email,
    COALESCE(notifikace_erecept, '') AS notifikace_erecept,
    COALESCE(ulice, '') AS ulice,
    COALESCE(obec, '') AS obec,
    COALESCE(psc, '') AS psc,
    COALESCE(kontaktni_adresa, '') AS kontaktni_adresa,
    COALESCE(CAST(vaha_kg AS CHAR), '') AS vaha_kg,
    COALESCE(pohlavi, '') AS pohlavi,
    COALESCE(rodina, '') AS rodina
    FROM pacienti WHERE id = ?)";

// The initial values stand when the workplace has no row or its query fails.
struct Workplace {
    std::string icz = "00000000";
    std::string icp = "00000000";
    std::string specialty = "001";
    std::string prescribing_specialty = "001";
    std::string phone;
};

// Reads the workplace without ever stopping the send: failure_of catches a failed query and its
// cause is dropped. The SQL has fallbacks of its own for a row that exists. With
// odbornost_preskripce empty and odbornost_kod '101', both specialties come out as '101'; with
// both empty, as '001'.
Workplace read_workplace(const Db& db, std::int64_t workplace_id) {
    Workplace workplace;
    failure_of([&] {
        const auto row = db.first<std::tuple<std::string, std::string, std::string, std::string, std::string>>(
            "SELECT COALESCE(icz, ''), COALESCE(icp, ''), COALESCE(NULLIF(odbornost_kod, ''), '001'), "
            "COALESCE(NULLIF(odbornost_preskripce, ''), NULLIF(odbornost_kod, ''), '001'), "
            "COALESCE(NULLIF(telefon, ''), '') FROM pracoviste WHERE id = ? LIMIT 1",
            workplace_id);
        if (row) {
            // All five fields are replaced together, so a row with a NULL icp gives empty text and
            // not the zeros of the default.
            std::tie(workplace.icz, workplace.icp, workplace.specialty, workplace.prescribing_specialty,
                     workplace.phone) = *row;
        }
    });
    return workplace;
}

// Accepts the numeric codes and the written forms in any case, so " e-mail " and "2" both give
// EMAIL. Empty means no notification: check_notification then demands nothing and the log says so.
std::string notification_kind(std::string_view stored) {
    const std::string kind = to_upper(trim_view(stored));
    if (kind == "1" || kind == "SMS") return "SMS";
    if (kind == "2" || kind == "MAIL" || kind == "EMAIL" || kind == "E-MAIL") return "EMAIL";
    return "";
}

// Expects a number already reduced by phone_digits_max, since the tests count characters: 9 for a
// bare national number, 13 with +420, 14 with 00420.
bool is_mobile_phone(std::string_view phone) {
    if (phone.size() == 9) return phone.starts_with('6') || phone.starts_with('7');
    if (phone.size() == 13 && (phone.starts_with("+4206") || phone.starts_with("+4207"))) return true;
    if (phone.size() == 14 && (phone.starts_with("004206") || phone.starts_with("004207"))) return true;
    // Other numbers with a leading plus pass on length alone, from 11 characters, because the
    // mobile prefixes of other countries are not known here.
    return !phone.empty() && phone.starts_with('+') && phone.size() >= 11;
}

// Stops the send when the chosen notification has no usable target. It reads the three
// notification fields of SendValues, so they must be filled first. The SMS message quotes the
// phone as the card has it, so that the user recognises what was typed.
void check_notification(const PatientCard& card, const SendValues& values) {
    if (values.notification_kind == "SMS" && !is_mobile_phone(values.notification_phone)) {
        fail(
            "U pacienta je nastavena notifikace SMS, ale není zadáno platné mobilní telefonní číslo (aktuálně: '{}'). "
            "Doplňte prosím mobilní číslo (začínající 6 nebo 7, případně +420...) nebo přepněte notifikaci.",
            trim(card.telefon));
    }
    // A plausibility test only: an "@" and a dot somewhere in the text are enough.
    if (values.notification_kind == "EMAIL" &&
        (values.notification_email.empty() || !contains(values.notification_email, "@") ||
         !contains(values.notification_email, "."))) {
        fail(
            "U pacienta je nastavena notifikace EMAIL, ale není zadána platná e-mailová adresa (aktuálně: '{}'). "
            "Doplňte prosím e-mail nebo přepněte notifikaci.",
            values.notification_email);
    }
}

// Brings a stored specialty to a three-digit code, trying the strictest reading first. "101" is
// kept, "kar" becomes "107" through the table, "odb. 101" yields its digits, and anything else,
// empty text included, gives "001".
std::string specialty_code(std::string_view stored) {
    static const std::map<std::string, std::string, std::less<>> abbreviations = {
        {"PRL", "001"}, {"PED", "002"}, {"STO", "014"}, {"STM", "014"}, {"ORD", "015"}, {"INT", "101"}, {"ANG", "102"},
        {"LYM", "102"}, {"J16", "102"}, {"DIA", "103"}, {"GER", "106"}, {"KAR", "107"}, {"NEF", "108"}, {"REV", "109"},
        {"OST", "110"}, {"REH", "201"}, {"HEM", "202"}, {"TVL", "204"}, {"PNE", "205"}, {"ALG", "207"}, {"NEU", "209"},
        {"NEO", "304"}, {"PSY", "305"}, {"ONK", "402"}, {"DER", "404"}, {"DRV", "404"}, {"CHI", "501"}, {"CHR", "501"},
        {"NCH", "506"}, {"PLA", "507"}, {"TRA", "601"}, {"GYN", "603"}, {"ORT", "606"}, {"ORP", "606"}, {"ORL", "701"},
        {"FON", "702"}, {"OPH", "705"}, {"URN", "706"}, {"ANS", "708"}};
    const std::string text = trim(stored);
    if (text.size() == 3 && keep_ascii_digits(text) == text) return text;
    // The table goes before the digit search because an abbreviation may hold digits itself: "J16"
    // has only two and would otherwise end as "001".
    if (const auto found = abbreviations.find(to_upper(text)); found != abbreviations.end()) return found->second;
    if (const std::string digits = keep_ascii_digits(text); digits.size() == 3) return digits;
    return "001";
}

/// Days from the stored validity, bounded so that the date stays one.
int validity_days(std::string_view stored, bool voucher) {
    const std::string text = trim(stored);
    // Used whenever the text is not a whole number: 30 days for a voucher, 14 for a prescription.
    const int fallback = voucher ? 30 : 14;
    const char* start = text.data();
    // from_chars does not accept a leading plus, so it is stepped over; a lone "+" then has
    // nothing left and takes the fallback.
    if (!text.empty() && *start == '+') ++start;
    long long days = 0;
    const auto [end, error] = std::from_chars(start, text.data() + text.size(), days);
    // The number must reach the end of the text. "30 dni" and a value too large for long long both
    // take the fallback instead of a partial result.
    if (text.empty() || start == text.data() + text.size() || error != std::errc() || end != text.data() + text.size())
        return fallback;
    // A readable number is clamped, not rejected: 0 and -5 become 1, and 5000 becomes 3650.
    return static_cast<int>(std::clamp<long long>(days, 1, 3650));
}

// Builds an answer in the agency's form for a send that got no response text, so that the log
// entry still shows one. It is reached outside production only, as a blank response carries no
// identifier and production has stopped by then.
std::string local_answer(const PrescriptionRow& prescription, bool voucher, const SendValues& values,
                         const std::string& document_id) {
    // The request's own message id is seeded with the bare prescription id; the added constant
    // sets the seed of the answer apart from it.
    const std::string answer_id = new_soap_message_id(static_cast<std::uint64_t>(prescription.id) + seed_local_answer);
    const std::string base = xml_escape(values.namespace_base);
    const std::string prefix = voucher ? "cuep" : "er";
    // A voucher takes its document elements and its message elements from two namespaces, cuep and
    // erp2. A prescription uses er for both, so the two prefixes must stay separate variables.
    const std::string header = voucher ? "erp2" : "er";
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                       "\n";
    text += voucher ? fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                  R"(xmlns:cuep="{0}/erp/cuep" xmlns:erp2="{0}/erp/common">)",
                                  base)
                    : fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                  R"(xmlns:er="{}/erp/201704">)",
                                  base);
    text += "\n  <soapenv:Body>\n";
    text += fmt::format(
        "    <{0}:ZalozeniPredpisuOdpoved>\n      <{0}:Doklad>\n        <{0}:ID_Dokladu>{1}</{0}:ID_Dokladu>\n", prefix,
        xml_escape(document_id));
    if (voucher) {
        // The source item id is kept at 1 or above, so a first item with id 0 is written as 1.
        const std::int64_t first_item =
            prescription.items.empty() ? 1 : std::max<std::int64_t>(prescription.items.front().id, 1);
        text += fmt::format(
            "        <cuep:ZPL>\n          <cuep:ID_ZP>{}</cuep:ID_ZP>\n"
            "          <cuep:ID_ZP_Zdroj>{}</cuep:ID_ZP_Zdroj>\n        </cuep:ZPL>\n",
            prescription.id, first_item);
    }
    text += fmt::format("      </{0}:Doklad>\n      <{1}:Zprava>\n", prefix, header);
    // Argument 3 fills both the sent and the received time, as no server time exists. ID_Podani
    // repeats the request's message id, which ties this answer to its request.
    text += fmt::format(
        "        <{0}:ID_Zpravy>{1}</{0}:ID_Zpravy>\n        <{0}:Verze>{2}</{0}:Verze>\n"
        "        <{0}:Odeslano>{3}</{0}:Odeslano>\n        <{0}:Prijato>{3}</{0}:Prijato>\n"
        "        <{0}:ID_Podani>{4}</{0}:ID_Podani>\n",
        header, xml_escape(answer_id), voucher ? epoukaz_schema_version : erecept_schema_version,
        xml_escape(values.sending_time_stamp), xml_escape(values.message_id));
    text +=
        fmt::format("      </{0}:Zprava>\n    </{1}:ZalozeniPredpisuOdpoved>\n  </soapenv:Body>\n</soapenv:Envelope>",
                    header, prefix);
    return text;
}

// Goes by the prefix in any case, so longer type names that begin with "poukaz" count as vouchers
// too. All other types are sent as prescriptions.
bool is_voucher(std::string_view doc_type) {
    return to_lower(doc_type).starts_with("poukaz");
}

}  // namespace

// Checks that need no network come first, and each of them ends the send by a failure. The
// exchange itself reports trouble through its result instead, and the mode decides what that
// means: production fails, the other mode goes on to store. The lock is held until the return, so
// the duplicate check, the exchange and the UPDATE form one unit for each document.
PrescriptionRow send_prescription_to_sukl(Call& call, std::int64_t prescription_id,
                                          const std::optional<std::string>& actor_username) {
    const Db db = call.db();
    // A second send of the same document waits here and then finds it sent.
    const NamedLock lock(db, document_lock_name(prescription_id));
    const PrescriptionRow prescription = prescriptions::load_prescription_to_send(db, prescription_id);
    // An identifier blocks a new send unless the earlier document was cancelled (ZRUSEN) or ended
    // in error (CHYBA). In those two states the new identifier overwrites the old one.
    if (!is_blank(prescription.id_sukl) && prescription.status_sukl != "ZRUSEN" &&
        prescription.status_sukl != "CHYBA") {
        fail(
            "Tento předpis již má přidělené ID SÚKL: {}. Před novým odesláním by musel být původní doklad nejprve "
            "zrušen.",
            prescription.id_sukl);
    }
    if (prescription.items.empty()) fail("Doklad neobsahuje žádné položky k odeslání do SÚKL.");

    // A receipt row without a workplace uses workplace 1; one without a patient looks up id 0.
    const auto [patient_id, workplace_id] =
        db.on_failure("Chyba načtení vazeb receptu: ")
            .one<std::tuple<std::int64_t, std::int64_t>>(
                "SELECT CAST(COALESCE(pacient_id, 0) AS SIGNED), "
                "CAST(COALESCE(pracoviste_id, 1) AS SIGNED) FROM recepty WHERE id = ?",
                prescription_id);
    constexpr std::string_view patient_failure = "Chyba načtení pacienta pro eRecept/ePoukaz: ";
    PatientCard card = db.on_failure(std::string(patient_failure)).one<PatientCard>(patient_statement, patient_id);
    // Never a made-up birth date: the birth number gives it, or the send stops.
    const BirthDateTexts birth = birth_date_from_birth_number(card.datum_narozeni, "", card.rodne_cislo);
    if (birth.iso.empty()) fail("{}chybí datum narození.", patient_failure);
    // The request builders read the birth date from the card, so the resolved date has to replace
    // the stored one before they run.
    card.datum_narozeni = birth.iso;

    const bool voucher = is_voucher(prescription.doc_type);
    SendValues values;
    const std::string family = to_lower(trim_view(card.rodina));
    // The flag has been stored in several spellings; text outside this list, empty included, means
    // no.
    values.family = family == "a" || family == "x" || family == "y" || family == "1" || family == "ano" ||
                    family == "yes" || family == "true" || family == "rodina";
    // The reduced number, not the card's text, is what gets checked, sent and logged.
    values.notification_phone = phone_digits_max(card.telefon, 20);
    values.notification_email = trim(card.email);
    values.notification_kind = notification_kind(card.notifikace_erecept);
    check_notification(card, values);

    const Workplace workplace = read_workplace(db, workplace_id);
    const ErpUserSettings settings = load_erp_user_settings(db, std::nullopt, actor_username);
    // The doctor's own phone wins over the workplace's. If neither yields a number, the next line
    // puts in a filler of zeros, so the field is never empty.
    values.doctor_phone = phone_digits_max(is_blank(settings.phone) ? workplace.phone : settings.phone, 20);
    if (values.doctor_phone.empty()) values.doctor_phone = "+420000000000";
    values.specialty_code = specialty_code(workplace.specialty);
    values.prescribing_specialty_code = trim_or(workplace.prescribing_specialty, values.specialty_code);
    values.workplace_icp = workplace.icp;
    const ErpMode mode = erp_mode_of(settings.erp_mode);
    // Refused before the certificates are opened, so a doctor with the service off hears about the
    // mode and not about a missing certificate.
    if (mode == ErpMode::off) {
        fail_as(RefusalKind::service_off,
                fmt::format("SÚKL eRecept/ePoukaz je u lékaře {} v režimu 'Vypnuto'. V sekci Číselníky → Uživatelé "
                            "přepněte režim SÚKL na 'Test' nebo 'Provoz'.",
                            settings.full_name));
    }
    // Both certificates are checked in either mode, but only production stops on an invalid one.
    // The test mode merely records the result in the log.
    const auto signing = check_pkcs12_certificate(settings.erp_ca_name, settings.erp_ca_b64, settings.erp_ca_pass,
                                                  "Podpisový certifikát lékaře (CA)");
    const auto client = check_pkcs12_certificate(settings.erp_ssl_name, settings.erp_ssl_b64, settings.erp_ssl_pass,
                                                 "Klientský SSL certifikát SÚKL");
    const bool production = mode == ErpMode::production;
    if (production) {
        for (const auto* report : {&signing, &client}) {
            if (!report->valid) fail("Nelze odeslat doklad v ostrém režimu 'Provoz': {}", report->status_message);
        }
    }

    values.endpoint = sukl_service_base_url(db, settings.erp_mode, voucher);
    values.namespace_base = sukl_namespace_base(db);
    // The clock is read once, and the time stamp, the validity date and the log heading all derive
    // from this instant. Separate readings could fall on two different days around midnight.
    values.sending_instant = local_now();
    values.sending_time_stamp = sending_time(values.sending_instant);
    values.message_id = new_soap_message_id(static_cast<std::uint64_t>(prescription_id));
    // The days are added to the sending date, not to the date of issue: a send on the 1st with 14
    // days is valid to the 15th.
    values.validity_date =
        values.sending_instant.date.plus_days(validity_days(prescription.validity_days, voucher)).iso();
    // The insurer recorded on the prescription takes precedence over the one now on the patient's
    // card.
    values.insurer_code = is_blank(prescription.insurance_code) ? card.pojistovna_kod : prescription.insurance_code;
    // The certificate's stored name stands in when the check could read no subject, which the test
    // mode lets through.
    values.signer_subject = signing.subject.empty() ? settings.erp_ca_name : signing.subject;

    std::string initial_state = "VYSTAVEN";
    std::string request;
    if (voucher) {
        VoucherRequest built = build_voucher_create_request(prescription, card, values, settings);
        request = std::move(built.text);
        // Only the voucher builder can ask for approval; a prescription always starts as VYSTAVEN.
        if (built.for_approval) initial_state = "KE_SCHVALENI";
    } else {
        // The lookup runs during the build, which lets the builder ask only for the codes it
        // needs. A failed query is caught and gives nothing, the same as an unknown code, and the
        // builder decides whether it can go on.
        request = build_prescription_create_request(prescription, card, values, settings, [&](const std::string& code) {
            std::optional<DrugPackage> package;
            failure_of([&] {
                if (const auto row = db.first<std::tuple<std::string, std::string, std::string>>(
                        "SELECT COALESCE(forma, ''), COALESCE(sila, ''), COALESCE(baleni, '') FROM cis_sukl_lp "
                        "WHERE kod_sukl = ? LIMIT 1",
                        code)) {
                    package = DrugPackage{std::get<0>(*row), std::get<1>(*row), std::get<2>(*row)};
                }
            });
            return package;
        });
    }
    const std::string_view action = voucher ? "ZalozitPoukaz" : "ZalozitPredpis";
    // Network and certificate trouble comes back as a status with a message and does not throw,
    // which is what lets the test mode reach the UPDATE.
    const SuklSoapResult result = run_sukl_soap_exchange(settings, values.endpoint, action, request);

    std::string document_id;
    // Two spellings of the identifier element are tried in turn, and an element with blank text
    // counts as no identifier.
    auto found = find_soap_element_text(result.response_xml, "ID_Dokladu");
    if (!found) found = find_soap_element_text(result.response_xml, "IDDokladu");
    if (found && !is_blank(*found)) document_id = *found;
    // Production stores only what the agency accepted and identified.
    if (production && (document_id.empty() || !result.accepted())) {
        // An identifier alone is not enough: an answer that carries one but is not accepted fails
        // here as well. Server text explains the refusal when there is some.
        fail("SÚKL {} nepřijal doklad v režimu Provoz ({}): {}", voucher ? "CÚeP" : "CÚER", result.status,
             trim_or(result.message, "Server SÚKL nevrátil ID_Dokladu."));
    }
    // Only the test mode gets here without an identifier.
    if (document_id.empty())
        document_id = generate_local_document_id(static_cast<std::uint64_t>(prescription_id), voucher);
    // Goes into the log only; the stored identifier and state do not depend on it.
    const std::string answer =
        is_blank(result.response_xml) ? local_answer(prescription, voucher, values, document_id) : result.response_xml;
    const std::string notification = values.notification_kind == "EMAIL"
                                         ? "EMAIL na adresu " + values.notification_email
                                     : values.notification_kind == "SMS"
                                         ? "SMS na telefon " + values.notification_phone
                                         : fmt::format("Bez notifikace (telefon v kartě: '{}', e-mail v kartě: '{}')",
                                                       values.notification_phone, values.notification_email);
    const auto validity = [](const CertificateCheck& report) { return report.valid ? "PLATNÝ" : "TESTOVACÍ REŽIM"; };
    // The entry keeps the full request and answer, so what passed between the two sides can be
    // read from the row alone.
    std::string entry = fmt::format(
        "=== [{}] ZALOŽENÍ DOKLADU V {} SÚKL (Režim: {}, Endpoint: {}, SOAPAction: \"{}\") ===\n"
        "Lékař: {} (UUID: {}, Pracoviště SÚKL: {})\n"
        "Notifikace pacientovi ze SÚKL: {}\n"
        "Stav komunikace: {} ({})\n"
        "Podpisový certifikát (CA): {} ({})\n"
        "Klientský SSL certifikát: {} ({})\n"
        "ID_Zpravy / AutorizacniID: {}\n"
        "Přidělené ID_Dokladu SÚKL: {} | Výchozí stav: {}\n"
        "\n--- SOAP REQUEST ---\n{}\n\n--- SOAP RESPONSE ---\n{}\n",
        values.sending_instant.czech(), voucher ? "CÚeP (ePoukaz 202605A)" : "CÚER (eRecept 202501A)",
        settings.erp_mode, values.endpoint, action, settings.full_name, settings.erp_doctor_code,
        settings.erp_workplace_code, notification, result.status, result.message, settings.erp_ca_name,
        validity(signing), settings.erp_ssl_name, validity(client), values.message_id, document_id, initial_state,
        request, answer);
    // The newest entry goes on top and earlier ones are kept below it.
    const std::string log =
        is_blank(prescription.sukl_communication_log) ? entry : entry + "\n" + prescription.sukl_communication_log;
    // The log and the shown times are local; the database's own clock runs in UTC.
    const std::string now = local_now().sql();
    // The identifier doubles as the barcode. The reason and time of a cancellation are cleared,
    // since a cancelled document may be sent again and must not look cancelled afterwards.
    db.on_failure("Chyba uložení ID SÚKL do databáze: ")
        .execute(
            "UPDATE recepty SET id_sukl = ?, carovy_kod_sukl = ?, stav_sukl = ?, sukl_odeslano_at = ?, "
            "sukl_posledni_kontrola = ?, duvod_zruseni = NULL, sukl_zruseno_at = NULL, sukl_komunikace_log = ? "
            "WHERE id = ?",
            document_id, document_id, initial_state, now, now, log, prescription_id);
    // Read again so that the caller gets the stored identifier, state and log, not the values
    // loaded before the send.
    return prescriptions::load_prescription_with_items(db, prescription_id);
}

}  // namespace talvoran::drug_agency
