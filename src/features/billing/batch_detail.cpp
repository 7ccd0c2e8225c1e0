/*
 * Puts together the whole detail of one batch: upkeep first, then the header, the documents and
 * the export text built from both.
 */
#include "features/billing/batch_detail.h"

#include "core/failure.h"
#include "core/text.h"
#include "features/billing/batch_header.h"
#include "features/billing/export_encoding.h"
#include "features/billing/kdavka.h"
#include "features/billing/link_upkeep.h"
#include "features/billing/price_refresh.h"

namespace talvoran::billing {

BillingBatchDetail load_batch_detail(const Db& db, std::int64_t batch_id) {
    ensure_billing_composite_keys(db);
    // Comes before both reads, so that the header, the lines and the export text made from them
    // rest on the same refreshed state.
    refresh_batch_prices(db, batch_id);
    auto batch = load_billing_batch(db, batch_id);
    if (!batch) fail_gone("Dávka ID {} nebyla nalezena.", batch_id);
    // The header is moved out of the optional here, so later steps read `detail.batch` and no
    // longer `batch`.
    BillingBatchDetail detail{.batch = std::move(*batch), .documents = load_batch_documents(db, batch_id)};
    detail.kdavka_export_text = build_kdavka_text(detail.batch, detail.documents);
    detail.export_folder = bytes_to_text_lossy(billing_export_folder().string());
    return detail;
}

BillingBatchDetail get_billing_batch_detail(Call& call, std::int64_t batch_id) {
    return load_batch_detail(call.db("MariaDB není připojena."), batch_id);
}

}  // namespace talvoran::billing
