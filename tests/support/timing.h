#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace talvoran::test {

/// Fails when the condition has not come true in time.
void wait_until(const std::string& what, const std::function<bool()>& condition,
                std::chrono::seconds limit = std::chrono::seconds(60));

/// Starts `count` threads at the same moment and waits for all. The first failure is thrown on.
void concurrently(int count, const std::function<void(int index)>& work);

}  // namespace talvoran::test
