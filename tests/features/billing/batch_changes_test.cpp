/*
 * Drives the commands that change a billing batch: the status update with its repricing, saves
 * from two stations, deletion and the exclusion from invoicing. Each test first bills one
 * procedure of 30 points through the fixture, then compares what the tables hold. Checksums taken
 * around forced failures and refused saves show that a command which fails leaves no part of its
 * work behind.
 */
#include "db/error.h"
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class BatchChangesTest : public CommandTest {
protected:
    // The 30 points carry the totals below: at the point value 1.12 the batch comes to 33.60.
    BatchChangesTest() { db.execute("INSERT INTO cis_vykony (kod, nazev, body) VALUES ('09543', 'Kontrola', 30)"); }

    /// Batch 1 of March 2026 with one procedure of the patient.
    json billed_batch() {
        const auto patient = add_patient();
        db.insert(
            "ambulantni_vykony",
            {{"pacient_id", patient}, {"datum", "2026-03-02"}, {"kod_vykonu", "09543"}, {"pojistovna_kod", "111"}});
        return call("create_billing_batch", batch_request());
    }
    std::string header(std::int64_t id) const {
        // Columns come back as one text parted by bars, with NULL spelled out, so an empty text
        // and a missing value stay apart. An id without a batch throws at once.
        return rows(
                   fmt::format("SELECT uhrazeno_kc, uhrazeno_dne, predano_info, poznamky, verze_dr, hodnota_bodu, icz, "
                               "pobocka_kod, celkem_fin_kc FROM davky WHERE id = {}",
                               id))
            .at(0);
    }
};

TEST_F(BatchChangesTest, StatusUpdateStoresPaymentAndRepricesAtANewPointValue) {
    const std::int64_t id = billed_batch()["id"];
    // Point value, version and icz are left out here and must keep what the batch was created
    // with. The amount loses its spaces and takes a decimal point, the date is turned to year
    // first, and the hand-over text is trimmed.
    const json status = {{"batchId", id},
                         {"paidAmountKc", " 1 234,50"},
                         {"paidDate", "5. 3. 2026"},
                         {"submittedInfo", " osobně "},
                         {"notes", ""}};
    EXPECT_EQ(call("update_billing_batch_status", {{"input", status}}), nullptr);
    EXPECT_EQ(header(id), "1234.50|2026-03-05|osobně||6.2.48|1.1200|00000000|0000|33.60");

    json changed = status;
    // An empty amount is stored as 0.00 and an empty date as NULL. The version is trimmed, then
    // cut to ten characters: 6.2.50-bet. The new point value reprices the batch to 30 × 1.05 =
    // 31.50.
    changed.update({{"paidAmountKc", ""},
                    {"paidDate", ""},
                    {"vzpDrVersion", " 6.2.50-beta-1 "},
                    {"pointValue", "1,05"},
                    {"icz", "12345678"}});
    call("update_billing_batch_status", {{"input", changed}});
    EXPECT_EQ(header(id), "0.00|NULL|osobně||6.2.50-bet|1.0500|12345678|1200|31.50");

    // A point value of 0 and a blank version count as not given, so the stored ones and the total
    // stay, while the icz in the same request is still taken.
    changed.update({{"pointValue", "0"}, {"icz", "A1"}, {"vzpDrVersion", " "}});
    call("update_billing_batch_status", {{"input", changed}});
    EXPECT_EQ(header(id), "0.00|NULL|osobně||6.2.50-bet|1.0500|A1|1200|31.50");

    // A failed repricing keeps the old point value too.
    const auto before = checksums();
    // The write that fails belongs to the repricing of the batch's documents, so equal checksums
    // mean that the new point value in the header was undone with it.
    fail_on("UPDATE ON davka_doklady");
    changed["pointValue"] = "2";
    EXPECT_THAT(error_of("update_billing_batch_status", {{"input", changed}}),
                StartsWith("Chyba přepočtu součtů dávky: "));
    stop_failing();
    EXPECT_EQ(checksums(), before);
    changed["submittedInfo"] = std::string(101, 'x');
    // The input still asks for point value 2, yet the error is that of the batch's own update and
    // not of the repricing.
    EXPECT_THAT(error_of("update_billing_batch_status", {{"input", changed}}), StartsWith("Chyba aktualizace dávky: "));
}

// The batch's status sent with what its screen read: a payment that another station recorded meanwhile stays beside
// this station's change of the notes; a field changed at both, the point value too, is refused naming what it holds.
TEST_F(BatchChangesTest, AStatusSavedFromItsReadKeepsWhatAnotherStationStoredMeanwhile) {
    const std::int64_t id = billed_batch()["id"];
    // What a station's screen would hold: the batch's number and its seven editable fields, in the
    // shape that the command takes as `read`.
    const auto read_of = [&](Workstation& station) {
        const json batch = station.call("get_billing_batch_detail", {{"batchId", id}})["batch"];
        json read = {{"batchId", id}};
        for (const char* key :
             {"paidAmountKc", "paidDate", "submittedInfo", "notes", "vzpDrVersion", "pointValue", "icz"})
            read[key] = batch[key];
        return read;
    };
    // Point value and icz are sent only when a change names them; the other fields go back as they
    // were read. The read comes by value, so the caller's stays whole for the `read` argument.
    const auto status_of = [](json read, const json& changes) {
        read.erase("pointValue");
        read.erase("icz");
        read.update(changes);
        return read;
    };
    const auto other = another_workstation();
    // Both stations must read before either saves. Were this read taken after the other's save, it
    // would hold the payment already and nothing would have changed meanwhile.
    const json read = read_of(workstation);
    const json read_there = read_of(*other);
    ASSERT_TRUE(other
                    ->run("update_billing_batch_status",
                          {{"input", status_of(read_there, {{"paidAmountKc", "1530.50"}, {"paidDate", "2026-04-10"}})},
                           {"read", read_there}})
                    .ok);
    // The input carries the old payment, but it equals this station's read and so is no change of
    // its own. Only the notes differ, and only they are written.
    call("update_billing_batch_status", {{"input", status_of(read, {{"notes", "Opraveno"}})}, {"read", read}});
    EXPECT_THAT(header(id), StartsWith("1530.50|2026-04-10||Opraveno|"));

    // Both change the hand-over, and both the point value: the later save is refused, nothing written.
    const json fresh = read_of(*other);
    ASSERT_TRUE(
        other
            ->run("update_billing_batch_status",
                  {{"input", status_of(fresh, {{"submittedInfo", "Poštou"}, {"pointValue", "1,05"}})}, {"read", fresh}})
            .ok);
    const auto before = checksums();
    // The first read is used again on purpose. Its payment and notes are out of date too, but they
    // are sent unchanged, so the hand-over is the one field in conflict.
    EXPECT_THAT(error_of("update_billing_batch_status",
                         {{"input", status_of(read, {{"submittedInfo", "Datovou schránkou"}})}, {"read", read}}),
                StartsWith("Pole „Předání pojišťovně“ mezitím změnila jiná stanice: nyní obsahuje „Poštou“."));
    EXPECT_THAT(
        error_of("update_billing_batch_status", {{"input", status_of(read, {{"pointValue", "1,10"}})}, {"read", read}}),
        StartsWith("Pole „Hodnota bodu“ mezitím změnila jiná stanice: nyní obsahuje „1,05“."));
    EXPECT_EQ(checksums(), before);
    // From a fresh read, as the screen shows the point value, the repricing goes.
    const json now = read_of(workstation);
    call("update_billing_batch_status", {{"input", status_of(now, {{"pointValue", "1,2"}})}, {"read", now}});
    EXPECT_THAT(header(id), StartsWith("1530.50|2026-04-10|Poštou|Opraveno|6.2.48|1.2000|"));
}

// Care of the batch is its number with its year, or with no year and a date in that year.
TEST_F(BatchChangesTest, DeletionFreesTheBatchsCareOnly) {
    const std::int64_t id = billed_batch()["id"];
    const auto patient = add_patient("Dvořák", "6001011234");
    // Each row has status U and number 1, the number of the batch to be deleted, so only the year
    // and the date decide whether it belongs to it.
    const auto care = [&](std::string_view date, const Assignments& link) {
        const auto row = db.insert("ambulantni_vykony", {{"pacient_id", patient},
                                                         {"datum", date},
                                                         {"kod_vykonu", "09543"},
                                                         {"stav_vyuctovani", "U"},
                                                         {"davka_cislo", 1}});
        db.update("ambulantni_vykony", link, "id = ?", row);
        return row;
    };
    // Three cases of the rule: no year with a date in 2026 belongs to the batch; no year with a
    // date in 2025 doesn't; a stored year 2025 keeps the row out although its date is in 2026.
    const auto without_year = care("2026-01-05", {{"davka_rok", std::optional<int>()}});
    const auto last_year = care("2025-12-30", {{"davka_rok", std::optional<int>()}});
    const auto other_year = care("2026-01-07", {{"davka_rok", 2025}});
    const auto trip = db.insert("cesty", {{"pacient_id", patient},
                                          {"datum", "2026-03-03"},
                                          {"stav_vyuctovani", "U"},
                                          {"davka_rok", 2026},
                                          {"davka_cislo", 1}});
    // Given neither batch number nor year; here it is the dcid that the deletion must set back to
    // NULL.
    const auto registration =
        db.insert("registrace_kapitace", {{"pacient_id", patient}, {"dcid", 1}, {"dpob", "0000"}});

    const auto before = checksums();
    // Each write of the deletion fails in turn, whichever come before it. All of them must be
    // undone together, or the batch would not be whole for the next round.
    for (const char* write : {"UPDATE ON cesty", "UPDATE ON ambulantni_vykony", "UPDATE ON registrace_kapitace",
                              "DELETE ON davka_vykony", "DELETE ON davka_doklady", "DELETE ON davky"}) {
        fail_on(write);
        EXPECT_THAT(error_of("delete_billing_batch", {{"batchId", id}}), StartsWith("Chyba při mazání dávky: "))
            << write;
        stop_failing();
        EXPECT_EQ(checksums(), before) << write;
    }

    EXPECT_EQ(call("delete_billing_batch", {{"batchId", id}}), nullptr);
    EXPECT_EQ(count("davky"), 0);
    EXPECT_EQ(count("davka_doklady"), 0);
    EXPECT_EQ(count("davka_vykony"), 0);
    // The two are the procedure billed by the fixture and the row without a year.
    EXPECT_EQ(count("ambulantni_vykony WHERE stav_vyuctovani IS NULL AND davka_cislo IS NULL"), 2);
    EXPECT_THAT(rows(fmt::format("SELECT stav_vyuctovani FROM ambulantni_vykony WHERE id = {}", without_year)),
                ElementsAre("NULL"));
    for (const auto kept : {last_year, other_year}) {
        EXPECT_THAT(rows(fmt::format("SELECT davka_cislo FROM ambulantni_vykony WHERE id = {}", kept)),
                    ElementsAre("1"));
    }
    EXPECT_THAT(rows(fmt::format("SELECT stav_vyuctovani FROM cesty WHERE id = {}", trip)), ElementsAre("NULL"));
    EXPECT_THAT(rows(fmt::format("SELECT dcid FROM registrace_kapitace WHERE id = {}", registration)),
                ElementsAre("NULL"));
    // Gone, as another station may have deleted it meanwhile: it says so and frees nothing more.
    EXPECT_EQ(error_of("delete_billing_batch", {{"batchId", id}}), deleted_before);
}

TEST_F(BatchChangesTest, InvoicingExclusion) {
    const std::int64_t id = billed_batch()["id"];
    // Beside the batch of 2026 these make one old batch of 111, one old batch of 201, and one of
    // 2024, which lies on the limit.
    for (const auto& [year, insurer] : {std::pair{2023, "111"}, {2022, "201"}, {2024, "111"}}) {
        db.insert("davky", {{"pojistovna_kod", insurer},
                            {"typ_davky", "98"},
                            {"icz", "1"},
                            {"rok", year},
                            {"mesic", 1},
                            {"cislo_davky", 1}});
    }
    call("set_billing_batch_exclude_invoicing", {{"batchId", id}, {"excluded", true}});
    EXPECT_EQ(count("davky WHERE nefakturovat = 1"), 1);
    call("set_billing_batch_exclude_invoicing", {{"batchId", id}, {"excluded", false}});
    // The result counts the batches newly excluded. The insurer's code is trimmed and the year
    // 2024 itself isn't before the limit, so only 111 of 2023 is taken.
    EXPECT_EQ(call("bulk_exclude_old_unbilled_batches", {{"beforeYear", 2024}, {"insurerCode", " 111 "}}), 1);
    // ALL reaches every insurer, but 111 of 2023 is excluded already and isn't counted again,
    // which leaves 201 of 2022.
    EXPECT_EQ(call("bulk_exclude_old_unbilled_batches", {{"beforeYear", 2024}, {"insurerCode", "ALL"}}), 1);
    // Without an insurer nothing is left to exclude: the batches of 2024 and 2026 are not older
    // than the limit.
    EXPECT_EQ(call("bulk_exclude_old_unbilled_batches", {{"beforeYear", 2024}}), 0);
    EXPECT_EQ(count("davky WHERE nefakturovat = 1"), 2);
}

}  // namespace
}  // namespace talvoran::test
