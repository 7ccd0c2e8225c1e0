#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/cash/receipt_overview.h"
#include "records/record.h"

namespace talvoran::cash {

/// Which waiting receipts to send again: the ids when given, else those of one IČO, else all.
struct ResendPendingEetInput {
    std::vector<std::int64_t> receipt_ids;
    std::optional<std::string> workplace_ico;
    /// Only whose overview the reply carries.
    std::optional<std::int64_t> patient_id;

    void describe(Fields& f) {
        f.record("ResendPendingEetInput");
        f.defaulted("receiptIds", receipt_ids);
        f.defaulted("workplaceIco", workplace_ico);
        f.defaulted("patientId", patient_id);
    }
};

struct EetResendResult {
    std::int64_t attempted_count = 0;
    std::int64_t sent_count = 0;
    std::int64_t remaining_offline_count = 0;
    std::string last_error;
    std::string message;
    CashReceiptsOverview bundle;

    void describe(Fields& f) {
        f.field("attemptedCount", attempted_count);
        f.field("sentCount", sent_count);
        f.field("remainingOfflineCount", remaining_offline_count);
        f.field("lastError", last_error);
        f.field("message", message);
        f.field("bundle", bundle);
    }
};

/// Sends the waiting sales again, one at a time, each under its own lock so that no sale is registered twice.
EetResendResult resend_pending_eet_cash_receipts(Call& call, ResendPendingEetInput input);

}  // namespace talvoran::cash
