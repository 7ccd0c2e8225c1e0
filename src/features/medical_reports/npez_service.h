#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/medical_reports/npez_document.h"
#include "records/record.h"

namespace talvoran::medical_reports {

struct NpezServiceRequestInput {
    std::int64_t document_id = 0;
    std::string service_action;
    std::string reason;
    std::optional<std::string> actor_username;

    void describe(Fields& f);
};

struct NpezServiceResult {
    bool success = true;
    std::string action;
    std::string npez_id;
    std::string message;
    std::string json_request;
    std::string raw_response;
    std::optional<NpezDocument> updated_document;

    void describe(Fields& f);
};

/// A new central identifier: "NPEZ-ELP" or "NPEZ-EZ", the day, the id and a check number.
std::string new_npez_id(const std::string& category, std::int64_t patient_id, std::int64_t document_id,
                        const std::string& day);

/// Builds the portal's request and answers it here: nothing is transmitted. A send and an invalidation are logged
/// with the document.
NpezServiceResult execute_npez_service(Call& call, const NpezServiceRequestInput& input);
NpezServiceResult run_npez_service(const Db& db, const NpezServiceRequestInput& input);

}  // namespace talvoran::medical_reports
