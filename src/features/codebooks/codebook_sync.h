#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "db/db.h"
#include "features/codebooks/records.h"

namespace talvoran::codebooks {

/// Taken by the synchronisation and the publishing, which share the codebook folders.
std::mutex& codebook_folders_mutex();

/// Brings every external codebook up to date from the local codebook folder or the codebook server. `source` is
/// "local", "remote" or anything else for "auto".
ExternalCodebookSyncResult sync_external_codebooks(const Db& db, const std::optional<std::string>& source);

/// Whether a manifest's file name stays a bare name inside its folder.
bool is_bare_file_name(std::string_view name);

}  // namespace talvoran::codebooks
