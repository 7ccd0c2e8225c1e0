#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback.h"

namespace talvoran::test {

/// An HTTP or HTTPS server on 127.0.0.1, in this process, that answers one request per connection.
class WebPeer {
public:
    struct Tls {
        std::string certificate_pem;
        std::string key_pem;
        /// When set, the handshake demands a client certificate issued by it.
        std::optional<std::string> client_authority_pem;
    };
    struct Request {
        /// What came before the body, and perhaps some of it.
        std::string head;
        /// The whole body, by its Content-Length.
        std::string body;
        /// The common name of the client's certificate, empty without one.
        std::string client_name;
    };
    /// The whole answer, status line and headers included. Empty keeps the connection open and silent.
    using Answer = std::function<std::string(const Request&)>;

    explicit WebPeer(std::optional<Tls> tls = std::nullopt);
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;
    ~WebPeer();

    void answer(Answer answer);
    /// Answers with this status and body.
    void answer(int status, std::string body, std::string headers = "");
    std::string url(std::string_view path = "/") const;

    std::vector<Request> requests() const;
    /// Counted once every connection made so far has been served: a client hears the refusal before it is counted.
    int handshakes_refused() const;

private:
    void serve();
    void serve_one(int connection);

    std::optional<Tls> tls_;
    void* context_ = nullptr;
    Listener listener_;
    std::atomic<bool> stopping_ = false;
    std::atomic<int> handshakes_refused_ = 0;
    mutable std::mutex mutex_;
    // A wait for the served connections: the serving thread answers asking number n once it finds none waiting after
    // it has seen n asked.
    mutable std::condition_variable idle_changed_;
    mutable long idle_asked_ = 0;
    long idle_answered_ = 0;
    Answer answer_;
    std::vector<Request> requests_;
    std::thread thread_;
};

/// "HTTP/1.1 <status> …" with the body's length and the connection closed after it.
std::string http_answer(int status, std::string_view body, std::string_view headers = "");

}  // namespace talvoran::test
