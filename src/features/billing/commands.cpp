#include "features/billing/commands.h"

#include "features/billing/batch_changes.h"
#include "features/billing/batch_creation.h"
#include "features/billing/batch_detail.h"
#include "features/billing/batch_list.h"
#include "features/billing/batch_preferences.h"
#include "features/billing/corrective_batch.h"
#include "features/billing/document_release.h"
#include "features/billing/document_update.h"
#include "features/billing/insurer_check.h"
#include "features/billing/zulp_price_sync.h"

namespace talvoran::billing {

void add_commands(CommandTable& table) {
    table.add("create_billing_batch", create_billing_batch, {"input"});
    table.add("generate_bulk_billing_batches", generate_bulk_billing_batches, {"input"});
    table.add("create_corrective_batch_from_documents", create_corrective_batch_from_documents, {"input"});
    table.add("get_billing_batch_detail", get_billing_batch_detail, {"batchId"});
    table.add("get_billing_batches", get_billing_batches);
    table.add("get_billing_batches_page", get_billing_batches_page, {"input"});
    table.add("get_user_billing_batch_prefs", get_user_billing_batch_prefs, {"username"});
    table.add("update_billing_batch_status", update_billing_batch_status, {"input"});
    table.add("delete_billing_batch", delete_billing_batch, {"batchId"});
    table.add("check_billing_batch_vzp_kontrol", check_billing_batch_vzp_kontrol, {"input"});
    table.add("launch_vzp_kontrol", launch_vzp_kontrol);
    table.add("sync_stomag_prices_for_billing", sync_stomag_prices_for_billing, {"input"});
    table.add("update_billing_document", update_billing_document, {"input", "read"});
    table.add("release_billing_document_for_correction", release_billing_document_for_correction, {"input"});
    table.add("release_patient_item_for_correction", release_patient_item_for_correction, {"input"});
    table.add("delete_billing_document_from_batch", delete_billing_document_from_batch, {"documentId"});
    table.add("set_billing_batch_exclude_invoicing", set_billing_batch_exclude_invoicing, {"batchId", "excluded"});
    table.add("bulk_exclude_old_unbilled_batches", bulk_exclude_old_unbilled_batches, {"beforeYear", "insurerCode"});
}

}  // namespace talvoran::billing
