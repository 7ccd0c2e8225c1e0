/*
 * Queues work onto the window's thread and wakes the waiting threads on close; work delivered
 * after that is dropped unrun.
 */
#include "shell/main_thread.h"

#include "shell/queued_call.h"

namespace talvoran::shell {

void MainThread::close() {
    {
        const std::lock_guard lock(mutex_);
        is_closed_ = true;
    }
    settled_.notify_all();
}

void MainThread::post(std::function<void()> work) {
    queue_call(&context_, [this, work = std::move(work)] {
        {
            const std::lock_guard lock(mutex_);
            if (is_closed_) return;
        }
        // Runs without the lock, because `settle` takes the same mutex, which is not recursive.
        work();
    });
}

}  // namespace talvoran::shell
