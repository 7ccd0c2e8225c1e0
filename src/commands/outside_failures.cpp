#include "commands/outside_failures.h"

#include <fmt/format.h>

namespace talvoran {

std::string reading_document_file(const fs::path& path) {
    return fmt::format("Nelze přečíst soubor z disku ({}): ", path.string());
}

std::string launching_device_program(std::string_view device, std::string_view command) {
    return fmt::format("Nepodařilo se spustit ovládací program přístroje '{}' ({}): ", device, command);
}

std::string overwriting_backup_zip(const fs::path& target) {
    return fmt::format("Nelze přepsat existující ZIP soubor ({}): ", target.string());
}

}  // namespace talvoran
