/*
 * Relays TCP connections to a database server on loopback, delaying the bytes each way and
 * counting round trips. An accept thread opens a server connection for each client and wraps the
 * two sockets in a Pair, whose four threads read and write its two lanes. A reader stamps a chunk,
 * has it counted and queues it; the lane's writer sends it when due. Counting follows the server's
 * packet format closely enough to name each trip. The proxy's mutex guards the counts and the list
 * of pairs, while each lane has its own for its queue.
 */
#include "delaying_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace talvoran::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Throws the type that accept_loop catches, so an unreachable server costs one client its
// connection and the proxy goes on.
[[noreturn]] void fail_system(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

int connect_to(std::uint16_t port) {
    const int socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) fail_system("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        fail_system("connect");
    }
    return socket_;
}

// Without this the kernel may hold back small packets until earlier ones are acknowledged, which
// would add to the delay that the proxy is set to.
void no_delay(int socket_) {
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

/// The statement's text on one line, cut short.
std::string shortened(std::string_view text) {
    // Runs of whitespace become one space and leading ones vanish, so "SELECT 1,\n\t 2" becomes
    // "SELECT 1, 2". The result is part of a trip's name, so statements that agree in their first
    // 100 bytes are counted together.
    std::string line;
    for (const char c : text) {
        const char plain = (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
        if (plain == ' ' && (line.empty() || line.back() == ' ')) continue;
        line += plain;
        if (line.size() >= 100) return line + "…";
    }
    return line;
}

// Reads from the last byte down, so the first ends up lowest: 0x01 0x02 gives 0x0201, or 513. The
// caller must have checked that the bytes are there, and the size may be at most 4.
std::uint32_t little_endian(const unsigned char* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

/// One client's connection and the proxy's own to the server: each way a reader that stamps what arrives and a writer
/// that passes it on once its time has come.
struct DelayingProxy::Pair {
    // One direction. The mutex guards chunks and stopped; the sockets are borrowed from the Pair,
    // which alone closes them.
    struct Lane {
        int from = -1;
        int to = -1;
        std::mutex mutex;
        std::condition_variable arrived;
        /// An empty chunk is the end of the stream.
        std::deque<std::pair<Clock::time_point, std::string>> chunks;
        bool stopped = false;
        std::thread reader;
        std::thread writer;
    };

    DelayingProxy& proxy;
    int client;
    int server;
    Lane up;                        // client to server
    Lane down;                      // server to client
    bool server_spoke_last = true;  // the server greets first
    // Client bytes that do not yet make a whole packet, kept until the rest arrives.
    std::string client_bytes;
    // Texts of prepares sent but not yet answered, oldest first; an answer moves the front one
    // into prepared under its id.
    std::deque<std::string> prepares_unanswered;
    std::map<std::uint32_t, std::string> prepared;
    std::string last_prepared;
    /// Each round trip's name, as far as its packets have arrived.
    std::vector<std::string> trips;
    bool trip_named = false;

    Pair(DelayingProxy& owner, int client_socket, int server_socket)
        : proxy(owner), client(client_socket), server(server_socket) {
        up.from = client;
        up.to = server;
        down.from = server;
        down.to = client;
        // The threads start in the body, when all members exist and both lanes have their sockets,
        // because they use them at once.
        for (Lane* lane : {&up, &down}) {
            lane->reader = std::thread([this, lane] { read(*lane); });
            lane->writer = std::thread([this, lane] { write(*lane); });
        }
    }

    ~Pair() {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        // The shutdowns above wake readers blocked in recv. stopped is set under the lock so that
        // a writer cannot miss it between its check and its wait; chunks still queued are dropped.
        // The sockets are closed only after the joins, so no thread can touch a descriptor number
        // that has been reused.
        for (Lane* lane : {&up, &down}) {
            {
                const std::lock_guard lock(lane->mutex);
                lane->stopped = true;
            }
            lane->arrived.notify_all();
            lane->reader.join();
            lane->writer.join();
        }
        ::close(client);
        ::close(server);
    }

    void read(Lane& lane) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(lane.from, buffer, sizeof buffer, 0);
            // Stamped before counting, so that waiting for the proxy's mutex does not lengthen the
            // delay.
            const auto due = Clock::now() + proxy.each_way_;
            // Counted before it is queued: an answer, and any statement id in it, is recorded
            // before the client can receive it and speak again.
            if (got > 0) count(lane, std::string_view(buffer, static_cast<std::size_t>(got)));
            {
                const std::lock_guard lock(lane.mutex);
                lane.chunks.emplace_back(due, got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "");
            }
            lane.arrived.notify_one();
            if (got <= 0) return;
        }
    }

    void write(Lane& lane) {
        for (;;) {
            std::unique_lock lock(lane.mutex);
            lane.arrived.wait(lock, [&] { return lane.stopped || !lane.chunks.empty(); });
            if (lane.stopped) return;
            auto [due, bytes] = std::move(lane.chunks.front());
            lane.chunks.pop_front();
            // Released before sleeping, so the reader can go on queueing. Delays therefore
            // overlap: at 5 ms each way, chunks arriving at 0 and 1 ms leave at about 5 and 6 ms.
            lock.unlock();
            std::this_thread::sleep_until(due);
            if (bytes.empty()) {
                ::shutdown(lane.to, SHUT_WR);
                return;
            }
            // send may take only part of the chunk. MSG_NOSIGNAL turns a closed peer into an error
            // here, where the default signal would end the process.
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t put = ::send(lane.to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) return;
                sent += static_cast<std::size_t>(put);
            }
        }
    }

    void count(const Lane& lane, std::string_view bytes) {
        const std::lock_guard lock(proxy.mutex_);
        if (&lane == &down) {
            server_spoke_last = true;
            // A statement's preparation is answered first by its id: 0x00, the id, columns, parameters.
            const auto* answer = reinterpret_cast<const unsigned char*>(bytes.data());
            // The first three bytes are the payload's length, the fourth its number, and the
            // payload follows. So 0c 00 00 01 00 07 00 00 00 gives id 7 to the oldest unanswered
            // prepare.
            if (!prepares_unanswered.empty() && bytes.size() >= 9 && answer[4] == 0x00 &&
                little_endian(answer, 3) == 12) {
                prepared[little_endian(answer + 5, 4)] = prepares_unanswered.front();
                prepares_unanswered.pop_front();
            }
            return;
        }
        // Only the first client chunk after the server has spoken opens a trip; whatever the
        // client sends before the next answer belongs to the same one.
        if (server_spoke_last) {
            trips.emplace_back("?");
            trip_named = false;
            server_spoke_last = false;
        }
        client_bytes.append(bytes);
        // A chunk may hold several packets or part of one. With a size of 5, nine bytes are taken
        // and any more stay for the next round. The view passed on points into client_bytes, so
        // the erase must come last.
        while (client_bytes.size() >= 4) {
            const auto* header = reinterpret_cast<const unsigned char*>(client_bytes.data());
            const std::size_t size = little_endian(header, 3);
            if (client_bytes.size() < 4 + size) break;
            name_packet(header[3], std::string_view(client_bytes).substr(4, size));
            client_bytes.erase(0, 4 + size);
        }
    }

    void name_packet(unsigned sequence, std::string_view payload) {
        std::string name;
        bool answered = true;
        // A command starts its exchange at number 0, while login packets continue the numbering of
        // the server's greeting.
        if (sequence != 0 || payload.empty()) {
            name = "login";
        } else {
            const auto command = static_cast<unsigned char>(payload[0]);
            const std::string_view rest = payload.substr(1);
            switch (command) {
                case 0x03:
                    name = "query: " + shortened(rest);
                    break;
                case 0x16:
                    last_prepared = shortened(rest);
                    prepares_unanswered.push_back(last_prepared);
                    name = "prepare: " + last_prepared;
                    break;
                case 0x17: {
                    const std::uint32_t id =
                        rest.size() >= 4 ? little_endian(reinterpret_cast<const unsigned char*>(rest.data()), 4) : 0;
                    // An id of all ones runs what was prepared just before, in the same trip.
                    const auto known = prepared.find(id);
                    name = "execute: " + (id == 0xffffffff          ? last_prepared
                                          : known != prepared.end() ? known->second
                                                                    : "statement " + std::to_string(id));
                    break;
                }
                case 0x0e:
                    name = "ping";
                    break;
                case 0x19:
                    name = "close statement";
                    answered = false;
                    break;
                case 0x1a:
                    name = "reset statement";
                    break;
                case 0x01:
                    name = "quit";
                    answered = false;
                    break;
                default:
                    name = "command " + std::to_string(command);
            }
        }
        // After a reset in mid-trip there is nothing to name. The prepared texts were already
        // noted above, so later executes still find theirs.
        if (trips.empty()) return;
        // A trip is named by the first packet that the server answers; those that it does not ride along.
        if (!trip_named) trips.back() = name;
        // For example, a close followed by a query is first called "close statement", then takes
        // the query's name and keeps it.
        if (answered) trip_named = true;
    }
};

DelayingProxy::DelayingProxy(std::uint16_t server_port, std::chrono::milliseconds each_way)
    : each_way_(each_way), server_port_(server_port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) fail_system("socket");
    sockaddr_in address{};
    // The port stays 0, so the system picks a free one, and getsockname then reports it. Listening
    // begins before the constructor returns, so a client can connect straight away.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        fail_system("listen");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

DelayingProxy::~DelayingProxy() {
    // Set before the shutdown that wakes accept, so the loop finds it and ends. After the join no
    // more pairs can be added.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // Destroying a pair joins readers that may be waiting for mutex_ in count(), so the pairs are
    // moved out and destroyed without holding it.
    std::vector<std::unique_ptr<Pair>> pairs;
    {
        const std::lock_guard lock(mutex_);
        pairs.swap(pairs_);
    }
    pairs.clear();
}

void DelayingProxy::accept_loop() {
    while (!stopping_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // EINVAL is what accept gives once the listener has been shut down.
            if (stopping_ || errno == EINVAL) return;
            continue;
        }
        int server = -1;
        try {
            server = connect_to(server_port_);
        } catch (const std::system_error&) {
            ::close(client);
            continue;
        }
        no_delay(client);
        no_delay(server);
        auto pair = std::make_unique<Pair>(*this, client, server);
        const std::lock_guard lock(mutex_);
        pairs_.push_back(std::move(pair));
    }
}

void DelayingProxy::reset() {
    const std::lock_guard lock(mutex_);
    // Only the trips go; connections and their prepared statements stay, so later executes keep
    // their names.
    for (const auto& pair : pairs_) pair->trips.clear();
}

DelayingProxy::Trips DelayingProxy::trips() const {
    const std::lock_guard lock(mutex_);
    Trips counted;
    // Pairs stay listed after their connection ends, so its trips still count until a reset. The
    // order is by connection as accepted, not by time across connections.
    for (const auto& pair : pairs_) {
        for (const std::string& trip : pair->trips) {
            ++counted.total;
            ++counted.by_kind[trip];
            counted.in_order.push_back(trip);
        }
    }
    return counted;
}

}  // namespace talvoran::bench
