/*
 * Runs the command that asks the agency for the state of a document and compares its reply, the
 * stored row and the request that went out. A test first adds and sends a prescription, because a
 * document without an agency id is refused. It then sets the peer's next answer and calls the
 * check, so the answer must be in place before the call. Later checks in a test build on the row
 * left by earlier ones, which is how kept, cleared and overwritten dispense data are told apart.
 */
#include "features/drug_agency/agency_fixture.h"

namespace talvoran::test {
namespace {

class StatusCheckTest : public AgencyTest {
protected:
    std::int64_t sent_prescription() {
        const auto id = add_prescription();
        send(id);
        return id;
    }
    // The default passes an explicit JSON null, which counts as no simulation just as the absent
    // key in check_error does.
    json check(std::int64_t id, const json& simulate = nullptr) {
        return call("check_prescription_status_in_sukl",
                    {{"prescriptionId", id}, {"simulateDispense", simulate}, {"actorUsername", "lekar"}});
    }
    std::string check_error(std::int64_t id) {
        return error_of("check_prescription_status_in_sukl", {{"prescriptionId", id}, {"actorUsername", "lekar"}});
    }
    // Gives state, whether a dispense date is set, and pharmacy as one joined text, such as
    // `VYSTAVEN|0|`. NULL and empty text look the same here because of COALESCE.
    std::string dispensing(std::int64_t id) const {
        return rows(fmt::format("SELECT COALESCE(stav_sukl, ''), datum_vydeje IS NOT NULL, "
                                "COALESCE(lekarna_vydeje, '') FROM recepty WHERE id = {}",
                                id))
            .front();
    }
};

TEST_F(StatusCheckTest, RecordsTheAnsweredStateAndTheFirstSightOfADispense) {
    const auto id = sent_prescription();
    // The answered state is trimmed, put in upper case and translated, so ` vydany ` is stored as
    // VYDAN and counts as a dispense.
    peer.answer(200, "<er:Odpoved><er:Stav> vydany </er:Stav></er:Odpoved>");
    json reply = check(id);
    EXPECT_EQ(reply["statusSukl"], "VYDAN");
    EXPECT_EQ(reply["dispensedPharmacy"], "Lékárna (výdej ověřen v CÚER SÚKL)");
    const std::string first_dispense = reply["dispensedAt"];
    EXPECT_NE(first_dispense, "");
    const std::string log = reply["suklCommunicationLog"];
    EXPECT_THAT(log, StartsWith("=== ["));
    EXPECT_THAT(log, HasSubstr("] KONTROLA STAVU A VÝDEJE V CÚER SÚKL (ID: AB12CD34EF56, Endpoint: "));
    EXPECT_THAT(log, HasSubstr("Zjištěný stav předpisu: VYDAN | Vydáno v lékárně: Lékárna (výdej ověřen v CÚER "
                               "SÚKL)\n\n--- SOAP REQUEST ---\n"));
    EXPECT_THAT(peer.requests().back().body,
                HasSubstr("<er:Identifikator><er:ID_Dokladu>AB12CD34EF56</er:ID_Dokladu></er:Identifikator>"));

    // An accepted answer without a state keeps what is known, the dispense time included.
    peer.answer(200, "<er:Odpoved><er:Stav/></er:Odpoved>");
    reply = check(id);
    EXPECT_EQ(reply["statusSukl"], "VYDAN");
    EXPECT_EQ(reply["dispensedAt"], first_dispense);

    // A known state other than dispensed takes back the earlier dispense: date and pharmacy are
    // both cleared. A state without a translation, as in the next answer, is kept in upper case.
    peer.answer(200, "<er:Odpoved><er:Stav>predepsany</er:Stav></er:Odpoved>");
    EXPECT_EQ(check(id)["statusSukl"], "VYSTAVEN");
    EXPECT_EQ(dispensing(id), "VYSTAVEN|0|");
    peer.answer(200, "<er:Odpoved><er:Stav>neco_noveho</er:Stav></er:Odpoved>");
    EXPECT_EQ(check(id)["statusSukl"], "NECO_NOVEHO");
}

TEST_F(StatusCheckTest, AFailedExchangeChangesNothingUnlessADispenseIsSimulated) {
    const auto id = sent_prescription();
    // The whole table is captured so that a change to any column by the two failing checks would
    // show.
    const auto before = rows("SELECT * FROM recepty");
    peer.answer(500, "<soap:Fault><faultstring>Služba nedostupná</faultstring></soap:Fault>");
    EXPECT_EQ(check_error(id), "Chyba při aktualizaci stavu eReceptu: SÚKL CÚER vrátil zprávu: Služba nedostupná");
    db.execute("UPDATE uzivatele SET erp_rezim = 'Vypnuto'");
    EXPECT_THAT(check_error(id), StartsWith("Chyba při aktualizaci stavu eReceptu: Režim SÚKL eRecept"));
    EXPECT_EQ(rows("SELECT * FROM recepty"), before);

    // The mode is still switched off here, so the exchange cannot succeed and the simulated state
    // is what gets stored.
    EXPECT_EQ(check(id, " vydan ")["statusSukl"], "VYDAN");
    EXPECT_EQ(dispensing(id), "VYDAN|1|Lékárna (výdej ověřen v CÚER SÚKL)");
    // A simulated state is trimmed and put in upper case but not translated as an answered one is.
    // VYDANY therefore does not count as VYDAN, and the dispense recorded just before is removed.
    EXPECT_EQ(check(id, "vydany")["statusSukl"], "VYDANY");
    EXPECT_EQ(dispensing(id), "VYDANY|0|");

    EXPECT_EQ(check_error(add_prescription()), "Tento doklad nemá přidělené ID SÚKL (nebyl odeslán do SÚKL).");
}

TEST_F(StatusCheckTest, AVoucherTakesTheInsurersDecision) {
    const auto id = sent_prescription();
    // The sent prescription is turned into a voucher in place, keeping its agency id. Vouchers are
    // read from an address of their own, so that parameter has to point to the peer as well.
    db.execute("UPDATE recepty SET typ_dokladu = 'Poukaz-B', epoukaz_json = NULL WHERE id = ?", id);
    set_parameter(db, "sukl_epoukaz_url_provoz", address_of(peer), "TEXT", "");
    peer.answer(200,
                "<cuep:Odpoved><cuep:StavPoukazu>PREDEPSANY</cuep:StavPoukazu><cuep:StavSchvalovani>PREVZATO_ZP"
                "</cuep:StavSchvalovani><cuep:ZadankaZP>77</cuep:ZadankaZP></cuep:Odpoved>");
    json reply = check(id);
    // The insurer's decision outweighs the voucher's own state: PREDEPSANY together with
    // PREVZATO_ZP is reported as KE_SCHVALENI.
    EXPECT_EQ(reply["statusSukl"], "KE_SCHVALENI");
    EXPECT_EQ(reply["epoukaz"]["stavSchvalovani"], "PREVZATO_ZP");
    EXPECT_EQ(reply["epoukaz"]["zadankaZp"], "77");
    EXPECT_THAT(
        reply["suklCommunicationLog"].get<std::string>(),
        HasSubstr("StavPoukazu: PREDEPSANY | StavSchvalovani: PREVZATO_ZP | Číslo schválení ZP (ZadankaZP): 77\n\n"));
    EXPECT_THAT(peer.requests().back().head, HasSubstr("SOAPAction: \"NacistPoukaz\""));

    // Clearing the stored voucher data keeps the number 77 of the first answer from being carried
    // into the simulated approval.
    db.execute("UPDATE recepty SET epoukaz_json = NULL WHERE id = ?", id);
    peer.answer(500, "");
    reply = check(id, "schvaleny");
    EXPECT_EQ(reply["statusSukl"], "SCHVALENY");
    // The simulated approval number follows from the row id and stays between 4000000 and 4899999:
    // id 1 gives 4000001, and id 900000 would give 4000000 again.
    EXPECT_EQ(reply["epoukaz"]["zadankaZp"], std::to_string(4000000 + id % 900000));
    EXPECT_THAT(reply["epoukaz"]["stanoviskoZp"].get<std::string>(), StartsWith("Schváleno revizním lékařem ZP"));
}

}  // namespace
}  // namespace talvoran::test
