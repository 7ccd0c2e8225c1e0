#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/cash/fee_templates.h"
#include "features/cash/receipt_fields.h"
#include "features/cash/receipt_items.h"
#include "records/record.h"

namespace talvoran::cash {

/// One stored receipt as the screen shows it.
struct CashReceipt : ReceiptEetFields, ReceiptPayerFields {
    std::int64_t id = 0;
    std::string receipt_number;
    std::int64_t patient_id = 0;
    std::string patient_name;
    std::string patient_birth_number;
    std::int64_t workplace_id = 1;
    std::string workplace_ico;
    std::string workplace_name;
    std::string issue_date;
    std::string issue_time;
    double total_amount = 0;
    std::string purpose_summary;
    std::vector<CashReceiptLineItem> items;
    std::string payment_method;
    std::string received_by_name;
    std::string received_by_username;
    bool is_cancelled = false;
    std::optional<std::int64_t> cancelled_receipt_id;
    std::string eet_sent_at;
    std::string stored_items;

    void describe(Fields& f) {
        f.field("id", id);
        f.field("receiptNumber", receipt_number).column("cislo_dokladu");
        f.field("patientId", patient_id).column("pacient_id");
        f.field("patientName", patient_name).column("pacient_jmeno");
        f.field("patientBirthNumber", patient_birth_number).column("pacient_rc");
        f.field("workplaceId", workplace_id).column("pracoviste_id");
        f.field("workplaceIco", workplace_ico).column("ico_pracoviste");
        f.field("workplaceName", workplace_name).column("pracoviste_nazev");
        f.field("issueDate", issue_date).column("datum_vystaveni");
        f.field("issueTime", issue_time).column("cas_vystaveni");
        f.field("totalAmount", total_amount).column("castka_celkem");
        f.field("purposeSummary", purpose_summary).column("ucel_souhrn");
        f.field("items", items).no_column();
        f.field("paymentMethod", payment_method).column("zpusob_uhrady");
        f.field("receivedByName", received_by_name).column("prijal_jmeno");
        f.field("receivedByUsername", received_by_username).column("prijal_username");
        f.field("isCancelled", is_cancelled).column("storno");
        f.optional("cancelledReceiptId", cancelled_receipt_id).column("storno_doklad_id");
        ReceiptEetFields::each(
            [&](std::string_view key, auto& member, std::string_view column) { f.field(key, member).column(column); });
        f.field("eetSentAt", eet_sent_at).column("eet_odeslano_kdy");
        ReceiptPayerFields::each(
            [&](std::string_view key, auto& member, std::string_view column) { f.field(key, member).column(column); });
        f.column_only("polozky_json", stored_items);
    }
};

/// The reply of every receipt command.
struct CashReceiptsOverview {
    std::vector<CashReceipt> receipts;
    std::vector<CashReceipt> all_receipts;
    std::vector<CashFeeTemplate> fee_templates;
    std::string next_receipt_number;
    TextsById next_receipt_numbers_by_workplace;
    std::int64_t pending_eet_count = 0;
    // Only a save fills it: why the receipt it stored is not registered, or waits.
    std::string eet_notice;

    void describe(Fields& f) {
        f.field("receipts", receipts);
        f.field("allReceipts", all_receipts);
        f.field("feeTemplates", fee_templates);
        f.field("nextReceiptNumber", next_receipt_number);
        f.field("nextReceiptNumbersByWorkplace", next_receipt_numbers_by_workplace);
        f.field("pendingEetCount", pending_eet_count);
        f.field("eetNotice", eet_notice);
    }
};

/// The receipt list's columns and joins; a condition, the order and a limit follow.
extern const std::string_view cash_receipt_columns;

/// The receipts that still wait for their fiscal code: signed or failed to sign, no code yet, and not cancelled
/// unless they are the negative sale of a cancellation. `table` is the alias of the receipts, if any.
std::string pending_eet_condition(std::string_view table = "");

/// Without a database an empty overview, since the screen opens before a connection exists.
CashReceiptsOverview get_cash_receipts_overview(Call& call, std::int64_t patient_id);

CashReceiptsOverview get_patient_cash_receipts(Call& call, std::int64_t patient_id);
CashReceiptsOverview delete_patient_cash_receipt(Call& call, std::int64_t patient_id, std::int64_t receipt_id);

}  // namespace talvoran::cash
