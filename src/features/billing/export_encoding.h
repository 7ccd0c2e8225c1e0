#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The insurers read their files in a single-byte code page: one byte per character, so fixed widths hold on disk.
namespace talvoran::billing {

/// Code page 852; typographic dashes, quotes and the ellipsis become ASCII, anything else it lacks "?".
std::string encode_cp852(std::string_view text);
/// Windows 1250, limited to the Czech and Slovak letters, the section and the degree sign.
std::string encode_cp1250(std::string_view text);
/// Where the save dialog starts: the Downloads folder of the user's home, else the home, else "export_zp".
std::filesystem::path billing_export_folder();

}  // namespace talvoran::billing
