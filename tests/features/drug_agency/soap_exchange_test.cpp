/*
 * Runs the signed SOAP exchange against TLS test peers with certificates issued on the spot. On
 * the way out, a request template is reduced to its payload, signed, wrapped in a new envelope and
 * posted with the doctor's client certificate. On the way back, the answer is turned into a
 * status, a message and a verdict on acceptance. Settings that cannot serve end the exchange
 * before a connection, which the tests prove by counting the peer's requests. The fixture's
 * settings are a working baseline, and tests that need others change a copy.
 */
#include "features/drug_agency/soap_exchange.h"

#include <gmock/gmock.h>

#include <cstdio>

#include "core/encodings.h"
#include "core/text.h"
#include "features/drug_agency/signature_check.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"
#include "support/web_peer.h"

namespace talvoran::test {
namespace {

using namespace drug_agency;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

// Carries what the exchange has to deal with: an XML declaration, a header, a comment and
// indentation to drop, an escaped ampersand to keep, and an empty ds:Signature that marks where
// the signature goes.
constexpr std::string_view signed_request = R"(<?xml version="1.0" encoding="UTF-8"?>
<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" xmlns:er="urn:zkouska:erp/201704" xmlns:ds="http://www.w3.org/2000/09/xmldsig#">
  <soapenv:Header/>
  <soapenv:Body>
    <!-- šablona -->
    <er:ZalozeniPredpisuDotaz>
      <er:Doklad>
        <er:Text>Ibalgin &amp; voda</er:Text>
      </er:Doklad>
      <ds:Signature/>
    </er:ZalozeniPredpisuDotaz>
  </soapenv:Body>
</soapenv:Envelope>
)";

// Keeps two separate authorities, one for servers and one for doctors, so a certificate checked
// against the wrong one fails.
class SoapExchangeTest : public testing::Test {
protected:
    SoapExchangeTest() {
        // OpenSSL reads its default trusted authorities from this variable, so the test server is
        // accepted. It has to be set before the first exchange.
        sandbox.set_variable("SSL_CERT_FILE",
                             sandbox.write("authorities.pem", servers.own().certificate_pem()).string());
        settings.username = "lekar";
        settings.erp_mode = "Provoz";
        // The spaces are deliberate: the login must go out as D123.
        settings.erp_doctor_code = " D123 ";
        settings.erp_account_pass = "účet";
        settings.erp_ssl_pass = "heslo ssl";
        // Stored with line breaks, which the exchange has to tolerate when decoding; the signing
        // certificate below has none.
        settings.erp_ssl_b64 = with_line_breaks(client.pkcs12_base64("heslo ssl"));
        settings.erp_ca_pass = "heslo ca";
        settings.erp_ca_b64 = signer.pkcs12_base64("heslo ca", true);
    }

    // Breaks the text after every 76 characters and ends the last, shorter piece with CRLF as
    // well: 100 characters become lines of 76 and 24.
    static std::string with_line_breaks(const std::string& base64) {
        std::string broken;
        for (std::size_t at = 0; at < base64.size(); at += 76) broken += base64.substr(at, 76) + "\r\n";
        return broken;
    }

    WebPeer::Tls tls() const { return {server.certificate_pem(), server.key_pem(), doctors.own().certificate_pem()}; }

    // Members are built in the order of declaration, so the authorities have to stay ahead of the
    // certificates they issue.
    Sandbox sandbox;
    const Authority servers{"Testovací autorita serverů"};
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued server = servers.server();
    const Issued client = doctors.client("MUDr. Jana Nováková");
    const Issued signer = doctors.client("MUDr. Jana Nováková, podpis", {}, test::KeyKind::rsa);
    ErpUserSettings settings;
};

TEST_F(SoapExchangeTest, SignsThePayloadSoThatXmlsecVerifiesItAndRejectsAChangedByte) {
    WebPeer peer(tls());
    peer.answer(200, "<er:Odpoved><er:Stav>VYSTAVEN</er:Stav></er:Odpoved>");
    const auto result = run_sukl_soap_exchange(settings, peer.url("/"), "ZalozitPredpis", signed_request);
    EXPECT_EQ(result.status, "HTTP_200");
    EXPECT_EQ(result.message, "Odpověď ze serveru SÚKL CÚER (HTTP 200)");
    EXPECT_TRUE(result.accepted());
    EXPECT_THAT(result.response_xml, HasSubstr("VYSTAVEN"));

    ASSERT_EQ(peer.requests().size(), 1U);
    const auto request = peer.requests().front();
    // The signing certificate's name ends in ", podpis", so this also proves that the other one
    // was used for the connection.
    EXPECT_EQ(request.client_name, "MUDr. Jana Nováková");
    EXPECT_THAT(request.head, StartsWith("POST / HTTP/1.1\r\n"));
    EXPECT_THAT(request.head, HasSubstr("\r\nSOAPAction: \"ZalozitPredpis\"\r\n"));
    EXPECT_THAT(request.head, HasSubstr("\r\nAuthorization: Basic " + encode_base64("D123:účet") + "\r\n"));
    EXPECT_THAT(request.head, HasSubstr("Content-Type: text/xml; charset=utf-8"));
    EXPECT_THAT(request.body, StartsWith("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                         "<soap:Body><er:ZalozeniPredpisuDotaz"));
    EXPECT_THAT(request.body, Not(HasSubstr("<?xml")));
    EXPECT_THAT(request.body, Not(HasSubstr("Header")));
    EXPECT_THAT(request.body, Not(HasSubstr("šablona")));
    // Only the part ahead of the signature is searched for line breaks, so this says nothing about
    // those inside the signature.
    EXPECT_THAT(request.body.substr(0, request.body.find("<ds:Signature")), Not(HasSubstr("\n")));
    // An empty URI refers to the whole document around the signature, so the payload has to be
    // signed and verified without the envelope.
    EXPECT_THAT(request.body, HasSubstr("<ds:Reference URI=\"\">"));
    EXPECT_THAT(request.body, EndsWith("</ds:Signature></er:ZalozeniPredpisuDotaz></soap:Body></soap:Envelope>"));

    const std::string payload = payload_of(request.body);
    EXPECT_EQ(verify_with_xmlsec(sandbox, payload, doctors.own().certificate_pem()), 0) << payload;
    std::string changed = payload;
    // Ibalgin becomes Jbalgin: the XML stays well formed, so it is the digest that fails and not
    // the parser.
    changed[changed.find("Ibalgin")] = 'J';
    EXPECT_NE(verify_with_xmlsec(sandbox, changed, doctors.own().certificate_pem()), 0);
    // The unchanged payload must fail under the other authority; otherwise the success above would
    // say nothing about the issuer.
    EXPECT_NE(verify_with_xmlsec(sandbox, payload, servers.own().certificate_pem()), 0);
}

// The peer is ready to answer, so a case that slipped through to a connection would be counted.
TEST_F(SoapExchangeTest, StopsBeforeAnyConnectionWhenTheSettingsCannotServe) {
    WebPeer peer(tls());
    peer.answer(200, "");
    struct Case {
        std::string_view what;
        std::function<void(ErpUserSettings&)> change;
        std::string status;
        std::string message;
    };
    // The mode is trimmed and compared without regard to case, and a blank password counts as
    // missing. An empty message means that the text is not compared. An absent signing certificate
    // and one of just 64 characters are told apart by their messages.
    const Case cases[] = {
        {"off", [](auto& s) { s.erp_mode = " VYPNUTO "; }, "DISABLED",
         "Režim SÚKL eRecept je u přihlášeného uživatele nastaven na 'Vypnuto'."},
        {"no ssl password", [](auto& s) { s.erp_ssl_pass = "  "; }, "MISSING_SSL_CERT",
         "U uživatele 'lekar' není nahrán komunikační SSL certifikát SÚKL nebo jeho heslo."},
        {"wrong ssl password", [](auto& s) { s.erp_ssl_pass = "jiné"; }, "ERROR", ""},
        {"no signing certificate", [](auto& s) { s.erp_ca_b64 = ""; }, "ERROR",
         "Chybí podpisový certifikát lékaře (CA) pro elektronický podpis ZEP."},
        {"short signing certificate", [](auto& s) { s.erp_ca_b64 = std::string(64, 'M'); }, "ERROR",
         "Podpisový certifikát lékaře (CA) nebo jeho heslo není vyplněno."},
        {"no signing password", [](auto& s) { s.erp_ca_pass = ""; }, "ERROR",
         "Podpisový certifikát lékaře (CA) nebo jeho heslo není vyplněno."},
    };
    for (const auto& c : cases) {
        // Each case changes a fresh copy, so one fault cannot hide another.
        ErpUserSettings changed = settings;
        c.change(changed);
        const auto result = run_sukl_soap_exchange(changed, peer.url("/"), "ZalozitPredpis", signed_request);
        EXPECT_EQ(result.status, c.status) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(result.message, c.message) << c.what;
        }
        EXPECT_FALSE(result.accepted());
        // Neither the right password nor the wrong one may be quoted in a message.
        EXPECT_THAT(result.message, Not(HasSubstr("heslo ssl")));
        EXPECT_THAT(result.message, Not(HasSubstr("jiné")));
    }
    EXPECT_THAT(peer.requests(), IsEmpty());
}

TEST_F(SoapExchangeTest, FaultsAndUnreachablePeersAreNeverAccepted) {
    WebPeer peer(tls());
    peer.answer(500, "<soap:Fault><faultstring>Neplatný podpis</faultstring></soap:Fault><Popis>jiný</Popis>");
    // An empty action leaves the SOAPAction header out, and a text without an envelope is posted
    // as it stands, unsigned.
    auto result = run_sukl_soap_exchange(settings, peer.url("/"), "", "<a>bez obálky</a>");
    EXPECT_EQ(result.status, "HTTP_500");
    EXPECT_EQ(result.message, "SÚKL CÚER vrátil zprávu: Neplatný podpis");
    EXPECT_FALSE(result.accepted());
    EXPECT_EQ(peer.requests().back().body, "<a>bez obálky</a>");
    EXPECT_THAT(peer.requests().back().head, Not(HasSubstr("SOAPAction")));

    // ChybaText turns HTTP 200 into a refusal and is quoted ahead of Popis.
    peer.answer(200, "<er:Odpoved><er:ChybaText>Doklad neexistuje</er:ChybaText><Popis>x</Popis></er:Odpoved>");
    result = run_sukl_soap_exchange(settings, peer.url("/"), "ZrusitPredpis", "<a/>");
    EXPECT_EQ(result.message, "SÚKL CÚER vrátil zprávu: Doklad neexistuje");
    EXPECT_FALSE(result.accepted());

    // Popis alone is quoted in the message but does not count as an error.
    peer.answer(200, "<er:Odpoved><er:Popis>Předpis založen</er:Popis></er:Odpoved>");
    result = run_sukl_soap_exchange(settings, peer.url("/"), "ZrusitPredpis", "<a/>");
    EXPECT_EQ(result.message, "SÚKL CÚER vrátil zprávu: Předpis založen");
    EXPECT_TRUE(result.accepted());

    // A server that the practice's authorities do not vouch for, and a doctor's certificate that has run out.
    const Authority strangers{"Cizí autorita"};
    const Issued stranger = strangers.server();
    WebPeer untrusted(WebPeer::Tls{stranger.certificate_pem(), stranger.key_pem(), doctors.own().certificate_pem()});
    untrusted.answer(200, "<er:Odpoved/>");
    result = run_sukl_soap_exchange(settings, untrusted.url("/"), "ZalozitPredpis", signed_request);
    EXPECT_EQ(result.status, "WEB_ERROR");
    EXPECT_THAT(untrusted.requests(), IsEmpty());

    ErpUserSettings expired = settings;
    expired.erp_ssl_b64 =
        doctors.client("MUDr. Jana Nováková", {"20200101120000Z", "20210101120000Z"}).pkcs12_base64("heslo ssl");
    result = run_sukl_soap_exchange(expired, peer.url("/"), "ZalozitPredpis", signed_request);
    EXPECT_FALSE(result.accepted());
    // The fault, the error text and the description were the three requests; the expired
    // certificate added none.
    EXPECT_EQ(peer.requests().size(), 3U);

    result = run_sukl_soap_exchange(settings, "https://nenastaveno.invalid/", "ZalozitPredpis", signed_request);
    EXPECT_EQ(result.status, "WEB_ERROR");

    WebPeer silent(tls());
    // An empty string means that no HTTP response is written, so the one-second limit passed below
    // has to end the wait.
    silent.answer([](const WebPeer::Request&) { return std::string(); });
    result =
        run_sukl_soap_exchange(settings, silent.url("/"), "ZalozitPredpis", signed_request, std::chrono::seconds(1));
    EXPECT_EQ(result.status, "WEB_ERROR");
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_THAT(result.message, HasSubstr("imed out"));
    EXPECT_FALSE(result.accepted());
}

}  // namespace
}  // namespace talvoran::test
