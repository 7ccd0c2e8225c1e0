#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"

namespace talvoran::patients {

/// Removes the patient with every record kept for him, all or nothing. Only a user who may delete patients can.
void delete_patient(Call& call, std::int64_t patient_id, const std::optional<std::string>& actor_username);

}  // namespace talvoran::patients
