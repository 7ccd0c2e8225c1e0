#include "features/connection/system_status.h"

#include "core/dates.h"
#include "core/text.h"
#include "crypto/passwords.h"
#include "db/parameters.h"
#include "db/pool.h"
#include "features/connection/database_url.h"
#include "platform/installation_settings.h"

namespace talvoran::connection {
namespace {

constexpr std::string_view totals_query = R"(
    SELECT CAST((SELECT COUNT(*) FROM navstevy) AS SIGNED) AS total_visits,
           CAST((SELECT COUNT(*) FROM ambulantni_vykony) AS SIGNED) AS total_procedures,
           CAST((SELECT COUNT(*) FROM ambulantni_zulp_zum) AS SIGNED) AS total_zulp,
           CAST((SELECT COUNT(*) FROM recepty) AS SIGNED) AS total_prescriptions,
           CAST((SELECT COUNT(*) FROM ockovani_isin) AS SIGNED) AS total_vaccinations,
           CAST((SELECT COUNT(*) FROM neschopenky) AS SIGNED) AS total_sick_leaves,
           CAST((SELECT COUNT(*) FROM neschopenky
                 WHERE COALESCE(ukoncena_stav, FALSE) = FALSE AND datum_ukonceni_rozhodnuti IS NULL
                   AND (neschopnost_do IS NULL OR neschopnost_do >= ?)
                   AND COALESCE(typ_pn, 'standard') <> 'stornovaná') AS SIGNED) AS active_sick_leaves)";

/// The seeded administrator still has the password that the installation gave it, or none. The slow hash is
/// checked last, and only for a practice without patients and with one user.
bool is_fresh(const Db& db) {
    if (db.exists("SELECT 1 FROM pacienti LIMIT 1")) return false;
    if (db.one<std::int64_t>("SELECT COUNT(*) FROM uzivatele") > 1) return false;
    const auto stored = db.first<std::string>(
        "SELECT COALESCE(password_hash, '') FROM uzivatele WHERE LOWER(TRIM(username)) = 'talvoran' LIMIT 1");
    if (!stored) return false;
    if (const auto initial = installation::initial_admin_password()) {
        return verify_user_password(trim_view(*initial), *stored) != PasswordVerdict::refused;
    }
    return is_blank(*stored);
}

}  // namespace

SystemStatus build_system_status(AppState& state, bool totals) {
    const DatabaseState database = state.database.get();
    SystemStatus status{.db_connected = database.pool != nullptr,
                        .db_url_masked = mask_database_url(database.url),
                        .db_message = database.status,
                        .db_trouble = database.trouble};
    if (!database.pool) return status;

    std::optional<Db> db;
    failure_of([&] { db = database.pool->acquire(); });
    if (!db) return status;
    // Given now: what the start told of a killed program's work is not told again.
    if (!database.untold.empty() && !failure_of([&] { forget_start_notices(*db, database.untold); }))
        state.database.change([&](DatabaseState& current) {
            if (current.untold != database.untold) return;
            current.untold.clear();
            current.untold_claim.reset();
        });
    if (totals)
        failure_of([&] { static_cast<SystemTotals&>(status) = db->one<SystemTotals>(totals_query, local_today()); });
    if (const auto title = get_parameter(*db, "titulek_programu"); title && !is_blank(*title)) {
        status.program_title = *title;
    }
    failure_of([&] { status.needs_first_run_setup = is_fresh(*db); });
    return status;
}

}  // namespace talvoran::connection
