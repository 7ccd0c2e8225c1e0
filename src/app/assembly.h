#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/command_table.h"

// The areas put together. The window, the driver and the tests all start from here.
namespace talvoran {

CommandTable build_command_table();
/// Not yet connected.
std::unique_ptr<AppState> build_app_state(std::vector<std::string> arguments);
/// Housekeeping that must be over before the window exists.
void before_window_opens();
/// Holds the account's temporary folders of copies for this run, removing what earlier runs left in them and in the
/// folders that every account shared in earlier versions. Made once the window is open, so that a start that ends
/// for lack of a display leaves nothing.
void claim_temporary_folders();

}  // namespace talvoran
