/*
 * Puts the billing commands in the command table, tying a name that a caller sends to the function
 * that runs it and to the names of its arguments. The chained calls then record how a command
 * touches stored rows: what it makes from, saves or deletes, with the path to the argument that
 * holds the row's id, or that it declares no stored record. The work itself is in the functions,
 * so a name, path or list key changed here has to change where it is used as well.
 */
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
    table.add("create_billing_batch", create_billing_batch, {"input"}).no_stored_record();
    table.add("generate_bulk_billing_batches", generate_bulk_billing_batches, {"input"}).no_stored_record();
    // The paths are built from the keys that the input describes itself with, so sourceBatchId and
    // documentIds have to follow CreateCorrectiveBatchFromDocsInput::describe.
    table.add("create_corrective_batch_from_documents", create_corrective_batch_from_documents, {"input"})
        .makes_from("batch", "input.sourceBatchId")
        .makes_from("batch_document", "input.documentIds");
    table.add("get_billing_batch_detail", get_billing_batch_detail, {"batchId"}).no_stored_record();
    table.add("get_billing_batches", get_billing_batches).no_stored_record();
    table.add("get_billing_batches_page", get_billing_batches_page, {"input"}).no_stored_record();
    table.add("get_user_billing_batch_prefs", get_user_billing_batch_prefs, {"username"}).no_stored_record();
    table.add("update_billing_batch_status", update_billing_batch_status, {"input", "read"})
        .saves("batch", "input.batchId", batch_status_compared_fields(), "FROM davky WHERE id = ?");
    table.add("delete_billing_batch", delete_billing_batch, {"batchId"}).deletes("batch", "batchId");
    table.add("check_billing_batch_vzp_kontrol", check_billing_batch_vzp_kontrol, {"input"}).no_stored_record();
    table.add("launch_vzp_kontrol", launch_vzp_kontrol).no_stored_record();
    table.add("sync_stomag_prices_for_billing", sync_stomag_prices_for_billing, {"input"}).no_stored_record();
    // The keys procedures and zulpItems are the ones under which update_billing_document asks the
    // call for its declared lines, and its merge reads and compares by what is declared here.
    // Renaming one on one side alone would break that lookup. The header fields are the same list
    // that compare_stored checks.
    table.add("update_billing_document", update_billing_document, {"input", "read"})
        .saves("batch_document", "input.documentId", batch_document_compared_fields(),
               "FROM davka_doklady WHERE id = ?")
        .compares_lines("procedures", batch_document_procedure_fields(), batch_document_procedure_row,
                        batch_document_procedures_stored)
        .compares_lines("zulpItems", batch_document_item_fields(), batch_document_item_row,
                        batch_document_items_stored);
    table.add("release_billing_document_for_correction", release_billing_document_for_correction, {"input"})
        .saves("batch_document", "input.documentId");
    table.add("release_patient_item_for_correction", release_patient_item_for_correction, {"input"})
        .saves("procedure", "input.itemId");
    table.add("delete_billing_document_from_batch", delete_billing_document_from_batch, {"documentId"})
        .deletes("batch_document", "documentId");
    table.add("set_billing_batch_exclude_invoicing", set_billing_batch_exclude_invoicing, {"batchId", "excluded"})
        .saves("batch", "batchId");
    table.add("bulk_exclude_old_unbilled_batches", bulk_exclude_old_unbilled_batches, {"beforeYear", "insurerCode"})
        .no_stored_record();
}

}  // namespace talvoran::billing
