/*
 * Fills the command table with the cash commands: receipts, fee templates, resending to EET, and
 * workplaces with their certificates. Each entry ties a name to its handler and to the names of
 * the handler's arguments, and the chained calls declare which stored record the command reads,
 * saves, deletes or sends. Paths such as `input.id` start with one of those argument names, so the
 * two must be renamed together.
 */
#include "features/cash/commands.h"

#include "db/compared_save.h"

#include "features/cash/clinic_facilities.h"
#include "features/cash/eet_resend.h"
#include "features/cash/facility_certificates.h"
#include "features/cash/fee_templates.h"
#include "features/cash/receipt_overview.h"
#include "features/cash/receipt_save.h"

namespace talvoran::cash {

namespace {

/// The receipt's total is the sum of its lines' amounts, which the person typed.
const std::vector<ComparedField> receipt_line_amounts = {{"amount", "Částka", "castka_celkem"}};

}  // namespace

void add_commands(CommandTable& table) {
    table.add("get_patient_cash_receipts", get_patient_cash_receipts, {"patientId"}).no_stored_record();
    table.add("delete_patient_cash_receipt", delete_patient_cash_receipt, {"patientId", "receiptId"})
        .deletes("receipt", "receiptId")
        .of_patient("patientId");
    // The lines of a receipt are stored in its own row, in `polozky_json`, so they are declared
    // apart from the receipt's fields. Their amounts are also tied to `castka_celkem`, the column
    // that holds their sum.
    table.add("save_patient_cash_receipt", save_patient_cash_receipt, {"input", "read"})
        .saves("receipt", "input.id", receipt_compared_fields(), "FROM pokladni_doklady WHERE id = ?")
        .compares_lines_in_row("items", receipt_line_compared_fields(), "polozky_json")
        .also_writes("pokladni_doklady", receipt_line_amounts, "items")
        .makes_from("patient", "input.patientId")
        .makes_from("receipt", "input.cancelledReceiptId")
        .of_patient("input.patientId");
    table.add("save_cash_fee_template", save_cash_fee_template, {"input", "read"})
        .saves("fee", "input.id", fee_compared_fields(), "FROM pokladni_cenik WHERE id = ?");
    table.add("delete_cash_fee_template", delete_cash_fee_template, {"templateId", "read"})
        .deletes("fee", "templateId");
    table.add("resend_pending_eet_cash_receipts", resend_pending_eet_cash_receipts, {"input"})
        .sends("receipt", "input.receiptIds")
        .of_patient("input.patientId");
    table.add("get_clinic_facilities", get_clinic_facilities).no_stored_record();
    // The fields given here leave out the certificate, which the list never returns.
    table.add("save_clinic_facility", save_clinic_facility, {"item", "read"})
        .saves("workplace", "item.id", facility_compared_fields(), "FROM pracoviste WHERE id = ?");
    table
        .add("verify_facility_eet_certificate", verify_facility_eet_certificate,
             {"facilityId", "certBase64", "certPassword", "certName"})
        .checks("workplace", "facilityId");
    table.add("generate_facility_eet_playground_certificate", generate_facility_eet_playground_certificate, {"dic"})
        .no_stored_record();
}

}  // namespace talvoran::cash
