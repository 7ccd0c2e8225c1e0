/*
 * Tests cancelling a sent prescription through the command, with the peer's current answer
 * deciding whether the agency agrees. Each test sends a prescription first, because cancelling
 * needs the document id that sending stores. A production document changes only after a confirmed
 * cancellation, while one sent in test mode is cancelled without it. Which of the two applies is
 * read from the communication log that sending wrote.
 */
#include "features/drug_agency/prescription_cancel.h"
#include "features/drug_agency/agency_fixture.h"

namespace talvoran::test {
namespace {

class PrescriptionCancelTest : public AgencyTest {
protected:
    // Sending uses whatever answer the peer has at that moment, so an answer meant for the
    // cancellation must be set after this call.
    std::int64_t sent_prescription() {
        const auto id = add_prescription();
        send(id);
        return id;
    }
    json cancel(std::int64_t id, std::string_view reason) {
        return call("cancel_prescription_in_sukl",
                    {{"prescriptionId", id}, {"reason", reason}, {"actorUsername", "lekar"}});
    }
    std::string cancel_error(std::int64_t id, std::string_view reason) {
        return error_of("cancel_prescription_in_sukl",
                        {{"prescriptionId", id}, {"reason", reason}, {"actorUsername", "lekar"}});
    }
};

TEST_F(PrescriptionCancelTest, CancelsWhatTheAgencyConfirmedAndPutsTheEntryFirst) {
    // Unlike the default answer, this one carries ID_Podani, which the cancellation has to repeat
    // as AutorizacniID.
    peer.answer(200,
                "<er:ZalozeniPredpisuOdpoved><er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu><er:ID_Podani>podani-1"
                "</er:ID_Podani></er:ZalozeniPredpisuOdpoved>");
    const auto id = sent_prescription();
    peer.answer(200, "<er:ZruseniPredpisuOdpoved/>");
    // Of the 304 characters, trimming leaves 300, and the stored reason is cut to 255.
    const json reply = cancel(id, "  " + std::string(300, 'x') + "  ");
    EXPECT_EQ(reply["statusSukl"], "ZRUSEN");
    EXPECT_EQ(reply["cancelReason"], std::string(255, 'x'));
    EXPECT_NE(reply["suklCancelledAt"], "");
    const std::string log = reply["suklCommunicationLog"];
    EXPECT_THAT(log, StartsWith("=== ["));
    EXPECT_THAT(log, HasSubstr("] ZRUŠENÍ DOKLADU V SÚKL (ID: AB12CD34EF56, Endpoint: "));
    EXPECT_THAT(log, HasSubstr("AutorizacniID: podani-1\n"));
    EXPECT_THAT(log, HasSubstr("Nový stav v SÚKL: ZRUSEN\n\n--- SOAP REQUEST ---\n"));
    EXPECT_THAT(log, HasSubstr("\n\n=== ["));
    // The cancellation is written in front of the entry for the sending, so the log reads newest
    // first.
    EXPECT_LT(log.find("ZRUŠENÍ"), log.find("ZALOŽENÍ"));

    const auto request = peer.requests().back();
    EXPECT_THAT(request.head, HasSubstr("SOAPAction: \"ZrusitPredpis\""));
    EXPECT_THAT(request.body, HasSubstr("<er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu><er:AutorizacniID>podani-1"));
    // The stored state now refuses a second attempt.
    EXPECT_EQ(cancel_error(id, "znovu"), "Tento doklad již byl v SÚKL zrušen.");
}

TEST_F(PrescriptionCancelTest, NothingIsCancelledThatTheAgencyDidNotConfirm) {
    const auto id = sent_prescription();
    // A copy of the whole table, compared after the three failed attempts, reveals a change in any
    // column, the log included.
    const auto before = rows("SELECT * FROM recepty");
    peer.answer(500, "<soap:Fault><faultstring>Doklad již vydán</faultstring></soap:Fault>");
    EXPECT_EQ(cancel_error(id, "omyl"),
              "SÚKL zrušení dokladu nepotvrdil (HTTP_500): SÚKL CÚER vrátil zprávu: Doklad již vydán");
    // Status 200 alone is no confirmation: an error text in the body counts as a refusal.
    peer.answer(200, "<er:Odpoved><er:ChybaText>Neznámý doklad</er:ChybaText></er:Odpoved>");
    EXPECT_THAT(cancel_error(id, "omyl"), StartsWith("SÚKL zrušení dokladu nepotvrdil (HTTP_200): "));
    // With the mode off, DISABLED takes the place of the HTTP status. The document was sent in
    // production, so it gets no test-mode exception.
    db.execute("UPDATE uzivatele SET erp_rezim = 'Vypnuto'");
    EXPECT_THAT(cancel_error(id, "omyl"), StartsWith("SÚKL zrušení dokladu nepotvrdil (DISABLED): "));
    EXPECT_EQ(rows("SELECT * FROM recepty"), before);

    // The mode is still off, yet the messages from here on name other reasons, so these checks
    // come before the exchange.
    EXPECT_EQ(cancel_error(id, "  "), "Pro zrušení dokladu v SÚKL je povinné uvést důvod zrušení.");
    EXPECT_EQ(cancel_error(add_prescription(), "omyl"), "Tento doklad nemá přidělené ID SÚKL (nebyl odeslán do SÚKL).");
    // The document id stays in the row, so the refusal comes from the state alone.
    db.execute("UPDATE recepty SET stav_sukl = 'VYDAN' WHERE id = ?", id);
    EXPECT_EQ(cancel_error(id, "omyl"),
              "Nelze zrušit doklad, který již byl pacientem vyzvednut (vydán v lékárně / výdejně).");
}

TEST_F(PrescriptionCancelTest, ADocumentSentInTheTestModeIsCancelledRegardless) {
    // The mode has to be set before sending, since sending writes it into the log entry that is
    // examined later.
    db.execute("UPDATE uzivatele SET erp_rezim = 'Test'");
    const auto id = sent_prescription();
    EXPECT_EQ(cancel(id, "zkouška")["statusSukl"], "ZRUSEN");

    EXPECT_TRUE(drug_agency::sent_in_test_mode("=== [1] ZALOŽENÍ DOKLADU V CÚER (Režim: Test, Endpoint: x"));
    // The newest entry decides: it names production, in small letters and with extra spaces, and
    // the older test entry below it no longer counts.
    EXPECT_FALSE(drug_agency::sent_in_test_mode(
        "=== [2] ZALOŽENÍ DOKLADU V CÚER (Režim:  provoz , Endpoint: x\n\n=== [1] ZALOŽENÍ DOKLADU V CÚER (Režim: "
        "Test, Endpoint: x"));
    // An empty log holds no sending at all and does not count as test mode.
    EXPECT_FALSE(drug_agency::sent_in_test_mode(""));
}

}  // namespace
}  // namespace talvoran::test
