/*
 * Creates the date indexes of two report tables through `ensure_once`; `IF NOT EXISTS` passes over
 * an index already there.
 */
#include "features/reports/report_indexes.h"

namespace talvoran::reports {

void ensure_report_indexes(const Db& db) {
    db.ensure_once("report_indexes", {"CREATE INDEX IF NOT EXISTS idx_amb_vyk_datum ON ambulantni_vykony (datum)",
                                      "CREATE INDEX IF NOT EXISTS idx_recepty_datum ON recepty (datum_vystaveni)"});
}

}  // namespace talvoran::reports
