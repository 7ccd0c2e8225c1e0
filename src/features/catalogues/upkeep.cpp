/*
 * Runs the medical devices table's ensure step on the given connection.
 */
#include "features/catalogues/upkeep.h"

#include "features/catalogues/medical_devices.h"

namespace talvoran::catalogues {

void run_catalogue_upkeep(const Db& db) {
    ensure_medical_devices_table(db);
}

}  // namespace talvoran::catalogues
