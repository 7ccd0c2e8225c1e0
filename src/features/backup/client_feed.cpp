/*
 * Passes text to the client's input through a queue that a second thread empties. add puts a piece
 * in, write takes it out and hands it to the client, and one mutex and one condition variable
 * serve both sides. finish, or the destructor, closes the queue and joins the thread.
 */
#include "features/backup/client_feed.h"

namespace talvoran::backup {
namespace {

/// Some statements ahead of the client: enough that it never waits for the reading, little beside the restore.
constexpr std::size_t waiting_bound = std::size_t(8) << 20;

}  // namespace

// The thread is the last member declared, so all that write uses exists before it starts.
ClientFeed::ClientFeed(platform::Process& client) : client_(client), writing_([this] { write(); }) {}

ClientFeed::~ClientFeed() {
    close();
}

void ClientFeed::add(std::string_view text) {
    std::unique_lock lock(mutex_);
    // The bound is tested before the piece is added, so the queue may exceed it by one piece.
    changed_.wait(lock, [&] { return waiting_bytes_ < waiting_bound || stopped_ || ended_; });
    if (stopped_ || ended_) return;
    pieces_.emplace_back(text);
    waiting_bytes_ += text.size();
    changed_.notify_all();
}

void ClientFeed::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_bytes_ == 0 || stopped_ || ended_; });
}

void ClientFeed::stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

void ClientFeed::finish() {
    close();
    // Read without the lock, because close has already joined the thread that sets it.
    if (failed_) std::rethrow_exception(failed_);
}

void ClientFeed::close() {
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    if (writing_.joinable()) writing_.join();
}

void ClientFeed::write() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return !pieces_.empty() || closed_; });
        if (pieces_.empty()) return;
        const std::string piece = std::move(pieces_.front());
        pieces_.pop_front();
        if (!stopped_ && !ended_) {
            // The lock is released during the write, which may block, so that add and stop can go
            // on.
            lock.unlock();
            bool taken = false;
            try {
                taken = client_.write_input(piece);
            } catch (...) {
                failed_ = std::current_exception();
            }
            lock.lock();
            if (!taken && !stopped_) ended_ = true;
        }
        // Subtracted only after the write, so drain also waits for the piece in hand. Dropped
        // pieces are subtracted too, or waiters would hang.
        waiting_bytes_ -= piece.size();
        changed_.notify_all();
    }
}

}  // namespace talvoran::backup
