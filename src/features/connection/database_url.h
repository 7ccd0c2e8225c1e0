#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database_url.h"
#include "features/connection/db_config.h"

// The connection as one text, "mysql://user:password@host:port/database". Nothing here is percent-encoded.
namespace talvoran::connection {

std::string build_database_url(const DbConnectionConfig& config);
/// Never fails: every missing part takes its default.
DbConnectionConfig parse_database_url(std::string_view url);
/// The value of `--db` or `-d`, reduced to letters, digits, "_" and "-".
std::optional<std::string> db_name_from_args(const std::vector<std::string>& arguments);

}  // namespace talvoran::connection
