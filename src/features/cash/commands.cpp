#include "features/cash/commands.h"

#include "features/cash/fee_templates.h"
#include "features/cash/receipt_overview.h"
#include "features/cash/receipt_save.h"

namespace talvoran::cash {

void add_commands(CommandTable& table) {
    table.add("get_patient_cash_receipts", get_patient_cash_receipts, {"patientId"});
    table.add("delete_patient_cash_receipt", delete_patient_cash_receipt, {"patientId", "receiptId"});
    table.add("save_patient_cash_receipt", save_patient_cash_receipt, {"input"});
    table.add("save_cash_fee_template", save_cash_fee_template, {"input"});
    table.add("delete_cash_fee_template", delete_cash_fee_template, {"templateId"});
}

}  // namespace talvoran::cash
