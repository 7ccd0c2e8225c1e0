/*
 * Checks what the receipt overview returns and which receipts may be deleted. Most rows are
 * written straight into the table, because a save would settle the blank, unreadable or missing
 * values whose handling is tested here. The overview is then requested by its command and
 * compared, either in part or by a single count. The deletion test mixes saved receipts with
 * inserted ones that carry fiscal codes, and ends with a delete that the database itself is made
 * to fail.
 */
#include "cash_fixture.h"
#include "core/dates.h"

namespace talvoran::test {
namespace {

using ReceiptOverviewTest = CashTest;

/// A stored row as an older version or a registration left it.
std::int64_t add_receipt(const Db& db, std::int64_t patient, const Assignments& columns) {
    // The patient and, where needed, a date are added to a copy of the caller's columns. The date
    // goes in only if the caller gave none, since an INSERT that names the same column twice is
    // rejected.
    Assignments all = columns;
    all.push_back({"pacient_id", patient});
    const auto is_dated = [](const Assignment& column) { return column.column == "datum_vystaveni"; };
    if (std::ranges::none_of(columns, is_dated)) all.push_back({"datum_vystaveni", "2026-01-05"});
    return db.insert("pokladni_doklady", all);
}

TEST_F(ReceiptOverviewTest, WithoutADatabaseTheOverviewIsEmpty) {
    Workstation offline;
    // The first number of the current year is expected, so the year comes from the clock and the
    // test holds in any year.
    const std::string first = fmt::format("{}-1-0001", local_today().year);
    EXPECT_EQ(offline.call("get_patient_cash_receipts", {{"patientId", 1}}),
              json({{"receipts", json::array()},
                    {"allReceipts", json::array()},
                    {"feeTemplates", json::array()},
                    {"nextReceiptNumber", first},
                    {"nextReceiptNumbersByWorkplace", {{"1", first}}},
                    {"pendingEetCount", 0},
                    {"eetNotice", ""}}));
    EXPECT_EQ(offline.error_of("delete_patient_cash_receipt", {{"patientId", 1}, {"receiptId", 1}}),
              "MariaDB databáze není připojena.");
}

TEST_F(ReceiptOverviewTest, ListsReceiptsNewestFirstWithTheirFallbacks) {
    call("get_patient_cash_receipts", {{"patientId", patient}});
    const std::int64_t other = add_patient("Malá", "805505/1234");
    db.execute(
        "INSERT INTO parametry (klic, hodnota) VALUES ('ico', ' 99999999 ') ON DUPLICATE KEY UPDATE hodnota "
        "= ' 99999999 '");
    // With its own number blank, workplace 2 has to take the one from the general settings, which
    // comes back trimmed as 99999999.
    db.execute("UPDATE pracoviste SET ico = '' WHERE id = 2");
    const std::int64_t older = add_receipt(db, patient, {{"datum_vystaveni", "2025-12-31"}, {"pracoviste_id", 4}});
    const std::int64_t first = add_receipt(db, patient,
                                           {{"ucel_souhrn", "Výpis ze zdravotní dokumentace"},
                                            {"castka_celkem", 300},
                                            {"polozky_json", "nesmysl"},
                                            {"eet_stav", ""},
                                            {"zpusob_uhrady", ""},
                                            {"platce_typ", " "},
                                            {"pracoviste_id", 2}});
    // No patient is added under 999, so this receipt is expected with an empty name and birth
    // number, but still in the list. Its line has no amount and reads as 0.
    const std::int64_t second = add_receipt(db, 999, {{"polozky_json", R"([{"purpose":"X"}])"}});
    const std::int64_t others = add_receipt(db, other, {{"ico_pracoviste", " 123 "}});
    const json overview = call("get_patient_cash_receipts", {{"patientId", patient}});
    // Three receipts share the date 2026-01-05, and among them the higher id comes first; the one
    // from 2025 closes the list. The unreadable lines of the receipt with a summary give way to
    // one line made of that summary and the total of 300, while the oldest receipt has neither and
    // shows no lines.
    EXPECT_THAT(overview, Has({{"receipts", {{{"id", first}}, {{"id", older}}}},
                               {"allReceipts",
                                {{{"id", others}, {"workplaceIco", "123"}, {"patientName", "Malá Jan"}},
                                 {{"id", second},
                                  {"patientName", ""},
                                  {"patientBirthNumber", ""},
                                  {"items", {{{"purpose", "X"}, {"amount", 0.0}}}}},
                                 {{"id", first},
                                  {"workplaceIco", "99999999"},
                                  {"workplaceName", "Ordinace"},
                                  {"items", {{{"purpose", "Výpis ze zdravotní dokumentace"}, {"amount", 300.0}}}},
                                  {"eetStatus", "MIMO_EET"},
                                  {"paymentMethod", "Hotově"},
                                  {"payerType", "PATIENT"},
                                  {"cancelledReceiptId", nullptr},
                                  {"eetSentAt", ""}},
                                 {{"id", older}, {"workplaceName", "Pracoviště 4"}, {"items", json::array()}}}}}));
    // Numbering starts anew each year: this year's first number, whatever year the receipts above were made in.
    const int year = local_today().year;
    EXPECT_EQ(overview.at("nextReceiptNumbersByWorkplace"), json({{"1", fmt::format("{}-1-0001", year)},
                                                                  {"2", fmt::format("{}-2-0001", year)},
                                                                  {"4", fmt::format("{}-4-0001", year)}}));
}

TEST_F(ReceiptOverviewTest, APatientsReceiptsAndThePendingCountReachPastTheNewestThousand) {
    call("get_patient_cash_receipts", {{"patientId", patient}});
    const std::int64_t other = add_patient("Malá", "805505/1234");
    // This receipt is older than the thousand added next, so it is the one that falls out of
    // allReceipts. It must still appear among the patient's own receipts and in the pending count,
    // which therefore cannot be derived from the shortened list.
    add_receipt(db, patient, {{"datum_vystaveni", "2020-01-01"}, {"bkp", "B"}});
    // seq_1_to_1000 is a virtual table of MariaDB's Sequence engine with one row for each number,
    // so a single statement inserts a thousand receipts.
    db.execute("INSERT INTO pokladni_doklady (pacient_id, datum_vystaveni) SELECT ?, '2026-01-05' FROM seq_1_to_1000",
               other);
    const json overview = call("get_patient_cash_receipts", {{"patientId", patient}});
    EXPECT_EQ(overview.at("allReceipts").size(), 1000u);
    EXPECT_EQ(overview.at("receipts").size(), 1u);
    EXPECT_EQ(overview.at("pendingEetCount"), 1);
}

TEST_F(ReceiptOverviewTest, CountsTheReceiptsThatWaitForTheirCode) {
    call("get_patient_cash_receipts", {{"patientId", patient}});
    struct Case {
        Assignments columns;
        bool pending;
    };
    // A receipt waits if it has a bkp without a fik, or the state OFFLINE_BKP in exactly these
    // capitals. A blank bkp counts as none. A cancelled receipt drops out, but one that itself
    // cancels another, known by its storno_doklad_id, waits like a sale.
    for (const auto& [columns, pending] : std::initializer_list<Case>{
             {{{"bkp", "B"}}, true},
             {{{"eet_stav", "OFFLINE_BKP"}}, true},
             {{{"bkp", "B"}, {"storno", true}}, false},
             {{{"bkp", "B"}, {"storno", true}, {"storno_doklad_id", 1}, {"eet_stav", "STORNO"}}, true},
             {{{"bkp", "B"}, {"fik", "F"}}, false},
             {{{"eet_stav", "offline_bkp"}}, false},
             {{{"bkp", " "}}, false},
         }) {
        // One receipt at a time is left in the table, so the count can be only 0 or 1 and speaks
        // for that case alone.
        db.execute("DELETE FROM pokladni_doklady");
        add_receipt(db, patient, columns);
        EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("pendingEetCount"), pending ? 1 : 0)
            << rows("SELECT CONCAT_WS('|', bkp, fik, storno, eet_stav) FROM pokladni_doklady").at(0);
    }
}

TEST_F(ReceiptOverviewTest, DeletesOnlyThePatientsReceiptsWithoutCodes) {
    const std::int64_t other = add_patient("Malá", "805505/1234");
    save();
    const std::int64_t own = last_receipt_id();
    save({{"patientId", other}});
    const std::int64_t foreign = last_receipt_id();
    // The code keeps its surrounding blanks and still protects the receipt. The receipt also
    // belongs to the other patient, yet the refusal below speaks of the code, so that reason takes
    // precedence over ownership.
    const std::int64_t coded = add_receipt(db, other, {{"bkp", " B "}});

    EXPECT_EQ(error_of("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", foreign}}),
              "Chyba při mazání pokladního dokladu: pokladní doklad patří jinému pacientovi, proto se nic nesmazalo");
    EXPECT_EQ(error_of("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", coded}}),
              "Fiskalizovaný pokladní doklad (s FIK/BKP) nelze z evidence smazat. Pro zrušení použijte Storno.");
    EXPECT_EQ(call("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", own}}).at("receipts"),
              json::array());
    // The two left are the other patient's receipts: the one refused for its owner and the one
    // refused for its code.
    EXPECT_EQ(count("pokladni_doklady"), 2);
    // A sale that waits unsigned has neither code and goes; one with only its fiscal code stays.
    const std::int64_t unsigned_sale = add_receipt(db, patient, {{"eet_stav", "OFFLINE_BKP"}});
    const std::int64_t registered = add_receipt(db, patient, {{"fik", "F"}, {"eet_stav", "ODESLANO"}});
    EXPECT_EQ(call("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", unsigned_sale}})
                  .at("receipts")
                  .size(),
              1u);
    EXPECT_THAT(error_of("delete_patient_cash_receipt", {{"patientId", patient}, {"receiptId", registered}}),
                StartsWith("Fiskalizovaný pokladní doklad (s FIK/BKP) nelze z evidence smazat."));
    db.execute("DELETE FROM pokladni_doklady WHERE id = ?", registered);

    // The receipt used here has no codes and is requested under its own patient, so neither
    // refusal above stops it and the request gets as far as the DELETE that is made to fail.
    fail_on("DELETE ON pokladni_doklady");
    EXPECT_THAT(error_of("delete_patient_cash_receipt", {{"patientId", other}, {"receiptId", foreign}}),
                forced_failure("Chyba při mazání pokladního dokladu: "));
}

}  // namespace
}  // namespace talvoran::test
