/*
 * Takes a finished SOAP request, rebuilds it around its payload, signs it if it holds a signature
 * template, and posts it with the user's client certificate. The payload is lifted out of the
 * envelope into a document of its own, signed there, and only then wrapped in a fresh envelope,
 * because the signature covers the whole document that it stands in. Failures during the exchange
 * are turned into a status and message, so callers examine the result instead of catching. libxml2
 * trees are held in owning handles, while bare node pointers are borrowed from them.
 */
#include "features/drug_agency/soap_exchange.h"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <openssl/bio.h>
#include <openssl/x509.h>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "core/xml_text.h"
#include "features/drug_agency/soap_text.h"
#include "net/http.h"
#include "net/openssl.h"
#include "net/xml_signature.h"

namespace talvoran::drug_agency {

namespace {

constexpr std::string_view soap_envelope_ns = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* signature_ns = "http://www.w3.org/2000/09/xmldsig#";

using Document = Owned<xmlDoc, xmlFreeDoc>;

// Blank text nodes are dropped, so the indentation of the request does not become part of what is
// signed. XML_PARSE_NONET keeps the parser from fetching anything over the network.
Document parse_without_blanks(std::string_view xml) {
    Document document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                    XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!document) fail("Požadavek SOAP není platné XML.");
    return document;
}

// Compares the namespace address and not the prefix, so "soap:Body" and "soapenv:Body" are equal.
// A null node or an element without a namespace gives false.
bool is_element(xmlNodePtr node, std::string_view name, std::string_view ns) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name) &&
           node->ns != nullptr && ns == reinterpret_cast<const char*>(node->ns->href);
}

// Searches a node, its descendants and its later siblings in document order. A null start gives
// null.
xmlNodePtr find_body(xmlNodePtr node) {
    for (; node != nullptr; node = node->next) {
        if (is_element(node, "Body", soap_envelope_ns)) return node;
        if (xmlNodePtr found = find_body(node->children)) return found;
    }
    return nullptr;
}

// Skips text and comments between elements; the node itself must not be null.
xmlNodePtr first_element(xmlNodePtr node) {
    for (node = node->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) return node;
    }
    return nullptr;
}

// Level 0 and format 0 write the node without added whitespace. The text has no XML declaration,
// so it can be placed inside an envelope as it is.
std::string written(xmlDocPtr document, xmlNodePtr node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, document, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return text;
}

// The payload is inserted unescaped and must therefore be well-formed XML without a declaration.
std::string in_envelope(std::string_view payload) {
    return fmt::format("<soap:Envelope xmlns:soap=\"{}\"><soap:Body>{}</soap:Body></soap:Envelope>", soap_envelope_ns,
                       payload);
}

/// The payload as a document of its own, with the namespaces that it uses declared on its root.
Document payload_document(xmlDocPtr request) {
    xmlNodePtr body = find_body(xmlDocGetRootElement(request));
    if (body == nullptr) fail("V SOAP požadavku nebyl nalezen element Body.");
    xmlNodePtr payload = first_element(body);
    if (payload == nullptr) fail("V SOAP Body nebyl nalezen kořenový element dotazu.");
    // Signatures directly under the payload are removed, since add_signature_template adds its own
    // and two must not remain. This changes the request's tree in place. The next sibling is read
    // first because the node is freed.
    for (xmlNodePtr child = payload->children; child != nullptr;) {
        xmlNodePtr next = child->next;
        if (is_element(child, "Signature", signature_ns)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
    Document own(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr copy = xmlDocCopyNode(payload, own.get(), 1);
    xmlDocSetRootElement(own.get(), copy);
    // Prefixes declared on the old envelope are lost when the payload stands alone, so they are
    // declared again on the copy.
    xmlReconciliateNs(own.get(), copy);
    // Back through text, so that the copy's namespaces are declared as a parser would see them.
    const std::string text = written(own.get(), copy);
    return parse_without_blanks(text);
}

std::string subject_of(const Certificate& certificate) {
    Owned<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(certificate.x509()), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The data pointer belongs to the BIO, so the text is copied before the BIO is released on
    // return.
    return std::string(data, static_cast<std::size_t>(size));
}

// Appends an unsigned ds:Signature as the last child of the root. DigestValue and SignatureValue
// stay empty for the signing step, which needs the complete structure in place.
void add_signature_template(xmlDocPtr document, const Certificate& signer) {
    xmlNodePtr root = xmlDocGetRootElement(document);
    // xmlNewChild with a null namespace takes over the parent's. The ds namespace can be declared
    // only once the node exists, and xmlSetNs then replaces the inherited one.
    xmlNodePtr signature = xmlNewChild(root, nullptr, BAD_CAST "Signature", nullptr);
    xmlNsPtr ds = xmlNewNs(signature, BAD_CAST signature_ns, BAD_CAST "ds");
    xmlSetNs(signature, ds);
    const auto child = [&](xmlNodePtr parent, const char* name, const char* algorithm = nullptr,
                           const std::string& content = "") {
        // xmlNewChild reads its content as XML text, entity references included, so callers must
        // escape it. The subject below is escaped for that reason; base64 has nothing to escape.
        xmlNodePtr node = xmlNewChild(parent, ds, BAD_CAST name, content.empty() ? nullptr : BAD_CAST content.c_str());
        if (algorithm != nullptr) xmlNewProp(node, BAD_CAST "Algorithm", BAD_CAST algorithm);
        return node;
    };
    xmlNodePtr info = child(signature, "SignedInfo");
    child(info, "CanonicalizationMethod", "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    child(info, "SignatureMethod", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    xmlNodePtr reference = child(info, "Reference");
    // An empty URI refers to the whole document, which is the payload here and not the SOAP
    // envelope.
    xmlNewProp(reference, BAD_CAST "URI", BAD_CAST "");
    xmlNodePtr transforms = child(reference, "Transforms");
    // Leaves the signature itself out of the digest; otherwise filling in the values would change
    // the very data that was digested.
    child(transforms, "Transform", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    child(reference, "DigestMethod", "http://www.w3.org/2001/04/xmlenc#sha256");
    child(reference, "DigestValue");
    child(signature, "SignatureValue");
    xmlNodePtr key_info = child(signature, "KeyInfo");
    child(key_info, "KeyValue");
    xmlNodePtr x509 = child(key_info, "X509Data");
    child(x509, "X509SubjectName", nullptr, xml_escape(subject_of(signer)));
    child(x509, "X509Certificate", nullptr, encode_base64(certificate_der(signer)));
}

std::string response_message(const std::string& status_code) {
    return fmt::format("Odpověď ze serveru SÚKL CÚER (HTTP {})", status_code);
}

// Opens the certificates, prepares the message and posts it once. Certificate and signing problems
// leave as failures for run_sukl_soap_exchange to catch; a failed transfer is already turned into
// a result here.
SuklSoapResult exchange(const ErpUserSettings& settings, const std::string& url, std::string_view soap_action,
                        std::string_view request, std::chrono::seconds time_limit) {
    const Certificate client = Certificate::open(remove_whitespace(settings.erp_ssl_b64), trim(settings.erp_ssl_pass));
    std::string message;
    // The text of the request decides whether it gets signed. The marker includes the ds prefix,
    // so the request builders must write their template with that prefix.
    if (contains(request, "<ds:Signature")) {
        const std::string ca = remove_whitespace(settings.erp_ca_b64);
        const std::string ca_password = trim(settings.erp_ca_pass);
        if (ca.empty()) fail("Chybí podpisový certifikát lékaře (CA) pro elektronický podpis ZEP.");
        // A stored value of 64 characters or fewer is taken as not filled in, which gives a clear
        // message before the container is opened.
        if (ca.size() <= 64 || ca_password.empty())
            fail("Podpisový certifikát lékaře (CA) nebo jeho heslo není vyplněno.");
        const Certificate signer = Certificate::open(ca, ca_password);
        if (!signer.has_private_key())
            fail("Podpisový certifikát lékaře (CA) neobsahuje privátní klíč potřebný pro elektronický podpis.");
        message = signed_soap_message(request, signer);
    } else {
        message = plain_soap_message(request);
    }

    HttpRequest http{.method = "POST", .url = url};
    http.headers = {"Content-Type: text/xml; charset=utf-8", "Connection: close"};
    if (!soap_action.empty()) http.headers.push_back(fmt::format("SOAPAction: \"{}\"", soap_action));
    const std::string doctor = trim(settings.erp_doctor_code);
    const std::string account_password = trim(settings.erp_account_pass);
    // Basic authentication is sent only when both parts are present; with either one blank, the
    // client certificate stands alone.
    if (!doctor.empty() && !account_password.empty())
        http.headers.push_back("Authorization: Basic " + encode_base64(doctor + ":" + account_password));
    http.body = std::move(message);
    http.client_certificate = client;
    http.time_limit = time_limit;

    HttpResponse response;
    // WEB_ERROR means that no HTTP answer arrived at all, so there is no body to read.
    if (const auto cause = failure_of([&] { response = http_send(http); })) return {"WEB_ERROR", *cause, ""};
    // The code is padded to three digits: 200 gives HTTP_200 and 0 gives HTTP_000.
    const std::string code = fmt::format("{:03}", response.status);
    if (response.status < 400) return {"HTTP_" + code, response_message(code), std::move(response.body)};
    // The body is kept for refusals too, because a SOAP fault usually comes with status 500 and
    // the caller reads its text.
    return {"HTTP_" + code, fmt::format("Server SÚKL odmítl požadavek (HTTP {})", code), std::move(response.body)};
}

}  // namespace

// Judges the status and the body together, so a good HTTP code alone does not settle it.
bool SuklSoapResult::accepted() const {
    return soap_answer_accepted(status, response_xml);
}

// The envelope goes on after signing and as plain text. Parsing and writing the signed payload
// again could alter the bytes that the signature depends on.
std::string signed_soap_message(std::string_view request, const Certificate& signer) {
    const Document document = parse_without_blanks(request);
    const Document payload = payload_document(document.get());
    add_signature_template(payload.get(), signer);
    const std::string unsigned_payload = written(payload.get(), xmlDocGetRootElement(payload.get()));
    return in_envelope(sign_xml_templates(unsigned_payload, signer));
}

std::string plain_soap_message(std::string_view request) {
    const Document document = parse_without_blanks(request);
    xmlNodePtr body = find_body(xmlDocGetRootElement(document.get()));
    xmlNodePtr payload = body == nullptr ? nullptr : first_element(body);
    // Without a Body or a payload the request is passed on unchanged, whereas signed_soap_message
    // fails in that case.
    if (payload == nullptr) return std::string(request);
    Document own(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr copy = xmlDocCopyNode(payload, own.get(), 1);
    xmlDocSetRootElement(own.get(), copy);
    xmlReconciliateNs(own.get(), copy);
    return in_envelope(written(own.get(), copy));
}

// Missing settings are reported before any certificate is opened, and a failure in the exchange
// becomes status ERROR with its cause as the message.
SuklSoapResult run_sukl_soap_exchange(const ErpUserSettings& settings, const std::string& url,
                                      std::string_view soap_action, std::string_view request,
                                      std::chrono::seconds time_limit) {
    // DISABLED also requires a mode text of exactly seven characters after trimming, as in
    // "Vypnuto". Other text that counts as off is not stopped at this point.
    if (erp_mode_of(settings.erp_mode) == ErpMode::off && trim_view(settings.erp_mode).size() == 7)
        return {"DISABLED", "Režim SÚKL eRecept je u přihlášeného uživatele nastaven na 'Vypnuto'.", ""};
    if (is_blank(settings.erp_ssl_b64) || is_blank(settings.erp_ssl_pass))
        return {"MISSING_SSL_CERT",
                fmt::format("U uživatele '{}' není nahrán komunikační SSL certifikát SÚKL nebo jeho heslo.",
                            settings.username),
                ""};
    SuklSoapResult result;
    if (const auto cause = failure_of([&] { result = exchange(settings, url, soap_action, request, time_limit); }))
        return {"ERROR", *cause, ""};
    // The first of these elements found in the answer decides, so a faultstring hides a later
    // Popis. If it is empty, the search still ends and the HTTP message stays. The status is not
    // touched, and an accepted answer can get its message from here as well.
    for (const std::string_view name : {"faultstring", "ChybaText", "Popis"}) {
        const auto text = find_soap_element_text(result.response_xml, name);
        if (!text) continue;
        if (!text->empty()) result.message = "SÚKL CÚER vrátil zprávu: " + *text;
        break;
    }
    return result;
}

}  // namespace talvoran::drug_agency
