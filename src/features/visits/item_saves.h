#pragma once

#include <optional>

#include "db/compared_save.h"
#include "db/db.h"
#include "features/visits/inputs.h"
#include "features/visits/rows.h"

// One procedure or material item of a patient, saved by itself or as part of a bundle. They take the connection so
// that a bundle can run them in its transaction; the visit columns must be ensured before that opens.
namespace talvoran::visits {

/// `read` is a stored item as the station read it: a change refuses where a field that it changes from that is
/// stored otherwise.
ZulpItemRow save_patient_zulp(const Db& db, SavePatientZulpInput input,
                              const std::optional<SavePatientZulpInput>& read = std::nullopt);
VisitProcedureRow save_patient_procedure(const Db& db, SavePatientProcedureInput input,
                                         const std::optional<SavePatientProcedureInput>& read = std::nullopt);

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& procedure_compared_fields();

/// The fields that the save compares, and keeps as stored where its station left them as read.
const std::vector<ComparedField>& material_compared_fields();

}  // namespace talvoran::visits
