#pragma once

#include "commands/call.h"
#include "features/billing/batch_inputs.h"

namespace talvoran::billing {

/// The columns and indexes that the creation needs, for a database of an older version (the migrations make them):
/// DDL, so never inside a transaction.
void prepare_batch_creation(const Db& db);

/// Answers the first batch made, or fails with "EMPTY_BATCH_SKIPPED" when `skipIfEmpty` left nothing to store.
BillingBatch create_billing_batch(Call& call, const CreateBillingBatchInput& input);
BulkBillingBatchesResult generate_bulk_billing_batches(Call& call, const BulkCreateBillingBatchesInput& input);

}  // namespace talvoran::billing
