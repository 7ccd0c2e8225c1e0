#pragma once

#include "db/db.h"

namespace talvoran::visits {

/// The columns of `navstevy` that the saves write, which older databases may lack. Once per connected database.
void ensure_visit_columns(const Db& db);

/// The bundle tables once per connected database, and the default bundles whenever the table is empty.
void ensure_procedure_bundle_tables(const Db& db);

}  // namespace talvoran::visits
