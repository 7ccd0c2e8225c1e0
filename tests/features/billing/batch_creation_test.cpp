/*
 * These tests run the billing commands against a real test database and compare the replies with
 * the rows left behind. The typical path is: insert patients, visits and care, call a command such
 * as create_billing_batch, then read the batch tables, the billing marks on the source care and
 * the export text. The marks tie the tests together, because care that carries them must not be
 * billed again, whether the next run comes later, from another workstation or after a failed
 * write. Several tests therefore snapshot checksums() first and compare afterwards, so setup that
 * writes must come before the snapshot.
 */
#include <thread>

#include "features/billing/export_encoding.h"
#include "features/cash/eet_settings.h"

#include "support/command_test.h"

namespace talvoran::test {
namespace {

// The fixture seeds what billing needs to read, and its helpers insert care that is due for
// insurer 111 by default. A test then overrides only the columns that make its case special.
class BatchCreationTest : public CommandTest {
protected:
    // The codebook points drive the expected amounts: 30 points for 09543 at the point value 1.12
    // give 33.60, and 10 points for 09511 give 11.20. The variable symbol has seven digits on
    // purpose, since documents are expected to carry only the first six, 765432.
    BatchCreationTest() {
        db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30), ('09511', 'Jiný', 10)");
        db.execute(
            "UPDATE pracoviste SET icz = '21345678', icp = '21345001', variabilni_symbol = '7654321' WHERE id = 1");
    }

    // The overrides go in as a second statement, so a caller can replace a column that the insert
    // already set as well as add a new one. The visit's main diagnosis I10 is what the documents
    // later show as their basic diagnosis.
    std::int64_t add_visit(std::int64_t patient, std::string_view date, const Assignments& more = {}) const {
        const auto id = db.insert("navstevy", {{"pacient_id", patient}, {"datum", date}, {"hlavni_diagnoza", "I10"}});
        if (!more.empty()) db.update("navstevy", more, "id = ?", id);
        return id;
    }
    // This works like add_visit: defaults first, then overrides by id. Without overrides it is one
    // 09543 for insurer 111, so each plain call adds 30 points to the month it is dated in.
    std::int64_t add_procedure(std::int64_t patient, std::int64_t visit, std::string_view date,
                               const Assignments& more = {}) const {
        const auto id = db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                                        {"navsteva_id", visit},
                                                        {"datum", date},
                                                        {"kod_vykonu", "09543"},
                                                        {"pojistovna_kod", "111"}});
        if (!more.empty()) db.update("ambulantni_vykony", more, "id = ?", id);
        return id;
    }
    // The item carries its own price of 12.50 and no points. It ends up on a separate document of
    // type Z, so a visit with a procedure and an item yields two documents.
    std::int64_t add_item(std::int64_t patient, std::int64_t visit, std::string_view date) const {
        return db.insert("ambulantni_zulp_zum", {{"pacient_id", patient},
                                                 {"navsteva_id", visit},
                                                 {"datum", date},
                                                 {"skupina", "3"},
                                                 {"kod_polozky", "0012345"},
                                                 {"cena_uhrada", 12.5}});
    }

    static json request(const json& more = json::object()) { return batch_request(more); }

    // Returns the billing mark of one care row as state|year|batch|document, for example
    // U|2026|1|1002, with NULL for a column that is not set. The at(0) throws when the id matches
    // no row, so a wrong id cannot pass as unbilled care.
    std::string link_of(std::string_view table, std::int64_t id) const {
        return rows(fmt::format("SELECT stav_vyuctovani, davka_rok, davka_cislo, doklad_cislo FROM {} WHERE id = {}",
                                table, id))
            .at(0);
    }
};

TEST_F(BatchCreationTest, BillsTheMonthsDueCareOnDocumentsAndMarksIt) {
    const auto novak = add_patient("Novák", "780121/1234");
    const auto dvorak = add_patient("Dvořák", "6001011234");
    const auto visit = add_visit(novak, "2026-03-02", {{"vedlejsi_diagnozy", "E11"}});
    // Twelve pieces of one procedure are expected as two lines, 9 and 3, worth 270 and 90 points.
    // That makes the 360 points and 403.20 on document 1002.
    const auto many = add_procedure(novak, visit, "2026-03-02", {{"pocet", 12}});
    const auto item = add_item(novak, visit, "2026-03-02");
    const auto other = add_procedure(dvorak, add_visit(dvorak, "2026-03-09"), "2026-03-09", {{"kod_vykonu", "09511"}});
    // From here on each row misses the batch for exactly one reason: already marked as billed,
    // dated in the next month, flagged as not billable, or belonging to another insurer. Changing
    // a second column would hide which condition kept the row out.
    const auto billed = add_procedure(novak, visit, "2026-03-03", {{"stav_vyuctovani", "U"}, {"davka_cislo", 99}});
    const auto april = add_procedure(novak, visit, "2026-04-01");
    const auto not_billable = add_procedure(novak, visit, "2026-03-04", {{"uctovat_pojistovne", false}});
    const auto other_insurer = add_procedure(novak, visit, "2026-03-05", {{"pojistovna_kod", "201"}});

    // The points are 10 + 360 = 370. The amount adds the item price to the priced points: 11.20 +
    // 403.20 + 12.50 = 426.90.
    const json batch = call("create_billing_batch", request());
    EXPECT_THAT(batch, Has({{"batchNumber", 1},
                            {"insuranceCode", "111"},
                            {"batchType", "98"},
                            {"icz", "00000000"},
                            {"branchCode", "0000"},
                            {"documentCount", 3},
                            {"totalPoints", 370},
                            {"totalAmountKc", "426.90"},
                            {"periodFrom", "01.03.2026"},
                            {"periodTo", "31.03.2026"},
                            {"pointValue", "1.12"},
                            {"vzpDrVersion", "6.2.48"},
                            {"notes", ""}}));
    // Dvořák was added second but gets document 1001, so numbering does not follow insertion
    // order. The last column shows that only the Z document points to a parent document; it
    // repeats the patient of the A document before it.
    EXPECT_THAT(rows("SELECT typ_vety, cislo_dokladu, poradi_v_davce, cislo_pojistence, icp, variabilni_symbol, "
                     "zakladni_diagnoza, celkem_body, celkem_cena_kc, nadrazeny_doklad_id IS NOT NULL "
                     "FROM davka_doklady ORDER BY poradi_v_davce"),
                ElementsAre("A|1001|1|6001011234|21345001|765432|I10|10|11.20|0",
                            "A|1002|2|7801211234|21345001|765432|I10|360|403.20|0",
                            "Z|1003|3|7801211234|21345001|765432|I10|0|12.50|1"));
    EXPECT_THAT(rows("SELECT pocet, body, diagnoza, cislo_pojistence FROM davka_vykony ORDER BY id"),
                ElementsAre("1|10|I10|6001011234", "9|270|I10|7801211234", "3|90|I10|7801211234"));
    EXPECT_THAT(rows("SELECT kod_diagnozy FROM davka_diagnozy"), ElementsAre("E11"));
    EXPECT_THAT(rows("SELECT skupina_ltpr, kod_polozky, uhrada_kc FROM davka_polozky_l"),
                ElementsAre("3|0012345|12.50"));

    EXPECT_EQ(link_of("ambulantni_vykony", many), "U|2026|1|1002");
    EXPECT_EQ(link_of("ambulantni_vykony", other), "U|2026|1|1001");
    EXPECT_EQ(link_of("ambulantni_zulp_zum", item), "U|2026|1|1003");
    EXPECT_EQ(link_of("ambulantni_vykony", billed), "U|2026|99|NULL");
    // The three skipped rows must have no mark at all, not even a partial one, or a later batch
    // for their month or insurer could miss them.
    for (const auto untouched : {april, not_billable, other_insurer}) {
        EXPECT_EQ(link_of("ambulantni_vykony", untouched), "NULL|NULL|NULL|NULL");
    }

    const json detail = call("get_billing_batch_detail", {{"batchId", batch["id"]}});
    EXPECT_THAT(detail, Has({{"batch", {{"batchNumber", 1}}}}));
    EXPECT_EQ(detail["documents"].size(), 3u);
    EXPECT_EQ(detail["documents"][1]["procedures"].size(), 2u);
    const std::string text = detail["kdavkaExportText"];
    EXPECT_THAT(text, StartsWith("DP98000000000000202603     1  3        370            426.901"));
    // Each record ends with a newline, so the count is one header, three documents, three
    // procedure lines, one secondary diagnosis and one item: nine in all.
    EXPECT_EQ(std::ranges::count(text, '\n'), 1 + 3 + 3 + 1 + 1);
    EXPECT_EQ(error_of("get_billing_batch_detail", {{"batchId", 999}}), "Dávka ID 999 nebyla nalezena.");

    // Nothing is due twice.
    EXPECT_EQ(error_of("create_billing_batch", request({{"skipIfEmpty", true}})), "EMPTY_BATCH_SKIPPED");
    EXPECT_EQ(count("davky"), 1);
    // Without skipIfEmpty an empty month still produces a numbered batch with no documents. The
    // version typed by the user is trimmed and cut to ten characters, so 6.2.50-beta-1 becomes
    // 6.2.50-bet, and it is also stored as the parameter for later batches.
    EXPECT_THAT(call("create_billing_batch", request({{"vzpDrVersion", " 6.2.50-beta-1 "}})),
                Has({{"batchNumber", 2}, {"documentCount", 0}, {"vzpDrVersion", "6.2.50-bet"}}));
    EXPECT_THAT(rows("SELECT hodnota FROM parametry WHERE klic = 'verze_dr_vzp'"), ElementsAre("6.2.50-bet"));
    EXPECT_EQ(count("davka_vykony"), 3);
}

TEST_F(BatchCreationTest, RefusalsWriteNothing) {
    const auto patient = add_patient();
    add_procedure(patient, add_visit(patient, "2026-03-02"), "2026-03-02");
    call("create_billing_batch", request({{"batchNumber", 4}, {"insuranceKind", "1"}}));
    // This second procedure is due while the refusals run. A refusal that had already started
    // billing would mark it, and the checksum comparison at the end would show that.
    add_procedure(patient, add_visit(patient, "2026-03-03"), "2026-03-03");
    const auto before = checksums();
    // Batch number 4 was used by the call above, so asking for it again in the same year must
    // fail. The padded word for a self-payer shows that the kind is trimmed and recognised as
    // text, not only as the code 9.
    const std::pair<json, std::string> refusals[] = {
        {request({{"batchNumber", 4}}), "Chyba při zakládání dávky: číslo dávky 4 je v roce 2026 již použito."},
        {request({{"month", 13}}), "Chyba při zakládání dávky: neplatné období."},
        {request({{"insuranceKind", " Samoplátce "}}),
         "Samoplátci (druh pojištění 9) hradí péči přímo a nevykazují se v dávkách zdravotním pojišťovnám."},
    };
    for (const auto& [input, text] : refusals) EXPECT_EQ(error_of("create_billing_batch", input), text);
    EXPECT_THAT(error_of("create_billing_batch", {{"input", {{"insuranceCode", "111"}}}}), HasSubstr("invalid args"));
    EXPECT_EQ(checksums(), before);
}

// Whichever write fails, the care stays free and no batch is left behind.
TEST_F(BatchCreationTest, AFailedWriteLeavesEverythingAsItWas) {
    const auto patient = add_patient();
    const auto visit = add_visit(patient, "2026-03-02", {{"vedlejsi_diagnozy", "E11"}});
    add_procedure(patient, visit, "2026-03-02");
    add_item(patient, visit, "2026-03-02");
    // Both care rows are dated in March, so this February batch is empty and leaves them due. It
    // runs before the snapshot, so its own writes belong to the expected state.
    call("create_billing_batch", request({{"month", 2}}));
    const auto before = checksums();
    // The list names one insert or update for each step of building a batch, from the batch row to
    // the marks on the care and the final totals. A new table written by batch creation needs an
    // entry here, and the care above must contain a row that reaches that write.
    for (const char* write : {"INSERT ON davky", "INSERT ON davka_doklady", "INSERT ON davka_vykony",
                              "INSERT ON davka_diagnozy", "INSERT ON davka_polozky_l", "UPDATE ON ambulantni_vykony",
                              "UPDATE ON ambulantni_zulp_zum", "UPDATE ON davka_doklady", "UPDATE ON davky"}) {
        fail_on(write);
        EXPECT_THAT(error_of("create_billing_batch", request()), StartsWith("Chyba při zakládání dávky: ")) << write;
        // The failure has to be lifted before the next round arms a different one, and before the
        // final call, which must succeed.
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }
    // After nine failed attempts the care is still due and bills normally: one document for the
    // procedure and one for the item.
    EXPECT_THAT(call("create_billing_batch", request()), Has({{"documentCount", 2}}));
}

// Four stations ask for the same month at the same time. Exactly one may bill the 30 procedures;
// the others must find nothing left, and skipIfEmpty keeps them from adding empty batches that
// would break the count of one. Their replies are not checked, because which station wins is a
// matter of timing.
TEST_F(BatchCreationTest, WorkstationsCreatingAtOnceBillCareOnce) {
    for (int i = 0; i < 30; ++i) {
        const auto patient = add_patient(fmt::format("Pacient{}", i), fmt::format("80010{:04}", i));
        add_procedure(patient, add_visit(patient, "2026-03-02"), "2026-03-02");
    }
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 4; ++i) stations.push_back(another_workstation());
    std::vector<std::thread> threads;
    // The vector of stations is complete before the first thread starts. The lambdas hold
    // references to its elements, so a later push_back could leave them dangling.
    for (auto& station : stations) {
        threads.emplace_back([&station] { station->run("create_billing_batch", request({{"skipIfEmpty", true}})); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count("davka_vykony"), 30);
    EXPECT_EQ(count("davky"), 1);
    EXPECT_EQ(count("ambulantni_vykony WHERE stav_vyuctovani = 'U' AND davka_cislo = 1"), 30);
}

// Each round races six stations that both repair the database structure and bill. Three create
// batches for April, May and June, and three move one document each out of the March batch. The
// round uses its own year, 2030 to 2049, so its counts are not mixed with those of earlier rounds.
// A station may succeed or be told that another one holds the record, but the batch count, the
// batch numbers and the billed lines must agree in either case.
TEST_F(BatchCreationTest, WorkstationsCreatingAtOnceWhileTheCareIndexesAreFirstBuilt) {
    for (int round = 0; round < 20; ++round) {
        const int year = 2030 + round;
        for (int month = 3; month <= 6; ++month) {
            for (int i = 0; i < 3; ++i) {
                // Round, month and index are all part of the birth number, so no two patients
                // share one. Round 0, month 3, index 0 gives 8000030000.
                const auto patient = add_patient("Pacient", fmt::format("80{:02}{:02}{:04}", round, month, i));
                const std::string date = fmt::format("{}-{:02}-02", year, month);
                add_procedure(patient, add_visit(patient, date), date);
            }
        }
        // This is the March batch of the round. It takes the three March procedures, one per
        // patient, which gives the three documents that the corrective requests split between
        // them.
        const auto source = call("create_billing_batch", request({{"year", year}}))["id"].get<std::int64_t>();
        const auto documents =
            db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM davka_doklady WHERE davka_id = ? ORDER BY id", source);
        ASSERT_EQ(documents.size(), 3u);
        // A database that an older program left without them: the stations build them as they connect.
        db.execute("ALTER TABLE ambulantni_vykony DROP INDEX IF EXISTS idx_amb_vyk_datum");
        db.execute("ALTER TABLE ambulantni_zulp_zum DROP INDEX IF EXISTS idx_amb_zulp_datum");

        std::vector<std::unique_ptr<Workstation>> stations;
        std::vector<std::pair<std::string, json>> requests;
        for (int i = 0; i < 3; ++i) {
            requests.emplace_back("create_billing_batch", request({{"year", year}, {"month", 4 + i}}));
            requests.emplace_back(
                "create_corrective_batch_from_documents",
                json{{"input",
                      {{"sourceBatchId", source}, {"documentIds", {documents[i]}}, {"removeFromSourceBatch", true}}}});
        }
        // The replies are sized before the threads start, and each thread writes only to its own
        // index, so no lock is needed. The index is captured by value because the loop variable
        // changes while the threads run.
        std::vector<Reply> replies(requests.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < requests.size(); ++i) stations.push_back(another_workstation());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            threads.emplace_back([&, i] {
                AppState& state = stations[i]->state();
                // The database is prepared inside the thread, not beforehand, so building the
                // dropped indexes overlaps with the billing of the other stations.
                state.prepare_database(state.database.get().pool->acquire());
                replies[i] = stations[i]->run(requests[i].first, requests[i].second);
            });
        }
        for (auto& thread : threads) thread.join();

        std::size_t made = 0;
        for (std::size_t i = 0; i < replies.size(); ++i) {
            // A refusal is acceptable only with the message that another station is working with
            // the record. Any other error text fails the test and names the command and the round.
            if (replies[i].ok) {
                ++made;
            } else {
                EXPECT_THAT(replies[i].text, HasSubstr("Se záznamem právě pracuje jiná stanice; nic se "))
                    << requests[i].first << " in round " << round;
            }
        }
        // The expected rows are the successful requests plus the source batch. If all six succeed,
        // both counts are 7; a smaller distinct count would mean that two batches share a number.
        EXPECT_THAT(rows(fmt::format("SELECT COUNT(*), COUNT(DISTINCT cislo_davky) FROM davky WHERE rok = {}", year)),
                    ElementsAre(fmt::format("{0}|{0}", made + 1)))
            << round;
        // Each procedure here has a single piece and so a single line. A document that was copied
        // to a corrective batch but also stayed in the source would make the lines outnumber the
        // marked care.
        EXPECT_EQ(db.one<std::int64_t>("SELECT COUNT(*) FROM davka_vykony l JOIN davka_doklady k ON k.id = l.doklad_id "
                                       "JOIN davky d ON d.id = k.davka_id WHERE d.rok = ?",
                                       year),
                  count(fmt::format("ambulantni_vykony WHERE YEAR(datum) = {} AND stav_vyuctovani = 'U'", year)))
            << "care billed twice in round " << round;
    }
}

TEST_F(BatchCreationTest, BulkRunMakesABatchPerCombinationAndRemembersTheChoice) {
    const auto public_patient = add_patient("Veřejný", "780121/1234");
    const auto contract_patient = add_patient("Smluvní", "6001011234", {{"typ_pojisteni", "2"}});
    add_procedure(public_patient, add_visit(public_patient, "2026-03-02"), "2026-03-02");
    add_procedure(contract_patient, add_visit(contract_patient, "2026-03-02"), "2026-03-02");
    // The blank insurer and kind 9, the self-payers, do not count, so one insurer, two types and
    // two kinds make four combinations. Only type 98 has care, one patient for each kind, so two
    // batches are made and the two combinations of type 81 are skipped.
    const json input = {{"username", "TALVORAN"},
                        {"insurerCodes", {"111", " "}},
                        {"batchTypes", {"98", "81"}},
                        {"insuranceKinds", {"1", "2", "9"}},
                        {"workplaceIds", {1}},
                        {"year", 2026},
                        {"month", 3},
                        {"batchCharacter", ""}};
    const json result = call("generate_bulk_billing_batches", {{"input", input}});
    EXPECT_THAT(result, Has({{"checkedCombinations", 4},
                             {"skippedEmptyCombinations", 2},
                             {"summaryMessage",
                              "Vytvořené dávky: #1 (ZP 111, typ P98, DDPP 1, 1 dokl.), #2 (ZP 111, typ P98, DDPP 2, 1 "
                              "dokl.)."}}));
    EXPECT_EQ(result["createdBatches"].size(), 2u);
    // The run also saves the chosen types and workplaces to the user's account, with list entries
    // separated by newlines. The name was sent in capitals and still reached account 1.
    EXPECT_THAT(rows("SELECT vyber_typu_davek, vyber_pracovist_davky FROM uzivatele WHERE id = 1"),
                ElementsAre("98\n81|1"));
    json no_insurer = input;
    no_insurer["insurerCodes"] = json::array();
    EXPECT_EQ(error_of("generate_bulk_billing_batches", {{"input", no_insurer}}),
              "Zaškrtněte alespoň jednu zdravotní pojišťovnu.");
    // The same input again finds all care marked, so it reports that there is nothing to bill and
    // does not fail.
    EXPECT_THAT(call("generate_bulk_billing_batches", {{"input", input}}),
                Has({{"summaryMessage", "Nebyla vytvořena žádná dávka: není co vyúčtovat."}}));
}

// Day care is priced per procedure, its own price first, else the insurer's, and never taken by ordinary batches.
TEST_F(BatchCreationTest, DayCareIsPricedPerProcedureAndBilledOnlyAsDayCare) {
    const std::int64_t workplace = 5;
    db.execute(
        "INSERT INTO pracoviste (id, nazev, icz, icp, odbornost_kod, typ_pracoviste) "
        "VALUES (5, 'Stacionář', '21345678', '21345009', '6J6', 'Jednodenní péče')");
    const auto patient = add_patient();
    const auto visit = add_visit(patient, "2026-03-02");
    // Two pieces at their own price of 99.50 make 199.00. The expected total of 349.00 leaves
    // 150.00 to come from the two procedures that have no price of their own.
    const auto own = add_procedure(patient, visit, "2026-03-02",
                                   {{"pracoviste_id", workplace}, {"cena_jednodenni_kc", 99.5}, {"pocet", 2}});
    const auto listed =
        add_procedure(patient, visit, "2026-03-03", {{"pracoviste_id", workplace}, {"kod_vykonu", "06318"}});
    const auto unknown = add_procedure(patient, visit, "2026-03-04", {{"pracoviste_id", workplace}});
    const auto ordinary = add_procedure(patient, visit, "2026-03-05");

    // The ordinary batch runs first, while all four procedures are due, and takes only the one
    // without workplace 5. Its 30 points prove that none of the day care slipped in.
    EXPECT_THAT(call("create_billing_batch", request()), Has({{"documentCount", 1}, {"totalPoints", 30}}));
    EXPECT_EQ(count("ambulantni_vykony WHERE stav_vyuctovani = 'U'"), 1);
    // The day care flag outweighs the requested type: 81 is asked for and 98 comes back. Points
    // stay at zero because the amount is built from prices, not from points.
    const json batch = call("create_billing_batch", request({{"isDayCareBatch", true}, {"batchType", "81"}}));
    EXPECT_THAT(batch,
                Has({{"batchType", "98"}, {"documentCount", 1}, {"totalPoints", 0}, {"totalAmountKc", "349.00"}}));
    EXPECT_THAT(
        rows("SELECT icp, celkem_body, celkem_cena_kc FROM davka_doklady WHERE davka_id = " + batch["id"].dump()),
        ElementsAre("21345009|0|349.00"));
    for (const auto id : {own, listed, unknown})
        EXPECT_THAT(link_of("ambulantni_vykony", id), StartsWith("U|2026|2|")) << id;
    EXPECT_THAT(link_of("ambulantni_vykony", ordinary), StartsWith("U|2026|1|"));
}

// Capitation bills each open registration of a capitation workplace once, at the insurer's fee.
TEST_F(BatchCreationTest, CapitationBillsEachRegistrationOnce) {
    db.execute("UPDATE pojistovny SET kapitacni_poplatek = 56.50 WHERE TRIM(kod) = '111'");
    // The capitation tests here make this call before they write zahrnout_do_kapitace; keep that
    // order in new ones.
    cash::ensure_facility_eet_columns(db);
    db.execute("UPDATE pracoviste SET zahrnout_do_kapitace = 1 WHERE id = 1");
    const auto add_registration = [&](std::int64_t patient, std::string_view from, const Assignments& more = {}) {
        const auto id = db.insert("registrace_kapitace",
                                  {{"pacient_id", patient}, {"pracoviste_id", 1}, {"datum_registrace", from}});
        if (!more.empty()) db.update("registrace_kapitace", more, "id = ?", id);
        return id;
    };
    // Only the first two registrations are due for March 2026, and the second starts on the last
    // day of the month to test that edge. The others are left out in turn because they start a day
    // too late, ended in February, already carry a billing mark, or belong to insurance kind 2.
    add_registration(add_patient("Zelený", "780121/1234"), "2020-01-01");
    add_registration(add_patient("Adámek", "6001011234"), "2026-03-31");
    add_registration(add_patient("Budoucí", "6001021234"), "2026-04-01");
    add_registration(add_patient("Ukončený", "6001031234"), "2019-01-01",
                     {{"datum_ukonceni_registrace", "2026-02-28"}});
    add_registration(add_patient("Vyúčtovaný", "6001041234"), "2019-01-01", {{"drok", 2026}, {"dcid", 7}});
    add_registration(add_patient("Smluvní", "6001051234", {{"typ_pojisteni", "2"}}), "2019-01-01");

    // Settles the data interface version, which the failures below leave as it is.
    EXPECT_EQ(error_of("create_billing_batch", request({{"skipIfEmpty", true}})), "EMPTY_BATCH_SKIPPED");
    const auto before = checksums();
    for (const char* write : {"INSERT ON davky", "INSERT ON davka_doklady", "INSERT ON davka_registrace",
                              "UPDATE ON registrace_kapitace"}) {
        fail_on(write);
        EXPECT_THAT(error_of("create_billing_batch", request({{"batchType", "80"}, {"insuranceKind", "1"}})),
                    StartsWith("Chyba při zakládání dávky: "))
            << write;
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }

    const json bulk = {{"insurerCodes", {"111"}}, {"batchTypes", {"80"}}, {"insuranceKinds", {"1"}},
                       {"workplaceIds", {1}},     {"year", 2026},         {"month", 3},
                       {"batchCharacter", ""}};
    const json made = call("generate_bulk_billing_batches", {{"input", bulk}});
    EXPECT_THAT(made, Has({{"checkedCombinations", 1}, {"skippedEmptyCombinations", 0}}));
    // Two registrations at the fee of 56.50 make 113.00. They share one H document, and its lines
    // are ordered by surname, so Adámek precedes Zelený although he was added later.
    EXPECT_THAT(rows("SELECT typ_davky, druh_pojisteni, celkem_fin_kc FROM davky"), ElementsAre("80|1|113.00"));
    EXPECT_THAT(rows("SELECT typ_vety, cislo_dokladu, celkem_cena_kc, celkem_body FROM davka_doklady"),
                ElementsAre("H|1001|113.00|0"));
    EXPECT_THAT(rows("SELECT poradi_radku, cislo_pojistence, prijmeni, cena_kapitace_kc FROM davka_registrace "
                     "ORDER BY poradi_radku"),
                ElementsAre("1|6001011234|Adámek|56.50", "2|7801211234|Zelený|56.50"));
    EXPECT_EQ(count("registrace_kapitace WHERE drok = 2026 AND dcid = 1 AND dpob IS NOT NULL"), 2);
    const json detail = call("get_billing_batch_detail", {{"batchId", made["createdBatches"][0]["id"]}});
    EXPECT_EQ(detail["kdavkaExportText"],
              "DP80000000000000202603     1  1                             180:6.2.48                  \r\n"
              "H11121345001   1001202603001 \r\n"
              "I   1Adámek                        Jan                     600101123431032026 \r\n"
              "I   2Zelený                        Jan                     780121123401012020 \r\n");
    EXPECT_THAT(call("generate_bulk_billing_batches", {{"input", bulk}}),
                Has({{"summaryMessage", "Nebyla vytvořena žádná dávka: není co vyúčtovat."}}));
}

// With workplace 1 taken out of capitation, workplaces 3 and 4 both qualify and the lower id gives
// the batch its facility number. No registration exists, so this also relies on empty batches
// being created when skipIfEmpty is not set.
TEST_F(BatchCreationTest, ACapitationBatchBelongsToTheFirstWorkplaceInCapitation) {
    cash::ensure_facility_eet_columns(db);
    db.execute("UPDATE pojistovny SET icz_smluvni = '' WHERE TRIM(kod) = '111'");
    db.execute("UPDATE pracoviste SET zahrnout_do_kapitace = 0 WHERE id = 1");
    db.execute(
        "INSERT INTO pracoviste (id, icz, icp, odbornost_kod, nazev, zahrnout_do_kapitace) VALUES "
        "(3, '31345678', '31345001', '001', 'Praktik', 1), (4, '41345678', '41345001', '001', 'Druhý', 1)");
    const json batch = call("create_billing_batch", request({{"batchType", "80"}, {"insuranceKind", "1"}}));
    EXPECT_THAT(rows(fmt::format("SELECT icz FROM davky WHERE id = {}", batch["id"].get<std::int64_t>())),
                ElementsAre("31345678"));
}

// This is the same race as for procedures, but over registrations, which are marked through drok
// and dcid. One batch must hold all 20 lines, and the stations that come too late must leave no
// batch behind.
TEST_F(BatchCreationTest, WorkstationsBillingCapitationAtOnceBillEachRegistrationOnce) {
    cash::ensure_facility_eet_columns(db);
    db.execute("UPDATE pracoviste SET zahrnout_do_kapitace = 1 WHERE id = 1");
    for (int i = 0; i < 20; ++i) {
        db.insert("registrace_kapitace",
                  {{"pacient_id", add_patient(fmt::format("Pacient{}", i), fmt::format("80010{:04}", i))},
                   {"pracoviste_id", 1},
                   {"datum_registrace", "2025-01-01"}});
    }
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 4; ++i) stations.push_back(another_workstation());
    std::vector<std::thread> threads;
    for (auto& station : stations) {
        threads.emplace_back([&station] {
            station->run("create_billing_batch", request({{"batchType", "80"}, {"skipIfEmpty", true}}));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count("davky"), 1);
    EXPECT_EQ(count("davka_registrace"), 20);
    EXPECT_EQ(count("registrace_kapitace WHERE drok = 2026 AND dcid = 1"), 20);
}

// Opening the batch fills the lines of an item document once, and prices what has no price from the codebook.
TEST_F(BatchCreationTest, OpeningABatchFillsAndPricesItsItemLinesOnce) {
    db.execute(
        "INSERT INTO cis_vzp_pzt (kod, nazev, max_uhrada_vzp, konecna_cena_mfc) VALUES ('0012345', 'Obvaz', 0, 18.9)");
    const auto patient = add_patient("Novák", "780121/1234");
    const auto visit = add_visit(patient, "2026-03-02");
    add_procedure(patient, visit, "2026-03-02");
    const auto item = add_item(patient, visit, "2026-03-02");
    // The zero price forces a lookup in the codebook. Its first price is zero too, so the other
    // one applies: 18.90 for 1.5 units is 28.35.
    db.execute("UPDATE ambulantni_zulp_zum SET cena_uhrada = 0, mnozstvi = 1.5 WHERE id = ?", item);
    const std::int64_t id = call("create_billing_batch", request())["id"];
    // Removing the lines and the document price recreates a batch whose item document was never
    // filled, so the opening below has work to do.
    db.execute("DELETE FROM davka_polozky_l");
    db.execute("UPDATE davka_doklady SET celkem_cena_kc = 0 WHERE typ_vety = 'Z'");

    // The second opening must change nothing. The batch total stays at 33.60 for the procedure
    // plus 28.35 for the item, 61.95, and a second item line or another multiplication by the
    // quantity would alter it.
    for (int opening = 0; opening < 2; ++opening) {
        const json detail = call("get_billing_batch_detail", {{"batchId", id}});
        EXPECT_THAT(detail["documents"][1], Has({{"sentenceType", "Z"}, {"totalPriceKc", "28.35"}}));
        EXPECT_EQ(detail["documents"][1]["zulpItems"].size(), 1u);
        EXPECT_THAT(detail["batch"], Has({{"totalAmountKc", "61.95"}}));
    }
    // The source item receives the price of the whole line, with the quantity already included,
    // not the unit price.
    EXPECT_THAT(rows(fmt::format("SELECT cena_uhrada FROM ambulantni_zulp_zum WHERE id = {}", item)),
                ElementsAre("28.35"));
}

// The whole road: a visit recorded on the card, its batch, and the batch file's bytes as the insurer receives them.
TEST_F(BatchCreationTest, AVisitReachesTheInsurersFileInItsCodePage) {
    const auto patient = add_patient("Šťastný", "780121/1234");
    call("create_patient_visit", {{"input",
                                   {{"patientId", patient},
                                    {"date", "2026-03-05"},
                                    {"time", "08:30"},
                                    {"primaryDiagnosis", "I10"},
                                    {"procedures", {{{"code", "09543"}, {"diagnosis", "I10"}}}}}}});
    const json batch = call("create_billing_batch", request({{"icz", "21345678"}}));
    const json detail = call("get_billing_batch_detail", {{"batchId", batch["id"]}});
    EXPECT_EQ(detail["documents"][0]["patientName"], "Šťastný Jan");
    const std::string bytes = billing::encode_cp852(detail["kdavkaExportText"].get<std::string>());
    // The expected bytes are split into one literal per field, so the padding and width of each
    // column can be read directly: the batch number takes six characters and the amount in the
    // header eighteen. The V line does not repeat diagnosis I10, which already stands on the A
    // line.
    EXPECT_EQ(bytes,
              "D"
              "P"
              "98"
              "21345678"
              "2100"
              "2026"
              "03"
              "     1"
              "  1"
              "         30"
              "             33.60"
              "1"
              "01:6.2.48    "
              "03:6.2.48    "
              " "
              "\r\n"
              "A"
              "   1001"
              " "
              " "
              "  1"
              "111"
              "1"
              "21345001"
              "765432"
              "001"
              "7801211234"
              "I10  "
              "                          "
              "     33.60"
              "     30"
              " "
              "\r\n"
              "V"
              "05032026"
              "09543"
              "1"
              "   "
              "     "
              "     30"
              " "
              "\r\n");
}

}  // namespace
}  // namespace talvoran::test
