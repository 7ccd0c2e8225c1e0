#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/sick_leave/active_list.h"
#include "features/sick_leave/inputs.h"

namespace talvoran::sick_leave {

struct BulkExtendSickLeavesResult {
    std::uint64_t extended_count = 0;
    std::string message;
    std::vector<ActiveSickLeaveRow> items;

    void describe(Fields& f) {
        f.field("extendedCount", extended_count);
        f.field("message", message);
        f.field("items", items);
    }
};

/// Confirms that the chosen running certificates, or all of them, still last: all of them or none. Nothing is sent.
BulkExtendSickLeavesResult bulk_extend_sick_leaves(Call& call, const BulkExtendSickLeavesInput& input);

}  // namespace talvoran::sick_leave
