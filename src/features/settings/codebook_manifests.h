#pragma once

#include <string_view>

namespace talvoran::settings {

/// Stamps the insurers' data-interface version into `manifest.json` of each local codebook folder. A folder without
/// a readable manifest is passed over.
void read_local_codebook_manifest(std::string_view version);

}  // namespace talvoran::settings
