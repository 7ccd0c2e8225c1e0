#pragma once

#include "db/db.h"

namespace talvoran::reports {

/// The period reports select procedures and prescriptions by their day alone, which no key of those tables starts
/// with.
void ensure_report_indexes(const Db& db);

}  // namespace talvoran::reports
