#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// Qt orders a queued call after its post with the lock of its own event queue, which the thread sanitizer cannot see,
// as Qt is not built for it. The post and the delivery say so to it here; in other builds they are the bare call.
#if defined(__SANITIZE_THREAD__)
extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace talvoran::shell {

/// Runs `call` on the thread of `receiver`, from any thread, after what this thread did before.
template <class Call>
void queue_call(QObject* receiver, Call call) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(receiver);
    // The copy that the queue keeps is written here and read on delivery, ordered by the queue's own lock.
    __tsan_ignore_thread_begin();
    QMetaObject::invokeMethod(
        receiver,
        [receiver, call = std::move(call)]() mutable {
            __tsan_acquire(receiver);
            call();
        },
        Qt::QueuedConnection);
    __tsan_ignore_thread_end();
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
#endif
}

}  // namespace talvoran::shell
