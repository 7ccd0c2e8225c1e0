/*
 * Runs the actions of `execute_cssz_epn_service` and checks the reply, the generated XML and the
 * certificate's row. An action puts a labelled entry at the top of the communication log and may
 * change the certificate's state. Both depend on what is already stored, such as the type of
 * certificate or whether it was sent before, so several tests set columns in SQL first or repeat
 * an action. Refused actions must leave the checksums as they were.
 */
#include <thread>

#include "core/text.h"
#include "sick_leave_fixture.h"

namespace talvoran::test {
namespace {

class ServiceActionsTest : public SickLeaveTest {
protected:
    // The fixture's patient overwrites any `patientId` in `extra`, so tests about another patient
    // call the command directly. Without an id the key is left out, not sent as null.
    json act(const std::string& action, std::optional<std::int64_t> id, json extra = json::object()) {
        extra["patientId"] = patient;
        extra["serviceAction"] = action;
        if (id) extra["sickLeaveId"] = *id;
        return call("execute_cssz_epn_service", {{"input", extra}});
    }
    std::string act_error(const std::string& action, std::optional<std::int64_t> id, json extra = json::object()) {
        extra["patientId"] = patient;
        extra["serviceAction"] = action;
        if (id) extra["sickLeaveId"] = *id;
        return error_of("execute_cssz_epn_service", {{"input", extra}});
    }
    // Returns the label of the newest entry, which stands first. The 20 characters before it are
    // skipped, and the text runs up to the first empty line, or to the end when there is one entry
    // only. `substr` takes a length, hence the position minus 20: a gap found at 60 gives 40
    // characters.
    static std::string label_of(const json& reply) {
        const std::string log = reply["updatedSickLeave"]["communicationLog"];
        return log.substr(20, log.find("\n\n") == std::string::npos ? std::string::npos : log.find("\n\n") - 20);
    }

    // Initialised before `SetUp` runs, so the base class must have the database and the patient
    // ready in its constructor. Type M is what makes the labels below speak of a date of birth.
    const std::int64_t certificate =
        add_certificate(patient, "123456782501150001", {{"typ_pn", "M"}, {"diagnoza_vstupni", "J069"}});
};

TEST_F(ServiceActionsTest, RecordsEachActionWithItsLabelAndStateAndSendsNothing) {
    const json first = act("OdeslatVznik", certificate);
    EXPECT_THAT(first, Has({{"success", true},
                            {"action", "OdeslatVznik"},
                            {"rawResponse", ""},
                            {"updatedSickLeave", {{"sentToCssz", true}, {"isTerminated", false}}}}));
    EXPECT_EQ(first["message"],
              "Akce 'Odeslání potvrzení o datu porodu' pro rozhodnutí č. 123456782501150001 byla "
              "zaznamenána (režim Test, endpoint https://nenastaveno.invalid/B2B/).");
    // The first call set the sent flag, so the same action is now a correction. The spaces around
    // its name are ignored.
    EXPECT_EQ(label_of(act(" OdeslatVznik ", certificate)), "Odeslání opravy potvrzení o datu porodu");
    EXPECT_EQ(label_of(act("HlaseniZmenyHol", certificate)), "Hlášení ošetřujícího lékaře (HOL)");
    // Names of actions that change a certificate are matched by case: "ukonceni" is not
    // "Ukonceni". It is still recorded, under a general label and XML element, but ends nothing.
    const json unknown = act("ukonceni", certificate);
    EXPECT_EQ(label_of(unknown), "Podání ČSSZ (ukonceni)");
    EXPECT_THAT(unknown["xmlRequest"].get<std::string>(), HasSubstr("<urn:PodaniCssz>"));
    EXPECT_FALSE(unknown["updatedSickLeave"]["isTerminated"]);
    // Newest first, one empty line between entries.
    EXPECT_THAT(unknown["updatedSickLeave"]["communicationLog"].get<std::string>(),
                testing::MatchesRegex(".*Podání ČSSZ \\(ukonceni\\)\n\n.*HOL\\)\n\n.*opravy.*\n\n.*porodu"));
}

TEST_F(ServiceActionsTest, TheFirstTerminationFillsOnlyWhatIsEmpty) {
    // The decision date is filled beforehand, while the end date and the final diagnosis stay
    // empty.
    db.execute(fmt::format(
        "UPDATE neschopenky SET typ_pn = 'N', datum_ukonceni_rozhodnuti = '2025-01-20' WHERE id = {}", certificate));
    const json reply = act("Ukonceni", certificate);
    EXPECT_EQ(label_of(reply), "Ukončení ošetřování\nOšetřování do: " + today_czech());
    // The label's line break becomes a dash in the message.
    EXPECT_THAT(reply["message"].get<std::string>(),
                HasSubstr("'Ukončení ošetřování – Ošetřování do: " + today_czech() + "'"));
    // The stored decision date survives, the end date becomes today, and the final diagnosis is
    // copied from the entry one.
    EXPECT_EQ(column(certificate,
                     "CONCAT_WS('|', ukoncena_stav, odeslana_cssz, datum_ukonceni_rozhodnuti, "
                     "neschopnost_do, diagnoza_konecna)"),
              "1|1|2025-01-20|" + today_iso() + "|J069");
    // With another end date in place, a second termination must not move it to today.
    db.execute(fmt::format("UPDATE neschopenky SET neschopnost_do = '2025-02-01' WHERE id = {}", certificate));
    act("Ukonceni", certificate);
    EXPECT_EQ(column(certificate, "neschopnost_do"), "2025-02-01");
}

TEST_F(ServiceActionsTest, ConfirmingDurationNeedsAFirstSending) {
    const auto before = checksums();
    EXPECT_EQ(act_error("PotvrzeniTrvani", certificate),
              "Nelze odeslat Potvrzení o trvání DPN (II. díl) pro neschopenku, která ještě nebyla prvotně odeslána do "
              "ČSSZ (I. díl).");
    EXPECT_EQ(checksums(), before);
    // Sets the flag directly, which meets the condition of a first sending without adding a log
    // entry.
    db.execute(fmt::format(
        "UPDATE neschopenky SET odeslana_cssz = TRUE, datum_trvani_ke_dni = '2025-03-10' WHERE id = {}", certificate));
    EXPECT_EQ(label_of(act("PotvrzeniTrvani", certificate)), "Potvrzení o trvání DPN (ke dni 10.03.2025)");
    // Two dates are involved: the day of confirming is today, while the day the confirmation
    // refers to stays as stored.
    EXPECT_EQ(column(certificate, "CONCAT_WS('|', datum_potvrzeni_trvani, datum_trvani_ke_dni)"),
              today_iso() + "|2025-03-10");
}

TEST_F(ServiceActionsTest, TheRequestNamesThisPatientWithItsValuesEscaped) {
    db.execute(
        fmt::format("UPDATE pacienti SET jmeno = 'Jan <Honza>', "
                    "datum_narozeni = '1978-01-21' WHERE id = {}",
                    patient));
    db.execute("UPDATE uzivatele SET cele_jmeno = 'MUDr. Malá & syn' WHERE id = 1");
    const std::string xml = act("OdeslatVznik", certificate)["xmlRequest"];
    const auto lines = split(xml, '\n');
    // ASSERT ends the test here if the count is wrong; the lines below are read by index, and a
    // shorter list would be read past its end.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ(lines[4], "    <urn:PodaniRdpn1>");
    EXPECT_EQ(lines[6], "        <urn2:Icpe>12345678</urn2:Icpe>");
    EXPECT_EQ(lines[7], "        <urn2:Jmeno>MUDr. Malá &amp; syn</urn2:Jmeno>");
    EXPECT_EQ(lines[12], "        <urn2:CisloRozhodnuti>123456782501150001</urn2:CisloRozhodnuti>");
    EXPECT_EQ(lines[14], "          <urn2:Jmeno>Jan &lt;Honza&gt;</urn2:Jmeno>");
    // The birth number is stored as 780121/1234 and sent without the slash.
    EXPECT_EQ(lines[16], "          <urn2:RodneCislo>7801211234</urn2:RodneCislo>");
    EXPECT_EQ(lines[17], "          <urn2:DatumNarozeni>1978-01-21</urn2:DatumNarozeni>");
    EXPECT_EQ(lines[19], "        <urn2:Diagnoza>J069</urn2:Diagnoza>");
    EXPECT_EQ(lines[23], "</soapenv:Envelope>");
}

TEST_F(ServiceActionsTest, RefusesBeforeWritingAnything) {
    const auto other = add_patient("Svoboda", "800101/0004");
    const auto theirs = add_certificate(other, "987654322501150001");
    // A number made of spaces counts as missing.
    const auto unnumbered = add_certificate(patient, " ");
    const auto before = checksums();
    EXPECT_EQ(act_error("OdeslatVznik", std::nullopt), "Nejprve uložte nebo vyberte záznam neschopenky.");
    // Zero means that nothing is selected, just like an absent id.
    EXPECT_EQ(act_error("OdeslatVznik", 0), "Nejprve uložte nebo vyberte záznam neschopenky.");
    EXPECT_EQ(act_error("OdeslatVznik", theirs), fmt::format("Neschopenka {}", another_patients_row));
    EXPECT_EQ(act_error("OdeslatVznik", unnumbered),
              "Neschopenka nemá vyplněné Číslo rozhodnutí. Klikněte na tlačítko 'Vytvořit číslo'.");
    EXPECT_EQ(act_error("OdeslatVznik", theirs + 100), deleted_before_sending);
    // No certificate is named here either, yet the message is about the patient, so the patient is
    // looked up first.
    EXPECT_EQ(error_of("execute_cssz_epn_service", {{"input", {{"patientId", 999}, {"serviceAction", "Ukonceni"}}}}),
              "Pacient #999 nebyl nalezen.");
    // One element is sent and the message says 2, so that figure is not the number of elements
    // received.
    EXPECT_EQ(error_of("execute_cssz_epn_service", {{"input", {5}}}),
              "invalid args `input` for command `execute_cssz_epn_service`: invalid length 2, expected struct "
              "CsszEpnServiceRequestInput with 5 elements");
    EXPECT_EQ(checksums(), before);

    fail_on("UPDATE ON neschopenky");
    EXPECT_THAT(act_error("OdeslatVznik", certificate),
                testing::AllOf(StartsWith("Chyba při aktualizaci neschopenky: "), EndsWith("forced failure")));
    // The failed update must leave no trace, so the earlier checksums still hold.
    EXPECT_EQ(checksums(), before);
}

TEST_F(ServiceActionsTest, SimultaneousActionsKeepEachOthersEntries) {
    auto other = another_workstation();
    const json input = {{"patientId", patient}, {"sickLeaveId", certificate}, {"serviceAction", "HlaseniZmenyHol"}};
    // Both sides add to the same log. If each read it, put its entry on top and wrote it back
    // without waiting for the other, one entry would be lost.
    for (int round = 0; round < 5; ++round) {
        std::thread racing([&] { other->call("execute_cssz_epn_service", {{"input", input}}); });
        workstation.call("execute_cssz_epn_service", {{"input", input}});
        racing.join();
    }
    const std::string log = column(certificate, "komunikacni_log");
    std::size_t entries = 0;
    for (std::size_t at = log.find("(HOL)"); at != std::string::npos; at = log.find("(HOL)", at + 1)) ++entries;
    // Five rounds of two actions; the label contains "(HOL)" once, so the count of matches is the
    // count of entries.
    EXPECT_EQ(entries, 10u);
}

TEST_F(ServiceActionsTest, ReportsTheConfigurationWithoutReadingARecord) {
    // Patient 0 does not exist, so the answer has to come before the patient is looked up. Unlike
    // "ukonceni" above, this name is recognised in small letters, and the reply repeats it as
    // sent, only trimmed.
    const json reply =
        call("execute_cssz_epn_service", {{"input", {{"patientId", 0}, {"serviceAction", " vraticpe "}}}});
    EXPECT_EQ(reply,
              json({{"success", true},
                    {"action", "vraticpe"},
                    {"message",
                     "Informace o konfiguraci ČSSZ eNeschopenka (APEP / B2B):\n• Režim komunikace: Test\n"
                     "• Endpoint ČSSZ B2B: https://nenastaveno.invalid/B2B/\n• IČPE ošetřujícího lékaře: "
                     "12345678\n• Výchozí kód OSSZ/PSSZ/MSSZ: 702\n• Lékař: MUDr. Jana Malá\n"
                     "• Klientský SSL a podpisový certifikát: CHYBÍ (nenahrán)\n• Číselník Kódy SSZ: 76 položek"},
                    {"xmlRequest", ""},
                    {"rawResponse", ""},
                    {"updatedSickLeave", nullptr}}));
}

TEST_F(ServiceActionsTest, TakesAnotherDoctorsCaseOverForThisPatient) {
    // The new certificate takes address and employer from the patient's record: the street is
    // trimmed, and a city of spaces becomes an empty text.
    db.execute(
        fmt::format("UPDATE pacienti SET ulice = ' Lipová 5 ', obec = 'Brno', zamestnavatel_nazev = 'Pila', "
                    "zamestnavatel_obec = ' ' WHERE id = {}",
                    patient));
    // Trimmed, this number has nine characters and is refused; the next call passes with ten.
    EXPECT_EQ(act_error("VratCiziPripadDleCislaRozhodnuti", std::nullopt, {{"overrideDecisionNumber", " 123456789 "}}),
              "Zadejte platné číslo rozhodnutí cizího případu DPN (18 znaků).");
    const json reply =
        act("VratCiziPripadDleCislaRozhodnuti", std::nullopt, {{"overrideDecisionNumber", "1234567890"}});
    EXPECT_EQ(reply["message"],
              "Cizí případ DPN č. 1234567890 byl založen do evidence pacienta Novák Jan (780121/1234).");
    // A case taken over starts as already sent and is marked as taken over today.
    EXPECT_THAT(reply["updatedSickLeave"], Has({{"decisionNumber", "1234567890"},
                                                {"sentToCssz", true},
                                                {"takenOverCare", true},
                                                {"takenOverDate", today_czech()},
                                                {"sszCode", "702"},
                                                {"addressStreet", "Lipová 5"},
                                                {"employerName", "Pila"},
                                                {"employerCity", ""}}));
    EXPECT_THAT(reply["updatedSickLeave"]["communicationLog"].get<std::string>(),
                EndsWith("\n Převzetí / načtení cizího případu DPN č. 1234567890 z ČSSZ."));

    // The number is then this patient's alone.
    const auto other = add_patient("Svoboda", "800101/0004");
    // Called directly, since `act` would put the fixture's patient in place of the other one.
    EXPECT_EQ(error_of("execute_cssz_epn_service", {{"input",
                                                     {{"patientId", other},
                                                      {"serviceAction", "VratCiziPripadDleCislaRozhodnuti"},
                                                      {"overrideDecisionNumber", "1234567890"}}}}),
              "Chyba při uložení cizího případu DPN: číslo rozhodnutí 1234567890 je již použito.");
}

}  // namespace
}  // namespace talvoran::test
