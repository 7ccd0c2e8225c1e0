#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace talvoran::cash {

/// One line of a cash receipt; a receipt keeps its lines as a JSON array of these.
struct CashReceiptLineItem {
    std::string purpose;
    double amount = 0;

    void describe(Fields& f) {
        f.record("CashReceiptLineItem");
        f.defaulted("purpose", purpose);
        f.defaulted("amount", amount);
    }
};

/// The lines of a stored receipt. Receipts written before lines were kept get one line from their summary.
std::vector<CashReceiptLineItem> attach_cash_receipt_items(std::string_view stored_items,
                                                           const std::string& purpose_summary, double total_amount);

}  // namespace talvoran::cash
