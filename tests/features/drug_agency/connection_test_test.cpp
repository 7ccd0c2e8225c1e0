/*
 * Checks how a stored PKCS#12 certificate is judged and what the connection command reports for
 * complete and incomplete settings. The certificate test calls check_pkcs12_certificate directly
 * with certificates issued on the spot. The connection tests alter the doctor's row, run the
 * command by user id and compare its reply with the requests the peer recorded. An empty record is
 * the proof that nothing was sent.
 */
#include "features/drug_agency/agency_fixture.h"
#include "net/certificate_check.h"

namespace talvoran::test {
namespace {

TEST(CertificateCheckTest, ReportsEachStateOfAStoredCertificate) {
    const Authority doctors{"Testovací autorita lékařů"};
    const std::string rc2 = doctors.client("MUDr. Eva Malá").pkcs12_base64("heslo", true);
    // File name and password both come with spaces around them: the name is returned trimmed, and
    // the password still unlocks a file made with "heslo".
    auto info = check_pkcs12_certificate(" podpis.pfx ", rc2, " heslo ", "Štítek");
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.expired);
    EXPECT_EQ(info.file_name, "podpis.pfx");
    EXPECT_THAT(info.subject, HasSubstr("MUDr. Eva Malá"));
    EXPECT_THAT(info.issuer, HasSubstr("Testovací autorita lékařů"));
    EXPECT_EQ(info.thumbprint.size(), 40U);
    EXPECT_EQ(info.status_message,
              "Certifikát je platný (" + info.valid_from + " – " + info.valid_to + ") a heslo souhlasí.");

    // Noon UTC two days ahead lies in the future in every time zone. The three substrings drop the
    // dashes, so 2026-03-05 gives 20260305120000Z.
    const std::string tomorrow = local_today().plus_days(2).iso();
    const std::string from = tomorrow.substr(0, 4) + tomorrow.substr(5, 2) + tomorrow.substr(8, 2) + "120000Z";
    info =
        check_pkcs12_certificate("", doctors.client("Budoucí", {from, "20991231120000Z"}).pkcs12_base64("h"), "h", "");
    // A certificate that is not valid yet sets the same flag and message as one that has run out.
    EXPECT_TRUE(info.expired);
    EXPECT_FALSE(info.valid);
    EXPECT_THAT(info.status_message, StartsWith("Certifikát je EXPIROVANÝ (platnost "));

    // With a wrong password the file name and password_set are still filled in; only the validity
    // and the message tell of the failure.
    info = check_pkcs12_certificate(" a.pfx ", rc2, "jiné", "Štítek");
    EXPECT_FALSE(info.valid);
    EXPECT_TRUE(info.password_set);
    EXPECT_EQ(info.file_name, "a.pfx");
    EXPECT_THAT(info.status_message, StartsWith("Nelze odemknout certifikát: "));
    // Text made of base64 letters but holding no PKCS#12 structure gives an invalid result, not an
    // exception.
    EXPECT_FALSE(check_pkcs12_certificate("", "MII" + std::string(3000, 'A'), "h", "").valid);

    // White space alone counts as no certificate. The password is judged separately and still
    // reported as set.
    info = check_pkcs12_certificate("", " \n ", "h", "Štítek");
    EXPECT_FALSE(info.present);
    EXPECT_TRUE(info.password_set);
    EXPECT_EQ(info.status_message, "Štítek není nahrán v databázi.");
    // A password of spaces counts as missing, and the message says so instead of reporting a
    // failed unlocking.
    info = check_pkcs12_certificate("", rc2, "   ", "Štítek");
    EXPECT_TRUE(info.present);
    EXPECT_FALSE(info.password_set);
    EXPECT_EQ(info.status_message, "Chybí heslo pro odemčení certifikátu (Štítek).");
}

class ConnectionTest : public AgencyTest {
protected:
    json test(std::int64_t user_id) { return call("test_user_sukl_connection", {{"userId", user_id}}); }
};

TEST_F(ConnectionTest, PingsTwiceAndIsOkOnlyWhenTheAgencyTookBoth) {
    // The ampersand has to appear in the SOAP preview as an XML entity, which shows that stored
    // values are escaped.
    db.execute("UPDATE uzivatele SET erp_kod_pracoviste = 'P&1' WHERE id = ?", doctor);
    // This one answer serves both pings of the command.
    peer.answer(200, "<er:Odpoved>pong</er:Odpoved>");
    json reply = test(doctor);
    EXPECT_TRUE(reply["overallOk"]);
    EXPECT_TRUE(reply["accountPasswordSet"]);
    EXPECT_TRUE(reply["caCert"]["valid"]);
    EXPECT_EQ(reply["endpointUrl"], address_of(peer) + "/");
    EXPECT_THAT(reply["summaryMessage"].get<std::string>(), HasSubstr("je kompletní. Oba certifikáty (CA: "));
    EXPECT_THAT(reply["summaryMessage"].get<std::string>(),
                HasSubstr(" | Živý test AppPing (HTTP_200): Odpověď ze serveru SÚKL CÚER (HTTP 200) | Živý test "
                          "AppPingZEP (HTTP_200): "));
    const std::string preview = reply["soapPingPreview"];
    EXPECT_THAT(preview, HasSubstr("<er:Pracoviste>P&amp;1</er:Pracoviste>"));
    EXPECT_THAT(preview, HasSubstr("<!-- === ODPOVĚĎ SERVERU SÚKL CÚER AppPingZEP (HTTP_200) === -->\n"));
    const auto requests = peer.requests();
    // Stops the test if a ping is missing, since the checks below index both requests.
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_THAT(requests[0].head, HasSubstr("SOAPAction: \"AppPing\""));
    // The plain ping goes first and unsigned; the second one carries the signature.
    EXPECT_THAT(requests[0].body, Not(HasSubstr("Signature")));
    EXPECT_THAT(requests[1].body, HasSubstr("<ds:SignatureValue>"));

    // The stored settings are unchanged, so the fault alone turns overallOk to false, and its text
    // is carried into the summary.
    peer.answer(500, "<soap:Fault><faultstring>Neznámý lékař</faultstring></soap:Fault>");
    reply = test(doctor);
    EXPECT_FALSE(reply["overallOk"]);
    EXPECT_THAT(reply["summaryMessage"].get<std::string>(),
                HasSubstr("Živý test AppPing (HTTP_500): SÚKL CÚER vrátil zprávu: Neznámý lékař"));
}

TEST_F(ConnectionTest, IncompleteSettingsAreReportedWithoutAnExchange) {
    // Two spaces count as a missing workplace code.
    db.execute("UPDATE uzivatele SET erp_kod_pracoviste = '  ' WHERE id = ?", doctor);
    EXPECT_EQ(test(doctor)["summaryMessage"], "Chybí SÚKL Kód pracoviště (11 číslic) nebo SÚKL UUID lékaře.");
    // The workplace code is put back so that the account password is the only gap.
    db.execute("UPDATE uzivatele SET erp_kod_pracoviste = 'P1', erp_heslo_uctu = NULL WHERE id = ?", doctor);
    json reply = test(doctor);
    EXPECT_FALSE(reply["overallOk"]);
    EXPECT_FALSE(reply["accountPasswordSet"]);
    EXPECT_THAT(reply["summaryMessage"].get<std::string>(), EndsWith("NacistPredpis)."));
    // An empty mode is treated and reported as "Vypnuto". The password is still NULL from the step
    // before, yet the message speaks of the mode, so the mode is judged first.
    db.execute("UPDATE uzivatele SET erp_rezim = '' WHERE id = ?", doctor);
    reply = test(doctor);
    EXPECT_EQ(reply["erpMode"], "Vypnuto");
    EXPECT_EQ(reply["summaryMessage"],
              "Komunikace eRecept u lékaře MUDr. Jana Nováková je v režimu 'Vypnuto'. "
              "Přepněte režim na 'Test' nebo 'Provoz'.");
    EXPECT_THAT(peer.requests(), IsEmpty());

    // No id: the ranking picks the doctor. An account deleted meanwhile is tested with no other's settings.
    EXPECT_EQ(test(0)["doctorUuid"], "D123");
    // load_erp_user_settings falls back to the ranking for an unknown id when no name is given, so
    // the command has to refuse such an id itself.
    EXPECT_EQ(error_of("test_user_sukl_connection", {{"userId", 99999}}), deleted_before_check);
    EXPECT_THAT(peer.requests(), IsEmpty());
}

}  // namespace
}  // namespace talvoran::test
