/*
 * Declares the price sync of unbilled items with the shape of its request and reply. The
 * `describe` methods fix the field names that callers use, so renaming a member here does not
 * change them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::billing {

struct SyncStomagPricesInput {
    std::int32_t year = 0;
    std::int32_t month = 0;
    // When set, year and month no longer limit which items are read.
    bool only_corrections = false;
    // "cap_only" in any letter case only lowers amounts; anything else aligns them both ways.
    std::optional<std::string> mode;
    // Group numbers "1" to "4"; missing or empty means all.
    std::optional<std::vector<std::string>> groups;

    void describe(Fields& f) {
        f.record("SyncStomagPricesInput");
        f.required("year", year);
        f.required("month", month);
        f.defaulted("onlyCorrections", only_corrections);
        f.defaulted("mode", mode);
        f.defaulted("groups", groups);
    }
};

struct SyncStomagPricesResult {
    std::uint64_t checked_count = 0;
    std::uint64_t updated_count = 0;
    std::uint64_t unchanged_count = 0;
    // Items left as they were because the codebook gave no price above 0.
    std::uint64_t skipped_zero_in_codebook_count = 0;
    std::string message;

    void describe(Fields& f) {
        f.field("checkedCount", checked_count);
        f.field("updatedCount", updated_count);
        f.field("unchangedCount", unchanged_count);
        f.field("skippedZeroInCodebookCount", skipped_zero_in_codebook_count);
        f.field("message", message);
    }
};

/// Brings the asked amounts of unbilled items in line with the insurer's codebooks, or caps them at its maximum.
SyncStomagPricesResult sync_stomag_prices_for_billing(Call& call, const SyncStomagPricesInput& input);

}  // namespace talvoran::billing
