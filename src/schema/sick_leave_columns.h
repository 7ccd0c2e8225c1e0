#pragma once

#include "db/db.h"

namespace talvoran {

/// The late columns of sick-leave certificates and laboratory results, and the two social-security codebooks.
/// Call it before reading or writing either; it runs once per connected database.
void ensure_sick_leave_columns(const Db& db);

}  // namespace talvoran
