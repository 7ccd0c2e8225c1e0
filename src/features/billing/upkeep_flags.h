#pragma once

#include <string_view>

#include "db/db.h"

// Billing keeps older data in shape by itself. Each such upkeep is marked done in `parametry`, so that one
// workstation runs it for all; within one process `Db::run_once` guards it.
namespace talvoran::billing {

struct UpkeepFlag {
    std::string_view key;
    std::string_view description;
};

inline constexpr std::string_view upkeep_flag_value = "2026-12-14";

inline constexpr UpkeepFlag composite_keys_flag{"sys_billing_composite_keys_ver",
                                                "Interní příznak jednorázové migrace sloupců a indexů pro dávky"};
inline constexpr UpkeepFlag batch_headers_flag{"sys_billing_batches_repaired_ver",
                                               "Interní příznak jednorázové migrace/kontroly hlaviček dávek"};
inline constexpr UpkeepFlag invoice_totals_flag{"sys_billing_invoices_repaired_ver",
                                                "Interní příznak jednorázové migrace/kontroly hlaviček faktur"};

/// True only when the stored value, trimmed, is the flag's value; a failed read is false.
bool upkeep_is_done(const Db& db, const UpkeepFlag& flag);
/// Fails as its statement does, so that the caller's changes and the mark commit together.
void mark_upkeep_done(const Db& db, const UpkeepFlag& flag);

}  // namespace talvoran::billing
