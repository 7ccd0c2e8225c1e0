#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"

namespace talvoran::sick_leave {

/// The acting doctor's settings for the e-sick-leave service. Nothing is ever missing but the name and certificate.
struct EpnSettings {
    std::string mode;  // "Provoz" or "Test"
    std::string endpoint;
    std::string icpe;
    std::string ssz_code;
    std::string doctor_name;
    std::string ssl_cert_data;
    std::string ssl_cert_password;
    bool icpe_stand_in = false;  // `icpe` is the built-in zeros: no account and no practice-wide setting has one
};

/// The acting user's row, with its gaps filled from the best-equipped account. Never fails: a failed read counts as
/// no row.
EpnSettings load_epn_settings(const Db& db, std::optional<std::int64_t> workplace_id,
                              const std::optional<std::string>& actor_username);

}  // namespace talvoran::sick_leave
