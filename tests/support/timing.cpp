/*
 * Polls a condition until it holds or time runs out, and runs work on threads released together.
 */
#include "support/timing.h"

#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "core/failure.h"

namespace talvoran::test {

void wait_until(const std::string& what, const std::function<bool()>& condition, std::chrono::seconds limit) {
    // Adding the endless limit to the present time would overflow the clock, so it gets the last
    // time point instead.
    const auto deadline = limit == while_it_runs ? std::chrono::steady_clock::time_point::max()
                                                 : std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) fail("gave up waiting until {}", what);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void concurrently(int count, const std::function<void(int)>& work) {
    std::latch start(count);
    std::vector<std::future<void>> runs;
    for (int index = 0; index < count; ++index) {
        // Deferred runs would start one by one in `get`, and the first would wait at the latch
        // forever.
        runs.push_back(std::async(std::launch::async, [&, index] {
            start.arrive_and_wait();
            work(index);
        }));
    }
    for (auto& run : runs) run.get();
}

}  // namespace talvoran::test
