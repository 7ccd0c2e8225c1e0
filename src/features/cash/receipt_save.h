#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/cash/receipt_items.h"
#include "features/cash/receipt_overview.h"
#include "records/record.h"

namespace talvoran::cash {

/// A whole receipt as the screen edited it. Texts arrive untrimmed; the save settles them.
struct SavePatientCashReceiptInput : ReceiptEetFields, ReceiptPayerFields {
    std::optional<std::int64_t> id;
    std::optional<std::string> receipt_number;
    std::int64_t patient_id = 0;
    std::int64_t workplace_id = 1;
    std::string workplace_ico;
    std::string issue_date;
    std::optional<std::string> issue_time;
    std::vector<CashReceiptLineItem> items;
    std::string payment_method;
    std::string received_by_name;
    std::string received_by_username;
    bool is_cancelled = false;
    std::optional<std::int64_t> cancelled_receipt_id;

    void describe(Fields& f) {
        f.record("SavePatientCashReceiptInput");
        f.optional("id", id);
        f.optional("receiptNumber", receipt_number);
        f.required("patientId", patient_id);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("workplaceIco", workplace_ico);
        f.required("issueDate", issue_date);
        f.optional("issueTime", issue_time);
        f.required("items", items);
        f.defaulted("paymentMethod", payment_method);
        f.defaulted("receivedByName", received_by_name);
        f.defaulted("receivedByUsername", received_by_username);
        f.defaulted("isCancelled", is_cancelled);
        f.optional("cancelledReceiptId", cancelled_receipt_id);
        ReceiptEetFields::each([&](std::string_view key, auto& member, std::string_view) { f.defaulted(key, member); });
        ReceiptPayerFields::each(
            [&](std::string_view key, auto& member, std::string_view) { f.defaulted(key, member); });
    }
};

/// The kept lines of a receipt with what is stored of them.
struct ReceiptLines {
    std::vector<CashReceiptLineItem> kept;
    double total = 0;
    std::string purpose_summary;
    std::string items_text;
};

/// Drops the lines with neither a purpose nor an amount; fails when none is left.
ReceiptLines settle_receipt_lines(const std::vector<CashReceiptLineItem>& items);

/// Stores the receipt under a number of its own and answers the patient's overview. `read` is the receipt as the
/// station read it: a change refuses where a field that it changes from that is stored otherwise.
CashReceiptsOverview save_patient_cash_receipt(Call& call, SavePatientCashReceiptInput input,
                                               const std::optional<SavePatientCashReceiptInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& receipt_compared_fields();
/// The fields of a receipt's line, which lies in the receipt's row, by their paths in the line.
const std::vector<ComparedField>& receipt_line_compared_fields();

}  // namespace talvoran::cash
