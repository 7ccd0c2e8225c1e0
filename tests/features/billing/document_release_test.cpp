/*
 * Exercises the commands that release, delete, re-batch and edit billing documents against a real
 * schema, and reads the tables back to see what each left behind. The fixture bills three
 * procedures in one batch, so every test starts with three priced documents and care linked to
 * them by batch and document number. The failure tests make one kind of write fail and compare
 * checksums, which shows that a command keeps all of its changes or none. The last two tests run
 * several workstations against the same document to pin down which stale saves merge and which are
 * refused.
 */
#include "db/error.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The procedures are kept in the order they were inserted, which is not the order of the
// documents: procedures[0] is in document 1003, procedures[1] in 1001 and procedures[2] in 1002.
// Tests that pair a document with its care rely on this mapping.
class DocumentReleaseTest : public CommandTest {
protected:
    DocumentReleaseTest() {
        // The code must be in the code list with its 30 points before the batch is made, as the
        // totals expected below count 30 for each document.
        db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)");
        // The first birth number has a slash and the others have none, so the insured numbers on
        // the documents show that the slash is dropped. Its care also sorts last although it is
        // inserted first.
        for (const char* birth_number : {"780121/1234", "6001011234", "7502021111"}) {
            const auto patient = add_patient("Novák", birth_number);
            procedures.push_back(db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                                                 {"datum", "2026-03-02"},
                                                                 {"kod_vykonu", "09543"},
                                                                 {"pojistovna_kod", "111"}}));
        }
        batch = call("create_billing_batch", batch_request())["id"];
    }

    // Looks the document up by its current place in the batch. Removing a document moves the later
    // ones up, so the same position can mean another document afterwards; a test that needs one
    // document throughout must store its id first.
    std::int64_t document_at(int position) const {
        return db.one<std::int64_t>(
            "SELECT CAST(id AS SIGNED) FROM davka_doklady WHERE davka_id = ? AND poradi_v_davce = ?", batch, position);
    }
    // Gives state, batch number and document number as one text joined by bars, with NULL written
    // out, for example U|1|1003 for billed care.
    std::string state_of(std::int64_t procedure) const {
        return rows(
                   fmt::format("SELECT stav_vyuctovani, davka_cislo, doklad_cislo FROM ambulantni_vykony WHERE id = {}",
                               procedure))
            .at(0);
    }

    std::vector<std::int64_t> procedures;
    std::int64_t batch = 0;
};

TEST_F(DocumentReleaseTest, ReleasedCareIsBilledAgainAndRemovedCareIsFree) {
    // Documents go by insured number: 6001011234, 7502021111, 7801211234.
    const json kept = call("release_billing_document_for_correction", {{"input", {{"documentId", document_at(1)}}}});
    // Releasing without removeFromBatch frees the care but leaves the document in its batch.
    EXPECT_EQ(kept["documents"].size(), 3u);
    EXPECT_EQ(state_of(procedures[1]), "O|NULL|NULL");

    // Position 2 is document 1002. Its 30 points leave the batch, so 60 remain, and 60 at 1.12 a
    // point makes the 67.20 expected.
    const json removed = call("delete_billing_document_from_batch", {{"documentId", document_at(2)}});
    EXPECT_THAT(removed, Has({{"batch", {{"documentCount", 2}, {"totalPoints", 60}, {"totalAmountKc", "67.20"}}}}));
    // The third document moves up to place 2, yet keeps its number 1003, as the care linked to it
    // by that number shows below.
    EXPECT_EQ(removed["documents"][1]["orderInBatch"], 2);
    // Deleting clears the state altogether, whereas a release sets it to O.
    EXPECT_EQ(state_of(procedures[2]), "NULL|NULL|NULL");
    EXPECT_EQ(state_of(procedures[0]), "U|1|1003");

    // The same document as in the first release: its care is already free, and this time the
    // document itself goes too. What remains is 1003, now in first place.
    const json taken_out = call("release_billing_document_for_correction",
                                {{"input", {{"documentId", document_at(1)}, {"removeFromBatch", true}}}});
    EXPECT_EQ(taken_out["documents"].size(), 1u);
    EXPECT_EQ(taken_out["documents"][0]["documentNumber"], 1003);
    EXPECT_EQ(taken_out["documents"][0]["orderInBatch"], 1);
    // The id lies well above the few that the fixture made, so it stands for a document that no
    // longer exists.
    EXPECT_EQ(error_of("delete_billing_document_from_batch", {{"documentId", document_at(1) + 100}}), deleted_before);
}

// The document's link no longer names the care: its patient and line find it.
TEST_F(DocumentReleaseTest, ReleaseFindsCareByPatientAndLine) {
    // Both ways of matching are made harder: the document number on the care is wrong, and the
    // patient's birth number now has a space that the document's insured number lacks. The release
    // therefore has to compare birth numbers without their separators.
    db.execute("UPDATE ambulantni_vykony SET doklad_cislo = 5 WHERE id = ?", procedures[1]);
    db.execute("UPDATE pacienti SET rodne_cislo = '600101 1234' WHERE rodne_cislo = '6001011234'");
    call("release_billing_document_for_correction", {{"input", {{"documentId", document_at(1)}}}});
    EXPECT_EQ(state_of(procedures[1]), "O|NULL|NULL");
}

TEST_F(DocumentReleaseTest, AFailedStepKeepsTheDocumentAndItsCare) {
    // Taken once, before any failure. Every round must come back to this same state, so
    // document_at(1) goes on naming the same document throughout the loop.
    const auto before = checksums();
    // Both commands have to reach each of these four writes. If one of them stopped doing a listed
    // write, nothing would fail and the error expected below would not come.
    for (const char* write :
         {"UPDATE ON ambulantni_vykony", "DELETE ON davka_vykony", "DELETE ON davka_doklady", "UPDATE ON davky"}) {
        fail_on(write);
        EXPECT_THAT(error_of("release_billing_document_for_correction",
                             {{"input", {{"documentId", document_at(1)}, {"removeFromBatch", true}}}}),
                    StartsWith("Chyba načtení dokladu: "))
            << write;
        EXPECT_THAT(error_of("delete_billing_document_from_batch", {{"documentId", document_at(1)}}),
                    StartsWith("Chyba načtení dokladu: "))
            << write;
        // The failure is lifted before the tables are compared, so that each round has only its
        // own write failing.
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }
}

TEST_F(DocumentReleaseTest, OnePatientItemIsReleasedByItsType) {
    // The trip is inserted as already billed in batch 1 instead of being put there by a batch,
    // since only the reset of its own row matters here.
    const auto trip = db.insert("cesty", {{"datum", "2026-03-03"}, {"stav_vyuctovani", "U"}, {"davka_cislo", 1}});
    // The type is trimmed before it is matched, and success returns null.
    EXPECT_EQ(call("release_patient_item_for_correction", {{"input", {{"itemType", " trip "}, {"itemId", trip}}}}),
              nullptr);
    EXPECT_THAT(rows(fmt::format("SELECT stav_vyuctovani, davka_cislo FROM cesty WHERE id = {}", trip)),
                ElementsAre("O|NULL"));
    // Letter case does not matter either, but the accent does: Vykon is known, while VÝKON is
    // refused and quoted as it was typed.
    call("release_patient_item_for_correction", {{"input", {{"itemType", "Vykon"}, {"itemId", procedures[0]}}}});
    EXPECT_EQ(state_of(procedures[0]), "O|NULL|NULL");
    EXPECT_EQ(error_of("release_patient_item_for_correction", {{"input", {{"itemType", "VÝKON"}, {"itemId", 1}}}}),
              "Neznámý typ položky k uvolnění: VÝKON");
}

TEST_F(DocumentReleaseTest, CorrectiveBatchTakesTheChosenDocumentsWithTheirCare) {
    // The point value changes after the source batch was priced at 1.12. The corrective batch must
    // use the new one, so its 60 points make 63.00 and not 67.20.
    db.execute("UPDATE pojistovny SET hodnota_bodu = 1.05 WHERE kod = '111'");
    // Both ids are read up front, because the command takes these documents out of the batch and
    // their positions then no longer lead to them.
    const auto first = document_at(1);
    const auto third = document_at(3);
    // A row that hangs on the third document, to see that it goes along with the document into the
    // new batch.
    db.insert("davka_nahrady", {{"doklad_id", third}, {"davka_id", batch}, {"typ_nahrady", "X"}});
    // The list is out of order and names the third document twice, yet two documents must come out
    // of it. The blank notes are replaced by a text that names the source batch and its month.
    const json input = {{"sourceBatchId", batch},
                        {"documentIds", {third, first, third}},
                        {"removeFromSourceBatch", true},
                        {"notes", "  "}};

    // A chosen document that another station removed from the batch meanwhile makes nothing, and is named as shown.
    const auto before = checksums();
    // One id of three is gone. The other two would do on their own, but the command must refuse
    // the whole request and not make a smaller batch.
    json with_gone = input;
    with_gone["documentIds"] = {third, 424242, first};
    // The numbers go with the ids by position, so the missing id 424242 is reported as 1009, the
    // number the user saw.
    with_gone["documentNumbers"] = {1003, 1009, 1001};
    EXPECT_EQ(error_of("create_corrective_batch_from_documents", {{"input", with_gone}}),
              "Doklad 1009 z dávky č. 1 (03/2026) mezitím smazala jiná stanice; nic se nevytvořilo.");
    // With no numbers sent the message has to fall back on the ids, and it lists each missing one.
    with_gone["documentNumbers"] = json::array();
    with_gone["documentIds"] = {424242, 424243};
    EXPECT_THAT(error_of("create_corrective_batch_from_documents", {{"input", with_gone}}),
                StartsWith("Doklady ID 424242, ID 424243 z dávky"));
    EXPECT_EQ(checksums(), before);

    // The writes cover making the new batch, copying lines and attached rows into it, relinking
    // the care and emptying the source. A failure in any of them must leave no half-made batch
    // behind.
    for (const char* write : {"INSERT ON davky", "INSERT ON davka_vykony", "INSERT ON davka_nahrady",
                              "UPDATE ON ambulantni_vykony", "DELETE ON davka_doklady"}) {
        fail_on(write);
        // The wording depends on the step that failed, so either beginning is accepted; the
        // checksums below are the stricter check.
        EXPECT_THAT(error_of("create_corrective_batch_from_documents", {{"input", input}}),
                    testing::AnyOf(StartsWith("Chyba kopírování dokladu do opravné dávky: "),
                                   StartsWith("Chyba při zakládání opravné dávky: ")))
            << write;
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }

    // The same input that failed in each round above now succeeds, which also shows that those
    // failures left nothing in its way.
    const json corrective = call("create_corrective_batch_from_documents", {{"input", input}});
    EXPECT_THAT(corrective, Has({{"batchNumber", 2},
                                 {"batchCharacter", "O"},
                                 {"month", 3},
                                 {"documentCount", 2},
                                 {"totalPoints", 60},
                                 {"totalAmountKc", "63.00"},
                                 {"pointValue", "1.05"},
                                 {"notes", "Opravná dávka k dávce č. 1 (03/2026)"}}));
    // Document numbers start again from the new batch number, 2001 and 2002, and run in the order
    // of the insured numbers, not in the order the ids were given.
    EXPECT_THAT(rows(fmt::format("SELECT cislo_dokladu, cislo_pojistence FROM davka_doklady WHERE davka_id = {} "
                                 "ORDER BY poradi_v_davce",
                                 corrective["id"].get<std::int64_t>())),
                ElementsAre("2001|6001011234", "2002|7801211234"));
    EXPECT_EQ(state_of(procedures[1]), "U|2|2001");
    EXPECT_EQ(state_of(procedures[0]), "U|2|2002");
    // The document that was not chosen stays in the source batch under its old number, and its
    // care keeps its link.
    EXPECT_EQ(state_of(procedures[2]), "U|1|1002");
    EXPECT_EQ(count(fmt::format("davka_doklady WHERE davka_id = {}", batch)), 1);
    // Still one attached row and three lines in all: the chosen documents' rows were moved, as
    // copies left behind in the source would raise both counts.
    EXPECT_EQ(count("davka_nahrady"), 1);
    EXPECT_EQ(count("davka_vykony"), 3);

    EXPECT_EQ(error_of("create_corrective_batch_from_documents",
                       {{"input", {{"sourceBatchId", batch}, {"documentIds", json::array()}}}}),
              "Vyberte alespoň jeden doklad k vyčlenění do opravné dávky.");
    EXPECT_EQ(
        error_of("create_corrective_batch_from_documents", {{"input", {{"sourceBatchId", 999}, {"documentIds", {1}}}}}),
        deleted_before_making);
}

TEST_F(DocumentReleaseTest, AnEditRewritesTheDocumentsLinesAndPrice) {
    const auto document = document_at(1);
    // Nearly every value needs tidying before it is stored. The first line has a count above the
    // limit and no specialty or insured number of its own, the second an unreadable date and
    // negative numbers, and the third no code.
    json input = {{"documentId", document},
                  {"insuredNumber", "600101 / 1234"},
                  {"primaryDiagnosis", "j06.9 akutní"},
                  {"icp", " 21345001 "},
                  {"specialtyCode", "001"},
                  {"requesterIcp", " "},
                  {"requestDate", "5.3.2026"},
                  {"secondaryDiagnoses", {"J06.9; i10, J06.9", "E11.9 K29"}},
                  {"procedures",
                   {{{"date", "5.3.2026"},
                     {"code", "09543"},
                     {"count", 15},
                     {"specialty", ""},
                     {"points", 30},
                     {"diagnosis", "I10"},
                     {"insuredNumber", ""},
                     {"quadrant", " 12"}},
                    {{"date", "slovo"},
                     {"code", "09511"},
                     {"count", -3},
                     {"specialty", "002"},
                     {"points", -5},
                     {"diagnosis", ""},
                     {"insuredNumber", "780121/1234"}},
                    {{"date", ""},
                     {"code", " "},
                     {"count", 1},
                     {"specialty", ""},
                     {"points", 99},
                     {"diagnosis", ""},
                     {"insuredNumber", ""}}}}};
    const json detail = call("update_billing_document", {{"input", input}});
    // The 30 points are the first line's as sent, not multiplied by its count, and at 1.12 they
    // make 33.60. The second line's -5 counts as 0 and the line without a code is dropped with its
    // 99. The secondary diagnoses are split at semicolons, commas and spaces, stripped of dots and
    // repeats, and lose J069, which is already the primary one.
    EXPECT_THAT(detail["documents"][0], Has({{"insuredNumber", "6001011234"},
                                             {"primaryDiagnosis", "J069"},
                                             {"requesterIcp", ""},
                                             {"requestDate", "05.03.2026"},
                                             {"totalPoints", 30},
                                             {"totalPriceKc", "33.60"},
                                             {"secondaryDiagnoses", {"I10", "E119", "K29"}}}));
    // The count is held between 1 and 9, so 15 becomes 9 and -3 becomes 1. Empty fields take the
    // document's own specialty and insured number, and the quadrant keeps only its first digit.
    EXPECT_THAT(rows(fmt::format("SELECT datum_vykonu, kod_vykonu, pocet, odbornost, body, diagnoza, cislo_pojistence, "
                                 "kvadrant FROM davka_vykony WHERE doklad_id = {} ORDER BY id",
                                 document)),
                ElementsAre("2026-03-05|09543|9|001|30|I10|6001011234|1", "2026-01-01|09511|1|002|0||7801211234|NULL"));

    // Items alone price the document; with points the batch's repricing would price it from them.
    json with_items = input;
    with_items["procedures"] = json::array();
    // The two items sit on the edges of the rules. The first has a quantity of 0, raised to 0.001,
    // and a price of 12,505, rounded up to 12.51; the second has a negative price, which becomes
    // 0.00, so the document costs 12.51 in all.
    with_items["zulpItems"] = {{{"date", "5.3.2026"},
                                {"groupCode", "3x"},
                                {"itemCode", "0012345"},
                                {"quantity", "0"},
                                {"reimbursementKc", "12,505"},
                                {"increasedReimbursement", " z "}},
                               {{"date", "5.3.2026"},
                                {"groupCode", ""},
                                {"itemCode", "0012346"},
                                {"quantity", "2,5"},
                                {"reimbursementKc", "-10"},
                                {"increasedReimbursement", "DZ"}}};
    EXPECT_THAT(call("update_billing_document", {{"input", with_items}})["documents"][0],
                Has({{"totalPriceKc", "12.51"}, {"totalPoints", 0}}));
    // The group is cut to one character, or is 1 when empty. The mark for increased reimbursement
    // is trimmed and put in upper case, but a longer text such as DZ is stored as NULL.
    EXPECT_THAT(rows(fmt::format("SELECT skupina_ltpr, mnozstvi, uhrada_kc, zvysena_uhrada FROM davka_polozky_l "
                                 "WHERE doklad_id = {} ORDER BY id",
                                 document)),
                ElementsAre("3|0.001|12.51|Z", "1|2.500|0.00|NULL"));

    // An over-long code is refused, not cut, and nothing of the edit stays.
    const auto before = checksums();
    input["procedures"][0]["code"] = "095430";
    EXPECT_THAT(error_of("update_billing_document", {{"input", input}}),
                StartsWith("Chyba uložení hlavičky dokladu: "));
    // The good code is put back so that the next failure can come only from the item insert. With
    // procedures and items sent together, that failure must also undo the header and the procedure
    // lines.
    input["procedures"][0]["code"] = "09543";
    with_items["procedures"] = input["procedures"];
    input = with_items;
    fail_on("INSERT ON davka_polozky_l");
    EXPECT_THAT(error_of("update_billing_document", {{"input", input}}),
                StartsWith("Chyba uložení hlavičky dokladu: "));
    stop_failing();
    EXPECT_EQ(checksums(), before);
    // An id that no document has: the edit is refused as one deleted elsewhere, before its
    // contents matter.
    input["documentId"] = document + 1000;
    EXPECT_EQ(error_of("update_billing_document", {{"input", input}}), deleted_elsewhere);
}

TEST_F(DocumentReleaseTest, AnEditOfWhatAnotherStationChangedMeanwhileIsRefusedAndOtherChangesMerge) {
    const auto document = document_at(1);
    // Reads the document as the given station's page would, out of the whole batch, and adds the
    // documentId that the update command expects beside the fields it shows.
    const auto read_document = [&](Workstation& station) {
        json read = with_id(station.call("get_billing_batch_detail", {{"batchId", batch}})["documents"], document);
        read["documentId"] = document;
        return read;
    };
    // The lines are sent as one whole list, so a change to one field means copying the list from
    // the read and altering its first line. The copy keeps the line's id.
    const auto with_line = [&](const json& read, const json& changes) {
        json lines = read["procedures"];
        lines[0].update(changes);
        return json{{"procedures", lines}};
    };
    const auto stored_now = [&] {
        return rows(
            fmt::format("SELECT CONCAT_WS('|', k.zakladni_diagnoza, k.variabilni_symbol, v.pocet, v.body) "
                        "FROM davka_doklady k JOIN davka_vykony v ON v.doklad_id = k.id WHERE k.id = {}",
                        document));
    };
    // Read before the first case changes anything, as the line changes in the table are built from
    // the lines it holds.
    const json seen_first = read_document(workstation);
    // Each case gives the change saved first, the change then tried from an older read, and the
    // refusal expected. The message quotes the value as stored, J069 for a typed J06.9. In the
    // second case both count and points were changed elsewhere, but only the points are named,
    // since the refused station did not touch the count.
    expect_refused_where_changed_elsewhere(
        "update_billing_document", read_document, stored_now,
        {{{{"primaryDiagnosis", "J06.9"}},
          {{"primaryDiagnosis", "I10"}},
          "Pole „Hlavní diagnóza“ mezitím změnila jiná stanice: nyní obsahuje „J069“."},
         {with_line(seen_first, {{"count", 2}, {"points", 60}}), with_line(seen_first, {{"points", 40}}),
          "Pole „Body výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „60“."},
         {{{"secondaryDiagnoses", {"E11.9"}}},
          {{"secondaryDiagnoses", {"K29"}}},
          "Pole „Vedlejší diagnózy“ mezitím změnila jiná stanice: nyní obsahuje „E119“."}});

    // Another field from an old read goes in over the lines as stored now, as the page sends it.
    const json seen_here = read_document(workstation);
    // The other station saves count 3 and 90 points after seen_here was read, which makes that
    // read out of date for the line but not for the variable symbol.
    const auto other = another_workstation();
    ASSERT_TRUE(save_over(*other, "update_billing_document", read_document(*other),
                          with_line(seen_here, {{"count", 3}, {"points", 90}}))
                    .ok);
    // Fresh lines are combined with the old value of the one field being edited. The save must
    // pass, because that field was not changed elsewhere, and must leave the 3 and 90 in place.
    json now = read_document(workstation);
    now["variableSymbol"] = seen_here["variableSymbol"];
    EXPECT_TRUE(save_over(workstation, "update_billing_document", now, {{"variableSymbol", "123"}}).ok);
    EXPECT_THAT(stored_now(), ElementsAre("J069|123|3|90"));
}

// Each line is compared with its own row by its id, as its screen shows it: a line changed at one station and the
// header at another both stay, in either order and with a third station too, and a line removed or added at one
// station is neither brought back nor lost by another's save of an older read.
TEST_F(DocumentReleaseTest, AHeaderAndALineChangedAtDifferentStationsBothStay) {
    const auto document = document_at(1);
    const auto read_document = [&](Workstation& station) {
        json read = with_id(station.call("get_billing_batch_detail", {{"batchId", batch}})["documents"], document);
        read["documentId"] = document;
        return read;
    };
    const auto with_line = [](const json& read, const json& changes) {
        json lines = read["procedures"];
        lines[0].update(changes);
        return json{{"procedures", lines}};
    };
    // COALESCE keeps the last place for the diagnosis, as CONCAT_WS skips NULL values and the text
    // would otherwise lose a bar. The inner join gives no row at all for a document without lines.
    const auto stored_now = [&] {
        return rows(
            fmt::format("SELECT CONCAT_WS('|', k.variabilni_symbol, k.icp, v.kod_vykonu, v.pocet, v.body, "
                        "COALESCE(v.diagnoza, '')) "
                        "FROM davka_doklady k JOIN davka_vykony v ON v.doklad_id = k.id WHERE k.id = {} ORDER BY v.id",
                        document));
    };
    const auto second = another_workstation();
    const auto third = another_workstation();
    // Turns a reply into an empty text on success and its message otherwise, so that a failed
    // expectation prints the reason for the refusal.
    const auto saved = [](const Reply& reply) { return reply.ok ? "" : reply.text; };

    // Both reads are taken before either save, here and in the rounds below. That makes the second
    // save a stale one; reading again in between would test nothing.
    json here = read_document(workstation), there = read_document(*second);
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, with_line(here, {{"count", 2}}))), "");
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"variableSymbol", "701"}})), "");
    EXPECT_THAT(stored_now(), ElementsAre("701|00000001|09543|2|30|"));

    here = read_document(workstation), there = read_document(*second);
    // Three stale reads of one document: the header's icp, the line's points and the line's
    // diagnosis are saved in turn. The last two change the same line, so lines have to merge field
    // by field and not as a whole.
    json elsewhere = read_document(*third);
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"icp", "00000002"}})), "");
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, with_line(here, {{"points", 60}}))), "");
    EXPECT_EQ(
        saved(save_over(*third, "update_billing_document", elsewhere, with_line(elsewhere, {{"diagnosis", "I10"}}))),
        "");
    EXPECT_THAT(stored_now(), ElementsAre("701|00000002|09543|2|60|I10"));

    // A line that keeps no specialty of its own, the header's standing for it, is compared as its screen shows it.
    db.execute("UPDATE davka_vykony SET odbornost = NULL WHERE doklad_id = ?", document);
    here = read_document(workstation), there = read_document(*second);
    // The new header specialty changes what the line shows without its own row being touched. The
    // save from the older read must not take that for a change of the line.
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"specialtyCode", "002"}})), "");
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, with_line(here, {{"count", 3}}))), "");
    EXPECT_THAT(stored_now(), ElementsAre("701|00000002|09543|3|60|I10"));

    // A line added at one station stays when another saves the header from before; removed, it stays removed.
    here = read_document(workstation), there = read_document(*second);
    // The new line has no id, which sets it apart from the lines that were read. The other
    // station's list lacks it, and that must not count as a removal.
    json added = here["procedures"];
    added.push_back({{"date", "2026-03-03"},
                     {"code", "09511"},
                     {"count", 1},
                     {"specialty", "001"},
                     {"points", 10},
                     {"diagnosis", ""},
                     {"insuredNumber", ""}});
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, {{"procedures", added}})), "");
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"variableSymbol", "702"}})), "");
    EXPECT_THAT(stored_now(), ElementsAre("702|00000002|09543|3|60|I10", "702|00000002|09511|1|10|"));
    // A line emptied of its code is removed as one taken off the list.
    here = read_document(workstation), there = read_document(*second);
    json emptied = here["procedures"];
    emptied[1]["code"] = " ";
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, {{"procedures", emptied}})), "");
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"variableSymbol", "703"}})), "");
    EXPECT_THAT(stored_now(), ElementsAre("703|00000002|09543|3|60|I10"));
    // The removed line's 10 points are gone from the total too, and the header save from the older
    // read did not bring them back.
    EXPECT_THAT(call("get_billing_batch_detail", {{"batchId", batch}})["documents"][0], Has({{"totalPoints", 60}}));

    // A line changed at one station and removed at another, or the other way round, is refused at the second.
    here = read_document(workstation), there = read_document(*second);
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, with_line(there, {{"count", 4}}))), "");
    const auto before = checksums();
    // Beside the sentence, the refusal names the line by its list and id, and the field as the form labels it.
    const std::string line = fmt::format("procedures.{}", here["procedures"][0]["id"].get<std::int64_t>());
    // Removing the line is refused although the list sent holds no lines, because its count went
    // from 3 to 4 after this station read it. Otherwise the other station's change would be lost
    // unseen.
    const Reply removed = save_over(workstation, "update_billing_document", here, {{"procedures", json::array()}});
    EXPECT_THAT(removed.text,
                StartsWith("Pole „Počet odebraného výkonu 09543“ mezitím změnila jiná stanice: nyní obsahuje „4“."));
    EXPECT_EQ(removed.refusal.kind, RefusalKind::changed_elsewhere);
    ASSERT_EQ(removed.refusal.fields.size(), 1u);
    EXPECT_EQ(removed.refusal.fields[0].key, line + ".count");
    EXPECT_EQ(removed.refusal.fields[0].label, "Počet odebraného výkonu 09543");
    EXPECT_EQ(removed.refusal.fields[0].stored, "4");
    EXPECT_EQ(checksums(), before);
    // Now the other way round: the second station removes the line first, and this one then tries
    // to change it.
    here = read_document(workstation), there = read_document(*second);
    EXPECT_EQ(saved(save_over(*second, "update_billing_document", there, {{"procedures", json::array()}})), "");
    const Reply deleted = save_over(workstation, "update_billing_document", here, with_line(here, {{"count", 5}}));
    EXPECT_THAT(deleted.text, StartsWith("Řádek výkonu 09543 mezitím změnila jiná stanice: smazala jej."));
    EXPECT_EQ(deleted.refusal.kind, RefusalKind::deleted_elsewhere);
    ASSERT_EQ(deleted.refusal.fields.size(), 1u);
    // The key stops at the line, with no field after it, since the whole row is gone. It is the
    // same key as before, so the edits in between kept the row's id.
    EXPECT_EQ(deleted.refusal.fields[0].key, line);
    EXPECT_EQ(deleted.refusal.fields[0].label, "Řádek výkonu 09543");
    // The same old read still lists the removed line, but unchanged, so a save of the header alone
    // passes and does not bring it back.
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", here, {{"variableSymbol", "704"}})), "");
    EXPECT_THAT(stored_now(), IsEmpty());
    // Saved again over the document as it is now, as the refusal says, the changed line is added as a new one.
    EXPECT_EQ(saved(save_over(workstation, "update_billing_document", read_document(workstation),
                              with_line(here, {{"count", 5}}))),
              "");
    // The line keeps the values this station last saw, 60 points and I10, along with its new count
    // of 5.
    EXPECT_THAT(stored_now(), ElementsAre("704|00000002|09543|5|60|I10"));
}

}  // namespace
}  // namespace talvoran::test
