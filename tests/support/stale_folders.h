#pragma once

#include <string_view>

#include "platform/files.h"

namespace talvoran::test {

/// Marks a folder as made by this process while the mark lives: a lock on a file in it, which the system lets go
/// when the process ends, however it ends, so that whoever finds the folder later can tell whether its maker runs.
class MadeHere {
public:
    explicit MadeHere(const fs::path& folder);
    MadeHere(const MadeHere&) = delete;
    MadeHere& operator=(const MadeHere&) = delete;
    ~MadeHere();

private:
    int descriptor_ = -1;
};

/// Removes each folder in `parent` whose name begins with `prefix` and whose maker has ended: what a test program
/// that was killed left, such as its database server's data, and the lock files of the screens that it noted there.
/// A folder without a mark is left, being judged by nobody.
void remove_stale_folders(const fs::path& parent, std::string_view prefix);

/// The marked folder that this test program's leftovers are noted in.
void note_leftovers_in(const fs::path& folder);
/// A screen that the tests started: its lock files in the system's temporary folder stay where it is killed, and go
/// with the folder of `note_leftovers_in`.
void note_display(int number, long process_id);

}  // namespace talvoran::test
