#include "features/cash/receipt_items.h"

#include <gmock/gmock.h>

#include "db/compared_list.h"
#include "features/cash/receipt_save.h"

namespace talvoran::cash {
namespace {

std::vector<std::pair<std::string, double>> items_of(std::string_view stored, const std::string& summary,
                                                     double total) {
    std::vector<std::pair<std::string, double>> items;
    for (const auto& item : attach_cash_receipt_items(stored, summary, total))
        items.emplace_back(item.purpose, item.amount);
    return items;
}

TEST(ReceiptItems, ReadsTheStoredLines) {
    using Items = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(items_of(R"([{"purpose":"Potvrzení","amount":100.0},{"amount":50.5,"jine":1},{}])", "souhrn", 150.5),
              (Items{{"Potvrzení", 100}, {"", 50.5}, {"", 0}}));
    // Receipts of older versions kept only their summary.
    EXPECT_EQ(items_of("[]", "Potvrzení", 100), (Items{{"Potvrzení", 100}}));
    EXPECT_EQ(items_of("", "", -20), (Items{{"", -20}}));
    for (const char* unreadable : {"", "{}", "nesmysl", R"([{"purpose":1}])", R"([{"amount":"100"}])", "[1]", "[]"}) {
        EXPECT_EQ(items_of(unreadable, "", 0), Items{}) << unreadable;
        EXPECT_EQ(items_of(unreadable, "Výpis", 0), (Items{{"Výpis", 0}})) << unreadable;
    }
}

// A save's merge takes the stored lines from the receipt's row by the declaration: each line keyed as the overview,
// which the station read, keys it, so that the two meet line by line.
TEST(ReceiptItems, TheSaveReadsTheStoredLinesUnderTheKeysOfTheOverview) {
    const ComparedLines declared{
        .list = "items", .fields = &receipt_line_compared_fields(), .row = {}, .column = "polozky_json"};
    for (const char* stored : {R"([{"purpose":"A","amount":1,"id":4},{"purpose":"B","amount":2},{"amount":3}])",
                               R"([{"purpose":"A","amount":1},{"purpose":"B","amount":2,"id":1}])", "[]", "nesmysl",
                               R"([{"purpose":1}])", "[1]", ""}) {
        const auto overview = attach_cash_receipt_items(stored, "Souhrn", 10);
        const auto saved = with_summary_line(stored_in_row<CashReceiptLineItem>(declared, stored), "Souhrn", 10);
        EXPECT_EQ(to_json(saved), to_json(overview)) << stored;
    }
}

}  // namespace
}  // namespace talvoran::cash
