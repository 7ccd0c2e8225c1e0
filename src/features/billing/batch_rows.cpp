/*
 * Turns a stored point value into the text shown, so that a blank, unreadable or non-positive one
 * reads as 1.02.
 */
#include "features/billing/batch_rows.h"

#include "features/billing/billing_values.h"

namespace talvoran::billing {

std::string shown_point_value(std::string_view stored) {
    const double value = parse_decimal_text(stored);
    return value > 0 ? format_decimal_trimmed(value) : "1.02";
}

BillingBatch decode_billing_batch_row(BillingBatch row) {
    row.point_value = shown_point_value(row.point_value);
    return row;
}

}  // namespace talvoran::billing
