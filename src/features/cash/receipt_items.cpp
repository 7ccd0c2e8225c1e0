/*
 * Turns a receipt's stored JSON into lines that each carry a key, falling back to one line made
 * from the summary.
 */
#include "features/cash/receipt_items.h"

#include <algorithm>

#include "records/reader.h"

namespace talvoran::cash {

std::vector<CashReceiptLineItem> attach_cash_receipt_items(std::string_view stored_items,
                                                           const std::string& purpose_summary, double total_amount) {
    // Unreadable stored lines must not hide the receipt from the overview.
    using Items = std::vector<CashReceiptLineItem>;
    return with_summary_line(try_from_json_text<Items>(stored_items).value_or(Items()), purpose_summary, total_amount);
}

std::vector<CashReceiptLineItem> with_summary_line(std::vector<CashReceiptLineItem> lines,
                                                   const std::string& purpose_summary, double total_amount) {
    // With no purpose and a zero amount there is nothing to show, so the list stays empty.
    if (lines.empty() && (!purpose_summary.empty() || total_amount != 0))
        lines.push_back({.purpose = purpose_summary, .amount = total_amount});
    key_receipt_lines(lines);
    return lines;
}

void key_receipt_lines(std::vector<CashReceiptLineItem>& lines) {
    // Numbering starts above the largest key present, so a new key never meets an existing one:
    // keys 0, 5, 0 become 6, 5, 7.
    std::int64_t last = 0;
    for (const CashReceiptLineItem& line : lines) last = std::max(last, line.id);
    for (CashReceiptLineItem& line : lines)
        if (line.id <= 0) line.id = ++last;
}

}  // namespace talvoran::cash
