#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::billing {

struct UserBillingBatchPrefs {
    std::string username;
    std::vector<std::string> insurer_codes;
    std::vector<std::string> batch_types;
    std::vector<std::string> insurance_kinds;
    std::vector<std::int64_t> workplace_ids;
    std::string vzp_dr_version;

    void describe(Fields& f) {
        f.field("username", username);
        f.field("insurerCodes", insurer_codes);
        f.field("batchTypes", batch_types);
        f.field("insuranceKinds", insurance_kinds);
        f.field("workplaceIds", workplace_ids);
        f.field("vzpDrVersion", vzp_dr_version);
    }
};

/// What the user chose for the bulk run last time, read leniently from the stored lists.
void ensure_user_choice_columns(const Db& db);
UserBillingBatchPrefs get_user_billing_batch_prefs(Call& call, const std::optional<std::string>& username);

// The readers of the stored lists: words, legacy codes and repeats are taken as people typed them.
std::vector<std::string> read_insurer_codes(std::string_view stored);
std::vector<std::string> read_batch_types(std::string_view stored);
std::vector<std::string> read_insurance_kinds(std::string_view stored);
std::vector<std::int64_t> read_workplace_ids(std::string_view stored);

}  // namespace talvoran::billing
