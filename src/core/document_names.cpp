/*
 * Takes the last part of a stored path and cuts a legacy prefix from it only when the whole
 * pattern fits.
 */
#include "core/document_names.h"

#include "core/text.h"

namespace talvoran {

std::string last_path_part(std::string_view path) {
    return std::string(path.substr(path.find_last_of("/\\") + 1));
}

std::string strip_legacy_document_prefix(std::string_view path) {
    const std::string name = trim(last_path_part(path));
    const auto underscore = name.find('_');
    // "S12_a.pdf" becomes "a.pdf"; "S_a.pdf" and "S12_" stay whole.
    const bool has_prefix = (name.starts_with('S') || name.starts_with('s')) && underscore != std::string::npos &&
                            is_all_digits(name.substr(1, underscore - 1)) && underscore + 1 < name.size();
    return has_prefix ? name.substr(underscore + 1) : name;
}

}  // namespace talvoran
