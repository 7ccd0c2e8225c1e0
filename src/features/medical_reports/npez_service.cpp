/*
 * Carries out one of three actions on a stored document: verifying its status, invalidating it, or
 * sending it. run_npez_service() first gathers the document, the patient, the endpoint and a
 * single reading of the clock, then composes the request and the reply as indented JSON text from
 * these alone. Sending and invalidating then write the new state and a log entry in one UPDATE,
 * while verifying leaves the row as it is. Each way ends by reading the document again for the
 * result.
 */
#include "features/medical_reports/npez_service.h"

#include <fmt/core.h>

#include "core/dates.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/record_gone.h"
#include "records/json.h"
#include "records/writer.h"

namespace talvoran::medical_reports {

// The reason may be left out: an invalidation then puts default_reason in its place, and the other
// actions do not use it.
void NpezServiceRequestInput::describe(Fields& f) {
    f.record("NpezServiceRequestInput");
    f.required("documentId", document_id);
    f.required("serviceAction", service_action);
    f.defaulted("reason", reason).lenient();
    f.defaulted("actorUsername", actor_username);
}

void NpezServiceResult::describe(Fields& f) {
    f.field("success", success);
    f.field("action", action);
    f.field("npezId", npez_id);
    f.field("message", message);
    f.field("jsonRequest", json_request);
    f.field("rawResponse", raw_response);
    f.field("updatedDocument", updated_document);
}

namespace {

// Used where the parameter has no row, holds NULL or cannot be read.
constexpr std::string_view default_endpoint = "https://npez.invalid/elektronickePosudky/api/v3";
constexpr std::string_view default_reason =
    "Zneplatnění posudku posuzujícím lékařem (oprava / změna zdravotní způsobilosti)";
constexpr std::string_view invalidated_message =
    "Elektronický lékařský posudek byl v centrálním úložišti NPEZ (eZdraví / Registr řidičů) zneplatněn.";

// Plain texts, each empty where nothing is known, so the request can be built without asking for
// every one whether it is there.
struct Person {
    std::string first_name, last_name, birth_number, birth_date, rid, street, town, postcode;
};

// The read is wrapped in failure_of() and its outcome is not looked at: a patient who is not found
// or cannot be read gives a Person of empty texts, and the action goes on.
Person read_person(const Db& db, std::int64_t patient_id) {
    Person person;
    failure_of([&] {
        using Row = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string,
                               std::string, std::string>;
        // Each column is wrapped in COALESCE because the row is read into plain strings, which
        // have no place for NULL.
        const auto row = db.first<Row>(
            "SELECT COALESCE(jmeno, ''), COALESCE(prijmeni, ''), COALESCE(rodne_cislo, ''), "
            "COALESCE(DATE_FORMAT(datum_narozeni, '%Y-%m-%d'), ''), COALESCE(rid, ''), COALESCE(ulice, ''), "
            "COALESCE(obec, ''), COALESCE(psc, '') FROM pacienti WHERE id = ?",
            patient_id);
        if (row) {
            // The order must follow the SELECT. All eight are strings, so two that were swapped
            // would still compile and end up in each other's place.
            std::tie(person.first_name, person.last_name, person.birth_number, person.birth_date, person.rid,
                     person.street, person.town, person.postcode) = *row;
        }
    });
    return person;
}

// Trailing slashes are cut from the stored value, since the callers append "/posudky" themselves:
// a value ending in "v3//" ends in "v3" here and gives "v3/posudky".
std::string endpoint_base(const Db& db) {
    std::string endpoint(default_endpoint);
    failure_of([&] {
        // Two levels of optional: the outer one is empty without a row, the inner one where the
        // value is NULL. Both must be checked before the text is taken.
        const auto row = db.first<std::optional<std::string>>(
            "SELECT hodnota FROM parametry WHERE klic = 'npez_endpoint_elp' LIMIT 1");
        if (row && *row) endpoint = **row;
    });
    while (endpoint.ends_with('/')) endpoint.pop_back();
    return endpoint;
}

// Blank pieces are dropped: "B, C,,D" gives the three items B, C and D. A blank text gives an
// empty array, not null.
Json list_of(std::string_view text) {
    Json::Array items;
    for (const auto piece : split(text, ',')) {
        if (auto item = trim(piece); !item.empty()) items.emplace_back(std::move(item));
    }
    return items;
}

std::string rfc3339(const LocalTime& now) {
    std::string stamp = now.format("%Y-%m-%dT%H:%M:%S");
    // Milliseconds are padded to three digits, so 7 is written ".007"; a plain ".7" would read as
    // 700. A whole second gets no fraction.
    if (now.millisecond != 0) stamp += fmt::format(".{:03}", now.millisecond);
    return stamp + now.utc_offset();
}

std::string indented(const Json& value) {
    return to_json(value, JsonLayout::indented);
}

// Keeps a value that is not set apart from an empty text in the request.
Json text_or_null(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

std::string log_entry(std::string_view heading, const std::string& stamp, const std::string& id,
                      const std::string& request, const std::string& reply) {
    return fmt::format("[{}] {} ({})\n--- POŽADAVEK ---\n{}\n--- ODPOVĚĎ ---\n{}", stamp, heading, id, request, reply);
}

// Appends to the log within the UPDATE itself, so the old log need not be read first. It has two
// placeholders for the same entry, one for an empty log and one for a log to be continued after a
// blank line, so each caller must bind the entry twice. The doubled backslashes leave "\n" for the
// SQL literal to turn into line breaks.
constexpr std::string_view append_log =
    "komunikacni_log = IF(COALESCE(komunikacni_log, '') = '', ?, CONCAT(komunikacni_log, '\\n\\n', ?))";

}  // namespace

std::string new_npez_id(const std::string& category, std::int64_t patient_id, std::int64_t document_id,
                        const std::string& day) {
    // Keeps the low 16 bits of the sum, so that the number fits the four hexadecimal digits below.
    // Patient 2 with document 3 gives 62674 + 23757 = 86431, which leaves 20895, so the identifier
    // ends in "-000003-519F". A document id longer than six digits is written in full.
    const auto check = static_cast<std::uint32_t>(patient_id * 31337 + document_id * 7919) & 0xFFFF;
    return fmt::format("{}-{}-{:06}-{:04X}", category == "EZADANKA" ? "NPEZ-EZ" : "NPEZ-ELP", day, document_id, check);
}

// The action is matched after trimming and in upper case, and whatever is not a verification or an
// invalidation is handled as a send. The steps before the branches only read, so a document that
// is gone is refused before anything is written.
NpezServiceResult run_npez_service(const Db& db, const NpezServiceRequestInput& input) {
    NpezServiceResult result;
    result.action = to_upper(trim(input.service_action));
    // Asks for ISO dates, because issue date and validity go into the request just as they are
    // read here.
    const auto document = on_failure("Chyba při načítání dokladu NPEZ: ",
                                     [&] { return find_npez_document(db, input.document_id, true); });
    if (!document) fail_as(RefusalKind::deleted_elsewhere, naming_record("Doklad NPEZ", deleted_before_sending));
    const NpezDocument& d = *document;
    const Person person = read_person(db, d.patient_id);
    const std::string endpoint = endpoint_base(db);
    // Read once for the whole run, so the JSON, the log heading and the stored time all speak of
    // the same moment.
    const LocalTime now = local_now();
    const std::string log_stamp = now.format("%d.%m.%Y %H:%M:%S");
    const std::string stamp = rfc3339(now);
    // A blank identifier means that none has been assigned yet. Verifying then refuses, while the
    // other two actions compose one.
    const bool present = !is_blank(d.npez_id);
    // Decides whether the reply to a send or a verification reports the drivers' register as
    // synchronized; other subtypes report false.
    const bool driving = d.doc_subtype == "ELP_RP";

    // Changes neither status nor log, so it can be repeated without effect on the row.
    if (result.action == "OVERIT_STAV") {
        if (!present) fail("Tento doklad ještě nemá přidělený identifikátor NPEZ. Nejprve jej odešlete do NPEZ.");
        result.npez_id = d.npez_id;
        // An invalidated document is not valid, whatever the portal once said of it.
        const bool invalidated = d.status_npez == "ZNEPLATNENO";
        result.json_request = indented(Json::Object{{"endpoint", Json(endpoint + "/posudky/" + d.npez_id)},
                                                    {"method", Json("GET")},
                                                    {"npezId", Json(d.npez_id)},
                                                    {"timestamp", Json(stamp)}});
        // The reply follows the stored status. With 'ZNEPLATNENO' both flags are false and the
        // status is INVALIDATED; otherwise the document is visible and ACTIVE, and the register
        // flag depends on the subtype.
        result.raw_response = indented(Json::Object{
            {"ezKartaVisible", Json(!invalidated)},
            {"message", Json(invalidated ? std::string(invalidated_message)
                                         : "Posudek je evidován v NPEZ (eZdraví), viditelný v aplikaci EZKarta a "
                                           "propagační kanál do Registru řidičů MDČR je aktivní.")},
            {"npezId", Json(d.npez_id)},
            {"registrRidicuSynced", Json(driving && !invalidated)},
            {"status", Json(invalidated ? "INVALIDATED" : "ACTIVE")},
            {"verifiedAt", Json(stamp)}});
        result.message = invalidated ? fmt::format("Posudek {} (NPEZ ID: {}) byl zneplatněn.", d.doc_number, d.npez_id)
                                     : fmt::format(
                                           "Stav v NPEZ ověřen: doklad {} je platný a synchronizovaný s "
                                           "Registrem řidičů / EZKartou.",
                                           d.npez_id);
    } else if (result.action == "ZNEPLATNIT_ELP") {
        // Settled once, so that the request, the reply and the column duvod_zneplatneni hold the
        // same text.
        const std::string reason = trim_or(input.reason, default_reason);
        // An assigned identifier is kept. Without one it is put together from the year and the
        // document's id padded to six digits, so that document 42 ends in "-000042".
        result.npez_id = present ? d.npez_id : fmt::format("NPEZ-ELP-{}-{:06}", now.date.year, d.id);
        result.json_request =
            indented(Json::Object{{"cisloDokladuPzs", Json(d.doc_number)},
                                  {"duvodZneplatneni", Json(reason)},
                                  {"endpoint", Json(endpoint + "/posudky/" + result.npez_id + "/zneplatnit")},
                                  {"npezId", Json(result.npez_id)},
                                  {"poskytovatel", Json::Object{{"icp", Json(d.issued_by_icp)},
                                                                {"icz", Json(d.issued_by_icz)},
                                                                {"lekar", Json(d.issued_by_doctor)}}},
                                  {"timestamp", Json(stamp)}});
        result.raw_response = indented(Json::Object{{"invalidatedAt", Json(stamp)},
                                                    {"message", Json(std::string(invalidated_message))},
                                                    {"npezId", Json(result.npez_id)},
                                                    {"reason", Json(reason)},
                                                    {"status", Json("INVALIDATED")}});
        // Must come after both JSON texts, since it copies them into the log together with the
        // identifier.
        const std::string entry =
            log_entry("ZNEPLATNĚNÍ V NPEZ", log_stamp, result.npez_id, result.json_request, result.raw_response);
        // The local clock, as in the log: the server's runs in UTC.
        db.on_failure("Chyba při aktualizaci zneplatnění NPEZ: ")
            .execute(fmt::format("UPDATE npez_posudky_zadanky SET stav_npez = 'ZNEPLATNENO', npez_zneplatneno_at = ?, "
                                 "duvod_zneplatneni = ?, {} WHERE id = ?",
                                 append_log),
                     now.sql(), reason, entry, entry, d.id);
        result.message = fmt::format("Posudek {} (NPEZ ID: {}) byl zneplatněn.", d.doc_number, result.npez_id);
    } else {
        // A document that already has an identifier keeps it when it is sent again; only a first
        // send makes a new one, from the local day.
        result.npez_id = present ? d.npez_id : new_npez_id(d.category, d.patient_id, d.id, now.format("%Y%m%d"));
        // Codes and licence groups are stored as comma-separated text and go out as arrays; the
        // other values keep their stored form.
        const Json vehicles = Json::Object{{"dopravnePsychologickeVysetreni", Json(d.traffic_psych_exam_performed)},
                                           {"druhProhlidky", Json(d.exam_type)},
                                           {"harmonizovaneKodyEU", list_of(d.harmonized_codes)},
                                           {"odborneVysetreniProvedeno", Json(d.specialist_exam_performed)},
                                           {"odborneVysetreniSpecifikace", Json(d.specialist_exam_detail)},
                                           {"podminkaSlumniVymezeni", Json(d.condition_text)},
                                           {"posudkovyZaver", Json(d.assessment_result)},
                                           {"rezimSkupiny", Json(d.driver_group_mode)},
                                           {"skupinyRidicskehoOpravneni", list_of(d.license_categories)},
                                           {"vyhlaska", Json("277/2004 Sb., Příloha č. 2")}};
        // The birth number goes out without its slash, as digits alone. The identity document
        // comes from the report, while the rest comes from the patient's row.
        const Json person_json = Json::Object{
            {"adresaBydliste",
             Json::Object{{"obec", Json(person.town)}, {"psc", Json(person.postcode)}, {"ulice", Json(person.street)}}},
            {"datumNarozeni", Json(person.birth_date)},
            {"dokladTotoznosti",
             Json::Object{{"cislo", Json(d.identity_doc_number)}, {"druh", Json(d.identity_doc_type)}}},
            {"jmeno", Json(person.first_name)},
            {"prijmeni", Json(person.last_name)},
            {"rid", Json(person.rid)},
            {"rodneCislo", Json(replace_all(person.birth_number, "/", ""))}};
        // The end of validity is the one value here that turns into null when empty; the other
        // texts stay as empty strings.
        result.json_request = indented(
            Json::Object{{"cisloDokladuPzs", Json(d.doc_number)},
                         {"datumVystaveni", Json(d.issue_date)},
                         {"endpoint", Json(endpoint + "/posudky")},
                         {"kategorie", Json(d.category)},
                         {"method", Json("POST")},
                         {"platnostDo", text_or_null(d.valid_until)},
                         {"posudekProRizeniMotorovychVozidel", vehicles},
                         {"posuzovanaOsoba", person_json},
                         {"posuzujiciPoskytovatel", Json::Object{{"icp", Json(d.issued_by_icp)},
                                                                 {"icz", Json(d.issued_by_icz)},
                                                                 {"posuzujiciLekar", Json(d.issued_by_doctor)}}},
                         {"timestamp", Json(stamp)},
                         {"typPosudku", Json(d.doc_subtype)}});
        result.raw_response = indented(Json::Object{
            {"ezKartaSync", Json(true)},
            {"message", Json("Elektronický lékařský posudek byl zaregistrován v centrálním systému NPEZ (eZdraví).")},
            {"npezId", Json(result.npez_id)},
            {"receivedAt", Json(stamp)},
            {"registrRidicuSync", Json(driving)},
            {"status", Json("ACCEPTED")}});
        const std::string entry =
            log_entry("ODESLÁNÍ DO NPEZ", log_stamp, result.npez_id, result.json_request, result.raw_response);
        // Identifier, status, sent flag, time and log change in one statement, so none of them can
        // be stored without the others. From then on save_patient_npez_document() finds the
        // document sent and valid and takes only its internal note. The values are bound in the
        // order of the placeholders, with the entry given twice for append_log.
        db.on_failure("Chyba při uložení stavu NPEZ: ")
            .execute(fmt::format("UPDATE npez_posudky_zadanky SET npez_id = ?, stav_npez = 'ODESLANO_NPEZ', "
                                 "odeslano_npez = TRUE, npez_odeslano_at = ?, {} WHERE id = ?",
                                 append_log),
                     result.npez_id, now.sql(), entry, entry, d.id);
        result.message = fmt::format(
            "Posudek {} byl úspěšně zaevidován v NPEZ (ID: {}) a je připraven pro Registr řidičů i aplikaci EZKarta.",
            d.doc_number, result.npez_id);
    }
    // The state is already written here, so a failed read must not make a finished action look
    // failed: the result then goes back without the document. The dates are in the card's format
    // this time.
    failure_of([&] { result.updated_document = find_npez_document(db, d.id, false); });
    return result;
}

// The entry point for a command, while the save calls run_npez_service() directly with the
// database handle it already has.
NpezServiceResult execute_npez_service(Call& call, const NpezServiceRequestInput& input) {
    return run_npez_service(call.db(), input);
}

}  // namespace talvoran::medical_reports
