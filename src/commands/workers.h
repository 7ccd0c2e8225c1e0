#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace talvoran {

/// Threads for commands. A task gets a new thread when none is free, so a dialog or a slow service holds up nothing
/// else. The destructor finishes every task.
class Workers {
public:
    ~Workers();

    void start(std::function<void()> task);
    /// Until every task started so far has ended.
    void wait();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable task_ended_;
    std::deque<std::function<void()>> waiting_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    std::size_t running_ = 0;
    bool is_stopping_ = false;
};

}  // namespace talvoran
