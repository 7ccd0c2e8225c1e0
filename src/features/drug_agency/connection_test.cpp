/*
 * Tests one doctor's setup for the e-prescription service and collects the outcome in one
 * diagnostics record. The settings are loaded first, then both certificates are checked and two
 * ping requests are built; these are sent only when mode, codes, account password and certificates
 * are all in order. The first request is returned as a preview even when nothing is sent. The
 * verdict needs both readiness and two accepted pings, while the summary text is chosen separately
 * by a chain of conditions.
 */
#include "features/drug_agency/connection_test.h"

#include <fmt/format.h>

#include "core/text.h"
#include "core/xml_text.h"
#include "features/drug_agency/erp_settings.h"
#include "features/drug_agency/message_header.h"
#include "features/drug_agency/soap_exchange.h"
#include "features/drug_agency/xml_lines.h"

namespace talvoran::drug_agency {

void SuklConnectionDiagnostics::describe(Fields& f) {
    f.record("SuklConnectionDiagnostics");
    f.field("overallOk", overall_ok);
    f.field("erpMode", erp_mode);
    f.field("endpointUrl", endpoint_url);
    f.field("workplaceCode", workplace_code);
    f.field("doctorUuid", doctor_uuid);
    f.field("regionCode", region_code);
    f.field("accountPasswordSet", account_password_set);
    f.field("caCert", ca_cert);
    f.field("sslCert", ssl_cert);
    f.field("soapPingPreview", soap_ping_preview);
    f.field("summaryMessage", summary_message);
}

namespace {

// Builds either ping as XML text. The two share the accessing doctor and workplace and the message
// header, and differ in the root element, the action, the message id seed and the signature parts.
std::string ping_request(const ErpUserSettings& settings, const std::string& endpoint,
                         const std::string& namespace_base, const std::string& sent, bool signed_ping) {
    const std::string_view action = signed_ping ? "AppPingZEP" : "AppPing";
    const std::string root = signed_ping ? "er:AppPingZEPDotaz" : "er:CisChybDotaz";
    XmlLines xml;
    xml.line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
    xml.line(0, fmt::format(R"(<!-- HTTP POST {} | Content-Type: text/xml;charset=UTF-8 | SOAPAction: "{}" -->)",
                            xml_escape(endpoint), action));
    // The ds prefix is declared only for the signed ping, the only one with an element that uses
    // it. The base is escaped because an & in it would make the attribute malformed.
    xml.line(0, fmt::format(R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
                            R"(xmlns:er="{}/erp/201704"{}>)",
                            xml_escape(namespace_base),
                            signed_ping ? R"( xmlns:ds="http://www.w3.org/2000/09/xmldsig#")" : ""));
    xml.line(1, "<soapenv:Header/>");
    xml.open(1, "soapenv:Body");
    xml.open(2, root);
    xml.open(3, "er:Doklad");
    xml.open(4, "er:Pristupujici");
    xml.text(5, "er:Uzivatel", settings.erp_doctor_code);
    xml.text(5, "er:Pracoviste", settings.erp_workplace_code);
    xml.close(4, "er:Pristupujici");
    xml.close(3, "er:Doklad");
    // The signed ping adds an offset, so for id 7 the seeds are 7 and 7 + seed_ping_zep; this
    // keeps the ids of two messages sent together apart.
    const std::uint64_t seed = static_cast<std::uint64_t>(settings.id) + (signed_ping ? seed_ping_zep : 0);
    write_message_header(xml, 3, "er:", erecept_schema_version, new_soap_message_id(seed), sent);
    if (signed_ping) xml.line(3, "<ds:Signature/>");
    xml.close(2, root);
    xml.close(1, "soapenv:Body");
    xml.line(0, "</soapenv:Envelope>");
    return xml.str();
}

}  // namespace

SuklConnectionDiagnostics test_user_sukl_connection(Call& call, std::int64_t user_id) {
    const Db db = call.db();
    // An account deleted meanwhile is not tested with another's settings, which its name or the ranking would find.
    if (user_id > 0 && !db.exists("SELECT 1 FROM uzivatele WHERE id = ?", user_id))
        fail_as(RefusalKind::deleted_elsewhere, deleted_before_check);
    // A user id of 0 or less is passed on as no id, and as no name is given either, the
    // best-ranked account is tested.
    const ErpUserSettings settings =
        load_erp_user_settings(db, user_id > 0 ? std::optional(user_id) : std::nullopt, std::nullopt);
    SuklConnectionDiagnostics result;
    result.erp_mode = settings.erp_mode;
    // The false selects the e-prescription address rather than the voucher one. An account that is
    // off still gets the test address here, so a preview can be built for it too.
    result.endpoint_url = sukl_service_base_url(db, settings.erp_mode, false);
    result.workplace_code = settings.erp_workplace_code;
    result.doctor_uuid = settings.erp_doctor_code;
    result.region_code = settings.sukl_region_code;
    result.ca_cert = check_pkcs12_certificate(settings.erp_ca_name, settings.erp_ca_b64, settings.erp_ca_pass,
                                              "Kvalifikovaný podpisový certifikát lékaře (CA)");
    result.ssl_cert = check_pkcs12_certificate(settings.erp_ssl_name, settings.erp_ssl_b64, settings.erp_ssl_pass,
                                               "Klientský SSL certifikát SÚKL");
    const std::string namespace_base = sukl_namespace_base(db);

    // Taken once, so both pings carry the same sending time.
    const std::string sent = sending_time(local_now());
    const std::string ping = ping_request(settings, result.endpoint_url, namespace_base, sent, false);
    const std::string ping_zep = ping_request(settings, result.endpoint_url, namespace_base, sent, true);
    result.soap_ping_preview = ping;

    // Goes through erp_mode_of, so case and surrounding spaces do not matter, and an unknown mode
    // counts as test, not as off.
    const bool off = erp_mode_of(settings.erp_mode) == ErpMode::off;
    const bool codes_missing = is_blank(settings.erp_workplace_code) || is_blank(settings.erp_doctor_code);
    // The password itself stays out of the result; only whether one is set is reported.
    result.account_password_set = !is_blank(settings.erp_account_pass);
    // Guards the network: with a single condition false, no ping is sent and both_accepted stays
    // false.
    const bool ready =
        result.account_password_set && result.ca_cert.valid && !off && !codes_missing && result.ssl_cert.valid;

    std::string live;
    bool both_accepted = false;
    if (ready) {
        const SuklSoapResult first = run_sukl_soap_exchange(settings, result.endpoint_url, "AppPing", ping);
        // An empty status adds nothing to the text for the first ping; the second ping is reported
        // either way.
        if (!first.status.empty()) live += fmt::format(" | Živý test AppPing ({}): {}", first.status, first.message);
        // Sent even when the first ping was refused, so one test shows both outcomes.
        const SuklSoapResult second = run_sukl_soap_exchange(settings, result.endpoint_url, "AppPingZEP", ping_zep);
        live += fmt::format(" | Živý test AppPingZEP ({}): {}", second.status, second.message);
        both_accepted = first.accepted() && second.accepted();
        // One answer that is not blank is enough to replace the preview with the first request
        // followed by both answers; the signed request itself is not included.
        if (!is_blank(first.response_xml) || !is_blank(second.response_xml)) {
            result.soap_ping_preview = fmt::format(
                "{}\n\n<!-- === ODPOVĚĎ SERVERU SÚKL CÚER AppPing ({}) === -->\n{}\n\n"
                "<!-- === ODPOVĚĎ SERVERU SÚKL CÚER AppPingZEP ({}) === -->\n{}",
                ping, first.status, first.response_xml, second.status, second.response_xml);
        }
    }
    // Complete settings are not yet a working connection: the agency must have taken both pings.
    result.overall_ok = ready && both_accepted;

    // The order decides which problem is named: an account that is off and also lacks its codes is
    // told only about the mode. The certificate branches pass on the status text of the check
    // itself.
    if (off) {
        result.summary_message =
            fmt::format("Komunikace eRecept u lékaře {} je v režimu 'Vypnuto'. Přepněte režim na 'Test' nebo 'Provoz'.",
                        settings.full_name);
    } else if (codes_missing) {
        result.summary_message = "Chybí SÚKL Kód pracoviště (11 číslic) nebo SÚKL UUID lékaře.";
    } else if (!result.ca_cert.valid) {
        result.summary_message = "Podpisový certifikát lékaře (CA): " + result.ca_cert.status_message;
    } else if (!result.ssl_cert.valid) {
        result.summary_message = "Klientský SSL certifikát SÚKL: " + result.ssl_cert.status_message;
    } else {
        // A refused ping shows up here through live, so this text can appear while overall_ok is
        // false.
        result.summary_message = fmt::format(
            "SÚKL CÚER konfigurace lékaře {} (režim {}, endpoint {}) je kompletní. Oba certifikáty (CA: "
            "{}, SSL: {}) jsou platné a připravené k elektronickému podpisu a mTLS komunikaci (operace AppPing, "
            "AppPingZEP, ZalozitPredpis, ZmenitPredpis, ZrusitPredpis, NacistPredpis).{}",
            settings.full_name, settings.erp_mode, result.endpoint_url, result.ca_cert.valid_to,
            result.ssl_cert.valid_to, live);
    }
    return result;
}

}  // namespace talvoran::drug_agency
