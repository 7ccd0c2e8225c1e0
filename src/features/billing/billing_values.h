#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"

// Billing values arrive as texts typed the Czech way ("1 234,50", "5. 3. 2024") or read from columns; the batch and
// invoice files write them back. None of these fails: each gives 0 or nothing, and the caller decides what that means.
namespace talvoran::billing {

/// A space between thousands and a decimal comma are taken; anything else that is no number gives 0.
double parse_decimal_text(std::string_view text);
/// The same text as an exact amount, for money.
Decimal parse_decimal_amount(std::string_view text);
/// "2024-03-05" as it is, or "5.3.2024" as "2024-03-05"; no calendar check.
std::optional<std::string> parse_date_text(std::string_view text);
/// "7:5" as "07:05:00"; hours above 23 and minutes or seconds above 59 are capped.
std::optional<std::string> parse_time_text(std::string_view text);
/// Two to four decimals: 1.02, 1.025, 12.00.
std::string format_decimal_trimmed(double number);

}  // namespace talvoran::billing
