#include "features/billing/commands.h"

#include "features/billing/batch_creation.h"
#include "features/billing/batch_detail.h"

namespace talvoran::billing {

void add_commands(CommandTable& table) {
    table.add("create_billing_batch", create_billing_batch, {"input"});
    table.add("generate_bulk_billing_batches", generate_bulk_billing_batches, {"input"});
    table.add("get_billing_batch_detail", get_billing_batch_detail, {"batchId"});
}

}  // namespace talvoran::billing
