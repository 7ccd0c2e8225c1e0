#pragma once

#include <string_view>

#include "platform/folders.h"

namespace talvoran::test {

/// Where to make a folder of its own for a local socket, `below` being the folder's name and the socket's below it:
/// the temporary folder where the whole path fits a socket's short limit (99 characters, the session bus's), else the
/// system's own, whose path is short whatever the temporary folder is.
fs::path parent_for_socket(std::string_view below);

}  // namespace talvoran::test
