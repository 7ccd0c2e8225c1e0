#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "db/compared_save.h"
#include "records/record.h"

// What happens to a whole batch after it was built: payment and header corrections, deletion, invoicing exclusion.
namespace talvoran::billing {

struct UpdateBillingBatchStatusInput {
    std::int64_t batch_id = 0;
    std::string paid_amount_kc;
    std::string paid_date;
    std::string submitted_info;
    std::string notes;
    std::optional<std::string> vzp_dr_version;
    std::optional<std::string> point_value;
    std::optional<std::string> icz;

    void describe(Fields& f) {
        f.record("UpdateBillingBatchStatusInput");
        f.required("batchId", batch_id);
        f.required("paidAmountKc", paid_amount_kc);
        f.required("paidDate", paid_date);
        f.required("submittedInfo", submitted_info);
        f.required("notes", notes);
        f.defaulted("vzpDrVersion", vzp_dr_version);
        f.defaulted("pointValue", point_value);
        f.defaulted("icz", icz);
    }
};

/// Sent with what the batch's screen read (`read`), it writes only the fields that the person changed, and refuses
/// where another station changed one of them meanwhile.
void update_billing_batch_status(Call& call, const UpdateBillingBatchStatusInput& input,
                                 const std::optional<UpdateBillingBatchStatusInput>& read);
/// The batch's status fields as its screen reads them, for the save to compare.
const std::vector<ComparedField>& batch_status_compared_fields();
/// Frees the care that the batch billed, so that it can be billed again.
void delete_billing_batch(Call& call, std::int64_t batch_id);
void set_billing_batch_exclude_invoicing(Call& call, std::int64_t batch_id, bool excluded);
std::int64_t bulk_exclude_old_unbilled_batches(Call& call, std::int32_t before_year,
                                               const std::optional<std::string>& insurer_code);

}  // namespace talvoran::billing
