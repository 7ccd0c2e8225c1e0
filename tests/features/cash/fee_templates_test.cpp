/*
 * Checks the list of fee templates that the cash commands read, save and delete. Reading a
 * patient's receipts also prepares the list: it fills an empty table with the 15 default fees and
 * drops duplicates. Saving and deleting answer with the resulting list, so many tests check that
 * answer and then the table itself. A save may also carry the fee as the caller read it, which
 * lets the command refuse a change that would overwrite another station's.
 */
#include "cash_fixture.h"

namespace talvoran::test {
namespace {

using FeeTemplatesTest = CashTest;

// Keeps the order of the list, which the ordering test depends on. A fee without a purpose makes
// at() throw and fails the test.
std::vector<std::string> names_of(const json& templates) {
    std::vector<std::string> names;
    for (const json& fee : templates) names.push_back(fee.at("purpose"));
    return names;
}

TEST_F(FeeTemplatesTest, AFreshDatabaseGetsTheFullTablesAndTheDefaultFees) {
    const json overview = call("get_patient_cash_receipts", {{"patientId", patient}});
    ASSERT_EQ(overview.at("feeTemplates").size(), 15u);
    EXPECT_EQ(overview.at("feeTemplates").at(0),
              json({{"id", 1}, {"purpose", "Potvrzení pro řidičský průkaz"}, {"amount", 500.0}, {"sortOrder", 1}}));
    EXPECT_EQ(overview.at("feeTemplates").at(14).at("purpose"), "Konzultace a vyšetření samoplátce");
    // The migration's table lacked the payer columns.
    EXPECT_EQ(count("information_schema.columns WHERE table_schema = DATABASE() AND table_name = "
                    "'pokladni_doklady' AND column_name LIKE 'platce\\_%'"),
              7);
    // A second read must not add the defaults again: the count stays 15, not 30.
    call("get_patient_cash_receipts", {{"patientId", patient}});
    EXPECT_EQ(count("pokladni_cenik"), 15);
}

// Two fees are copies when amount and name agree, ignoring outer spaces and letter case; the
// lowest id survives.
TEST_F(FeeTemplatesTest, DuplicatesByTrimmedNameAndAmountLoseTheirLaterCopies) {
    // Fills the table first, so that default fee 3 exists for the inserted rows to collide with.
    call("get_patient_cash_receipts", {{"patientId", patient}});
    // Row 20 repeats fee 3 exactly and row 21 differs only in spaces and case, so both go. Row 22
    // costs 350 instead of 300 and stays.
    db.execute(
        "INSERT INTO pokladni_cenik (id, nazev, castka, poradi) VALUES (20, 'Výpis ze zdravotní dokumentace', 300, 20),"
        " (21, ' výpis ze zdravotní dokumentace ', 300, 21), (22, 'Výpis ze zdravotní dokumentace', 350, 22)");
    const json templates = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"];
    EXPECT_EQ(db.all<std::int64_t>("SELECT CAST(id AS SIGNED) FROM pokladni_cenik WHERE castka IN (300, 350) AND "
                                   "nazev LIKE '%dokumentace%' ORDER BY id"),
              (std::vector<std::int64_t>{3, 22}));
    // 15 defaults plus 3 inserted rows minus 2 copies.
    EXPECT_EQ(templates.size(), 16u);
}

TEST_F(FeeTemplatesTest, SavesNewAndChangedTemplatesInTheirOrder) {
    // Null, 0 and -1 each mean a new fee. The three saves are alike, so only one "Očkování"
    // remains in the end, its name trimmed.
    for (const json& id : {json(nullptr), json(0), json(-1)})
        call("save_cash_fee_template", {{"input", {{"id", id}, {"purpose", " Očkování "}, {"amount", 150}}}});
    const json templates = call("save_cash_fee_template",
                                {{"input", {{"id", 7}, {"purpose", "Potvrzení"}, {"amount", 99.5}, {"sortOrder", 2}}}});
    // Position 0 comes before the defaults, equal positions go by id, and each save cleans up the copies before it.
    const std::vector<std::string> names = names_of(templates);
    // 15 defaults and one new fee; changing fee 7 adds no row.
    ASSERT_EQ(names.size(), 16u);
    // The new fee was sent without sortOrder and gets 0. Fees 2 and 7 share position 2, so the
    // lower id comes first, and fee 3 follows at position 3.
    EXPECT_EQ(std::vector(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"Očkování", "Potvrzení pro řidičský průkaz",
                                        "Vstupní / periodická prohlídka do zaměstnání", "Potvrzení",
                                        "Výpis ze zdravotní dokumentace"}));
    EXPECT_EQ(rows("SELECT nazev, castka, poradi FROM pokladni_cenik WHERE id = 7"),
              std::vector<std::string>{"Potvrzení|99.50|2"});
    // A fee gone meanwhile stays gone.
    EXPECT_EQ(error_of("save_cash_fee_template", {{"input", {{"id", 999}, {"purpose", "Nic"}, {"amount", 1}}}}),
              "Záznam mezitím smazala jiná stanice; nic se neuložilo.");
    // The answer is the list after the deletion: 16 less 1, with the new fee still in it.
    EXPECT_EQ(call("delete_cash_fee_template", {{"templateId", 7}}).size(), 15u);
}

// The save compares three values for a field: the one read, the one sent and the one stored now.
TEST_F(FeeTemplatesTest, AFeeChangedElsewhereSinceTheListWasReadIsRefused) {
    json read;
    const json fees = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"];
    for (const json& fee : fees)
        if (fee["id"] == 7) read = fee;
    // Without this stop a missing fee 7 would leave read null, and assigning a key to a null json
    // silently makes it an object.
    ASSERT_TRUE(read.is_object());
    json first = read;
    first["amount"] = 250.5;
    call("save_cash_fee_template", {{"input", first}, {"read", read}});

    json second = read;
    second["amount"] = 260;
    // Read as the default amount, sent as 260, but stored as 250.5 by now: the amount conflicts.
    // The message writes it with a decimal comma.
    EXPECT_THAT(error_of("save_cash_fee_template", {{"input", second}, {"read", read}}),
                StartsWith("Pole „Částka (Kč)“ mezitím změnila jiná stanice: nyní obsahuje „250,5“."));
    // Another field from the same read still goes in, over the fee as stored now.
    json other = first;
    other["purpose"] = "Potvrzení";
    call("save_cash_fee_template", {{"input", other}, {"read", read}});
    EXPECT_EQ(rows("SELECT CONCAT(nazev, '|', castka) FROM pokladni_cenik WHERE id = 7"),
              std::vector<std::string>{"Potvrzení|250.50"});
}

// Positions are guarded like other fields, so two stations reordering at once cannot mix their
// moves.
TEST_F(FeeTemplatesTest, AMoveFromAStaleOrderIsRefusedWhereAnotherStationMovedTheFee) {
    const json seen_here = call("get_patient_cash_receipts", {{"patientId", 0}})["feeTemplates"];
    const auto other = another_workstation();
    // The other station moves fee 2 below fee 3.
    const json two = with_id(seen_here, 2);
    const json three = with_id(seen_here, 3);
    // Both fees stand at position 2 between these saves. Moving fee 3 leaves fee 2's own position
    // as read, so the second save is not stale.
    ASSERT_TRUE(save_over(*other, "save_cash_fee_template", three, {{"sortOrder", 2}}).ok);
    ASSERT_TRUE(save_over(*other, "save_cash_fee_template", two, {{"sortOrder", 3}}).ok);

    // This station's move of fee 2 up, from the order it read, is refused; the other's move stays whole.
    EXPECT_THAT(save_over(workstation, "save_cash_fee_template", two, {{"sortOrder", 1}}).text,
                StartsWith("Pole „Pořadí“ mezitím změnila jiná stanice: nyní obsahuje „3“."));
    EXPECT_EQ(rows("SELECT CONCAT(id, ':', poradi) FROM pokladni_cenik WHERE id IN (2, 3) ORDER BY id"),
              (std::vector<std::string>{"2:3", "3:2"}));
}

TEST_F(FeeTemplatesTest, RefusesABlankNameAndReportsFailedWrites) {
    // The name consists of a space and a no-break space, so trimming has to cover more than ASCII
    // blanks.
    EXPECT_EQ(error_of("save_cash_fee_template", {{"input", {{"purpose", " \u00a0"}, {"amount", 1}}}}),
              "Zadejte prosím název šablony poplatku (účel platby).");
    EXPECT_EQ(count("pokladni_cenik"), 15);  // the refused call still prepared the list
    // An amount sent as text is refused, not converted, and one left out has no default.
    EXPECT_THAT(error_of("save_cash_fee_template", {{"input", {{"purpose", "Výpis"}, {"amount", "150"}}}}),
                StartsWith("invalid args `input` for command `save_cash_fee_template`: "));
    EXPECT_THAT(error_of("save_cash_fee_template", {{"input", {{"purpose", "Výpis"}}}}), HasSubstr("amount"));

    // The list already holds its fees, so the insert that fails is the save's own. Without an id
    // the save inserts and with id 3 it updates, which is why each has its own message.
    fail_on("INSERT ON pokladni_cenik");
    EXPECT_THAT(error_of("save_cash_fee_template", {{"input", {{"purpose", "Výpis"}, {"amount", 1}}}}),
                forced_failure("Chyba při ukládání šablony poplatku: "));
    fail_on("UPDATE ON pokladni_cenik");
    EXPECT_THAT(error_of("save_cash_fee_template", {{"input", {{"id", 3}, {"purpose", "Výpis"}, {"amount", 1}}}}),
                forced_failure("Chyba při úpravě šablony poplatku: "));
    fail_on("DELETE ON pokladni_cenik");
    EXPECT_THAT(error_of("delete_cash_fee_template", {{"templateId", 3}}),
                forced_failure("Chyba při mazání šablony poplatku: "));
    stop_failing();

    Workstation offline;
    EXPECT_EQ(offline.error_of("delete_cash_fee_template", {{"templateId", 3}}), "MariaDB databáze není připojena.");
}

TEST_F(FeeTemplatesTest, AnEmptiedListIsRefilledButADeletedDefaultStaysDeleted) {
    // The list is refilled only when it is empty, not when a single default is missing, so the
    // next read finds 14 fees.
    call("delete_cash_fee_template", {{"templateId", 5}});
    EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("feeTemplates").size(), 14u);
    // Leaves one row, so that the delete command itself empties the list.
    db.execute("DELETE FROM pokladni_cenik WHERE id <> 1");
    // Deleting does not refill: the answer is an empty array. The read after it brings back all
    // 15, including the fee deleted at the start.
    EXPECT_EQ(call("delete_cash_fee_template", {{"templateId", 1}}), json::array());
    EXPECT_EQ(call("get_patient_cash_receipts", {{"patientId", patient}}).at("feeTemplates").size(), 15u);
}

}  // namespace
}  // namespace talvoran::test
