/*
 * Serves scripted HTTP answers on loopback from a single thread, one connection after another. The
 * constructor prepares the TLS context and starts the thread; `serve` accepts, and `serve_one`
 * shakes hands, reads the request, records it and sends what the current `Answer` returns. The
 * tests' threads and the serving thread share the answer, the requests and the idle counters under
 * `mutex_`. A silent answer holds the thread until the destructor, so later connections go
 * unserved.
 */
#include "support/web_peer.h"

#include <algorithm>
#include <cctype>

#include <fmt/core.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "core/failure.h"
#include "net/openssl.h"

namespace talvoran::test {
namespace {

SSL_CTX* context_of(void* context) {
    return static_cast<SSL_CTX*>(context);
}

X509* read_certificate(const std::string& pem) {
    const Owned<BIO, BIO_free> memory(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return PEM_read_bio_X509(memory.get(), nullptr, nullptr, nullptr);
}

EVP_PKEY* read_key(const std::string& pem) {
    const Owned<BIO, BIO_free> memory(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return PEM_read_bio_PrivateKey(memory.get(), nullptr, nullptr, nullptr);
}

// Gives an empty string both without a certificate and for one without a common name; a name
// longer than 255 bytes is cut.
std::string common_name(X509* certificate) {
    if (!certificate) return "";
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
    return name;
}

/// Reads and writes either the bare socket or its TLS connection.
struct Channel {
    int socket;
    SSL* tls = nullptr;

    long read(char* data, int size) const { return tls ? SSL_read(tls, data, size) : ::read(socket, data, size); }
    void write(std::string_view bytes) const {
        while (!bytes.empty()) {
            // Either call may take only part of the bytes, hence the loop. `MSG_NOSIGNAL` keeps a
            // client that has hung up from ending the test process with SIGPIPE.
            const long written = tls ? SSL_write(tls, bytes.data(), static_cast<int>(bytes.size()))
                                     : ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
};

}  // namespace

// Each extra header must bring its own line end, as in "X-A: 1\r\n", because the blank line
// follows directly.
std::string http_answer(int status, std::string_view body, std::string_view headers) {
    return fmt::format("HTTP/1.1 {} Peer\r\nContent-Length: {}\r\nConnection: close\r\n{}\r\n{}", status, body.size(),
                       headers, body);
}

WebPeer::WebPeer(std::optional<Tls> tls) : tls_(std::move(tls)) {
    // Set before the thread starts, since calling an empty `std::function` would throw there.
    answer(200, "{}");
    if (tls_) {
        prepare_openssl();
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        const Owned<X509, X509_free> certificate(read_certificate(tls_->certificate_pem));
        const Owned<EVP_PKEY, EVP_PKEY_free> key(read_key(tls_->key_pem));
        if (!context || !SSL_CTX_use_certificate(context, certificate.get()) ||
            !SSL_CTX_use_PrivateKey(context, key.get())) {
            fail("web peer: unusable server certificate");
        }
        if (tls_->client_authority_pem) {
            X509* authority = read_certificate(*tls_->client_authority_pem);
            X509_STORE_add_cert(SSL_CTX_get_cert_store(context), authority);
            SSL_CTX_add_client_CA(context, authority);
            // The store holds its own reference and the list of client authorities a copy of the
            // name, so this reference can go.
            X509_free(authority);
            // `SSL_VERIFY_PEER` alone would still admit a client that sends no certificate.
            SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
        context_ = context;
    }
    thread_ = std::thread([this] { serve(); });
}

WebPeer::~WebPeer() {
    stopping_ = true;
    // Joined before the context is freed, which the thread may still be using.
    thread_.join();
    SSL_CTX_free(context_of(context_));
}

void WebPeer::answer(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void WebPeer::answer(int status, std::string body, std::string headers) {
    // Captured by value, as the answer outlives this call and runs on the serving thread.
    answer([=](const Request&) { return http_answer(status, body, headers); });
}

std::string WebPeer::url(std::string_view path) const {
    return fmt::format("{}://127.0.0.1:{}{}", tls_ ? "https" : "http", listener_.port(), path);
}

std::vector<WebPeer::Request> WebPeer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

int WebPeer::handshakes_refused() const {
    std::unique_lock lock(mutex_);
    // Takes a number: if 3 were asked before, this call is 4 and returns once 4 or a later number
    // is answered. One idle round may answer several callers at once.
    const long asked = ++idle_asked_;
    idle_changed_.wait(lock, [&] { return idle_answered_ >= asked; });
    return handshakes_refused_;
}

void WebPeer::serve() {
    while (!stopping_) {
        long asked = 0;
        {
            const std::lock_guard lock(mutex_);
            // Read before the poll: a caller who asks during it may have connected after it began,
            // and so waits for the next round.
            asked = idle_asked_;
        }
        // Every connection made before the asking is waiting here by now, or served already.
        pollfd waiting{.fd = listener_.descriptor(), .events = POLLIN};
        // The 50 ms bound also how long an idle thread takes to notice `stopping_`.
        if (poll(&waiting, 1, 50) <= 0) {
            {
                const std::lock_guard lock(mutex_);
                idle_answered_ = asked;
            }
            idle_changed_.notify_all();
            continue;
        }
        const int connection = accept4(listener_.descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        serve_one(connection);
        close(connection);
    }
}

void WebPeer::serve_one(int connection) {
    // A client that falls silent makes the read fail after 10 seconds, so it cannot hold the
    // thread, and the destructor's join, for good.
    timeval limit{.tv_sec = 10};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Channel channel{connection};
    const Owned<SSL, SSL_free> tls(context_ ? SSL_new(context_of(context_)) : nullptr);
    if (tls) {
        channel.tls = tls.get();
        SSL_set_fd(tls.get(), connection);
        if (SSL_accept(tls.get()) != 1) {
            // OpenSSL's error queue belongs to the thread and would carry this failure into the
            // next connection.
            ERR_clear_error();
            ++handshakes_refused_;
            return;
        }
    }

    Request request;
    char buffer[4096];
    while (request.head.find("\r\n\r\n") == std::string::npos) {
        const long length = channel.read(buffer, sizeof buffer);
        if (length <= 0) {
            // TLS 1.3 checks the client's certificate only after the handshake has seemed to succeed.
            if (tls) ++handshakes_refused_;
            ERR_clear_error();
            return;
        }
        request.head.append(buffer, static_cast<std::size_t>(length));
    }
    // The last read may have brought part of the body: in "GET / HTTP/1.1\r\n\r\nab" the blank
    // line is found at 14, so the body starts at 18 with "ab".
    const std::size_t body_start = request.head.find("\r\n\r\n") + 4;
    request.body = request.head.substr(body_start);
    std::string lower_head = request.head.substr(0, body_start);
    std::ranges::transform(lower_head, lower_head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (const auto at = lower_head.find("\r\ncontent-length:"); at != std::string::npos) {
        // 17 is the length of "\r\ncontent-length:"; `stoul` skips the space after it. Without
        // this header the body stays what came with the head.
        const std::size_t length = std::stoul(lower_head.substr(at + 17));
        while (request.body.size() < length) {
            const long read = channel.read(buffer, sizeof buffer);
            if (read <= 0) break;
            request.body.append(buffer, static_cast<std::size_t>(read));
        }
    }
    if (tls) {
        const Owned<X509, X509_free> client(SSL_get1_peer_certificate(tls.get()));
        request.client_name = common_name(client.get());
    }

    Answer answer;
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the answer is sent, so a test that has its reply finds the request in
        // `requests()`.
        requests_.push_back(request);
        answer = answer_;
    }
    // Called on a copy and outside the lock, so that an answer may itself call `answer` or
    // `requests` without a deadlock.
    const std::string reply = answer(request);
    if (reply.empty()) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    channel.write(reply);
    // Tells the client that the reply ended on purpose, before `serve` closes the socket.
    if (tls) SSL_shutdown(tls.get());
}

}  // namespace talvoran::test
