#include <gmock/gmock.h>

#include <cstdlib>

#include "core/failure.h"
#include "net/xml_signature.h"
#include "support/sandbox.h"
#include "support/test_certificates.h"

namespace talvoran::test {
namespace {

// An enveloped signature of the whole document, as a prescription request carries it.
constexpr const char* request =
    R"(<Zadost xmlns="urn:test:zadost"><Lek kod="0012345">Ibuprofen &amp; voda</Lek>)"
    R"(<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:SignedInfo>)"
    R"(<ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
    R"(<ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>)"
    R"(<ds:Reference URI=""><ds:Transforms>)"
    R"(<ds:Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
    R"(</ds:Transforms><ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>)"
    R"(<ds:DigestValue/></ds:Reference></ds:SignedInfo><ds:SignatureValue/>)"
    R"(<ds:KeyInfo><ds:X509Data><ds:X509Certificate/></ds:X509Data></ds:KeyInfo>)"
    R"(</ds:Signature></Zadost>)";

class XmlSignature : public testing::Test {
protected:
    /// What `xmlsec1` says of a document: 0 when its signature holds for a certificate of the authority.
    int verify(const std::string& document) const {
        const fs::path file = sandbox.write("signed.xml", document);
        const fs::path authority = sandbox.write("authority.pem", doctors.own().certificate_pem());
        return WEXITSTATUS(std::system(
            fmt::format("xmlsec1 --verify --trusted-pem {} {} >/dev/null 2>&1", authority.string(), file.string())
                .c_str()));
    }

    Sandbox sandbox;
    const Authority doctors{"Testovací autorita lékařů"};
    const Issued doctor = doctors.client("MUDr. Jana Nováková", {}, KeyKind::rsa);
    const Certificate certificate = Certificate::open(doctor.pkcs12_base64("heslo"), "heslo");
};

TEST_F(XmlSignature, FillsInATemplateThatAVerifierAccepts) {
    const std::string signed_request = sign_xml_templates(request, certificate);
    EXPECT_THAT(signed_request, testing::StartsWith("<Zadost "));
    EXPECT_THAT(signed_request, testing::Not(testing::HasSubstr("<ds:DigestValue/>")));
    EXPECT_EQ(verify(signed_request), 0) << signed_request;
    std::string changed = signed_request;
    changed.replace(changed.find("0012345"), 7, "0054321");
    EXPECT_NE(verify(changed), 0);
}

TEST_F(XmlSignature, RefusesWhatItCannotSign) {
    EXPECT_EQ(failure_of([&] { sign_xml_templates("<a><b></a>", certificate); }),
              "Dokument k podpisu není platné XML.");
    EXPECT_EQ(failure_of([&] { sign_xml_templates("<a/>", certificate); }),
              "Dokument k podpisu neobsahuje šablonu podpisu.");
    const Issued elliptic = doctors.client("EC");
    EXPECT_EQ(failure_of([&] { rsa_sha256_signature(Certificate::open(elliptic.pkcs12_base64("h"), "h"), "x"); }),
              "Certifikát neobsahuje privátní klíč RSA.");
}

}  // namespace
}  // namespace talvoran::test
