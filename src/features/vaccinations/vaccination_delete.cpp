/*
 * Deletes one vaccination record and, on request, its dose in the national register too. Under the
 * record's register lock the row must still exist, then the register is asked, and the local row
 * goes last. If the register refuses, the call fails with the row and its register id still
 * stored, so the deletion can be tried again.
 */
#include "features/vaccinations/vaccination_delete.h"

#include <fmt/core.h>

#include "core/encodings.h"
#include "core/failure.h"
#include "core/text.h"
#include "db/error.h"
#include "db/named_lock.h"
#include "features/patients/record_counts.h"
#include "features/vaccinations/register_settings.h"
#include "features/vaccinations/register_transport.h"
#include "features/vaccinations/vaccination_save.h"
#include "features/vaccinations/vaccination_send.h"

namespace talvoran::vaccinations {

std::string delete_patient_vaccination(Call& call, std::int64_t vaccination_id, std::optional<bool> delete_remote_isin,
                                       std::optional<std::string> actor_username) {
    const Db db = call.db();
    // A send running at the same time would otherwise mark a dose that is being deleted.
    const NamedLock lock(db, register_lock_name(vaccination_id));
    if (!db.exists("SELECT 1 FROM ockovani_isin WHERE id = ?", vaccination_id))
        fail_as(RefusalKind::deleted_elsewhere, deleted_before);
    const VaccinationRow record = load_vaccination(db, vaccination_id);
    std::string suffix;
    // The register is asked only when the caller wants it and the row is marked as sent and holds
    // a dose id. A missing flag counts as false; then just the local row goes and the suffix stays
    // empty.
    if (delete_remote_isin.value_or(false) && record.sent_to_isin && !is_blank(record.isin_doc_id)) {
        const RegisterSettings settings =
            resolve_isin_certificate_and_workplace(db, record.workplace_id, actor_username);
        // The id becomes a path segment and the pcz a query value, so both are percent-encoded: a
        // slash or an ampersand would otherwise change the address.
        const std::string address = register_address(
            settings, fmt::format("vakcinace/SmazatDavku/{}?pcz={}", percent_encode(trim(record.isin_doc_id)),
                                  percent_encode(trim(settings.pcz))));
        const HttpResponse response =
            run_isin_request("DELETE", address, std::nullopt, settings.certificate, settings.password);
        if (!isin_accepted(response)) {
            fail("Chyba při mazání dávky v ÚZIS ISIN ({}): {}", record.isin_doc_id,
                 isin_error_message(response.status, response.body));
        }
        suffix = fmt::format(" (dávka {} byla smazána i v ÚZIS ISIN)", record.isin_doc_id);
    }
    patients::delete_counted_row(db.on_failure("Chyba při mazání očkování z databáze: "), "ockovani_isin",
                                 vaccination_id);
    return fmt::format("Záznam očkování byl úspěšně smazán{}.", suffix);
}

}  // namespace talvoran::vaccinations
