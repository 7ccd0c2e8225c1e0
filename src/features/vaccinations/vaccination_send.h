#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/call.h"
#include "features/vaccinations/register_settings.h"
#include "features/vaccinations/vaccination_row.h"

namespace talvoran::vaccinations {

/// What the register is told of the patient.
struct DosePatient {
    std::string rid;
    std::string insurance_code;
    std::string email;
    std::string phone;
};

/// The register's dose as compact JSON with sorted keys. `date` is the dose's ISO date.
std::string dose_request_body(const VaccinationRow& record, const DosePatient& patient,
                              const RegisterSettings& settings, const std::string& date);

/// The lock that keeps one register exchange per record at a time, across workstations.
std::string register_lock_name(std::int64_t vaccination_id);

VaccinationRow send_vaccination_to_isin(Call& call, std::int64_t vaccination_id,
                                        std::optional<std::string> actor_username);

}  // namespace talvoran::vaccinations
