/*
 * Declares the two list calls and the records of the paged one. The request carries a page, a size
 * and optional filters; the answer carries that page's rows, totals over all matching batches, and
 * the page, size and year really applied, which can differ from those requested.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "features/billing/batch_rows.h"
#include "records/record.h"

namespace talvoran::billing {

struct BillingBatchesPageInput {
    // Pages count from 1; 0 in either field means not given.
    usize page = 0;
    usize page_size = 0;
    std::optional<std::string> insurer_code;
    // Negative asks for the newest year that has batches; missing or 0 asks for all.
    std::optional<std::int32_t> year;
    std::optional<std::string> batch_type;
    std::optional<std::string> search;
    std::optional<bool> only_unbilled;
    // Has an effect only together with only_unbilled.
    std::optional<bool> include_excluded_from_invoicing;

    void describe(Fields& f) {
        f.record("BillingBatchesPageInput");
        f.defaulted("page", page);
        f.defaulted("pageSize", page_size);
        f.defaulted("insurerCode", insurer_code);
        f.defaulted("year", year);
        f.defaulted("batchType", batch_type);
        f.defaulted("search", search);
        f.defaulted("onlyUnbilled", only_unbilled);
        f.defaulted("includeExcludedFromInvoicing", include_excluded_from_invoicing);
    }
};

struct BillingBatchesPage {
    std::vector<BillingBatch> rows;
    std::int64_t total_count = 0;
    // Ignores the filters, and stays 0 if its query fails.
    std::int64_t total_all_count = 0;
    std::int64_t total_docs = 0;
    std::int64_t total_points = 0;
    double total_kc = 0;
    std::vector<std::int32_t> available_years;
    // Empty when all years are shown.
    std::optional<std::int32_t> applied_year;
    usize page = 1;
    usize page_size = 200;

    void describe(Fields& f) {
        f.field("rows", rows);
        f.field("totalCount", total_count);
        f.field("totalAllCount", total_all_count);
        f.field("totalDocs", total_docs);
        f.field("totalPoints", total_points);
        f.field("totalKc", total_kc);
        f.field("availableYears", available_years);
        f.field("appliedYear", applied_year);
        f.field("page", page);
        f.field("pageSize", page_size);
    }
};

std::vector<BillingBatch> get_billing_batches(Call& call);
BillingBatchesPage get_billing_batches_page(Call& call, const BillingBatchesPageInput& input);

}  // namespace talvoran::billing
