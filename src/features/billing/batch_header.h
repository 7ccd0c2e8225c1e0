#pragma once

#include <cstdint>
#include <optional>

#include "db/db.h"
#include "features/billing/batch_rows.h"

namespace talvoran::billing {

/// Adds `davky.nefakturovat` once per connected database; outside any transaction.
void ensure_batch_exclude_column(const Db& db);

/// Nothing when no batch has the id; a failed read fails with "Chyba čtení dávky z MariaDB: " and the cause.
std::optional<BillingBatch> load_billing_batch(const Db& db, std::int64_t batch_id);

}  // namespace talvoran::billing
