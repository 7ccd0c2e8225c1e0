#pragma once

#include "db/db.h"
#include "schema/schema.h"

namespace talvoran {

/// After a run that migrated: the tables, columns and default rows that every feature expects, and repairs of older
/// data. Only the seeding of demo patients ends the run when it fails; every other step is passed over.
void run_full_upkeep(const Db& db, const AreaUpkeep& areas);
/// On a database that was up to date: a practice never stays without a workplace or an administrator.
void run_short_upkeep(const Db& db);

}  // namespace talvoran
