#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/failure.h"

class QObject;

namespace talvoran::shell {

/// Hands work from a command's thread to the window's thread and waits for its result, at most `limit`. Once the
/// window has closed, every wait ends with a failure, so that no command waits for a loop that no longer runs.
class MainThread {
public:
    explicit MainThread(QObject& context) : context_(context) {}

    /// Runs `start` on the main thread; it hands its result to `finish`, then or later. A result that comes after the
    /// limit is dropped.
    template <class T>
    T ask(std::chrono::milliseconds limit, std::function<void(std::function<void(T)> finish)> start) {
        auto pending = std::make_shared<Pending<T>>();
        post([this, pending, start = std::move(start)] {
            try {
                start([this, pending](T result) { settle(*pending, [&] { pending->result = std::move(result); }); });
            } catch (...) {
                settle(*pending, [&] { pending->failure = std::current_exception(); });
            }
        });
        std::unique_lock lock(mutex_);
        const bool is_answered = settled_.wait_for(lock, limit, [&] { return pending->is_settled || is_closed_; });
        if (!is_answered) {
            pending->is_settled = true;
            fail("{}", late_text);
        }
        if (!pending->is_settled) fail("{}", closed_text);
        if (pending->failure) std::rethrow_exception(pending->failure);
        return std::move(*pending->result);
    }

    template <class T>
    T run(std::chrono::milliseconds limit, std::function<T()> work) {
        return ask<T>(limit, [work = std::move(work)](std::function<void(T)> finish) { finish(work()); });
    }

    /// Fails every wait, now and later.
    void close();

private:
    template <class T>
    struct Pending {
        bool is_settled = false;
        std::optional<T> result;
        std::exception_ptr failure;
    };

    static constexpr std::string_view closed_text = "okno programu je zavřené";
    static constexpr std::string_view late_text = "okno programu neodpovědělo včas";

    template <class T, class Change>
    void settle(Pending<T>& pending, Change&& change) {
        {
            const std::lock_guard lock(mutex_);
            if (pending.is_settled) return;
            change();
            pending.is_settled = true;
        }
        settled_.notify_all();
    }

    void post(std::function<void()> work);

    QObject& context_;
    std::mutex mutex_;
    std::condition_variable settled_;
    bool is_closed_ = false;
};

}  // namespace talvoran::shell
