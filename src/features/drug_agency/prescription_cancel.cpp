/*
 * Cancels a sent document at the agency and then marks it as cancelled in the database. The main
 * function checks the stored state under a lock, gathers the request values, builds the SOAP text,
 * sends it and writes the outcome with a new log entry. The communication log is read as well as
 * written: it supplies the authorisation id and tells whether the document was created in a test
 * mode, which decides if a missing confirmation stops the work.
 */
#include "features/drug_agency/prescription_cancel.h"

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

namespace talvoran::drug_agency {

namespace {

using prescriptions::PrescriptionRow;

// Collected before the request is built, so that cancel_request reads neither the clock nor the
// database, and the log entry can quote the same values that were sent.
struct CancelValues {
    std::string endpoint;
    std::string namespace_base;
    std::string date;
    std::string time_stamp;
    std::string message_id;
    std::string authorisation_id;
    std::string reason;
};

// Vouchers and prescriptions share the root name but not the namespaces: a voucher splits its
// elements between cuep and erp2, a prescription uses er for all of them. The document's id also
// moves, standing after the workplace for a prescription and last for a voucher.
std::string cancel_request(const PrescriptionRow& prescription, const ErpUserSettings& settings, bool voucher,
                           const CancelValues& values) {
    const std::string_view action = voucher ? "ZrusitPoukaz" : "ZrusitPredpis";
    const std::string base = xml_escape(values.namespace_base);
    XmlLines xml;
    xml.line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    xml.line(0, fmt::format(R"(<!-- HTTP POST {} | Content-Type: text/xml;charset=UTF-8 | SOAPAction: "{}" -->)",
                            xml_escape(values.endpoint), action));
    if (voucher) {
        xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                R"(xmlns:cuep="{0}/erp/cuep" xmlns:erp2="{0}/erp/common">)",
                                base));
    } else {
        xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                                R"(xmlns:er="{}/erp/201704">)",
                                base));
    }
    xml.line(1, "<soapenv:Header/>");
    xml.open(1, "soapenv:Body");
    const std::string root = voucher ? "cuep:ZruseniPredpisuDotaz" : "er:ZruseniPredpisuDotaz";
    const std::string common = voucher ? "erp2:" : "er:";
    const std::string document = voucher ? "cuep:" : "er:";
    xml.open(2, root);
    xml.open(3, document + "Doklad");
    xml.text(4, common + "Uzivatel", settings.erp_doctor_code);
    xml.text(4, common + "Pracoviste", settings.erp_workplace_code);
    if (!voucher) xml.text(4, "er:ID_Dokladu", prescription.id_sukl);
    xml.text(4, common + "AutorizacniID", values.authorisation_id);
    xml.raw(4, common + "DatumZruseni", values.date);
    xml.text(4, common + "DuvodZruseni", values.reason);
    if (voucher) xml.text(4, "cuep:ID_Dokladu", prescription.id_sukl);
    xml.close(3, document + "Doklad");
    write_message_header(xml, 3, common, voucher ? epoukaz_schema_version : erecept_schema_version, values.message_id,
                         values.time_stamp);
    xml.close(2, root);
    xml.close(1, "soapenv:Body");
    xml.line(0, "</soapenv:Envelope>");
    return xml.str();
}

}  // namespace

// The first creation heading found is the newest one, because new entries are put in front of the
// log. The mode is the text between the two markers after it. A log without a heading or marker
// gives false, so the caller then insists on the agency's confirmation.
bool sent_in_test_mode(std::string_view log) {
    const std::size_t entry = log.find("ZALOŽENÍ DOKLADU V ");
    if (entry == std::string_view::npos) return false;
    const std::string_view marker = "(Režim: ";
    const std::size_t mode = log.find(marker, entry);
    if (mode == std::string_view::npos) return false;
    const std::size_t start = mode + marker.size();
    const std::size_t end = log.find(", Endpoint: ", start);
    if (end == std::string_view::npos) return false;
    return erp_mode_of(log.substr(start, end - start)) != ErpMode::production;
}

PrescriptionRow cancel_prescription_in_sukl(Call& call, std::int64_t prescription_id, const std::string& typed_reason,
                                            const std::optional<std::string>& actor_username) {
    const Db db = call.db();
    // The trimmed reason is used from here on, so one made of blanks is refused before the lock is
    // taken or anything is sent.
    const std::string reason = trim(typed_reason);
    if (reason.empty()) fail("Pro zrušení dokladu v SÚKL je povinné uvést důvod zrušení.");
    // Held until the function returns. The row is loaded after the lock is taken, so the status
    // checks below, the exchange and the update belong to one turn for this document.
    const NamedLock lock(db, document_lock_name(prescription_id));
    const PrescriptionRow prescription = prescriptions::load_prescription_to_send(db, prescription_id);
    if (is_blank(prescription.id_sukl)) fail("Tento doklad nemá přidělené ID SÚKL (nebyl odeslán do SÚKL).");
    if (prescription.status_sukl == "VYDAN")
        fail("Nelze zrušit doklad, který již byl pacientem vyzvednut (vydán v lékárně / výdejně).");
    if (prescription.status_sukl == "ZRUSEN") fail("Tento doklad již byl v SÚKL zrušen.");
    const ErpUserSettings settings = load_erp_user_settings(db, std::nullopt, actor_username);
    // The kind of document selects the service address, the SOAP action, the namespaces and the
    // schema version, so one flag is passed along for them.
    const bool voucher = to_lower(prescription.doc_type).starts_with("poukaz");

    CancelValues values;
    values.endpoint = sukl_service_base_url(db, settings.erp_mode, voucher);
    values.namespace_base = sukl_namespace_base(db);
    // One reading of the clock serves the cancellation date and the sending time, so the two
    // cannot fall on different days around midnight.
    const LocalTime now = local_now();
    values.date = now.format("%Y-%m-%d");
    values.time_stamp = sending_time(now);
    // The offset keeps this seed apart from those of other requests for the same row: prescription
    // 42 gives 200042.
    values.message_id = new_soap_message_id(static_cast<std::uint64_t>(prescription_id) + seed_cancel);
    // The agency's submission id is preferred, then a message id from the log. When the log has
    // neither, a new identifier is made, so the element is not left empty.
    auto authorisation = find_soap_element_text(prescription.sukl_communication_log, "ID_Podani");
    if (!authorisation) authorisation = find_soap_element_text(prescription.sukl_communication_log, "ID_Zpravy");
    values.authorisation_id =
        authorisation ? *authorisation : new_soap_message_id(static_cast<std::uint64_t>(prescription_id));
    values.reason = reason;

    const std::string request = cancel_request(prescription, settings, voucher, values);
    const std::string_view action = voucher ? "ZrusitPoukaz" : "ZrusitPredpis";
    const SuklSoapResult result = run_sukl_soap_exchange(settings, values.endpoint, action, request);
    // A prescription shown as cancelled must be one that no pharmacy can dispense.
    if (!result.accepted() && !sent_in_test_mode(prescription.sukl_communication_log))
        fail("SÚKL zrušení dokladu nepotvrdil ({}): {}", result.status, result.message);

    // Reached when the agency accepted the cancellation or the document was created in a test
    // mode; a refusal outside it has already left the function and changes neither the log nor the
    // status.
    const std::string entry = fmt::format(
        "=== [{}] ZRUŠENÍ DOKLADU V SÚKL (ID: {}, Endpoint: {}, SOAPAction: \"{}\") ===\n"
        "Lékař: {}\nAutorizacniID: {}\nDůvod zrušení: {}\nNový stav v SÚKL: ZRUSEN\n\n--- SOAP REQUEST ---\n{}\n",
        now.czech(), prescription.id_sukl, values.endpoint, action, settings.full_name, values.authorisation_id, reason,
        request);
    // The newest entry goes first, and sent_in_test_mode depends on that order. Appending here
    // would make it read the oldest creation entry.
    const std::string log =
        is_blank(prescription.sukl_communication_log) ? entry : entry + "\n" + prescription.sukl_communication_log;
    // Taken anew after the exchange, so the stored time is that of the recorded outcome and can be
    // later than the sending time in the request.
    const std::string stamp = local_now().sql();
    // The reason is cut to 255 characters for its column, while the request and the log entry
    // carry it in full.
    db.on_failure("Chyba při zápisu zrušení dokladu: ")
        .execute(
            "UPDATE recepty SET stav_sukl = 'ZRUSEN', duvod_zruseni = ?, sukl_zruseno_at = ?, "
            "sukl_posledni_kontrola = ?, sukl_komunikace_log = ? WHERE id = ?",
            truncate_chars(reason, 255), stamp, stamp, log, prescription_id);
    // Read back from the database, so the caller gets the row with its new status and log.
    return prescriptions::load_prescription_with_items(db, prescription_id);
}

}  // namespace talvoran::drug_agency
