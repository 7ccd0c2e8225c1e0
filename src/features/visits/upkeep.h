#pragma once

#include "db/db.h"

namespace talvoran::visits {

/// The columns of `navstevy` that the saves write, which older databases may lack. Once per connected database.
void ensure_visit_columns(const Db& db);

/// The default bundles whenever the table is empty.
void seed_procedure_bundles(const Db& db);

}  // namespace talvoran::visits
