#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/dates.h"
#include "db/db.h"
#include "features/codebooks/records.h"
#include "platform/folders.h"

namespace talvoran::codebooks {

/// Reads the entry's file from `folder` and replaces the rows of its table, all of them or none. Gives the number of
/// records read; a code without a format reads none. The checker archive is installed instead.
std::uint64_t import_external_codebook_files(const Db& db, const fs::path& folder, const CodebookManifestEntry& entry);

/// "31122024", "31.12.2024" or "2024-12-31".
std::optional<Date> transport_validity_date(std::string_view text);

}  // namespace talvoran::codebooks
