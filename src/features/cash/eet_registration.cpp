/*
 * Turns a sale into a signed EET message, sends it and reads the answer. `sign_eet_sale`
 * normalises the sale, opens the certificate, makes the two security codes from the sale's
 * plaintext and builds the whole HTTP request without touching the network. `send_eet_sale` then
 * only posts that request, so the codes are known even when the service cannot be reached. Outside
 * production a sale is usually moved to the playground's own certificate and tax id. Addresses,
 * namespace and playground password come from `parametry`, with fallbacks for blank or unreadable
 * settings.
 */
#include "features/cash/eet_registration.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "core/encodings.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "crypto/hashes.h"
#include "crypto/random.h"
#include "db/parameters.h"
#include "net/http.h"
#include "net/xml_signature.h"
#include "platform/folders.h"

namespace talvoran::cash {
namespace {

namespace fs = std::filesystem;

constexpr const char* signing_failure = "Chyba podpisu EET certifikátem: ";
// Only with one of these tax ids can a playground sale keep the certificate it came with.
constexpr std::array<std::string_view, 3> playground_tax_ids{"CZ00000019", "CZ683555118", "CZ8551015704"};
constexpr const char* playground_certificate = "CA_EET-Playground-CZ00000019.p12";
constexpr const char* default_playground_password = "zwxq7350";
// A reserved name that never resolves, so that without a setting the sales wait instead of going astray.
constexpr const char* unset_service = "https://eet.invalid";

}  // namespace

std::string read_eet_playground_certificate(const std::string& name) {
    // The working folder goes before the program's own, and the first file that opens is used. Its
    // bytes are returned in base64, the form in which a sale carries its certificate.
    for (const fs::path& folder : {fs::current_path(), platform::executable_path().parent_path()}) {
        std::ifstream file(folder / "eet-playground" / name, std::ios::binary);
        if (!file) continue;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return encode_base64(bytes.str());
    }
    fail("{} není nahrán v databázi.", name);
}

std::string eet_playground_password(const Db& db) {
    std::string password = default_playground_password;
    // A failed read or a blank setting leaves the default in place.
    failure_of([&] { password = trim_or(get_parameter(db, "eet_playground_heslo").value_or(""), password); });
    return password;
}

namespace {

// Without hyphens it is used only behind a letter prefix: an XML id must not begin with a digit,
// which a bare UUID may do.
std::string compact_uuid() {
    return replace_all(random_uuid(), "-", "");
}

}  // namespace

EetService load_eet_service(const Db& db) {
    // A missing, blank or unreadable setting gives the fallback, so loading the service does not
    // fail because of one setting.
    const auto setting = [&](std::string_view key, std::string_view fallback) {
        std::string value;
        failure_of([&] { value = trim(get_parameter(db, key).value_or("")); });
        return value.empty() ? std::string(fallback) : value;
    };
    return {setting("eet_url_test", unset_service), setting("eet_url_provoz", unset_service),
            setting("eet_namespace", "http://eet.invalid")};
}

// The text that both codes are made from. The order, the separator and the form of each field
// count: an amount of 150 has to stand here as 150.00, just as the envelope sends it.
std::string PreparedSale::plaintext() const {
    return fmt::format("{}|{}|{}|{}|{}|{}", tax_id, premises_id, till_id, receipt_number, sale_time, amount);
}

// Brings the sale to the exact texts that are signed and sent; the codes and the envelope both
// read them from here, so they agree.
PreparedSale prepare_eet_sale(const EetSale& sale, const std::string& playground_password) {
    PreparedSale prepared;
    const std::string mode = trim(sale.mode);
    // Anything but "prod", in any letter case, goes to the playground.
    prepared.production = mode.size() == 4 && equals_ignore_case(mode, "prod");
    prepared.tax_id = to_upper(trim(sale.tax_id));
    prepared.certificate_base64 = trim(sale.certificate_base64);
    prepared.password = trim(sale.password);
    const bool is_test_tax_id = std::ranges::find(playground_tax_ids, prepared.tax_id) != playground_tax_ids.end();
    // A playground sale keeps its own certificate only with a test tax id and at least 4000
    // characters of base64; with 3999 it is replaced. Certificate, password and tax id change
    // together, because the password must open the certificate and the tax id must be the one it
    // was issued for.
    if (!prepared.production && !(is_test_tax_id && prepared.certificate_base64.size() >= 4000)) {
        on_failure(signing_failure,
                   [&] { prepared.certificate_base64 = read_eet_playground_certificate(playground_certificate); });
        prepared.password = playground_password;
        prepared.tax_id = "CZ00000019";
    }
    // Only digits remain, so "P-12" becomes 12; nothing left, or a plain 0, becomes 11.
    prepared.premises_id = keep_ascii_digits(trim(sale.premises_id));
    if (prepared.premises_id.empty() || prepared.premises_id == "0") prepared.premises_id = "11";
    prepared.till_id = trim(sale.till_id);
    prepared.receipt_number = trim(sale.receipt_number);
    prepared.sale_time = trim(sale.sale_time);
    // Always two decimals: 99.5 becomes 99.50.
    prepared.amount = fmt::format("{:.2f}", sale.amount);
    return prepared;
}

// The first code is the RSA signature itself in base64. The second is the SHA-1 of the signature's
// raw bytes, not of its base64 text.
EetCodes eet_codes(const Certificate& certificate, const std::string& plaintext) {
    const std::string signature = rsa_sha256_signature(certificate, plaintext);
    const std::string digest = to_upper(encode_hex(sha1(signature)));
    std::vector<std::string> groups;
    // SHA-1 gives 20 bytes, thus 40 hex digits: five groups of 8, joined by hyphens into 44
    // characters.
    for (std::size_t i = 0; i < digest.size(); i += 8) groups.push_back(digest.substr(i, 8));
    return {encode_base64(signature), join(groups, "-")};
}

// Every call gives fresh ids, so a sale that is sent again travels under a new message UUID. The
// prefixes tell the ids within one envelope apart.
EetMessageIds new_eet_message_ids() {
    return {random_uuid(),           local_now().format("%Y-%m-%dT%H:%M:%S") + local_now().utc_offset(),
            "id-" + compact_uuid(),  "X509-" + compact_uuid(),
            "SIG-" + compact_uuid(), "KI-" + compact_uuid(),
            "STR-" + compact_uuid()};
}

std::string eet_envelope(const PreparedSale& sale, const Certificate& certificate, bool first_sending,
                         const EetMessageIds& ids, const std::string& namespace_authority) {
    constexpr const char* wsu = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
    constexpr const char* value_type =
        "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-x509-token-profile-1.0#X509v3";
    constexpr const char* exclusive = "http://www.w3.org/2001/10/xml-exc-c14n#";
    // The service knows the till and the number only in these lengths; the codes were made of the whole ones.
    const std::string till = truncate_chars(sale.till_id, 20);
    // A receipt number of 30 characters is sent cut to 25, while the plaintext still holds all 30.
    const std::string number = truncate_chars(sale.receipt_number, 25);
    // The digest and the signature are left as empty elements for the signer to fill in. The
    // signed reference points to the Body by its id, and the key reference to the token that
    // carries the certificate, so each id must be the same in both places. The texts of the sale
    // are escaped, as a till or receipt number may hold characters that XML reserves.
    const std::string envelope = fmt::format(
        R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:v4="{ns}/eet/schema/v4">)"
        R"(<soapenv:Header><wsse:Security xmlns:wsse="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd" xmlns:wsu="{wsu}">)"
        R"(<wsse:BinarySecurityToken EncodingType="http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary" ValueType="{vt}" wsu:Id="{token}">{der}</wsse:BinarySecurityToken>)"
        R"(<ds:Signature Id="{sig}" xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:SignedInfo>)"
        R"(<ds:CanonicalizationMethod Algorithm="{ex}"><ec:InclusiveNamespaces PrefixList="soapenv v4" xmlns:ec="{ex}"/></ds:CanonicalizationMethod>)"
        R"(<ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>)"
        R"(<ds:Reference URI="#{body}"><ds:Transforms><ds:Transform Algorithm="{ex}"><ec:InclusiveNamespaces PrefixList="v4" xmlns:ec="{ex}"/></ds:Transform></ds:Transforms>)"
        R"(<ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><ds:DigestValue></ds:DigestValue></ds:Reference></ds:SignedInfo>)"
        R"(<ds:SignatureValue></ds:SignatureValue><ds:KeyInfo Id="{ki}"><wsse:SecurityTokenReference wsu:Id="{str}"><wsse:Reference URI="#{token}" ValueType="{vt}"/></wsse:SecurityTokenReference></ds:KeyInfo></ds:Signature>)"
        R"(</wsse:Security></soapenv:Header><soapenv:Body wsu:Id="{body}" xmlns:wsu="{wsu}"><v4:Trzba>)"
        R"(<v4:Hlavicka dat_odesl="{sent}" overeni="false" prvni_zaslani="{first}" uuid_zpravy="{uuid}"/>)"
        R"(<v4:Data celk_trzba="{amount}" dat_trzby="{time}" eic_popl="{dic}" id_jednotky="{premises}" id_pokl="{till}" porad_cis="{number}"/>)"
        R"(</v4:Trzba></soapenv:Body></soapenv:Envelope>)",
        fmt::arg("ns", xml_escape(namespace_authority)), fmt::arg("wsu", wsu), fmt::arg("vt", value_type),
        fmt::arg("token", ids.token_id), fmt::arg("der", encode_base64(certificate_der(certificate))),
        fmt::arg("sig", ids.signature_id), fmt::arg("ex", exclusive), fmt::arg("body", ids.body_id),
        fmt::arg("ki", ids.key_info_id), fmt::arg("str", ids.reference_id), fmt::arg("sent", xml_escape(ids.sent_at)),
        fmt::arg("first", first_sending ? "true" : "false"), fmt::arg("uuid", xml_escape(ids.message_uuid)),
        fmt::arg("amount", xml_escape(sale.amount)), fmt::arg("time", xml_escape(sale.sale_time)),
        fmt::arg("dic", xml_escape(sale.tax_id)), fmt::arg("premises", xml_escape(sale.premises_id)),
        fmt::arg("till", xml_escape(till)), fmt::arg("number", xml_escape(number)));
    // Signing has to be the last step: a change to the Body afterwards, even of white space, would
    // no longer match its digest.
    return sign_xml_templates(envelope, certificate, {{"Id", wsu}});
}

// A confirmation code goes before an error, which is looked for only when there is no code. A
// reply with neither leaves both fields empty.
EetReply read_eet_reply(const std::string& reply) {
    static const std::regex code(R"re((?:pok|fik)="([^"]+)")re", std::regex::icase);
    // Accepts the element under any namespace prefix or none, and takes the text inside it.
    static const std::regex error(R"re(<[a-zA-Z0-9_]*:?Chyba[^>]*>([^<]+)</[a-zA-Z0-9_]*:?Chyba>)re",
                                  std::regex::icase);
    EetReply read;
    std::smatch found;
    if (std::regex_search(reply, found, code))
        read.fik = trim_non_empty(found[1].str());
    else if (std::regex_search(reply, found, error))
        read.error = trim_non_empty(found[1].str());
    return read;
}

SignedSale sign_eet_sale(const Db& db, const EetSale& sale) {
    // Stays outside the try below: a failure to read the playground certificate already gets the
    // signing prefix there, and would get it twice.
    const PreparedSale prepared = prepare_eet_sale(sale, eet_playground_password(db));
    const EetService service = load_eet_service(db);
    try {
        const Certificate certificate = Certificate::open(prepared.certificate_base64, prepared.password);
        SignedSale signed_sale;
        signed_sale.codes = eet_codes(certificate, prepared.plaintext());
        HttpRequest& request = signed_sale.request;
        request.method = "POST";
        // The mode settled during preparation also picks the address, so a playground certificate
        // is not sent to production.
        request.url =
            (prepared.production ? service.production_url : service.playground_url) + "/eet/services/EETServiceSOAP/v4";
        // The action and the envelope take the namespace from the same setting, so that both name
        // the same service.
        request.headers = {"Content-Type: text/xml; charset=utf-8",
                           fmt::format("SOAPAction: \"{}/eet/OdeslaniTrzby\"", service.namespace_authority)};
        request.body =
            eet_envelope(prepared, certificate, sale.first_sending, new_eet_message_ids(), service.namespace_authority);
        request.time_limit = std::chrono::seconds(15);
        return signed_sale;
    } catch (const std::exception& cause) {
        // Whatever fails in opening the certificate or signing is passed on with one common prefix
        // in front of its cause.
        fail_again(cause, "{}{}", signing_failure, cause.what());
    }
}

EetSendOutcome send_eet_sale(const SignedSale& sale) {
    // The codes are filled in before sending, so the outcome carries them even when the sending
    // fails.
    EetSendOutcome outcome{sale.codes.pkp, sale.codes.bkp, std::nullopt, std::nullopt};
    // A network failure, an HTTP error and an error in the reply all end as a text in `send_error`
    // instead of an exception.
    outcome.send_error = failure_of([&] {
        const HttpResponse response = http_send(sale.request);
        if (!response.succeeded()) fail("Služba EET odpověděla chybou HTTP {}.", response.status);
        const EetReply reply = read_eet_reply(response.body);
        // An answer without a code and without an error leaves both empty, so the caller must look
        // for `fik` and not only for a missing error.
        outcome.fik = reply.fik;
        if (reply.error) fail("{}", *reply.error);
    });
    if (outcome.send_error) outcome.send_error = trim_non_empty(*outcome.send_error);
    return outcome;
}

// Joins the day, the time and the UTC offset into the timestamp that is both signed and sent.
std::string eet_sale_time(const Date& issue_date, std::string_view issue_time) {
    LocalTime moment{.date = issue_date};
    // A time that cannot be read is kept as it was given.
    std::string time = time_with_seconds(issue_time).value_or(std::string(issue_time));
    if (const auto read = parse_time_hms(issue_time)) {
        time = read->full;
        // The offset has to be that of the sale's own moment, not of now: in Czech time a receipt
        // from July needs +02:00 even when it is sent in winter.
        std::sscanf(time.c_str(), "%d:%d:%d", &moment.hour, &moment.minute, &moment.second);
    }
    return fmt::format("{}T{}{}", issue_date.iso(), time, moment.utc_offset());
}

}  // namespace talvoran::cash
