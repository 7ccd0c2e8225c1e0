#include "features/invoices/commands.h"

#include "features/invoices/export_files.h"
#include "features/invoices/insurers.h"
#include "features/invoices/invoices.h"
#include "features/invoices/trips.h"

namespace talvoran::invoices {

void add_commands(CommandTable& table) {
    table.add("get_insurance_companies", get_insurance_companies);
    table.add("save_insurance_company", save_insurance_company, {"item", "read"});
    table.add("delete_insurance_company", delete_insurance_company, {"code", "read"});
    table.add("get_billing_invoices", get_billing_invoices);
    table.add("get_billing_invoices_page", get_billing_invoices_page, {"input"});
    table.add("delete_billing_invoice", delete_billing_invoice, {"invoiceId"});
    table.add("get_billing_invoice_detail", get_billing_invoice_detail, {"invoiceId"});
    table.add("save_billing_invoice", save_billing_invoice, {"input", "read"});
    table.add("save_billing_export_file", save_billing_export_file, {"input"});
    table.add("reveal_export_file_in_explorer", reveal_export_file_in_explorer, {"filePath"});
    table.add("get_home_visit_trips", get_home_visit_trips);
    table.add("save_home_visit_trip", save_home_visit_trip, {"input", "read"});
    table.add("delete_home_visit_trip", delete_home_visit_trip, {"tripId"});
}

}  // namespace talvoran::invoices
