#pragma once

#include "db/db.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

// One procedure or material item of a patient, saved by itself or as part of a bundle. They take the connection so
// that a bundle can run them in its transaction; the visit columns must be ensured before that opens.
namespace talvoran::visits {

ZulpItemRow save_patient_zulp(const Db& db, SavePatientZulpInput input);
VisitProcedureRow save_patient_procedure(const Db& db, SavePatientProcedureInput input);

}  // namespace talvoran::visits
