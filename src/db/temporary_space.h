#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

// The server's temporary folder (sorts, rebuilt tables, large results) is apart from its data: once it is full, a
// statement fails with words that name a file or an engine's error, not the folder, and the work it was part of is
// not at fault. The same holds of the disk of its data, which the server names in as many ways.
namespace talvoran {

/// The folders where the server writes its temporary files; none where it does not say.
std::vector<std::string> temporary_folders(const Db& db);

/// Whether the server's error `code` (0 where only its words are known) with its words `said` tells that its
/// temporary space ran out.
bool ran_out_of_temporary_space(unsigned code, std::string_view said, const std::vector<std::string>& folders);

/// Whether the server's error tells that the disk of its data is full, however it says it: no room for a file
/// (errno 28), none in a table's file (errno 135, „The table … is full“), a full disk, a table's file it could not
/// write. Where its temporary folder is full, `ran_out_of_temporary_space` says so first.
bool ran_out_of_disk_space(unsigned code, std::string_view said);

}  // namespace talvoran
