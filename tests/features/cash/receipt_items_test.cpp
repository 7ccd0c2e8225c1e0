#include "features/cash/receipt_items.h"

#include <gmock/gmock.h>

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

}  // namespace
}  // namespace talvoran::cash
