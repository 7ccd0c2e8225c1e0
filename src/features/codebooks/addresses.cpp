/*
 * Builds the addresses of codebook files from the installation's settings, trimming slashes there
 * so that the joins below add their own.
 */
#include "features/codebooks/addresses.h"

#include "core/text.h"
#include "platform/installation_settings.h"

namespace talvoran::codebooks {

std::string codebook_server_address() {
    return trim_end(trim_matches(installation::codebook_url(), "/"));
}

std::string register_address(std::string_view file_name) {
    const std::string site = trim_matches(installation::register_url(), "/");
    // Without this an unset host would give a path alone, beginning "/dasta/", instead of an empty
    // address.
    if (site.empty()) return "";
    return site + "/dasta/nclp_data/ds_UZIS/" + std::string(file_name);
}

}  // namespace talvoran::codebooks

namespace talvoran::codebooks {

std::string codebook_file_address(std::string_view file_name) {
    const std::string folder = codebook_server_address();
    if (folder.empty()) return "";
    return folder + "/" + std::string(file_name);
}

}  // namespace talvoran::codebooks
