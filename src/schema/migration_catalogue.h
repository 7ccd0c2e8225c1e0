#pragma once

#include <span>
#include <string_view>

namespace talvoran {

/// The version at which the journal rows are written.
inline constexpr std::string_view schema_application_version = "4.0.33";

struct SchemaMigration {
    unsigned version;
    /// Also the name of its script in sql/, without ".sql".
    std::string_view code;
    std::string_view description;
};

/// In ascending order of version.
std::span<const SchemaMigration> schema_migrations();
/// The migration's SQL text, built into the program.
std::string_view migration_script(std::string_view code);

}  // namespace talvoran
