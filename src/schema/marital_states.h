#pragma once

#include "db/db.h"

namespace talvoran {

/// The register's marital-state codebook where it is missing, made by the statement of the migration that makes it,
/// so that a codebook made again has the schema's own definition. A failure is passed over.
void make_marital_state_table(const Db& db);
/// Adds those of the register's seven marital states whose codes are missing. A failure is passed over.
void seed_marital_states(const Db& db);

}  // namespace talvoran
