#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"

namespace talvoran::vaccinations {

/// Deletes the record, and first the register's dose when asked to and the register has it.
std::string delete_patient_vaccination(Call& call, std::int64_t vaccination_id, std::optional<bool> delete_remote_isin,
                                       std::optional<std::string> actor_username);

}  // namespace talvoran::vaccinations
