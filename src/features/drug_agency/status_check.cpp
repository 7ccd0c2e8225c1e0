/*
 * Asks the agency for the state of one prescription or voucher and stores the finding in its row.
 * Under a lock for that document it loads the row, builds the request, runs the exchange, turns
 * the answer into a state, and writes state, check time, dispense data and log in a single update.
 * Two functions derive the state, one for each kind of document; the voucher one also refreshes
 * the metadata that is saved as JSON. A simulated state replaces the answered one, though the
 * exchange still runs.
 */
#include "features/drug_agency/status_check.h"

#include <fmt/format.h>

#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "db/named_lock.h"
#include "features/drug_agency/document_lock.h"
#include "features/drug_agency/erp_settings.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/soap_exchange.h"
#include "features/drug_agency/soap_text.h"
#include "features/drug_agency/xml_lines.h"
#include "features/prescriptions/prescription_loader.h"
#include "records/writer.h"

namespace talvoran::drug_agency {

namespace {

using prescriptions::EpoukazMetadata;
using prescriptions::PrescriptionRow;

// Inside the body, prescriptions use er: throughout, while vouchers take cuep: for the document
// and erp2: for the shared parts. A voucher thus has erp2:Pristupujici inside cuep:Doklad, a
// prescription er:Pristupujici inside er:Doklad. No signature template is written here, unlike in
// the request that creates a voucher.
std::string status_request(const PrescriptionRow& prescription, const ErpUserSettings& settings, bool voucher,
                           const std::string& endpoint, const std::string& namespace_base, const std::string& sent,
                           const std::string& message_id) {
    const std::string_view action = voucher ? "NacistPoukaz" : "NacistPredpis";
    const std::string base = xml_escape(namespace_base);
    XmlLines xml;
    xml.line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    xml.line(0, fmt::format(R"(<!-- HTTP POST {} | Content-Type: text/xml;charset=UTF-8 | SOAPAction: "{}" -->)",
                            xml_escape(endpoint), action));
    if (voucher) {
        xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                R"(xmlns:cuep="{0}/erp/cuep" xmlns:erp2="{0}/erp/common">)",
                                base));
    } else {
        xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                R"(xmlns:er="{}/erp/201704">)",
                                base));
    }
    const std::string document = voucher ? "cuep:" : "er:";
    const std::string common = voucher ? "erp2:" : "er:";
    const std::string query = voucher ? "cuep:NacteniPredpisuDotaz" : "er:NacteniInformaceOZrusenemPredpisuDotaz";
    xml.line(1, "<soapenv:Header/>");
    xml.open(1, "soapenv:Body");
    xml.open(2, query);
    xml.open(3, document + "Doklad");
    xml.open(4, common + "Pristupujici");
    xml.text(5, common + "Uzivatel", settings.erp_doctor_code);
    xml.text(5, common + "Pracoviste", settings.erp_workplace_code);
    xml.close(4, common + "Pristupujici");
    xml.open(4, document + "Identifikator");
    xml.text(5, document + "ID_Dokladu", prescription.id_sukl);
    xml.close(4, document + "Identifikator");
    xml.close(3, document + "Doklad");
    write_message_header(xml, 3, common, voucher ? epoukaz_schema_version : erecept_schema_version, message_id, sent);
    xml.close(2, query);
    xml.close(1, "soapenv:Body");
    xml.line(0, "</soapenv:Envelope>");
    return xml.str();
}

// Makes blank text count as absent: a blank simulation value leaves the real check in force, and
// an empty Stav element is treated like a missing one.
std::optional<std::string> non_blank(std::optional<std::string> text) {
    if (text && is_blank(*text)) return std::nullopt;
    return text;
}

// A simulated state is only trimmed and upper-cased, not mapped, so it has to come in this
// program's spelling: vydan works as VYDAN, while VYDANY would not count as dispensed in the
// caller.
std::string prescription_state(const PrescriptionRow& prescription, const std::optional<std::string>& simulated,
                               std::string_view answer) {
    if (simulated) return to_upper(trim_view(*simulated));
    const auto state = non_blank(find_soap_element_text(answer, "Stav"));
    if (!state) {
        // The caller has already made sure that the document has an agency ID, so a row still
        // marked as unsent is taken as issued. Any other stored state is kept, which also keeps an
        // earlier dispense.
        if (is_blank(prescription.status_sukl) || prescription.status_sukl == "NEODESLANO") return "VYSTAVEN";
        return prescription.status_sukl;
    }
    const std::string text = to_upper(trim_view(*state));
    if (text == "VYDAN" || text == "VYDANY" || text == "UZAVRENY") return "VYDAN";
    if (text == "CASTECNE_VYDAN" || text == "CASTECNE_VYDANY") return "CASTECNE_VYDAN";
    if (text == "ZRUSEN" || text == "ZRUSENY") return "ZRUSEN";
    if (text == "PREDEPSANY") return "VYSTAVEN";
    // A state outside the lists is stored as answered, in upper case.
    return text;
}

// Gives the row's state as the return value and the details through data, which arrives holding
// the stored metadata. The order counts: answered details are copied first, then a simulation may
// overwrite or complete them, and only without one does the answered state decide.
std::string voucher_state(const PrescriptionRow& voucher, std::int64_t id, const std::optional<std::string>& simulated,
                          std::string_view answer, const std::string& today, EpoukazMetadata& data) {
    const auto answered_voucher_state = find_soap_element_text(answer, "StavPoukazu");
    const auto answered_approval = find_soap_element_text(answer, "StavSchvalovani");
    const std::pair<std::string_view, std::string*> copied[] = {{"ZadankaZP", &data.zadanka_zp},
                                                                {"Stanovisko", &data.stanovisko_zp},
                                                                {"PoznamkaZPProPredepisujiciho", &data.poznamka_zp},
                                                                {"DatumVyjadreniZP", &data.datum_vyjadreni_zp},
                                                                {"EvidencniCisloZP", &data.evidencni_cislo_zp},
                                                                {"PozadovanaUhrada", &data.pozadovana_uhrada},
                                                                {"ParovyOrgan", &data.parovy_organ}};
    for (const auto& [element, field] : copied) {
        // An absent or empty element leaves the stored value alone, so a sparse answer erases
        // nothing.
        if (const auto text = find_soap_element_text(answer, element); text && !text->empty()) *field = *text;
    }
    if (simulated) {
        const std::string value = to_upper(trim_view(*simulated));
        if (value == "SCHVALENY") {
            data.stav_schvalovani = "SCHVALENY";
            data.stav_poukazu = "PREDEPSANY";
            // Made from the id, so repeating the simulation gives the same number: id 12 gives
            // 4000012, and id 900012 gives it again. A number already stored or just answered
            // stays.
            if (is_blank(data.zadanka_zp)) data.zadanka_zp = std::to_string(4000000 + id % 900000);
            data.datum_vyjadreni_zp = today;
            if (is_blank(data.stanovisko_zp))
                data.stanovisko_zp =
                    "Schváleno revizním lékařem ZP bez připomínek. Poukaz je uvolněn k výdeji "
                    "pacientovi (notifikace pacientovi odeslána z CÚeP).";
        } else if (value == "ZAMITNUTY") {
            data.stav_schvalovani = "ZAMITNUTY";
            data.datum_vyjadreni_zp = today;
            if (is_blank(data.stanovisko_zp))
                data.stanovisko_zp =
                    "Neschváleno revizním lékařem ZP – nejsou splněna indikační kritéria úhrady z "
                    "veřejného zdravotního pojištění.";
        } else if (value == "INFORMACE_PRO_ZP") {
            data.stav_schvalovani = "INFORMACE_PRO_ZP";
            data.datum_vyjadreni_zp = today;
            if (is_blank(data.poznamka_zp))
                data.poznamka_zp =
                    "Revizní lékař ZP žádá o doplnění odborného nálezu / specifikace pomůcky pomocí "
                    "ZmenitPoukaz.";
        } else if (value == "VYDAN") {
            // The metadata takes VYDANY while the row's state is VYDAN. A simulated value with no
            // branch here, such as CASTECNE_VYDAN, is returned without changing the two states in
            // data.
            data.stav_poukazu = "VYDANY";
        }
        return value;
    }
    // Without an answered state the row's status goes back unchanged; there is no fallback to
    // VYSTAVEN as for prescriptions.
    if (!answered_voucher_state || answered_voucher_state->empty()) return voucher.status_sukl;
    data.stav_poukazu = *answered_voucher_state;
    if (answered_approval && !answered_approval->empty()) data.stav_schvalovani = *answered_approval;
    const std::string& state = *answered_voucher_state;
    // Dispense and cancellation outrank approval: VYDANY with SCHVALENY gives VYDAN, while
    // PREDEPSANY with SCHVALENY gives SCHVALENY.
    if (state == "VYDAN" || state == "VYDANY" || state == "UZAVRENY") return "VYDAN";
    if (state == "CASTECNE_VYDAN" || state == "CASTECNE_VYDANY") return "CASTECNE_VYDAN";
    if (state == "ZRUSEN" || state == "ZRUSENY") return "ZRUSEN";
    // Read from data, not from the answer, so an approval stored earlier still counts when this
    // answer has none.
    const std::string& approval = data.stav_schvalovani;
    if (approval == "SCHVALENY" || approval == "ZAMITNUTY" || approval == "INFORMACE_PRO_ZP") return approval;
    if (approval == "KE_SCHVALENI" || approval == "PREVZATO_ZP") return "KE_SCHVALENI";
    return "VYSTAVEN";
}

}  // namespace

PrescriptionRow check_prescription_status_in_sukl(Call& call, std::int64_t prescription_id,
                                                  const std::optional<std::string>& simulate_dispense,
                                                  const std::optional<std::string>& actor_username) {
    const Db db = call.db();
    // The lock object lives until the function returns and so spans the exchange too. The log is
    // read with the row and written back whole with the new entry in front, so without the lock
    // two checks of one document running side by side could lose an entry.
    const NamedLock lock(db, document_lock_name(prescription_id));
    const PrescriptionRow prescription = prescriptions::load_prescription_to_send(db, prescription_id);
    if (is_blank(prescription.id_sukl)) fail("Tento doklad nemá přidělené ID SÚKL (nebyl odeslán do SÚKL).");
    const ErpUserSettings settings = load_erp_user_settings(db, std::nullopt, actor_username);
    const bool voucher = to_lower(prescription.doc_type).starts_with("poukaz");
    const std::string endpoint = sukl_service_base_url(db, settings.erp_mode, voucher);
    // Taken before the exchange, for the message and the log heading; the check time stored in the
    // row is taken anew afterwards, as the exchange may last many seconds.
    const LocalTime now = local_now();
    const std::string message_id = new_soap_message_id(static_cast<std::uint64_t>(prescription_id) + seed_status);
    const std::string request = status_request(prescription, settings, voucher, endpoint, sukl_namespace_base(db),
                                               sending_time(now), message_id);
    const std::string_view action = voucher ? "NacistPoukaz" : "NacistPredpis";
    // A failed exchange comes back as a result, not as an exception. Under simulation that result
    // is not tested, yet its answer may still fill voucher details.
    const SuklSoapResult result = run_sukl_soap_exchange(settings, endpoint, action, request);

    const auto simulated = non_blank(simulate_dispense);
    const std::string failure =
        voucher ? "Chyba při aktualizaci stavu ePoukazu: " : "Chyba při aktualizaci stavu eReceptu: ";
    // A failed exchange says nothing about the document: it must not pass for a finding.
    if (!simulated && !result.accepted()) fail("{}{}", failure, result.message);

    EpoukazMetadata data = prescription.epoukaz.value_or(EpoukazMetadata{});
    const std::string state = voucher ? voucher_state(prescription, prescription_id, simulated, result.response_xml,
                                                      now.format("%Y-%m-%d"), data)
                                      : prescription_state(prescription, simulated, result.response_xml);
    const bool dispensed = state == "VYDAN" || state == "CASTECNE_VYDAN";
    std::string pharmacy;
    if (dispensed) {
        // A pharmacy already stored is kept. The texts after it only say that a dispense was
        // confirmed; the prescription texts tell full from partial dispense, the voucher text does
        // not.
        pharmacy = !is_blank(prescription.dispensed_pharmacy) ? prescription.dispensed_pharmacy
                   : voucher ? "Výdejna zdravotnických prostředků / Lékárna (výdej ověřen v CÚeP SÚKL)"
                   : state == "VYDAN" ? "Lékárna (výdej ověřen v CÚER SÚKL)"
                                      : "Lékárna (částečný výdej v CÚER SÚKL)";
    }

    std::string section;
    if (voucher) {
        section = fmt::format(
            "=== [{}] KONTROLA STAVU A SCHVÁLENÍ RL ZP V CÚeP SÚKL (ID: {}, Endpoint: {}, SOAPAction: "
            "\"NacistPoukaz\", "
            "Verze: {}) ===\nStavPoukazu: {} | StavSchvalovani: {}",
            now.czech(), prescription.id_sukl, endpoint, epoukaz_schema_version, data.stav_poukazu,
            data.stav_schvalovani);
        if (!data.zadanka_zp.empty()) section += " | Číslo schválení ZP (ZadankaZP): " + data.zadanka_zp;
        if (!data.stanovisko_zp.empty()) {
            section += "\nStanovisko RL ZP: " + data.stanovisko_zp;
        } else if (!data.poznamka_zp.empty()) {
            section += "\nPoznámka ZP: " + data.poznamka_zp;
        }
        section += "\n\n";
    } else {
        section = fmt::format(
            "=== [{}] KONTROLA STAVU A VÝDEJE V CÚER SÚKL (ID: {}, Endpoint: {}, SOAPAction: \"NacistPredpis\") ===\n"
            "Zjištěný stav předpisu: {}{}\n\n",
            now.czech(), prescription.id_sukl, endpoint, state,
            dispensed ? " | Vydáno v lékárně: " + pharmacy : " | Dosud nevyzvednuto pacientem v lékárně");
    }
    // The log keeps the request but not the raw answer; of the answer, only the values picked out
    // above appear in the heading.
    section += "--- SOAP REQUEST ---\n" + request + "\n";
    const std::string log =
        is_blank(prescription.sukl_communication_log) ? section : section + "\n" + prescription.sukl_communication_log;

    // The dispense time is the time of the check that first saw it; the database's own clock runs in UTC.
    const std::string checked = local_now().sql();
    const Db described = db.on_failure(voucher     ? "Chyba při aktualizaci stavu ePoukazu: "
                                       : dispensed ? "Chyba při aktualizaci stavu výdeje eReceptu: "
                                                   : "Chyba při aktualizaci stavu eReceptu: ");
    // A prescription passes no JSON, and COALESCE then leaves the stored column as it is.
    const std::optional<std::string> voucher_json = voucher ? std::optional(to_json(data)) : std::nullopt;
    // COALESCE on datum_vydeje keeps the first dispense time: seen on Monday and checked again on
    // Tuesday, it stays Monday's. lekarna_vydeje is simply written, since the stored name was
    // already preferred above.
    if (dispensed) {
        described.execute(
            "UPDATE recepty SET stav_sukl = ?, sukl_posledni_kontrola = ?, "
            "datum_vydeje = COALESCE(datum_vydeje, ?), lekarna_vydeje = ?, "
            "epoukaz_json = COALESCE(?, epoukaz_json), sukl_komunikace_log = ? WHERE id = ?",
            state, checked, checked, pharmacy, voucher_json, log, prescription_id);
    } else {
        // A document no longer found to be dispensed loses its dispense time and pharmacy, so a
        // later dispense gets a fresh time.
        described.execute(
            "UPDATE recepty SET stav_sukl = ?, sukl_posledni_kontrola = ?, datum_vydeje = NULL, "
            "lekarna_vydeje = NULL, epoukaz_json = COALESCE(?, epoukaz_json), sukl_komunikace_log = ? "
            "WHERE id = ?",
            state, checked, voucher_json, log, prescription_id);
    }
    return prescriptions::load_prescription_with_items(db, prescription_id);
}

}  // namespace talvoran::drug_agency
