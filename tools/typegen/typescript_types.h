#pragma once

#include <string>

#include "commands/command_table.h"

// The page's types of every command's arguments and reply, so that the page cannot send a key or read a field that
// the program does not know. A record has two forms: its reply as the writer writes it, every field present, and
// `<Name>Args`, what the reader takes, where a field that may be left out is marked `?`.
namespace talvoran::typegen {

/// One TypeScript module: an interface per record form and `Commands`, which maps a command to its `args` and
/// `reply`. The same table always gives the same text.
std::string typescript_types(const CommandTable& table);

}  // namespace talvoran::typegen
