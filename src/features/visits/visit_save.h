#pragma once

#include <optional>

#include "commands/call.h"
#include "db/compared_save.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

namespace talvoran::visits {

/// Records a new visit or changes one of the patient's, with its procedures and material items, all or nothing. A
/// change refuses where a field that it changes from `read`, the visit as the station read it, is stored otherwise.
VisitRow create_patient_visit(Call& call, CreateVisitInput input, const std::optional<CreateVisitInput>& read);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& visit_compared_fields();

}  // namespace talvoran::visits
