#pragma once

#include <string>

// A device's program and arguments come from the shared database, which a backup or another workstation may have
// filled: this workstation starts only a command line that a person here has seen whole and confirmed.
namespace talvoran::catalogues {

/// The program and the parameter template as the catalogue holds them, before a patient's values are filled in.
struct DeviceCommand {
    std::string program;
    std::string parameters;

    bool operator==(const DeviceCommand&) const = default;
};

bool is_confirmed_here(const DeviceCommand& command);
/// Kept in this user's own folder on this computer, for exactly this program and these parameters.
void confirm_here(const DeviceCommand& command);

}  // namespace talvoran::catalogues
