#pragma once

#include <string>

#include "db/db.h"

namespace talvoran::codebooks {

/// Fills the diagnosis codebook from the predecessor's export and gives the summary sentence.
std::string import_legacy_diagnoses(const Db& db);

}  // namespace talvoran::codebooks
