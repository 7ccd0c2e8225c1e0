/*
 * Tells whether a name resolves, whether a TCP port answers and what a connected socket holds.
 * `reach_tcp` builds on the rest: `look_up_host` waits for the name under the limit, `resolve`
 * then fetches the addresses on the calling thread, and `reach_address` tries them in turn against
 * one shared deadline. Only the `Answer` of a lookup is shared between threads, under its mutex.
 */
#include "platform/network.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/linux/descriptor.h"

namespace talvoran::platform {
namespace {

bool is_numeric_address(const std::string& name) {
    // Sized for IPv6, 16 bytes, so the 4 bytes of an IPv4 address fit as well.
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

using Addresses = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

HostLookup resolve(const std::string& name, const char* port = nullptr, Addresses* addresses = nullptr) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo lists an address once for each type, and the same address
    // would be tried repeatedly.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(name.c_str(), port, &hints, &found);
    // Owned at once, so the list is freed on return unless `addresses` takes it over.
    Addresses owned(found, &freeaddrinfo);
    if (code == 0) {
        if (addresses) *addresses = std::move(owned);
        return HostLookup::found;
    }
    // The name server did not answer, or could not tell.
    return code == EAI_AGAIN ? HostLookup::no_answer : HostLookup::unknown;
}

/// What one address answers to a connect, within the time left.
TcpReach reach_address(const addrinfo& address, std::chrono::steady_clock::time_point end) {
    const int opened =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (opened < 0) return TcpReach::unreachable;
    const Descriptor socket_descriptor(opened);
    const int descriptor = socket_descriptor.get();
    int error = 0;
    if (::connect(descriptor, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            // The connect goes on by itself; the socket turns writable when it succeeds or fails,
            // and SO_ERROR then tells which.
            pollfd waiting{.fd = descriptor, .events = POLLOUT, .revents = 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // poll takes a negative timeout as no limit at all, so a deadline already passed must
            // be caught before the call.
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                return TcpReach::no_answer;
            socklen_t length = sizeof error;
            if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        }
    }
    if (error == 0) return TcpReach::accepted;
    if (error == ECONNREFUSED) return TcpReach::refused;
    if (error == ETIMEDOUT) return TcpReach::no_answer;
    return TcpReach::unreachable;
}

}  // namespace

HostLookup look_up_host(const std::string& name, std::chrono::milliseconds limit) {
    if (is_numeric_address(name)) return HostLookup::found;
    if (limit.count() <= 0) return resolve(name);

    // The system's lookup cannot be interrupted, so it runs on a thread that may end after the answer is given up.
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<HostLookup> lookup;
    };
    // Caller and thread each hold a reference, so whichever finishes last frees it; a plain local
    // would dangle once the wait ran out.
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, name] {
        const HostLookup lookup = resolve(name);
        const std::lock_guard lock(answer->mutex);
        answer->lookup = lookup;
        answer->given.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    // The predicate catches an answer given before the wait began, and a wakeup without one.
    answer->given.wait_for(lock, limit, [&] { return answer->lookup.has_value(); });
    return answer->lookup.value_or(HostLookup::no_answer);
}

TcpReach reach_tcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit) {
    // One deadline for everything: with a limit of 1000 ms, 300 ms spent on the name leave the
    // addresses 700 ms together, not 700 ms each.
    const auto end = std::chrono::steady_clock::now() + limit;
    if (look_up_host(host, limit) != HostLookup::found) return TcpReach::no_answer;
    Addresses addresses(nullptr, &freeaddrinfo);
    if (resolve(host, std::to_string(port).c_str(), &addresses) != HostLookup::found) return TcpReach::no_answer;
    // The best that any of the computer's addresses answers.
    TcpReach best = TcpReach::unreachable;
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
        const TcpReach reach = reach_address(*address, end);
        if (reach == TcpReach::accepted) return reach;
        // Refused outranks no_answer, which outranks unreachable: after a refusal, a later silent
        // address changes nothing.
        if (reach == TcpReach::refused || (reach == TcpReach::no_answer && best == TcpReach::unreachable)) best = reach;
    }
    return best;
}

SocketHeard socket_heard(int descriptor) {
    pollfd watched{.fd = descriptor, .events = POLLIN | POLLRDHUP, .revents = 0};
    if (::poll(&watched, 1, 0) < 0) return SocketHeard::closed;
    // Checked before POLLIN, so a peer that sent bytes and then closed counts as closed.
    if (watched.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) return SocketHeard::closed;
    if (!(watched.revents & POLLIN)) return SocketHeard::nothing;
    char byte = 0;
    // Peeking leaves the byte for the real reader; a result of 0 is the end of the stream.
    const ssize_t peeked = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0) return SocketHeard::bytes;
    if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return SocketHeard::nothing;
    return SocketHeard::closed;
}

std::string computer_name() {
    char name[256] = {};
    // A name that is cut short may come without a terminator; the last zeroed byte stays out of
    // reach and ends it.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace talvoran::platform
