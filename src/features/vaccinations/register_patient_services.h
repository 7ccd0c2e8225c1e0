#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/call.h"
#include "records/record.h"

namespace talvoran::vaccinations {

struct IsinServiceRequestInput {
    std::int64_t patient_id = 0;
    std::string service_action;
    std::optional<std::string> override_rid;
    std::optional<std::string> override_doc_number;
    std::optional<std::string> actor_username;

    void describe(Fields& f);
};

struct IsinServiceResult {
    bool success = true;
    std::string action;
    std::string rid;
    std::string message;
    std::vector<std::string> updated_fields;
    /// The message names the updated fields itself, so that the screen does not list them again.
    bool message_names_updated = false;
    std::string raw_response;

    void describe(Fields& f);
};

/// Finds or registers the patient at the vaccination register and keeps the register's identifier in the card;
/// "Probe" reports the register settings and whether the register answers.
IsinServiceResult execute_isin_patient_service(Call& call, const IsinServiceRequestInput& input);

}  // namespace talvoran::vaccinations
