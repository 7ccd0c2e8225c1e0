#pragma once

#include <chrono>

#include "db/named_lock.h"
#include "features/backup/restore.h"
#include "features/connection/connect.h"

namespace talvoran::test {

/// How long the program may take to answer a command, or to reach a step of its work, in the window as through the
/// driver: its connect, the longest that it waits for other work before its own (a start for a restore found past its
/// swap, a backup, restore or take-over for the whole database), and the work itself, a restore or take-over of the
/// few thousand records of these tests on a machine busy with other runs.
inline constexpr std::chrono::seconds program_answer_wait =
    connection::connect_wait + backup::swapped_restore_wait + whole_database_lock_wait + std::chrono::seconds(60);

}  // namespace talvoran::test
