/*
 * These tests check how stored batches are listed, filtered and summed, without creating any
 * through billing. Batches are inserted straight into the table with fixed values, so every total
 * can be worked out from the number of matching rows. The paged command receives its filters in
 * one input object and returns a page of rows together with totals for the whole filtered set,
 * while the plain list returns all batches at once.
 */
#include "support/command_test.h"

namespace talvoran::test {
namespace {

class BatchListTest : public CommandTest {
protected:
    // Each batch counts for 2 documents, 10 points and 1.50, so 25 of them give the 50, 250 and
    // 37.5 expected below. Overrides are applied afterwards and may replace these defaults.
    std::int64_t add_batch(int year, int month, int number, const Assignments& more = {}) const {
        const auto id = db.insert("davky", {{"pojistovna_kod", "111"},
                                            {"typ_davky", "98"},
                                            {"icz", "1"},
                                            {"rok", year},
                                            {"mesic", month},
                                            {"cislo_davky", number},
                                            {"pocet_dokladu", 2},
                                            {"celkem_bodu", 10},
                                            {"celkem_fin_kc", 1.5}});
        if (!more.empty()) db.update("davky", more, "id = ?", id);
        return id;
    }
    json page(const json& input) { return call("get_billing_batches_page", {{"input", input}}); }
};

TEST_F(BatchListTest, PagesFilterAndSumTheBatches) {
    for (int number = 1; number <= 25; ++number) add_batch(2025, 3, number);
    add_batch(2024, 12, 7, {{"pojistovna_kod", "201"}, {"poznamky", "opravná"}});
    const auto invoice = db.insert("faktury", {{"cislo_faktury", 77},
                                               {"pojistovna_kod", "111"},
                                               {"icz", "1"},
                                               {"datum_vystaveni", "2025-04-01"},
                                               {"datum_splatnosti", "2025-04-15"}});
    // The numbers 24 and 25 exist only in 2025, so each update touches one batch: one becomes
    // invoiced, the other paid without an invoice.
    db.execute("UPDATE davky SET faktura_id = ? WHERE cislo_davky = 25", invoice);
    db.execute("UPDATE davky SET uhrazeno_kc = 5 WHERE cislo_davky = 24");

    // Out-of-range input is corrected, not refused. A page size of 5 is raised to 10, page 9 falls
    // back to page 3, the last one for 25 rows, and year -1 resolves to 2025, the newest year
    // present. Rows run from the highest number down, so page 3 starts at batch 5.
    const json all = page({{"pageSize", 5}, {"page", 9}, {"year", -1}});
    EXPECT_THAT(all, Has({{"totalCount", 25},
                          {"totalAllCount", 26},
                          {"totalDocs", 50},
                          {"totalPoints", 250},
                          {"totalKc", 37.5},
                          {"availableYears", {2025, 2024}},
                          {"appliedYear", 2025},
                          {"page", 3},
                          {"pageSize", 10}}));
    ASSERT_EQ(all["rows"].size(), 5u);
    EXPECT_EQ(all["rows"][0]["batchNumber"], 5);

    // Without a year the filters span both years. The search text matches a month with year, an
    // invoice number or part of the notes. Unbilled means 26 batches less the invoiced and the
    // paid one, and the extra flag brings the paid one back.
    const std::pair<json, int> filters[] = {
        {{{"insurerCode", " ALL "}}, 26},
        {{{"insurerCode", "201"}}, 1},
        {{{"search", "12/2024"}}, 1},
        {{{"search", "03/2025"}}, 25},
        {{{"search", "77"}}, 1},
        {{{"search", "opravn"}}, 1},
        {{{"onlyUnbilled", true}}, 24},
        {{{"onlyUnbilled", true}, {"includeExcludedFromInvoicing", true}}, 25},
        {{{"year", 2023}}, 0},
    };
    for (const auto& [input, expected] : filters) EXPECT_EQ(page(input)["totalCount"], expected) << input.dump();
    EXPECT_THAT(page({{"year", 2023}}), Has({{"rows", json::array()}, {"page", 1}, {"totalKc", 0.0}}));
    EXPECT_EQ(page(json::object())["pageSize"], 200);
    // A negative page is rejected when the arguments are read, unlike a page that is merely too
    // high.
    EXPECT_THAT(error_of("get_billing_batches_page", {{"input", {{"page", -1}}}}), HasSubstr("invalid args"));

    const json list = call("get_billing_batches");
    ASSERT_EQ(list.size(), 26u);
    EXPECT_THAT(list[0], Has({{"batchNumber", 25}, {"invoiceNumber", 77}}));
    EXPECT_THAT(list[25], Has({{"year", 2024}}));
}

}  // namespace
}  // namespace talvoran::test
