#pragma once

#include <string>
#include <string_view>

// Where the codebooks come from. Both hosts are settings of the installation, empty until configured.
namespace talvoran::codebooks {

/// The codebook folder on the maker's file server, without a trailing "/".
std::string codebook_server_address();
/// A file of the health statistics institute's public registers, such as "Stav.xml".
std::string register_address(std::string_view file_name);

}  // namespace talvoran::codebooks

namespace talvoran::codebooks {

/// A file in the codebook folder; empty while the folder is not configured.
std::string codebook_file_address(std::string_view file_name);

}  // namespace talvoran::codebooks
