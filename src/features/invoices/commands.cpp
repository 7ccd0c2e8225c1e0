/*
 * Fills the command table with the invoice feature: insurers, billing invoices, export files and
 * home-visit trips. Each add call ties a command name to its handler and, where the command takes
 * arguments, lists their names. The calls chained after it describe the stored record behind the
 * command: its kind, the path to its key in the arguments and, for the saves, the compared fields
 * with the SQL that finds the row.
 */
#include "features/invoices/commands.h"

#include "features/invoices/export_files.h"
#include "features/invoices/insurers.h"
#include "features/invoices/invoices.h"
#include "features/invoices/trips.h"

namespace talvoran::invoices {

void add_commands(CommandTable& table) {
    table.add("get_insurance_companies", get_insurance_companies).no_stored_record();
    table.add("save_insurance_company", save_insurance_company, {"item", "read"})
        .saves("insurer", "item.code", insurer_compared_fields(), "FROM pojistovny WHERE kod = ?");
    table.add("delete_insurance_company", delete_insurance_company, {"code", "read"}).deletes("insurer", "code");
    table.add("get_billing_invoices", get_billing_invoices).no_stored_record();
    table.add("get_billing_invoices_page", get_billing_invoices_page, {"input"}).no_stored_record();
    table.add("delete_billing_invoice", delete_billing_invoice, {"invoiceId"}).deletes("invoice", "invoiceId");
    table.add("get_billing_invoice_detail", get_billing_invoice_detail, {"invoiceId"}).no_stored_record();
    // The batches of an invoice are rows of davky that point at it, not columns of faktury, so
    // their ids are compared by a query of their own beside the fields.
    table.add("save_billing_invoice", save_billing_invoice, {"input", "read"})
        .saves("invoice", "input.id", invoice_compared_fields(), "FROM faktury WHERE id = ?")
        .compares_members("attachedBatchIds", "batch",
                          "SELECT CAST(id AS SIGNED) AS id FROM davky WHERE faktura_id = ?")
        .makes_from("batch", "input.attachedBatchIds");
    // Both ids are optional in the input: a file can belong to a batch, to an invoice or to
    // neither.
    table.add("save_billing_export_file", save_billing_export_file, {"input"})
        .writes_file("batch", "input.batchId")
        .writes_file("invoice", "input.invoiceId");
    table.add("reveal_export_file_in_explorer", reveal_export_file_in_explorer, {"filePath"}).no_stored_record();
    table.add("get_home_visit_trips", get_home_visit_trips).no_stored_record();
    table.add("save_home_visit_trip", save_home_visit_trip, {"input", "read"})
        .saves("trip", "input.id", trip_compared_fields(), "FROM cesty WHERE id = ?")
        .makes_from("patient", "input.patientId")
        .picks_patient();
    table.add("delete_home_visit_trip", delete_home_visit_trip, {"tripId"}).deletes("trip", "tripId");
}

}  // namespace talvoran::invoices
