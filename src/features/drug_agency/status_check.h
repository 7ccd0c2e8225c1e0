#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/prescriptions/prescription_row.h"

namespace talvoran::drug_agency {

/// Reads the document's state back from the agency and records it. Unless a dispense is simulated, only an answer that
/// the agency gave without a fault changes the row.
prescriptions::PrescriptionRow check_prescription_status_in_sukl(Call& call, std::int64_t prescription_id,
                                                                 const std::optional<std::string>& simulate_dispense,
                                                                 const std::optional<std::string>& actor_username);

}  // namespace talvoran::drug_agency
