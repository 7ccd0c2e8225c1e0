#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "support/answer_wait.h"

namespace talvoran::test {

/// For what has no bound but the end of the program that brings it, which the condition checks: a program that hangs
/// instead ends at the test's own time limit.
inline constexpr std::chrono::seconds while_it_runs = std::chrono::seconds::max();

/// Fails when the condition has not come true in time: by default, as long as the program may take to answer, since
/// what a test waits for is mostly what the program does for a command or at its start.
void wait_until(const std::string& what, const std::function<bool()>& condition,
                std::chrono::seconds limit = program_answer_wait);

/// Starts `count` threads at the same moment and waits for all. The first failure is thrown on.
void concurrently(int count, const std::function<void(int index)>& work);

}  // namespace talvoran::test
