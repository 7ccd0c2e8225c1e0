#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/process.h"

// The loading client takes the program's text of a dump on a thread of its own, so that the reading of the next
// statements goes on while the server runs the last ones, as a client reading a file would find them waiting.
namespace talvoran::backup {

class ClientFeed {
public:
    explicit ClientFeed(platform::Process& client);
    ~ClientFeed();
    ClientFeed(const ClientFeed&) = delete;
    ClientFeed& operator=(const ClientFeed&) = delete;

    /// Waits while the text still waiting to be taken is at its bound.
    void add(std::string_view text);
    /// Until everything added is in the client's input.
    void drain();
    /// Nothing that waits reaches the client any more.
    void stop();
    /// Whether the client stopped taking its input, as it does after a failing statement.
    bool client_ended() const { return ended_; }
    /// Once everything added is in the client's input, or dropped after a stop or the client's end.
    void finish();

private:
    void write();
    void close();

    platform::Process& client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pieces_;
    std::size_t waiting_bytes_ = 0;
    bool closed_ = false;
    std::atomic<bool> stopped_ = false;
    std::atomic<bool> ended_ = false;
    std::exception_ptr failed_;
    std::thread writing_;
};

}  // namespace talvoran::backup
