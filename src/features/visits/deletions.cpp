/*
 * Deletes a visit, a procedure or a material item by its id through patients::delete_counted_row,
 * which gets the table's name and, for a visit, a step that detaches its items. Each handler puts
 * its own prefix on database failures.
 */
#include "features/visits/deletions.h"

#include "features/patients/record_counts.h"

namespace talvoran::visits {

void delete_patient_visit(Call& call, std::int64_t visit_id) {
    const Db db = call.db().on_failure("Chyba při mazání návštěvy: ");
    // Together, or the cascade of a visit whose items failed to detach would delete them.
    patients::delete_counted_row(db, "navstevy", visit_id, [&] {
        // A visit without procedures or material items matches no rows here, which is no failure.
        db.execute("UPDATE ambulantni_vykony SET navsteva_id = NULL WHERE navsteva_id = ?", visit_id);
        db.execute("UPDATE ambulantni_zulp_zum SET navsteva_id = NULL WHERE navsteva_id = ?", visit_id);
    });
}

void delete_patient_procedure(Call& call, std::int64_t procedure_id) {
    patients::delete_counted_row(call.db().on_failure("Chyba při mazání výkonu: "), "ambulantni_vykony", procedure_id);
}

void delete_patient_zulp(Call& call, std::int64_t zulp_id) {
    patients::delete_counted_row(call.db().on_failure("Chyba při mazání položky ZULP/PZT: "), "ambulantni_zulp_zum",
                                 zulp_id);
}

}  // namespace talvoran::visits
