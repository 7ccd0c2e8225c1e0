#include "net/certificate.h"

#include <gmock/gmock.h>

#include "core/failure.h"
#include "support/test_certificates.h"

namespace talvoran::test {
namespace {

using testing::StartsWith;

/// Base64 as it comes out of a file: in lines of 64, with blanks around.
std::string pasted(std::string_view base64) {
    std::string lines = "\n  ";
    for (std::size_t at = 0; at < base64.size(); at += 64) lines.append(base64.substr(at, 64)).append("\r\n");
    return lines + "  ";
}

class Certificates : public testing::Test {
protected:
    const Authority authority{"Testovací autorita"};
    const Issued doctor = authority.client("MUDr. Jana Nováková", {"20250101120000Z", "20270615120000Z"});
};

TEST_F(Certificates, InspectionTellsNameAndValidity) {
    const std::string verified = "Nahrán a ověřen (CN=MUDr. Jana Nováková, platnost 01.01.2025 – 15.06.2027)";
    EXPECT_EQ(inspect_pfx_certificate(doctor.pkcs12_base64("tajné"), "tajné"), verified);
    EXPECT_EQ(inspect_pfx_certificate(pasted(doctor.pkcs12_base64("tajné", true)), "tajné"), verified);
    EXPECT_EQ(inspect_pfx_certificate(doctor.pkcs12_base64(""), ""), verified);
}

TEST_F(Certificates, InspectionReportsWhatIsWrong) {
    EXPECT_EQ(inspect_pfx_certificate("", "x"), "CHYBÍ (nenahrán)");
    EXPECT_EQ(inspect_pfx_certificate(" \n\t", "x"), "CHYBÍ (nenahrán)");
    for (const std::string& unusable :
         {doctor.pkcs12_base64("tajné"), std::string("bm9uc2Vuc2U="), std::string("***")}) {
        EXPECT_THAT(inspect_pfx_certificate(unusable, "špatné"), StartsWith("Chyba odemčení PKCS#12 certifikátu: "));
    }
}

TEST_F(Certificates, OpenedFileKeepsKeyAndChainInMemory) {
    const Certificate opened = Certificate::open(doctor.pkcs12_base64("tajné", true), "tajné");
    EXPECT_EQ(opened.common_name(), "MUDr. Jana Nováková");
    EXPECT_EQ(opened.issuer_common_name(), "Testovací autorita");
    EXPECT_TRUE(opened.has_private_key());
    EXPECT_THAT(opened.chain_pem(), StartsWith("-----BEGIN CERTIFICATE-----"));
    EXPECT_THAT(opened.private_key_pem(), StartsWith("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(opened.valid_to(), (Date{2027, 6, 15}));

    const Issued expired = authority.client("Prošlý", {"20200101120000Z", "20210101120000Z"});
    EXPECT_FALSE(Certificate::open(expired.pkcs12_base64("x"), "x").is_valid_now());
    EXPECT_TRUE(Certificate::open(authority.client("Platný").pkcs12_base64("x"), "x").is_valid_now());
}

}  // namespace
}  // namespace talvoran::test
