/*
 * Extends the workplace table with the registration columns and reads one workplace's settings
 * from them. The columns have to exist before the settings are read: the reader swallows a
 * database failure and returns nothing, just as it does when no row matches.
 */
#include "features/cash/eet_settings.h"

#include <tuple>

#include "core/text.h"
#include "db/stored_secrets.h"

namespace talvoran::cash {

void ensure_facility_eet_columns(const Db& db) {
    db.run_once("facility_columns", [&] {
        // Has three states: empty when the lookup failed, 0 when the column is missing, 1 when it
        // exists. An empty optional does not equal 0, so a failed lookup never leads to the UPDATE
        // that would overwrite the users' choices.
        std::optional<std::int64_t> has_capitation;
        failure_of([&] {
            has_capitation = db.one<std::int64_t>(
                "SELECT CAST(COUNT(*) AS SIGNED) FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                "table_name = 'pracoviste' AND column_name = 'zahrnout_do_kapitace'");
        });
        // The flag's first values are given once, when the column comes; later the users decide.
        if (has_capitation == 0 &&
            db.try_execute("ALTER TABLE pracoviste ADD COLUMN IF NOT EXISTS zahrnout_do_kapitace TINYINT(1) NOT NULL "
                           "DEFAULT 0"))
            db.try_execute(
                "UPDATE pracoviste SET zahrnout_do_kapitace = 1 WHERE (id = 1 OR odbornost_kod IN ('001', '002', "
                "'014', '603')) AND COALESCE(typ_pracoviste, 'Ambulance') NOT IN ('Jednodenní péče', 'Lůžkové', "
                "'Domácí péče')");
        // Columns that already exist are skipped. The defaults give existing rows a usable state:
        // registration off and the playground mode.
        db.try_execute(
            "ALTER TABLE pracoviste ADD COLUMN IF NOT EXISTS eet_aktivni TINYINT(1) NOT NULL DEFAULT 0, "
            "ADD COLUMN IF NOT EXISTS eet_rezim VARCHAR(20) NOT NULL DEFAULT 'PLAYGROUND', "
            "ADD COLUMN IF NOT EXISTS eet_dic_poplatnika VARCHAR(20) NOT NULL DEFAULT '', "
            "ADD COLUMN IF NOT EXISTS eet_id_provozovny VARCHAR(20) NOT NULL DEFAULT '11', "
            "ADD COLUMN IF NOT EXISTS eet_id_pokladny VARCHAR(30) NOT NULL DEFAULT 'AMBULANCE-1', "
            "ADD COLUMN IF NOT EXISTS eet_cert_nazev VARCHAR(120) NOT NULL DEFAULT '', "
            "ADD COLUMN IF NOT EXISTS eet_cert_base64 MEDIUMTEXT NULL, "
            "ADD COLUMN IF NOT EXISTS eet_cert_heslo TEXT NOT NULL DEFAULT '', "
            "ADD COLUMN IF NOT EXISTS ucetni_hlavicka TEXT NULL");
    });
}

std::optional<FacilityEetSettings> load_facility_eet_settings(const Db& db, std::string_view ico,
                                                              std::int64_t workplace_id) {
    std::optional<FacilityEetSettings> settings;
    failure_of([&] {
        using Columns =
            std::tuple<std::int64_t, std::string, std::string, std::string, std::string, std::string, std::string>;
        // A blank IČO matches no other row. For workplace 5, its own row wins even with
        // registration off; if it has none, and rows 2 (off) and 7 (on) share the IČO, row 7 is
        // taken. The id is bound twice, around the IČO.
        const auto row = db.first<Columns>(
            "SELECT COALESCE(eet_aktivni, 0), COALESCE(NULLIF(TRIM(eet_rezim), ''), 'PLAYGROUND'), "
            "COALESCE(TRIM(eet_dic_poplatnika), ''), COALESCE(NULLIF(TRIM(eet_id_provozovny), ''), '11'), "
            "COALESCE(NULLIF(TRIM(eet_id_pokladny), ''), CONCAT('AMBULANCE-', id)), "
            "COALESCE(TRIM(eet_cert_base64), ''), COALESCE(TRIM(eet_cert_heslo), '') FROM pracoviste "
            "WHERE id = ? OR (TRIM(COALESCE(ico, '')) <> '' AND TRIM(ico) = ?) "
            "ORDER BY id = ? DESC, COALESCE(eet_aktivni, 0) = 1 DESC, id LIMIT 1",
            workplace_id, trim(ico), workplace_id);
        // Leaves only the lambda; the function then returns the empty optional.
        if (!row) return;
        const auto& [enabled, mode, dic, premises, till, certificate, password] = *row;
        // The names above follow the order of the SELECT, and these values the order of the
        // struct's fields. If opening the password throws, settings stays empty.
        settings = FacilityEetSettings{enabled != 0, mode, dic, premises, till, certificate, open_secret(db, password)};
    });
    return settings;
}

}  // namespace talvoran::cash
