#pragma once

#include <cstdint>

#include "commands/call.h"

namespace talvoran::visits {

/// The visit's procedures and material items stay with the patient, detached from it.
void delete_patient_visit(Call& call, std::int64_t visit_id);
void delete_patient_procedure(Call& call, std::int64_t procedure_id);
void delete_patient_zulp(Call& call, std::int64_t zulp_id);

}  // namespace talvoran::visits
