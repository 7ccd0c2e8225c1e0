#pragma once

#include <vector>

#include "db/db.h"
#include "features/patients/patient_document_row.h"

namespace talvoran::clinical_card {

/// Takes the files of documents that arrived as a path only into the database, where every workstation finds them,
/// and keeps the bare file name. Silent: a document whose file is not found waits for the next load. Gives whether
/// any document changed.
bool fill_missing_document_contents(const Db& db, const std::vector<patients::PatientDocumentRow>& documents);

}  // namespace talvoran::clinical_card
