#include "features/visits/deletions.h"

#include "db/transaction.h"
#include "features/patients/record_counts.h"

namespace talvoran::visits {

void delete_patient_visit(Call& call, std::int64_t visit_id) {
    const Db db = call.db().on_failure("Chyba při mazání návštěvy: ");
    const NamedLock counting = patients::lock_record_counts(db);
    // Together, or the cascade of a visit whose items failed to detach would delete them.
    Transaction transaction(db);
    const auto patient = db.first<std::optional<std::int64_t>>(
        "SELECT CAST(pacient_id AS SIGNED) FROM navstevy WHERE id = ? FOR UPDATE", visit_id);
    db.execute("UPDATE ambulantni_vykony SET navsteva_id = NULL WHERE navsteva_id = ?", visit_id);
    db.execute("UPDATE ambulantni_zulp_zum SET navsteva_id = NULL WHERE navsteva_id = ?", visit_id);
    db.execute("DELETE FROM navstevy WHERE id = ?", visit_id);
    if (patient && *patient) patients::count_again(db, **patient);
    transaction.commit();
}

void delete_patient_procedure(Call& call, std::int64_t procedure_id) {
    const Db db = call.db().on_failure("Chyba při mazání výkonu: ");
    const NamedLock counting = patients::lock_record_counts(db);
    Transaction transaction(db);
    const auto patient = db.first<std::optional<std::int64_t>>(
        "SELECT CAST(pacient_id AS SIGNED) FROM ambulantni_vykony WHERE id = ? FOR UPDATE", procedure_id);
    db.execute("DELETE FROM ambulantni_vykony WHERE id = ?", procedure_id);
    if (patient && *patient) patients::count_again(db, **patient);
    transaction.commit();
}

void delete_patient_zulp(Call& call, std::int64_t zulp_id) {
    call.db()
        .on_failure("Chyba při mazání položky ZULP/PZT: ")
        .execute("DELETE FROM ambulantni_zulp_zum WHERE id = ?", zulp_id);
}

}  // namespace talvoran::visits
