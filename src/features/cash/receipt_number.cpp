/*
 * Builds receipt numbers from year, workplace and counter, and finds the next counter from the
 * stored receipts.
 */
#include "features/cash/receipt_number.h"

#include <algorithm>

#include <fmt/format.h>

namespace talvoran::cash {

std::string format_cash_receipt_number(int year, std::int64_t workplace_id, std::int64_t counter) {
    // The padding is a minimum, not a limit: counter 12345 gives "2026-1-12345".
    return fmt::format("{}-{}-{:04}", year, std::max<std::int64_t>(workplace_id, 1), counter);
}

std::string next_cash_receipt_number(const Db& db, std::int64_t workplace_id, int year) {
    const std::int64_t workplace = std::max<std::int64_t>(workplace_id, 1);
    // The closing hyphen keeps workplace 1 from matching numbers of workplace 12. "2026-1-" has 7
    // characters, so the counter is read from the 8th and compared as a number, where 10000
    // exceeds 9999.
    const std::string prefix = fmt::format("{}-{}-", year, workplace);
    // The prefix holds only digits and hyphens, so LIKE needs no escaping.
    const auto largest = db.one<std::int64_t>(
        "SELECT CAST(COALESCE(MAX(CAST(SUBSTRING(cislo_dokladu, ? + 1) AS UNSIGNED)), 0) AS SIGNED) "
        "FROM pokladni_doklady WHERE pracoviste_id = ? AND cislo_dokladu LIKE CONCAT(?, '%')",
        static_cast<std::int64_t>(prefix.size()), workplace, prefix);
    return format_cash_receipt_number(year, workplace, largest + 1);
}

}  // namespace talvoran::cash
