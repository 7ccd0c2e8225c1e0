#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::sick_leave {

struct SickLeaveDecisionNumber {
    std::string decision_number;
    std::string icpe;
    std::string ssz_code;
    std::string insurance_admin;
    std::string doctor_name;
    // The number is built from the stand-in ICPE, so it is no number the social-security administration knows.
    bool stand_in_icpe = false;

    void describe(Fields& f) {
        f.field("decisionNumber", decision_number);
        f.field("icpe", icpe);
        f.field("sszCode", ssz_code);
        f.field("insuranceAdmin", insurance_admin);
        f.field("doctorName", doctor_name);
        f.field("standInIcpe", stand_in_icpe);
    }
};

/// "D", "N" or "M" for the typed series, nothing for the standard one.
std::optional<char> decision_type_letter(std::string_view pn_type);

/// The number after the highest of `stored` that belongs to the series of `prefix` (ICPE and issue date). The counter
/// is read right behind the prefix: four digits, or three and the type letter. Fails when the series is full.
std::string next_decision_number(std::string_view prefix, std::optional<char> type_letter,
                                 const std::vector<std::string>& stored);

/// Proposes the next free number; nothing is reserved until a certificate carrying it is saved.
SickLeaveDecisionNumber generate_sick_leave_decision_number(Call& call, std::optional<std::int64_t> workplace_id,
                                                            std::optional<std::string> issue_date,
                                                            std::optional<std::string> pn_type,
                                                            std::optional<std::string> actor_username);

}  // namespace talvoran::sick_leave
