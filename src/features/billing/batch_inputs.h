/*
 * Plain records for building batches: the request for a single batch, the request for a bulk run,
 * and the bulk run's result. Each describe method ties members to camelCase field names, and for
 * the two requests it also says which fields must be present. No values are checked here, so an
 * empty list or a month of 0 passes through to whoever uses the record.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/billing/batch_rows.h"
#include "records/record.h"

// What the screen sends to build batches, and what the bulk run answers.
namespace talvoran::billing {

// The zeros in year and month are only initial values, since describe marks both as required.
struct CreateBillingBatchInput {
    std::string insurance_code;
    std::string batch_type;
    std::string batch_character;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::optional<std::int64_t> batch_number;
    // Kept as text, so nothing is parsed or rounded at this stage.
    std::string point_value;
    std::string icz;
    std::string branch_code;
    bool collect_unbilled_procedures = false;
    bool is_day_care_batch = false;
    // One workplace and a list of them can both be present; the record doesn't decide between
    // them.
    std::optional<std::int64_t> workplace_id;
    std::vector<std::int64_t> workplace_ids;
    std::optional<std::string> insurance_kind;
    bool skip_if_empty = false;
    bool split98_and90 = false;
    bool only_correction_items = false;
    std::optional<std::string> vzp_dr_version;
    std::string notes;

    // The strings are the names the other side uses. A member can be renamed freely, but changing
    // a string changes the interface.
    void describe(Fields& f) {
        f.record("CreateBillingBatchInput");
        f.required("insuranceCode", insurance_code);
        f.required("batchType", batch_type);
        f.required("batchCharacter", batch_character);
        f.required("year", year);
        f.required("month", month);
        // Declared through `optional`, whereas the other std::optional members go through
        // `defaulted`.
        f.optional("batchNumber", batch_number);
        f.required("pointValue", point_value);
        f.required("icz", icz);
        f.required("branchCode", branch_code);
        f.required("collectUnbilledProcedures", collect_unbilled_procedures);
        f.defaulted("isDayCareBatch", is_day_care_batch);
        f.defaulted("workplaceId", workplace_id);
        f.defaulted("workplaceIds", workplace_ids);
        f.defaulted("insuranceKind", insurance_kind);
        f.defaulted("skipIfEmpty", skip_if_empty);
        f.defaulted("split98And90", split98_and90);
        f.defaulted("onlyCorrectionItems", only_correction_items);
        f.defaulted("vzpDrVersion", vzp_dr_version);
        // Required here, although the bulk request below lets notes be absent.
        f.required("notes", notes);
    }
};

// Holds lists where the single request has one value for insurer, type and kind. It has no batch
// number, point value, icz or branch code, so a caller can't choose these for a bulk run.
struct BulkCreateBillingBatchesInput {
    std::optional<std::string> username;
    std::vector<std::string> insurer_codes;
    std::vector<std::string> batch_types;
    std::vector<std::string> insurance_kinds;
    std::vector<std::int64_t> workplace_ids;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::string batch_character;
    bool only_correction_items = false;
    std::optional<std::string> vzp_dr_version;
    std::string notes;

    void describe(Fields& f) {
        f.record("BulkCreateBillingBatchesInput");
        f.defaulted("username", username);
        f.required("insurerCodes", insurer_codes);
        f.required("batchTypes", batch_types);
        f.required("insuranceKinds", insurance_kinds);
        f.required("workplaceIds", workplace_ids);
        f.required("year", year);
        f.required("month", month);
        f.required("batchCharacter", batch_character);
        f.defaulted("onlyCorrectionItems", only_correction_items);
        f.defaulted("vzpDrVersion", vzp_dr_version);
        f.defaulted("notes", notes);
    }
};

// Created batches are returned as whole BillingBatch records rather than ids. Its describe uses
// plain `field` calls, without the required or defaulted marks of the requests.
struct BulkBillingBatchesResult {
    std::vector<BillingBatch> created_batches;
    std::uint64_t checked_combinations = 0;
    std::uint64_t skipped_empty_combinations = 0;
    std::string summary_message;

    void describe(Fields& f) {
        f.field("createdBatches", created_batches);
        f.field("checkedCombinations", checked_combinations);
        f.field("skippedEmptyCombinations", skipped_empty_combinations);
        f.field("summaryMessage", summary_message);
    }
};

}  // namespace talvoran::billing
