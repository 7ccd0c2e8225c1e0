#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/prescriptions/prescription_row.h"

namespace talvoran::drug_agency {

/// Cancels the document at the agency and records it. Only what the agency confirmed is stored as cancelled, unless
/// the document was sent in the test mode.
prescriptions::PrescriptionRow cancel_prescription_in_sukl(Call& call, std::int64_t prescription_id,
                                                           const std::string& reason,
                                                           const std::optional<std::string>& actor_username);

/// Whether the newest creation entry of a communication log names a mode other than production.
bool sent_in_test_mode(std::string_view communication_log);

}  // namespace talvoran::drug_agency
