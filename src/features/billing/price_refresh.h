#pragma once

#include <cstdint>

#include "db/db.h"

namespace talvoran::billing {

/// Brings the prices of a batch with item documents up to date: fills the item lines of a batch that has none from
/// the care it billed, prices unpriced lines and care from the codebooks, then the documents and the batch total.
/// One transaction on the locked batch row; fails with "Chyba přepočtu součtů dávky: ".
void refresh_batch_prices(const Db& db, std::int64_t batch_id);

}  // namespace talvoran::billing
