#pragma once

#include "db/db.h"

namespace talvoran::catalogues {

/// The practice lists' share of the upkeep after a migration.
void run_catalogue_upkeep(const Db& db);

}  // namespace talvoran::catalogues
