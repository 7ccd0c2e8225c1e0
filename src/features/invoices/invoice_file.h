#pragma once

#include <string>
#include <vector>

#include "features/billing/batch_rows.h"

// The insurers' invoice file: a header line, the invoice line and one line per batch, fixed widths, CR LF.
namespace talvoran::invoices {

/// The practice as the issuer of an invoice, from `parametry` and the invoice's workplace.
struct InvoiceIssuerSettings {
    std::string icz;
    std::string ico;
    std::string bank_code;
    std::string account_prefix;
    std::string account_base_number;
    std::string specific_symbol;
    std::string care_type;
    std::string bank_name;
    std::string account_number;
};

/// The file's text in UTF-8; it is put into the insurers' code page only when saved.
std::string build_fdavka_text(const billing::BillingInvoice& invoice, const std::vector<billing::BillingBatch>& batches,
                              const InvoiceIssuerSettings& settings);

}  // namespace talvoran::invoices
