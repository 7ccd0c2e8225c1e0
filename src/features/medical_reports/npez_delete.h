#pragma once

#include <cstdint>

#include "commands/call.h"

namespace talvoran::medical_reports {

/// A document sent and valid in the national portal stays: it is invalidated there first.
bool delete_patient_npez_document(Call& call, std::int64_t document_id, std::int64_t patient_id);

}  // namespace talvoran::medical_reports
