#include "features/billing/commands.h"

#include "features/billing/batch_changes.h"
#include "features/billing/batch_creation.h"
#include "features/billing/batch_detail.h"

namespace talvoran::billing {

void add_commands(CommandTable& table) {
    table.add("create_billing_batch", create_billing_batch, {"input"});
    table.add("generate_bulk_billing_batches", generate_bulk_billing_batches, {"input"});
    table.add("get_billing_batch_detail", get_billing_batch_detail, {"batchId"});
    table.add("update_billing_batch_status", update_billing_batch_status, {"input"});
    table.add("delete_billing_batch", delete_billing_batch, {"batchId"});
    table.add("set_billing_batch_exclude_invoicing", set_billing_batch_exclude_invoicing, {"batchId", "excluded"});
    table.add("bulk_exclude_old_unbilled_batches", bulk_exclude_old_unbilled_batches, {"beforeYear", "insurerCode"});
}

}  // namespace talvoran::billing
