#pragma once

#include "db/db.h"

namespace talvoran::codebooks {

/// Gives the standing diagnoses of patients and workplaces the diagnosis codebook's name where theirs is missing,
/// blank, the code itself or a placeholder "Diagnóza …", so that they follow every update of the codebook. Names of
/// their own stay; a failure changes nothing and is not reported.
void mend_diagnosis_names(const Db& db);

}  // namespace talvoran::codebooks
