#pragma once

#include <string>
#include <string_view>

// Stored paths come from other computers too, so both '/' and '\' separate their folders.
namespace talvoran {

std::string last_path_part(std::string_view path);
/// A document's own name, without its folder and the "S123_" that the predecessor's export puts before it.
std::string strip_legacy_document_prefix(std::string_view path);

}  // namespace talvoran
