#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvoran::bench {

/// A TCP relay on 127.0.0.1 before a database server that holds every chunk, each way, for a fixed time before it
/// passes it on: a slow office network on loopback. It counts the round trips of the client's connections, each time
/// that a client speaks again after the server has answered, and names each by the command that it sent.
class DelayingProxy {
public:
    DelayingProxy(std::uint16_t server_port, std::chrono::milliseconds each_way);
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;
    ~DelayingProxy();

    std::uint16_t port() const { return port_; }

    struct Trips {
        int total = 0;
        /// By what the client asked: "login", "ping", "query: START TRANSACTION", "prepare: SELECT …",
        /// "execute: SELECT …" (the statement's text as prepared, cut short).
        std::map<std::string, int> by_kind;
        /// Each connection's in turn.
        std::vector<std::string> in_order;
    };
    /// Forgets what was counted so far.
    void reset();
    Trips trips() const;

    struct Pair;

private:
    void accept_loop();

    std::chrono::milliseconds each_way_;
    std::uint16_t server_port_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Pair>> pairs_;
    Trips trips_;
    friend struct Pair;
};

}  // namespace talvoran::bench
