#pragma once

#include "commands/call.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

namespace talvoran::visits {

/// Records a new visit or changes one of the patient's, with its procedures and material items, all or nothing.
VisitRow create_patient_visit(Call& call, CreateVisitInput input);

}  // namespace talvoran::visits
