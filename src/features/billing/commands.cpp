#include "features/billing/commands.h"

#include "features/billing/batch_creation.h"

namespace talvoran::billing {

void add_commands(CommandTable& table) {
    table.add("create_billing_batch", create_billing_batch, {"input"});
    table.add("generate_bulk_billing_batches", generate_bulk_billing_batches, {"input"});
}

}  // namespace talvoran::billing
