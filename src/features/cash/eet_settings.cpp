#include "features/cash/eet_settings.h"

#include <tuple>

#include "core/text.h"
#include "db/stored_secrets.h"

namespace talvoran::cash {

void ensure_facility_eet_columns(const Db& db) {
    db.ensure_once("facility_eet_columns",
                   {"ALTER TABLE pracoviste ADD COLUMN IF NOT EXISTS eet_aktivni TINYINT(1) NOT NULL DEFAULT 0, "
                    "ADD COLUMN IF NOT EXISTS eet_rezim VARCHAR(20) NOT NULL DEFAULT 'PLAYGROUND', "
                    "ADD COLUMN IF NOT EXISTS eet_dic_poplatnika VARCHAR(20) NOT NULL DEFAULT '', "
                    "ADD COLUMN IF NOT EXISTS eet_id_provozovny VARCHAR(20) NOT NULL DEFAULT '11', "
                    "ADD COLUMN IF NOT EXISTS eet_id_pokladny VARCHAR(30) NOT NULL DEFAULT 'AMBULANCE-1', "
                    "ADD COLUMN IF NOT EXISTS eet_cert_nazev VARCHAR(120) NOT NULL DEFAULT '', "
                    "ADD COLUMN IF NOT EXISTS eet_cert_base64 MEDIUMTEXT NULL, "
                    "ADD COLUMN IF NOT EXISTS eet_cert_heslo VARCHAR(120) NOT NULL DEFAULT ''"});
}

std::optional<FacilityEetSettings> load_facility_eet_settings(const Db& db, std::string_view ico,
                                                              std::int64_t workplace_id) {
    ensure_facility_eet_columns(db);
    std::optional<FacilityEetSettings> settings;
    failure_of([&] {
        using Columns =
            std::tuple<std::int64_t, std::string, std::string, std::string, std::string, std::string, std::string>;
        const auto row = db.first<Columns>(
            "SELECT COALESCE(eet_aktivni, 0), COALESCE(NULLIF(TRIM(eet_rezim), ''), 'PLAYGROUND'), "
            "COALESCE(TRIM(eet_dic_poplatnika), ''), COALESCE(NULLIF(TRIM(eet_id_provozovny), ''), '11'), "
            "COALESCE(NULLIF(TRIM(eet_id_pokladny), ''), CONCAT('AMBULANCE-', id)), "
            "COALESCE(TRIM(eet_cert_base64), ''), COALESCE(TRIM(eet_cert_heslo), '') FROM pracoviste "
            "WHERE id = ? OR (TRIM(COALESCE(ico, '')) <> '' AND TRIM(ico) = ?) "
            "ORDER BY id = ? DESC, COALESCE(eet_aktivni, 0) = 1 DESC, id LIMIT 1",
            workplace_id, trim(ico), workplace_id);
        if (!row) return;
        const auto& [enabled, mode, dic, premises, till, certificate, password] = *row;
        settings = FacilityEetSettings{enabled != 0, mode, dic, premises, till, certificate, open_secret(db, password)};
    });
    return settings;
}

}  // namespace talvoran::cash
