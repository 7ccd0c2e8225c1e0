#include "commands/workers.h"

#include <utility>

namespace talvoran {
namespace {

constexpr std::size_t max_threads = 128;

}  // namespace

Workers::~Workers() {
    {
        const std::lock_guard lock(mutex_);
        is_stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void Workers::start(std::function<void()> task) {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(task));
    if (waiting_.size() > idle_ && threads_.size() < max_threads) threads_.emplace_back(&Workers::work, this);
    changed_.notify_one();
}

void Workers::wait() {
    std::unique_lock lock(mutex_);
    task_ended_.wait(lock, [&] { return waiting_.empty() && running_ == 0; });
}

void Workers::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        changed_.wait(lock, [&] { return is_stopping_ || !waiting_.empty(); });
        --idle_;
        if (waiting_.empty()) return;
        auto task = std::move(waiting_.front());
        waiting_.pop_front();
        ++running_;
        lock.unlock();
        std::exchange(task, nullptr)();
        lock.lock();
        --running_;
        task_ended_.notify_all();
    }
}

}  // namespace talvoran
