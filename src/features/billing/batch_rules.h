#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "features/billing/batch_rows.h"

// The rules that settle a new batch's header from a request, without the database.
namespace talvoran::billing {

inline constexpr std::string_view default_icz = "00000000";
inline constexpr std::string_view fallback_branch_code = "7600";

/// `given` as typed; `insurer` the insurer's stored value, nothing without an insurer row.
Decimal settle_point_value(std::string_view given, std::optional<Decimal> insurer);

struct WorkplaceCodes {
    std::string icz;
    std::string icp;
};

/// The request's ICZ, else the insurer's contract ICZ; "icp" stands for the workplace's ICP.
std::string settle_icz(std::string_view given, std::string_view contract_icz, const WorkplaceCodes& workplace);

/// Four digits ending in "00" as given, else the ICZ's first two digits and "00".
std::string settle_branch_code(std::string_view given, std::string_view icz);

/// The kinds of insurance a request asks for: one kind, or nothing for "one batch per kind found in the care".
/// Fails with the self-payer text for kind 9.
std::optional<std::string> requested_insurance_kind(const std::optional<std::string>& given);

std::string settle_notes(std::string_view given, std::string_view batch_type, bool is_day_care, std::string_view kind);

/// Trimmed, cut before the first separator, without points, upper-cased and at most 5 characters.
std::string normalize_batch_diagnosis_code(std::string_view text);

/// "#12 (ZP 111, typ P98, DDPP 1, 25 dokl.)"
std::string format_bulk_batch_label(const BillingBatch& batch);

/// Rows of the chosen workplaces (all when none is chosen); a row without a workplace counts as workplace 1.
template <class Row>
std::vector<Row> filter_rows_by_workplaces(std::vector<Row> rows, const std::vector<std::int64_t>& workplace_ids) {
    if (workplace_ids.empty()) return rows;
    std::erase_if(rows, [&](const Row& row) {
        const std::int64_t workplace = row.workplace_id.value_or(1);
        return std::find(workplace_ids.begin(), workplace_ids.end(), workplace) == workplace_ids.end();
    });
    return rows;
}

}  // namespace talvoran::billing
