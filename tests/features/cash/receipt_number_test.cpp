/*
 * Checks how receipt numbers of the form year-workplace-counter are given out, first by asking for
 * the next number over rows written straight into the table, then through whole saves that run in
 * parallel. The direct cases clear the table each time, so a result rests only on the rows of its
 * own case. The parallel test looks at the table only after the last save has ended.
 */
#include <future>
#include <set>

#include "cash_fixture.h"
#include "features/cash/receipt_number.h"

namespace talvoran::test {
namespace {

using ReceiptNumberTest = CashTest;

TEST_F(ReceiptNumberTest, CountsOnFromTheLargestNumberOfTheWorkplaceAndYear) {
    call("get_patient_cash_receipts", {{"patientId", patient}});
    struct Case {
        std::vector<std::pair<std::int64_t, std::string>> stored;
        std::int64_t workplace;
        std::string expected;
    };
    // Workplaces 0 and -3 are counted as workplace 1. Counters are compared as numbers, with four
    // digits only as the least width: beside 9999 and 10000 the next is 10001, while text order
    // would take 9999 for the largest. ABC counts as no number, and 0007-B still counts as 7.
    for (const auto& [stored, workplace, expected] : std::initializer_list<Case>{
             {{}, 1, "2026-1-0001"},
             {{}, 12, "2026-12-0001"},
             {{}, 0, "2026-1-0001"},
             {{}, -3, "2026-1-0001"},
             {{{1, "2026-1-0001"}, {1, "2026-1-0007"}, {1, "2026-1-0002"}}, 1, "2026-1-0008"},
             {{{1, "2025-1-0950"}, {2, "2026-1-0005"}}, 1, "2026-1-0001"},
             {{{1, "2026-1-9999"}}, 1, "2026-1-10000"},
             {{{1, "2026-1-9999"}, {1, "2026-1-10000"}}, 1, "2026-1-10001"},
             {{{1, "2026-1-0003"}, {10, "2026-10-0050"}}, 1, "2026-1-0004"},
             {{{1, "2026-1-ABC"}}, 1, "2026-1-0001"},
             {{{1, "2026-1-0007-B"}}, 1, "2026-1-0008"},
         }) {
        db.execute("DELETE FROM pokladni_doklady");
        for (const auto& [stored_workplace, number] : stored)
            db.insert("pokladni_doklady", {{"cislo_dokladu", number},
                                           {"pacient_id", patient},
                                           {"pracoviste_id", stored_workplace},
                                           {"datum_vystaveni", "2026-01-05"}});
        EXPECT_EQ(cash::next_cash_receipt_number(db, workplace, 2026), expected) << expected;
    }
}

TEST_F(ReceiptNumberTest, SimultaneousSavesFromSeveralWorkstationsGetDistinctNumbers) {
    constexpr int workstations = 4;
    constexpr int receipts_each = 5;
    std::vector<std::unique_ptr<Workstation>> computers;
    for (int i = 0; i < workstations; ++i) computers.push_back(another_workstation());
    call("get_patient_cash_receipts", {{"patientId", patient}});
    std::vector<std::future<void>> saves;
    for (auto& computer : computers)
        saves.push_back(std::async(std::launch::async, [&, &computer = *computer] {
            for (int i = 0; i < receipts_each; ++i)
                computer.call("save_patient_cash_receipt", {{"input", receipt_input()}});
        }));
    // get() waits for the task and rethrows what it threw, so the table is read after all saves.
    for (auto& save : saves) save.get();
    const auto numbers = rows("SELECT cislo_dokladu FROM pokladni_doklady");
    EXPECT_EQ(numbers.size(), std::size_t{workstations * receipts_each});
    std::set<std::string> expected;
    for (int i = 1; i <= workstations * receipts_each; ++i) expected.insert(fmt::format("2026-1-{:04}", i));
    // Twenty rows that form exactly the set 1 to 20 leave room for neither a duplicate nor a gap.
    EXPECT_EQ(std::set(numbers.begin(), numbers.end()), expected);
}

}  // namespace
}  // namespace talvoran::test
