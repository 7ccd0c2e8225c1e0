#pragma once

#include <string>
#include <string_view>

#include "platform/folders.h"

// How commands word a step outside the program that failed: each text is a description for `on_failure`, which
// puts the cause after it as the system words it.
namespace talvoran {

std::string reading_document_file(const fs::path& path);
/// `command` is the program, and after a blank its parameters when it has any.
std::string launching_device_program(std::string_view device, std::string_view command);
std::string overwriting_backup_zip(const fs::path& target);

inline constexpr std::string_view starting_mariadb_dump = "Chyba při spuštění mariadb-dump: ";
inline constexpr std::string_view creating_backup_folder = "Nelze vytvořit cílovou složku pro uložení zálohy: ";

/// A whole sentence: the register's own words about its answer would tell the user nothing.
inline constexpr std::string_view isin_unreadable_response = "Server ÚZIS ISIN vrátil nečitelnou odpověď.";

}  // namespace talvoran
