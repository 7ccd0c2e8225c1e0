#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/billing/batch_rows.h"
#include "features/invoices/invoice_file.h"
#include "records/record.h"

namespace talvoran::invoices {

inline constexpr std::string_view invoices_not_connected = "MariaDB není připojena.";

struct BillingInvoicesPageInput {
    usize page = 0;
    usize page_size = 0;
    std::optional<std::string> insurer_code;
    std::optional<std::int32_t> year;
    std::optional<std::string> search;

    void describe(Fields& f) {
        f.record("BillingInvoicesPageInput");
        f.defaulted("page", page);
        f.defaulted("pageSize", page_size);
        f.defaulted("insurerCode", insurer_code);
        f.defaulted("year", year);
        f.defaulted("search", search);
    }
};

struct BillingInvoicesPage {
    std::vector<billing::BillingInvoice> rows;
    std::int64_t total_count = 0;
    std::int64_t total_all_count = 0;
    double total_amount_kc = 0;
    std::int64_t max_invoice_number = 0;
    std::vector<std::int32_t> available_years;
    std::optional<std::int32_t> applied_year;
    usize page = 1;
    usize page_size = 200;

    void describe(Fields& f) {
        f.field("rows", rows);
        f.field("totalCount", total_count);
        f.field("totalAllCount", total_all_count);
        f.field("totalAmountKc", total_amount_kc);
        f.field("maxInvoiceNumber", max_invoice_number);
        f.field("availableYears", available_years);
        f.field("appliedYear", applied_year);
        f.field("page", page);
        f.field("pageSize", page_size);
    }
};

struct BillingInvoiceDetail {
    billing::BillingInvoice invoice;
    std::vector<billing::BillingBatch> batches;
    std::string fdavka_export_text;
    std::string bank_name;
    std::string account_number;
    std::string bank_code;
    std::string specific_symbol;
    // Where a direct save puts the file until the workstation has used another folder; the screen names it.
    std::string export_folder;
    // What the attached batches sum to now, and whether the invoice's stored amounts still say so. A batch can change
    // after it was invoiced (documents split off or removed, prices refreshed); the invoice keeps what it states until
    // the person recalculates it, and no file is built from amounts that its own batch lines contradict.
    std::string batches_sum_kc;
    bool matches_batches = true;

    void describe(Fields& f) {
        f.field("invoice", invoice);
        f.field("batches", batches);
        f.field("fdavkaExportText", fdavka_export_text);
        f.field("bankName", bank_name);
        f.field("accountNumber", account_number);
        f.field("bankCode", bank_code);
        f.field("specificSymbol", specific_symbol);
        f.field("exportFolder", export_folder);
        f.field("batchesSumKc", batches_sum_kc);
        f.field("matchesBatches", matches_batches);
    }
};

struct SaveBillingInvoiceInput {
    std::optional<std::int64_t> id;
    std::int64_t invoice_number = 0;
    std::string invoice_type;
    std::string insurance_code;
    std::string icz;
    std::string ico;
    std::string recipient_ico;
    std::string issue_date;
    std::string due_date;
    std::string period_from;
    std::string period_to;
    std::string batches_total_kc;
    std::string capitation_total_kc;
    std::string total_amount_kc;
    std::string care_type;
    std::string payment_type;
    std::string address_name;
    std::string address_street;
    std::string address_zip;
    std::string address_city;
    std::string header_text;
    std::string footer_text;
    std::string signature_text;
    std::string insurer_note;
    std::string internal_notes;
    std::vector<std::int64_t> attached_batch_ids;

    void describe(Fields& f) {
        f.record("SaveBillingInvoiceInput");
        f.optional("id", id);
        f.required("invoiceNumber", invoice_number);
        f.required("invoiceType", invoice_type);
        f.required("insuranceCode", insurance_code);
        f.required("icz", icz);
        f.required("ico", ico);
        f.required("recipientIco", recipient_ico);
        f.required("issueDate", issue_date);
        f.required("dueDate", due_date);
        f.required("periodFrom", period_from);
        f.required("periodTo", period_to);
        f.required("batchesTotalKc", batches_total_kc);
        f.required("capitationTotalKc", capitation_total_kc);
        f.required("totalAmountKc", total_amount_kc);
        f.required("careType", care_type);
        f.required("paymentType", payment_type);
        f.required("addressName", address_name);
        f.required("addressStreet", address_street);
        f.required("addressZip", address_zip);
        f.required("addressCity", address_city);
        f.required("headerText", header_text);
        f.required("footerText", footer_text);
        f.required("signatureText", signature_text);
        f.required("insurerNote", insurer_note);
        f.required("internalNotes", internal_notes);
        f.required("attachedBatchIds", attached_batch_ids);
    }
};

/// Brings the stored invoice totals into line with their batches once per database; never fails its caller.
void repair_invoice_totals(const Db& db);

std::vector<billing::BillingInvoice> get_billing_invoices(Call& call);
BillingInvoicesPage get_billing_invoices_page(Call& call, const BillingInvoicesPageInput& input);
void delete_billing_invoice(Call& call, std::int64_t invoice_id);
BillingInvoiceDetail get_billing_invoice_detail(Call& call, std::int64_t invoice_id);
/// `read` is the invoice as the station read it: a change refuses where a field that it changes from that is stored
/// otherwise.
billing::BillingInvoice save_billing_invoice(Call& call, const SaveBillingInvoiceInput& input,
                                             const std::optional<SaveBillingInvoiceInput>& read);

/// The issuer's bank and numbers from `parametry`, and the ICZ and IČO of the invoice's workplace.
InvoiceIssuerSettings load_invoice_issuer_settings(const Db& db, std::string_view invoice_icz);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& invoice_compared_fields();

}  // namespace talvoran::invoices
