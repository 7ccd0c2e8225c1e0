/*
 * Checks two commands: one judges the certificate of a workplace, the other hands out a test
 * certificate for a tax id. The fixture issues a certificate from its own authority and saves it
 * with workplace 2, so a check that sends no certificate works on the stored one. The tests then
 * vary single arguments and compare the JSON answer, the message shown to the user and the stored
 * row. The second command reads from a folder that its test creates and fills, so the order of
 * steps there matters.
 */
#include <fstream>

#include "cash_fixture.h"
#include "core/encodings.h"
#include "db/error.h"
#include "support/test_certificates.h"

namespace talvoran::test {
namespace {

class FacilityCertificatesTest : public CashTest {
protected:
    // Members are initialised before this body runs, so till is already issued although it is
    // declared further down. GoogleTest builds a new fixture object for each test, so each one
    // saves the workplace again.
    FacilityCertificatesTest() {
        call("save_clinic_facility", {{"item",
                                       {{"id", 2},
                                        {"icz", "2"},
                                        {"icp", "2"},
                                        {"pcz", ""},
                                        {"ico", "22222222"},
                                        {"specialtyCode", "001"},
                                        {"specialtyPrescription", "001"},
                                        {"name", "Ordinace"},
                                        {"facilityType", ""},
                                        {"variableSymbol", ""},
                                        {"stampText", ""},
                                        {"eetCertBase64", till.pkcs12_base64("heslo")},
                                        {"eetCertName", "pokladna.p12"},
                                        {"eetCertPassword", "heslo"}}}});
    }

    // Keys in arguments replace the default ones, so passing facilityId 0 overrides the 2. A key
    // given as null is still sent, unlike one left out.
    json verify(const json& arguments) {
        json all = {{"facilityId", 2}};
        all.update(arguments);
        return call("verify_facility_eet_certificate", all);
    }

    // Declaration order matters: till is issued by tax_office and so must follow it. Destruction
    // runs in reverse, so sandbox goes last.
    Sandbox sandbox;
    const Authority tax_office{"Testovací autorita pokladen"};
    const Issued till = tax_office.client("CZ1212121218");
};

// Covers what wins when a certificate, its name or its password is sent, stored, both or neither.
TEST_F(FacilityCertificatesTest, ChecksTheSentCertificateCompletedByTheStoredOne) {
    const json stored = verify(json::object());
    EXPECT_THAT(stored, Has({{"present", true},
                             {"fileName", "pokladna.p12"},
                             {"passwordSet", true},
                             {"valid", true},
                             {"expired", false},
                             {"validFrom", "01.01.2020"}}));
    EXPECT_THAT(stored.at("subject").get<std::string>(), HasSubstr("CN=CZ1212121218"));
    EXPECT_THAT(stored.at("issuer").get<std::string>(), HasSubstr("Testovací autorita pokladen"));
    // The regex has to match the whole string, so separators or lowercase digits fail. Forty hex
    // digits are 20 bytes, the length of a SHA-1 digest.
    EXPECT_THAT(stored.at("thumbprint").get<std::string>(), testing::MatchesRegex("[0-9A-F]{40}"));
    EXPECT_THAT(stored.at("statusMessage").get<std::string>(), StartsWith("Certifikát je platný (01.01.2020 – "));

    // The validity ends in the past, so the result does not depend on the day of the run. No
    // password is sent with it below: the stored one opens it because both files use the same
    // password.
    const Issued expired = tax_office.client("Stará", {"20200101120000Z", "20210101120000Z"});
    EXPECT_THAT(verify({{"certBase64", expired.pkcs12_base64("heslo")}, {"certName", " stara.p12 "}}),
                Has({{"fileName", "stara.p12"},
                     {"valid", false},
                     {"expired", true},
                     {"statusMessage",
                      "Certifikát je EXPIROVANÝ (platnost 01.01.2020 – 01.01.2021). Nahrajte prosím "
                      "obnovený certifikát."}}));
    // The clear marker, even with spaces around it, and a null password count as nothing sent, so
    // the stored pair is checked and is valid.
    EXPECT_THAT(verify({{"certBase64", " __CLEAR__ "}, {"certPassword", nullptr}}), Has({{"valid", true}}));
    // A sent password takes precedence over the stored one, while the certificate still comes from
    // the database.
    EXPECT_THAT(verify({{"certPassword", "spatne"}}).at("statusMessage").get<std::string>(),
                StartsWith("Nelze odemknout certifikát: "));
    // A new workplace's form has no certificate stored; a workplace deleted meanwhile is not told as one without.
    EXPECT_THAT(verify({{"facilityId", 0}}),
                Has({{"present", false},
                     {"valid", false},
                     {"statusMessage", "EET pokladní certifikát (.p12 / .pfx) není nahrán v databázi."}}));
    // Workplace 0 has no stored password to fill the gap, and the missing password is reported
    // before the unusable certificate text.
    EXPECT_THAT(
        verify({{"facilityId", 0}, {"certBase64", "MIIabc"}}),
        Has({{"present", true},
             {"passwordSet", false},
             {"statusMessage", "Chybí heslo pro odemčení certifikátu (EET pokladní certifikát (.p12 / .pfx))."}}));
    EXPECT_EQ(error_of("verify_facility_eet_certificate", {{"facilityId", 99}}), workplace_deleted_before_check);
    // Checking must not save: the name sent earlier, stara.p12, has not replaced the stored one.
    EXPECT_EQ(rows("SELECT eet_cert_nazev FROM pracoviste WHERE id = 2").at(0), "pokladna.p12");
}

TEST_F(FacilityCertificatesTest, HandsOutThePublicTestCertificateOfTheTaxId) {
    // Has to run before the folder is created, since it expects the error for a missing file.
    EXPECT_EQ(error_of("generate_facility_eet_playground_certificate", {{"dic", "CZ683555118"}}),
              "CA_EET-Playground-CZ683555118.p12 není nahrán v databázi.");
    fs::create_directories("eet-playground");
    // Each file contains just its own name, so the certBase64 in the answer shows which file was
    // read.
    for (const char* name : {"CA_EET-Playground-CZ00000019.p12", "CA_EET-Playground-CZ683555118.p12"})
        std::ofstream(fs::path("eet-playground") / name) << name;
    // The tax id is trimmed and put in upper case before the file name is built. The file holds no
    // real certificate, so the subject and validity cannot have been parsed from it. Comparing the
    // whole object also catches an added key.
    EXPECT_EQ(call("generate_facility_eet_playground_certificate", {{"dic", " cz683555118 "}}),
              json({{"dicPoplatnika", "CZ683555118"},
                    {"certName", "CA_EET-Playground-CZ683555118.p12"},
                    {"certBase64", encode_base64("CA_EET-Playground-CZ683555118.p12")},
                    {"certPassword", "zwxq7350"},
                    {"subject", "C=CZ, CN=CZ683555118, Description=cislo platce"},
                    {"validFrom", "13.05.2026"},
                    {"validTo", "14.05.2027"},
                    {"message",
                     "Předvyplněn oficiální testovací certifikát Finanční správy EET 2.0 "
                     "CA_EET-Playground-CZ683555118.p12 (EIČ: CZ683555118, heslo: zwxq7350, platnost "
                     "13.05.2026 – 14.05.2027). Nezapomeňte kliknout na Uložit pracoviště."}}));
    // A tax id without a test certificate of its own, an empty one and null all fall back to
    // CZ00000019 instead of failing.
    for (const json& dic : {json("CZ1212121218"), json(""), json(nullptr)}) {
        EXPECT_EQ(call("generate_facility_eet_playground_certificate", {{"dic", dic}}).at("dicPoplatnika"),
                  "CZ00000019")
            << dic;
    }
    // A fresh Workstation has no database connection, and here the argument is left out
    // altogether; the command must manage without either.
    Workstation offline;
    EXPECT_EQ(offline.call("generate_facility_eet_playground_certificate").at("certPassword"), "zwxq7350");
}

}  // namespace
}  // namespace talvoran::test
