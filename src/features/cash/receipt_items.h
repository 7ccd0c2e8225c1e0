#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace talvoran::cash {

/// One line of a cash receipt; a receipt keeps its lines as a JSON array of these.
struct CashReceiptLineItem {
    std::string purpose;
    double amount = 0;
    /// The line's own key within its receipt, by which two stations' changes of its lines meet; 0 for a line not yet
    /// stored.
    std::int64_t id = 0;

    void describe(Fields& f) {
        f.record("CashReceiptLineItem");
        f.defaulted("purpose", purpose);
        f.defaulted("amount", amount);
        f.defaulted("id", id);
    }
};

/// Gives each line without a key the next free one, in order; a list read twice the same way is keyed alike.
void key_receipt_lines(std::vector<CashReceiptLineItem>& lines);

/// A receipt's stored lines, each with its key; a receipt written before lines were kept gets one line from its
/// summary.
std::vector<CashReceiptLineItem> with_summary_line(std::vector<CashReceiptLineItem> lines,
                                                   const std::string& purpose_summary, double total_amount);

/// The lines of a stored receipt, each with its key. Receipts written before lines were kept get one line from their
/// summary.
std::vector<CashReceiptLineItem> attach_cash_receipt_items(std::string_view stored_items,
                                                           const std::string& purpose_summary, double total_amount);

}  // namespace talvoran::cash
