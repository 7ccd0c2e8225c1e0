#pragma once

#include <chrono>
#include <map>
#include <string>

#include "platform/process.h"

namespace talvoran::test {

/// Call first in `main`: the tests go on in a child process, and this one, which the system makes the parent of
/// whatever the tests leave running as they end, ends all of that once they have ended, however they did, so that a
/// test program that crashed or was killed leaves no server running. It exits as the tests did.
void outlive_the_tests();

/// Call in `main` before the tests: every program that a test starts writes its sanitizer's report into a folder of
/// this test program's, and a report there fails the test that was running, as does a program that it started and
/// left running.
void watch_child_programs();

/// Gone, or ended with nobody to collect its exit: a server that outlived the program which started it is adopted by
/// the system's first process, which in a container may never collect it.
bool has_ended(long process_id);

/// What the real window is started with besides its own settings: its web engine's shared memory goes elsewhere where
/// /dev/shm cannot be written; under the address sanitizer, the web engine frees some objects as another type, and the
/// software renderer, which the window unloads before its leaks are counted, is kept loaded so that its leaks are told
/// by its name (tests/leak-sanitizer.supp) from the window's own.
std::map<std::string, std::string> window_program_environment();

/// As long as the program's own stop of the computer's database server waits for it before it kills it.
inline constexpr std::chrono::seconds server_end_wait{60};

/// Asks a server that a test started to end, and kills it where it has not ended within `server_end_wait`: the test
/// then fails saying so. It throws nothing, so that a fixture may call it as it ends.
void end_for_good(long process_id);

/// Why a program that a test gave up on showed nothing: whether it had ended, and the last lines that it wrote. One
/// still running is ended.
std::string why_it_showed_nothing(platform::Process& program);

/// A program that the tests share, such as their database server, which outlives each of them by design.
void lives_across_tests(long process_id);

}  // namespace talvoran::test
