#pragma once

#include "db/db.h"

namespace talvoran::cash {

/// The receipt and price-list tables with all their columns and indexes, then the price list: duplicates removed,
/// or the default fees when it is empty. Never fails; a lasting fault shows in the caller's own statements.
/// Call it before a transaction: the first call on a database runs DDL.
void ensure_cash_receipt_tables(const Db& db);
/// The tables, columns and indexes alone.
void ensure_cash_receipt_structure(const Db& db);

}  // namespace talvoran::cash
