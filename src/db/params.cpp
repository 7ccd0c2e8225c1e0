/*
 * Builds an `IN` list's text: one item first, then `count - 1` more.
 */
#include "db/params.h"

namespace talvoran {

std::string placeholders(std::size_t count) {
    std::string list = count == 0 ? "NULL" : "?";
    for (std::size_t i = 1; i < count; ++i) list += ", ?";
    return list;
}

}  // namespace talvoran
