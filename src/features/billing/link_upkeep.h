#pragma once

#include "db/db.h"

namespace talvoran::billing {

/// Brings an older database up to the year in the billing link of care, adds the indexes that batch work uses and
/// cleans regular batches of care outside their month. Once per database; outside any transaction. It never fails
/// its caller: a failed run leaves the data as it was and runs again next time.
void ensure_billing_composite_keys(const Db& db);
/// The batch-year column of the care and the indexes of the batch tables.
void ensure_billing_link_columns(const Db& db);

}  // namespace talvoran::billing
