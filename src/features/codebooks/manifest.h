#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "features/codebooks/records.h"
#include "platform/folders.h"

// `manifest.json`: what a codebook folder holds, for the computers that take the codebooks from it.
namespace talvoran::codebooks {

std::string serialize_codebook_manifest(const CodebookManifest& manifest);
/// Nothing for a text that is no manifest; callers then work as without one.
std::optional<CodebookManifest> parse_codebook_manifest(std::string_view text);
std::optional<CodebookManifest> read_codebook_manifest(const fs::path& file);

/// Names every codebook file of the folder with its version, fetches missing registers, notes the checker, and
/// writes the manifest into the folder. `version_override` is the data-interface version stored in the database.
CodebookManifest build_codebook_folder_manifest(const fs::path& folder,
                                                const std::optional<std::string>& version_override);

/// Stamps the insurers' data-interface version into the manifest of each local codebook folder: it reads the manifest
/// and writes it back. A folder without a manifest that can be read is left as it is.
void read_local_codebook_manifest(std::string_view version);

/// "6.2.50" is above "6.2.9".
bool is_higher_version(std::string_view candidate, std::string_view current);

}  // namespace talvoran::codebooks
