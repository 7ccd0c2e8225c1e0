#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"

namespace talvoran::cash {

/// The registration settings of one workplace, trimmed and defaulted; the password in clear.
struct FacilityEetSettings {
    bool enabled = false;
    std::string mode;
    std::string dic_poplatnika;
    std::string id_provozovny;
    std::string id_pokladny;
    std::string cert_base64;
    std::string cert_password;
};

/// The workplaces' capitation flag, registration columns and receipt header. Call it before a transaction.
void ensure_facility_eet_columns(const Db& db);

/// The workplace's own settings, else those of another workplace of the same IČO, one with registration on first.
/// Nothing when none can be read.
std::optional<FacilityEetSettings> load_facility_eet_settings(const Db& db, std::string_view ico,
                                                              std::int64_t workplace_id);

}  // namespace talvoran::cash
