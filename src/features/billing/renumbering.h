#pragma once

#include <cstdint>

#include "db/db.h"

namespace talvoran::billing {

/// The effective point value of `davky d` for pricing, with its insurer joined as `p` on trimmed codes.
inline constexpr std::string_view effective_point_value =
    "COALESCE(NULLIF(d.hodnota_bodu, 0), NULLIF(p.hodnota_bodu, 0), 1.02)";

/// Numbers a batch's documents 1..n in their order, prices those priced from points and stores the batch's three
/// totals. It runs in its caller's transaction; any failure fails with "Chyba přepočtu součtů dávky: ".
void renumber_batch_documents(const Db& db, std::int64_t batch_id);
/// Prices the documents priced from points: ordinary ones by points, dental ones with their material.
void price_point_documents(const Db& db, std::int64_t batch_id);

}  // namespace talvoran::billing
