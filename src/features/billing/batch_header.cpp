/*
 * Loads one decoded batch by its id and adds the davky column that other batch queries filter on.
 */
#include "features/billing/batch_header.h"

#include <fmt/format.h>

#include "features/settings/system_parameters.h"

namespace talvoran::billing {

void ensure_batch_exclude_column(const Db& db) {
    db.ensure_once("billing.exclude_column",
                   {"ALTER TABLE davky ADD COLUMN IF NOT EXISTS nefakturovat TINYINT(1) NOT NULL DEFAULT 0 AFTER "
                    "faktura_id"});
}

std::optional<BillingBatch> load_billing_batch(const Db& db, std::int64_t batch_id) {
    const std::string version = settings::ensure_vzp_dr_version(db);
    static const std::string sql = fmt::format("{} WHERE d.id = ? LIMIT 1", batch_row_select);
    // batch_row_select has a placeholder of its own ahead of the id's, so the version must be
    // bound first.
    auto row = db.on_failure("Chyba čtení dávky z MariaDB: ").first<BillingBatch>(sql, version, batch_id);
    if (!row) return std::nullopt;
    return decode_billing_batch_row(std::move(*row));
}

}  // namespace talvoran::billing
