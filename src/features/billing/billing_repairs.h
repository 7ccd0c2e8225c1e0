#pragma once

#include "db/db.h"

// One-time repairs of billing data written by older versions: once per database, outside any transaction. They
// never fail their caller; a failed run leaves no mark and runs again next time.
namespace talvoran::billing {

/// Batch ICZ, branch code and point value, document prices and batch totals.
void repair_billing_batch_headers(const Db& db);
/// The batch totals of invoices.
void repair_invoice_totals(const Db& db);

}  // namespace talvoran::billing
