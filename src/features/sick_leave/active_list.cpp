/*
 * Reads the running certificates across the patients and deletes single ones. The list is one
 * query that bulk extension also uses, both to choose its rows and to answer afterwards. A
 * deletion also changes the patient's stored record counts, so both happen under the counting lock
 * and in one transaction.
 */
#include "features/sick_leave/active_list.h"

#include <fmt/core.h>

#include "db/transaction.h"
#include "features/patients/record_counts.h"
#include "schema/sick_leave_columns.h"

namespace talvoran::sick_leave {

// The codebooks are ensured before the query. Nullable columns become empty text, since the row's
// strings cannot hold NULL. The workplace falls back from the certificate to the patient and then
// to 1: NULL on the certificate and 3 on the patient gives 3.
std::vector<ActiveSickLeaveRow> load_active_sick_leaves(const Db& db) {
    ensure_sick_leave_codebooks(db);
    return db.on_failure("Chyba při načtení seznamu aktivních neschopenek: ").all<ActiveSickLeaveRow>(R"(
        SELECT CAST(n.id AS SIGNED) AS id, CAST(n.pacient_id AS SIGNED) AS patient_id,
               COALESCE(p.prijmeni, '') AS patient_last_name, COALESCE(p.jmeno, '') AS patient_first_name,
               COALESCE(p.rodne_cislo, '') AS patient_birth_number,
               CAST(COALESCE(n.pracoviste_id, p.pracoviste_id, 1) AS SIGNED) AS workplace_id,
               COALESCE(n.cislo_pn, '') AS decision_number, COALESCE(n.typ_pn, 'standard') AS pn_type,
               COALESCE(DATE_FORMAT(n.datum_vystaveni, '%d.%m.%Y'), '') AS issue_date,
               COALESCE(DATE_FORMAT(n.neschopnost_od, '%d.%m.%Y'), '') AS from_date,
               COALESCE(DATE_FORMAT(n.datum_potvrzeni_trvani, '%d.%m.%Y'), '') AS confirmed_date,
               COALESCE(DATE_FORMAT(n.datum_trvani_ke_dni, '%d.%m.%Y'), '') AS confirmed_as_of_date,
               COALESCE(DATE_FORMAT(n.datum_kontroly, '%d.%m.%Y'), '') AS checkup_date,
               COALESCE(n.diagnoza_vstupni, '') AS diagnosis_entry, COALESCE(n.zmena_dg, '') AS diagnosis_change,
               COALESCE(n.odeslana_cssz, FALSE) AS sent_to_cssz
        FROM neschopenky n INNER JOIN pacienti p ON p.id = n.pacient_id
        WHERE COALESCE(n.odeslana_cssz, FALSE) = TRUE AND COALESCE(n.ukoncena_stav, FALSE) = FALSE
          AND n.datum_ukonceni_rozhodnuti IS NULL AND n.neschopnost_do IS NULL
          AND COALESCE(n.typ_pn, 'standard') <> 'stornovaná'
        ORDER BY p.prijmeni ASC, p.jmeno ASC, n.id DESC)");
}

std::vector<ActiveSickLeaveRow> get_active_sick_leaves(Call& call) {
    return load_active_sick_leaves(call.db());
}

void delete_patient_sick_leave(Call& call, std::int64_t patient_id, std::int64_t sick_leave_id) {
    const Db db = call.db().on_failure(fmt::format("Chyba při mazání záznamu neschopenky #{}: ", sick_leave_id));
    // Declared before the transaction, so it is released after it: nobody else counts between the
    // delete and its commit.
    const NamedLock counting = patients::lock_record_counts(db);
    Transaction transaction(db);
    // Matching the patient too keeps a mismatched pair of ids from deleting another patient's
    // certificate.
    if (db.execute("DELETE FROM neschopenky WHERE id = ? AND pacient_id = ?", sick_leave_id, patient_id).rows == 0)
        db.fail_unmatched_delete("neschopenky", sick_leave_id, "neschopenka");
    // Counted after the delete and before the commit, so the new count and the missing row become
    // visible together.
    patients::count_again(db, patient_id);
    transaction.commit();
}

}  // namespace talvoran::sick_leave
