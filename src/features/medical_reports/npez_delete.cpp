/*
 * Deletes a patient's report unless it has been sent and is still valid. The state is checked
 * before the delete for a clear message, again inside the delete, and once more if no row was
 * deleted, to tell a refusal from a missing document.
 */
#include "features/medical_reports/npez_delete.h"

#include <fmt/core.h>

#include <optional>
#include <tuple>

#include "core/failure.h"

namespace talvoran::medical_reports {
namespace {

// Shared by the check and the DELETE so that both judge alike. The COALESCE calls keep the result
// from being NULL; a NULL under NOT would match no row, and an unsent document could not be
// deleted.
constexpr std::string_view sent_and_valid =
    "COALESCE(odeslano_npez, FALSE) AND COALESCE(stav_npez, 'LOKALNI') = 'ODESLANO_NPEZ'";

}  // namespace

bool delete_patient_npez_document(Call& call, std::int64_t document_id, std::int64_t patient_id) {
    const Db db = call.db();
    const auto is_sent_and_valid = [&] {
        return db.on_failure("Chyba při kontrole stavu posudku: ")
            .first<bool>(
                fmt::format("SELECT {} FROM npez_posudky_zadanky WHERE id = ? AND pacient_id = ?", sent_and_valid),
                document_id, patient_id)
            .value_or(false);
    };
    const auto refuse = [] {
        fail(
            "Posudek již byl odeslán do centrálního systému NPEZ (eZdraví) a je platný. Podle pravidel NPEZ jej nelze "
            "smazat – použijte tlačítko 'Zneplatnit v NPEZ' (případně 'Zneplatnit a vystavit opravu').");
    };
    if (is_sent_and_valid()) refuse();
    // The condition is asked again in the DELETE: a send that lands in between keeps its document.
    const Db deleting = db.on_failure("Chyba při mazání posudku / žádanky: ");
    const auto deleted =
        deleting.execute(fmt::format("DELETE FROM npez_posudky_zadanky WHERE id = ? AND pacient_id = ? "
                                     "AND NOT ({})",
                                     sent_and_valid),
                         document_id, patient_id);
    // No row means that the document was sent meanwhile, or that none has this id for this
    // patient. The first is asked here, the second goes to `fail_unmatched_delete`.
    if (deleted.rows == 0) {
        if (is_sent_and_valid()) refuse();
        deleting.fail_unmatched_delete("npez_posudky_zadanky", document_id, "posudek / žádanka");
    }
    return true;
}

}  // namespace talvoran::medical_reports
