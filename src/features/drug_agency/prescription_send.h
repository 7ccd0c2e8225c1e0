#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/prescriptions/prescription_row.h"

namespace talvoran::drug_agency {

/// Creates the document at the agency and stores the identifier that it got. In production nothing is stored unless
/// the agency gave one; the test mode always completes, with a local identifier if need be.
prescriptions::PrescriptionRow send_prescription_to_sukl(Call& call, std::int64_t prescription_id,
                                                         const std::optional<std::string>& actor_username);

}  // namespace talvoran::drug_agency
