#pragma once

#include <string>
#include <string_view>

#include "db/db.h"

// The insurers' data-interface version that the D record of a billing batch names, kept in `parametry`.
namespace talvoran::codebooks {

/// The stored version, "6.2.48" when there is none; never fails.
std::string ensure_vzp_dr_version(const Db& db);
/// Stores the version, cut to 10 characters, and stamps it into the local codebook manifests.
std::string set_vzp_dr_version(const Db& db, std::string_view version);

}  // namespace talvoran::codebooks
